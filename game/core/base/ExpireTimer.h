#pragma once
// An expiry moment on the game's local clock. The clock is a function
// pointer so that tests can set the time.
#include <cstdint>

namespace game
{
// Milliseconds of local time.
using GameClock = int64_t (*)();
int64_t GameClockNow();
// Null puts the system clock back.
void SetGameClock(GameClock clock);

class ExpireTimer
{
public:
    // Expired at or after the stored moment; a timer never set is expired.
    bool IsExpired() const { return m_ExpiresAt <= GameClockNow(); }
    // Expires that many seconds from now.
    void SetSeconds(int32_t seconds) { m_ExpiresAt = GameClockNow() + int64_t(seconds) * 1000; }
    int64_t get_ExpiresAt() const { return m_ExpiresAt; }

private:
    int64_t m_ExpiresAt = 0;
};
} // namespace game
