#include "game/match/engine/MatchCommands.h"

#include "game/core/base/GameSettings.h"
#include "game/match/MatchAudio.h"
#include "game/match/MatchModes.h"
#include "game/match/MatchNetController.h"
#include "game/match/MatchPlayer.h"
#include "game/match/MatchPlayerAbilities.h"
#include "game/match/MatchState.h"
#include "game/match/MatchTeam.h"
#include "game/match/actors/UnitSlot.h"
#include "game/match/ball/Ball.h"
#include "game/match/engine/AtBatHandlers.h"
#include "game/match/engine/CameraController.h"
#include "game/match/engine/MatchFlow.h"
#include "game/match/engine/MatchPlayState.h"
#include "game/match/engine/MatchRecord.h"
#include "game/match/engine/PitchSelector.h"
#include "game/match/engine/SwingController.h"
#include "game/match/fielding/FieldManager.h"
#include "platform/scripting-runtime/ScriptCorlib.h"
#include "scripting-api/Core/Time.h"

namespace game
{
void MatchCommands::Subscribe(const std::string& name, HandlerId id, Handler handler)
{
    std::vector<Subscriber>& subscribers = m_Bus[name];
    std::erase_if(subscribers, [id](const Subscriber& s) { return s.id == id; });
    subscribers.push_back({id, static_cast<Handler&&>(handler)});
}

void MatchCommands::Notify(const std::string& name, const Values& values)
{
    auto it = m_Bus.find(name);
    if (it == m_Bus.end())
        return;
    const std::vector<Subscriber> snapshot = it->second;
    for (const Subscriber& subscriber : snapshot)
        subscriber.handler(values);
}

int32_t MatchCommands::CountHandlers(const std::string& name) const
{
    auto it = m_Bus.find(name);
    return it != m_Bus.end() ? static_cast<int32_t>(it->second.size()) : 0;
}

void MatchCommands::NotifyAtBatResult(int32_t result, MatchPlayer* player)
{
    Notify("AtBatResult", {sys::Ref<sys::Object>(sys::Box<int32_t>(result)), sys::Ref<sys::Object>(player)});
}

namespace
{
void NotifyPlayerActionOfKind(MatchCommands& hub, MatchPlayer* player, int32_t kind, bool flag)
{
    hub.Notify("PlayerAction", {sys::Ref<sys::Object>(player), sys::Ref<sys::Object>(sys::Box<int32_t>(kind)),
                                sys::Ref<sys::Object>(sys::Box<bool>(flag))});
}
} // namespace

void MatchCommands::NotifyPlayerAction(MatchPlayer* player, bool flag) { NotifyPlayerActionOfKind(*this, player, 0, flag); }
void MatchCommands::NotifyPlayerActionB(MatchPlayer* player, bool flag) { NotifyPlayerActionOfKind(*this, player, 1, flag); }

MatchSituation* MatchCommands::get_Situation() const { return Match->get_Situation(); }
MatchPlayState* MatchCommands::get_PlayState() const { return Match->get_PlayState(); }
MatchTeam* MatchCommands::get_FieldingTeam() const { return Match->get_FieldingTeam(); }
MatchTeam* MatchCommands::get_BattingTeam() const { return Match->get_BattingTeam(); }
UnitSlot* MatchCommands::get_FieldSlots() const { return Match->get_FieldSlots(); }
MatchNetController* MatchCommands::get_NetController() const { return MatchState::get_CurrentNetController(); }
Ball* MatchCommands::get_Ball() const { return Match->get_Ball(); }

namespace
{
FieldManager* Field()
{
    return FieldManager::get_Instance();
}

int32_t AwayKind(const MatchState& match)
{
    return match.AwayTeam != nullptr ? match.AwayTeam->get_TeamKind() : 0;
}
} // namespace

void MatchCommands::SetPaused(bool on)
{
    if (Match->get_IsOffline())
        Match->get_Situation()->IsPaused = on;
    MatchAudio* audio = Match->get_Audio();
    MatchHud* hud = Match->get_Hud();
    if (on)
    {
        if (audio != nullptr)
            audio->PauseAll();
        if (hud != nullptr)
            hud->Pause();
        Field()->PauseAll();
        return;
    }
    BrumeEngine::Time::set_timeScale(1.0f);
    if (audio != nullptr)
        audio->ResumeAll();
    if (hud != nullptr)
        hud->Resume();
    Field()->ResumeAll();
}

void MatchCommands::CallTimeout()
{
    if (Match->get_IsOnline())
    {
        Match->get_Situation()->IsPaused = true;
        if (MatchNetController* net = get_NetController())
            net->SendPrompt(true, AwayKind(*Match), true);
        if (MatchAudio* audio = Match->get_Audio())
            audio->PlayEffect(16);
        return;
    }
    Match->get_Situation()->PromptFlag = true;
    SetPaused(true);
    Match->RaiseEvent(35, true);
}

void MatchCommands::CancelTimeout()
{
    if (Match->get_IsOnline())
    {
        if (MatchNetController* net = get_NetController())
            net->SendPrompt(false, AwayKind(*Match), false);
        return;
    }
    SetPaused(false);
    Match->get_Situation()->PromptFlag = false;
    Match->RaiseEvent(18, false);
}

void MatchCommands::RequestTimeout()
{
    if (Match->get_IsOnline())
        if (MatchNetController* net = get_NetController())
            net->SendPrompt(true, AwayKind(*Match), false);
}

void MatchCommands::ApplySubstitutions(int32_t changes)
{
    if (Match->get_IsOnline())
    {
        if (MatchNetController* net = get_NetController())
            net->SendSubstitution(AwayKind(*Match), changes);
        return;
    }
    // Matches of record kinds 2-4 take the changes as they are, unless the
    // record's rules ask otherwise.
    const MatchRecord* record = MatchState::get_CurrentRecord();
    const int32_t kind = record != nullptr ? record->get_MatchKind() : 0;
    if (kind >= 2 && kind <= 4 && !Match->get_Situation()->RuleFlag3)
    {
        if (MatchFlow* flow = Match->get_Flow())
            flow->ApplySubstitutions(1 - AwayKind(*Match), changes);
        return;
    }
    int32_t runnerIds[3] = {0, 0, 0};
    for (int32_t slot = 11; slot <= 13; ++slot)
        if (MatchPlayer* runner = Match->get_FieldSlots()->GetByType(slot))
            runnerIds[slot - 11] = runner->GetTemplateId();
    Match->get_Situation()->PromptFlag = false;
    if (MatchPlayState* play = get_PlayState())
    {
        MatchTeam* team = get_BattingTeam()->get_TeamKind() != 0 ? get_BattingTeam() : get_FieldingTeam();
        play->get_Substitution()->ApplyChanges(team, changes, runnerIds);
    }
    SetPaused(false);
    Match->RaiseEvent(34, true);
}

void MatchCommands::SetFormation(int32_t id)
{
    if (MatchPlayState* play = get_PlayState())
    {
        play->get_DefenseShift()->SetFormation(id);
        play->get_DefenseShift()->Update();
    }
    if (Match->get_IsOnline())
    {
        if (MatchNetController* net = get_NetController())
            net->SendFormation(id);
    }
    else
        Notify("FormationChanged", {});
}

void MatchCommands::RefreshPitchPlan()
{
    Notify("PitchPlanning", {});
    if (Match->get_CurrentEvent() == 18)
        if (MatchPlayState* play = get_PlayState())
            play->get_PitchSelector()->PlanDefaultPitch();
}

void MatchCommands::CycleCameraView()
{
    CameraController* camera = Match->get_Camera();
    if (camera == nullptr)
        return;
    if (Match->get_HasFreeCamera())
    {
        camera->NextFreeView();
        return;
    }
    if (get_BattingTeam()->get_TeamKind() != 0)
    {
        MatchPlayer* batter = get_BattingTeam()->get_CurrentBatter();
        camera->NextBatterView(batter != nullptr && batter->HandFlag);
    }
    else
    {
        MatchPlayer* pitcher = get_FieldingTeam()->get_Pitcher();
        camera->NextPitcherView(pitcher != nullptr && pitcher->HandFlag);
    }
    Notify("CameraViewChanged", {});
}

void MatchCommands::ToggleSetting2()
{
    GameSettings::SetFlag(2, !GameSettings::GetFlag(2));
}

void MatchCommands::ThrowPitch()
{
    if (MatchPlayState* play = get_PlayState())
        play->get_PitchSelector()->ThrowPitch();
    Match->RaiseEvent(20, true);
}

void MatchCommands::SelectPitch(int32_t slot, int32_t intent, bool confirm, float x, float y)
{
    if (MatchPlayState* play = get_PlayState())
    {
        const MatchPlayer* pitcher = get_FieldingTeam()->get_Pitcher();
        const int32_t type = slot >= 0 && slot < 8 && pitcher != nullptr && pitcher->Abilities != nullptr
                                 ? pitcher->Abilities->GetCodeAt(slot)
                                 : 0;
        play->get_PitchSelector()->SetPlan(type, intent, BrumeEngine::Vector2(x, y));
        play->get_PitchSelector()->ThrowPitch();
    }
    Match->RaiseEvent(confirm ? 19 : 20, true);
}

void MatchCommands::OrderPickoff(int32_t kind)
{
    if (kind == 5)
        return;
    if (MatchPlayState* play = get_PlayState())
        play->get_Pickoff()->Decision = kind;
    get_Situation()->TickCountdown();
    Match->RaiseEvent(20, true);
}

void MatchCommands::Bunt(int32_t kind)
{
    if (MatchSituation::get_PlayPhase() == 4)
    {
        MatchSituation::SetBuntFlag(false);
        return;
    }
    MatchSituation::SetBuntFlag(true);
    get_Situation()->set_BuntKind(kind);
    Field()->RunBaseCommand(9);
    MatchTeam* batting = get_BattingTeam();
    if (!Match->get_IsMode14() && Match->get_IsOnline() && (batting->IsUserControlled() || batting->IsAutoHosted()))
        if (MatchNetController* net = get_NetController())
            net->SendBunt();
}

void MatchCommands::CancelBunt()
{
    if (get_Situation()->get_Swung())
        return;
    MatchSituation::SetBuntFlag(false);
    Field()->RunBaseCommand(10);
    MatchTeam* batting = get_BattingTeam();
    if (!Match->get_IsMode14() && Match->get_IsOnline() && (batting->IsUserControlled() || batting->IsAutoHosted()))
        if (MatchNetController* net = get_NetController())
            net->SendBunt();
}

void MatchCommands::Swing(bool force)
{
    MatchSituation* situation = get_Situation();
    Ball* ball = Match->get_Ball();
    if (ball == nullptr || ball->get_Mode() != Ball::kPitched || MatchSituation::get_PlayPhase() == 4 ||
        (!force && situation->get_Swung()))
        return;
    AtBatHandlers::RollSwingRandoms();
    situation->set_Swung(true);
    MatchPlayState* play = get_PlayState();
    if (!Match->get_IsMode14() && play != nullptr)
    {
        play->get_SwingController()->ResolveAimContact(*ball, ball->get_PitchTime());
        play->get_SwingController()->SendAimToPresentation(0);
    }
    if (MatchSituation::get_BatContact())
    {
        situation->set_SwingCommitted(true);
        if (play != nullptr)
            play->get_SwingController()->IssueSwingCommands();
        ball->ResetPath();
    }
    else if (!MatchSituation::get_HitByPitch())
        if (MatchAudio* audio = Match->get_Audio())
            audio->PlayEffect(25);
    if (Match->get_IsOnline())
        if (MatchNetController* net = get_NetController())
            net->SendSwing();
    Field()->RunBaseCommand(16);
}

void MatchCommands::OrderRunner(int32_t base, bool flag)
{
    const int32_t phase = MatchSituation::get_PlayPhase();
    if (Match->get_CurrentEvent() == 29 || phase == 11 || phase == 12)
        return;
    RunnerOrders.emplace_back(base, flag);
}

void MatchCommands::OrderAllRunners(bool flag)
{
    for (int32_t base = 4; base >= 1; --base)
        OrderRunner(base, flag);
}

void MatchCommands::SetRunnerGo(int32_t slot, bool go)
{
    if (MatchPlayState* play = get_PlayState())
        play->get_RunnerStart()->SetGo(slot, go);
}

void MatchCommands::SetPitchFlag()
{
    get_Situation()->PitchFlag = 1;
}

void MatchCommands::ConfirmPitch()
{
    Match->RaiseEvent(19, true);
}

void MatchCommands::RequestThrowTarget(int32_t kind)
{
    if (kind >= 1 && kind <= 5)
        Field()->RunActorCommand(24, kind);
}

void MatchCommands::ThrowAheadOfLeadRunner()
{
    const UnitSlot* slots = Match->get_FieldSlots();
    if (slots->GetByType(13) != nullptr && MatchSituation::get_RunnerStartedOnThird())
        RequestThrowTarget(4);
    else if (slots->GetByType(12) != nullptr && MatchSituation::get_RunnerStartedOnSecond())
        RequestThrowTarget(3);
    else if (slots->GetByType(11) != nullptr && MatchSituation::get_RunnerStartedOnFirst())
        RequestThrowTarget(2);
}

void MatchCommands::IntentionalWalk()
{
    MatchSituation* situation = get_Situation();
    MatchPlayer* batter = get_BattingTeam()->get_CurrentBatter();
    const bool hand = batter != nullptr && batter->HandFlag;
    while (situation->get_Balls() <= 3)
        situation->AddBall();
    PitchRecord pitch = situation->Pitch;
    const BrumeEngine::Vector2 target = hand ? BrumeEngine::Vector2(-1.63f, 1.37f) : BrumeEngine::Vector2(1.47f, 1.32f);
    const MatchPlayer* pitcher = get_FieldingTeam()->get_Pitcher();
    const int32_t type = pitcher != nullptr && pitcher->Abilities != nullptr ? pitcher->Abilities->FirstFilledCode() : 0;
    if (MatchPlayState* play = get_PlayState())
    {
        play->get_PitchSelector()->SetPlan(type, 5, target);
        play->get_PitchSelector()->ThrowIntentionalBall();
    }
    else
    {
        pitch.PitchType = type;
        pitch.Target = target;
        pitch.Aim = target;
        situation->SetPitchRecord(pitch);
    }
    MatchSituation::SetPlayPhase(4);
    if (Match->get_IsOnline())
        if (MatchNetController* net = get_NetController())
            net->SendIntentionalWalk();
    Match->RaiseEvent(20, true);
}

void MatchCommands::SetModeValues()
{
    if (MatchModeController* modes = Match->ModeController.Get())
    {
        const int32_t mode = Match->get_Mode();
        modes->RequestedMode = mode;
        modes->TargetMode = mode;
    }
}

void MatchCommands::ApplyModeStart()
{
    switch (Match->get_Mode())
    {
    case 1: Match->SetFlowStep(2, Match->get_CurrentEvent() == 18); break;
    case 4: Match->SetFlowStep(5, false); break;
    case 2:
    case 5: SetModeValues(); break;
    default: break;
    }
}

void MatchCommands::ApplyModeAdvance()
{
    switch (Match->get_Mode())
    {
    case 1:
    case 4: SetModeValues(); break;
    case 2:
    case 3: Match->SetFlowStep(1, false); break;
    case 5:
    case 6: Match->SetFlowStep(4, false); break;
    default: break;
    }
}

void MatchCommands::ApplyModeEnd()
{
    if (MatchFlow* flow = Match->get_Flow())
        flow->EnsureDriver();
    MatchModeController* modes = Match->ModeController.Get();
    switch (Match->get_Mode())
    {
    case 1:
        if (modes != nullptr)
            modes->RequestedMode = 3;
        break;
    case 4:
        if (modes != nullptr)
            modes->RequestedMode = 6;
        break;
    case 3:
    case 6: SetModeValues(); break;
    default: break;
    }
}
} // namespace game
