#include "game/match/MatchSituation.h"

#include "game/core/MatchValueTables.h"
#include "game/match/MatchRecordInfo.h"
#include "game/match/fielding/FieldManager.h"

namespace game
{
namespace
{
FieldController* Controller()
{
    return FieldManager::get_Instance()->get_Controller();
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
    EngineValues.clear();
}

void MatchSituation::ResetPlay()
{
    StepFlag = false;
    BallInPlay = false;
    BattedBall.Reset();
    PhaseRecord.Reset();
    ResetPitch();
}

void MatchSituation::ResetPitch()
{
    Pitch = PitchRecord(Controller()->ZoneCentre);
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
