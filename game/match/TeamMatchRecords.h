#pragma once
// What the player match records need of their team's match record until it
// is built in full: the team's keys, its line-score totals, the records it
// owns, and the counter and streak changes the records report (kept as
// given for the play log that will route them).
#include <cstdint>
#include <vector>

#include "game/core/generic/List.h"
#include "platform/scripting-runtime/ScriptObject.h"

namespace game
{
class PlayerCard;
class PlayerMatchRecord;
struct TeamScore;

class TeamMatchRecords : public sys::Object
{
public:
    struct Change
    {
        int32_t uid, templateId, kind, index, value, best;
        bool operator==(const Change&) const = default;
    };
    enum ChangeKind : int32_t
    {
        kBattingChange,
        kPitchingChange,
        kStreakChange,
    };

    TeamMatchRecords() : Records(NewList<sys::Ref<PlayerMatchRecord>>()) {}

    // A new record for the card, appended; null (logged) when it cannot be
    // made.
    PlayerMatchRecord* CreateRecord(PlayerCard* card, bool withStreaks);
    // The record with that pitching order (1 the starter); null when none.
    PlayerMatchRecord* GetPitcher(int32_t order) const;
    // The highest pitching order among the records; 0 when nobody pitched.
    int32_t GetPitcherCount() const;
    void AddHits(int32_t n);
    void AddErrors(int32_t n);
    void AddWalks(int32_t n);
    void Report(const Change& change) { Changes.push_back(change); }

    int32_t IsUserTeam = 0;
    int32_t OwnerId = 0;
    int32_t TeamId = 0;
    int32_t SaveCode = 0;
    TeamScore* Score = nullptr; // borrowed from the line score
    sys::Ref<List<sys::Ref<PlayerMatchRecord>>> Records;
    std::vector<Change> Changes;
};
} // namespace game
