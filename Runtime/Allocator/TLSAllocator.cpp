#include "Runtime/Allocator/TLSAllocator.h"

#include <atomic>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
std::atomic<int> s_TLSAllocatorInstances{0};
}

template<typename Allocator>
TLSAllocator<Allocator>::TLSAllocator(const char* name) : BaseAllocator(name)
{
    if (s_TLSAllocatorInstances.fetch_add(1) != 0)
        LOG_WITH_MODE(LogMode::kError, 0, "Only one instance of the TLS allocator is allowed because of TLS implementation");
}

template<typename Allocator>
TLSAllocator<Allocator>::~TLSAllocator()
{
    Mutex::AutoLock lock(m_TableMutex);
    for (Allocator*& slot : m_Threads)
    {
        if (slot == nullptr)
            continue;
        if (slot == Allocator::CurrentOnThread())
        {
            Allocator::BindToThread(nullptr);
            Allocator::Destroy(slot);
        }
        else
        {
            // Another thread's: it may still reach the object, so only its
            // memory goes now and the thread destroys the rest.
            slot->Retire();
        }
        slot = nullptr;
    }
    s_TLSAllocatorInstances.fetch_sub(1);
}

template<typename Allocator>
void* TLSAllocator<Allocator>::Allocate(size_t size, size_t align)
{
    Allocator* a = Current();
    return a != nullptr ? a->Allocate(size, align) : nullptr;
}

template<typename Allocator>
void* TLSAllocator<Allocator>::Reallocate(void* p, size_t size, size_t align)
{
    Allocator* a = Current();
    return a != nullptr ? a->Reallocate(p, size, align) : nullptr;
}

template<typename Allocator>
bool TLSAllocator<Allocator>::TryDeallocate(void* p)
{
    Allocator* a = Current();
    if (a == nullptr)
        return false;
    a->Deallocate(p);
    return true;
}

template<typename Allocator>
void TLSAllocator<Allocator>::Deallocate(void* p)
{
    if (Allocator* a = Current())
        a->TryDeallocate(p);
}

template<typename Allocator>
bool TLSAllocator<Allocator>::Contains(const void* p)
{
    Allocator* a = Current();
    return a != nullptr && a->Contains(p);
}

template<typename Allocator>
size_t TLSAllocator<Allocator>::GetPtrSize(const void* p)
{
    Allocator* a = Current();
    return a != nullptr ? a->GetPtrSize(p) : 0;
}

template<typename Allocator>
bool TLSAllocator<Allocator>::IsAssigned() const
{
    return Current() != nullptr;
}

template<typename Allocator>
size_t TLSAllocator<Allocator>::SumOverThreads(size_t (BaseAllocator::*statistic)() const) const
{
    Mutex::AutoLock lock(m_TableMutex);
    size_t total = 0;
    for (Allocator* a : m_Threads)
        total += a != nullptr ? (a->*statistic)() : 0;
    return total;
}

template<typename Allocator>
size_t TLSAllocator<Allocator>::GetAllocatedMemorySize() const
{
    return SumOverThreads(&BaseAllocator::GetAllocatedMemorySize);
}

template<typename Allocator>
size_t TLSAllocator<Allocator>::GetReservedMemorySize() const
{
    return SumOverThreads(&BaseAllocator::GetReservedMemorySize);
}

template<typename Allocator>
size_t TLSAllocator<Allocator>::GetPeakAllocatedMemorySize() const
{
    return SumOverThreads(&BaseAllocator::GetPeakAllocatedMemorySize);
}

template<typename Allocator>
size_t TLSAllocator<Allocator>::GetAllocatorOverheadSize() const
{
    return SumOverThreads(&BaseAllocator::GetAllocatorOverheadSize);
}

template<typename Allocator>
void TLSAllocator<Allocator>::ThreadInitialize(BaseAllocator* allocator)
{
    Allocator* a = static_cast<Allocator*>(allocator);
    Allocator::BindToThread(a);
    Mutex::AutoLock lock(m_TableMutex);
    for (Allocator*& slot : m_Threads)
    {
        if (slot == nullptr)
        {
            slot = a;
            return;
        }
    }
}

template<typename Allocator>
void TLSAllocator<Allocator>::ThreadCleanup()
{
    Allocator* a = Current();
    if (a == nullptr)
        return;
    Allocator::BindToThread(nullptr);
    {
        Mutex::AutoLock lock(m_TableMutex);
        for (Allocator*& slot : m_Threads)
            if (slot == a)
                slot = nullptr;
    }
    Allocator::Destroy(a);
}

template<typename Allocator>
void TLSAllocator<Allocator>::FrameMaintenance(bool cleanup)
{
    if (Allocator* a = Current())
        a->FrameMaintenance(cleanup);
}

template class TLSAllocator<StackAllocator>;
