#pragma once
// The base of every game script component: delayed and repeating calls of
// its own methods by name, coroutines and the argument checks that decide
// which exception a script sees. The native side is MonoBehaviourBindings.
#include <cstdint>

#include "scripting-api/Core/AsyncOperation.h"
#include "scripting-api/Core/GameObject.h"
#include "scripting-api/Core/ScriptableObject.h"

namespace BrumeEngine
{
class MonoBehaviour : public Behaviour
{
    BRUME_SCRIPT_CLASS(MonoBehaviour, Behaviour)
public:
    void Invoke(sys::String* methodName, float time);
    // BrumeException for a repeat rate that is neither 0 nor above 1e-5.
    void InvokeRepeating(sys::String* methodName, float time, float repeatRate);
    static void InvokeDelayed(MonoBehaviour* self, sys::String* methodName, float time, float repeatRate);
    void CancelInvoke();
    void CancelInvoke(sys::String* methodName);
    bool IsInvoking();
    bool IsInvoking(sys::String* methodName);
    static void Internal_CancelInvokeAll(MonoBehaviour* self);
    static bool Internal_IsInvokingAll(MonoBehaviour* self);
    static void CancelInvoke(MonoBehaviour* self, sys::String* methodName);
    static bool IsInvoking(MonoBehaviour* self, sys::String* methodName);

    // NullReferenceException for a null or empty name, ArgumentException
    // when this is no script component; null when the engine did not start it.
    Coroutine* StartCoroutine(sys::String* methodName);
    Coroutine* StartCoroutine(sys::String* methodName, sys::Object* value);
    // NullReferenceException for a null routine, then the receiver check.
    Coroutine* StartCoroutine(sys::Object* routine);
    Coroutine* StartCoroutine_Auto(sys::Object* routine) { return StartCoroutine(routine); }
    void StopCoroutine(sys::Object* routine);
    void StopCoroutine(Coroutine* routine);
    // By name, unchecked.
    void StopCoroutine(sys::String* methodName);
    void StopAllCoroutines();
    Coroutine* StartCoroutineManaged(sys::String* methodName, sys::Object* value);
    Coroutine* StartCoroutineManaged2(sys::Object* enumerator);
    void StopCoroutineManaged(Coroutine* routine);
    void StopCoroutineFromEnumeratorManaged(sys::Object* routine);

    static bool IsObjectMonoBehaviour(Object* obj);
    bool get_useGUILayout();
    void set_useGUILayout(bool value);
    sys::String* GetScriptClassName();
    // Debug::Write of the message.
    static void Print(sys::Object* message);

    // C++ convenience: UTF-8 names.
    void Invoke(const char* methodName, float time) { Invoke(sys::String::NewUTF8(methodName), time); }
    void InvokeRepeating(const char* methodName, float time, float repeatRate)
    {
        InvokeRepeating(sys::String::NewUTF8(methodName), time, repeatRate);
    }
    void CancelInvoke(const char* methodName) { CancelInvoke(sys::String::NewUTF8(methodName)); }
    bool IsInvoking(const char* methodName) { return IsInvoking(sys::String::NewUTF8(methodName)); }
    Coroutine* StartCoroutine(const char* methodName) { return StartCoroutine(sys::String::NewUTF8(methodName)); }
    void StopCoroutine(const char* methodName) { StopCoroutine(sys::String::NewUTF8(methodName)); }
};
} // namespace BrumeEngine
