#include <gtest/gtest.h>

#include <set>

#include "game/data/MatchEngineTables.h"
#include "game/data/TeamTables.h"
#include "game/match/SavedEffectStore.h"
#include "game/match/engine/MatchRecord.h"
#include "game/match/engine/tests/SampleDataStart.h"
#include "game/match/state/PlayerEntryRecord.h"
#include "scripting-api/Core/tests/ScriptingApiTestFixture.h"

namespace
{
using game::MatchEffectRow;
using game::MatchRecord;
using game::MatchSetupData;

class MatchRecordTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        scriptapitests::StartScriptingApi();
        MatchRecord::SeedEffectDraw(1);
    }
    void TearDown() override { game::MatchEffectTable::SetRows({}); }
};

std::set<int32_t> KeysOf(const MatchRecord& record, int32_t side)
{
    std::set<int32_t> keys;
    for (const auto& effect : record.Effects)
        if (const MatchEffectRow* row = game::MatchEffectTable::FindByEffect(effect->EffectId); row->side == side)
            keys.insert(row->exclusionKey);
    return keys;
}

int32_t CountSide(const MatchRecord& record, int32_t side)
{
    int32_t count = 0;
    for (const auto& effect : record.Effects)
        count += game::MatchEffectTable::FindByEffect(effect->EffectId)->side == side ? 1 : 0;
    return count;
}
} // namespace

TEST_F(MatchRecordTest, KindValueFromTheKind)
{
    const struct
    {
        int32_t kind;
        int32_t value;
    } cases[] = {{1, 1}, {2, 1}, {3, 1}, {9, 1}, {4, 4}, {5, 15}, {6, 15}, {7, 15}, {8, 15}, {0, 15}, {10, 15}};
    for (const auto& c : cases)
        EXPECT_EQ(sys::New<MatchRecord>(c.kind)->get_KindValue(), c.value) << c.kind;
    sys::Ref<MatchRecord> record = sys::New<MatchRecord>(2, 10);
    record->set_KindValue(12);
    record->SetKind(4, 30); // not recomputed
    EXPECT_EQ(record->get_KindValue(), 12);
    EXPECT_EQ(record->get_SubKind(), 30);
}

TEST_F(MatchRecordTest, SetupFillsTheInfoBlockWithValuesThreeAndFourCrossed)
{
    sys::Ref<MatchRecord> record = sys::New<MatchRecord>(1);
    MatchSetupData defaults;
    EXPECT_FALSE(MatchSetupData::ApplySetup(defaults, *record)); // no team rows
    EXPECT_EQ(record->Info.StartInning, 1);
    EXPECT_EQ(record->Info.LastInning, 12);
    EXPECT_TRUE(record->Info.RuleFlag1);
    EXPECT_EQ(record->Info.StartValue, 0);      // value3
    EXPECT_EQ(record->Info.SituationValue1, 0); // value4
    EXPECT_EQ(record->get_Teams()->get_Count(), 0);

    MatchSetupData setup;
    setup.Values.ints[2] = 7;
    setup.Values.ints[3] = 8;
    setup.ListA = {{{3, 0, 0, 0, 0}}, {{1, 0, 0, 0, 0}}};
    MatchSetupData::ApplySetup(setup, *record);
    EXPECT_EQ(record->Info.StartValue, 8);
    EXPECT_EQ(record->Info.SituationValue1, 7);
    ASSERT_EQ(record->EntriesA.size(), 2u);
    EXPECT_EQ(record->EntriesA[0].values[0], 1); // sorted before copying

    record->SetInfoLevel(12);
    EXPECT_EQ(record->Info.SituationValue3, 9);
    record->SetInfoLevel(-3);
    EXPECT_EQ(record->Info.SituationValue3, 0);
    EXPECT_FALSE(record->SetOptions(nullptr));
    sys::Ref<game::MatchSetupOptions> options = sys::New<game::MatchSetupOptions>();
    options->ValueA = 4;
    options->ValueB = 3;
    EXPECT_TRUE(record->SetOptions(options.Get()));
    EXPECT_EQ(record->get_OptionValueB(), 3);
}

// Starting inning 6 draws three effects per side from group 4, never two
// with one exclusion key; too few distinct keys end the draw short, a side
// without rows gets none; a reload gives the saved set back.
TEST_F(MatchRecordTest, EffectsOfTheStartingInning)
{
    std::vector<MatchEffectRow> rows;
    int32_t id = 1;
    for (int32_t key : {1, 1, 2, 3, 3, 4})
        rows.push_back({id++, 0, 4, 1, key, 10 - id});
    for (int32_t key : {7, 7, 8}) // two distinct keys only
        rows.push_back({id++, 0, 4, 2, key, id});
    rows.push_back({id++, 0, 9, 1, 1, 0}); // another group
    rows.push_back({id++, 5, 4, 1, 9, 0}); // another kind
    game::MatchEffectTable::SetRows(rows);

    for (uint32_t seed = 1; seed <= 20; ++seed)
    {
        MatchRecord::SeedEffectDraw(seed);
        sys::Ref<MatchRecord> record = sys::New<MatchRecord>(1);
        record->Info.StartInning = 6;
        record->CreateEffects(77);
        EXPECT_EQ(CountSide(*record, 1), 3);
        EXPECT_EQ(KeysOf(*record, 1).size(), 3u);
        EXPECT_EQ(CountSide(*record, 2), 2);
        EXPECT_EQ(KeysOf(*record, 2).size(), 2u);
        for (size_t i = 1; i < record->Effects.size(); ++i)
        {
            const MatchEffectRow* a = game::MatchEffectTable::FindByEffect(record->Effects[i - 1]->EffectId);
            const MatchEffectRow* b = game::MatchEffectTable::FindByEffect(record->Effects[i]->EffectId);
            if (a->side == b->side)
                EXPECT_LE(a->order, b->order);
        }
        sys::Ref<MatchRecord> resumed = sys::New<MatchRecord>(1);
        EXPECT_TRUE(resumed->LoadEffects(77));
        ASSERT_EQ(resumed->Effects.size(), record->Effects.size());
        for (size_t i = 0; i < record->Effects.size(); ++i)
            EXPECT_EQ(resumed->Effects[i]->EffectId, record->Effects[i]->EffectId);
    }

    sys::Ref<MatchRecord> other = sys::New<MatchRecord>(1, 3); // no rows of its kind
    other->Info.StartInning = 6;
    other->CreateEffects(78);
    EXPECT_TRUE(other->Effects.empty());
    MatchRecord::ClearSavedEffects(77);
    EXPECT_FALSE(other->LoadEffects(77));
    EXPECT_FALSE(other->RemoveEffect(-1));
}

namespace
{
// The sample teams: season team 202601 points at settings row 2026011
// (ratings 55, 60), 202602 at 2026021 (62, 48).
class MatchSetupTeamsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { gametest::StartWithSampleData(); }

    static void Fill(game::TeamSetupData& team, int32_t teamId, int32_t templateId)
    {
        team.TeamId = teamId;
        sys::Ref<game::PlayerEntryRecord> pitcher = sys::New<game::PlayerEntryRecord>();
        pitcher->Uid = templateId;
        pitcher->TemplateId = templateId;
        pitcher->PitchingOrder = 0;
        pitcher->PitchingSlot = 1;
        team.Players = {pitcher};
        team.Kind = teamId % 2; // one entry per owner
    }
};
} // namespace

// A rating of 0 or less takes the settings row's, found by the setup's
// reference id or else by the team row's; no row at all leaves 0.
TEST_F(MatchSetupTeamsTest, RatingsFallBackOnTheSettingsRow)
{
    ASSERT_NE(game::TeamSettingsTable::Get(2026011), nullptr);
    const struct
    {
        int32_t refId, rating1, rating2;
        int32_t wantRef, want1, want2;
    } cases[] = {
        {0, 0, 0, 2026011, 55, 60},       // the team row's settings
        {2026021, 0, -4, 2026021, 62, 48}, // the setup's own reference
        {999, 0, 0, 999, 55, 60},         // no row 999: the team row's
        {0, 7, 0, 2026011, 7, 60},        // a given rating stays
    };
    for (const auto& c : cases)
    {
        sys::Ref<MatchRecord> record = sys::New<MatchRecord>(1);
        MatchSetupData setup;
        Fill(*setup.Team1, 202601, 1001);
        Fill(*setup.Team2, 202602, 2001);
        setup.Team1->SettingsRefId = c.refId;
        setup.Team1->Rating1 = c.rating1;
        setup.Team1->Rating2 = c.rating2;
        ASSERT_TRUE(MatchSetupData::ApplySetup(setup, *record)) << c.refId;
        game::TeamEntry* entry = record->get_Teams()->GetFirst();
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->RefId, c.wantRef);
        EXPECT_EQ(entry->SideValue0, c.want1) << c.refId;
        EXPECT_EQ(entry->SideValue1, c.want2) << c.refId;
        EXPECT_EQ(entry->Name, "Harbor Gulls"); // an empty setup name takes the table's
    }

    // A team row whose settings row is missing: ratings 0.
    game::TeamSettingsTable::get_Instance()->Clear();
    sys::Ref<MatchRecord> record = sys::New<MatchRecord>(1);
    MatchSetupData setup;
    Fill(*setup.Team1, 202601, 1001);
    Fill(*setup.Team2, 202602, 2001);
    ASSERT_TRUE(MatchSetupData::ApplySetup(setup, *record));
    ASSERT_NE(record->get_Teams()->GetFirst(), nullptr);
    EXPECT_EQ(record->get_Teams()->GetFirst()->SideValue0, 0);
    EXPECT_TRUE(game::TeamSettingsTable::get_Instance()->Load());
}
