// Native wrappers of BrumeEngine.MonoBehaviour and BrumeEngine.Coroutine: the
// component check and the method name; the script component, its coroutines
// and its delayed calls do the work. A null method name names no method:
// nothing starts, is invoked or cancelled.
#include "Runtime/Export/MonoBehaviourBindings.h"

#include "Runtime/Export/BindingsUtility.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoBehaviour.h"

using bindings::Require;

namespace
{
MonoBehaviour& Self(ScriptingObjectPtr self)
{
    return *Require<MonoBehaviour>(self);
}
} // namespace

void Coroutine_ReleaseCoroutine(intptr_t coroutine)
{
    CoroutineCleanupCoroutineGC(reinterpret_cast<NativeCoroutine*>(coroutine));
}

ScriptingObjectPtr MonoBehaviour_StartCoroutineManaged(ScriptingObjectPtr self, ScriptingStringPtr methodName,
                                                       ScriptingObjectPtr value)
{
    MonoBehaviour& behaviour = Self(self);
    bindings::StringMarshaller name(methodName);
    return behaviour.StartCoroutineByName(name.CString(), value);
}

ScriptingObjectPtr MonoBehaviour_StartCoroutineManaged2(ScriptingObjectPtr self, ScriptingObjectPtr enumerator)
{
    return Self(self).StartCoroutineFromEnumerator(enumerator);
}

void MonoBehaviour_StopCoroutine(ScriptingObjectPtr self, ScriptingStringPtr methodName)
{
    MonoBehaviour& behaviour = Self(self);
    bindings::StringMarshaller name(methodName);
    behaviour.StopCoroutineByName(name.CString());
}

void MonoBehaviour_StopCoroutineManaged(ScriptingObjectPtr self, ScriptingObjectPtr routine)
{
    MonoBehaviour& behaviour = Self(self);
    if (NativeCoroutine* coroutine = routine != nullptr ? NativeCoroutine::FromScriptingHandle(routine) : nullptr)
        behaviour.StopCoroutineByHandle(coroutine);
}

void MonoBehaviour_StopCoroutineFromEnumeratorManaged(ScriptingObjectPtr self, ScriptingObjectPtr routine)
{
    MonoBehaviour& behaviour = Self(self);
    if (routine != nullptr)
        behaviour.StopCoroutineFromEnumerator(routine);
}

void MonoBehaviour_StopAllCoroutines(ScriptingObjectPtr self)
{
    Self(self).StopAllCoroutines();
}

void MonoBehaviour_InvokeDelayed(ScriptingObjectPtr self, ScriptingStringPtr methodName, float time, float repeatRate)
{
    MonoBehaviour& behaviour = Self(self);
    bindings::StringMarshaller name(methodName);
    if (name.IsNull())
        return;
    InvokeDelayed(behaviour, name.CString(), time, repeatRate);
}

void MonoBehaviour_CancelInvoke(ScriptingObjectPtr self, ScriptingStringPtr methodName)
{
    MonoBehaviour& behaviour = Self(self);
    bindings::StringMarshaller name(methodName);
    CancelInvoke(behaviour, name.CString());
}

void MonoBehaviour_Internal_CancelInvokeAll(ScriptingObjectPtr self)
{
    CancelInvoke(Self(self));
}

bool MonoBehaviour_IsInvoking(ScriptingObjectPtr self, ScriptingStringPtr methodName)
{
    MonoBehaviour& behaviour = Self(self);
    bindings::StringMarshaller name(methodName);
    return IsInvoking(behaviour, name.CString());
}

bool MonoBehaviour_Internal_IsInvokingAll(ScriptingObjectPtr self)
{
    return IsInvoking(Self(self));
}

bool MonoBehaviour_get_useGUILayout(ScriptingObjectPtr self)
{
    return Self(self).GetUseGUILayout();
}

void MonoBehaviour_set_useGUILayout(ScriptingObjectPtr self, bool value)
{
    Self(self).SetUseGUILayout(value);
}

ScriptingStringPtr MonoBehaviour_GetScriptClassName(ScriptingObjectPtr self)
{
    return bindings::StringResult(Self(self).GetScriptClassName());
}

bool MonoBehaviour_IsObjectMonoBehaviour(ScriptingObjectPtr object)
{
    return IsObjectMonoBehaviour(Require<Object>(object));
}
