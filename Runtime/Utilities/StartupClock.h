#pragma once

// The engine-wide time source: seconds on a monotonic clock since the first
// call (which the program's entry makes before anything else). It never jumps
// when the wall clock is set.
double StartupClockSeconds();
// Seconds since the system booted, on the same monotonic clock.
double UptimeSeconds();
