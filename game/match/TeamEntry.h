#pragma once
// A team as it was chosen for a match (owner, side, name, team id, cards,
// starting pitcher and per-side values), kept by the match record in a
// TeamEntryList with at most one entry per owner. Entries outlive the match.
#include <cstdint>
#include <string>

#include "game/core/generic/List.h"
#include "game/data/cards/PlayerCard.h"
#include "platform/scripting-runtime/ScriptObject.h"

namespace game
{
class PlayerCard;

class TeamEntry : public sys::Object
{
public:
    static constexpr int32_t LineupSize = 15; // nine starters, six on the bench
    static constexpr int32_t StaffSize = 11;
    using Cards = List<sys::Ref<PlayerCard>>;

    TeamEntry() : Players(NewList<sys::Ref<PlayerCard>>()) {}

    bool get_IsUserTeam() const { return IsUserTeam; }
    int32_t GetSideValue() const { return Side != 0 ? SideValue1 : SideValue0; }
    // First card with that order; null when none.
    PlayerCard* FindCardByStaffOrder(int32_t order) const;
    PlayerCard* FindCardByLineupOrder(int32_t order) const;
    PlayerCard* FindCardByTemplate(int32_t templateId) const;
    PlayerCard* GetStarterCard() const { return FindCardByStaffOrder(StarterOrder); }
    int32_t GetStarterUid() const;
    // Cards at their order (later cards overwrite earlier ones); orders
    // outside the array are skipped.
    sys::Ref<Cards> BuildStaffArray() const;
    sys::Ref<Cards> BuildLineupArray() const;
    // Floored mean of the overall grades of the array's cards; 0 when empty.
    int32_t GetAverageGrade(bool pitchers) const;
    int32_t GetOverallGrade() const { return (GetAverageGrade(false) + GetAverageGrade(true)) / 2; }

    bool IsUserTeam = false;
    int32_t OwnerId = 0;
    int32_t ProfileValue = 0;
    int32_t Side = 0; // 0 away (bats first), 1 home
    std::string Name;
    int32_t TeamId = 0;
    int32_t NameRefId = 0;
    sys::Ref<Cards> Players;
    int32_t StarterOrder = 0;
    int32_t RefId = 0;
    int32_t SideValue0 = 0;
    int32_t SideValue1 = 0;
    int32_t ExtraValue = 0;
};

class TeamEntryList : public sys::Object
{
public:
    TeamEntryList() : Entries(NewList<sys::Ref<TeamEntry>>()) {}

    TeamEntry* FindBySide(int32_t side) const;
    TeamEntry* GetFirst() const { return FindBySide(0); }
    TeamEntry* GetSecond() const { return FindBySide(1); }
    int32_t GetFirstTeamId() const;
    int32_t GetSecondTeamId() const;
    TeamEntry* FindByOwner(int32_t ownerId) const;
    // Replaces the entry of the same owner; null is ignored.
    void Add(TeamEntry* entry);
    TeamEntry* FindUserEntry() const;
    TeamEntry* FindOtherEntry() const;
    bool IsUserTeamId(int32_t teamId) const;
    int32_t get_Count() const { return Entries->Count(); }
    bool Clear()
    {
        Entries->Clear();
        return true;
    }

    sys::Ref<List<sys::Ref<TeamEntry>>> Entries;
};
} // namespace game
