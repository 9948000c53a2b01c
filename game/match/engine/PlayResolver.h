#pragma once
// The step sequencer of match events 1-40: per code an enter, an update and
// an exit operation. Timed steps add the frame time to the step record and
// raise the next event once it has passed the step's duration. Variants
// override single steps through the three step hooks and call back into these.
#include <cstdint>
#include <memory>

#include "game/match/engine/MatchModeHandler.h"
#include "scripting-api/Core/Vectors.h"

namespace game
{
class CameraController;
class MatchCommands;
class MatchPlayState;
class MatchPlayer;
class MatchScore;
class MatchSituation;
class MatchState;
class MatchTeam;
class ReactionDirector;
class UnitSlot;
class MatchAudio;

class Ball;

class PlayResolver : public MatchModeHandler
{
public:
    PlayResolver();
    ~PlayResolver() override;

    // Makes the match's engine objects (planners, hub, director, camera,
    // sync state) when it has none, and makes it the active match.
    bool Begin(MatchState* match) override;

    // The frame step also plays the reaction director's follow-ups.
    void FixedUpdate(int32_t code) override;
    void EnterStep(int32_t code) { EnterEvent(code); }
    void UpdateStep(int32_t code) { FixedUpdate(code); }
    void ExitStep(int32_t code) { LeaveEvent(code); }
    float GetStepDuration(int32_t code) const { return GetEventDuration(code); }
    // 12 makes every step run at time scale 5.
    int32_t GetSpeedMode() const override { return 0; }
    float GetTimeScale(int32_t) const override { return 1.0f; }
    virtual void OnNotify() {}
    // Steps 1 and 2: the opening reaction; its duration.
    float EnterOpeningStep();

    // The pitch's arrival point from the ball's pitch point and the break of
    // the pitcher's pitch of that type; false (nothing to write) when the
    // pitcher has no such pitch or its info row is missing.
    static bool ComputeArrival(const MatchPlayer& pitcher, int32_t pitchType, const BrumeEngine::Vector2& base,
                               BrumeEngine::Vector2& arrival);

    bool get_RunnerPlayPending() const { return RunnerPlayPending; }
    void set_RunnerPlayPending(bool value) { RunnerPlayPending = value; }

    // The active match's parts.
    static MatchState* get_Match();
    static MatchSituation* get_Situation();
    static MatchPlayState* get_PlayState();
    static MatchAudio* get_Audio();
    static CameraController* get_Camera();
    static ReactionDirector* get_Director();
    static MatchCommands* get_Commands();
    static MatchTeam* get_FieldingTeam();
    static MatchTeam* get_BattingTeam();
    static MatchPlayer* get_Pitcher();
    static MatchPlayer* get_Batter();
    static UnitSlot* get_FieldSlots();
    static Ball* get_Ball();
    // Where the pitcher lets the ball go: no model headless, so a point at
    // the pitching distance on his hand's side.
    static BrumeEngine::Vector3 GetReleasePoint(const MatchPlayer* pitcher);
    static MatchScore* get_RecordScore();
    static bool SetActiveMatch(MatchState* match);

    bool RunnerPlayPending = false;

protected:
    // The match's one ball, made with the sequencer.
    std::unique_ptr<Ball> m_Ball;

    // The step operations by code (28 and codes outside 1-40 have none).
    virtual void EnterStepOf(int32_t code);
    virtual void UpdateStepOf(int32_t code, float elapsed);
    virtual void ExitStepOf(int32_t code);

    void OnEnter(int32_t code) override;
    void OnStep(int32_t code) override;
    void OnLeave(int32_t code) override;

    // Timed update rule: past the duration, raise next silently (stopping the
    // step timer first when asked).
    void AdvanceWhenDue(int32_t code, float elapsed, int32_t next, bool stopTimer);
    // Steps 13 and 15: the half given to the line score.
    void EnterHalfInningChange(int32_t isBottom);
    void EnterMatchOpening();
    void EnterLineup();

    // At-bat steps 17-26.
    void EnterNewBatter();
    void EnterBatterReady();
    void UpdateBatterReady();
    void EnterControlModes();
    void EnterPitcherView();
    void EnterDelivery();
    void EnterPitchFlight();
    void UpdatePitchFlight(float elapsed);
    void ExitPitchFlight();
    void EnterContact();
    void UpdateContact(float elapsed);
    void ExitContact();
    void EnterPitchReached();
    void EnterAfterLowPitch();
    void EnterPickoff();
    void UpdatePickoff(float elapsed);
};
} // namespace game
