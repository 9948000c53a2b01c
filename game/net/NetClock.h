#pragma once
// The transport's one clock: the pump's `now`, the pending-request silence
// (both on the monotonic real-time clock, seconds since start-up) and the
// local time message 3 carries. Tests install their own.
namespace game
{
struct NetClock
{
    // Seconds of the real-time clock (Time.realtimeSinceStartup).
    double (*realtime)() = nullptr;
    // Local date and time as an OLE Automation date.
    double (*localOADate)() = nullptr;

    static double Now();
    static double LocalOADate();
    // Null entries put the system clocks back.
    static void Set(const NetClock& clock);
    static void Reset() { Set(NetClock()); }
};
} // namespace game
