#pragma once
// The situation of the match at the current pitch: the rule values taken
// from the match record, the count, the network step code and flags, the
// step countdown, the current pitch and batted ball, and the line score.
// Every count change is passed on to the field controller.
#include <cstdint>
#include <vector>

#include "game/match/LineScore.h"
#include "game/match/MatchRecords.h"

namespace game
{
class MatchRecordInfo;

class MatchSituation
{
public:
    // Rule values and the line score from the record's info block; an empty
    // count; step code 28.
    void SetUp(const MatchRecordInfo& info);
    // The match engine's per-play reset of the values kept here.
    void ResetPlay();

    void StartCountdown();
    void TickCountdown() { StepCountdown = StepCountdown > 1 ? StepCountdown - 1 : 0; }
    bool get_IsCountingDown() const { return StepCountdown > 0; }

    void SetOuts(int32_t outs);
    void AddOut();
    void RemoveOut();
    // With the full-count rule (RuleValue 1) every set gives 3 balls and 2
    // strikes.
    void SetBalls(int32_t balls);
    void AddBall();
    void RemoveBall();
    void SetStrikes(int32_t strikes);
    void AddStrike();
    void RemoveStrike();
    // Play phases 3-12 start a new count.
    void ResetCountForPhase();
    bool get_IsInPlay() const;

    void NextHalfInning();
    bool IsGameOver() const { return Score.IsGameOver(Outs); }
    void SetInning(int32_t inning);
    void SetIsBottom(int32_t isBottom);
    // Half 2 is the current half; the top half scores for the away team.
    void AddCurrentInningRuns(int32_t runs, int32_t half = 2);

    void SetPitchRecord(const PitchRecord& record) { Pitch = record; }
    void SetBattedBall(const BattedBallRecord& record) { BattedBall = record; }
    void SetPhaseRecord(const LowPitchBounceRecord& record) { PhaseRecord = record; }
    // A new pitch record aimed at the zone centre.
    void ResetPitch();

    int32_t get_Inning() const { return Score.Inning; }
    bool get_IsBottomHalf() const { return Score.IsBottom == 1; }
    int32_t GetAwayRuns() const { return Score.get_AwayRuns(); }
    int32_t GetHomeRuns() const { return Score.get_HomeRuns(); }
    int32_t GetCurrentHalfRuns() const { return Score.GetCurrentHalfRuns(); }
    int32_t get_Outs() const { return Outs; }
    int32_t get_Balls() const { return Balls; }
    int32_t get_Strikes() const { return Strikes; }
    int32_t get_MaxInnings() const { return Score.MaxInnings; }
    LineScore& get_LineScore() { return Score; }
    const LineScore& get_LineScore() const { return Score; }

    int32_t RuleValue = 0;
    int32_t SituationValue2 = 0;
    int32_t SituationValue3 = 0;
    int32_t OptionValueA = 0;
    int32_t OptionValueB = 0;
    bool RuleFlag1 = false;
    bool RuleFlag2 = false;
    bool EngineFlag = false;
    bool RuleFlag3 = false;
    bool IsPaused = false;
    LineScore Score;
    int32_t Outs = 0;
    int32_t Balls = 0;
    int32_t Strikes = 0;
    bool LocalStepFlag = false;
    bool StepFlag = false;
    PitchRecord Pitch;
    int32_t PeerPitchCode = 0;
    bool ActionTimerStopped = false;
    bool BallInPlay = false;
    int32_t ChoiceValue = 0;
    BattedBallRecord BattedBall;
    float ActionTimeLeft = 0.0f;
    float PromptTime = 0.0f;
    int32_t StepCountdown = 0;
    bool PromptFlag = false;
    bool OtherPromptFlag = false;
    int32_t StepCode = 0;
    std::vector<int32_t> EngineValues;
    LowPitchBounceRecord PhaseRecord;

private:
    void PushOuts() const;
    void PushBalls() const;
    void PushStrikes() const;
};
} // namespace game
