#include "game/core/base/ExpireTimer.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <limits>

#include "platform/scripting-runtime/ScriptCorlib.h"

namespace game
{
namespace
{
int64_t SystemLocalTicks()
{
    using namespace std::chrono;
    const int64_t utcTicks = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count() / 100;
    std::time_t seconds = static_cast<std::time_t>(utcTicks / kTicksPerSecond);
    std::tm local{};
    localtime_r(&seconds, &local);
    return kUnixEpochTicks + utcTicks + int64_t(local.tm_gmtoff) * kTicksPerSecond;
}

GameClock g_Clock = &SystemLocalTicks;

// Components of a span truncate toward zero, as the span's own do.
int32_t Component(int64_t ticks, int64_t unit, int64_t modulo)
{
    const int64_t whole = ticks / unit;
    return static_cast<int32_t>(modulo != 0 ? whole % modulo : whole);
}
} // namespace

int64_t LocalTicksNow()
{
    return g_Clock();
}

void SetGameClock(GameClock clock)
{
    g_Clock = clock != nullptr ? clock : &SystemLocalTicks;
}

int64_t GameClockNow()
{
    return (LocalTicksNow() - kUnixEpochTicks) / kTicksPerMillisecond;
}

void ExpireTimer::SetSeconds(float seconds)
{
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    if (std::isnan(seconds))
    {
        SetSpan(kMin);
        return;
    }
    // Single precision as the server value came; the cast is only defined
    // inside the 64-bit range, so the ends saturate.
    const float ticks = seconds * 10000000.0f;
    if (ticks <= -9.2233720368547758e18f)
        SetSpan(kMin);
    else if (ticks >= 9.2233720368547758e18f)
        SetSpan(kMax);
    else
        SetSpan(static_cast<int64_t>(ticks));
}

void ExpireTimer::SetSpan(int64_t ticks)
{
    if (ticks == std::numeric_limits<int64_t>::min())
    {
        m_ExpireTime = 0;
        return;
    }
    if (ticks == std::numeric_limits<int64_t>::max())
    {
        m_ExpireTime = kMaxDateTicks;
        return;
    }
    const int64_t now = LocalTicksNow();
    // Both lie within the date range, so the check cannot overflow.
    if ((ticks > 0 && ticks > kMaxDateTicks - now) || (ticks < 0 && ticks < -now))
        sys::RaiseNew("System", "ArgumentOutOfRangeException",
                      "The added or subtracted value results in an un-representable DateTime.");
    m_ExpireTime = now + ticks;
}

int32_t ExpireTimer::GetRemainingDays() const
{
    return Component(GetRemaining(), 864000000000, 0);
}
int32_t ExpireTimer::GetRemainingHours() const
{
    return Component(GetRemaining(), 36000000000, 24);
}
int32_t ExpireTimer::GetRemainingMinutes() const
{
    return Component(GetRemaining(), 600000000, 60);
}
int32_t ExpireTimer::GetRemainingSeconds() const
{
    return Component(GetRemaining(), kTicksPerSecond, 60);
}
double ExpireTimer::GetRemainingTotalSeconds() const
{
    return double(GetRemaining()) / 10000000.0;
}
} // namespace game
