#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/tests/ObjectModelTestEnvironment.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "game/core/MatchValueTables.h"
#include "game/core/ParamTables.h"
#include "game/core/base/GameSettings.h"
#include "game/core/base/GameState.h"
#include "game/data/GameItem.h"
#include "game/data/MatchCurveTables.h"
#include "game/data/tests/TableTestHelpers.h"
#include "game/data/templates/PitchStyleTable.h"
#include "game/match/MatchActionQueue.h"
#include "game/match/MatchAudio.h"
#include "game/match/MatchIdleTimer.h"
#include "game/match/MatchMath.h"
#include "game/match/MatchPlayerAbilities.h"
#include "game/match/MatchModes.h"
#include "game/match/MatchNetController.h"
#include "game/match/MatchPlayer.h"
#include "game/match/MatchRecordKeeper.h"
#include "game/match/MatchSync.h"
#include "game/match/MissionList.h"
#include "game/match/PlayLog.h"
#include "game/match/MatchState.h"
#include "game/match/MatchTeam.h"
#include "game/match/PlayerMatchRecord.h"
#include "game/match/TeamMatchRecords.h"
#include "game/match/actors/UnitSlot.h"
#include "game/match/engine/CameraController.h"
#include "game/match/engine/MatchFlow.h"
#include "game/match/engine/MatchModeHandler.h"
#include "game/match/engine/PlayState.h"
#include "game/match/fielding/FieldManager.h"
#include "game/net/ResponseDataHolder.h"
#include "game/match/sim/MatchDriver.h"
#include "game/presentation/PlayerActionPresenter.h"
#include "game/presentation/PlayerActor.h"
#include "game/presentation/PlayerModel.h"
#include "game/presentation/StadiumEnvironment.h"
#include "game/ui/MatchInfo.h"
#include "game/ui/OverlayDriver.h"
#include "game/match/tests/MatchFixture.h"

namespace
{
using game::MatchState;

// What the listeners saw, in order: "+12" enter, "-12" leave, "h" handler,
// "p" presentation.
std::vector<std::string>& Seen()
{
    static std::vector<std::string> seen;
    return seen;
}

class RecordingHandler : public game::MatchModeHandler
{
public:
    explicit RecordingHandler(int32_t mode) : m_Mode(mode) {}
    int32_t GetMode() const override { return m_Mode; }
    bool Begin(MatchState* match) override
    {
        Seen().push_back("begin " + std::to_string(m_Mode));
        return MatchModeHandler::Begin(match);
    }
    void End() override { Seen().push_back("end " + std::to_string(m_Mode)); }

    int32_t Steps = 0;

protected:
    void OnEnter(int32_t code) override { Seen().push_back("h+" + std::to_string(code)); }
    void OnStep(int32_t) override { ++Steps; }
    void OnLeave(int32_t code) override { Seen().push_back("h-" + std::to_string(code)); }

private:
    int32_t m_Mode;
};

class RecordingState : public game::MatchPresenterState
{
public:
    explicit RecordingState(int32_t id) : m_Id(id) {}
    int32_t GetId() const override { return m_Id; }
    void Exit() override { Seen().push_back("exit " + std::to_string(m_Id)); }
    void Enter(int32_t id) override { Seen().push_back("state " + std::to_string(id)); }
    void EnterEvent(int32_t code) override { Seen().push_back("p+" + std::to_string(code)); }
    void LeaveEvent(int32_t code) override { Seen().push_back("p-" + std::to_string(code)); }

private:
    int32_t m_Id;
};

// Modes 1-7, 9, 11, 12 and 14 have handlers in the game; the tests give
// recording ones.
sys::Ref<game::MatchModeBase> MakeHandler(int32_t mode)
{
    static const int32_t kModes[] = {1, 2, 3, 4, 5, 6, 7, 9, 11, 12, 14};
    for (int32_t known : kModes)
        if (known == mode)
            return sys::New<RecordingHandler>(mode);
    return sys::Ref<game::MatchModeBase>();
}

sys::Ref<game::MatchPresenterState> MakeState(int32_t mode)
{
    return sys::New<RecordingState>(mode);
}

class MatchStateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        scriptapitests::StartScriptingApi();
        game::FieldManager::get_Instance()->Reset();
        game::MatchModeController::set_Factory(MakeHandler);
        Seen().clear();
    }
    void TearDown() override
    {
        MatchState::End();
        game::MatchModeController::set_Factory(nullptr);
        game::TuningTable::set_RowIndex(2);
        game::EngineTuningGrid::SetVariant(2);
    }
    // Begins a match of the record and starts it in the record's mode.
    MatchState* Start(game::MatchRecord* record, bool light = false)
    {
        MatchState::Begin(record, nullptr, light);
        MatchState::RunCurrentActions();
        MatchState::StartCurrent(MakeState);
        Seen().clear();
        return MatchState::get_Current();
    }

    gametest::CardTables cards{gametest::MatchTemplates()};
};

std::vector<std::string> Events(std::initializer_list<const char*> items)
{
    return std::vector<std::string>(items.begin(), items.end());
}
} // namespace

// A match record with two entries begins, steps, raises and commits events
// through a handler given by the test, and ends with every slot cleared.
TEST_F(MatchStateTest, MatchLifeThroughAHandler)
{
    EXPECT_EQ(MatchState::GetCurrentSituation(), nullptr);
    EXPECT_EQ(MatchState::GetCurrentRecordSubKind(), 0);
    EXPECT_FALSE(MatchState::HasCurrentSituation());
    MatchState::End(); // nothing to end: no failure

    sys::Ref<game::MatchRecord> record = gametest::MakeRecord(1);
    MatchState::Begin(record.Get(), nullptr, false);
    MatchState* match = MatchState::get_Current();
    ASSERT_NE(match, nullptr);
    EXPECT_TRUE(MatchState::get_IsStartPending());
    EXPECT_EQ(match->get_Mode(), 15); // no handler yet
    EXPECT_FALSE(match->get_IsModeGroupA() || match->get_IsModeGroupB() || match->get_IsModeGroupC());
    EXPECT_EQ(MatchState::GetCurrentAwayTeam()->Entry->OwnerId, 101);
    EXPECT_EQ(MatchState::GetCurrentHomeTeam()->Entry->OwnerId, 102);
    EXPECT_EQ(MatchState::get_CurrentDriver(), nullptr); // mode value 1: no driver

    // While the actions have not run, the frame entry points do nothing.
    int loaded = 0;
    game::MatchActionQueue::Post(1, [&] { return ++loaded > 0; });
    MatchState::RaiseCurrentEvent(3);
    MatchState::FixedUpdateCurrent();
    EXPECT_EQ(MatchState::GetCurrentEventCode(), 0);
    MatchState::RunCurrentActions();
    EXPECT_EQ(loaded, 1);
    MatchState::StartCurrent(MakeState);
    EXPECT_EQ(match->get_Mode(), 1);
    EXPECT_TRUE(match->Situation->LocalStepFlag);
    EXPECT_EQ(Seen(), Events({"begin 1", "h+0", "state 1", "p+0"}));

    Seen().clear();
    MatchState::FixedUpdateCurrent(); // handler step for 0, then the commit of 3
    EXPECT_EQ(MatchState::GetCurrentEventCode(), 3);
    EXPECT_EQ(Seen(), Events({"h-0", "p-0", "h+3", "p+3"}));
    MatchState::UpdateCurrent();
    EXPECT_EQ(game::FieldManager::get_Instance()->ActorCommands.back().first, 25);

    MatchState::End();
    EXPECT_EQ(MatchState::get_Current(), nullptr);
    EXPECT_EQ(MatchState::get_CurrentRecord(), nullptr);
    EXPECT_EQ(MatchState::get_CurrentActionQueue(), nullptr);
    EXPECT_EQ(MatchState::get_CurrentDriver(), nullptr);
    EXPECT_EQ(game::MatchModeBase::get_ActiveMatch(), nullptr);
    EXPECT_EQ(Seen().back(), "end 1");
}

TEST_F(MatchStateTest, EventSequences)
{
    sys::Ref<game::MatchRecord> record = gametest::MakeRecord(1);
    MatchState* match = Start(record.Get());

    // A pending code overwritten before its commit is lost (warned).
    match->RaiseEvent(18, false);
    match->RaiseEvent(20, true);
    EXPECT_EQ(Seen(), Events({"h-0", "p-0", "h+20", "p+20"}));
    EXPECT_FALSE(gametest::LogTexts(game::kGameLogWarning).empty());

    // While 32 is current, 33 comes first.
    match->RaiseEvent(32, true);
    Seen().clear();
    match->RaiseEvent(12, true);
    EXPECT_EQ(Seen(), Events({"h-32", "p-32", "h+33", "p+33", "h-33", "p-33", "h+12", "p+12"}));
    match->RaiseEvent(32, true);
    Seen().clear();
    match->RaiseEvent(33, true); // no inserted 33
    EXPECT_EQ(Seen(), Events({"h-32", "p-32", "h+33", "p+33"}));

    // Re-entering: a second enter without a leave.
    Seen().clear();
    match->RaiseEvent(33, true);
    EXPECT_EQ(Seen(), Events({"h+33", "p+33"}));

    // Kind 1: 7 becomes 8.
    match->RaiseEvent(7, true);
    EXPECT_EQ(match->get_CurrentEventCode(), 8);

    // A code raised during the handler's step is committed in that step.
    match->IdleTimer->Counter = 5;
    match->RaiseEvent(17, false);
    EXPECT_EQ(match->IdleTimer->Counter, 0);
    match->FixedUpdate();
    EXPECT_EQ(match->get_CurrentEventCode(), 17);

    // 18 and 21 show the current batter's action and run base command 8;
    // other codes do not.
    game::PlayerActionPresenter::Request& shown = game::PlayerActionPresenter::Last();
    game::FieldManager& field = *game::FieldManager::get_Instance();
    sys::Ref<game::PlayerActor> actor = sys::New<game::PlayerActor>();
    actor->Role = 10;
    match->get_BattingTeam()->get_CurrentBatter()->Actor = actor;
    for (int32_t code : {18, 21, 19})
    {
        const int32_t before = shown.count;
        field.BaseCommands.clear();
        match->RaiseEvent(code, true);
        const bool shows = code != 19;
        EXPECT_EQ(shown.count, before + (shows ? 1 : 0)) << code;
        using Commands = std::vector<game::FieldManager::Command>;
        const Commands expected = shows ? Commands{{8, -1}} : Commands{};
        EXPECT_EQ(field.BaseCommands, expected) << code;
    }
    EXPECT_EQ(shown.role, 10);
    EXPECT_EQ(shown.a + shown.b + shown.c, 0);
}

TEST_F(MatchStateTest, ModesAndPresenter)
{
    sys::Ref<game::MatchRecord> record = gametest::MakeRecord(1);
    MatchState* match = Start(record.Get());
    game::MatchModeController& modes = *match->ModeController;
    game::MatchModeBase* first = modes.Handler.Get();

    // The current handler's mode again: the same handler enters again.
    match->SetMode(1, true);
    EXPECT_EQ(modes.Handler.Get(), first);
    EXPECT_EQ(Seen(), Events({"h+0"}));

    // Modes without a handler: logged, the handler stays (the presenter still
    // switches to the mode asked for).
    const int32_t installs = game::MatchSync::get_HookInstalls();
    for (int32_t mode : {8, 10, 13, 15})
    {
        Seen().clear();
        match->SetMode(mode, true);
        EXPECT_EQ(modes.Handler.Get(), first) << mode;
        EXPECT_EQ(match->get_Mode(), 1);
    }
    EXPECT_EQ(game::MatchSync::get_HookInstalls(), installs);
    EXPECT_FALSE(gametest::ErrorTexts().empty());

    // A request without applyNow waits for 29 to be left; the presenter
    // switches with it.
    match->RaiseEvent(29, true);
    const int32_t hooks = game::MatchSync::get_HookInstalls();
    match->SetMode(12, false);
    EXPECT_EQ(match->get_Mode(), 1);
    Seen().clear();
    match->RaiseEvent(30, true);
    EXPECT_EQ(match->get_Mode(), 12);
    EXPECT_EQ(game::MatchSync::get_HookInstalls(), hooks + 1); // the new mode's hooks
    EXPECT_EQ(Seen(), Events({"h-29", "p-29", "end 1", "begin 12", "exit 15", "state 12", "p+30", "h+30", "p+30"}));
    EXPECT_TRUE(match->get_IsModeGroupB());
    EXPECT_TRUE(match->get_IsModeGroupC());
    EXPECT_EQ(match->get_ModeSide(), 2);

    // The presenter keeps its state for the same mode or without switchNow.
    game::MatchPresenter& presenter = *match->Presenter;
    Seen().clear();
    EXPECT_FALSE(presenter.Switch(12, true, 30));
    EXPECT_FALSE(presenter.Switch(4, false, 30));
    EXPECT_TRUE(Seen().empty());

    // Retiring the side returns to the target mode when the handler differs.
    modes.TargetMode = 2;
    match->RaiseEvent(32, true);
    EXPECT_EQ(modes.RequestedMode, 2);
}

TEST_F(MatchStateTest, TeamsSidesPauseAndNetworkModes)
{
    sys::Ref<game::MatchRecord> record = gametest::MakeRecord(4); // mode value 4
    MatchState* match = Start(record.Get());
    EXPECT_TRUE(match->get_IsNetworkMode());
    EXPECT_FALSE(match->Situation->LocalStepFlag);
    match->Situation->IsPaused = true;
    EXPECT_FALSE(match->get_IsPaused()); // never in modes 4 and 5
    EXPECT_EQ(match->get_BattingTeam(), match->AwayTeam.Get());
    match->Situation->SetIsBottom(1);
    EXPECT_EQ(match->get_BattingTeam(), match->HomeTeam.Get());
    EXPECT_EQ(match->get_FieldingTeam(), match->AwayTeam.Get());
    EXPECT_EQ(MatchState::GetCurrentSlotPlayer(20), nullptr);
    EXPECT_TRUE(game::FieldManager::get_Instance()->get_PlayInfo()->StatRowOpen); // no stat rows

    // The info block's stat row reaches the field controller with its flag.
    game::StatTable::SetRows({{7, true}, {8, false}});
    EXPECT_FALSE(game::MatchMath::IsStatRowOpen(7));
    EXPECT_TRUE(game::MatchMath::IsStatRowOpen(8));
    MatchState::End();
    record = gametest::MakeRecord(1);
    record->Info.StatRowId = 7;
    Start(record.Get());
    EXPECT_EQ(game::FieldManager::get_Instance()->get_PlayInfo()->StatRowId, 7);
    EXPECT_FALSE(game::FieldManager::get_Instance()->get_PlayInfo()->StatRowOpen);
    game::StatTable::SetRows({});

    // Light builds make a first-kind driver that does not run.
    MatchState::End();
    record = gametest::MakeRecord(1);
    MatchState::Begin(record.Get(), nullptr, true);
    ASSERT_NE(MatchState::get_CurrentDriver(), nullptr);
    EXPECT_EQ(MatchState::get_CurrentDriver()->Kind, 0);
    EXPECT_EQ(MatchState::get_CurrentDriver()->Runs, 0);
    EXPECT_EQ(MatchState::get_Current()->Presenter, nullptr);
    MatchState::get_Current()->SetMode(1, true); // no presenter: skipped
    MatchState::get_Current()->RaiseEvent(3, true);

    // Mode value 3 with a snapshot: a second-kind driver, run as the
    // snapshot's second flag says, and the snapshot applied when play starts.
    MatchState::End();
    record = gametest::MakeRecord(1);
    record->ModeValue = 3;
    record->Options = sys::New<game::MatchSetupOptions>();
    record->Options->Flags[1] = true;
    MatchState::Begin(record.Get(), nullptr, false);
    EXPECT_EQ(MatchState::get_CurrentDriver()->Kind, 1);
    EXPECT_EQ(MatchState::get_CurrentDriver()->Runs, 1);
    MatchState::RunCurrentActions();
    MatchState::StartCurrent(MakeState);
    EXPECT_EQ(record->Options->Applications, 1);
    EXPECT_EQ(record->Options->AppliedTo, MatchState::get_Current());
    EXPECT_FALSE(record->Options->AppliedLight);
}

// The start value comes from the server and picks the row of both tuning
// tables: a row they do not hold is a logged miss, not a read past them.
TEST_F(MatchStateTest, StartValueOutsideTheTuningTables)
{
    game::TuningTable::SetRows({std::vector<float>(game::TuningTable::kColumns, 1.5f)});
    sys::Ref<game::MatchRecord> record = gametest::MakeRecord(1);
    record->Info.StartValue = 40;
    Start(record.Get());
    EXPECT_EQ(game::TuningTable::get_RowIndex(), 40);
    EXPECT_EQ(game::TuningTable::GetValue(3), 0.0f);
    EXPECT_EQ(game::EngineTuningGrid::Get(3), 0.0f);
    EXPECT_GE(gametest::ErrorTexts().size(), 2u);
    game::TuningTable::set_RowIndex(0);
    EXPECT_EQ(game::TuningTable::GetValue(3), 1.5f);
    EXPECT_EQ(game::TuningTable::GetValue(143), 0.0f);
    game::TuningTable::SetRows({});
}

TEST_F(MatchStateTest, PitchScatterAndCurrentPitcher)
{
    cards.Folder().Write("param_list_b", "100\n1\n0\n0.6\n0.9\n0.45\n" + gametest::RepeatLines(21, "0"));
    game::ParamListB::get_Instance()->Clear();
    ASSERT_TRUE(game::ParamListB::get_Instance()->Load());
    sys::Ref<game::MatchRecord> record = gametest::MakeRecord(1);
    MatchState* match = Start(record.Get());
    // Unloaded lists (all 0) and negative bands: never a negative radius.
    auto loadCurve = [this](const std::string& value) {
        cards.Folder().Write("pitching_curve", gametest::RepeatLines(game::PitchingCurve::kCount, value));
        game::PitchingCurve::get_Instance()->Clear();
        ASSERT_TRUE(game::PitchingCurve::get_Instance()->Load());
    };
    loadCurve("-50");
    EXPECT_EQ(game::MatchMath::GetPitchScatter(0.0f, 0.0f), 0.0f);
    EXPECT_EQ(game::MatchMath::GetPitchScatter(5.0f, -5.0f), 0.0f);
    loadCurve("10");
    EXPECT_FLOAT_EQ(game::MatchMath::GetPitchScatter(0.0f, 0.0f), 10.0f * 0.072f);
    const BrumeEngine::Vector2 roll = game::MatchMath::RollPitchScatter(0.0f, 0.0f);
    EXPECT_FALSE(std::isnan(roll.x) || std::isnan(roll.y));

    EXPECT_FALSE(game::MatchMath::IsRunnerInScoringPosition());
    game::MatchPlayer* runner = match->AwayTeam->GetLineupPlayer(0);
    match->FieldSlots->Set(13, runner);
    EXPECT_TRUE(game::MatchMath::IsRunnerInScoringPosition());
    game::PitchingCurve::get_Instance()->Clear();

    // The pitcher in slot 1 without a filled pitch slot: no pitch.
    game::MatchPlayer* pitcher = match->HomeTeam->get_Pitcher();
    match->FieldSlots->Set(1, pitcher);
    pitcher->Abilities->Bind(pitcher);
    int32_t slot = -1;
    BrumeEngine::Vector3 target;
    game::PitchStyleRow style;
    game::PitchStyleTable::Set(pitcher->GetTemplateId(), style);
    pitcher->Abilities->Bind(pitcher);
    EXPECT_FALSE(game::MatchMath::PickPitchForCurrentPitcher(slot, target));
    EXPECT_EQ(slot, 8);
    game::PitchStyleTable::Clear();
}

// Both teams' lineups and staffs are walked; players without a record or an
// ability block are passed over.
TEST_F(MatchStateTest, WalksEveryPlayersRecord)
{
    sys::Ref<game::MatchRecord> record = gametest::MakeRecord(1);
    MatchState* match = Start(record.Get());
    sys::Ref<game::TeamMatchRecords> book = sys::New<game::TeamMatchRecords>();
    game::MatchPlayer* batter = match->AwayTeam->GetLineupPlayer(0);
    game::MatchPlayer* pitcher = match->HomeTeam->get_Pitcher();
    batter->Record = book->CreateRecord(batter->Card.Get(), false);
    pitcher->Record = book->CreateRecord(pitcher->Card.Get(), false);
    sys::Ref<game::BattingRecord> season = sys::New<game::BattingRecord>();
    season->SetCount(6, 30);
    batter->Record->SetSeason(season.Get(), 0);
    sys::Ref<game::PlayerStatLine> line = sys::New<game::PlayerStatLine>();
    line->SetStat(game::PlayerStatLine::Wins, 12);
    pitcher->Record->SetSeason(line.Get(), 1);
    match->AwayTeam->GetLineupPlayer(1)->Abilities = nullptr;

    // The batting team's walk leaves the fielding pitcher's view as it was.
    match->RefreshBattingStatBlocks();
    match->RefreshBattingRecords();
    EXPECT_EQ(batter->Record->GetSeasonBattingValue(6), 30);
    EXPECT_EQ(pitcher->Record->GetSeasonPitchingValue(game::PlayerStatLine::Wins), 0);
    match->ForEachPlayerStatBlock();
    match->ForEachPlayerRecord();
    EXPECT_EQ(pitcher->Record->GetSeasonPitchingValue(game::PlayerStatLine::Wins), 12);

    // The batter is charged to the pitcher; a reached-on-error mark of an
    // earlier plate appearance goes.
    batter->Record->ReachedOnError = true;
    MatchState::LinkBatterToPitcher(batter, pitcher);
    EXPECT_EQ(batter->Record->Opponent, pitcher->Record);
    EXPECT_FALSE(batter->Record->ReachedOnError);
    game::MatchPlayer* unrecorded = match->HomeTeam->GetLineupPlayer(0);
    MatchState::LinkBatterToPitcher(batter, unrecorded); // no record: no change
    MatchState::LinkBatterToPitcher(unrecorded, pitcher);
    MatchState::LinkBatterToPitcher(nullptr, pitcher);
    EXPECT_EQ(batter->Record->Opponent, pitcher->Record);
}

// The idle watcher counts whole idle intervals since the last raised event;
// without an interval it never counts, and arming does not start it.
TEST_F(MatchStateTest, IdleTimerCountsIntervalsUntilAnEvent)
{
    sys::Ref<game::MatchRecord> record = gametest::MakeRecord(1);
    MatchState* match = Start(record.Get());
    game::MatchIdleTimer& idle = *match->get_IdleTimer();
    EXPECT_TRUE(idle.Timer.get_Code()); // started by the match's set-up
    idle.Step(30.0f);
    EXPECT_EQ(idle.Counter, 0);

    idle.Timer.SetCode(false);
    idle.Arm();
    EXPECT_FALSE(idle.Timer.get_Code());

    game::MatchIdleTimer::set_Interval(2.0f);
    idle.Arm();
    for (int i = 0; i < 5; ++i)
        idle.Step(1.0f);
    EXPECT_EQ(idle.Counter, 2);
    EXPECT_FLOAT_EQ(idle.Timer.get_Value(), 1.0f);
    idle.Arm(); // a new step starts the interval over
    EXPECT_FLOAT_EQ(idle.Timer.get_Value(), 0.0f);
    match->RaiseEvent(17, false);
    EXPECT_EQ(idle.Counter, 0);
    game::MatchIdleTimer::set_Interval(0.0f);
}

// Each half-inning asks the stadium for its own lighting, unless told not to.
TEST_F(MatchStateTest, HalfInningSetsTheStadium)
{
    sys::Ref<game::MatchRecord> record = gametest::MakeRecord(1);
    MatchState* match = Start(record.Get());
    const int32_t inning = match->Situation->get_Inning();
    const int32_t before = game::StadiumEnvironment::Last().count;
    match->AwayTeam->PitchingChangeMade = match->HomeTeam->PitchingChangeMade = true;
    match->BeginHalfInning(1, true, 7);
    EXPECT_FALSE(match->AwayTeam->PitchingChangeMade || match->HomeTeam->PitchingChangeMade);
    EXPECT_EQ(game::StadiumEnvironment::Last().count, before);
    match->BeginHalfInning(1, false, 7);
    EXPECT_EQ(game::StadiumEnvironment::Last().halfInningIndex, 2 * inning - 1);
    EXPECT_EQ(game::StadiumEnvironment::Last().arg, 7);
    EXPECT_EQ(game::StadiumEnvironment::Last().value, -1.0f);
    match->BeginHalfInning(0, false, 0);
    EXPECT_EQ(game::StadiumEnvironment::Last().halfInningIndex, 2 * inning - 2);
}

// The rule flags are the situation's; settings flags 2 and 3 and the three
// further values are the settings' own, flags 4 and 5 only outside the
// network modes.
TEST_F(MatchStateTest, FlagsAndSettingsAsTheMatchExposesThem)
{
    sys::Ref<game::MatchRecord> record = gametest::MakeRecord(1);
    MatchState* match = Start(record.Get());
    match->Situation->RuleFlag1 = false;
    match->Situation->RuleFlag2 = true;
    match->Situation->EngineFlag = true;
    EXPECT_FALSE(match->get_RuleFlag1());
    EXPECT_TRUE(match->get_RuleFlag2());
    EXPECT_TRUE(match->get_EngineFlag());

    for (int32_t key : {2, 3, 4, 5, 8})
        game::GameSettings::SetBlockFlag(key, true);
    game::GameSettings::SetBlockInt(game::kSettingGameSpeed, 2);
    game::GameSettings::SetBlockInt(game::kSettingRecordSwitch, 5);
    EXPECT_TRUE(match->get_SettingFlag2() && match->get_SettingFlag3());
    EXPECT_TRUE(match->get_SettingFlag4() && match->get_SettingFlag5());
    EXPECT_EQ(match->get_SettingA(), 2);
    EXPECT_EQ(match->get_SettingB(), 1);
    EXPECT_EQ(match->get_SettingC(), 5);
    EXPECT_EQ(MatchState::GetCurrentSettingC(), 5);
    match->SetMode(5, true);
    EXPECT_TRUE(match->get_SettingFlag2() && match->get_SettingFlag3());
    EXPECT_FALSE(match->get_SettingFlag4() || match->get_SettingFlag5());
    EXPECT_TRUE(MatchState::GetCurrentSettingFlag3());

    for (int32_t key : {2, 3, 4, 5, 8})
        game::GameSettings::SetBlockFlag(key, false);
    game::GameSettings::SetBlockInt(game::kSettingGameSpeed, 0);
    game::GameSettings::SetBlockInt(game::kSettingRecordSwitch, 0);
    match->Situation.reset();
    EXPECT_NE(gametest::Raised([match] { match->get_RuleFlag1(); }), "");
}

TEST_F(MatchStateTest, ShortcutsNeedACurrentMatch)
{
    EXPECT_NE(gametest::Raised([] { MatchState::GetCurrentPlayPhase(); }), "");
    EXPECT_NE(gametest::Raised([] { MatchState::GetCurrentPitchSecondPoint(); }), "");
    EXPECT_NE(gametest::Raised([] { MatchState::GetCurrentSettingFlag3(); }), "");

    sys::Ref<game::MatchRecord> record = gametest::MakeRecord(4);
    MatchState* match = Start(record.Get());
    match->Situation->Pitch.Aim = BrumeEngine::Vector2(0.25f, 0.75f);
    game::FieldManager::get_Instance()->get_PlayInfo()->PlayPhase = 4;
    EXPECT_EQ(MatchState::GetCurrentPitchSecondPoint().y, 0.75f);
    EXPECT_EQ(MatchState::GetCurrentPlayPhase(), 4);
    EXPECT_FALSE(MatchState::GetCurrentUserOption4()); // never in a network mode
    game::FieldManager::get_Instance()->get_PlayInfo()->PlayPhase = 0;
}

// The shortcuts of the flow, sound, play log, at-bat record, field values and
// situation list reach the current match's parts; without a match only the
// flow (null) and the sound (nothing) answer.
TEST_F(MatchStateTest, ShortcutsToTheMatchParts)
{
    EXPECT_EQ(MatchState::GetCurrentFlow(), nullptr);
    MatchState::PlayCurrentSound(5);
    const std::vector<void (*)()> needMatch = {
        [] { MatchState::StepCurrentFlow(); },
        [] { MatchState::CallCurrentFlow(1, 2); },
        [] { MatchState::GetCurrentPlayLog(); },
        [] { MatchState::GetCurrentSettingA(); },
        [] { MatchState::SetCurrentAtBatPoint(1.0f, 2.0f); },
        [] { MatchState::GetCurrentAtBatInt(); },
        [] { MatchState::GetCurrentFieldValue1(); },
        [] { MatchState::GetCurrentSituationList(); },
        [] { MatchState::GetCurrentBallKind(); },
    };
    for (size_t i = 0; i < needMatch.size(); ++i)
        EXPECT_NE(gametest::Raised(needMatch[i]), "") << i;

    sys::Ref<game::MatchRecord> record = gametest::MakeRecord(1);
    MatchState* match = Start(record.Get(), true);
    game::MatchFlow& flow = *MatchState::GetCurrentFlow();
    MatchState::StepCurrentFlow();
    MatchState::CallCurrentFlow(3, 4);
    EXPECT_EQ(flow.LocalSteps, 1);
    EXPECT_EQ(flow.Calls, (std::vector<std::pair<int32_t, int32_t>>{{3, 4}}));
    match->SetMode(4, true);
    MatchState::StepCurrentFlow();
    EXPECT_EQ(flow.NetworkSteps, 1);

    MatchState::PlayCurrentSound(1010);
    EXPECT_TRUE(match->get_Audio()->Played(game::MatchAudio::Effect, 1010));
    EXPECT_EQ(MatchState::GetCurrentPlayLog(), match->get_PlayLog());

    game::AtBatRecord* atBat = MatchState::SetCurrentAtBatPoint(0.5f, 1.5f)->SetSecondPoint(2.0f, 3.0f);
    EXPECT_EQ(atBat, MatchState::SetCurrentAtBatSecondPoint(2.0f, 3.0f));
    atBat->ValueB = 7;
    atBat->FloatValue = 0.25f;
    EXPECT_EQ(atBat->Point.y, 1.5f);
    EXPECT_EQ(MatchState::GetCurrentAtBatValueB(), 7);
    EXPECT_EQ(MatchState::GetCurrentAtBatFloat(), 0.25f);

    game::FieldPlayInfo& info = *game::FieldManager::get_Instance()->get_PlayInfo();
    info.PlayKind = 6;
    info.PlayFlagB = true;
    EXPECT_EQ(MatchState::GetCurrentFieldValue1(), 6);
    EXPECT_FALSE(MatchState::GetCurrentFieldFlag());
    EXPECT_TRUE(MatchState::GetCurrentFieldValue2());

    match->Situation->AddPitchHistory(0.1f, 0.2f);
    EXPECT_EQ(MatchState::GetCurrentSituationList().size(), 1u);
    // A light match has no ball.
    EXPECT_NE(gametest::Raised([] { MatchState::GetCurrentBallPosition(); }), "");
}

// A full match builds every part; a light one leaves out the presentation's
// and the play work; only reported matches (kinds 2 and 3) get a sync
// sender. Ending releases and resets them and empties the static slots.
TEST_F(MatchStateTest, PartsOfAFullAndOfALightMatch)
{
    sys::Ref<game::MatchRecord> record = gametest::MakeRecord(2);
    record->get_Missions()->Ids = {11, 12};
    MatchState* match = Start(record.Get());
    game::FieldManager& field = *game::FieldManager::get_Instance();
    EXPECT_EQ(field.Containers.Prepares, 1);
    EXPECT_EQ(game::PlayerModel::get_CurrentMatch(), match);
    EXPECT_EQ(game::MatchRecordKeeper::get_CurrentMatch(), match);
    EXPECT_EQ(match->get_Missions()->get_Count(), 2);
    ASSERT_NE(match->get_Sync(), nullptr);
    ASSERT_NE(match->Model, nullptr);
    EXPECT_EQ(match->Model->ResetValue, 0);
    ASSERT_NE(match->ModelCameraObject, nullptr);
    EXPECT_EQ(match->ModelCameraObject->Model, match->Model.Get());
    EXPECT_EQ(match->Support->Clears, 1);
    EXPECT_EQ(match->get_Flow()->Resets, 1);
    EXPECT_NE(match->Counters, nullptr);
    EXPECT_NE(match->Extras, nullptr);
    EXPECT_FALSE(match->Overlay->Light);
    EXPECT_EQ(field.Relay.Sink, MatchState::get_CurrentNetController());
    EXPECT_NE(field.Relay.Side, nullptr);
    EXPECT_EQ(match->Work->Resets, 1); // the mode change at the start
    EXPECT_GE(game::MatchSync::get_HookInstalls(), 1);

    sys::Ref<game::CameraController> camera = sys::New<game::CameraController>();
    match->Camera = camera;
    match->ResetPlay();
    match->FixedUpdate();
    EXPECT_EQ(match->Overlay->Resets, 1);
    EXPECT_EQ(match->Overlay->Steps, 1);
    EXPECT_EQ(camera->FixedSteps, 1);
    sys::Ref<game::MatchAudio> sound = match->Audio;
    EXPECT_TRUE(sound->ChannelsBuilt);
    match->Update();
    EXPECT_EQ(sound->VoiceSteps, 1);
    EXPECT_EQ(camera->Steps, 1);

    sys::Ref<game::OverlayDriver> overlay = match->Overlay;
    sys::Ref<game::PlayerModel> model = match->Model;
    sys::Ref<game::MatchSync> sync = match->Sync;
    sys::Ref<game::PlayLog> log = match->Log;
    log->First.push_back({});
    log->Second.push_back({});
    MatchState::End();
    EXPECT_TRUE(overlay->Released);
    EXPECT_TRUE(model->Released);
    EXPECT_FALSE(sound->ChannelsBuilt);
    EXPECT_EQ(camera->Resets, 1);
    EXPECT_EQ(sync->Resets, 1);
    EXPECT_TRUE(log->First.empty() && log->Second.empty());
    EXPECT_EQ(game::PlayerModel::get_CurrentMatch(), nullptr);
    EXPECT_EQ(game::MatchRecordKeeper::get_CurrentMatch(), nullptr);
    EXPECT_EQ(field.Relay.Side, nullptr);
    EXPECT_EQ(field.Containers.Clears, 1);

    sys::Ref<game::MatchRecord> light = gametest::MakeRecord(1);
    match = Start(light.Get(), true);
    EXPECT_EQ(match->get_Sync(), nullptr);
    EXPECT_EQ(match->Presenter, nullptr);
    EXPECT_EQ(match->Work, nullptr);
    EXPECT_EQ(match->Model, nullptr);
    EXPECT_EQ(match->ModelCameraObject, nullptr);
    EXPECT_EQ(match->Counters, nullptr);
    EXPECT_EQ(match->Support, nullptr);
    EXPECT_TRUE(match->Overlay->Light);
    EXPECT_FALSE(match->get_Audio()->ChannelsBuilt);
    EXPECT_NE(match->get_Flow(), nullptr);
    EXPECT_NE(match->get_RecordKeeper(), nullptr);
}

TEST_F(MatchStateTest, NetworkStepAnswers)
{
    sys::Ref<game::MatchRecord> record = gametest::MakeRecord(4);
    MatchState* match = Start(record.Get());
    game::MatchNetController& net = *MatchState::get_CurrentNetController();
    auto at = [&](int32_t code, int32_t stepCode) {
        match->EventState->CurrentCode = code;
        match->Situation->StepCode = stepCode;
        net.Sent.clear();
        match->StepNetwork();
        return net.Sent;
    };
    using Sent = std::vector<std::string>;
    EXPECT_EQ(at(24, 18), Sent{"step 18"});
    EXPECT_EQ(at(24, 17), Sent{}); // waits for step 18
    EXPECT_EQ(at(2, 5), Sent{"step 18"});
    EXPECT_EQ(at(33, 0), Sent{"step 24"});
    EXPECT_EQ(match->Situation->StepCode, 24);
    EXPECT_EQ(at(35, 0), Sent{"10069 0 1 0"}); // the away team is the user's
    match->Situation->PromptFlag = true;
    EXPECT_EQ(at(35, 0), Sent{});
    EXPECT_EQ(at(22, 0), Sent{});
    EXPECT_TRUE(match->Situation->StepFlag);
    // Both sides known: event 2 at once, no step.
    EXPECT_EQ(at(0, 0), Sent{});
    EXPECT_EQ(match->get_CurrentEventCode(), 2);
}

// With the quality choice at 2 the match sets the shadow distance and puts
// the engine's own back for 0 or less; any other choice leaves it alone.
TEST_F(MatchStateTest, ShadowDistanceFollowsTheQualityChoice)
{
    QualitySettings* quality = NewTestObject<QualitySettings>();
    quality->ResetToDefaults();
    GameManagerTable::Set(kQualitySettingsSlot, quality);
    const float engine = quality->GetShadowDistance();
    game::GameSettings::SetBlockInt(game::kSettingQualityChoice, 1);
    MatchState::SetShadowDistance(55.0f);
    EXPECT_EQ(quality->GetShadowDistance(), engine);
    game::GameSettings::SetBlockInt(game::kSettingQualityChoice, 2);
    MatchState::SetShadowDistance(55.0f);
    EXPECT_EQ(quality->GetShadowDistance(), 55.0f);
    MatchState::SetShadowDistance(-1.0f);
    EXPECT_EQ(quality->GetShadowDistance(), engine);
    game::GameSettings::SetBlockInt(game::kSettingQualityChoice, 0);
    GameManagerTable::Set(kQualitySettingsSlot, nullptr);
    Object::DestroyAndFree(quality);
}

// The competition score by game mode: the mode-11 item's level entry, the
// mode-10 match info's record, nothing in other modes; a missing holder
// object in modes 10 and 11 is a null reference.
TEST_F(MatchStateTest, ScoreRecordByGameMode)
{
    game::GameState::ChangeState(5, 12);
    EXPECT_EQ(MatchState::GetCurrentScoreRecord(), nullptr);
    for (int32_t mode : {10, 11})
    {
        game::GameState::ChangeState(5, mode);
        EXPECT_NE(gametest::Raised([] { MatchState::GetCurrentScoreRecord(); }), "") << mode;
    }

    sys::Ref<game::ItemResult> result = sys::New<game::ItemResult>();
    result->Item = sys::New<game::GameItem>();
    game::ResponseDataHolder::set_ItemResult(result.Get());
    EXPECT_EQ(MatchState::GetCurrentScoreRecord(), nullptr); // no level entry
    sys::Ref<game::MatchScore> levelScore = sys::New<game::MatchScore>();
    result->Item->Level = sys::New<game::LevelEntry>();
    result->Item->Level->Score = levelScore.Get();
    EXPECT_EQ(MatchState::GetCurrentScoreRecord(), levelScore.Get());

    game::GameState::ChangeState(5, 10);
    sys::Ref<game::MatchRecord> record = gametest::MakeRecord(1);
    sys::Ref<game::MatchInfo> info = sys::New<game::MatchInfo>();
    info->Sides = sys::New<game::MatchSides>();
    info->Sides->Extra = record.Get();
    game::ResponseDataHolder::set_MatchInfo(info.Get());
    EXPECT_EQ(MatchState::GetCurrentScoreRecord(), record->get_Score());

    game::ResponseDataHolder::set_MatchInfo(nullptr);
    game::ResponseDataHolder::set_ItemResult(nullptr);
    game::GameState::ChangeState(0, 0);
}

// A pitching change swaps the two pitchers' staff orders without moving
// them in the staff; the next half-inning puts every list back in order.
TEST_F(MatchStateTest, HalfInningPutsThePlayerListsBackInOrder)
{
    sys::Ref<game::MatchRecord> record = gametest::MakeRecord(1);
    MatchState* match = Start(record.Get());
    game::MatchTeam& home = *match->HomeTeam;
    game::MatchPlayer* starter = home.FindStaffPlayerByTemplate(101);
    game::MatchPlayer* reliever = home.FindStaffPlayerByTemplate(110);
    ASSERT_TRUE(home.Substitute(101, 110));
    EXPECT_EQ(reliever->Position.PitcherOrder, 0);
    EXPECT_EQ((*home.Staff)[0].Get(), starter);
    game::MatchPlayer* ninth = (*home.Lineup)[8].Get();

    match->BeginHalfInning(0, true, 0); // skipped start: nothing moves
    EXPECT_EQ((*home.Staff)[0].Get(), starter);
    match->BeginHalfInning(1, false, 0);
    EXPECT_EQ((*home.Staff)[0].Get(), reliever);
    EXPECT_EQ((*home.Staff)[5].Get(), starter);
    EXPECT_EQ((*home.Lineup)[8].Get(), ninth);
    for (int32_t i = 0; i < 9; ++i)
        EXPECT_EQ((*home.Lineup)[i]->Position.BatterOrder, i);
}
