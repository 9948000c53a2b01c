#pragma once
// Where a match player's card places it in the team: batting order and
// defensive slot, pitching order and pitcher slot. Substitutions and the
// lineup slots move players by exchanging these values; TemplateId never
// moves, it says whose record it is.
#include <cstddef>
#include <cstdint>

namespace game
{
class PlayerCard;

class PositionRecord
{
public:
    PositionRecord() = default;
    // Copies the card's orders and slots; an empty record without a card.
    explicit PositionRecord(const PlayerCard* card);

    void Clear() { *this = PositionRecord(); }
    void CopyTo(PositionRecord& other) const { other = *this; }
    // Bench batters (order 9 and up) and relief pitchers past order 4.
    bool IsReserve() const { return BatterOrder >= 9 || PitcherOrder > 4; }
    bool IsPitcherAssigned() const
    {
        return PitcherSlot == 1 || PitcherSlot == 10 || PitcherSlot == 11 || PitcherSlot == 12;
    }
    // Orders and slots only.
    bool Equals(const PositionRecord* other) const
    {
        return other != nullptr && BatterOrder == other->BatterOrder && BatterSlot == other->BatterSlot &&
               PitcherOrder == other->PitcherOrder && PitcherSlot == other->PitcherSlot;
    }
    size_t GetHashCode() const;

    // Nothing when either is null.
    static void SwapAll(PositionRecord* a, PositionRecord* b);
    // Everything but the pitcher slot; both must exist.
    static void SwapBatterAndOrders(PositionRecord& a, PositionRecord& b);
    // Nothing when either is null.
    static void SwapBatterSlot(PositionRecord* a, PositionRecord* b);

    int32_t TemplateId = 0;
    int32_t BatterOrder = -1;
    int32_t BatterSlot = 13;
    int32_t PitcherOrder = -1;
    int32_t PitcherSlot = 13;
};
} // namespace game
