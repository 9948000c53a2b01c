#include "Runtime/Jobs/CappedSemaphore.h"

CappedSemaphore::CappedSemaphore(int32_t maximum) : m_Maximum(maximum)
{
    m_Semaphore.Create();
}

CappedSemaphore::~CappedSemaphore()
{
    m_Semaphore.Destroy();
}

void CappedSemaphore::WaitForSignal()
{
    if (m_Count.load(std::memory_order_acquire) == kPassThrough)
        return;
    if (m_Count.fetch_sub(1, std::memory_order_acq_rel) <= 0)
        m_Semaphore.Wait();
}

void CappedSemaphore::Signal(int32_t count)
{
    if (count <= 0)
        return;
    int32_t old = m_Count.load(std::memory_order_relaxed);
    int32_t raised;
    do
    {
        if (old >= m_Maximum)
            return;
        const int64_t wanted = int64_t(old) + count;
        raised = wanted < m_Maximum ? int32_t(wanted) : m_Maximum;
    } while (!m_Count.compare_exchange_weak(old, raised, std::memory_order_acq_rel, std::memory_order_relaxed));

    // Only the part of the raise that lifts a negative count towards 0 stands
    // for blocked waiters.
    if (old < 0)
    {
        const int32_t released = raised < 0 ? raised - old : -old;
        for (int32_t i = 0; i < released; ++i)
            m_Semaphore.Signal();
    }
}
