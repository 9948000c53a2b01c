#pragma once
// Coded actions that must run before a match can begin (loading steps of
// the match scene), run in queue order with a logged, time-stamped line per
// step. The loading screen polls the progress and the done flag.
#include <cstdint>
#include <functional>
#include <string>

#include "game/core/generic/List.h"
#include "platform/scripting-runtime/Routine.h"
#include "platform/scripting-runtime/ScriptObject.h"

namespace BrumeEngine
{
class MonoBehaviour;
}

namespace game
{
class CodedAction : public sys::Object
{
public:
    using Callback = std::function<bool()>;

    CodedAction(int32_t code, Callback callback) : Code(code), m_Callback(static_cast<Callback&&>(callback)) {}

    int32_t get_Code() const { return Code; }
    void set_Code(int32_t code) { Code = code; }
    void set_Callback(Callback callback) { m_Callback = static_cast<Callback&&>(callback); }
    // True when the action is finished; false without a callback.
    bool Invoke() const { return m_Callback ? m_Callback() : false; }

    int32_t Code;

private:
    Callback m_Callback;
};

class MatchActionQueue : public sys::Object
{
public:
    MatchActionQueue() : Actions(NewList<sys::Ref<CodedAction>>(5)) {}

    // Null is ignored.
    void Add(CodedAction* action);
    // Adds to the current match context's queue when there is one.
    static void Post(int32_t code, CodedAction::Callback callback);
    int32_t get_Count() const { return Actions->Count(); }
    void Clear() { Actions->Clear(); }
    // (done + 1) / (count + 1), clamped to 0..1.
    float GetProgress() const;
    // Every action once, in order; an action that reports false is not run
    // again. A null action raises when its turn comes.
    bool RunAll();

    static std::string TimeStamp();

    bool IsDone = false;
    sys::Ref<List<sys::Ref<CodedAction>>> Actions;
    int32_t DoneCount = 0;

protected:
    friend class CoroutineActionQueue;
    void LogStart() const;
    void LogStep(const CodedAction& action, bool result) const;
    void LogEnd() const;
};
// The same queue run as a coroutine on a host component: one action per
// frame, an action that reports false again on the next frame, so a loading
// screen can show the progress.
class CoroutineActionQueue : public MatchActionQueue
{
public:
    explicit CoroutineActionQueue(BrumeEngine::MonoBehaviour* host) : Host(host) {}

    // A new pass on the host; a null host raises.
    bool Start();
    // Empties the queue; a running pass ends at its next step.
    void Stop() { Clear(); }
    sys::Routine Pass();

    BrumeEngine::MonoBehaviour* Host; // borrowed: the loading screen's component
};
} // namespace game
