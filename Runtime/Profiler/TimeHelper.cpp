#include "Runtime/Profiler/TimeHelper.h"

#include <time.h>

const Timebase& GetTimebase()
{
    static const Timebase timebase = {1, 1};
    return timebase;
}

uint64_t MonotonicTicks()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return uint64_t(now.tv_sec) * 1000000000u + uint64_t(now.tv_nsec);
}

uint64_t TicksToNanoseconds(uint64_t ticks, const Timebase& timebase)
{
    if (timebase.denominator == 0)
        return 0;
    // A 128-bit product: large tick counts with a numerator above 1 would
    // overflow 64 bits.
    return uint64_t((unsigned __int128)ticks * timebase.numerator / timebase.denominator);
}
