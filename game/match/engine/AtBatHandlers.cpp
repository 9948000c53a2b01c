#include "game/match/engine/AtBatHandlers.h"

#include "game/core/ParamTables.h"
#include "game/core/base/GameLog.h"
#include "game/core/base/GameSettings.h"
#include "game/data/MatchEngineTables.h"
#include "game/match/MatchAudio.h"
#include "game/match/MatchMath.h"
#include "game/match/MatchNetController.h"
#include "game/match/MatchPlayer.h"
#include "game/match/MatchState.h"
#include "game/match/MatchTeam.h"
#include "game/match/PitchTally.h"
#include "game/match/PlayLog.h"
#include "game/match/actors/UnitSlot.h"
#include "game/match/ball/Ball.h"
#include "game/match/ball/BallPath.h"
#include "game/match/engine/CameraController.h"
#include "game/match/engine/MatchCommands.h"
#include "game/match/engine/MatchPlayState.h"
#include "game/match/engine/PlaySyncState.h"
#include "game/match/engine/ReactionDirector.h"
#include "game/match/fielding/FieldManager.h"
#include "platform/scripting-runtime/ScriptCorlib.h"
#include "scripting-api/Core/Quaternion.h"
#include "scripting-api/Core/Time.h"

namespace game
{
namespace
{
FieldManager* Field()
{
    return FieldManager::get_Instance();
}

MatchSituation& Situation()
{
    return *AtBatHandlers::get_Match()->get_Situation();
}

void Effect(int32_t id)
{
    if (MatchAudio* audio = AtBatHandlers::get_Match()->get_Audio())
        audio->PlayEffect(id);
}

void Crowd(int32_t id)
{
    if (MatchAudio* audio = AtBatHandlers::get_Match()->get_Audio())
        audio->PlayCrowd(id);
}

void StopVoices(float seconds)
{
    if (MatchAudio* audio = AtBatHandlers::get_Match()->get_Audio())
        audio->StopVoices(seconds);
}

void React(int32_t code, int32_t position)
{
    if (ReactionDirector* director = AtBatHandlers::get_Match()->get_Director())
        director->Play(code, position);
}

void NotifyResult(int32_t result, MatchPlayer* player)
{
    if (MatchCommands* commands = AtBatHandlers::get_Match()->get_Commands())
        commands->NotifyAtBatResult(result, player);
}

void NotifyCount()
{
    if (MatchCommands* commands = AtBatHandlers::get_Match()->get_Commands())
        commands->NotifyCount();
}

RunnerStartPlanner* RunnerStarts()
{
    MatchPlayState* play = AtBatHandlers::get_Match()->get_PlayState();
    return play != nullptr ? play->get_RunnerStart() : nullptr;
}

bool PresentationOn()
{
    const CameraController* camera = AtBatHandlers::get_Match()->get_Camera();
    return camera != nullptr && camera->get_PresentationOn();
}

// The batted ball from the contact point along the situation's launch.
void StartBattedFlight(Ball* ball, const MatchSituation& situation)
{
    if (ball == nullptr)
        return;
    const BrumeEngine::Vector3& point = situation.get_BattedBallRecordPoint();
    ball->PlaceAt(point.x, point.y, point.z);
    ball->StartFlight(situation.get_LaunchCurve(), point, situation.get_LaunchElevation(), situation.get_LaunchYaw(),
                      situation.get_LaunchSpeed(), situation.get_CurveAmount(), situation.get_CurveFraction());
}

bool UnderLocalOrAutoControl(const MatchTeam* team)
{
    return team != nullptr && (team->IsUserControlled() || team->IsAutoHosted());
}
} // namespace

// ------------------------------------------------------------ outcomes

int32_t PlayOutcome::FromPitch(const MatchSituation& situation, const BrumeEngine::Vector2& point)
{
    if (MatchSituation::get_HitByPitch())
        return 3;
    if (!situation.get_Swung() && !MatchMath::IsInsideZone(point.x, point.y))
        return situation.get_Balls() < 3 ? 2 : 4;
    return situation.get_Strikes() < 2 ? 1 : 5;
}

int32_t PlayOutcome::FromBattedBall(const MatchSituation& situation, int32_t markerArc, bool outOfPlayArc)
{
    if (markerArc >= 0)
        return markerArc == 0 ? 12 : 11;
    if (outOfPlayArc)
        return 11;
    if (!MatchSituation::get_IsFoul())
        return 10;
    return MatchSituation::get_IsBunt() && situation.get_Strikes() > 1 ? 7 : 13;
}

int32_t PlayOutcome::FromBattedBall(const MatchSituation& situation, const BallPath* path)
{
    if (path == nullptr)
        return FromBattedBall(situation, -1, false);
    return FromBattedBall(situation, path->FindFirstMarkerArc(), path->FindOutOfPlayArc() >= 0);
}

// ------------------------------------------------------------ handlers

MatchState* AtBatHandlers::get_Match()
{
    return MatchState::get_Current();
}

void AtBatHandlers::LaunchBattedBall()
{
    if (!MatchSituation::get_BatContact() || MatchSituation::get_HitByPitch())
        return;
    MatchState* match = get_Match();
    MatchSituation& situation = Situation();
    StartBattedFlight(match->get_Ball(), situation);
    if (MatchSituation::get_IsFoul())
        if (PlaySyncState* sync = match->get_SyncState())
            sync->ClearFlag();
    if (const Ball* ball = match->get_Ball(); ball != nullptr && ball->get_Path() != nullptr)
        MatchSituation::SetBattedBallDistance(ball->get_Path()->GetArcEnd(0).get_magnitude());
    Field()->RunBaseCommand(17);
    match->RaiseEvent(23, true);
}

void AtBatHandlers::ReleaseBattedBall()
{
    StartBattedFlight(get_Match()->get_Ball(), Situation());
    Field()->RunActorCommand(20, -1);
    Field()->RunBaseCommand(18);
}

void AtBatHandlers::RollSwingRandoms()
{
    using BrumeEngine::Random;
    MatchSituation& situation = Situation();
    situation.SwingDrawB = Random::Range(0.0f, 100.0f);
    situation.SwingDrawA = Random::Range(0.0f, 100.0f);
    situation.SwingDrawC = Random::Range(MatchParamTable::Get(74), MatchParamTable::Get(73));
    situation.SwingDrawD = static_cast<uint8_t>(Random::Range(5, 30));
    situation.SwingDrawE = static_cast<uint8_t>(static_cast<int32_t>(Random::Range(MatchParamTable::Get(75), MatchParamTable::Get(76))));
}

void AtBatHandlers::ApplyPitchResult()
{
    MatchState* match = get_Match();
    MatchSituation& situation = Situation();
    Field()->RunBaseCommand(15);
    int32_t result = -1;
    switch (MatchSituation::get_PlayPhase())
    {
    case 1:
        if (MatchSituation::get_SwingMotion() == -1)
            Field()->RunBaseCommand(11);
        situation.AddStrike();
        result = 0;
        situation.set_AtBatResult(0);
        NotifyResult(0, nullptr);
        Crowd(situation.get_Swung() ? 27 : 9);
        Effect(17);
        Effect(situation.get_Strikes() == 1 ? 13 : 14);
        Field()->SetCatcherParameter(6, 1);
        break;
    case 2:
        if (MatchSituation::get_SwingMotion() == -1)
            Field()->RunBaseCommand(11);
        Crowd(8);
        Effect(17);
        Effect(situation.get_Balls() + 1);
        situation.AddBall();
        result = 5;
        situation.set_AtBatResult(5);
        NotifyResult(5, nullptr);
        if (PresentationOn())
            Field()->SetCatcherParameter(6, 1);
        break;
    case 3:
        if (RunnerStartPlanner* starts = RunnerStarts())
            starts->Reset();
        Crowd(12);
        StopVoices(1.0f);
        Effect(36);
        Effect(7);
        Field()->RunBaseCommand(14);
        result = 7;
        situation.set_AtBatResult(7);
        NotifyResult(7, nullptr);
        React(28, 10);
        GameSettings::Vibrate();
        break;
    case 4:
        Effect(17);
        if (situation.get_IntentionalWalk())
        {
            if (RunnerStartPlanner* starts = RunnerStarts())
                starts->Reset();
            result = 9;
        }
        else
        {
            Crowd(11);
            result = 6;
            Effect(4);
        }
        situation.set_AtBatResult(result);
        Field()->RunBaseCommand(13);
        NotifyResult(result, nullptr);
        React(29, 10);
        if (PresentationOn())
            Field()->SetCatcherParameter(6, 1);
        break;
    case 5: {
        Crowd(situation.get_Swung() ? 10 : 28);
        Effect(17);
        Effect(15);
        CallRunner(10, true);
        result = 1;
        situation.set_AtBatResult(1);
        MatchTeam* fielding = match->get_FieldingTeam();
        NotifyResult(1, fielding->get_TeamKind() != 0 ? fielding->get_Pitcher() : nullptr);
        Field()->RunBaseCommand(28);
        break;
    }
    default:
        return;
    }
    if (MatchHud* hud = match->get_Hud())
    {
        hud->ShowResult(situation.get_AtBatResult());
        NotifyCount();
    }
}

void AtBatHandlers::CallRunner(int32_t slot, bool isOut)
{
    MatchState* match = get_Match();
    MatchPlayer* player = match->get_FieldSlots() != nullptr ? match->get_FieldSlots()->GetByType(slot) : nullptr;
    FieldActor* runner = Field()->GetBaseSlot(slot);
    if (player == nullptr || runner == nullptr)
        return;
    MatchSituation& situation = Situation();
    if (isOut)
    {
        Field()->RunBaseCommand(20, slot);
        runner->Out = true;
        StopVoices(1.0f);
        situation.AddOut();
        NotifyCount();
        situation.set_AtBatResult(2);
        NotifyResult(2, nullptr);
        Effect(runner->get_TargetBase() == 4 ? 10 : 9);
        const int32_t outs = Field()->CountRunners(3);
        if (outs == 2)
        {
            GameLog::WarningFormat("Double play: inning {0} {1}, {2} outs.",
                                   {sys::Box<int32_t>(situation.get_Inning()),
                                    sys::String::NewUTF8(situation.get_IsBottomHalf() ? "bottom" : "top"),
                                    sys::Box<int32_t>(situation.get_Outs())});
            Crowd(26);
        }
        else if (outs == 1)
        {
            const int32_t phase = MatchSituation::get_PlayPhase();
            if (MatchSituation::get_AnyRunnerStarted())
                Crowd(34);
            else if (situation.get_PitchAction() != 5)
                Crowd(31);
            else if (phase == 6 && MatchSituation::get_IsFoul())
                Crowd(30);
            else if (phase == 10)
                Crowd(25);
        }
    }
    else
    {
        Field()->RunBaseCommand(21, slot);
        situation.set_AtBatResult(3);
        if (Field()->CountRunners(3) == 0)
        {
            const bool started = MatchSituation::PlayInfo().GetRunnerStarted(slot - 10);
            if (MatchSituation::get_AnyRunnerStarted() && started)
                Crowd(33);
            else if (!MatchSituation::get_AnyRunnerStarted() && situation.get_PitchAction() != 5)
                Crowd(31);
        }
        NotifyResult(3, player);
        Effect(runner->get_TargetBase() == 4 ? 12 : 11);
    }
    if (MatchSituation::get_PlayPhase() != 5)
        if (MatchHud* hud = match->get_Hud())
            hud->MarkRunnerCall(isOut, runner->get_TargetBase());
}

void AtBatHandlers::ReactToRunners()
{
    const bool userBats = get_Match()->get_BattingTeam()->get_TeamKind() != 0;
    if (!MatchSituation::get_RunnerStartedOnThird())
    {
        if (MatchSituation::get_RunnerStartedOnSecond())
            React(userBats ? 30 : 31, 21);
        else if (MatchSituation::get_RunnerStartedOnFirst())
            React(userBats ? 32 : 33, 21);
        return;
    }
    if (CameraController* camera = get_Match()->get_Camera())
    {
        camera->PlayShot(168, 0, get_Match()->get_Ball());
        camera->LookAt(get_Match()->get_Ball());
    }
}

void AtBatHandlers::ReactToStrikeout()
{
    MatchState* match = get_Match();
    MatchPlayer* batter = match->get_FieldSlots()->GetByType(10);
    MatchPlayer* pitcher = match->get_FieldSlots()->GetByType(1);
    if (batter == nullptr || pitcher == nullptr)
        return;
    MatchSituation& situation = Situation();
    const int32_t byHand = batter->HandFlag ? 102 : 100;
    if (match->get_BattingTeam()->get_TeamKind() != 0)
    {
        React(34 + (batter->HandFlag ? 0 : 1) + (situation.get_Swung() ? 2 : 0), 21);
        if (PresentationOn())
        {
            Field()->SetCatcherParameter(6, 1);
            if (Field()->CountRunners(1) == 0)
                Field()->SetCatcherParameter(8, MatchMath::PercentChance(50.0f) ? 101 : byHand);
        }
    }
    else if (situation.get_Outs() < 3)
    {
        React(batter->HandFlag ? 40 : 41, 21);
        Field()->SetCatcherParameter(6, 1);
        Field()->SetCatcherParameter(8, byHand);
    }
    else
        React(pitcher->HandFlag ? 38 : 39, 21);
    GameSettings::Vibrate();
}

void AtBatHandlers::OnBallTrackEvent(int32_t kind)
{
    MatchState* match = get_Match();
    Ball* ball = match->get_Ball();
    if (ball == nullptr || ball->get_Mode() != Ball::kBatted)
        return;
    MatchSituation& situation = Situation();
    const int32_t phase = MatchSituation::get_PlayPhase();
    switch (kind)
    {
    case 2:
        if (phase == 12)
            match->RaiseEvent(30, true);
        else if (phase == 11)
        {
            situation.set_AtBatResult(8);
            NotifyResult(8, nullptr);
            Field()->RunBaseCommand(23);
        }
        ball->Hide();
        if (CameraController* camera = match->get_Camera())
            camera->SetTarget(nullptr);
        break;
    case 1:
        if (phase == 11)
            Field()->RunBaseCommand(23);
        break;
    case 0:
        if (phase == 7)
            CallRunner(10, true);
        else if (phase == 10)
        {
            BrumeEngine::Vector3 obstacle;
            const float yaw = situation.get_LaunchYaw();
            if (ball->get_Path() != nullptr && ball->get_Path()->FindFirstObstacleArc(obstacle) == 0)
                Effect(24);
            else if ((yaw < -40.0f || yaw > 40.0f) && ball->GetPosition().get_magnitude() > 30.0f)
                Effect(5);
        }
        break;
    default:
        break;
    }
}

void AtBatHandlers::OnFieldCall(int32_t kind, int32_t positionSlot, int32_t base)
{
    MatchState* match = get_Match();
    ApplyFieldCall(kind, match->get_FieldSlots() != nullptr ? match->get_FieldSlots()->GetByType(positionSlot) : nullptr, base);
}

void AtBatHandlers::ApplyFieldCall(int32_t kind, MatchPlayer* player, int32_t base)
{
    MatchState* match = get_Match();
    MatchSituation& situation = Situation();
    if (player == nullptr || situation.IsGameOver() || situation.get_Outs() > 2)
        return;
    const int32_t phase = MatchSituation::get_PlayPhase();
    if ((MatchSituation::get_IsFoul() && phase != 6 && phase != 7) || phase == 11 || phase == 12)
        return;
    MatchTeam* fielding = match->get_FieldingTeam();
    MatchNetController* net = MatchState::get_CurrentNetController();
    switch (kind)
    {
    case 1:
        CallRunner(10, true);
        break;
    case 3: {
        if (!UnderLocalOrAutoControl(fielding))
            return;
        if (match->get_IsOffline())
        {
            const bool winning = situation.get_Inning() >= 9 && situation.get_IsBottomHalf() &&
                                 situation.GetAwayRuns() < situation.GetHomeRuns() + Field()->CountRunners(4);
            if (!winning)
                return;
            if (FieldActor* batter = Field()->GetBaseSlot(10); batter != nullptr && batter->get_ReachedBase() == 0)
                batter->set_ReachedBase(1);
            match->RaiseEvent(31, true);
        }
        else if (net != nullptr)
        {
            const UnitSlot* slots = match->get_FieldSlots();
            for (int32_t slot = 10; slot <= 13; ++slot)
                if (slots->GetByType(slot) == player)
                    net->SendRunnerHome(slot);
        }
        break;
    }
    case 5: {
        int32_t position = 0;
        for (int32_t slot = 10; slot <= 13; ++slot)
            if (match->get_FieldSlots()->GetByType(slot) == player)
                position = slot;
        FieldActor* runner = Field()->GetBaseSlot(position);
        if (runner == nullptr || !UnderLocalOrAutoControl(fielding))
            return;
        if (runner->get_AnimBool4())
        {
            if (net != nullptr)
                net->SendRunnerCall(20, false);
            return;
        }
        const bool isOut = !runner->get_AdvanceAwarded();
        CallRunner(position, isOut);
        if (net != nullptr)
            net->SendRunnerCall(position, isOut);
        break;
    }
    case 2:
    case 4: {
        if (!UnderLocalOrAutoControl(fielding))
            return;
        FieldActor* runner = nullptr;
        for (int32_t slot = 10; slot <= 13 && runner == nullptr; ++slot)
            if (FieldActor* candidate = Field()->GetBaseSlot(slot); candidate != nullptr && candidate->get_TargetBase() == base)
                runner = candidate;
        if (runner == nullptr || runner->get_AnimBool4() || !runner->get_NoTagNeeded())
        {
            if (net != nullptr)
                net->SendBaseCall(20, false);
            return;
        }
        const bool isOut = !runner->get_AdvanceAwarded();
        CallRunner(runner->get_Position(), isOut);
        if (net != nullptr)
            net->SendBaseCall(runner->get_Position(), isOut);
        break;
    }
    default:
        break;
    }
}

void AtBatHandlers::PlayTwoStrikeVoice()
{
    MatchState* match = get_Match();
    MatchAudio* audio = match->get_Audio();
    if (audio == nullptr || audio->IsVoiceBusy() || Situation().get_Strikes() != 2)
        return;
    audio->PlayVoice(match->get_FieldingTeam() == match->get_HomeTeam() ? 3 : 6);
}

void AtBatHandlers::PrepareUpcomingBatters()
{
    MatchState* match = get_Match();
    MatchTeam* batting = match->get_BattingTeam();
    if (Situation().get_Inning() == 10)
        batting->set_BatterIndex(2);
    const int32_t index = batting->get_BatterIndex();
    Field()->RunBaseCommand(25);
    int32_t secondIndex = index - 2;
    if (secondIndex < 0)
        secondIndex += 9;
    const int32_t firstIndex = secondIndex >= 8 ? 0 : secondIndex + 1;
    UnitSlot* slots = match->get_FieldSlots();
    if (MatchPlayer* second = batting->GetLineupPlayer(secondIndex))
        slots->AssignByTemplate(12, second->GetTemplateId());
    if (MatchPlayer* first = batting->GetLineupPlayer(firstIndex))
        slots->AssignByTemplate(11, first->GetTemplateId());
}

void AtBatHandlers::RecordBattedBallDirection()
{
    if (!MatchSituation::get_BatContact())
        return;
    MatchState* match = get_Match();
    MatchTeam* fielding = match->get_FieldingTeam();
    MatchTeam* batting = match->get_BattingTeam();
    // Tallied for the side played on this device only.
    const int32_t side = fielding->get_TeamKind();
    if (!(side != 0 ? fielding : batting)->IsUserControlled())
        return;
    const MatchPlayer* batter = batting->get_CurrentBatter();
    if (batter == nullptr)
        return;
    const MatchSituation& situation = Situation();
    const PlayLogEntry* entry = PlayLog::FindLast(batter->GetTemplateId(), situation.get_IsBottomHalf());
    if (entry == nullptr || entry->code == 6 || entry->code == 7) // sacrifices are not counted
        return;
    const MatchPlayer* pitcher = fielding->get_Pitcher();
    const bool hand = side != 0 ? batter->HandFlag : pitcher != nullptr && pitcher->HandFlag;
    const BrumeEngine::Vector2& target = situation.get_PitchTarget();
    PitchTally::AddDirection(side, DirectionOfYaw(situation.get_LaunchYaw()));
    const bool out = entry->code >= 13 && entry->code <= 17;
    PitchTally::Add(side, hand, MatchMath::GetZoneCell(target.x, target.y), 1, out);
}

bool AtBatHandlers::CheckReactionCondition(int32_t conditionId, int32_t leadState, int32_t runDiff)
{
    const ReactionConditionRow* row = ReactionConditionTable::Get(conditionId);
    if (row == nullptr || runDiff < row->minRunDiff || runDiff > row->maxRunDiff)
        return false;
    if (row->baseOccupancy != -1 && row->baseOccupancy != Field()->GetBaseOccupancy())
        return false;
    const MatchSituation& situation = Situation();
    if ((row->outs != -1 && row->outs != situation.get_Outs()) || (row->strikes != -1 && row->strikes != situation.get_Strikes()) ||
        (row->balls != -1 && row->balls != situation.get_Balls()))
        return false;
    return row->leadState == -1 || row->leadState == leadState;
}

void AtBatHandlers::LogTagged(const std::string& text, int32_t a, int32_t b)
{
    (void)a;
    (void)b;
    GameLog::InfoFormat("[AtBat] {0} {1}", {sys::String::NewUTF8(text.c_str()), sys::Box<int32_t>(BrumeEngine::Time::get_frameCount())});
}

void AtBatHandlers::CameraFollowBall()
{
    if (CameraController* camera = get_Match()->get_Camera())
        camera->PlayShot(167, 0, get_Match()->get_Ball());
}

void AtBatHandlers::PlayReaction69() { React(69, 21); }
void AtBatHandlers::PlayReaction70(int32_t mode) { React(70, mode); }
void AtBatHandlers::PlayReactionByKind(int32_t kind)
{
    React(kind == 1 ? 63 : kind == 2 ? 64 : kind == 3 ? 65 : 62, 21);
}
void AtBatHandlers::ResetRunnersCommand() { Field()->RunBaseCommand(19); }
void AtBatHandlers::ShowPitchPanelState() {}
void AtBatHandlers::FinishEvent21()
{
    MatchState* match = get_Match();
    if (match != nullptr && match->get_CurrentEvent() == 21)
        match->RaiseEvent(22, true);
}
void AtBatHandlers::IssueBaseCommand6() { Field()->RunBaseCommand(6); }
void AtBatHandlers::IssueActorCommand14() { Field()->RunActorCommand(14, -1); }
void AtBatHandlers::IssueActorCommand15() { Field()->RunActorCommand(15, -1); }
void AtBatHandlers::IssueActorCommand15Kind1() { Field()->RunActorCommand(15, 1); }
void AtBatHandlers::IssueActorCommand15Kind3() { Field()->RunActorCommand(15, 3); }
} // namespace game
