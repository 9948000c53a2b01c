#include "game/match/engine/MatchModeHandler.h"

#include "game/core/MatchValueTables.h"
#include "game/core/base/GameSettings.h"
#include "game/match/fielding/FieldManager.h"
#include "game/match/MatchState.h"
#include "scripting-api/Core/Time.h"

namespace game
{
void MatchModeHandler::EnterEvent(int32_t code)
{
    float scale = GameSettings::GetFlag(67) ? 3.0f : GetTimeScale(code);
    if (GetSpeedMode() == 12)
        scale = 5.0f;
    BrumeEngine::Time::set_timeScale(scale);
    s_TimeScale = scale;
    Timer.SetCode(true);
    OnEnter(code);
}

void MatchModeHandler::FixedUpdate(int32_t code)
{
    if (!Timer.get_Code())
        return;
    Timer.set_Value(Timer.get_Value() + FrameDelta());
    OnStep(code);
}

float MatchModeHandler::FrameDelta()
{
    return s_FixedFrameTime > 0.0f ? s_FixedFrameTime * s_TimeScale : BrumeEngine::Time::get_deltaTime();
}

float MatchModeHandler::GetEventDuration(int32_t code) const
{
    // Rows of the event time list by event.
    switch (code)
    {
    case 2:
        return 10.0f;
    case 3: case 4: case 5: case 6: case 7: case 8:
        return EventTimeTable::Get(code - 2);
    case 9: case 14: case 16:
        return EventTimeTable::Get(7);
    case 10: case 13: case 15:
        return EventTimeTable::Get(8);
    case 11:
        return 3.0f;
    case 12:
        return 5.0f;
    case 17:
        return EventTimeTable::Get(9);
    case 20: case 26:
        return 2.0f;
    case 23:
        return 0.7f;
    case 24: {
        const MatchState* match = MatchModeBase::get_ActiveMatch();
        const bool fewOuts = match != nullptr && match->Situation != nullptr && match->Situation->Outs < 3;
        return FieldManager::GetPlayPhase() == 5 && fewOuts ? 2.0f : 1.0f;
    }
    case 27:
        return static_cast<float>(MatchIntTable::Get(13));
    case 29:
        return 1.0f;
    case 30: case 31: case 32:
        return EventTimeTable::Get(code - 20);
    case 34: case 35: case 36: case 37:
        return EventTimeTable::Get(code - 21);
    default:
        return 0.0f;
    }
}
} // namespace game
