#pragma once
// What the match engine needs of the fielding simulation until it lands: the
// play information the situation mirrors into, a runner record per occupied
// base slot (10 the batter, 11-13 the runners on first to third), the ball
// the engine sets up, and the numbered actor and base commands, which are
// recorded as given rather than carried out. Main thread only.
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "game/core/generic/Singleton.h"
#include "game/match/fielding/FieldPlayInfo.h"

namespace game
{
class Ball;

// The runner state of one base slot.
class FieldActor
{
public:
    explicit FieldActor(int32_t position) : Position(position) {}

    int32_t get_Position() const { return Position; }
    int32_t get_StartBase() const { return Position - 10; }
    int32_t get_TargetBase() const { return TargetBase; }
    int32_t get_ReachedBase() const { return ReachedBase; }
    void set_ReachedBase(int32_t base) { ReachedBase = base; }
    bool get_AnimBool4() const { return Out; }
    bool get_AdvanceAwarded() const { return AdvanceAwarded; }
    bool get_NoTagNeeded() const { return NoTagNeeded; }
    bool get_IsForced() const { return Forced; }
    bool get_HasScored() const { return Scored; }

    int32_t Position;
    int32_t TargetBase = 0;
    int32_t ReachedBase = 0;
    bool Out = false;
    bool AdvanceAwarded = false;
    bool NoTagNeeded = false;
    bool Forced = false;
    bool Scored = false;
};

class FieldManager : public Singleton<FieldManager>
{
public:
    using Command = std::pair<int32_t, int32_t>;

    FieldPlayInfo* get_PlayInfo() { return &m_PlayInfo; }
    static int32_t GetPlayPhase() { return get_Instance()->m_PlayInfo.PlayPhase; }
    Ball* get_Ball() const { return m_Ball; }
    void set_Ball(Ball* ball) { m_Ball = ball; }

    void RunActorCommand(int32_t command, int32_t target = -1) { ActorCommands.emplace_back(command, target); }
    void RunBaseCommand(int32_t command, int32_t target = -1) { BaseCommands.emplace_back(command, target); }
    // The actor table: the linked object of the actor playing a role (1-13),
    // borrowed; any other role is ignored.
    void RegisterActor(int32_t role, const void* linked)
    {
        if (role >= 1 && role <= 13)
            ActorTable[static_cast<size_t>(role)] = linked;
    }
    const void* GetActor(int32_t role) const
    {
        return role >= 1 && role <= 13 ? ActorTable[static_cast<size_t>(role)] : nullptr;
    }
    // The whole field simulation holds still (the match is paused) or goes on.
    void PauseAll() { Paused = true; }
    void ResumeAll() { Paused = false; }
    // Where the field's commands aim (the pitch's aim point at delivery).
    void SetCommandTarget(const BrumeEngine::Vector3& target) { CommandTarget = target; }
    // The catcher's animator parameters after a pitch (parameter 6 a flag,
    // 8 a number), recorded as set.
    void SetCatcherParameter(int32_t parameter, int32_t value) { CatcherParameters.emplace_back(parameter, value); }
    // Takes the actor standing at the position code off the field.
    void ClearPosition(int32_t positionCode) { ClearedPositions.push_back(positionCode); }

    // The runner record of slot 10-13; null for an empty slot or any other
    // number.
    FieldActor* GetBaseSlot(int32_t slot) const
    {
        return slot >= 10 && slot <= 13 ? m_Runners[static_cast<size_t>(slot - 10)].get() : nullptr;
    }
    // Puts a fresh runner record in the slot (10-13), or empties it.
    FieldActor* OccupyBaseSlot(int32_t slot);
    void ClearBaseSlot(int32_t slot);
    // Runners of the play in a state: 1 on base (slots 11-13), 3 called
    // out, 4 scored.
    int32_t CountRunners(int32_t kind) const;
    // 0 none, 1 first, 2 second, 3 third, 4 first and second, 5 first and
    // third, 6 second and third, 7 loaded.
    int32_t GetBaseOccupancy() const;

    // Back to a new field: play information, runners and recorded commands.
    void Reset();

    // The actor containers of a match: prepared at its start, stepped every
    // frame, cleared at its end (counted until the actors land).
    struct MatchContainers
    {
        int32_t Prepares = 0;
        int32_t Steps = 0;
        int32_t Clears = 0;
    };
    // Forwards field and animation actions to the engine's field-side
    // object and the match's message controller; both borrowed, set by the
    // match at its start and cleared at its end.
    struct EventRelay
    {
        const void* Side = nullptr;
        const void* Sink = nullptr;
    };
    MatchContainers Containers;
    EventRelay Relay;

    std::vector<Command> ActorCommands;
    std::vector<Command> BaseCommands;
    std::vector<int32_t> ClearedPositions;
    const void* ActorTable[14] = {};
    bool Paused = false;
    std::vector<Command> CatcherParameters;
    BrumeEngine::Vector3 CommandTarget;

private:
    FieldPlayInfo m_PlayInfo;
    std::unique_ptr<FieldActor> m_Runners[4];
    Ball* m_Ball = nullptr; // borrowed: the match engine owns the ball
};
} // namespace game
