#pragma once

#include <cstdint>

// Durations are measured in monotonic clock ticks and converted here. On this
// platform a tick is a nanosecond of CLOCK_MONOTONIC (timebase 1/1).
struct Timebase
{
    uint32_t numerator;
    uint32_t denominator;
};

// Read once from the platform's clock information.
const Timebase& GetTimebase();
uint64_t MonotonicTicks();

// ticks x numerator / denominator, multiplication first; 0 when the
// denominator is 0.
uint64_t TicksToNanoseconds(uint64_t ticks, const Timebase& timebase);
inline uint64_t TicksToNanoseconds(uint64_t ticks)
{
    return TicksToNanoseconds(ticks, GetTimebase());
}
