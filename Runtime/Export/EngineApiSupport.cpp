// The engine support operations behind the application, gradient, culling
// group and playable bindings: the log-callback bridge to the scripting
// side, gradient keys and evaluation, culling-group disposal and the
// playable handle check.
#include "Runtime/Export/EngineApiSupport.h"

#include "Runtime/Camera/CullingGroup.h"
#include "Runtime/Export/BindingsUtility.h"
#include "Runtime/Export/CullingGroupBindings.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "platform/scripting-runtime/ScriptCorlib.h"

// --- application ----------------------------------------------------------------------------

void ApplicationLogCallback(const LogEntry& entry, LogType type, bool mainThread)
{
    if (GetMonoManagerPtr() == nullptr || !ScriptingIsThreadAttached())
        return;
    ScriptingMethodPtr method = GetCoreScriptingClasses().Application_CallLogCallback;
    if (method == nullptr)
        return;
    ScriptingInvocation invocation;
    invocation.InitWithMethod(method);
    invocation.AddString(entry.message);
    invocation.AddString(entry.stackTrace);
    invocation.AddInt(static_cast<int32_t>(type));
    invocation.AddBoolean(mainThread);
    invocation.logException = false;
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
    // Logged without the callback flag, so it does not come back here.
    if (exception != nullptr)
        ScriptingLogException(exception, 0, nullptr, false);
}

void Application_Bindings::SetLogCallbackDefined(bool defined)
{
    auto& list = GetGlobalCallbacks().logMessage;
    if (defined)
    {
        if (!list.Contains(ApplicationLogCallback))
            list.Register(ApplicationLogCallback);
    }
    else
    {
        list.Unregister(ApplicationLogCallback);
    }
}

// --- gradients --------------------------------------------------------------------------------

Gradient* Gradient_Bindings::Init()
{
    return new Gradient();
}

void Gradient_Bindings::Cleanup(Gradient* gradient)
{
    delete gradient;
}

ColorRGBAf Gradient_Bindings::Evaluate(const Gradient& gradient, float time)
{
    return gradient.Evaluate(time < 0.0f ? 0.0f : (time > 1.0f ? 1.0f : time));
}

void Gradient_Bindings::SetColorKeys(Gradient& gradient, ScriptingArrayPtr keys)
{
    if (keys == nullptr)
    {
        LOG_ERROR("SetKeys: Invalid input ColorKey array");
        return;
    }
    const uintptr_t count = ScriptingArrayLength(keys);
    if (count > static_cast<uintptr_t>(Gradient::kMaxKeys))
    {
        LOG_ERROR("Max number of color keys is %d (given %d)", Gradient::kMaxKeys, static_cast<int>(count));
        return;
    }
    GradientColorKey copied[Gradient::kMaxKeys];
    for (uintptr_t i = 0; i < count; ++i)
        copied[i] = *static_cast<const GradientColorKey*>(ScriptingArrayElementAddress(keys, i, sizeof(GradientColorKey)));
    gradient.SetColorKeys(copied, static_cast<int>(count));
}

// --- culling groups ------------------------------------------------------------------------

void CullingGroup_Bindings::Dispose(CullingGroup* group)
{
    if (group == nullptr)
        return;
    group->Destroy();
    delete group;
}

// Finalizers run at the runtime's safe points on the main thread, never
// during a culling pass.
void CullingGroup_Bindings::FinalizerFailure(CullingGroup* group)
{
    LOG_ERROR("Culling group was not disposed. You have to call Dispose explicitly from the main thread. This will "
              "likely result in a crash.");
    Dispose(group);
}

void CullingGroup_DisposeInternal(ScriptingObjectPtr self)
{
    CullingGroup_Bindings::Dispose(static_cast<CullingGroup*>(bindings::RequireHandle(self)));
}

void CullingGroup_FinalizerFailure(ScriptingObjectPtr self)
{
    CullingGroup_Bindings::FinalizerFailure(static_cast<CullingGroup*>(bindings::RequireHandle(self)));
}

// --- playables --------------------------------------------------------------------------------

bool PlayableHandleCheck(const PlayableHandle& handle, bool allowNull)
{
    const bool current = handle.node != nullptr && handle.node->version == (handle.version & ~1u);
    if (current)
        return true;
    const PlayableHandle& none = PlayableHandle::Null();
    if (handle.node != none.node || handle.version != none.version)
        ScriptingRaiseException(ScriptingCreateArgumentException(
            "%s", "The Playable is invalid. It has either been Disposed or was never created."));
    if (!allowNull)
        ScriptingRaiseException(ScriptingCreateException("System", "ArgumentNullException", "%s", "The Playable is null."));
    return true;
}
