#include "scripting-api/Core/AsyncOperation.h"

#include "Runtime/Export/MonoBehaviourBindings.h"
#include "platform/scripting-runtime/ScriptBuilder.h"
#include "platform/scripting-runtime/ScriptRuntime.h"
#include "scripting-api/Core/Bindings.h"
#include "scripting-api/Core/ListenerActions.h"

namespace BrumeEngine
{
namespace CoroutineCalls
{
BRUME_COROUTINE_BINDINGS(BRUME_SCRIPT_SLOT)
} // namespace CoroutineCalls
namespace AsyncOperationCalls
{
// Registered by the engine's asynchronous operations.
inline constinit sys::InternalCall<void(void*)> InternalDestroy{"BrumeEngine.AsyncOperation::InternalDestroy(System.IntPtr)"};
inline constinit sys::InternalCall<bool(sys::Object*)> get_isDone{"BrumeEngine.AsyncOperation::get_isDone()"};
inline constinit sys::InternalCall<float(sys::Object*)> get_progress{"BrumeEngine.AsyncOperation::get_progress()"};
} // namespace AsyncOperationCalls

AsyncOperation::~AsyncOperation()
{
    if (m_Ptr != nullptr)
        AsyncOperationCalls::InternalDestroy(m_Ptr);
}

bool AsyncOperation::get_isDone()
{
    return AsyncOperationCalls::get_isDone(this);
}

float AsyncOperation::get_progress()
{
    return AsyncOperationCalls::get_progress(this);
}

void AsyncOperation::InvokeCompletionEvent()
{
    if (!m_completeCallback)
        return;
    // Held while it runs: the callback may clear or replace the field.
    sys::Ref<sys::Delegate> callback = m_completeCallback;
    InvokeListener(callback.Get(), static_cast<sys::Object*>(this));
    m_completeCallback = nullptr;
}

// A record exists only where the engine made it, so the call is there.
Coroutine::~Coroutine()
{
    if (m_Ptr != nullptr)
        CoroutineCalls::ReleaseCoroutine(reinterpret_cast<intptr_t>(m_Ptr));
}
} // namespace BrumeEngine

using namespace BrumeEngine;
namespace
{
constexpr const char* kCoreModule = "BrumeEngine.CoreModule.dll";
}
BRUME_SCRIPT_CLASS_IMPL(AsyncOperation, kCoreModule, "BrumeEngine", [](sys::ClassBuilder<AsyncOperation>& c) {
    c.Field("m_Ptr", &AsyncOperation::m_Ptr, sys::kFieldPrivate)
        .Field("m_completeCallback", &AsyncOperation::m_completeCallback, sys::kFieldPrivate)
        .Method("get_isDone", &AsyncOperation::get_isDone)
        .Method("get_progress", &AsyncOperation::get_progress)
        .Method("InvokeCompletionEvent", &AsyncOperation::InvokeCompletionEvent);
})
BRUME_SCRIPT_CLASS_IMPL(Coroutine, kCoreModule, "BrumeEngine",
                        [](sys::ClassBuilder<Coroutine>& c) { c.Field("m_Ptr", &Coroutine::m_Ptr, sys::kFieldPrivate); })
BRUME_SCRIPT_CLASS_IMPL(CustomWaitInstruction, kCoreModule, "BrumeEngine",
                        [](sys::ClassBuilder<CustomWaitInstruction>& c) {
                            c.Implements(sys::RuntimeCorlibClass("System.Collections", "IEnumerator"))
                                .Method("MoveNext", &CustomWaitInstruction::MoveNext)
                                .Method("get_Current", &CustomWaitInstruction::get_Current)
                                .Method("Reset", &CustomWaitInstruction::Reset);
                        })
