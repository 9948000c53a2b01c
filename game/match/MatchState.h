#pragma once
// The one match being played or shown: its situation, both teams, the field
// slots, the event state with the mode controller and the presenter it
// tells, the play state of the match engine and the play timer. The static
// part is the current match context: the running match with its record,
// driver and action queue, the entry points the scene's host calls each
// frame, and the shortcuts through which the rest of the game reads the
// current match. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>

#include "game/match/MatchSituation.h"
#include "game/data/PlayEvent.h"
#include "platform/scripting-runtime/ScriptObject.h"

namespace game
{
class Ball;
class CameraController;
class LineScore;
class MatchActionQueue;
class MatchAudio;
class MatchCommands;
class MatchHud;
class MatchIdleTimer;
class MatchPlayState;
class PlaySyncState;
class ReactionDirector;
class MatchDriver;
class MatchModeController;
class PlayLog;
class MatchNetController;
class MatchPlayer;
class MatchPresenter;
class MatchPresenterState;
class MatchRecord;
class MatchState;
class MatchTeam;
class PlayState;
class UnitSlot;

// The current and pending event codes; commit tells the mode handler, then
// the presentation: leave the old code, enter the new one.
class MatchEventState : public sys::Object
{
public:
    explicit MatchEventState(MatchState* owner) : Owner(owner) {}

    // A pending code not yet committed is lost (logged).
    void SetPending(int32_t code, bool commitNow);
    void Commit();
    void Update();
    void FixedUpdate();

    MatchState* Owner; // borrowed: the match owns its event state
    int32_t CurrentCode = 0;
    int32_t PendingCode = 0;
};

class MatchState : public sys::Object
{
public:
    MatchState();
    ~MatchState() override;

    bool Initialize(MatchRecord* record, bool light);
    // Drops everything the match gave (the scripting object's own Release is
    // its reference count).
    void ReleaseMatch();
    void Update();
    void LateUpdate();
    void FixedUpdate();
    void ResetPlay();
    void ResetPlayWork() { ++PlayWorkResets; }
    void RaiseEvent(int32_t code, bool commitNow);
    void SetMode(int32_t mode, bool applyNow);
    void BeginHalfInning(int32_t half, bool skipStart, int32_t arg);
    // The batting team's lineup and staff, then the fielding team's: every
    // player's ability block refreshed, respectively every match record's
    // season view. Players without one are skipped.
    void ForEachPlayerStatBlock();
    void ForEachPlayerRecord();
    // The same for the batting team's two lists only.
    void RefreshBattingStatBlocks();
    void RefreshBattingRecords();
    // The batter's match record points to the pitcher's as the pitcher
    // charged with him; nothing when either has no record.
    static void LinkBatterToPitcher(MatchPlayer* batter, MatchPlayer* pitcher);
    // The step answer of a network match, by the current event code.
    void StepNetwork();

    MatchTeam* get_BattingTeam() const;
    MatchTeam* get_FieldingTeam() const;
    MatchTeam* get_HomeTeam() const { return HomeTeam.Get(); }
    MatchSituation* get_Situation() const { return Situation.get(); }
    // The engine's parts; null until the sequencer starts on the match.
    MatchPlayState* get_PlayState() const;
    MatchCommands* get_Commands() const { return Commands.Get(); }
    ReactionDirector* get_Director() const { return Director.Get(); }
    CameraController* get_Camera() const { return Camera.Get(); }
    PlayLog* get_PlayLog() const { return Log.Get(); }
    PlaySyncState* get_SyncState() const { return SyncState.Get(); }
    MatchAudio* get_Audio() const { return Audio.Get(); }
    MatchHud* get_Hud() const { return Hud.Get(); }
    Ball* get_Ball() const { return BallObject; }
    UnitSlot* get_FieldSlots() const { return FieldSlots.Get(); }
    PlayEvent& get_PitchTimer() { return PitchTimer; }
    MatchIdleTimer* get_IdleTimer() const { return IdleTimer.Get(); }
    int32_t get_CurrentEvent() const { return get_CurrentEventCode(); }
    // Not a network match.
    bool get_IsOffline() const { return !get_IsNetworkMode(); }
    bool get_IsOnline() const { return get_IsNetworkMode(); }
    // Modes 2, 5 and 12.
    bool get_HasFreeCamera() const;
    // Modes 3, 6, 12 and 14.
    bool get_NoFatigue() const;
    int32_t get_CurrentEventCode() const;
    // 15 without a mode handler.
    int32_t get_Mode() const;
    bool get_IsNetworkMode() const;
    bool get_IsModeGroupA() const;
    bool get_IsModeGroupB() const;
    bool get_IsModeGroupC() const;
    bool get_IsMode11() const { return get_Mode() == 11; }
    bool get_IsMode14() const { return get_Mode() == 14; }
    int32_t get_ModeSide() const;
    bool get_IsPaused() const;
    bool get_SettingFlag4() const;
    bool get_SettingFlag5() const;

    // Current match context.
    static bool Begin(MatchRecord* record, MatchActionQueue* queue, bool light);
    static void CreateDriver(int32_t kind, bool run);
    static void RunCurrentActions();
    static void End();
    static void StartCurrent(std::function<sys::Ref<MatchPresenterState>(int32_t)> factory);
    static void UpdateCurrent();
    static void LateUpdateCurrent();
    static void FixedUpdateCurrent();
    static bool get_IsStartPending();
    static MatchState* get_Current();
    static void set_Current(MatchState* match);
    static MatchRecord* get_CurrentRecord();
    static void set_CurrentRecord(MatchRecord* record);
    static MatchDriver* get_CurrentDriver();
    static MatchNetController* get_CurrentNetController();
    static MatchActionQueue* get_CurrentActionQueue();
    static void set_CurrentActionQueue(MatchActionQueue* queue);

    // Shortcuts; those marked "null" answer without a match, every other
    // one raises NullReferenceException.
    static MatchSituation* GetCurrentSituation(); // null
    static bool HasCurrentSituation();            // never raises
    static int32_t GetCurrentRecordSubKind();     // 0 without a record
    static LineScore& GetCurrentLineScore();
    static int32_t GetCurrentAwayRuns();
    static int32_t GetCurrentHomeRuns();
    static MatchTeam* GetCurrentBattingTeam();
    static MatchTeam* GetCurrentFieldingTeam();
    static MatchTeam* GetCurrentAwayTeam();
    static MatchTeam* GetCurrentHomeTeam();
    static MatchPlayer* GetCurrentSlotPlayer(int32_t code);
    static int32_t GetCurrentMode();
    static bool GetCurrentIsNetworkMode();
    static bool GetCurrentIsNotNetworkMode() { return !GetCurrentIsNetworkMode(); }
    static bool GetCurrentIsModeGroupA();
    static bool GetCurrentIsModeGroupB();
    static void SetCurrentMode(int32_t mode, bool applyNow);
    static int32_t GetCurrentInning();
    static bool GetCurrentIsBottom();
    static int32_t GetCurrentOuts();
    static int32_t GetCurrentBalls();
    static int32_t GetCurrentStrikes();
    static bool GetCurrentBallInPlay();
    // The pitch's aim point.
    static BrumeEngine::Vector2 GetCurrentPitchSecondPoint();
    static int32_t GetCurrentPlayPhase();
    static bool GetCurrentSettingFlag3();
    static bool GetCurrentUserOption4();
    static bool GetCurrentUserOption5();
    static int32_t GetCurrentEventCode();
    static void RaiseCurrentEvent(int32_t code);
    static bool GetCurrentValue();
    static void SetCurrentValue(bool value);

    std::unique_ptr<MatchSituation> Situation;
    sys::Ref<MatchEventState> EventState;
    sys::Ref<MatchModeController> ModeController;
    sys::Ref<MatchPresenter> Presenter;
    sys::Ref<PlayState> PlayStateObject;
    sys::Ref<PlayLog> Log;
    sys::Ref<MatchCommands> Commands;
    sys::Ref<ReactionDirector> Director;
    sys::Ref<CameraController> Camera;
    sys::Ref<PlaySyncState> SyncState;
    sys::Ref<MatchAudio> Audio;
    sys::Ref<MatchHud> Hud;
    Ball* BallObject = nullptr; // borrowed: the engine owns the ball
    PlayEvent PitchTimer;
    sys::Ref<UnitSlot> FieldSlots;
    sys::Ref<MatchTeam> AwayTeam;
    sys::Ref<MatchTeam> HomeTeam;
    bool DisplaySwitch = false;
    float BlendA = 0.8f;
    float BlendB = 1.0f;
    PlayEvent Countdown;
    float Accumulated = 0.0f;
    // Its counter is reset by every raised event: the idle auto-advance
    // starts over.
    sys::Ref<MatchIdleTimer> IdleTimer;
    int32_t PlayWorkResets = 0;

private:
    static MatchState& Require();
    void ForEachPlayer(bool battingOnly, const std::function<void(MatchPlayer&)>& action);
};
} // namespace game
