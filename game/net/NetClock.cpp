#include "game/net/NetClock.h"

#include "platform/scripting-runtime/TextCodecs.h"
#include "scripting-api/Core/Time.h"

namespace game
{
namespace
{
NetClock& Installed()
{
    static NetClock clock;
    return clock;
}
} // namespace

double NetClock::Now()
{
    auto realtime = Installed().realtime;
    return realtime != nullptr ? realtime() : BrumeEngine::Time::get_realtimeSinceStartup();
}

double NetClock::LocalOADate()
{
    auto local = Installed().localOADate;
    return local != nullptr ? local() : sys::NowOADate();
}

void NetClock::Set(const NetClock& clock)
{
    Installed() = clock;
}
} // namespace game
