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
class FieldPlayInfo;
class MatchRecordInfo;

// One pitch of the at-bat: the play phase it ended in and two caller values.
struct PitchHistoryEntry
{
    int32_t phase = 0;
    float a = 0.0f;
    float b = 0.0f;
};

class MatchSituation
{
public:
    // Rule values and the line score from the record's info block; an empty
    // count; step code 28.
    void SetUp(const MatchRecordInfo& info);
    // The reset before each pitch: the pitch, bounce and batted-ball records,
    // the per-pitch flags and the play information's pitch values; play phase
    // 0 and at-bat result 15.
    void ResetPlay();

    // The strategy allowance: orders the player may still give in this
    // at-bat (start, use one, any left).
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

    // Each stores the record and passes its values to the play information.
    void SetPitchRecord(const PitchRecord& record);
    void SetBattedBall(const BattedBallRecord& record);
    void SetLowPitchBounce(const LowPitchBounceRecord& record);
    void SetPhaseRecord(const LowPitchBounceRecord& record) { SetLowPitchBounce(record); }
    // A new pitch record aimed at the zone centre.
    void ResetPitch();

    // The play information's values (the field reads the same ones).
    static FieldPlayInfo& PlayInfo();
    static void SetPlayPhase(int32_t phase);
    static int32_t get_PlayPhase();
    static bool get_BatContact();
    static void SetBatContact(bool hit);
    static bool get_IsFoul();
    static void SetFoulFlag(bool foul);
    static bool get_IsBunt();
    static void SetBuntFlag(bool bunt);
    static bool get_HitByPitch();
    static void SetHitByPitch(bool hit);
    static bool get_RunnerStartedOnFirst();
    static bool get_RunnerStartedOnSecond();
    static bool get_RunnerStartedOnThird();
    static bool get_AnyRunnerStarted();
    static float get_StartDelayFirst();
    static float get_StartDelaySecond();
    static float get_StartDelayThird();
    static int32_t get_NetPlayValue();
    static int32_t get_SwingMotion();
    static float get_BattedBallDistance();
    static void SetBattedBallDistance(float distance);

    void AddPitchHistory(float a, float b);
    void ClearPitchHistory() { PitchHistory.clear(); }
    // Phase 3 or more, except a foul ball.
    bool get_PitchDecided() const { return get_IsInPlay(); }
    static bool IsPhaseCounted(int32_t code, bool flag);

    bool get_TieBreakRunners() const { return RuleFlag2; }
    bool get_AutoFlag() const { return LocalStepFlag; }
    bool get_SwingCommitted() const { return StepFlag; }
    void set_SwingCommitted(bool value) { StepFlag = value; }
    bool get_Swung() const { return Swung; }
    void set_Swung(bool value) { Swung = value; }
    bool get_IntentionalWalk() const { return IntentionalWalk; }
    void set_IntentionalWalk(bool value) { IntentionalWalk = value; }
    int32_t get_AtBatResult() const { return AtBatResult; }
    void set_AtBatResult(int32_t value) { AtBatResult = value; }
    int32_t get_PitchAction() const { return PitchAction; }
    void set_PitchAction(int32_t value) { PitchAction = value; }
    int32_t get_TimingGrade() const { return TimingGrade; }
    void set_TimingGrade(int32_t value) { TimingGrade = value; }
    int32_t get_BuntKind() const { return BuntKind; }
    void set_BuntKind(int32_t value) { BuntKind = value; }
    const BrumeEngine::Vector2& get_PitchTarget() const { return Pitch.Target; }
    float get_LaunchYaw() const { return BattedBall.Yaw; }
    float get_LaunchElevation() const { return BattedBall.Elevation; }
    float get_LaunchSpeed() const { return BattedBall.ExitSpeed; }
    bool get_LaunchCurve() const { return BattedBall.Curve; }
    const BrumeEngine::Vector3& get_BattedBallRecordPoint() const { return BattedBall.ContactPoint; }
    float get_CurveAmount() const { return BattedBall.CurveAngle; }
    float get_CurveFraction() const { return BattedBall.CurveStartFraction; }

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
    std::vector<PitchHistoryEntry> PitchHistory;
    LowPitchBounceRecord PhaseRecord;

    int32_t ValueD = 0;
    int32_t ValueE = 0;
    int32_t PitchAction = 5; // 1-3 the pitcher's action aims at that base
    int32_t PitchFlag = 0;
    bool IntentionalWalk = false;
    bool Swung = false;
    int32_t BuntKind = 0;
    int32_t AtBatResult = 15;
    int32_t TimingGrade = 0;
    float ReadyCountdown = 0.0f;
    // Random draws of the swing.
    float SwingDrawA = 0.0f;
    float SwingDrawB = 0.0f;
    float SwingDrawC = 0.0f;
    uint8_t SwingDrawD = 0;
    uint8_t SwingDrawE = 0;
    // 1 from the new batter's entrance until he is ready.
    int32_t AtBatOpening = 0;

private:
    void PushOuts() const;
    void PushBalls() const;
    void PushStrikes() const;
};
} // namespace game
