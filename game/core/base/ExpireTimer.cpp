#include "game/core/base/ExpireTimer.h"

#include <chrono>
#include <ctime>

namespace game
{
namespace
{
int64_t SystemLocalMilliseconds()
{
    using namespace std::chrono;
    const int64_t utc = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    std::time_t seconds = static_cast<std::time_t>(utc / 1000);
    std::tm local{};
    localtime_r(&seconds, &local);
    return utc + int64_t(local.tm_gmtoff) * 1000;
}

GameClock g_Clock = &SystemLocalMilliseconds;
} // namespace

int64_t GameClockNow()
{
    return g_Clock();
}

void SetGameClock(GameClock clock)
{
    g_Clock = clock != nullptr ? clock : &SystemLocalMilliseconds;
}
} // namespace game
