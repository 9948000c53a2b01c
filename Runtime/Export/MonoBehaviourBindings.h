#pragma once
// Internal calls of BrumeEngine.MonoBehaviour and BrumeEngine.Coroutine.
#include "Runtime/Export/BindingTypes.h"

#define BRUME_COROUTINE_BINDINGS(X)                                                                                    \
    X("BrumeEngine", Coroutine, ReleaseCoroutine, "(System.IntPtr)", void(intptr_t))

#define BRUME_MONO_BEHAVIOUR_BINDINGS(X)                                                                               \
    X("BrumeEngine", MonoBehaviour, CancelInvoke, "(BrumeEngine.MonoBehaviour,System.String)",                         \
      void(ScriptingObjectPtr, ScriptingStringPtr))                                                                    \
    X("BrumeEngine", MonoBehaviour, GetScriptClassName, "()", ScriptingStringPtr(ScriptingObjectPtr))                  \
    X("BrumeEngine", MonoBehaviour, Internal_CancelInvokeAll, "(BrumeEngine.MonoBehaviour)", void(ScriptingObjectPtr)) \
    X("BrumeEngine", MonoBehaviour, Internal_IsInvokingAll, "(BrumeEngine.MonoBehaviour)", bool(ScriptingObjectPtr))   \
    X("BrumeEngine", MonoBehaviour, InvokeDelayed, "(BrumeEngine.MonoBehaviour,System.String,System.Single,System.Single)", \
      void(ScriptingObjectPtr, ScriptingStringPtr, float, float))                                                      \
    X("BrumeEngine", MonoBehaviour, IsInvoking, "(BrumeEngine.MonoBehaviour,System.String)",                           \
      bool(ScriptingObjectPtr, ScriptingStringPtr))                                                                    \
    X("BrumeEngine", MonoBehaviour, IsObjectMonoBehaviour, "(BrumeEngine.Object)", bool(ScriptingObjectPtr))           \
    X("BrumeEngine", MonoBehaviour, StartCoroutineManaged, "(System.String,System.Object)",                            \
      ScriptingObjectPtr(ScriptingObjectPtr, ScriptingStringPtr, ScriptingObjectPtr))                                  \
    X("BrumeEngine", MonoBehaviour, StartCoroutineManaged2, "(System.Collections.IEnumerator)",                        \
      ScriptingObjectPtr(ScriptingObjectPtr, ScriptingObjectPtr))                                                      \
    X("BrumeEngine", MonoBehaviour, StopAllCoroutines, "()", void(ScriptingObjectPtr))                                 \
    X("BrumeEngine", MonoBehaviour, StopCoroutine, "(System.String)", void(ScriptingObjectPtr, ScriptingStringPtr))    \
    X("BrumeEngine", MonoBehaviour, StopCoroutineFromEnumeratorManaged, "(System.Collections.IEnumerator)",            \
      void(ScriptingObjectPtr, ScriptingObjectPtr))                                                                    \
    X("BrumeEngine", MonoBehaviour, StopCoroutineManaged, "(BrumeEngine.Coroutine)",                                   \
      void(ScriptingObjectPtr, ScriptingObjectPtr))                                                                    \
    X("BrumeEngine", MonoBehaviour, get_useGUILayout, "()", bool(ScriptingObjectPtr))                                  \
    X("BrumeEngine", MonoBehaviour, set_useGUILayout, "(System.Boolean)", void(ScriptingObjectPtr, bool))

BRUME_COROUTINE_BINDINGS(BRUME_BINDING_DECLARE)
BRUME_MONO_BEHAVIOUR_BINDINGS(BRUME_BINDING_DECLARE)
