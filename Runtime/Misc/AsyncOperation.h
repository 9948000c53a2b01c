#pragma once
// Work that runs over several frames and that scripts hold, poll and wait
// on: scene loads and unloads, unused-asset unloading, asset-bundle loads.
// Any thread may AddRef and Release an operation; completion, the bindings
// and the scripting handle belong to the main thread.
//
// Creating one for a script: make the native operation (its one reference
// belongs to the managed wrapper), make the wrapper holding the native
// pointer, BindScriptingObject, then hand the operation to its executor,
// which AddRefs it while queued or running. The executor publishes the done
// state behind a full barrier, calls InvokeCompletion, then Releases.
#include <cstdint>

#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "Runtime/Threads/ThreadSharedObject.h"

class Object;

class AsyncOperation : public ThreadSharedObject
{
public:
    typedef void (*CompletionCallback)(Object* target, void* userData);
    typedef void (*CompletionCleanup)(void* userData);

    explicit AsyncOperation(MemLabelId label);

    virtual bool IsDone() = 0;
    // 0 to 1; 1 once done.
    virtual float GetProgress() = 0;
    virtual int32_t GetPriority() { return 0; }
    virtual void SetPriority(int32_t) {}
    virtual bool GetAllowSceneActivation() { return true; }
    virtual void SetAllowSceneActivation(bool) {}
    // Once per operation, main thread: the callback (only while its target
    // lives), its clean-up (always), then the managed completion event; the
    // scripting handle is released, so a second call does nothing.
    virtual void InvokeCompletion();

    // All null detaches. The caller (the coroutine service) checks
    // HasCompletionCallback first: a stored callback is overwritten.
    void SetCompletionCallback(CompletionCallback callback, Object* target, void* userData, CompletionCleanup cleanup);
    bool HasCompletionCallback() const { return m_CompletionCallback != nullptr; }
    // For work dropped before it ran: the clean-up alone, then detached.
    void CancelCompletionCallback();

    // Strong handle on the managed wrapper, taken once after it is made.
    void BindScriptingObject(ScriptingObjectPtr wrapper);
    void ReleaseScriptingObject() { m_ScriptingObject.Release(); }
    const ScriptingGCHandle& GetScriptingObject() const { return m_ScriptingObject; }

protected:
    ~AsyncOperation() override;

private:
    CompletionCallback m_CompletionCallback = nullptr;
    CompletionCleanup m_CompletionCleanup = nullptr;
    void* m_CompletionUserData = nullptr;
    int32_t m_CallbackTarget = 0;
    ScriptingGCHandle m_ScriptingObject;
};

// Overrides the managed class's "InvokeCompletionEvent" (no arguments); with
// none set, the core module's class table gives it while a script manager
// exists, and without either the completion step fires no managed event.
void SetAsyncOperationCompletionEventMethod(ScriptingMethodPtr method);

// Native sides of the managed class's internal calls, registered as
// "BrumeEngine.AsyncOperation::get_isDone", "::get_progress" and
// "::InternalDestroy" at runtime start. The first two raise
// ArgumentNullException ("_brume_self") for a null wrapper or a
// wrapper without a native pointer.
bool AsyncOperation_Get_isDone(ScriptingObjectPtr self);
float AsyncOperation_Get_progress(ScriptingObjectPtr self);
// The wrapper's finaliser: drops the handle and the wrapper's reference.
void AsyncOperation_InternalDestroy(AsyncOperation* operation);
