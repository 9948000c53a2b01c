#include "game/match/engine/MatchRecord.h"

#include <algorithm>
#include <random>

#include "game/data/MatchEngineTables.h"
#include "game/data/TeamTables.h"
#include "game/data/TextTable.h"
#include "game/match/SavedEffectStore.h"
#include "game/match/state/PlayerEntryRecord.h"

namespace game
{
namespace
{
// The effect draw's own generator: reseeding it repeats a record's effects
// without touching the engine's shared draws.
std::mt19937& EffectGenerator()
{
    static std::mt19937 s_Generator(1u);
    return s_Generator;
}

sys::Object* Int(int32_t value)
{
    return sys::Box<int32_t>(value);
}

// A team entry from its transfer form; null (logged) when the team row, its
// name row or the leading player is missing.
sys::Ref<TeamEntry> BuildTeam(const MatchRecord& record, const TeamSetupData& data, int32_t side)
{
    const NameRefRow* team = NameRefTable::Get(data.TeamId);
    if (team == nullptr)
    {
        GameLog::ErrorFormat("Match setup: no team row {0}.", {Int(data.TeamId)});
        return nullptr;
    }
    const NameRow* name = team->Club;
    if (name == nullptr)
    {
        GameLog::ErrorFormat("Match setup: team {0} has no name row {1}.", {Int(data.TeamId), Int(team->ClubId)});
        return nullptr;
    }
    sys::Ref<TeamEntry> entry = sys::New<TeamEntry>();
    entry->IsUserTeam = data.Flag;
    entry->OwnerId = data.Kind;
    entry->ProfileValue = data.Value24;
    entry->Side = side;
    entry->Name = data.Name.empty() ? std::string(MainTextTable::GetText(name->LongNameTextId, 0).c_str()) : data.Name;
    entry->TeamId = data.TeamId;
    entry->NameRefId = name->Id;
    for (const sys::Ref<PlayerEntryRecord>& player : data.Players)
        if (player != nullptr)
            if (sys::Ref<PlayerCard> card = player->ToCard())
                entry->Players->Add(card);
    entry->StarterOrder = data.LeadingPlayerId;
    entry->RefId = data.SettingsRefId != 0 ? data.SettingsRefId : team->InfoId;
    // A team without a settings row rates 0 where the setup gives nothing.
    const TeamSettingsRow* settings = TeamSettingsTable::get_Instance()->Find(data.SettingsRefId);
    if (settings == nullptr)
        settings = TeamSettingsTable::get_Instance()->Find(team->InfoId);
    entry->SideValue0 = data.Rating1 > 0 ? data.Rating1 : settings != nullptr ? settings->Rating1 : 0;
    entry->SideValue1 = data.Rating2 > 0 ? data.Rating2 : settings != nullptr ? settings->Rating2 : 0;
    entry->ExtraValue = data.LastValue;

    if (entry->GetStarterCard() == nullptr)
    {
        GameLog::ErrorFormat("Match setup: side {0} team {1} has no leading player {2}.",
                             {Int(side), Int(data.TeamId), Int(data.LeadingPlayerId)});
        return nullptr;
    }
    GameLog::InfoFormat("Match setup: kind {0} side {1} team {2} leader {3}.",
                        {Int(record.MatchKind), Int(side), Int(data.TeamId), Int(data.LeadingPlayerId)});
    return entry;
}

bool EntryLess(const MatchRecordEntry& a, const MatchRecordEntry& b)
{
    return std::lexicographical_compare(a.values, a.values + 5, b.values, b.values + 5);
}
} // namespace

bool MatchSetupData::ApplySetup(const MatchSetupData& setup, MatchRecord& record)
{
    record.Clear();
    record.Info.ApplySetup(setup.Values);
    std::vector<Entry> listA = setup.ListA;
    std::vector<Entry> listB = setup.ListB;
    std::stable_sort(listA.begin(), listA.end(), EntryLess);
    std::stable_sort(listB.begin(), listB.end(), EntryLess);
    for (const Entry& entry : listA)
        record.AddEntry(true, entry);
    for (const Entry& entry : listB)
        record.AddEntry(false, entry);

    sys::Ref<TeamEntry> first = BuildTeam(record, *setup.Team1, 0);
    if (first != nullptr)
        record.Teams->Add(first.Get());
    sys::Ref<TeamEntry> second = BuildTeam(record, *setup.Team2, 1);
    if (second != nullptr)
        record.Teams->Add(second.Get());
    if (first == nullptr || second == nullptr)
        return false;
    GameLog::InfoFormat("Match setup applied to record {0}.", {Int(record.Info.Id)});
    return true;
}

bool MatchRecord::SetOptions(MatchSetupOptions* options)
{
    if (options == nullptr)
        return false;
    Options = options;
    OptionValueA = options->ValueA;
    OptionValueB = options->ValueB;
    return true;
}

void MatchRecord::SeedEffectDraw(uint32_t seed)
{
    EffectGenerator().seed(seed);
}

void MatchRecord::SetInfoLevel(int32_t level)
{
    Info.SituationValue3 = std::clamp(level, 0, 9);
}

void MatchRecord::SetTeamValue(int32_t side, int32_t value)
{
    if (TeamEntry* entry = Teams->FindBySide(side))
        entry->StarterOrder = value;
}

bool MatchRecord::Clear()
{
    Info.Reset();
    Score->Reset();
    Teams->Clear();
    EntriesA.clear();
    EntriesB.clear();
    return true;
}

void MatchRecord::Reset()
{
    Extras->Clear();
    Score->Reset();
    Teams->Clear();
    FlagC = false;
}

void MatchRecord::RecordPlay(MatchState* match, int32_t value)
{
    // A snapshot: an effect may change the set while it evaluates.
    const std::vector<sys::Ref<MatchEffect>> effects = Effects;
    for (const sys::Ref<MatchEffect>& effect : effects)
        effect->Evaluate(match, value);
}

void MatchRecord::AddEffect(MatchEffect* effect)
{
    if (effect != nullptr)
        Effects.emplace_back(effect);
}

bool MatchRecord::RemoveEffect(int32_t effectId)
{
    const size_t before = Effects.size();
    if (effectId == -1)
        Effects.clear();
    else
        std::erase_if(Effects, [effectId](const sys::Ref<MatchEffect>& e) { return e->EffectId == effectId; });
    return Effects.size() != before;
}

std::vector<sys::Ref<MatchEffect>> MatchRecord::ChooseEffects(int32_t side, int32_t group, int32_t count)
{
    std::vector<const MatchEffectRow*> candidates;
    for (const MatchEffectRow& row : MatchEffectTable::GetRows())
        if (row.group == group && row.kind == SubKind && row.side == side)
            candidates.push_back(&row);
    // Draw among the candidates whose exclusion key is not kept yet, so the
    // choice ends also when fewer distinct keys than wanted exist.
    std::vector<const MatchEffectRow*> kept;
    while (static_cast<int32_t>(kept.size()) < count && !candidates.empty())
    {
        const int32_t index = static_cast<int32_t>(
            std::uniform_int_distribution<int32_t>(0, static_cast<int32_t>(candidates.size()) - 1)(EffectGenerator()));
        const MatchEffectRow* row = candidates[static_cast<size_t>(index)];
        kept.push_back(row);
        std::erase_if(candidates, [row](const MatchEffectRow* c) { return c->exclusionKey == row->exclusionKey; });
    }
    std::stable_sort(kept.begin(), kept.end(), [](const MatchEffectRow* a, const MatchEffectRow* b) { return a->order < b->order; });
    std::vector<sys::Ref<MatchEffect>> effects;
    for (const MatchEffectRow* row : kept)
        effects.push_back(sys::New<MatchEffect>(row->effectId, 0));
    GameLog::WarningFormat("Match effects: side {0} gets {1}.", {Int(side), Int(static_cast<int32_t>(effects.size()))});
    return effects;
}

void MatchRecord::CreateEffects(int32_t key)
{
    Effects.clear();
    int32_t count = 0;
    int32_t group = 0;
    switch (Info.StartInning)
    {
    case 1: count = 5; group = 9; break;
    case 9: count = 1; group = 1; break;
    case 6: count = 3; group = 4; break;
    default: break;
    }
    for (int32_t side = 1; side <= 2; ++side)
        for (sys::Ref<MatchEffect>& effect : ChooseEffects(side, group, count))
            Effects.push_back(effect);
    SaveEffects(key);
}

namespace
{
std::vector<SavedEffect> BuildSaved(const std::vector<sys::Ref<MatchEffect>>& effects, int32_t key)
{
    std::vector<SavedEffect> saved;
    for (size_t i = 0; i < effects.size(); ++i)
    {
        const MatchEffect& effect = *effects[i];
        if (!effect.get_IsValid())
            continue;
        const MatchEffectRow* row = MatchEffectTable::FindByEffect(effect.EffectId);
        saved.push_back({effect.EffectId, effect.Parameter, row != nullptr ? row->kind : 0,
                         row != nullptr ? row->effectId : 0, key, static_cast<int32_t>(i)});
    }
    return saved;
}
} // namespace

void MatchRecord::SaveEffects(int32_t key)
{
    SavedEffectStore* store = SavedEffectStore::get_Instance();
    store->Replace(key, BuildSaved(Effects, key));
    store->Write(key);
}

void MatchRecord::AppendSavedEffects(int32_t key)
{
    SavedEffectStore* store = SavedEffectStore::get_Instance();
    for (const SavedEffect& entry : BuildSaved(Effects, key))
        store->Add(key, entry);
}

bool MatchRecord::LoadEffects(int32_t key)
{
    Effects.clear();
    for (const auto& [effectId, parameter] : SavedEffectStore::get_Instance()->Read(key))
        Effects.push_back(sys::New<MatchEffect>(effectId, parameter));
    return !Effects.empty();
}

void MatchRecord::ClearSavedEffects(int32_t key)
{
    SavedEffectStore::get_Instance()->Clear(key);
}

bool MatchRecord::FillTeamData(const TeamEntry& entry, TeamSetupData& data)
{
    if (NameRefTable::Get(entry.TeamId) == nullptr)
        return false;
    data.Flag = entry.IsUserTeam;
    data.Kind = entry.OwnerId;
    data.Value24 = entry.ProfileValue;
    data.Name = entry.Name;
    data.TeamId = entry.TeamId;
    data.Players.clear();
    for (int32_t i = 0; i < entry.Players->Count(); ++i)
        if (const PlayerCard* card = (*entry.Players)[i].Get())
            data.Players.push_back(PlayerEntryRecord::FromCard(*card));
    data.LeadingPlayerId = entry.StarterOrder;
    data.SettingsRefId = entry.RefId;
    data.Rating1 = entry.SideValue0;
    data.Rating2 = entry.SideValue1;
    data.LastValue = entry.ExtraValue;
    return true;
}
} // namespace game
