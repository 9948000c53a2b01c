#include <gtest/gtest.h>

#include <limits>

#include "Runtime/Math/Random.h"
#include "game/core/MatchValueTables.h"
#include "game/core/ParamTables.h"
#include "game/data/cards/tests/CardFixture.h"
#include "game/data/templates/AppearanceTable.h"
#include "game/data/templates/PitchStyleTable.h"
#include "game/data/tests/TableTestHelpers.h"
#include "game/match/LineupSlot.h"
#include "game/match/MatchMath.h"
#include "game/match/MatchPlayer.h"
#include "game/match/MatchPlayerAbilities.h"
#include "game/match/PlayerMatchRecord.h"
#include "game/match/PositionRecord.h"
#include "game/match/TeamMatchRecords.h"
#include "game/match/actors/UnitSlot.h"
#include "game/match/fielding/FieldManager.h"
#include "game/match/LineScore.h"
#include "scripting-api/Core/tests/ScriptingApiTestFixture.h"

namespace
{
using game::MatchPlayer;
using game::PlayerMatchRecord;
using game::PlayerStatLine;
using game::PositionRecord;
using gametest::CardTables;

PositionRecord Record(int32_t batterOrder, int32_t batterSlot, int32_t pitcherOrder, int32_t pitcherSlot)
{
    PositionRecord record;
    record.BatterOrder = batterOrder;
    record.BatterSlot = batterSlot;
    record.PitcherOrder = pitcherOrder;
    record.PitcherSlot = pitcherSlot;
    return record;
}

// Palette rows: 0 maximum 100, 1 minimum 1; zone 0.6 x 0.9 from 0.45.
// ParamListD rows 27/28 load rates, 31 fatigue cap, 32/33 fatigue rates.
class PlayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        scriptapitests::StartScriptingApi();
        cards.Folder().Write("param_list_b", "100\n1\n0\n0.6\n0.9\n0.45\n" + gametest::RepeatLines(21, "0"));
        std::string d;
        for (int row = 0; row < 70; ++row)
            d += (row == 27 ? "2" : row == 28 ? "3" : row == 31 ? "50" : row == 32 ? "4" : row == 33 ? "5" : "0") +
                 std::string("\n");
        cards.Folder().Write("param_list_d", d);
        game::ParamListB::get_Instance()->Clear();
        game::ParamListD::get_Instance()->Clear();
        ASSERT_TRUE(game::ParamListB::get_Instance()->Load());
        ASSERT_TRUE(game::ParamListD::get_Instance()->Load());
        game::MatchMath::SetupStrikeZone();
        std::vector<float> conditions(20);
        for (int row = 0; row < 20; ++row)
            conditions[row] = float(row) * 100.0f; // row r reads r x 100
        game::ConditionTable::Set(conditions);
    }
    void TearDown() override { game::ConditionTable::Set({}); }

    CardTables cards{{{101, 1, 0, 4, 60, 30, {5001, 5002, 5003}}, {106, 6, 1, 0, 70, 50}, {110, 10, 0, 3, 60, 30, {5001}}}};
};
} // namespace

TEST(PositionRecord, ReserveAssignmentEqualityAndSwaps)
{
    const PositionRecord empty(static_cast<const game::PlayerCard*>(nullptr));
    PositionRecord cleared = Record(1, 2, 3, 10);
    cleared.Clear();
    EXPECT_TRUE(empty.Equals(&cleared));
    EXPECT_FALSE(empty.IsReserve());
    EXPECT_FALSE(empty.IsPitcherAssigned());
    EXPECT_FALSE(empty.Equals(nullptr));
    EXPECT_FALSE(Record(8, 2, 4, 13).IsReserve());
    EXPECT_TRUE(Record(9, 2, -1, 13).IsReserve());
    EXPECT_TRUE(Record(-1, 13, 5, 11).IsReserve());
    PositionRecord a = Record(1, 2, -1, 13), b = Record(1, 2, -1, 13);
    a.TemplateId = 5; // not compared
    EXPECT_TRUE(a.Equals(&b));
    EXPECT_EQ(a.GetHashCode(), b.GetHashCode());

    PositionRecord c = Record(3, 6, 7, 10);
    PositionRecord::SwapAll(&a, nullptr); // nothing
    EXPECT_EQ(a.BatterOrder, 1);
    PositionRecord::SwapBatterAndOrders(a, c);
    EXPECT_EQ(a.BatterOrder, 3);
    EXPECT_EQ(a.PitcherOrder, 7);
    EXPECT_EQ(a.PitcherSlot, 13); // stays
    EXPECT_EQ(a.TemplateId, 5);
    PositionRecord::SwapBatterSlot(&a, &c);
    EXPECT_EQ(a.BatterSlot, 2);
}

TEST_F(PlayerTest, MatchPlayerSlotsAndPitchLoad)
{
    // A pitcher card (pitcher slot 10) standing in as the batter still
    // reports its pitcher slot.
    sys::Ref<MatchPlayer> pitcher = sys::New<MatchPlayer>(CardTables::Card(1, 110, 8, 1, 0, 10).Get(), true);
    sys::Ref<game::PlayerActor> actor = sys::New<game::PlayerActor>();
    actor->Role = 10;
    EXPECT_FALSE(pitcher->BindActor(false, nullptr, 0));
    ASSERT_TRUE(pitcher->BindActor(false, actor.Get(), 0));
    EXPECT_EQ(pitcher->GetSlot(), 10);
    EXPECT_EQ(pitcher->GetOrder(), 0);
    EXPECT_FALSE(pitcher->BindActor(true, nullptr, 0));
    EXPECT_EQ(pitcher->Actor, actor); // the previous actor stays

    sys::Ref<MatchPlayer> batter = sys::New<MatchPlayer>(CardTables::Card(2, 106, 3, 6).Get(), true);
    EXPECT_EQ(batter->GetSlot(), 6);
    EXPECT_EQ(batter->GetBodyPosition().z, 18.44f);

    // Base stamina is ability 16 of the base part (30 here).
    pitcher->AddPitches(0);
    EXPECT_EQ(pitcher->PitchCount, 0);
    EXPECT_EQ(pitcher->Strain, 0);
    pitcher->AddPitches(10); // own position 10 == assigned slot 10: rate 2
    EXPECT_EQ(pitcher->Load, 20);
    EXPECT_EQ(pitcher->Strain, 20); // load + base - bonus, below the base 30
    EXPECT_EQ(pitcher->Card->Fatigue, 0);
    pitcher->AddPitches(10);
    EXPECT_EQ(pitcher->Strain, 30);        // 40 past the base: clamped
    EXPECT_EQ(pitcher->Card->Fatigue, 40); // 10 x 4
    pitcher->AddPitches(10);
    EXPECT_EQ(pitcher->Card->Fatigue, 50); // capped at row 31

    sys::Ref<game::TeamMatchRecords> team = sys::New<game::TeamMatchRecords>();
    pitcher->Record = team->CreateRecord(pitcher->Card.Get(), false);
    pitcher->SetPitchCount(30); // unchanged: the record is not touched
    EXPECT_EQ(pitcher->Record->Pitching->PitchCount, 0);
    pitcher->SetPitchCount(21);
    EXPECT_EQ(pitcher->Record->Pitching->PitchCount, 21);

    // The record's parts through the player; null without a record.
    EXPECT_EQ(pitcher->get_PitchingLine(), pitcher->Record->Pitching.Get());
    EXPECT_EQ(pitcher->get_BattingRecord(), pitcher->Record->Batting.Get());
    EXPECT_EQ(pitcher->get_Badges(), nullptr); // made without streaks
    sys::Ref<game::PlayerStatLine> season = sys::New<game::PlayerStatLine>();
    pitcher->Record->SetSeason(season.Get(), 1);
    EXPECT_EQ(pitcher->get_SeasonPitcher(), season.Get());
    EXPECT_EQ(pitcher->get_SeasonBatter(), nullptr);
    EXPECT_EQ(batter->get_PitchingLine(), nullptr);
    EXPECT_EQ(batter->get_SeasonBatter(), nullptr);

    // Only the batter's actor goes into the field's actor table.
    game::FieldManager& field = *game::FieldManager::get_Instance();
    field.Reset();
    sys::Ref<game::PlayerActor> linked = sys::New<game::PlayerActor>();
    actor->Linked = linked;
    EXPECT_TRUE(pitcher->get_HasActorBody());
    pitcher->RegisterBatterActor();
    EXPECT_EQ(field.GetActor(10), linked.Get());
    actor->Role = 1;
    actor->Linked = nullptr;
    pitcher->RegisterBatterActor();
    EXPECT_EQ(field.GetActor(10), linked.Get());
    batter->RegisterBatterActor(); // no actor: nothing
    field.Reset();
    EXPECT_EQ(field.GetActor(10), nullptr);

    // A card without template.
    sys::Ref<game::PlayerCard> bare = sys::New<game::PlayerCard>(4, static_cast<const game::UnitRow*>(nullptr));
    sys::Ref<MatchPlayer> nobody = sys::New<MatchPlayer>(bare.Get(), true);
    EXPECT_EQ(nobody->GetTemplateId(), 0);
    EXPECT_EQ(nobody->get_Name(), "");
    EXPECT_EQ(nobody->GetSlot(), 13);
    EXPECT_EQ(nobody->GetOrder(), -1);
}

// The slot's hand flag comes from the card's type codes: type A for the
// batter and the fielders, type B for the pitcher, never for the catcher or
// a runner.
TEST(UnitSlot, HandFlagsBySlotAndTypeCodes)
{
    const struct
    {
        int32_t slot, typeA, typeB;
        bool hand;
    } cases[] = {
        {10, 1, 0, true},  {10, 3, 0, true},  {10, 2, 0, false}, {10, 5, 5, false},
        {3, 2, 0, true},   {9, 3, 0, true},   {6, 5, 0, true},   {4, 1, 5, false},
        {1, 0, 3, true},   {1, 0, 5, true},   {1, 3, 2, false},  {1, 0, 6, false},
        {2, 3, 4, false},  {11, 3, 4, false}, {13, 1, 5, false},
    };
    for (const auto& c : cases)
    {
        game::UnitRow row{};
        row.value11 = c.typeA;
        row.value12 = c.typeB;
        sys::Ref<game::PlayerCard> card = sys::New<game::PlayerCard>(1, &row);
        EXPECT_EQ(game::UnitSlot::HandFlagFor(c.slot, *card), c.hand) << c.slot << " " << c.typeA << " " << c.typeB;
    }

    // Every bound player of slots 1-10 takes its slot's flag.
    game::UnitRow lefty{};
    lefty.value11 = 1;
    lefty.value12 = 4;
    sys::Ref<game::PlayerCard> card = sys::New<game::PlayerCard>(2, &lefty);
    sys::Ref<MatchPlayer> batter = sys::New<MatchPlayer>(card.Get(), true);
    sys::Ref<MatchPlayer> catcher = sys::New<MatchPlayer>(card.Get(), true);
    catcher->HandFlag = true;
    sys::Ref<game::UnitSlot> slots = sys::New<game::UnitSlot>(nullptr);
    slots->Set(10, batter.Get());
    slots->Set(2, catcher.Get());
    slots->AssignHands();
    EXPECT_TRUE(batter->HandFlag);
    EXPECT_FALSE(catcher->HandFlag);
}

// A model marked unfit for the role gives no name; so does a missing row.
TEST_F(PlayerTest, ModelNameByRole)
{
    game::AppearanceTable::Set(106, {"body_06_nofield"});
    game::AppearanceTable::Set(110, {"body_10_nobat"});
    sys::Ref<MatchPlayer> fielder = sys::New<MatchPlayer>(CardTables::Card(2, 106).Get(), true);
    sys::Ref<MatchPlayer> pitcher = sys::New<MatchPlayer>(CardTables::Card(3, 110).Get(), true);
    sys::Ref<MatchPlayer> starter = sys::New<MatchPlayer>(CardTables::Card(4, 101).Get(), true);
    const struct
    {
        MatchPlayer* player;
        int32_t role;
        const char* name;
    } cases[] = {{fielder.Get(), 10, "body_06_nofield"}, {fielder.Get(), 6, ""}, {pitcher.Get(), 10, ""},
                 {pitcher.Get(), 1, "body_10_nobat"},    {starter.Get(), 1, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(c.player->GetModelName(c.role), c.name) << c.player->GetTemplateId() << " role " << c.role;
    game::AppearanceTable::Clear();
}

TEST_F(PlayerTest, AbilitiesConditionsClampsAndDraws)
{
    sys::Ref<MatchPlayer> player = sys::New<MatchPlayer>(CardTables::Card(1, 101, -1, 13, 0, 1).Get(), true);
    game::MatchPlayerAbilities& abilities = *player->Abilities;
    abilities.Bind(player.Get());
    // Condition 2 (no state change): rows 17, 12 and 2; every sum clamps to
    // the palette's 1..100.
    const struct
    {
        int32_t ability;
        float value;
    } cases[] = {{0, 100.0f}, {4, 100.0f}, {12, 100.0f}, {3, 30.0f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(abilities.GetSkillValue(c.ability), c.value) << c.ability;
    EXPECT_FLOAT_EQ(abilities.GetConditionModifier(0), 1700.0f);
    EXPECT_FLOAT_EQ(abilities.GetConditionModifier(5), 1200.0f);
    EXPECT_FLOAT_EQ(abilities.GetConditionModifier(13), 200.0f);
    EXPECT_FLOAT_EQ(abilities.GetConditionModifier(2), 0.0f);
    player->Card->StateObject->Code = 9; // no modifier outside 0-4
    EXPECT_FLOAT_EQ(abilities.GetConditionModifier(0), 0.0f);
    EXPECT_FLOAT_EQ(abilities.GetSkillPairAverage(10), 1.0f);
    player->Card->StateObject->Code = 2;

    abilities.Refresh(); // pitch bonus: row 7
    EXPECT_EQ(abilities.GetCodeAt(1), 5002);
    EXPECT_EQ(abilities.Slots[0]->Values[0], 10 + 700);
    EXPECT_EQ(abilities.Slots[0]->Values[1], 20);
    EXPECT_EQ(abilities.IndexOfPitch(5003), 2);
    EXPECT_EQ(abilities.IndexOfPitch(4242), 8);
    EXPECT_EQ(abilities.GetCodeAt(8), 0);
    EXPECT_FLOAT_EQ(abilities.GetPitchValue(4242, 0), 1.0f); // logged, the minimum

    game::PitchStyleRow style;
    game::PitchStyleTable::Set(101, style); // every weight 0
    abilities.Bind(player.Get());
    EXPECT_EQ(abilities.PickPitchCode(), 5001); // the first filled slot
    EXPECT_EQ(abilities.PickCell(), 4);
    style.cellWeights[8] = 5;
    style.pitchWeights[2] = 3;
    game::PitchStyleTable::Set(101, style);
    GetGlobalRandom().SetSeed(17);
    for (int i = 0; i < 30; ++i)
    {
        ASSERT_EQ(abilities.PickCell(), 8);
        ASSERT_EQ(abilities.PickPitchCode(), 5003);
        const BrumeEngine::Vector2 p = abilities.RandomPointInCell(false);
        ASSERT_EQ(game::MatchMath::GetZoneCell(p.x, p.y), 8);
    }
    for (game::PitchSlot* slot : {abilities.Slots[0].Get(), abilities.Slots[1].Get(), abilities.Slots[2].Get()})
        slot->Code = 0;
    EXPECT_EQ(abilities.PickPitchCode(), 0); // nothing filled
    game::PitchStyleTable::Clear();
}

TEST(PlayerMatchRecord, PlaysStreaksAndStarterCredits)
{
    CardTables cards({{101, 1}, {106, 6}, {110, 10}});
    sys::Ref<game::TeamMatchRecords> team = sys::New<game::TeamMatchRecords>();
    game::LineScore score;
    score.Init(1, 9);
    team->Score = &score.HomeScore;
    sys::Ref<game::PlayerCard> starterCard = CardTables::Card(1, 101), batterCard = CardTables::Card(2, 106);
    PlayerMatchRecord& starter = *team->CreateRecord(starterCard.Get(), true);
    PlayerMatchRecord& batter = *team->CreateRecord(batterCard.Get(), true);
    starter.SetPitchingOrder(1);
    batter.SetOpponent(&starter);

    batter.RecordStrikeout(); // extends 8 and 9
    EXPECT_EQ(starter.Streaks->Current[8], 1);
    EXPECT_EQ(starter.Streaks->Current[9], 1);
    batter.RecordSacrifice(); // extends 9, ends 8
    EXPECT_EQ(starter.Streaks->Current[8], 0);
    EXPECT_EQ(starter.Streaks->Current[9], 2);
    batter.RecordWalk(); // ends both
    EXPECT_EQ(starter.Streaks->Current[9], 0);
    EXPECT_EQ(starter.Streaks->Best[9], 2);
    batter.RecordHomeRun();
    EXPECT_EQ(score.HomeScore.Hits, 1);
    EXPECT_EQ(score.HomeScore.WalkTotal, 1);
    EXPECT_EQ(starter.GetPitching(PlayerStatLine::HomeRunsAllowed), 1);
    EXPECT_EQ(starter.GetPitching(PlayerStatLine::BattersFaced), 4);
    EXPECT_EQ(starter.GetPitching(PlayerStatLine::Outs), 2);
    EXPECT_EQ(batter.GetBatting(1), 4);

    // A runner who reached on an error scores no earned run.
    batter.RecordReachedOnError();
    batter.RecordRunScored();
    EXPECT_EQ(batter.GetBatting(8), 1);
    EXPECT_EQ(starter.GetPitching(PlayerStatLine::EarnedRuns), 0);
    batter.SetOpponent(&starter);
    batter.RecordRunScored();
    EXPECT_EQ(starter.GetPitching(PlayerStatLine::EarnedRuns), 1);
    EXPECT_FALSE(team->Changes.empty());

    // Credits: a quality start needs 18 outs and fewer than 4 earned runs.
    const struct
    {
        int32_t outs, earned, pitchers;
        int32_t quality, complete, shutout;
    } credits[] = {{18, 3, 1, 1, 1, 0}, {18, 4, 1, 0, 1, 0}, {27, 0, 1, 1, 1, 1}, {18, 0, 2, 1, 0, 0}};
    for (const auto& c : credits)
    {
        SCOPED_TRACE(::testing::Message() << c.outs << " outs, " << c.earned << " earned, " << c.pitchers);
        sys::Ref<game::TeamMatchRecords> book = sys::New<game::TeamMatchRecords>();
        PlayerMatchRecord& first = *book->CreateRecord(starterCard.Get(), false);
        first.SetPitchingOrder(1);
        first.SetPitching(PlayerStatLine::Outs, c.outs, false);
        first.SetPitching(PlayerStatLine::EarnedRuns, c.earned, false);
        if (c.pitchers > 1)
            PlayerMatchRecord::FollowPitcher(first, *book->CreateRecord(CardTables::Card(3, 110).Get(), false));
        EXPECT_EQ(book->GetPitcherCount(), c.pitchers);
        first.CreditStarter();
        EXPECT_EQ(first.GetPitching(PlayerStatLine::QualityStarts), c.quality);
        EXPECT_EQ(first.GetPitching(PlayerStatLine::CompleteGames), c.complete);
        EXPECT_EQ(first.GetPitching(PlayerStatLine::Shutouts), c.shutout);
        first.SetStreak(3, true); // no streaks: nothing
    }

    game::SeasonRecord season;
    sys::Ref<PlayerStatLine> both = sys::New<PlayerStatLine>();
    season.Assign(both.Get(), 3);
    EXPECT_EQ(season.batter.Get(), static_cast<sys::Object*>(both.Get()));
    EXPECT_EQ(season.pitcher.Get(), static_cast<sys::Object*>(both.Get()));
}

// Two counters at the limit: additions stop there.
TEST(PlayerMatchRecord, CountersSaturate)
{
    CardTables cards({{106, 6}});
    sys::Ref<game::TeamMatchRecords> team = sys::New<game::TeamMatchRecords>();
    sys::Ref<game::PlayerCard> card = CardTables::Card(2, 106);
    PlayerMatchRecord& record = *team->CreateRecord(card.Get(), false);
    record.SetBatting(7, std::numeric_limits<int32_t>::max());
    record.AddRunsBattedIn(4);
    EXPECT_EQ(record.GetBatting(7), std::numeric_limits<int32_t>::max());
}

// The view adds this match's counters to the season record of each side; a
// record of the wrong type counts as none, a two-way record is shown alone.
TEST(PlayerMatchRecord, SeasonViewByKindOfSeasonRecord)
{
    CardTables cards({{106, 6}});
    sys::Ref<game::TeamMatchRecords> team = sys::New<game::TeamMatchRecords>();
    sys::Ref<game::PlayerCard> card = CardTables::Card(2, 106);
    PlayerMatchRecord& record = *team->CreateRecord(card.Get(), false);
    record.SetBatting(3, 2);
    record.SetPitching(PlayerStatLine::Outs, 6, false);

    sys::Ref<game::BattingRecord> seasonBatting = sys::New<game::BattingRecord>();
    seasonBatting->SetCount(3, 40);
    sys::Ref<PlayerStatLine> seasonPitching = sys::New<PlayerStatLine>();
    seasonPitching->SetStat(PlayerStatLine::Outs, 300);
    sys::Ref<game::TwoWayRecord> twoWay = sys::New<game::TwoWayRecord>();
    twoWay->Batting = sys::New<game::BattingRecord>();
    twoWay->Batting->SetCount(3, 7);
    twoWay->Pitching = sys::New<PlayerStatLine>();
    twoWay->Pitching->SetStat(PlayerStatLine::Outs, 9);

    const struct
    {
        const char* name;
        sys::Object* season;
        int32_t kind;
        int32_t singles, outs;
    } cases[] = {
        {"none", nullptr, 0, 2, 6},
        {"batting", seasonBatting.Get(), 0, 42, 6},
        {"pitching", seasonPitching.Get(), 1, 2, 306},
        {"line as batter", seasonPitching.Get(), 0, 2, 6},
        {"two-way", twoWay.Get(), 3, 7, 9},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        record.Season = game::SeasonRecord();
        record.SetSeason(c.season, c.kind);
        record.RefreshSeasonView();
        EXPECT_EQ(record.GetSeasonBattingValue(3), c.singles);
        EXPECT_EQ(record.GetSeasonPitchingValue(PlayerStatLine::Outs), c.outs);
        EXPECT_EQ(record.GetSeasonBattingValue(18), 0);
        EXPECT_EQ(record.GetSeasonPitchingValue(-1), 0);
    }

    // Season totals from the server may sit at the limit.
    record.Season = game::SeasonRecord();
    seasonBatting->SetCount(3, std::numeric_limits<int32_t>::max());
    record.SetSeason(seasonBatting.Get(), 0);
    record.RefreshSeasonView();
    EXPECT_EQ(record.GetSeasonBattingValue(3), std::numeric_limits<int32_t>::max());

    record.ClearCounters();
    EXPECT_EQ(record.GetSeasonBattingValue(3), 0);
}

TEST_F(PlayerTest, LineupSlotSwaps)
{
    sys::Ref<MatchPlayer> first = sys::New<MatchPlayer>(CardTables::Card(1, 106, 0, 6).Get(), true);
    sys::Ref<MatchPlayer> second = sys::New<MatchPlayer>(CardTables::Card(2, 106, 4, 3).Get(), true);
    sys::Ref<game::LineupSlot> empty = sys::New<game::LineupSlot>();
    EXPECT_EQ(empty->GetTemplateId(), 0);
    EXPECT_EQ(empty->GetSlot(), 13);
    EXPECT_EQ(empty->GetOrder(), -1);

    sys::Ref<game::LineupSlot> a = sys::New<game::LineupSlot>(first.Get());
    sys::Ref<game::LineupSlot> b = sys::New<game::LineupSlot>(second.Get());
    EXPECT_FALSE(a->IsChanged(first->Position));
    game::LineupSlot::SwapKeepingOrder(a.Get(), b.Get());
    EXPECT_EQ(a->Player, second);
    EXPECT_EQ(a->Assignment.BatterOrder, 0); // its own order
    EXPECT_EQ(a->Assignment.BatterSlot, 3);  // the player's slot
    EXPECT_TRUE(a->IsChanged(second->Position));

    // A reliever takes the starter's pitching slot.
    sys::Ref<MatchPlayer> starter = sys::New<MatchPlayer>(CardTables::Card(3, 101, -1, 13, 0, 1).Get(), true);
    sys::Ref<MatchPlayer> reliever = sys::New<MatchPlayer>(CardTables::Card(4, 110, -1, 13, 6, 11).Get(), true);
    sys::Ref<game::LineupSlot> mound = sys::New<game::LineupSlot>(starter.Get());
    sys::Ref<game::LineupSlot> pen = sys::New<game::LineupSlot>(reliever.Get());
    game::LineupSlot::SwapKeepingPlace(pen.Get(), mound.Get());
    EXPECT_EQ(mound->Player, reliever);
    EXPECT_EQ(mound->Assignment.PitcherSlot, 1);
    EXPECT_EQ(pen->Assignment.PitcherSlot, 11);
}
