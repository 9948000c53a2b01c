#pragma once
// The field slots of the match until the actor side lands: the match player
// at each position code (1-9 fielders, 10 the batter, 11-13 the runners on
// first, second and third).
#include <cstdint>

#include "game/match/MatchPlayer.h"
#include "platform/scripting-runtime/ScriptObject.h"

namespace game
{
class MatchPlayer;
class MatchState;

class UnitSlot : public sys::Object
{
public:
    static constexpr int32_t kSlots = 14;

    explicit UnitSlot(MatchState* match) : Match(match) {}
    void Init(bool light) { Light = light; }
    // Null outside 1-13 or for an empty slot.
    MatchPlayer* GetByType(int32_t code) const
    {
        return code >= 1 && code < kSlots ? Players[code].Get() : nullptr;
    }
    void Set(int32_t code, MatchPlayer* player)
    {
        if (code >= 1 && code < kSlots)
            Players[code] = player;
    }
    void FixedStep() { ++FixedSteps; }
    void ReleaseSlots()
    {
        for (sys::Ref<MatchPlayer>& player : Players)
            player = nullptr;
        Match = nullptr;
    }

    MatchState* Match; // borrowed
    bool Light = false;
    sys::Ref<MatchPlayer> Players[kSlots];
    int32_t FixedSteps = 0;
};
} // namespace game
