#include "game/data/PlayEvent.h"

#include "scripting-api/Core/Time.h"

namespace game
{
float PlayEvent::Tick()
{
    Value += BrumeEngine::Time::get_deltaTime();
    return Value;
}
} // namespace game
