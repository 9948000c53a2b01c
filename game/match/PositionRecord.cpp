#include "game/match/PositionRecord.h"

#include <utility>

#include "game/data/cards/PlayerCard.h"

namespace game
{
PositionRecord::PositionRecord(const PlayerCard* card)
{
    if (card == nullptr)
        return;
    TemplateId = card->get_TemplateId();
    BatterOrder = card->BatterOrder;
    BatterSlot = card->BatterSlot;
    PitcherOrder = card->PitcherOrder;
    PitcherSlot = card->PitcherSlot;
}

size_t PositionRecord::GetHashCode() const
{
    size_t hash = static_cast<uint32_t>(BatterOrder);
    for (int32_t value : {BatterSlot, PitcherOrder, PitcherSlot})
        hash = hash * 31u + static_cast<uint32_t>(value);
    return hash;
}

void PositionRecord::SwapAll(PositionRecord* a, PositionRecord* b)
{
    if (a == nullptr || b == nullptr)
        return;
    std::swap(a->BatterOrder, b->BatterOrder);
    std::swap(a->BatterSlot, b->BatterSlot);
    std::swap(a->PitcherOrder, b->PitcherOrder);
    std::swap(a->PitcherSlot, b->PitcherSlot);
}

void PositionRecord::SwapBatterAndOrders(PositionRecord& a, PositionRecord& b)
{
    std::swap(a.BatterOrder, b.BatterOrder);
    std::swap(a.BatterSlot, b.BatterSlot);
    std::swap(a.PitcherOrder, b.PitcherOrder);
}

void PositionRecord::SwapBatterSlot(PositionRecord* a, PositionRecord* b)
{
    if (a == nullptr || b == nullptr)
        return;
    std::swap(a->BatterSlot, b->BatterSlot);
}
} // namespace game
