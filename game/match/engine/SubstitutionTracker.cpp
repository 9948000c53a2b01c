#include "game/match/engine/SubstitutionTracker.h"

#include <algorithm>
#include <utility>

#include "game/data/cards/PlayerCard.h"
#include "game/match/MatchPlayer.h"
#include "game/match/MatchState.h"
#include "game/match/MatchTeam.h"
#include "game/match/TeamEntry.h"
#include "game/match/actors/UnitSlot.h"
#include "game/match/engine/PlayState.h"

namespace game
{
SubstitutionEntry::SubstitutionEntry(MatchPlayer* player) : Player(player)
{
    if (player != nullptr)
        Record = player->Position;
}

int32_t SubstitutionEntry::get_Id() const
{
    return Player != nullptr ? Player->GetTemplateId() : 0;
}

void SubstitutionEntry::ExchangeOnField(SubstitutionEntry& other)
{
    std::swap(Player, other.Player);
    std::swap(Record, other.Record);
    std::swap(Record.BatterSlot, other.Record.BatterSlot);
}

void SubstitutionEntry::BringInFromBench(SubstitutionEntry& bench)
{
    std::swap(Player, bench.Player);
    std::swap(Record, bench.Record);
    // Record is now the newcomer's: give him back the place he takes.
    if (Record.IsPitcherAssigned())
        std::swap(Record.PitcherSlot, bench.Record.PitcherSlot);
    else
    {
        std::swap(Record.BatterOrder, bench.Record.BatterOrder);
        std::swap(Record.BatterSlot, bench.Record.BatterSlot);
    }
}

bool SubstitutionEntry::DiffersFrom(const MatchPlayer* current) const
{
    if (Player == nullptr || current == nullptr)
        return Player != current;
    const PositionRecord& now = current->Position;
    return Player->GetTemplateId() != current->GetTemplateId() || Record.TemplateId != now.TemplateId ||
           Record.BatterOrder != now.BatterOrder || Record.BatterSlot != now.BatterSlot ||
           Record.PitcherOrder != now.PitcherOrder || Record.PitcherSlot != now.PitcherSlot;
}

namespace
{
// A player replaced during the match has left it for good; two fielders
// trading places both stay.
bool IsAvailable(const MatchPlayer* player)
{
    const MatchState* match = player->Match;
    if (match == nullptr || match->PlayStateObject == nullptr)
        return true;
    for (const SubstitutionChange& change : match->PlayStateObject->Substitutions)
        if (change.kind == 1 && change.outgoing == player)
            return false;
    return true;
}

std::vector<SubstitutionEntry> EntriesOf(const std::vector<MatchPlayer*>& players)
{
    std::vector<SubstitutionEntry> entries;
    entries.reserve(players.size());
    for (MatchPlayer* player : players)
        entries.emplace_back(player);
    return entries;
}
} // namespace

std::vector<MatchPlayer*> SubstitutionTracker::BenchOf(const MatchTeam* team)
{
    std::vector<MatchPlayer*> bench;
    if (team == nullptr)
        return bench;
    for (int32_t index = 9; index < TeamEntry::LineupSize; ++index)
        if (MatchPlayer* player = team->GetLineupPlayer(index); player != nullptr && IsAvailable(player))
            bench.push_back(player);
    return bench;
}

std::vector<MatchPlayer*> SubstitutionTracker::PitchersOf(const MatchTeam* team, bool all)
{
    std::vector<MatchPlayer*> pitchers;
    if (team == nullptr || team->Staff == nullptr)
        return pitchers;
    const MatchPlayer* onMound = team->get_Pitcher();
    for (const sys::Ref<MatchPlayer>& player : *team->Staff)
    {
        if (player == nullptr || player.Get() == onMound || !IsAvailable(player.Get()))
            continue;
        const int32_t role = player->Position.PitcherSlot;
        if (all || role == 11 || role == 12)
            pitchers.push_back(player.Get());
    }
    return pitchers;
}

MatchTeam* SubstitutionTracker::Side() const
{
    if (Match == nullptr || Match->get_Situation() == nullptr)
        return nullptr;
    return Offence ? Match->get_BattingTeam() : Match->get_FieldingTeam();
}

std::vector<MatchPlayer*> SubstitutionTracker::CurrentPlayers() const
{
    MatchTeam* team = Side();
    std::vector<MatchPlayer*> players;
    if (Offence)
    {
        players.push_back(team != nullptr && team->Lineup != nullptr ? team->get_CurrentBatter() : nullptr);
        const UnitSlot* field = Match != nullptr ? Match->get_FieldSlots() : nullptr;
        for (int32_t slot = 11; slot <= 13; ++slot)
            players.push_back(field != nullptr ? field->GetByType(slot) : nullptr);
    }
    else
    {
        for (int32_t position = 1; position <= kDefenceSlots; ++position)
            players.push_back(team != nullptr ? team->GetPlayerAtPosition(position) : nullptr);
    }
    return players;
}

void SubstitutionTracker::FillLists()
{
    const MatchTeam* team = Side();
    Bench = EntriesOf(BenchOf(team));
    Pitchers = Offence ? std::vector<SubstitutionEntry>() : EntriesOf(PitchersOf(team, AllPitchers));
}

void SubstitutionTracker::Setup(bool offence)
{
    Offence = offence;
    Slots = EntriesOf(CurrentPlayers());
    FillLists();
    Ready = true;
    Swapped.clear();
}

void SubstitutionTracker::Refresh()
{
    Bench.clear();
    Pitchers.clear();
    Swapped.clear();
    const std::vector<MatchPlayer*> players = CurrentPlayers();
    Slots.resize(players.size());
    for (size_t i = 0; i < players.size(); ++i)
        Slots[i] = SubstitutionEntry(players[i]);
    FillLists();
}

void SubstitutionTracker::Clear()
{
    for (SubstitutionEntry& entry : Slots)
        entry.Release();
    Slots.clear();
    Pitchers.clear();
    Bench.clear();
    Swapped.clear();
    Ready = false;
}

void SubstitutionTracker::Dispose()
{
    Clear();
    std::vector<SubstitutionEntry>().swap(Slots);
    std::vector<SubstitutionEntry>().swap(Pitchers);
    std::vector<SubstitutionEntry>().swap(Bench);
}

SubstitutionEntry* SubstitutionTracker::FindSlot(int32_t id)
{
    if (id <= 0)
        return nullptr;
    for (SubstitutionEntry& entry : Slots)
        if (entry.get_Id() == id)
            return &entry;
    return nullptr;
}

bool SubstitutionTracker::Swap(int32_t a, int32_t b)
{
    SubstitutionEntry* out = FindSlot(b);
    if (out == nullptr)
        return false;
    if (SubstitutionEntry* in = FindSlot(a))
    {
        // Fielders trade places; the pitcher is changed from the bullpen.
        if (Offence || out->Record.PitcherSlot != PlayerCard::kNoSlot)
            return false;
        in->ExchangeOnField(*out);
        return true;
    }
    if (a <= 0)
        return false;
    SubstitutionEntry* in = nullptr;
    for (size_t i = 0; in == nullptr && i < std::max(Pitchers.size(), Bench.size()); ++i)
    {
        if (i < Pitchers.size() && Pitchers[i].get_Id() == a)
            in = &Pitchers[i];
        else if (i < Bench.size() && Bench[i].get_Id() == a)
            in = &Bench[i];
    }
    if (in == nullptr)
        return false;
    if (!Swapped.erase(b))
        Swapped.insert(b);
    Swapped.insert(a);
    out->BringInFromBench(*in);
    return true;
}

namespace
{
// Where the player who started at `a` stands now is found, and the chain of
// moves that put `b` there is recorded, front first. -1: the chain is
// broken (an empty place before the player was found).
int32_t ChainStep(const std::vector<int32_t>& current, std::vector<int32_t>& starting, size_t a, int32_t b,
                  std::vector<SubstitutionPair>& changes, size_t depth)
{
    size_t i = 0;
    for (;; ++i)
    {
        if (i >= current.size() || i >= starting.size() || current[i] == 0 || starting[i] == 0)
            return -1;
        if (current[i] == starting[a])
            break;
    }
    if (b == starting[i])
        changes.insert(changes.begin(), {b, starting[a]});
    else
    {
        // Each step moves one player home, so a chain is never longer than
        // the places; a longer one means the arrays disagree.
        if (depth >= current.size())
            return -1;
        const int32_t e = ChainStep(current, starting, i, b, changes, depth + 1);
        if (e < 0)
            return -1;
        changes.insert(changes.begin(), {starting[static_cast<size_t>(e)], starting[a]});
    }
    std::swap(starting[i], starting[a]);
    return static_cast<int32_t>(i);
}
} // namespace

bool SubstitutionTracker::BuildChanges(std::vector<SubstitutionPair>& changes)
{
    changes.clear();
    const std::vector<MatchPlayer*> players = CurrentPlayers();
    if (Offence)
    {
        for (size_t i = 0; i < Slots.size() && i < players.size(); ++i)
        {
            const int32_t start = players[i] != nullptr ? players[i]->GetTemplateId() : 0;
            if (Slots[i].Player != nullptr && Slots[i].get_Id() != start)
                changes.push_back({Slots[i].get_Id(), start});
        }
        return !changes.empty();
    }

    std::vector<int32_t> current, starting;
    for (const SubstitutionEntry& entry : Slots)
        current.push_back(entry.get_Id());
    for (const SubstitutionEntry& entry : Bench)
        current.push_back(entry.get_Id());
    for (MatchPlayer* player : players)
        starting.push_back(player != nullptr ? player->GetTemplateId() : 0);
    for (MatchPlayer* player : BenchOf(Side()))
        starting.push_back(player->GetTemplateId());
    for (size_t l = 1; l < current.size() && l < starting.size(); ++l)
    {
        if (current[l] == 0 || starting[l] == 0)
            break;
        if (current[l] != starting[l])
            ChainStep(current, starting, l, current[l], changes, 0);
    }
    // The pitching change goes first.
    const MatchTeam* team = Side();
    const MatchPlayer* pitcher = team != nullptr ? team->get_Pitcher() : nullptr;
    const int32_t pitcherId = pitcher != nullptr ? pitcher->GetTemplateId() : 0;
    if (!Slots.empty() && Slots[0].Player != nullptr && Slots[0].get_Id() != pitcherId)
        changes.insert(changes.begin(), {Slots[0].get_Id(), pitcherId});
    return !changes.empty();
}

bool SubstitutionTracker::HasChanges() const
{
    if (!Ready)
        return false;
    const std::vector<MatchPlayer*> players = CurrentPlayers();
    for (size_t i = 0; i < Slots.size(); ++i)
        if (Slots[i].DiffersFrom(i < players.size() ? players[i] : nullptr))
            return true;
    return false;
}
} // namespace game
