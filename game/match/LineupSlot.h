#pragma once
// One match player with its own copy of the player's position record, so
// that substitutions can be planned and compared without touching players.
#include <cstdint>

#include "game/match/PositionRecord.h"
#include "platform/scripting-runtime/ScriptObject.h"

namespace game
{
class MatchPlayer;

class LineupSlot : public sys::Object
{
public:
    explicit LineupSlot(MatchPlayer* player = nullptr);

    // Nothing for null; else the player and a copy of its position record.
    void SetPlayer(MatchPlayer* player);
    bool get_HasPlayer() const { return Player != nullptr; }
    int32_t GetTemplateId() const;
    int32_t GetSlot() const;
    int32_t GetOrder() const;
    void Clear();
    // Drops the player (the scripting object's own Release is its reference
    // count); the assignment is a value and is cleared.
    void ReleaseSlot() { Clear(); }
    // True when the assignment or the player's template differs from the
    // record. Needs a player.
    bool IsChanged(const PositionRecord& record) const;
    // Exchange players; each slot keeps its batting order.
    static void SwapKeepingOrder(LineupSlot* a, LineupSlot* b);
    // Exchange players; the incoming player takes the outgoing one's place.
    static void SwapKeepingPlace(LineupSlot* a, LineupSlot* b);

    sys::Ref<MatchPlayer> Player;
    PositionRecord Assignment;
};
} // namespace game
