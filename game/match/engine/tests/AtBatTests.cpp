#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PlatformDependent/iPhonePlayer/PlatformServices.h"
#include "game/core/base/GameSettings.h"
#include "game/match/ball/Ball.h"
#include "game/match/engine/CameraController.h"
#include "scripting-api/Core/GameObject.h"
#include "scripting-api/Core/Time.h"
#include "game/data/templates/PitchStyleTable.h"
#include "game/match/MatchPlayer.h"
#include "game/match/MatchPlayerAbilities.h"
#include "game/match/PlayerMatchRecord.h"
#include "game/match/TeamMatchRecords.h"
#include "game/match/engine/AtBatHandlers.h"
#include "game/match/engine/MatchCommands.h"
#include "game/match/engine/MatchFlow.h"
#include "game/match/engine/MatchPlayState.h"
#include "game/match/engine/ReactionDirector.h"
#include "game/match/engine/tests/EngineFixture.h"

namespace
{
using game::AtBatHandlers;
using game::MatchAudio;
using game::MatchSituation;
using game::PlayOutcome;
using gametest::EngineTest;

bool Has(const std::vector<std::pair<int32_t, int32_t>>& commands, int32_t command)
{
    for (const auto& c : commands)
        if (c.first == command)
            return true;
    return false;
}
} // namespace

// ------------------------------------------------------------ situation

TEST_F(EngineTest, PitchResetAndCountedPhases)
{
    Start();
    MatchSituation& s = Situation();
    s.set_AtBatResult(3);
    s.set_Swung(true);
    s.PitchAction = 2;
    MatchSituation::SetPlayPhase(10);
    MatchSituation::SetBuntFlag(true);
    s.ResetPlay();
    EXPECT_EQ(s.get_AtBatResult(), 15);
    EXPECT_EQ(MatchSituation::get_PlayPhase(), 0);
    EXPECT_EQ(s.get_PitchAction(), 5);
    EXPECT_FALSE(s.get_Swung());
    EXPECT_FALSE(MatchSituation::get_IsBunt());
    EXPECT_EQ(MatchSituation::get_SwingMotion(), -1);
    EXPECT_EQ(s.Pitch.Intent, 5);
    EXPECT_EQ(s.Pitch.CommandGrade, 3);

    MatchSituation::SetPlayPhase(2);
    s.AddPitchHistory(1.5f, 2.5f);
    ASSERT_EQ(s.PitchHistory.size(), 1u);
    EXPECT_EQ(s.PitchHistory[0].phase, 2);

    const struct
    {
        int32_t code;
        bool flag;
        bool counted;
    } cases[] = {{0, false, true}, {3, false, true}, {6, false, true}, {100, false, true}, {101, false, true},
                 {4, false, false}, {4, true, true}, {5, true, true}, {7, true, false}, {13, true, false}};
    for (const auto& c : cases)
        EXPECT_EQ(MatchSituation::IsPhaseCounted(c.code, c.flag), c.counted) << c.code << " " << c.flag;
}

// ------------------------------------------------------------ sequencer

TEST_F(EngineTest, StepTimeScaleDurationsAndTheEqualFrame)
{
    Start();
    game::PlayResolver* resolver = Resolver();
    resolver->EnterStep(4);
    EXPECT_FLOAT_EQ(game::MatchModeHandler::get_TimeScale(), 1.0f);
    game::GameSettings::SetFlag(67, true);
    resolver->EnterStep(4);
    EXPECT_FLOAT_EQ(game::MatchModeHandler::get_TimeScale(), 3.0f);
    game::GameSettings::SetFlag(67, false);

    MatchSituation::SetPlayPhase(5);
    Situation().SetOuts(2);
    EXPECT_FLOAT_EQ(resolver->GetStepDuration(24), 2.0f);
    Situation().SetOuts(3);
    EXPECT_FLOAT_EQ(resolver->GetStepDuration(24), 1.0f);
    MatchSituation::SetPlayPhase(0);
    EXPECT_FLOAT_EQ(resolver->GetStepDuration(28), 0.0f);
    EXPECT_FLOAT_EQ(resolver->GetStepDuration(23), 0.7f);

    // Two frames of 0.25 s reach the 0.5 s duration exactly: no advance yet.
    game::MatchModeHandler::set_FixedFrameTime(0.25f);
    match->RaiseEvent(4, true);
    game::MatchState::FixedUpdateCurrent();
    game::MatchState::FixedUpdateCurrent();
    EXPECT_EQ(match->get_CurrentEvent(), 4);
    game::MatchState::FixedUpdateCurrent();
    EXPECT_EQ(match->get_CurrentEvent(), 5);
}

TEST_F(EngineTest, FastModeInSpeedModeTwelveRunsAtFive)
{
    class Fast : public gametest::TestResolver
    {
    public:
        Fast() : TestResolver(1) {}
        int32_t GetSpeedMode() const override { return 12; }
    };
    Start();
    sys::Ref<Fast> fast = sys::New<Fast>();
    fast->Begin(match);
    game::GameSettings::SetFlag(67, true);
    fast->EnterStep(3);
    game::GameSettings::SetFlag(67, false);
    EXPECT_FLOAT_EQ(game::MatchModeHandler::get_TimeScale(), 5.0f);
}

TEST_F(EngineTest, OpeningRunsToTheFirstBatterOrThePendingEntries)
{
    Start();
    std::vector<int32_t> seen;
    match->RaiseEvent(12, true);
    for (int32_t i = 0; i < 2000 && match->get_CurrentEvent() != 17; ++i)
    {
        if (seen.empty() || seen.back() != match->get_CurrentEvent())
            seen.push_back(match->get_CurrentEvent());
        game::MatchState::FixedUpdateCurrent();
    }
    seen.push_back(match->get_CurrentEvent());
    // A kind-1 record goes from 6 straight to 8 (the match state's rule).
    EXPECT_EQ(seen, (std::vector<int32_t>{12, 3, 4, 5, 6, 8, 9, 10, 17}));
    EXPECT_EQ(match->get_FieldSlots()->GetByType(1), match->get_FieldingTeam()->get_Pitcher());
    EXPECT_TRUE(Audio().Played(MatchAudio::Effect, 1010));

    record->AddEntry(false, {});
    match->RaiseEvent(10, true);
    EXPECT_TRUE(RunUntil(11, 200));
    EXPECT_TRUE(RunUntil(17, 400));
}

// ------------------------------------------------------------ handlers

TEST_F(EngineTest, PlayPhaseOfAPitchAndOfABattedBall)
{
    Start();
    MatchSituation& s = Situation();
    const BrumeEngine::Vector2 outside(100.0f, 100.0f);
    MatchSituation::PlayInfo().ZoneRect = BrumeEngine::Rect(-0.3f, 0.5f, 0.6f, 0.7f);
    const BrumeEngine::Vector2 inside(0.0f, 0.8f);
    const struct
    {
        bool hit;
        bool swung;
        bool inZone;
        int32_t balls;
        int32_t strikes;
        int32_t phase;
    } pitches[] = {{true, false, false, 0, 0, 3}, {false, false, false, 2, 0, 2}, {false, false, false, 3, 0, 4},
                   {false, true, false, 3, 1, 1}, {false, false, true, 0, 2, 5}, {false, true, true, 0, 1, 1}};
    for (const auto& c : pitches)
    {
        MatchSituation::SetHitByPitch(c.hit);
        s.set_Swung(c.swung);
        s.SetBalls(c.balls);
        s.SetStrikes(c.strikes);
        EXPECT_EQ(PlayOutcome::FromPitch(s, c.inZone ? inside : outside), c.phase);
    }
    MatchSituation::SetHitByPitch(false);

    const struct
    {
        int32_t markerArc;
        bool outOfPlay;
        bool foul;
        bool bunt;
        int32_t strikes;
        int32_t phase;
    } balls[] = {{0, false, false, false, 0, 12}, {1, false, false, false, 0, 11}, {-1, true, false, false, 0, 11},
                 {-1, false, false, false, 0, 10}, {-1, false, true, true, 2, 7}, {-1, false, true, true, 1, 13},
                 {-1, false, true, false, 2, 13}};
    for (const auto& c : balls)
    {
        MatchSituation::SetFoulFlag(c.foul);
        MatchSituation::SetBuntFlag(c.bunt);
        s.SetStrikes(c.strikes);
        EXPECT_EQ(PlayOutcome::FromBattedBall(s, c.markerArc, c.outOfPlay), c.phase);
    }
}

TEST_F(EngineTest, PitchResultsMoveTheCountAndCallTheBatter)
{
    const struct
    {
        int32_t phase;
        int32_t balls;
        int32_t strikes;
        bool intentional;
        int32_t result;
        int32_t ballsAfter;
        int32_t strikesAfter;
        int32_t outsAfter;
        int32_t effect; // a sound the result must play, 0 none checked
    } cases[] = {
        {1, 0, 0, false, 0, 0, 1, 0, 13}, {1, 0, 1, false, 0, 0, 2, 0, 14}, {2, 0, 0, false, 5, 1, 0, 0, 1},
        {2, 2, 0, false, 5, 3, 0, 0, 3},  {3, 0, 0, false, 7, 0, 0, 0, 36}, {4, 3, 0, false, 6, 3, 0, 0, 4},
        {4, 4, 0, true, 9, 4, 0, 0, 17},  {5, 0, 2, false, 1, 0, 2, 1, 15},
    };
    for (const auto& c : cases)
    {
        Start();
        match->get_FieldSlots()->RefreshBatter();
        MatchSituation& s = Situation();
        s.SetBalls(c.balls);
        s.SetStrikes(c.strikes);
        s.set_IntentionalWalk(c.intentional);
        MatchSituation::SetPlayPhase(c.phase);
        AtBatHandlers::ApplyPitchResult();
        EXPECT_EQ(s.get_AtBatResult(), c.result) << c.phase;
        EXPECT_EQ(s.get_Balls(), c.ballsAfter) << c.phase;
        EXPECT_EQ(s.get_Strikes(), c.strikesAfter) << c.phase;
        EXPECT_EQ(s.get_Outs(), c.outsAfter) << c.phase;
        EXPECT_TRUE(Audio().Played(MatchAudio::Effect, c.effect)) << c.phase;
        EXPECT_EQ(Audio().Played(MatchAudio::Effect, 4), c.phase == 4 && !c.intentional) << c.phase;
        game::MatchState::End();
        Field().Reset();
    }
}

TEST_F(EngineTest, TieBreakRunnersAreTheTwoBattersBeforeTheLeadOff)
{
    Start();
    game::MatchTeam* batting = match->get_BattingTeam();
    Situation().Score.MaxInnings = 12;
    Situation().SetInning(10);
    AtBatHandlers::PrepareUpcomingBatters();
    EXPECT_EQ(batting->get_BatterIndex(), 2);
    EXPECT_EQ(match->get_FieldSlots()->GetByType(12), batting->GetLineupPlayer(0));
    EXPECT_EQ(match->get_FieldSlots()->GetByType(11), batting->GetLineupPlayer(1));
    EXPECT_NE(Field().GetBaseSlot(12), nullptr);

    Situation().SetInning(11);
    batting->set_BatterIndex(0);
    AtBatHandlers::PrepareUpcomingBatters();
    EXPECT_EQ(match->get_FieldSlots()->GetByType(12), batting->GetLineupPlayer(7));
    EXPECT_EQ(match->get_FieldSlots()->GetByType(11), batting->GetLineupPlayer(8));
}

TEST_F(EngineTest, FieldCallsOnADeadBallAreIgnored)
{
    Start();
    match->get_FieldSlots()->RefreshBatter();
    game::MatchPlayer* batter = match->get_FieldSlots()->GetByType(10);
    MatchSituation::SetFoulFlag(true);
    MatchSituation::SetPlayPhase(13);
    AtBatHandlers::ApplyFieldCall(1, batter, 0);
    EXPECT_EQ(Situation().get_Outs(), 0);
    MatchSituation::SetPlayPhase(6); // the foul fly was caught
    AtBatHandlers::ApplyFieldCall(1, batter, 0);
    EXPECT_EQ(Situation().get_Outs(), 1);
    EXPECT_EQ(Situation().get_AtBatResult(), 2);
}

TEST_F(EngineTest, TheHomeTeamsWinningRunEndsTheGameOffline)
{
    for (const bool bottom : {true, false})
    {
        Start();
        match->HomeTeam->IsAuto = true;
        match->AwayTeam->IsAuto = true;
        MatchSituation& s = Situation();
        s.SetInning(9);
        s.AddCurrentInningRuns(3, 0);
        s.AddCurrentInningRuns(2, 1);
        s.SetIsBottom(bottom ? 1 : 0);
        match->get_FieldSlots()->RefreshBatter();
        game::MatchPlayer* batter = match->get_FieldSlots()->GetByType(10);
        for (int32_t slot : {11, 12})
            Field().OccupyBaseSlot(slot)->Scored = true;
        MatchSituation::SetPlayPhase(10);
        AtBatHandlers::ApplyFieldCall(3, batter, 4);
        match->EventState->Commit();
        EXPECT_EQ(match->get_CurrentEvent() == 31, bottom);
        EXPECT_EQ(Field().GetBaseSlot(10)->get_ReachedBase(), bottom ? 1 : 0);
        game::MatchState::End();
        Field().Reset();
    }
}

TEST_F(EngineTest, OutCallsPlayTheDoublePlayCrowdAndTheDirectionsSplitAtFifteen)
{
    Start();
    match->get_FieldSlots()->RefreshBatter();
    match->get_FieldSlots()->Set(11, match->get_BattingTeam()->GetLineupPlayer(5));
    Field().OccupyBaseSlot(11)->Out = true; // the runner from first is already out
    AtBatHandlers::CallRunner(10, true);
    EXPECT_TRUE(Audio().Played(MatchAudio::Crowd, 26));
    EXPECT_EQ(Situation().get_Outs(), 1);
    EXPECT_TRUE(Has(Field().BaseCommands, 20));

    EXPECT_EQ(AtBatHandlers::DirectionOfYaw(-15.01f), 0);
    EXPECT_EQ(AtBatHandlers::DirectionOfYaw(-15.0f), 1);
    EXPECT_EQ(AtBatHandlers::DirectionOfYaw(14.99f), 1);
    EXPECT_EQ(AtBatHandlers::DirectionOfYaw(15.0f), 2);
}

// ------------------------------------------------------------ command hub

TEST_F(EngineTest, NotificationBusRegistersOnceAndCallsASnapshot)
{
    Start();
    game::MatchCommands* hub = match->get_Commands();
    ASSERT_NE(hub, nullptr);
    int32_t calls = 0;
    hub->Subscribe("CountChanged", 1, [&](const game::MatchCommands::Values&) { ++calls; });
    hub->Subscribe("CountChanged", 1, [&](const game::MatchCommands::Values&) { ++calls; });
    hub->Subscribe("CountChanged", 2, [&](const game::MatchCommands::Values&) {
        hub->Unsubscribe("CountChanged"); // the running notification still reaches handler 3
    });
    hub->Subscribe("CountChanged", 3, [&](const game::MatchCommands::Values&) { calls += 10; });
    hub->NotifyCount();
    EXPECT_EQ(calls, 11);
    hub->NotifyCount();
    EXPECT_EQ(calls, 11);
    EXPECT_EQ(hub->CountHandlers("CountChanged"), 0);
}

// The flow's transitions by match mode: which step the flow moves to (with
// the flag and the current event), when the mode controller takes the
// current mode in both fields, and the mode the end of modes 1 and 4 asks
// for; other modes do nothing. The end always makes the flow's driver.
TEST_F(EngineTest, ModeTransitionsMoveTheFlowOrTheModeFields)
{
    Start();
    game::MatchCommands* hub = match->get_Commands();
    game::MatchFlow* flow = match->get_Flow();
    game::MatchModeController* modes = match->ModeController.Get();
    ASSERT_NE(flow, nullptr);
    enum Action { kNothing, kValues, kStep, kAsk };
    struct Case
    {
        int32_t mode;
        Action start, advance, end;
        int32_t step; // the flow step of the action that moves it
        int32_t asked; // the requested mode after the end
    } cases[] = {
        {1, kStep, kValues, kAsk, 2, 3},      {2, kValues, kStep, kNothing, 1, 0},
        {3, kNothing, kStep, kValues, 1, 0},  {4, kStep, kValues, kAsk, 5, 6},
        {5, kValues, kStep, kNothing, 4, 0},  {6, kNothing, kStep, kValues, 4, 0},
        {7, kNothing, kNothing, kNothing, 0, 0},
    };
    // Only the mode is read: a handler that reports it stands in for the
    // mode's own for the length of the test.
    const sys::Ref<game::MatchModeBase> own = modes->Handler;
    ASSERT_NE(match->get_CurrentEvent(), 18);
    for (const Case& c : cases)
    {
        SCOPED_TRACE("mode " + std::to_string(c.mode));
        modes->Handler = sys::New<gametest::TestResolver>(c.mode);
        ASSERT_EQ(match->get_Mode(), c.mode);
        const std::pair<void (game::MatchCommands::*)(), Action> calls[] = {
            {&game::MatchCommands::ApplyModeStart, c.start},
            {&game::MatchCommands::ApplyModeAdvance, c.advance},
            {&game::MatchCommands::ApplyModeEnd, c.end}};
        for (const auto& [call, action] : calls)
        {
            modes->RequestedMode = 90;
            modes->TargetMode = 91;
            flow->Steps.clear();
            flow->HasDriver = false;
            (hub->*call)();
            EXPECT_EQ(flow->HasDriver, call == &game::MatchCommands::ApplyModeEnd);
            ASSERT_EQ(flow->Steps.size(), action == kStep ? 1u : 0u);
            if (action == kStep)
            {
                EXPECT_EQ(flow->Steps[0].step, c.step);
                EXPECT_EQ(flow->Steps[0].event, match->get_CurrentEvent());
                EXPECT_FALSE(flow->Steps[0].flag); // not readying a batter here
            }
            EXPECT_EQ(modes->RequestedMode, action == kValues ? c.mode : action == kAsk ? c.asked : 90);
            EXPECT_EQ(modes->TargetMode, action == kValues ? c.mode : 91);
        }
    }
    modes->Handler = own;
    // Mode 1's start passes whether the batter is being readied (event 18).
    const int32_t event = match->EventState->CurrentCode;
    match->EventState->CurrentCode = 18;
    modes->Handler = sys::New<gametest::TestResolver>(1);
    flow->Steps.clear();
    hub->ApplyModeStart();
    modes->Handler = own;
    match->EventState->CurrentCode = event;
    ASSERT_EQ(flow->Steps.size(), 1u);
    EXPECT_TRUE(flow->Steps[0].flag);
    EXPECT_EQ(flow->Steps[0].event, 18);
}

// Pausing holds the sounds and the field simulation still; resuming goes
// back to the game speed and lets both go on.
TEST_F(EngineTest, PauseHoldsSoundsAndTheField)
{
    Start();
    game::MatchCommands* hub = match->get_Commands();
    hub->SetPaused(true);
    EXPECT_TRUE(Situation().IsPaused);
    EXPECT_TRUE(Audio().Paused);
    EXPECT_TRUE(Field().Paused);
    BrumeEngine::Time::set_timeScale(0.0f);
    hub->SetPaused(false);
    EXPECT_FALSE(Situation().IsPaused);
    EXPECT_FALSE(Audio().Paused);
    EXPECT_FALSE(Field().Paused);
    EXPECT_FLOAT_EQ(BrumeEngine::Time::get_timeScale(), 1.0f);
}

// Substitutions offline: record kinds 2-4 hand the changes straight to the
// match flow for the side, unless rule flag C is set; otherwise the planner
// applies them, the pause ends and event 34 follows.
TEST_F(EngineTest, SubstitutionsGoToTheFlowOrThePlanner)
{
    const struct
    {
        int32_t kind;
        bool ruleFlagC;
        bool toFlow;
    } cases[] = {{1, false, false}, {2, false, true}, {3, false, true}, {2, true, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE("kind " + std::to_string(c.kind));
        Start(c.kind);
        ASSERT_NE(match, nullptr);
        ASSERT_TRUE(match->get_IsOffline());
        Situation().RuleFlag3 = c.ruleFlagC;
        game::MatchFlow* flow = match->get_Flow();
        const int32_t before = match->get_PlayState()->get_Substitution()->AppliedChanges;
        const int32_t event = match->get_CurrentEvent();
        match->get_Commands()->ApplySubstitutions(3);
        if (c.toFlow)
        {
            ASSERT_EQ(flow->Substitutions.size(), 1u);
            EXPECT_EQ(flow->Substitutions[0], std::make_pair(1 - match->AwayTeam->get_TeamKind(), 3));
            EXPECT_EQ(match->get_PlayState()->get_Substitution()->AppliedChanges, before);
            EXPECT_EQ(match->get_CurrentEvent(), event);
        }
        else
        {
            EXPECT_TRUE(flow->Substitutions.empty());
            EXPECT_EQ(match->get_PlayState()->get_Substitution()->AppliedChanges, before + 3);
            EXPECT_EQ(match->get_CurrentEvent(), 34);
        }
        game::MatchState::End();
    }
}

// Both player-action senders carry the player, their kind and the flag.
TEST_F(EngineTest, PlayerActionNotificationsCarryTheirKind)
{
    Start();
    game::MatchCommands* hub = match->get_Commands();
    std::vector<int32_t> kinds;
    hub->Subscribe("PlayerAction", 1, [&](const game::MatchCommands::Values& values) {
        ASSERT_EQ(values.size(), 3u);
        kinds.push_back(static_cast<sys::Boxed<int32_t>*>(values[1].Get())->value);
        EXPECT_TRUE(static_cast<sys::Boxed<bool>*>(values[2].Get())->value);
    });
    hub->NotifyPlayerAction(nullptr, true);
    hub->NotifyPlayerActionB(nullptr, true);
    EXPECT_EQ(kinds, (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(hub->get_Ball(), match->get_Ball());
}

TEST_F(EngineTest, IntentionalWalkFillsTheCountAndThrowsAheadOfTheLeadRunner)
{
    Start();
    game::MatchCommands* hub = match->get_Commands();
    Situation().SetBalls(1);
    hub->IntentionalWalk();
    EXPECT_EQ(Situation().get_Balls(), 4);
    EXPECT_EQ(MatchSituation::get_PlayPhase(), 4);
    EXPECT_EQ(match->get_CurrentEvent(), 20);

    game::MatchTeam* batting = match->get_BattingTeam();
    match->get_FieldSlots()->Set(11, batting->GetLineupPlayer(3));
    match->get_FieldSlots()->Set(13, batting->GetLineupPlayer(4));
    game::FieldPlayInfo& info = MatchSituation::PlayInfo();
    info.RunnerStarted[0] = true;
    info.RunnerStarted[2] = true;
    Field().ActorCommands.clear();
    hub->ThrowAheadOfLeadRunner();
    ASSERT_EQ(Field().ActorCommands.size(), 1u);
    EXPECT_EQ(Field().ActorCommands[0], std::make_pair(24, 4));
}

// ------------------------------------------------------------ reactions

// Weights 30 and 20 are percentages out of 100: some draws play nothing;
// 80 and 70 always play one. The always-played group plays only with one.
TEST_F(EngineTest, ReactionGroupsDrawnByWeight)
{
    Start();
    game::ReactionDirector* director = match->get_Director();
    auto group = [](int32_t weight, float duration, int32_t order = 0) {
        game::ReactionRow row;
        row.weight = weight;
        row.duration = duration;
        row.order = order;
        return std::vector<game::ReactionRow>{row};
    };
    game::ReactionTable::Set(50, {{1, group(30, 1.0f)}, {2, group(20, 2.0f)}, {3, group(100, 9.0f, -1)}});
    game::ReactionTable::Set(51, {{1, group(80, 1.0f)}, {2, group(70, 2.0f)}});
    int32_t seen[3] = {0, 0, 0};
    for (int32_t i = 0; i < 300; ++i)
    {
        const float d = director->Play(50, 21);
        ASSERT_TRUE(d == 0.0f || d == 1.0f || d == 2.0f) << d;
        ++seen[static_cast<int32_t>(d)];
        EXPECT_NE(director->Play(51, 21), 0.0f);
    }
    EXPECT_GT(seen[0], 0);
    EXPECT_GT(seen[1], seen[2]);
    EXPECT_GT(seen[2], 0);
    EXPECT_EQ(director->Play(99, 21), 0.0f); // unknown code

    // A run difference on the condition's bounds passes.
    game::ReactionConditionTable::SetRows({{5, -1, -1, -1, -1, -1, 0, 2}});
    EXPECT_TRUE(AtBatHandlers::CheckReactionCondition(5, 0, 0));
    EXPECT_TRUE(AtBatHandlers::CheckReactionCondition(5, 1, 2));
    EXPECT_FALSE(AtBatHandlers::CheckReactionCondition(5, 1, 3));
    EXPECT_FALSE(AtBatHandlers::CheckReactionCondition(6, 0, 0));
}

// A sideways break moves the arrival point right by h x scale and keeps its
// height; a downward break moves it straight down.
TEST_F(EngineTest, ArrivalPointOfABreakingPitch)
{
    Start();
    game::MatchPlayer* pitcher = match->get_FieldingTeam()->get_Pitcher();
    ASSERT_NE(pitcher, nullptr);
    ASSERT_NE(pitcher->Abilities, nullptr);
    sys::Ref<game::PitchSlot> slot = sys::New<game::PitchSlot>();
    slot->Code = 3;
    slot->Values[0] = 50;
    pitcher->Abilities->Slots[0] = slot;
    game::PitchInfoTable::SetRows({{3, 0.2f, 0.2f, 0.1f, 0.1f, 0.5f}});
    const BrumeEngine::Vector2 base(0.1f, 0.8f);
    BrumeEngine::Vector2 arrival;

    game::PitchBreakTable::Set({{3, {3, 0}}});
    ASSERT_TRUE(game::PlayResolver::ComputeArrival(*pitcher, 3, base, arrival));
    EXPECT_FLOAT_EQ(arrival.x, 0.1f + 0.2f * 0.5f);
    EXPECT_FLOAT_EQ(arrival.y, 0.8f);

    game::PitchBreakTable::Set({{3, {1, 1}}});
    ASSERT_TRUE(game::PlayResolver::ComputeArrival(*pitcher, 3, base, arrival));
    EXPECT_NEAR(arrival.x, 0.1f, 1e-6f);
    EXPECT_FLOAT_EQ(arrival.y, 0.8f - 0.1f * 0.5f * 2.0f);

    game::PitchBreakTable::Set({{4, {1, 0}}}); // a type the pitcher does not throw
    EXPECT_FALSE(game::PlayResolver::ComputeArrival(*pitcher, 4, base, arrival));
    game::PitchBreakTable::Set({});
    EXPECT_TRUE(game::PlayResolver::ComputeArrival(*pitcher, 4, base, arrival));
    EXPECT_FLOAT_EQ(arrival.x, base.x);
    game::PitchInfoTable::SetRows({});
}

// The contact pause: a fair home run past 130 waits for the reaction's
// duration, a shorter one 1 second; then the play goes on (event 27).
TEST_F(EngineTest, HomeRunContactPauseByDistance)
{
    const struct
    {
        float distance;
        float pause;
    } cases[] = {{131.0f, 3.0f}, {129.0f, 1.0f}};
    for (const auto& c : cases)
    {
        Start();
        game::MatchModeHandler::set_FixedFrameTime(0.25f);
        match->RaiseEvent(23, true);
        MatchSituation::SetPlayPhase(12);
        MatchSituation::SetBattedBallDistance(c.distance);
        match->get_Director()->Duration = 3.0f;
        const int32_t frames = static_cast<int32_t>(c.pause / 0.25f);
        for (int32_t i = 0; i < frames - 1; ++i)
            game::MatchState::FixedUpdateCurrent();
        EXPECT_EQ(match->get_CurrentEvent(), 23) << c.distance;
        game::MatchState::FixedUpdateCurrent();
        game::MatchState::FixedUpdateCurrent();
        EXPECT_EQ(match->get_CurrentEvent(), 27) << c.distance;
        game::MatchState::End();
        Field().Reset();
    }
}

// The device vibrates, when its setting is on, for a hit batter, after a
// strikeout's reaction and for a batted ball whose first arc ends within
// the short-ball distance of the plate (a fresh path ends at the plate).
TEST_F(EngineTest, DeviceFeedbackForHitBatterStrikeoutAndShortBall)
{
    sys::Ref<BrumeEngine::GameObject> object =
        BrumeEngine::GameObject::Create(sys::String::NewUTF8(game::Ball::kObjectName));
    const bool setting = game::GameSettings::GetFlag(game::kSettingVibration);
    for (bool on : {true, false})
    {
        SCOPED_TRACE(on);
        game::GameSettings::SetFlag(game::kSettingVibration, on);
        Start();
        match->get_FieldSlots()->RefreshBatter();
        match->get_FieldSlots()->PlacePitcher();
        const int before = VibrationCount();
        MatchSituation::SetPlayPhase(2); // a ball: nothing to feel
        AtBatHandlers::ApplyPitchResult();
        EXPECT_EQ(VibrationCount(), before);
        MatchSituation::SetPlayPhase(3);
        AtBatHandlers::ApplyPitchResult();
        EXPECT_EQ(VibrationCount(), before + (on ? 1 : 0));
        AtBatHandlers::ReactToStrikeout();
        EXPECT_EQ(VibrationCount(), before + (on ? 2 : 0));

        ASSERT_NE(match->get_Ball(), nullptr);
        match->get_Ball()->ResetPath();
        MatchSituation::SetFoulFlag(false);
        MatchSituation::SetPlayPhase(10);
        match->RaiseEvent(23, true);
        EXPECT_EQ(VibrationCount(), before + (on ? 3 : 0));
        game::MatchIntTable::Set(std::vector<int32_t>(14, 0)); // no ball lands that close
        match->RaiseEvent(27, true);
        match->RaiseEvent(23, true);
        EXPECT_EQ(VibrationCount(), before + (on ? 3 : 0));
        game::MatchIntTable::Set(std::vector<int32_t>(14, 1));
        game::MatchState::End();
        Field().Reset();
    }
    game::GameSettings::SetFlag(game::kSettingVibration, setting);
    BrumeEngine::Object::DestroyImmediate(object.Get());
}

// The catcher's animator parameters after a pitch: flag 6 after a strike,
// and after a ball or a walk only with the presentation on; after a
// strikeout with fewer than three outs flag 6 and number 8 by the batter's
// hand (102 when set, else 100).
TEST_F(EngineTest, CatcherParametersAfterThePitch)
{
    using Params = std::vector<std::pair<int32_t, int32_t>>;
    const struct
    {
        int32_t phase;
        bool presentation;
        bool flagSix;
    } cases[] = {{1, false, true}, {2, false, false}, {4, false, false}, {2, true, true}, {4, true, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.phase) + (c.presentation ? " with the presentation" : ""));
        Start();
        match->get_FieldSlots()->RefreshBatter();
        match->get_Camera()->PresentationOn = c.presentation;
        Situation().SetBalls(c.phase == 4 ? 3 : 0);
        MatchSituation::SetPlayPhase(c.phase);
        AtBatHandlers::ApplyPitchResult();
        EXPECT_EQ(Field().CatcherParameters, (c.flagSix ? Params{{6, 1}} : Params{}));
        game::MatchState::End();
        Field().Reset();
    }

    Start();
    match->get_FieldSlots()->RefreshBatter();
    match->get_FieldSlots()->PlacePitcher();
    game::MatchTeam* batting = match->get_BattingTeam();
    ASSERT_NE(batting->get_TeamKind(), 0);
    game::MatchPlayer* batter = match->get_FieldSlots()->GetByType(10);
    ASSERT_NE(batter, nullptr);
    batter->HandFlag = true;
    auto strikeout = [&] {
        Field().CatcherParameters.clear();
        AtBatHandlers::ReactToStrikeout();
        return Field().CatcherParameters;
    };
    // A batting side with a kind: parameters only with the presentation on;
    // number 8 only with the bases empty, 101 on an even roll, else by hand.
    EXPECT_TRUE(strikeout().empty());
    match->get_Camera()->PresentationOn = true;
    int32_t rolled = 0;
    for (int32_t i = 0; i < 20; ++i)
    {
        const Params params = strikeout();
        ASSERT_EQ(params.size(), 2u);
        EXPECT_EQ(params[0], std::make_pair(6, 1));
        EXPECT_EQ(params[1].first, 8);
        EXPECT_TRUE(params[1].second == 101 || params[1].second == 102) << params[1].second;
        rolled += params[1].second == 101 ? 1 : 0;
    }
    EXPECT_GT(rolled, 0);
    EXPECT_LT(rolled, 20);
    Field().OccupyBaseSlot(11);
    EXPECT_EQ(strikeout(), (Params{{6, 1}}));
    Field().ClearBaseSlot(11);
    match->get_Camera()->PresentationOn = false;
    // A batting side without a kind: flag 6 and number 8 by the batter's hand
    // while fewer than three are out; after the third, none.
    const int32_t kind = batting->Entry->OwnerId;
    batting->Entry->OwnerId = 0;
    for (bool hand : {false, true})
    {
        batter->HandFlag = hand;
        EXPECT_EQ(strikeout(), (Params{{6, 1}, {8, hand ? 102 : 100}}));
    }
    Situation().SetOuts(3);
    EXPECT_TRUE(strikeout().empty());
    batting->Entry->OwnerId = kind;
}

// A low pitch that bounced away holds the started runners at step 24; step
// 25 starts their play.
TEST_F(EngineTest, LowPitchHoldsTheRunnersUntilStepTwentyFive)
{
    Start();
    match->get_FieldSlots()->RefreshBatter();
    MatchSituation::PlayInfo().ZoneRect = BrumeEngine::Rect(-0.3f, 0.5f, 0.6f, 0.7f);
    game::LowPitchBounceRecord bounce;
    bounce.Present = 1;
    Situation().SetLowPitchBounce(bounce);
    Situation().Pitch.Arrival = BrumeEngine::Vector2(0.0f, -0.5f);
    MatchSituation::PlayInfo().RunnerStarted[0] = true;
    match->RaiseEvent(24, true);
    EXPECT_EQ(MatchSituation::get_PlayPhase(), 2); // a ball
    EXPECT_FALSE(Resolver()->get_RunnerPlayPending());
    EXPECT_EQ(match->get_CurrentEvent(), 24);
    match->RaiseEvent(25, true);
    EXPECT_TRUE(Resolver()->get_RunnerPlayPending());
    match->EventState->Commit();
    EXPECT_EQ(match->get_CurrentEvent(), 27);
}

// A pitch that arrived untouched takes the ball out of the pitched mode;
// with the camera's presentation on, only the ball's object goes (the
// presentation shows it out).
TEST_F(EngineTest, ArrivedPitchHidesTheBallOrItsObject)
{
    sys::Ref<BrumeEngine::GameObject> object =
        BrumeEngine::GameObject::Create(sys::String::NewUTF8(game::Ball::kObjectName));
    Start();
    game::Ball* ball = match->get_Ball();
    ASSERT_NE(ball, nullptr);
    ASSERT_NE(ball->get_BallObject(), nullptr);
    for (bool presentation : {false, true})
    {
        SCOPED_TRACE(presentation);
        match->get_Camera()->PresentationOn = presentation;
        ball->SetMode(game::Ball::kPitched);
        ball->get_BallObject()->SetActive(true);
        ball->set_PitchProgress(1.0f);
        Resolver()->UpdatePitchFlight(1.0f);
        EXPECT_EQ(ball->get_Mode(), presentation ? game::Ball::kPitched : game::Ball::kHidden);
        if (presentation)
            EXPECT_FALSE(ball->get_BallObject()->get_activeSelf());
    }
    match->get_Camera()->PresentationOn = false;
    game::MatchState::End();
    BrumeEngine::Object::DestroyImmediate(object.Get());
}

// A held ball takes the match's camera to its holder; a ball put down
// without a holder leaves the camera where it was.
TEST_F(EngineTest, HeldBallTakesTheCameraAlong)
{
    Start();
    ASSERT_NE(match->get_Ball(), nullptr);
    sys::Ref<BrumeEngine::GameObject> glove = BrumeEngine::GameObject::Create(sys::String::NewUTF8("Glove"));
    match->get_Ball()->AttachToHolder(glove.Get(), glove.Get());
    EXPECT_EQ(match->get_Camera()->Target, glove.Get());
    match->get_Camera()->SetTarget(nullptr);
    match->get_Ball()->AttachToHolder(glove.Get(), nullptr);
    EXPECT_EQ(match->get_Camera()->Target, nullptr);
    match->get_Ball()->Hide();
    BrumeEngine::Object::DestroyImmediate(glove.Get());
}

// The new-batter step charges the batter to the fielding team's pitcher, and
// the batter-ready step has the fielding team prepare (its pitch zones).
TEST_F(EngineTest, NewBatterIsChargedToThePitcherAndTheFieldersPrepare)
{
    Start();
    sys::Ref<game::TeamMatchRecords> book = sys::New<game::TeamMatchRecords>();
    game::MatchPlayer* batter = match->get_BattingTeam()->get_CurrentBatter();
    game::MatchPlayer* pitcher = match->get_FieldingTeam()->get_Pitcher();
    batter->Record = book->CreateRecord(batter->Card.Get(), false);
    pitcher->Record = book->CreateRecord(pitcher->Card.Get(), false);
    batter->Record->ReachedOnError = true;

    match->RaiseEvent(17, true);
    EXPECT_EQ(batter->Record->Opponent, pitcher->Record);
    EXPECT_FALSE(batter->Record->ReachedOnError);

    EXPECT_EQ(match->get_FieldingTeam()->PitchZones, nullptr);
    game::PitchStyleRow style; // the ready step plans a default pitch
    style.cellWeights.fill(1);
    style.pitchWeights = {1, 0, 0, 0, 0, 0, 0, 0};
    game::PitchStyleTable::Set(101, style);
    pitcher->Abilities->Bind(pitcher);
    match->RaiseEvent(18, true);
    game::PitchStyleTable::Clear();
    ASSERT_NE(match->get_FieldingTeam()->PitchZones, nullptr);
    EXPECT_EQ(match->get_FieldingTeam()->PitchZones->Count(), 25);
    EXPECT_EQ(match->get_BattingTeam()->PitchZones, nullptr);
    batter->Record = nullptr;
    pitcher->Record = nullptr;
}
