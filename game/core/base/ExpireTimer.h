#pragma once
// An expiry moment on the device's local wall clock, in ticks of 100 ns since
// 0001-01-01 00:00. The clock is one function tests can set; there is no
// monotonic reference, so moving the clock moves every running timer.
#include <cstdint>

namespace game
{
// Local ticks (100 ns since 0001-01-01).
using GameClock = int64_t (*)();
int64_t LocalTicksNow();
// Null puts the system clock back.
void SetGameClock(GameClock clock);
// Local milliseconds since 1970-01-01 from the same clock (the game log's
// record time).
int64_t GameClockNow();

constexpr int64_t kTicksPerSecond = 10000000;
constexpr int64_t kTicksPerMillisecond = 10000;
// 1970-01-01 00:00 in ticks.
constexpr int64_t kUnixEpochTicks = 621355968000000000;
// 9999-12-31 23:59:59.9999999, the latest representable date.
constexpr int64_t kMaxDateTicks = 3155378975999999999;

class ExpireTimer
{
public:
    void SetSeconds(int32_t seconds) { SetSpan(int64_t(seconds) * kTicksPerSecond); }
    // Server values: beyond the span range saturates, NaN expires at once.
    void SetSeconds(float seconds);
    // INT64_MIN: expired for ever; INT64_MAX: never expires. A sum outside
    // the date range raises ArgumentOutOfRangeException and keeps the old
    // expiry.
    void SetSpan(int64_t ticks);

    // Expired at or after the stored moment; a timer never set is expired.
    bool IsExpired() const { return m_ExpireTime <= LocalTicksNow(); }
    // Negative once expired.
    int64_t GetRemaining() const { return m_ExpireTime - LocalTicksNow(); }
    int32_t GetRemainingDays() const;
    int32_t GetRemainingHours() const;
    int32_t GetRemainingMinutes() const;
    int32_t GetRemainingSeconds() const;
    double GetRemainingTotalSeconds() const;
    int64_t GetExpireTime() const { return m_ExpireTime; }

private:
    int64_t m_ExpireTime = 0;
};
} // namespace game
