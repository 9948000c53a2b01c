#include "game/match/MatchModes.h"

#include "game/core/base/GameLog.h"
#include "game/match/MatchState.h"
#include "game/match/MatchSync.h"
#include "platform/scripting-runtime/ScriptCorlib.h"

namespace game
{
MatchModeController::Factory& MatchModeController::Handlers()
{
    static Factory factory;
    return factory;
}

void MatchModeController::Request(int32_t mode, bool applyNow, int32_t currentCode)
{
    RequestedMode = mode;
    TargetMode = mode;
    if (!applyNow)
        return;
    Apply();
    if (Handler != nullptr)
        Handler->EnterEvent(currentCode);
}

void MatchModeController::Apply()
{
    if (Handler != nullptr && Handler->GetMode() == RequestedMode)
        return;
    if (RequestedMode == 0)
        return;
    sys::Ref<MatchModeBase> made = CreateHandler(RequestedMode);
    if (made == nullptr)
        return;
    if (Handler != nullptr)
        Handler->End();
    Handler = made;
    Handler->Begin(Owner);
    if (Owner != nullptr)
        Owner->ResetPlayWork();
    // The hooks depend on the mode.
    MatchSync::InstallHooks();
}

void MatchModeController::FollowTarget()
{
    if ((Handler == nullptr || Handler->GetMode() != TargetMode) && TargetMode != 0)
        RequestedMode = TargetMode;
}

sys::Ref<MatchModeBase> MatchModeController::CreateHandler(int32_t mode)
{
    sys::Ref<MatchModeBase> handler;
    if (Handlers())
        handler = Handlers()(mode);
    if (handler == nullptr)
        GameLog::ErrorFormat("No mode handler for mode {0}.", {sys::Box<int32_t>(mode)});
    return handler;
}

void MatchModeController::EnterEvent(int32_t code)
{
    if (Handler != nullptr)
        Handler->EnterEvent(code);
}

void MatchModeController::FixedUpdate(int32_t code)
{
    if (Handler != nullptr)
        Handler->FixedUpdate(code);
}

void MatchModeController::LeaveEvent(int32_t code)
{
    if (Handler != nullptr)
        Handler->LeaveEvent(code);
}

bool MatchPresenter::Switch(int32_t mode, bool switchNow, int32_t eventCode)
{
    if (State != nullptr)
    {
        if (State->GetId() == mode || !switchNow)
            return false;
        State->Exit();
        State = nullptr;
    }
    if (!Factory)
        return false;
    State = Factory(mode);
    if (State == nullptr)
        return false;
    if (!State->Init())
        return false;
    State->Enter(State->GetId());
    if (switchNow)
        State->EnterEvent(eventCode);
    return true;
}

void MatchPresenter::EnterEvent(int32_t code)
{
    if (State != nullptr)
        State->EnterEvent(code);
}

void MatchPresenter::Update(int32_t code)
{
    if (State != nullptr)
        State->Update(code);
}

void MatchPresenter::LeaveEvent(int32_t code)
{
    if (State != nullptr)
        State->LeaveEvent(code);
}
} // namespace game
