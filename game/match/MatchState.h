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
#include <vector>

#include "game/match/MatchSituation.h"
#include "game/data/PlayEvent.h"
#include "platform/scripting-runtime/ScriptObject.h"

namespace game
{
class Ball;
class CameraController;
class FlowSupport;
class MatchExtraList;
class MatchFlow;
class MatchRecordKeeper;
class MatchScore;
class MatchSync;
class MissionList;
class ModelCamera;
class OverlayDriver;
class PlayWork;
class PlayerModel;
class TeamCounters;
struct AtBatRecord;
struct PitchHistoryEntry;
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
    // Every mode change; a light match has no play work object.
    void ResetPlayWork();
    void RaiseEvent(int32_t code, bool commitNow);
    void SetMode(int32_t mode, bool applyNow);
    void BeginHalfInning(int32_t half, bool skipStart, int32_t arg);
    // The batting team's lineup and staff, then the fielding team's: every
    // player's ability block refreshed, respectively every match record's
    // season view. Players without one are skipped.
    void ForEachPlayerStatBlock();
    void ForEachPlayerRecord();
    // The batting order and staff of both teams put back in order: the
    // player whose order is i at index i (a pitching change swaps orders
    // without moving the staff); players without a free place of their
    // own keep their relative order in the places left.
    void SortPlayerLists();
    // The same for the batting team's two lists only.
    void RefreshBattingStatBlocks();
    void RefreshBattingRecords();
    // The batter's match record points to the pitcher's as the pitcher
    // charged with him; nothing when either has no record.
    static void LinkBatterToPitcher(MatchPlayer* batter, MatchPlayer* pitcher);
    // The step answer of a network match, by the current event code.
    void StepNetwork();
    // The flow's step holders move to the step with the current event.
    void SetFlowStep(int32_t step, bool flag);

    MatchTeam* get_BattingTeam() const;
    MatchTeam* get_FieldingTeam() const;
    MatchTeam* get_HomeTeam() const { return HomeTeam.Get(); }
    MatchTeam* get_AwayTeam() const { return AwayTeam.Get(); }
    MatchEventState* get_EventState() const { return EventState.Get(); }
    MatchModeController* get_ModeController() const { return ModeController.Get(); }
    MatchPresenter* get_Presenter() const { return Presenter.Get(); }
    PlayWork* get_PlayWork() const { return Work.Get(); }
    TeamCounters* get_TeamCounters() const { return Counters.Get(); }
    MatchExtraList* get_ExtraList() const { return Extras.Get(); }
    OverlayDriver* get_OverlayDriver() const { return Overlay.Get(); }
    PlayerModel* get_PlayerModel() const { return Model.Get(); }
    ModelCamera* get_ModelCamera() const { return ModelCameraObject.Get(); }
    FlowSupport* get_FlowSupport() const { return Support.Get(); }
    PlayEvent& get_Countdown() { return Countdown; }
    bool get_DisplaySwitch() const { return DisplaySwitch; }
    // The match camera manager of the current match; null without one.
    static CameraController* get_CameraManager();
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
    MatchFlow* get_Flow() const { return Flow.Get(); }
    MatchRecordKeeper* get_RecordKeeper() const { return RecordKeeper.Get(); }
    // Only for matches that report to the server (kinds 2 and 3).
    MatchSync* get_Sync() const { return Sync.Get(); }
    MissionList* get_Missions() const { return Missions.Get(); }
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
    // The situation's rule flags and the engine flag after them.
    bool get_RuleFlag1() const;
    bool get_RuleFlag2() const;
    bool get_EngineFlag() const;
    bool get_SettingFlag2() const;
    bool get_SettingFlag3() const;
    bool get_SettingFlag4() const;
    bool get_SettingFlag5() const;
    // The game speed (key 7), the match option flag 8 and the record-screen
    // switch (key 62), forwarded as they are.
    int32_t get_SettingA() const;
    int32_t get_SettingB() const;
    int32_t get_SettingC() const;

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
    static MatchFlow* GetCurrentFlow(); // null
    // The network step in a network mode, else the local one.
    static void StepCurrentFlow();
    static void CallCurrentFlow(int32_t a, int32_t b);
    // Nothing without a match or a sound manager.
    static void PlayCurrentSound(int32_t id);
    static PlayLog* GetCurrentPlayLog();
    static int32_t GetCurrentSettingA();
    static int32_t GetCurrentSettingB();
    static int32_t GetCurrentSettingC();
    static AtBatRecord* SetCurrentAtBatPoint(float x, float y);
    static AtBatRecord* SetCurrentAtBatSecondPoint(float x, float y);
    static int32_t GetCurrentAtBatValueA();
    static int32_t GetCurrentAtBatValueB();
    static float GetCurrentAtBatFloat();
    static int32_t GetCurrentAtBatInt();
    static int32_t GetCurrentFieldValue1();
    static bool GetCurrentFieldFlag();
    static bool GetCurrentFieldValue2();
    static std::vector<PitchHistoryEntry>& GetCurrentSituationList();
    // The ball's mode, world position, pitch point (z 0) and the end of arc
    // index of its path; defined with the ball.
    static int32_t GetCurrentBallKind();
    static BrumeEngine::Vector3 GetCurrentBallPosition();
    static BrumeEngine::Vector3 GetCurrentBallPoint();
    static BrumeEngine::Vector3 GetCurrentBallPathPoint(int32_t index);
    // The score of the competition match in progress: by the game mode, the
    // mode-11 item's level entry (null without one) or the mode-10 match
    // info's record; null in every other mode. Needs no match.
    static MatchScore* GetCurrentScoreRecord();
    // With the graphics quality choice at 2: the shadow distance, or back to
    // the engine's own (read on first use) for 0 or less.
    static void SetShadowDistance(float distance);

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
    sys::Ref<MatchFlow> Flow;
    sys::Ref<PlayWork> Work;
    sys::Ref<MatchRecordKeeper> RecordKeeper;
    sys::Ref<MatchSync> Sync;
    sys::Ref<MissionList> Missions;
    sys::Ref<TeamCounters> Counters;
    sys::Ref<MatchExtraList> Extras;
    sys::Ref<OverlayDriver> Overlay;
    sys::Ref<PlayerModel> Model;
    sys::Ref<ModelCamera> ModelCameraObject;
    sys::Ref<FlowSupport> Support;

private:
    static MatchState& Require();
    sys::Ref<sys::Object> m_FieldSide; // the engine's side of the field relay
    void ForEachPlayer(bool battingOnly, const std::function<void(MatchPlayer&)>& action);
};
} // namespace game
