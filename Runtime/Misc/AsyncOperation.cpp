#include "Runtime/Misc/AsyncOperation.h"

#include <stdexcept>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Utilities/RuntimeInitCallbacks.h"

namespace
{
ScriptingMethodPtr g_CompletionEventMethod = nullptr;

Object* LiveObject(int32_t instanceID)
{
    ObjectRegistry* registry = instanceID != 0 ? ObjectRegistry::Get() : nullptr;
    return registry != nullptr ? registry->Find(instanceID) : nullptr;
}

AsyncOperation& NativeOf(ScriptingObjectPtr self)
{
    void* native = ScriptingObjectGetCachedPtr(self);
    if (native == nullptr)
        ScriptingRaiseArgumentNullException("_brume_self");
    return *static_cast<AsyncOperation*>(native);
}

void RegisterBindings(void*)
{
    ScriptingRegisterInternalCall("BrumeEngine.AsyncOperation::get_isDone",
                                  reinterpret_cast<const void*>(&AsyncOperation_Get_isDone));
    ScriptingRegisterInternalCall("BrumeEngine.AsyncOperation::get_progress",
                                  reinterpret_cast<const void*>(&AsyncOperation_Get_progress));
    ScriptingRegisterInternalCall("BrumeEngine.AsyncOperation::InternalDestroy",
                                  reinterpret_cast<const void*>(&AsyncOperation_InternalDestroy));
}

RuntimeInitCallbacks::StaticRegistration g_Bindings(RegisterBindings, nullptr, 0);
}

AsyncOperation::AsyncOperation(MemLabelId label) : ThreadSharedObject(label) {}

AsyncOperation::~AsyncOperation()
{
    m_ScriptingObject.Release();
}

void AsyncOperation::SetCompletionCallback(CompletionCallback callback, Object* target, void* userData,
                                           CompletionCleanup cleanup)
{
    m_CallbackTarget = target != nullptr ? target->GetInstanceID() : 0;
    m_CompletionCallback = callback;
    m_CompletionCleanup = cleanup;
    m_CompletionUserData = userData;
}

void AsyncOperation::CancelCompletionCallback()
{
    if (m_CompletionCallback == nullptr)
        return;
    if (m_CompletionCleanup != nullptr)
        m_CompletionCleanup(m_CompletionUserData);
    SetCompletionCallback(nullptr, nullptr, nullptr, nullptr);
}

void AsyncOperation::BindScriptingObject(ScriptingObjectPtr wrapper)
{
    m_ScriptingObject.AcquireStrong(wrapper);
}

void AsyncOperation::InvokeCompletion()
{
    if (m_CompletionCallback != nullptr)
    {
        // A destroyed target (the script that waited) is no error: its
        // callback is skipped, the clean-up still runs.
        if (Object* target = LiveObject(m_CallbackTarget))
            m_CompletionCallback(target, m_CompletionUserData);
        if (m_CompletionCleanup != nullptr)
            m_CompletionCleanup(m_CompletionUserData);
        m_CompletionCallback = nullptr;
    }
    if (!m_ScriptingObject.HasHandle())
        return;
    ScriptingObjectPtr wrapper = m_ScriptingObject.Resolve();
    ScriptingMethodPtr completion = g_CompletionEventMethod;
    if (completion == nullptr && GameManagerTable::Has(kScriptingManagerSlot))
        completion = GetCoreScriptingClasses().AsyncOperation_InvokeCompletionEvent;
    if (wrapper != nullptr && completion != nullptr)
        ScriptingInvokeWithoutArguments(wrapper, completion);
    // From here on only scripts keep the wrapper alive.
    m_ScriptingObject.Release();
}

void SetAsyncOperationCompletionEventMethod(ScriptingMethodPtr method)
{
    g_CompletionEventMethod = method;
}

bool AsyncOperation_Get_isDone(ScriptingObjectPtr self)
{
    return NativeOf(self).IsDone();
}

float AsyncOperation_Get_progress(ScriptingObjectPtr self)
{
    return NativeOf(self).GetProgress();
}

void AsyncOperation_InternalDestroy(AsyncOperation* operation)
{
    if (operation == nullptr)
        return;
    operation->ReleaseScriptingObject();
    operation->Release();
}
