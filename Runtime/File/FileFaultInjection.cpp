#include "Runtime/File/FileFaultInjection.h"

#include <atomic>

namespace
{
// Calls left before the failing one; 0 when disarmed.
std::atomic<uint32_t> s_Countdown[uint32_t(FileOperation::Count)];
std::atomic<bool> s_Armed{false};
} // namespace

void FailNthFileOperation(FileOperation operation, uint32_t n)
{
    s_Countdown[uint32_t(operation)].store(n, std::memory_order_relaxed);
    if (n != 0)
        s_Armed.store(true, std::memory_order_release);
}

void ResetFileFaults()
{
    for (auto& countdown : s_Countdown)
        countdown.store(0, std::memory_order_relaxed);
    s_Armed.store(false, std::memory_order_release);
}

bool FileOperationShouldFail(FileOperation operation)
{
    if (!s_Armed.load(std::memory_order_acquire))
        return false;
    std::atomic<uint32_t>& countdown = s_Countdown[uint32_t(operation)];
    uint32_t left = countdown.load(std::memory_order_relaxed);
    while (left != 0)
    {
        if (countdown.compare_exchange_weak(left, left - 1, std::memory_order_relaxed))
            return left == 1;
    }
    return false;
}
