#include "game/match/LineupSlot.h"

#include <utility>

#include "game/core/generic/List.h"
#include "game/match/MatchPlayer.h"

namespace game
{
LineupSlot::LineupSlot(MatchPlayer* player)
{
    SetPlayer(player);
}

void LineupSlot::SetPlayer(MatchPlayer* player)
{
    if (player == nullptr)
        return;
    Player = player;
    Assignment = player->Position;
}

int32_t LineupSlot::GetTemplateId() const
{
    return Player != nullptr ? Player->GetTemplateId() : 0;
}

int32_t LineupSlot::GetSlot() const
{
    return Player != nullptr ? Player->GetSlot() : PositionRecord().BatterSlot;
}

int32_t LineupSlot::GetOrder() const
{
    return Player != nullptr ? Player->GetOrder() : PositionRecord().BatterOrder;
}

void LineupSlot::Clear()
{
    Player = nullptr;
    Assignment.Clear();
}

bool LineupSlot::IsChanged(const PositionRecord& record) const
{
    if (Player == nullptr)
        RaiseNullReference();
    return !Assignment.Equals(&record) || Assignment.TemplateId != record.TemplateId ||
           Player->GetTemplateId() != record.TemplateId;
}

void LineupSlot::SwapKeepingOrder(LineupSlot* a, LineupSlot* b)
{
    if (a == nullptr || b == nullptr)
        return;
    std::swap(a->Player, b->Player);
    std::swap(a->Assignment, b->Assignment);
    std::swap(a->Assignment.BatterOrder, b->Assignment.BatterOrder);
}

void LineupSlot::SwapKeepingPlace(LineupSlot* a, LineupSlot* b)
{
    if (a == nullptr || b == nullptr)
        return;
    std::swap(a->Player, b->Player);
    std::swap(a->Assignment, b->Assignment);
    if (b->Assignment.IsPitcherAssigned())
        std::swap(a->Assignment.PitcherSlot, b->Assignment.PitcherSlot);
    else
    {
        std::swap(a->Assignment.BatterSlot, b->Assignment.BatterSlot);
        std::swap(a->Assignment.BatterOrder, b->Assignment.BatterOrder);
    }
}
} // namespace game
