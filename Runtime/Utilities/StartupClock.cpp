#include "Runtime/Utilities/StartupClock.h"

#include <atomic>
#include <time.h>

namespace
{
// The monotonic clock counts from boot and is immune to wall-clock changes,
// so no boot-time cache is needed to keep it steady.
std::atomic<double> g_Origin{-1.0};
} // namespace

double UptimeSeconds()
{
    timespec now;
    // Counts the time the system slept too, as time since boot does.
    clock_gettime(CLOCK_BOOTTIME, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

double StartupClockSeconds()
{
    const double now = UptimeSeconds();
    double origin = g_Origin.load(std::memory_order_acquire);
    if (origin < 0.0)
    {
        // The first caller sets the origin; a racing caller adopts it.
        double expected = -1.0;
        origin = g_Origin.compare_exchange_strong(expected, now, std::memory_order_acq_rel) ? now : expected;
    }
    const double elapsed = now - origin;
    return elapsed > 0.0 ? elapsed : 0.0;
}
