#include "game/match/MatchSituation.h"

#include "game/core/MatchValueTables.h"
#include "game/match/MatchRecordInfo.h"
#include "game/match/fielding/FieldManager.h"

namespace game
{
namespace
{
FieldPlayInfo* Controller()
{
    return FieldManager::get_Instance()->get_PlayInfo();
}
} // namespace

void MatchSituation::SetUp(const MatchRecordInfo& info)
{
    RuleValue = info.SituationValue1;
    SituationValue2 = info.SituationValue2;
    SituationValue3 = info.SituationValue3;
    OptionValueA = info.OptionValueA;
    OptionValueB = info.OptionValueB;
    RuleFlag1 = info.RuleFlag1;
    RuleFlag2 = info.RuleFlag2;
    RuleFlag3 = info.RuleFlag3;
    Score = LineScore();
    Score.Init(info.StartInning, info.LastInning);
    SetOuts(0);
    SetStrikes(0);
    SetBalls(0);
    LocalStepFlag = false;
    ResetPlay();
    StepCode = 28;
    OtherPromptFlag = false;
    PitchHistory.clear();
}

void MatchSituation::ResetPlay()
{
    FieldPlayInfo* info = Controller();
    SetPitchRecord(PitchRecord(info->ZoneCentre));
    StepFlag = false;
    PitchAction = 5;
    PitchFlag = 0;
    info->PitchFlag = 0;
    SetLowPitchBounce(LowPitchBounceRecord());
    IntentionalWalk = false;
    info->NetPlayValue = 0;
    Swung = false;
    BallInPlay = false;
    SetBattedBall(BattedBallRecord());
    SetBattedBallDistance(0.0f);
    SetBuntFlag(false);
    info->SwingMotion = -1;
    info->SwingKind = 0;
    SetPlayPhase(0);
    AtBatResult = 15;
}

void MatchSituation::ResetPitch()
{
    SetPitchRecord(PitchRecord(Controller()->ZoneCentre));
}

void MatchSituation::SetPitchRecord(const PitchRecord& record)
{
    Pitch = record;
    Controller()->PitchFlightTime = record.FlightTime;
}

void MatchSituation::SetBattedBall(const BattedBallRecord& record)
{
    BattedBall = record;
    FieldPlayInfo* info = Controller();
    info->Hit = record.Hit;
    info->ContactPoint = record.ContactPoint;
    info->Elevation = record.Elevation;
    info->Yaw = record.Yaw;
    info->ExitSpeed = record.ExitSpeed;
}

void MatchSituation::SetLowPitchBounce(const LowPitchBounceRecord& record)
{
    PhaseRecord = record;
    FieldPlayInfo* info = Controller();
    info->BouncePresent = record.Present;
    for (int32_t i = 0; i < 3; ++i)
        info->BounceValues[i] = record.Values[i];
    info->BounceLocation = record.Location;
}

FieldPlayInfo& MatchSituation::PlayInfo()
{
    return *Controller();
}

void MatchSituation::SetPlayPhase(int32_t phase) { Controller()->PlayPhase = phase; }
int32_t MatchSituation::get_PlayPhase() { return Controller()->PlayPhase; }
bool MatchSituation::get_BatContact() { return Controller()->Hit; }
void MatchSituation::SetBatContact(bool hit) { Controller()->Hit = hit; }
bool MatchSituation::get_IsFoul() { return Controller()->Foul; }
void MatchSituation::SetFoulFlag(bool foul) { Controller()->Foul = foul; }
bool MatchSituation::get_IsBunt() { return Controller()->Bunt; }
void MatchSituation::SetBuntFlag(bool bunt) { Controller()->Bunt = bunt; }
bool MatchSituation::get_HitByPitch() { return Controller()->HitByPitch; }
void MatchSituation::SetHitByPitch(bool hit) { Controller()->HitByPitch = hit; }
bool MatchSituation::get_RunnerStartedOnFirst() { return Controller()->GetRunnerStarted(1); }
bool MatchSituation::get_RunnerStartedOnSecond() { return Controller()->GetRunnerStarted(2); }
bool MatchSituation::get_RunnerStartedOnThird() { return Controller()->GetRunnerStarted(3); }
bool MatchSituation::get_AnyRunnerStarted()
{
    return get_RunnerStartedOnFirst() || get_RunnerStartedOnSecond() || get_RunnerStartedOnThird();
}
float MatchSituation::get_StartDelayFirst() { return Controller()->GetStartDelay(1); }
float MatchSituation::get_StartDelaySecond() { return Controller()->GetStartDelay(2); }
float MatchSituation::get_StartDelayThird() { return Controller()->GetStartDelay(3); }
int32_t MatchSituation::get_NetPlayValue() { return Controller()->NetPlayValue; }
int32_t MatchSituation::get_SwingMotion() { return Controller()->SwingMotion; }
float MatchSituation::get_BattedBallDistance() { return Controller()->BattedBallDistance; }
void MatchSituation::SetBattedBallDistance(float distance) { Controller()->BattedBallDistance = distance; }

void MatchSituation::AddPitchHistory(float a, float b)
{
    PitchHistory.push_back({get_PlayPhase(), a, b});
}

bool MatchSituation::IsPhaseCounted(int32_t code, bool flag)
{
    switch (code)
    {
    case 0: case 1: case 2: case 3: case 6: case 100: case 101:
        return true;
    case 4: case 5:
        return flag;
    default:
        return false;
    }
}

void MatchSituation::StartCountdown()
{
    StepCountdown = static_cast<int32_t>(FloatConstantTable::Get(30));
}

void MatchSituation::PushOuts() const
{
    Controller()->SetOuts(Outs);
}

void MatchSituation::PushBalls() const
{
    Controller()->SetBalls(Balls);
}

void MatchSituation::PushStrikes() const
{
    Controller()->SetStrikes(Strikes);
}

void MatchSituation::SetOuts(int32_t outs)
{
    Outs = outs;
    PushOuts();
}

void MatchSituation::AddOut()
{
    if (Outs <= 2)
        ++Outs;
    PushOuts();
}

void MatchSituation::RemoveOut()
{
    if (Outs > 0)
        --Outs;
    PushOuts();
}

void MatchSituation::SetBalls(int32_t balls)
{
    Balls = RuleValue == 1 ? 3 : balls;
    PushBalls();
}

void MatchSituation::AddBall()
{
    if (Balls <= 3)
        ++Balls;
    PushBalls();
}

void MatchSituation::RemoveBall()
{
    if (Balls > 0)
        --Balls;
    PushBalls();
}

void MatchSituation::SetStrikes(int32_t strikes)
{
    Strikes = RuleValue == 1 ? 2 : strikes;
    PushStrikes();
}

void MatchSituation::AddStrike()
{
    if (Strikes <= 2)
        ++Strikes;
    PushStrikes();
}

void MatchSituation::RemoveStrike()
{
    if (Strikes > 0)
        --Strikes;
    PushStrikes();
}

void MatchSituation::ResetCountForPhase()
{
    const int32_t phase = FieldManager::GetPlayPhase();
    if (phase >= 3 && phase <= 12)
    {
        SetStrikes(0);
        SetBalls(0);
    }
}

bool MatchSituation::get_IsInPlay() const
{
    const int32_t phase = FieldManager::GetPlayPhase();
    return phase >= 3 && phase != 13;
}

void MatchSituation::NextHalfInning()
{
    SetOuts(0);
    SetStrikes(0);
    SetBalls(0);
    Score.AdvanceHalfInning();
}

void MatchSituation::SetInning(int32_t inning)
{
    Score.SetInning(inning);
    Controller()->SetInning(inning);
}

void MatchSituation::SetIsBottom(int32_t isBottom)
{
    Score.SetIsBottom(isBottom);
    Controller()->SetIsBottom(isBottom);
}

void MatchSituation::AddCurrentInningRuns(int32_t runs, int32_t half)
{
    const int32_t current = half == 2 ? Score.IsBottom : half;
    Score.AddCurrentInningRuns(runs, current == 1);
}
} // namespace game
