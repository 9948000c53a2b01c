#pragma once

#include <atomic>
#include <cstdint>

#include "Runtime/Threads/PlatformSemaphore.h"

// Counting semaphore whose count never exceeds a maximum: the job system's
// wake-up for idle workers, so a burst of signals wakes at most as many
// workers as there are. A negative count is the number of blocked waiters;
// only signals that release one of them reach the platform semaphore.
class CappedSemaphore
{
public:
    // A count with this value lets every wait pass at once.
    static constexpr int32_t kPassThrough = int32_t(0x80000001u);

    explicit CappedSemaphore(int32_t maximum);
    ~CappedSemaphore();
    CappedSemaphore(const CappedSemaphore&) = delete;
    CappedSemaphore& operator=(const CappedSemaphore&) = delete;

    void WaitForSignal();
    // Raises the count by `count`, never above the maximum.
    void Signal(int32_t count = 1);

    int32_t GetCount() const { return m_Count.load(std::memory_order_acquire); }
    int32_t GetMaximum() const { return m_Maximum; }

private:
    std::atomic<int32_t> m_Count{0};
    int32_t m_Maximum;
    PlatformSemaphore m_Semaphore;
};
