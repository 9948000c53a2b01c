#pragma once
// The record of one match as seen from outside the simulation: its kind, the
// info block, both team entries, the score, the setup entry lists, the match
// effects that watch every play and an extras object. Filled from the setup
// data the message parsers build (ApplySetup). Main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "game/core/base/GameLog.h"
#include "game/match/LineScore.h"
#include "game/match/MatchRecordInfo.h"
#include "game/match/MissionList.h"
#include "game/match/TeamEntry.h"
#include "game/match/state/PlayerEntryRecord.h"
#include "platform/scripting-runtime/ScriptCorlib.h"
#include "platform/scripting-runtime/ScriptObject.h"

namespace game
{
class MatchState;

// The setup options of a record: two flags (the second runs the match
// driver) and the two values the record copies. As the snapshot of a match
// in progress it is applied to the match when its play starts (counted
// until the snapshot lands).
class MatchSetupOptions : public sys::Object
{
public:
    bool ApplyTo(MatchState* match, bool light)
    {
        AppliedTo = match;
        AppliedLight = light;
        ++Applications;
        return true;
    }

    MatchState* AppliedTo = nullptr; // borrowed
    bool AppliedLight = false;
    int32_t Applications = 0;
    bool Flags[2] = {false, false};
    int32_t ValueA = 0;
    int32_t ValueB = 0;
};

// Five ints of one setup entry, in order.
struct MatchRecordEntry
{
    int32_t values[5] = {0, 0, 0, 0, 0};
};

class MatchScore : public sys::Object
{
public:
    void Reset() { Score = LineScore(); }
    LineScore Score;
};

class MatchRecordExtras : public sys::Object
{
public:
    void Clear()
    {
        Counter = 0;
        Sub = nullptr;
        Items.clear();
    }
    int32_t Counter = 0;
    sys::Ref<sys::Object> Sub;
    std::vector<int32_t> Items;
};

// One match effect: made from an effect id and a parameter, it evaluates
// each finished play.
class MatchEffect : public sys::Object
{
public:
    MatchEffect(int32_t effectId, int32_t parameter) : EffectId(effectId), Parameter(parameter) {}
    bool get_IsValid() const { return EffectId > 0; }
    void Evaluate(MatchState* match, int32_t value)
    {
        (void)match;
        LastValue = value;
        ++Evaluations;
    }

    int32_t EffectId;
    int32_t Parameter;
    int32_t LastValue = 0;
    int32_t Evaluations = 0;
};

// The transfer form of one team.
class TeamSetupData : public sys::Object
{
public:
    int32_t Kind = 0;
    int32_t Value24 = 0;
    int32_t TeamId = 0;
    std::string Name;
    bool Flag = false;
    int32_t LastValue = 0;
    int32_t SettingsRefId = 0; // 0: the team row's
    int32_t Rating1 = 0;       // 0 or less: the settings row's
    int32_t Rating2 = 0;
    int32_t LeadingPlayerId = 0;
    std::vector<sys::Ref<PlayerEntryRecord>> Players;
};

// What the message parsers fill from a server response.
class MatchSetupData : public sys::Object
{
public:
    using Entry = MatchRecordEntry;

    MatchSetupData() : Team1(sys::New<TeamSetupData>()), Team2(sys::New<TeamSetupData>()) {}

    // Clears the record, fills its info block and entry lists and adds both
    // teams; true when both teams were added.
    static bool ApplySetup(const MatchSetupData& setup, class MatchRecord& record);

    MatchSetupValues Values;
    sys::Ref<TeamSetupData> Team1;
    sys::Ref<TeamSetupData> Team2;
    std::vector<Entry> ListA;
    std::vector<Entry> ListB;
};

class MatchRecord : public sys::Object
{
public:
    explicit MatchRecord(int32_t kind, int32_t subKind = 0)
        : Teams(sys::New<TeamEntryList>()), Score(sys::New<MatchScore>()), Extras(sys::New<MatchRecordExtras>()),
          Missions(sys::New<MissionList>())
    {
        MatchKind = kind;
        SubKind = subKind;
        ModeValue = KindValueOf(kind);
    }

    // Kinds 1-3 and 9 play in mode 1, kind 4 in mode 4; any other kind has
    // no mode (15, logged) until its creator sets one.
    static int32_t KindValueOf(int32_t kind)
    {
        if (kind == 1 || kind == 2 || kind == 3 || kind == 9)
            return 1;
        if (kind == 4)
            return 4;
        GameLog::ErrorFormat("Match kind {0} has no play mode.", {sys::Box<int32_t>(kind)});
        return 15;
    }
    // The kind value stays as it is.
    void SetKind(int32_t kind, int32_t subKind)
    {
        MatchKind = kind;
        SubKind = subKind;
    }
    int32_t get_MatchKind() const { return MatchKind; }
    int32_t get_SubKind() const { return SubKind; }
    int32_t get_KindValue() const { return ModeValue; }
    void set_KindValue(int32_t value) { ModeValue = value; }
    MatchRecordInfo& get_Info() { return Info; }
    TeamEntryList* get_Teams() const { return Teams.Get(); }
    MatchSetupOptions* get_Options() const { return Options.Get(); }
    int32_t get_OptionValueA() const { return OptionValueA; }
    int32_t get_OptionValueB() const { return OptionValueB; }
    MatchScore* get_Score() const { return Score.Get(); }
    MatchRecordExtras* get_Extra() const { return Extras.Get(); }
    MissionList* get_Missions() const { return Missions.Get(); }
    int32_t GetFirstTeamValue() const { return Teams->GetFirstTeamId(); }
    int32_t GetSecondTeamValue() const { return Teams->GetSecondTeamId(); }
    const std::vector<MatchRecordEntry>& get_PendingEvents() const { return EntriesB; }

    // False for null options; else stores them and copies their two values.
    bool SetOptions(MatchSetupOptions* options);
    void SetInfoValue5(int32_t value) { Info.SituationValue2 = value; }
    // Clamped to 0-9.
    void SetInfoLevel(int32_t level);
    // The leading-player id of the side's entry; nothing without one.
    void SetTeamValue(int32_t side, int32_t value);
    void AddEntry(bool toListA, const MatchRecordEntry& entry) { (toListA ? EntriesA : EntriesB).push_back(entry); }
    bool Clear();
    void Reset();

    // Every effect evaluates the finished play.
    void RecordPlay(MatchState* match, int32_t value);
    void AddEffect(MatchEffect* effect);
    // -1 empties the set; true when something was removed.
    bool RemoveEffect(int32_t effectId);
    // Chooses each side's effects for the starting inning and saves them.
    void CreateEffects(int32_t key);
    static void SeedEffectDraw(uint32_t seed);
    void SaveEffects(int32_t key);
    void AppendSavedEffects(int32_t key);
    bool LoadEffects(int32_t key);
    static void ClearSavedEffects(int32_t key);
    // Copies the entry into the transfer form; false when its team row is
    // missing.
    static bool FillTeamData(const TeamEntry& entry, TeamSetupData& data);

    int32_t MatchKind = 0;
    int32_t SubKind = 0;
    sys::Ref<MatchSetupOptions> Options;
    int32_t OptionValueA = 0;
    int32_t OptionValueB = 0;
    int32_t ModeValue = 15; // the kind value
    MatchRecordInfo Info;
    sys::Ref<TeamEntryList> Teams;
    sys::Ref<MatchScore> Score;
    sys::Ref<sys::Object> Link;
    std::vector<MatchRecordEntry> EntriesA;
    std::vector<MatchRecordEntry> EntriesB;
    std::vector<sys::Ref<MatchEffect>> Effects;
    sys::Ref<MatchRecordExtras> Extras;
    sys::Ref<MissionList> Missions;
    bool FlagA = false;
    bool FlagB = false;
    bool FlagC = false;

private:
    std::vector<sys::Ref<MatchEffect>> ChooseEffects(int32_t side, int32_t group, int32_t count);
};
} // namespace game
