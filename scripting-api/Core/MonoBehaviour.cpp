#include "scripting-api/Core/MonoBehaviour.h"

#include "Runtime/Export/MonoBehaviourBindings.h"
#include "platform/scripting-runtime/ScriptBuilder.h"
#include "scripting-api/Core/Bindings.h"
#include "scripting-api/Core/Debug.h"

namespace BrumeEngine
{
namespace MonoBehaviourCalls
{
BRUME_MONO_BEHAVIOUR_BINDINGS(BRUME_SCRIPT_SLOT)
} // namespace MonoBehaviourCalls

namespace
{
constexpr const char* kRepeatRateMessage = "Invoke repeat rate has to be larger than 0.00001F";
constexpr const char* kMethodNameMessage = "methodName is null or empty";
constexpr const char* kRoutineMessage = "routine is null";
constexpr const char* kReceiverMessage = "Coroutines can only be stopped or started on a MonoBehaviour";

[[noreturn]] void RaiseNullReference(const char* message)
{
    sys::RaiseNew("System", "NullReferenceException", message);
}

void CheckReceiver(MonoBehaviour* self)
{
    if (!MonoBehaviour::IsObjectMonoBehaviour(self))
        RaiseArgumentException(kReceiverMessage);
}

void CheckRoutine(sys::Object* routine, MonoBehaviour* self)
{
    if (routine == nullptr)
        RaiseNullReference(kRoutineMessage);
    CheckReceiver(self);
}
} // namespace

void MonoBehaviour::Invoke(sys::String* methodName, float time)
{
    InvokeDelayed(this, methodName, time, 0.0f);
}

void MonoBehaviour::InvokeRepeating(sys::String* methodName, float time, float repeatRate)
{
    // NaN and negative rates fail both tests.
    if (!(repeatRate > 0.00001f || repeatRate == 0.0f))
        RaiseBrumeException(kRepeatRateMessage);
    InvokeDelayed(this, methodName, time, repeatRate);
}

void MonoBehaviour::InvokeDelayed(MonoBehaviour* self, sys::String* methodName, float time, float repeatRate)
{
    MonoBehaviourCalls::InvokeDelayed(self, methodName, time, repeatRate);
}

void MonoBehaviour::CancelInvoke()
{
    Internal_CancelInvokeAll(this);
}

void MonoBehaviour::CancelInvoke(sys::String* methodName)
{
    CancelInvoke(this, methodName);
}

bool MonoBehaviour::IsInvoking()
{
    return Internal_IsInvokingAll(this);
}

bool MonoBehaviour::IsInvoking(sys::String* methodName)
{
    return IsInvoking(this, methodName);
}

void MonoBehaviour::Internal_CancelInvokeAll(MonoBehaviour* self)
{
    MonoBehaviourCalls::Internal_CancelInvokeAll(self);
}

bool MonoBehaviour::Internal_IsInvokingAll(MonoBehaviour* self)
{
    return MonoBehaviourCalls::Internal_IsInvokingAll(self);
}

void MonoBehaviour::CancelInvoke(MonoBehaviour* self, sys::String* methodName)
{
    MonoBehaviourCalls::CancelInvoke(self, methodName);
}

bool MonoBehaviour::IsInvoking(MonoBehaviour* self, sys::String* methodName)
{
    return MonoBehaviourCalls::IsInvoking(self, methodName);
}

Coroutine* MonoBehaviour::StartCoroutine(sys::String* methodName)
{
    return StartCoroutine(methodName, nullptr);
}

Coroutine* MonoBehaviour::StartCoroutine(sys::String* methodName, sys::Object* value)
{
    if (methodName == nullptr || methodName->Length() == 0)
        RaiseNullReference(kMethodNameMessage);
    CheckReceiver(this);
    return StartCoroutineManaged(methodName, value);
}

Coroutine* MonoBehaviour::StartCoroutine(sys::Object* routine)
{
    CheckRoutine(routine, this);
    return StartCoroutineManaged2(routine);
}

void MonoBehaviour::StopCoroutine(sys::Object* routine)
{
    CheckRoutine(routine, this);
    StopCoroutineFromEnumeratorManaged(routine);
}

void MonoBehaviour::StopCoroutine(Coroutine* routine)
{
    CheckRoutine(routine, this);
    StopCoroutineManaged(routine);
}

void MonoBehaviour::StopCoroutine(sys::String* methodName)
{
    MonoBehaviourCalls::StopCoroutine(this, methodName);
}

void MonoBehaviour::StopAllCoroutines()
{
    MonoBehaviourCalls::StopAllCoroutines(this);
}

Coroutine* MonoBehaviour::StartCoroutineManaged(sys::String* methodName, sys::Object* value)
{
    return static_cast<Coroutine*>(MonoBehaviourCalls::StartCoroutineManaged(this, methodName, value));
}

Coroutine* MonoBehaviour::StartCoroutineManaged2(sys::Object* enumerator)
{
    return static_cast<Coroutine*>(MonoBehaviourCalls::StartCoroutineManaged2(this, enumerator));
}

void MonoBehaviour::StopCoroutineManaged(Coroutine* routine)
{
    MonoBehaviourCalls::StopCoroutineManaged(this, routine);
}

void MonoBehaviour::StopCoroutineFromEnumeratorManaged(sys::Object* routine)
{
    MonoBehaviourCalls::StopCoroutineFromEnumeratorManaged(this, routine);
}

bool MonoBehaviour::IsObjectMonoBehaviour(Object* obj)
{
    return MonoBehaviourCalls::IsObjectMonoBehaviour(obj);
}

bool MonoBehaviour::get_useGUILayout()
{
    return MonoBehaviourCalls::get_useGUILayout(this);
}

void MonoBehaviour::set_useGUILayout(bool value)
{
    MonoBehaviourCalls::set_useGUILayout(this, value);
}

sys::String* MonoBehaviour::GetScriptClassName()
{
    return MonoBehaviourCalls::GetScriptClassName(this);
}

void MonoBehaviour::Print(sys::Object* message)
{
    Debug::Write(message);
}
} // namespace BrumeEngine

using namespace BrumeEngine;
BRUME_SCRIPT_CLASS_IMPL(MonoBehaviour, "BrumeEngine.CoreModule.dll", "BrumeEngine",
                        [](sys::ClassBuilder<MonoBehaviour>&) {})
