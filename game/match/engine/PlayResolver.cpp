#include "game/match/engine/PlayResolver.h"

#include <cmath>

#include "game/core/MatchValueTables.h"
#include "game/core/ParamTables.h"
#include "game/core/base/GameSettings.h"
#include "game/data/MatchEngineTables.h"
#include "game/match/MatchMath.h"
#include "game/match/MatchPlayerAbilities.h"
#include "game/match/FieldDistanceConfig.h"
#include "game/match/MatchAudio.h"
#include "game/match/MatchIdleTimer.h"
#include "game/match/MatchPlayer.h"
#include "game/match/MatchState.h"
#include "game/match/MatchTeam.h"
#include "game/match/actors/UnitSlot.h"
#include "game/data/BallTables.h"
#include "game/match/ball/Ball.h"
#include "game/match/ball/BallPath.h"
#include "game/match/engine/AtBatHandlers.h"
#include "game/match/engine/CameraController.h"
#include "game/match/engine/MatchCommands.h"
#include "game/match/engine/MatchPlayState.h"
#include "game/match/engine/MatchRecord.h"
#include "game/match/engine/PitchSelector.h"
#include "game/match/engine/PlaySyncState.h"
#include "game/match/engine/ReactionDirector.h"
#include "game/match/engine/SwingController.h"
#include "game/match/fielding/FieldManager.h"
#include "scripting-api/Core/GameObject.h"
#include "scripting-api/Core/Time.h"

namespace game
{
namespace
{
using Limits = FieldDistanceConfig;

FieldManager* Field()
{
    return FieldManager::get_Instance();
}

MatchAudio& Audio()
{
    return *PlayResolver::get_Audio();
}

float React(int32_t code, int32_t position)
{
    ReactionDirector* director = PlayResolver::get_Director();
    return director != nullptr ? director->Play(code, position) : 0.0f;
}

bool PitcherHand()
{
    const MatchPlayer* pitcher = PlayResolver::get_Pitcher();
    return pitcher != nullptr && pitcher->HandFlag;
}

bool BatterHand()
{
    const MatchPlayer* batter = PlayResolver::get_Batter();
    return batter != nullptr && batter->HandFlag;
}

void Raise(int32_t code, bool notify)
{
    PlayResolver::get_Match()->RaiseEvent(code, notify);
}

bool Local(const MatchTeam* team)
{
    return team != nullptr && team->IsUserControlled();
}

bool Auto(const MatchTeam* team)
{
    return team != nullptr && team->IsAutoHosted();
}

bool Stepped(int32_t code)
{
    return code >= 1 && code <= 40 && code != 28;
}
} // namespace

// ------------------------------------------------------------ the match's parts

PlayResolver::PlayResolver() = default;

PlayResolver::~PlayResolver()
{
    if (m_Ball != nullptr && FieldManager::get_Instance()->get_Ball() == m_Ball.get())
        FieldManager::get_Instance()->set_Ball(nullptr);
}

bool PlayResolver::Begin(MatchState* match)
{
    if (match != nullptr)
    {
        if (match->BallObject == nullptr)
        {
            if (m_Ball == nullptr)
            {
                m_Ball = std::make_unique<Ball>();
                m_Ball->Setup();
                m_Ball->SetPathListener([](int32_t kind) { AtBatHandlers::OnBallTrackEvent(kind); });
            }
            match->BallObject = m_Ball.get();
            FieldManager::get_Instance()->set_Ball(m_Ball.get());
        }
        if (match->get_PlayState() == nullptr)
        {
            sys::Ref<MatchPlayState> play = sys::New<MatchPlayState>(match);
            if (match->PlayStateObject != nullptr)
                play->Substitutions = match->PlayStateObject->Substitutions;
            match->PlayStateObject = play;
        }
        if (match->Commands == nullptr)
        {
            match->Commands = sys::New<MatchCommands>(match);
            match->Commands->ClearSubscriptions();
        }
        if (match->Director == nullptr)
            match->Director = sys::New<ReactionDirector>(match);
        if (match->Camera == nullptr)
            match->Camera = sys::New<CameraController>();
        // A ball caught or picked up takes the camera along with its holder.
        Ball::set_CameraFollow([](BrumeEngine::GameObject* holderObject) {
            if (MatchState* current = MatchState::get_Current(); current != nullptr && current->get_Camera() != nullptr)
                current->get_Camera()->SetTarget(holderObject);
        });
        if (match->SyncState == nullptr)
            match->SyncState = sys::New<PlaySyncState>();
    }
    return MatchModeHandler::Begin(match);
}

MatchState* PlayResolver::get_Match() { return MatchModeBase::get_ActiveMatch(); }
MatchSituation* PlayResolver::get_Situation() { return get_Match()->get_Situation(); }
MatchPlayState* PlayResolver::get_PlayState() { return get_Match()->get_PlayState(); }
MatchAudio* PlayResolver::get_Audio() { return get_Match()->get_Audio(); }
CameraController* PlayResolver::get_Camera() { return get_Match()->get_Camera(); }
ReactionDirector* PlayResolver::get_Director() { return get_Match()->get_Director(); }
MatchCommands* PlayResolver::get_Commands() { return get_Match()->get_Commands(); }
MatchTeam* PlayResolver::get_FieldingTeam() { return get_Match()->get_FieldingTeam(); }
MatchTeam* PlayResolver::get_BattingTeam() { return get_Match()->get_BattingTeam(); }
MatchPlayer* PlayResolver::get_Pitcher() { return get_FieldingTeam()->get_Pitcher(); }
MatchPlayer* PlayResolver::get_Batter() { return get_BattingTeam()->get_CurrentBatter(); }
UnitSlot* PlayResolver::get_FieldSlots() { return get_Match()->get_FieldSlots(); }
Ball* PlayResolver::get_Ball() { return get_Match()->get_Ball(); }

BrumeEngine::Vector3 PlayResolver::GetReleasePoint(const MatchPlayer* pitcher)
{
    return BrumeEngine::Vector3(pitcher != nullptr && pitcher->HandFlag ? -0.5f : 0.5f, 1.8f, ParamListB::Get(2));
}
MatchScore* PlayResolver::get_RecordScore()
{
    MatchRecord* record = MatchState::get_CurrentRecord();
    return record != nullptr ? record->get_Score() : nullptr;
}
bool PlayResolver::SetActiveMatch(MatchState* match)
{
    MatchModeBase::set_ActiveMatch(match);
    return true;
}

// ------------------------------------------------------------ dispatch

void PlayResolver::OnEnter(int32_t code)
{
    if (ReactionDirector* director = get_Director())
        director->ClearPlaying();
    if (MatchIdleTimer* idle = get_Match()->get_IdleTimer())
        idle->Arm();
    if (code == 1 || code == 2)
        EnterOpeningStep();
    else if (Stepped(code))
        EnterStepOf(code);
}

void PlayResolver::FixedUpdate(int32_t code)
{
    if (ReactionDirector* director = get_Director())
        director->Update(FrameDelta());
    MatchModeHandler::FixedUpdate(code);
}

void PlayResolver::OnStep(int32_t code)
{
    if (Stepped(code))
        UpdateStepOf(code, Timer.get_Value());
}

void PlayResolver::OnLeave(int32_t code)
{
    if (Stepped(code))
        ExitStepOf(code);
}

float PlayResolver::EnterOpeningStep()
{
    return React(2, 21);
}

void PlayResolver::AdvanceWhenDue(int32_t code, float elapsed, int32_t next, bool stopTimer)
{
    if (!(GetStepDuration(code) < elapsed))
        return;
    if (stopTimer)
        Timer.SetCode(false);
    Raise(next, false);
}

void PlayResolver::EnterStepOf(int32_t code)
{
    switch (code)
    {
    case 12: EnterMatchOpening(); break;
    case 3:
        React(5, 21);
        Audio().PlayCrowd(1);
        break;
    case 8: React(7, 21); break;
    case 9:
        React(PitcherHand() ? 8 : 9, 21);
        if (CameraController* camera = get_Camera())
            camera->ResetPitcherShotIndex();
        break;
    case 10: EnterLineup(); break;
    case 13: EnterHalfInningChange(1); break;
    case 15: EnterHalfInningChange(0); break;
    case 14:
    case 16: React(PitcherHand() ? 8 : 9, 21); break;
    case 17: EnterNewBatter(); break;
    case 18: EnterBatterReady(); break;
    case 19: EnterPitcherView(); break;
    case 20: EnterControlModes(); break;
    case 21: EnterDelivery(); break;
    case 22: EnterPitchFlight(); break;
    case 23: EnterContact(); break;
    case 24: EnterPitchReached(); break;
    case 25: EnterAfterLowPitch(); break;
    case 26: EnterPickoff(); break;
    default: break;
    }
}

void PlayResolver::UpdateStepOf(int32_t code, float elapsed)
{
    switch (code)
    {
    case 12: AdvanceWhenDue(12, elapsed, 3, false); break;
    case 3: case 4: case 5: case 6: case 7: case 8:
        AdvanceWhenDue(code, elapsed, code + 1, false);
        break;
    case 9: AdvanceWhenDue(9, elapsed, 10, true); break;
    case 10: {
        const MatchRecord* record = MatchState::get_CurrentRecord();
        const bool pending = record != nullptr && !record->get_PendingEvents().empty();
        AdvanceWhenDue(10, elapsed, pending ? 11 : 17, true);
        break;
    }
    case 11: AdvanceWhenDue(11, elapsed, 17, true); break;
    case 13: case 14: case 15: AdvanceWhenDue(code, elapsed, code + 1, true); break;
    case 16: AdvanceWhenDue(16, elapsed, 17, true); break;
    case 18: UpdateBatterReady(); break;
    case 22: UpdatePitchFlight(elapsed); break;
    case 23: UpdateContact(elapsed); break;
    case 26: UpdatePickoff(elapsed); break;
    default: break;
    }
}

void PlayResolver::ExitStepOf(int32_t code)
{
    switch (code)
    {
    case 9:
        if (get_Situation()->get_TieBreakRunners())
            AtBatHandlers::PrepareUpcomingBatters();
        break;
    case 17: Audio().StopEffect(1010, 0.5f); break;
    case 22: ExitPitchFlight(); break;
    case 23: ExitContact(); break;
    default: break;
    }
}

// ------------------------------------------------------------ steps 1-16

void PlayResolver::EnterMatchOpening()
{
    Audio().PlayEffect(1010);
    get_FieldSlots()->PlacePitcher();
    get_FieldSlots()->PlaceFielders();
    Field()->RunActorCommand(1, -1);
    get_Match()->ResetPlay();
    get_Match()->RefreshBattingStatBlocks();
    get_Match()->RefreshBattingRecords();
    React(71, 21);
}

void PlayResolver::EnterLineup()
{
    get_FieldSlots()->RefreshBatter();
    React(6, 21);
}

void PlayResolver::EnterHalfInningChange(int32_t isBottom)
{
    get_Situation()->get_LineScore().SetIsBottom(isBottom);
    Field()->RunActorCommand(2, -1);
    Field()->RunBaseCommand(25);
    get_FieldSlots()->PlacePitcher();
    get_FieldSlots()->PlaceFielders();
    Field()->RunActorCommand(1, -1);
    get_Match()->ResetPlay();
    React(5, 21);
}

// ------------------------------------------------------------ steps 17-26

void PlayResolver::EnterNewBatter()
{
    MatchPlayState* play = get_PlayState();
    if (play != nullptr && play->get_Substitution()->Run())
    {
        Timer.SetCode(false);
        return;
    }
    MatchSituation* situation = get_Situation();
    situation->AtBatOpening = 1;
    situation->ClearPitchHistory();
    get_FieldSlots()->RefreshBatter();
    MatchState::LinkBatterToPitcher(get_Batter(), get_FieldingTeam()->get_Pitcher());
    get_Match()->ResetPlay();
    get_Match()->RefreshBattingRecords();
    situation->StartCountdown();
    React(BatterHand() ? 10 : 11, 21);
    Audio().StopVoices(0.0f);
    AtBatHandlers::PlayTwoStrikeVoice();
    Audio().StopEffect(30, 0.0f);
    Audio().PlayEffect(29);
    Audio().PlayCrowd(4);
    if (play != nullptr)
    {
        play->get_DefenseShift()->Clear();
        play->get_DefenseShift()->Update();
    }
    if (MatchRecord* record = MatchState::get_CurrentRecord())
        record->RecordPlay(get_Match(), 0);
}

void PlayResolver::EnterBatterReady()
{
    MatchSituation* situation = get_Situation();
    get_FieldSlots()->RefreshBatter();
    get_Match()->ResetPlay();
    get_Match()->RefreshBattingRecords();
    AtBatHandlers::PlayTwoStrikeVoice();
    get_FieldSlots()->RefreshRunners();
    if (situation->get_Strikes() == 2 && situation->get_Balls() == 3)
    {
        Audio().StopEffect(29, 0.0f);
        Audio().PlayEffect(30);
    }
    else
    {
        Audio().StopEffect(30, 0.0f);
        Audio().PlayEffect(29);
    }
    if (CameraController* camera = get_Camera())
    {
        if (get_BattingTeam()->get_TeamKind() != 0)
            camera->ShowBatter(BatterHand());
        else
            camera->ShowPitcher(PitcherHand(), situation->AtBatOpening, 18);
    }
    situation->AtBatOpening = 0;
    MatchPlayState* play = get_PlayState();
    if (play != nullptr)
        play->get_RunnerStart()->Plan();
    Field()->RunBaseCommand(2);
    const PlaySyncState* sync = get_Match()->get_SyncState();
    if (play != nullptr && (sync == nullptr || !sync->get_Flag()))
    {
        if (Auto(get_BattingTeam()))
            play->get_RunnerStart()->AcceptDecisions();
        if (Auto(get_FieldingTeam()))
            play->get_Pickoff()->Decide();
    }
    get_FieldingTeam()->PrepareAtBat();
    if (play != nullptr)
    {
        play->get_SwingController()->ResetCursor();
        play->get_SwingController()->ComputeContactDiameter();
        play->get_PitchSelector()->PlanDefaultPitch();
    }
    situation->ReadyCountdown = 5.0f;
    Field()->RunActorCommand(8, -1);
}

void PlayResolver::UpdateBatterReady()
{
    get_Situation()->ReadyCountdown -= BrumeEngine::Time::get_fixedDeltaTime();
}

void PlayResolver::EnterControlModes()
{
    FieldPlayInfo& info = MatchSituation::PlayInfo();
    const bool offline = get_Match()->get_IsOffline();
    auto mode = [offline](const MatchTeam* team, int32_t assistFlag) {
        if (Local(team))
            return offline && GameSettings::GetFlag(assistFlag) ? 2 : 1;
        return Auto(team) ? 2 : 0;
    };
    info.PitcherControl = mode(get_FieldingTeam(), 4);
    info.BatterControl = mode(get_BattingTeam(), 5);
    Field()->RunActorCommand(6, -1);
}

void PlayResolver::EnterPitcherView()
{
    if (get_BattingTeam()->get_TeamKind() == 0)
        if (CameraController* camera = get_Camera())
            camera->ShowPitcher(PitcherHand(), 0, 19);
}

void PlayResolver::EnterDelivery()
{
    MatchSituation* situation = get_Situation();
    MatchPlayState* play = get_PlayState();
    const BrumeEngine::Vector2 target = situation->Pitch.Target;
    if (play != nullptr)
        play->get_SwingController()->PlanCpuTarget(target.x, target.y);
    get_Match()->get_PitchTimer().SetCode(true);
    Ball* ball = get_Ball();
    if (const TrajectoryRow* row = BallTrajectoryTable::Find(situation->Pitch.PitchType, true); row != nullptr && ball != nullptr)
        ball->StartPitchPreview(*row, situation->Pitch.Quality, GetReleasePoint(get_Pitcher()),
                                BrumeEngine::Vector3(target.x, target.y, 0.0f));
    if (MatchSituation::get_PlayPhase() == 4)
    {
        situation->set_IntentionalWalk(true);
        if (MatchPlayState* play = get_PlayState())
            play->get_RunnerStart()->Reset();
        Raise(24, false);
        return;
    }
    if (Auto(get_BattingTeam()) && play != nullptr && ball != nullptr)
        play->get_SwingController()->PlanCpuSwing(*ball);
    Audio().PlayCrowd(7);
    if (situation->Pitch.Intent == 4)
        if (MatchCommands* commands = get_Commands())
            commands->NotifyPlayerAction(get_Pitcher(), false);
    Field()->SetCommandTarget(BrumeEngine::Vector3(situation->Pitch.Aim.x, situation->Pitch.Aim.y, 0.0f));
    Field()->RunBaseCommand(4);
    Field()->RunActorCommand(9, -1);
    if (play != nullptr)
        play->get_SwingController()->UpdateCursorLock(target.x, target.y);
}

bool PlayResolver::ComputeArrival(const MatchPlayer& pitcher, int32_t pitchType, const BrumeEngine::Vector2& base,
                                  BrumeEngine::Vector2& arrival)
{
    const PitchBreak pitchBreak = PitchBreakTable::Get(pitchType);
    if (pitchBreak.direction == 0 && pitchBreak.size == 0)
    {
        arrival = base;
        return true;
    }
    const MatchPlayerAbilities* abilities = pitcher.Abilities.Get();
    const int32_t index = abilities != nullptr ? abilities->IndexOfPitch(pitchType) : MatchPlayerAbilities::kNoSlot;
    const PitchSlot* slot = index < MatchPlayerAbilities::kSlotCount ? abilities->GetSlotAt(index) : nullptr;
    const PitchInfoRow* row = slot != nullptr ? PitchInfoTable::Get(slot->Code) : nullptr;
    if (row == nullptr)
        return false;
    const float rating = static_cast<float>(slot->Values[0]);
    const float h = std::fabs(MatchMath::LerpByAbility(row->horizontalLow, row->horizontalHigh, rating));
    const float v = std::fabs(MatchMath::LerpByAbility(row->verticalLow, row->verticalHigh, rating));
    const float scale = row->breakScale * static_cast<float>(pitchBreak.size + 1);
    const int32_t angle = 225 - 45 * pitchBreak.direction;
    const float radians = static_cast<float>(angle) * 3.14159265f / 180.0f;
    arrival.x = base.x + std::sin(radians) * h * scale;
    arrival.y = base.y;
    // Sideways breaks leave the height alone (cos 90 would add rounding only).
    if (std::abs(angle) != 90)
        arrival.y += std::cos(radians) * v * scale;
    return true;
}

void PlayResolver::EnterPitchFlight()
{
    MatchSituation* situation = get_Situation();
    MatchPlayState* play = get_PlayState();
    Ball* ball = get_Ball();
    const PitchRecord& pitch = situation->Pitch;
    if (ball != nullptr)
    {
        ball->SetMode(Ball::kPitched);
        if (const TrajectoryRow* row = BallTrajectoryTable::Find(pitch.PitchType, true))
            ball->StartPitch(*row, pitch.Quality, GetReleasePoint(get_Pitcher()),
                             BrumeEngine::Vector3(pitch.Target.x, pitch.Target.y, 0.0f));
        if (play != nullptr)
            play->get_PitchSelector()->UpdateHitBatterFlag(*ball);
    }
    Field()->RunBaseCommand(5);
    if (play != nullptr && play->get_SwingController()->RolledSwingPending && MatchSituation::get_IsBunt())
        if (MatchCommands* commands = get_Commands())
            commands->Bunt(situation->get_BuntKind());
    if (Local(get_BattingTeam()))
        Audio().PlayEffect(35);
    if (MatchSituation::get_AnyRunnerStarted())
        Audio().PlayCrowd(32);
    if (ball != nullptr && play != nullptr && get_Pitcher() != nullptr)
    {
        BrumeEngine::Vector2 arrival;
        if (ComputeArrival(*get_Pitcher(), pitch.PitchType, ball->get_PitchPoint(), arrival))
            play->get_PitchSelector()->SetArrivalPoint(arrival.x, arrival.y);
    }
}

void PlayResolver::UpdatePitchFlight(float elapsed)
{
    Ball* ball = get_Ball();
    MatchSituation* situation = get_Situation();
    MatchPlayState* play = get_PlayState();
    const float flightTime = situation->Pitch.FlightTime;
    bool moving = ball != nullptr && ball->get_PitchPath() != nullptr && ball->get_PitchProgress() < 1.0f &&
                  ball->GetPosition().z >= -1.0f;
    if (moving)
    {
        // The first frame already shows the ball out of the hand.
        if (elapsed < 0.05f)
            Timer.set_Value(elapsed = 0.05f);
        ball->SetPitchProgress(elapsed, flightTime);
    }
    else if (!MatchSituation::get_BatContact())
    {
        if (ball != nullptr && ball->get_Mode() == Ball::kPitched)
        {
            // The presentation shows the ball out itself: only its object goes.
            const CameraController* camera = get_Camera();
            if (camera != nullptr && camera->get_PresentationOn() && ball->get_BallObject() != nullptr)
                ball->get_BallObject()->SetActive(false);
            else
                ball->Hide();
        }
        const bool controlled = Local(get_BattingTeam()) || Auto(get_BattingTeam());
        if (controlled || situation->get_SwingCommitted())
        {
            if (!get_Match()->get_IsMode14() && play != nullptr && ball != nullptr)
                play->get_PitchSelector()->UpdateLowPitchBounce(*ball);
            const bool bounce = situation->PhaseRecord.Present != 0;
            Raise(24, bounce);
            if (bounce)
                Raise(25, false);
            return;
        }
    }
    if (MatchSituation::get_PlayPhase() == 4 || play == nullptr || ball == nullptr)
        return;
    SwingController* swing = play->get_SwingController();
    if (Local(get_BattingTeam()) && MatchSituation::get_IsBunt())
    {
        // The user's bunt meets the ball as it reaches the plate.
        if (swing->IsBuntDue(*ball, elapsed, flightTime))
            if (MatchCommands* commands = get_Commands())
                swing->SwingRolled(*commands, false);
    }
    else if (Auto(get_BattingTeam()))
        swing->UpdatePendingSwing(*ball);
}

void PlayResolver::ExitPitchFlight() {}


void PlayResolver::EnterContact()
{
    MatchSituation::PlayInfo().ContactTime = get_Match()->get_PitchTimer().get_Value();
    const float distance = MatchSituation::get_BattedBallDistance();
    if (MatchSituation::get_IsBunt())
    {
        Audio().PlayCrowd(16);
        Audio().PlayEffect(23);
    }
    else
        Audio().PlayEffect(distance > Limits::get_MiddleLimit() ? 22 : distance > Limits::get_ShallowLimit() ? 21 : 20);
    const int32_t phase = MatchSituation::get_PlayPhase();
    if (!MatchSituation::get_IsFoul())
    {
        if (Local(get_BattingTeam()) && distance > Limits::get_DeepLimit())
            if (CameraController* camera = get_Camera())
                camera->StartLongBall();
        // A ball that lands close to the plate is felt.
        if (const Ball* ball = get_Ball(); ball != nullptr && ball->get_Path() != nullptr)
        {
            const BrumeEngine::Vector3 end = ball->get_Path()->GetArcEnd(0);
            if (std::hypot(end.x, end.z) < static_cast<float>(MatchIntTable::Get(8)))
                GameSettings::Vibrate();
        }
        if (phase == 12)
        {
            Audio().PlayCrowd(21);
            if (distance > Limits::get_WallLimit())
                React(BatterHand() ? 20 : 21, 21);
        }
        else
            Audio().PlayCrowd(distance > Limits::get_MiddleLimit() ? 18 : 17);
    }
    if (phase != 13)
    {
        Audio().StopVoices(1.0f);
        Audio().PlayEffect(get_BattingTeam() == get_Match()->get_HomeTeam() ? 27 : 40);
    }
}

void PlayResolver::UpdateContact(float elapsed)
{
    const int32_t phase = MatchSituation::get_PlayPhase();
    const float distance = MatchSituation::get_BattedBallDistance();
    float pause = GetStepDuration(23);
    if (phase == 12)
    {
        const ReactionDirector* director = get_Director();
        pause = distance > Limits::get_WallLimit() && director != nullptr ? director->get_Duration() : 1.0f;
    }
    if (elapsed < pause)
        return;
    const bool foul = MatchSituation::get_IsFoul();
    if (Timer.get_Code() && !foul)
        AtBatHandlers::ReleaseBattedBall();
    Timer.SetCode(false);
    MatchSituation* situation = get_Situation();
    if (foul && phase != 6)
    {
        if (phase != 7)
        {
            situation->set_AtBatResult(4);
            if (MatchCommands* commands = get_Commands())
                commands->NotifyAtBatResult(4, nullptr);
            Audio().PlayCrowd(29);
            Audio().PlayEffect(6);
            if (situation->get_Strikes() <= 1)
            {
                situation->AddStrike();
                if (MatchCommands* commands = get_Commands())
                    commands->NotifyCount();
            }
        }
    }
    else if (!(phase == 12 && distance > Limits::get_WallLimit()))
    {
        if (MatchSituation::PlayInfo().BallCategory == 2 &&
            (situation->get_LaunchElevation() > 90.0f || std::abs(situation->get_LaunchYaw()) > 90.0f))
            React(66, 21);
        else if (CameraController* camera = get_Camera())
        {
            camera->PlayShot(56, 0, nullptr);
            camera->SetTarget(get_Match()->get_Ball());
        }
        if (foul)
            Audio().PlayCrowd(15);
    }
    else if (foul)
        Audio().PlayCrowd(15);
    Raise(!foul || phase == 6 || phase == 7 ? 27 : 29, false);
}

void PlayResolver::ExitContact() {}

void PlayResolver::EnterPitchReached()
{
    MatchSituation* situation = get_Situation();
    if (Ball* ball = get_Ball(); ball != nullptr && ball->get_Mode() == Ball::kPitched)
        ball->Hide();
    if (Local(get_BattingTeam()) || Auto(get_BattingTeam()))
        MatchSituation::SetPlayPhase(PlayOutcome::FromPitch(*situation, situation->Pitch.Arrival));
    AtBatHandlers::ApplyPitchResult();
    if (MatchSituation::get_AnyRunnerStarted() && situation->get_Outs() <= 2)
    {
        if (situation->PhaseRecord.Present != 0)
            return;
        RunnerPlayPending = true;
        Field()->RunActorCommand(13, -1);
        AtBatHandlers::ReactToRunners();
        Raise(27, false);
        return;
    }
    if (MatchSituation::get_PlayPhase() == 5)
    {
        AtBatHandlers::ReactToStrikeout();
        Field()->RunActorCommand(16, -1);
    }
}

void PlayResolver::EnterAfterLowPitch()
{
    if (Ball* ball = get_Ball(); ball != nullptr && ball->get_Mode() == Ball::kPitched)
        ball->Hide();
    if (get_Situation()->get_Outs() > 2)
    {
        if (MatchSituation::get_PlayPhase() == 5)
            AtBatHandlers::ReactToStrikeout();
    }
    else
    {
        RunnerPlayPending = true;
        Field()->RunActorCommand(17, -1);
        AtBatHandlers::CameraFollowBall();
        Raise(27, false);
    }
    Field()->RunBaseCommand(12);
}

void PlayResolver::EnterPickoff()
{
    Audio().PlayCrowd(14);
    Audio().PlayEffect(get_FieldingTeam() == get_Match()->get_HomeTeam() ? 31 : 42);
    const int32_t action = get_Situation()->get_PitchAction();
    React(action == 1 ? 42 : action == 2 ? (get_BattingTeam()->get_TeamKind() != 0 ? 43 : 44) : 45, 21);
    if (MatchSituation::get_AnyRunnerStarted())
    {
        RunnerPlayPending = true;
        Field()->RunBaseCommand(4, 1);
        Raise(27, false);
    }
}

void PlayResolver::UpdatePickoff(float elapsed)
{
    // The field settles at once while the fielding simulation is absent.
    if (GetStepDuration(26) < elapsed && !MatchSituation::get_AnyRunnerStarted())
    {
        Timer.SetCode(false);
        Raise(29, false);
    }
}
} // namespace game
