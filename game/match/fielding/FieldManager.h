#pragma once
// What the match state needs of the fielding simulation until it lands: the
// field controller that mirrors the count, the inning and the play phase,
// and keeps the strike zone; the field manager's numbered commands, which are
// recorded as given. Main thread only.
#include <cstdint>
#include <utility>
#include <vector>

#include "game/core/generic/Singleton.h"
#include "scripting-api/Core/Rect.h"
#include "scripting-api/Core/Vectors.h"

namespace game
{
class FieldController
{
public:
    void SetOuts(int32_t outs) { Outs = outs; }
    void SetBalls(int32_t balls) { Balls = balls; }
    void SetStrikes(int32_t strikes) { Strikes = strikes; }
    void SetInning(int32_t inning) { Inning = inning; }
    void SetIsBottom(int32_t isBottom) { IsBottom = isBottom; }

    int32_t Outs = 0;
    int32_t Balls = 0;
    int32_t Strikes = 0;
    int32_t Inning = 0;
    int32_t IsBottom = 0;
    int32_t PlayPhase = 0;
    // From the match record's info block at match start.
    int32_t StatRowId = 0;
    bool StatRowOpen = false;
    // Written once per match by the match's zone set-up, read by the engine.
    BrumeEngine::Vector3 ZoneCentre;
    BrumeEngine::Rect ZoneRect;
};

class FieldManager : public Singleton<FieldManager>
{
public:
    using Command = std::pair<int32_t, int32_t>;

    FieldController* get_Controller() { return &m_Controller; }
    static int32_t GetPlayPhase() { return get_Instance()->m_Controller.PlayPhase; }

    void RunActorCommand(int32_t command, int32_t target = -1) { ActorCommands.emplace_back(command, target); }
    void RunBaseCommand(int32_t command, int32_t target = -1) { BaseCommands.emplace_back(command, target); }
    // Takes the actor standing at the position code off the field.
    void ClearPosition(int32_t positionCode) { ClearedPositions.push_back(positionCode); }
    // Back to a new field: controller values and recorded commands.
    void Reset()
    {
        m_Controller = FieldController();
        ActorCommands.clear();
        BaseCommands.clear();
        ClearedPositions.clear();
    }

    std::vector<Command> ActorCommands;
    std::vector<Command> BaseCommands;
    std::vector<int32_t> ClearedPositions;

private:
    FieldController m_Controller;
};
} // namespace game
