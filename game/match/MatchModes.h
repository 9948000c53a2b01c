#pragma once
// The objects that drive and show a match in its mode: the mode handler
// family's root (MatchModeBase), the controller that owns the current
// handler and applies requested modes, the presentation state root and the
// presenter that switches states. Both are told every committed event.
#include <cstdint>
#include <functional>

#include "platform/scripting-runtime/ScriptObject.h"

namespace game
{
class MatchState;

class MatchModeBase : public sys::Object
{
public:
    // Makes the match the handler family's active match.
    virtual bool Begin(MatchState* match)
    {
        s_ActiveMatch = match;
        return true;
    }
    virtual void End() {}
    virtual int32_t GetMode() const { return 15; }
    virtual float GetTimeScale(int32_t) const { return 1.0f; }
    virtual void EnterEvent(int32_t) {}
    virtual void FixedUpdate(int32_t) {}
    virtual void LeaveEvent(int32_t) {}

    static MatchState* get_ActiveMatch() { return s_ActiveMatch; }
    static void set_ActiveMatch(MatchState* match) { s_ActiveMatch = match; }

private:
    static inline MatchState* s_ActiveMatch = nullptr;
};

class MatchModeController : public sys::Object
{
public:
    // Makes the handler of a mode; null for a mode without one.
    using Factory = std::function<sys::Ref<MatchModeBase>(int32_t mode)>;

    explicit MatchModeController(MatchState* owner) : Owner(owner) {}

    void Request(int32_t mode, bool applyNow, int32_t currentCode);
    void Apply();
    void FollowTarget();
    // Until the mode handlers land no mode has one (an error is logged); the
    // factory set here (tests, later the handlers) is asked first.
    sys::Ref<MatchModeBase> CreateHandler(int32_t mode);
    static void set_Factory(Factory factory) { Handlers() = static_cast<Factory&&>(factory); }

    void EnterEvent(int32_t code);
    void FixedUpdate(int32_t code);
    void LeaveEvent(int32_t code);

    MatchState* Owner; // borrowed
    sys::Ref<MatchModeBase> Handler;
    int32_t RequestedMode = 0;
    int32_t TargetMode = 0;

private:
    static Factory& Handlers();
};

class MatchPresenterState : public sys::Object
{
public:
    virtual int32_t GetId() const = 0;
    virtual bool Init() { return true; }
    virtual void Exit() {}
    virtual void EnterEvent(int32_t) {}
    virtual void Update(int32_t) {}
    virtual void LeaveEvent(int32_t) {}
    virtual void Enter(int32_t) {}
};

class MatchPresenter : public sys::Object
{
public:
    using StateFactory = std::function<sys::Ref<MatchPresenterState>(int32_t mode)>;

    bool Switch(int32_t mode, bool switchNow, int32_t eventCode);
    void EnterEvent(int32_t code);
    void Update(int32_t code);
    void LeaveEvent(int32_t code);

    StateFactory Factory;
    sys::Ref<MatchPresenterState> State;
};
} // namespace game
