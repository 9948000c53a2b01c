#pragma once
// The match's command hub: the player's in-match commands (pause, timeout,
// substitutions, formation, camera, pitch, pickoff, bunt, swing, runner
// orders, throw requests, intentional walk) applied to the match and, online,
// passed to the network controller; and a notification bus the match screens
// subscribe to. Main thread only.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/scripting-runtime/ScriptObject.h"

namespace game
{
class Ball;
class MatchNetController;
class MatchPlayer;
class MatchPlayState;
class MatchSituation;
class MatchState;
class MatchTeam;
class UnitSlot;

class MatchCommands : public sys::Object
{
public:
    using Values = std::vector<sys::Ref<sys::Object>>;
    using Handler = std::function<void(const Values&)>;
    // A subscriber's handle: the same handle is registered once per name.
    using HandlerId = int32_t;

    explicit MatchCommands(MatchState* match) : Match(match) {}

    void ClearSubscriptions() { m_Bus.clear(); }
    // A handler already registered under the name is registered once.
    void Subscribe(const std::string& name, HandlerId id, Handler handler);
    // Drops the name with all its handlers.
    void Unsubscribe(const std::string& name) { m_Bus.erase(name); }
    // Calls a snapshot of the name's handlers: a handler that subscribes or
    // unsubscribes does not change this call.
    void Notify(const std::string& name, const Values& values);
    int32_t CountHandlers(const std::string& name) const;

    // Notifications the engine sends.
    void NotifyAtBatResult(int32_t result, MatchPlayer* player);
    void NotifyCount() { Notify("CountChanged", {}); }
    // Kind 0 and kind 1 of the player action notification.
    void NotifyPlayerAction(MatchPlayer* player, bool flag);
    void NotifyPlayerActionB(MatchPlayer* player, bool flag);

    MatchSituation* get_Situation() const;
    MatchPlayState* get_PlayState() const;
    MatchTeam* get_FieldingTeam() const;
    MatchTeam* get_BattingTeam() const;
    UnitSlot* get_FieldSlots() const;
    MatchNetController* get_NetController() const;
    Ball* get_Ball() const;

    void SetPaused(bool on);
    void CallTimeout();
    void CancelTimeout();
    void RequestTimeout();
    void ApplySubstitutions(int32_t changes);
    void SetFormation(int32_t id);
    void RefreshPitchPlan();
    void CycleCameraView();
    void ToggleSetting2();
    void ThrowPitch();
    void SelectPitch(int32_t slot, int32_t intent, bool confirm, float x, float y);
    void OrderPickoff(int32_t kind);
    void Bunt(int32_t kind);
    void CancelBunt();
    void Swing(bool force);
    void OrderRunner(int32_t base, bool flag);
    void OrderAllRunners(bool flag);
    void SetRunnerGo(int32_t slot, bool go);
    void SetPitchFlag();
    void ConfirmPitch();
    void RequestThrowTarget(int32_t kind);
    void ThrowAheadOfLeadRunner();
    void IntentionalWalk();

    // The match flow's transitions by match mode (1-6; other modes nothing).
    void ApplyModeStart();
    void ApplyModeAdvance();
    void ApplyModeEnd();
    // The current mode into both fields of the mode controller.
    void SetModeValues();

    int32_t get_State() const { return State; }
    void set_State(int32_t value) { State = value; }
    bool get_IsState2() const { return State == 2; }

    MatchState* Match; // borrowed: the match owns its hub
    int32_t State = 0;
    // Runner orders given (base, flag), for the field simulation to take.
    std::vector<std::pair<int32_t, bool>> RunnerOrders;

private:
    struct Subscriber
    {
        HandlerId id;
        Handler handler;
    };
    std::map<std::string, std::vector<Subscriber>> m_Bus;
};
} // namespace game
