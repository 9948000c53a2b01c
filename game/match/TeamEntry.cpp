#include "game/match/TeamEntry.h"

#include <cmath>

#include "game/data/cards/PlayerCard.h"

namespace game
{
namespace
{
template <class Match>
PlayerCard* FindCard(const TeamEntry::Cards& cards, Match match)
{
    for (const sys::Ref<PlayerCard>& card : cards)
        if (card != nullptr && match(*card))
            return card.Get();
    return nullptr;
}

sys::Ref<TeamEntry::Cards> BuildArray(const TeamEntry::Cards& cards, int32_t size, bool staff)
{
    sys::Ref<TeamEntry::Cards> array = NewList<sys::Ref<PlayerCard>>(size);
    for (int32_t i = 0; i < size; ++i)
        array->Add(sys::Ref<PlayerCard>());
    for (const sys::Ref<PlayerCard>& card : cards)
    {
        if (card == nullptr)
            continue;
        const int32_t order = staff ? card->PitcherOrder : card->BatterOrder;
        if (order >= 0 && order < size)
            (*array)[order] = card;
    }
    return array;
}
} // namespace

PlayerCard* TeamEntry::FindCardByStaffOrder(int32_t order) const
{
    return FindCard(*Players, [order](const PlayerCard& card) { return card.PitcherOrder == order; });
}

PlayerCard* TeamEntry::FindCardByLineupOrder(int32_t order) const
{
    return FindCard(*Players, [order](const PlayerCard& card) { return card.BatterOrder == order; });
}

PlayerCard* TeamEntry::FindCardByTemplate(int32_t templateId) const
{
    return FindCard(*Players, [templateId](const PlayerCard& card) { return card.get_TemplateId() == templateId; });
}

int32_t TeamEntry::GetStarterUid() const
{
    const PlayerCard* card = GetStarterCard();
    return card != nullptr ? card->get_Uid() : 0;
}

sys::Ref<TeamEntry::Cards> TeamEntry::BuildStaffArray() const
{
    return BuildArray(*Players, StaffSize, true);
}

sys::Ref<TeamEntry::Cards> TeamEntry::BuildLineupArray() const
{
    return BuildArray(*Players, LineupSize, false);
}

int32_t TeamEntry::GetAverageGrade(bool pitchers) const
{
    const sys::Ref<Cards> cards = pitchers ? BuildStaffArray() : BuildLineupArray();
    int64_t sum = 0;
    int32_t count = 0;
    for (const sys::Ref<PlayerCard>& card : *cards)
        if (card != nullptr)
        {
            sum += card->GetOverallGrade();
            ++count;
        }
    if (count == 0)
        return 0;
    return static_cast<int32_t>(std::floor(static_cast<float>(sum) / static_cast<float>(count)));
}

TeamEntry* TeamEntryList::FindBySide(int32_t side) const
{
    for (const sys::Ref<TeamEntry>& entry : *Entries)
        if (entry->Side == side)
            return entry.Get();
    return nullptr;
}

int32_t TeamEntryList::GetFirstTeamId() const
{
    const TeamEntry* entry = GetFirst();
    return entry != nullptr ? entry->TeamId : 0;
}

int32_t TeamEntryList::GetSecondTeamId() const
{
    const TeamEntry* entry = GetSecond();
    return entry != nullptr ? entry->TeamId : 0;
}

TeamEntry* TeamEntryList::FindByOwner(int32_t ownerId) const
{
    for (const sys::Ref<TeamEntry>& entry : *Entries)
        if (entry->OwnerId == ownerId)
            return entry.Get();
    return nullptr;
}

void TeamEntryList::Add(TeamEntry* entry)
{
    if (entry == nullptr)
        return;
    if (TeamEntry* existing = FindByOwner(entry->OwnerId))
        Entries->Remove(sys::Ref<TeamEntry>(existing));
    Entries->Add(sys::Ref<TeamEntry>(entry));
}

TeamEntry* TeamEntryList::FindUserEntry() const
{
    for (const sys::Ref<TeamEntry>& entry : *Entries)
        if (entry->IsUserTeam)
            return entry.Get();
    return nullptr;
}

TeamEntry* TeamEntryList::FindOtherEntry() const
{
    for (const sys::Ref<TeamEntry>& entry : *Entries)
        if (!entry->IsUserTeam)
            return entry.Get();
    return nullptr;
}

bool TeamEntryList::IsUserTeamId(int32_t teamId) const
{
    const TeamEntry* entry = FindUserEntry();
    return entry != nullptr && entry->TeamId == teamId;
}
} // namespace game
