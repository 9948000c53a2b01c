#pragma once
// Internal calls of BrumeEngine.Object.
#include "Runtime/Export/BindingTypes.h"

#define BRUME_OBJECT_BINDINGS(X)                                                                                       \
    X("BrumeEngine", Object, Destroy, "(BrumeEngine.Object,System.Single)", void(ScriptingObjectPtr, float))           \
    X("BrumeEngine", Object, DestroyImmediate, "(BrumeEngine.Object,System.Boolean)", void(ScriptingObjectPtr, bool))  \
    X("BrumeEngine", Object, DontDestroyOnLoad, "(BrumeEngine.Object)", void(ScriptingObjectPtr))                      \
    X("BrumeEngine", Object, FindObjectFromInstanceID, "(System.Int32)", ScriptingObjectPtr(int32_t))                  \
    X("BrumeEngine", Object, FindObjectsOfType, "(System.Type)", ScriptingArrayPtr(ScriptingObjectPtr))                \
    X("BrumeEngine", Object, GetName, "(BrumeEngine.Object)", ScriptingStringPtr(ScriptingObjectPtr))                  \
    X("BrumeEngine", Object, GetOffsetOfInstanceIDInCPlusPlusObject, "()", int32_t())                                  \
    X("BrumeEngine", Object, Internal_CloneSingle, "(BrumeEngine.Object)", ScriptingObjectPtr(ScriptingObjectPtr))     \
    X("BrumeEngine", Object, Internal_CloneSingleWithParent,                                                           \
      "(BrumeEngine.Object,BrumeEngine.Transform,System.Boolean)",                                                     \
      ScriptingObjectPtr(ScriptingObjectPtr, ScriptingObjectPtr, bool))                                                \
    X("BrumeEngine", Object, Internal_InstantiateSingle_Injected,                                                      \
      "(BrumeEngine.Object,BrumeEngine.Vector3&,BrumeEngine.Quaternion&)",                                             \
      ScriptingObjectPtr(ScriptingObjectPtr, const ::Vector3f*, const ::Quaternionf*))                                     \
    X("BrumeEngine", Object, SetName, "(BrumeEngine.Object,System.String)",                                            \
      void(ScriptingObjectPtr, ScriptingStringPtr))                                                                    \
    X("BrumeEngine", Object, ToString, "(BrumeEngine.Object)", ScriptingStringPtr(ScriptingObjectPtr))                 \
    X("BrumeEngine", Object, set_hideFlags, "(BrumeEngine.HideFlags)", void(ScriptingObjectPtr, int32_t))

BRUME_OBJECT_BINDINGS(BRUME_BINDING_DECLARE)
