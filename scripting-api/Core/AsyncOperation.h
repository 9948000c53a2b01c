#pragma once
// What a coroutine can wait on besides time: an AsyncOperation (a native
// load or unload, done when the engine says so), a Coroutine (another running
// coroutine) and a CustomWaitInstruction (a script condition polled each
// frame). The handles keep their native record in the first field and give
// it back when they go.
#include "platform/scripting-runtime/Delegate.h"
#include "platform/scripting-runtime/ScriptCorlib.h"
#include "scripting-api/Core/YieldInstructions.h"

namespace BrumeEngine
{
class AsyncOperation : public YieldInstruction
{
    BRUME_SCRIPT_CLASS(AsyncOperation, YieldInstruction)
public:
    // Drops the native operation's reference held for the wrapper.
    ~AsyncOperation() override;
    bool get_isDone();
    float get_progress();
    // Called by the engine when the operation completes: runs the completion
    // callback with the operation, then clears it, so it runs once. A
    // callback that raises stays set.
    void InvokeCompletionEvent();

    void* m_Ptr = nullptr; // the native operation
    // One-argument callback taking the operation; absent unless set.
    sys::Ref<sys::Delegate> m_completeCallback;
};

class Coroutine : public YieldInstruction
{
    BRUME_SCRIPT_CLASS(Coroutine, YieldInstruction)
public:
    // Releases the native record with the scripting handle.
    ~Coroutine() override;
    void* m_Ptr = nullptr; // the native coroutine record
};

// A script wait: the runner polls MoveNext once a frame (as a nested
// enumerator yielding null) until get_stillWaiting answers false.
class CustomWaitInstruction : public sys::Object
{
    BRUME_SCRIPT_CLASS(CustomWaitInstruction, sys::Object)
public:
    virtual bool get_stillWaiting() = 0;
    bool MoveNext() { return get_stillWaiting(); }
    sys::Object* get_Current() const { return nullptr; }
    void Reset() {}
};
} // namespace BrumeEngine
