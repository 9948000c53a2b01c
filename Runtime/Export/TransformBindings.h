#pragma once
// Internal calls of BrumeEngine.Transform.
#include "Runtime/Export/BindingTypes.h"

#define BRUME_TRANSFORM_BINDINGS(X)                                                                                    \
    X("BrumeEngine", Transform, FindRelativeTransformWithPath, "(BrumeEngine.Transform,System.String,System.Boolean)", \
      ScriptingObjectPtr(ScriptingObjectPtr, ScriptingStringPtr, bool))                                                \
    X("BrumeEngine", Transform, GetChild, "(System.Int32)", ScriptingObjectPtr(ScriptingObjectPtr, int32_t))          \
    X("BrumeEngine", Transform, GetParent, "()", ScriptingObjectPtr(ScriptingObjectPtr))                               \
    X("BrumeEngine", Transform, GetRoot, "()", ScriptingObjectPtr(ScriptingObjectPtr))                                 \
    X("BrumeEngine", Transform, GetSiblingIndex, "()", int32_t(ScriptingObjectPtr))                                    \
    X("BrumeEngine", Transform, Internal_LookAt_Injected, "(BrumeEngine.Vector3&,BrumeEngine.Vector3&)",               \
      void(ScriptingObjectPtr, const ::Vector3f*, const ::Vector3f*))                                                      \
    X("BrumeEngine", Transform, InverseTransformPoint_Injected, "(BrumeEngine.Vector3&,BrumeEngine.Vector3&)",         \
      void(ScriptingObjectPtr, const ::Vector3f*, ::Vector3f*))                                                            \
    X("BrumeEngine", Transform, IsChildOf, "(BrumeEngine.Transform)", bool(ScriptingObjectPtr, ScriptingObjectPtr))   \
    X("BrumeEngine", Transform, SetAsFirstSibling, "()", void(ScriptingObjectPtr))                                     \
    X("BrumeEngine", Transform, SetAsLastSibling, "()", void(ScriptingObjectPtr))                                      \
    X("BrumeEngine", Transform, SetParent, "(BrumeEngine.Transform,System.Boolean)",                                   \
      bool(ScriptingObjectPtr, ScriptingObjectPtr, bool))                                                              \
    X("BrumeEngine", Transform, SetSiblingIndex, "(System.Int32)", void(ScriptingObjectPtr, int32_t))                  \
    X("BrumeEngine", Transform, TransformDirection_Injected, "(BrumeEngine.Vector3&,BrumeEngine.Vector3&)",            \
      void(ScriptingObjectPtr, const ::Vector3f*, ::Vector3f*))                                                            \
    X("BrumeEngine", Transform, TransformPoint_Injected, "(BrumeEngine.Vector3&,BrumeEngine.Vector3&)",                \
      void(ScriptingObjectPtr, const ::Vector3f*, ::Vector3f*))                                                            \
    X("BrumeEngine", Transform, get_childCount, "()", int32_t(ScriptingObjectPtr))                                     \
    X("BrumeEngine", Transform, get_localPosition_Injected, "(BrumeEngine.Vector3&)", void(ScriptingObjectPtr, ::Vector3f*)) \
    X("BrumeEngine", Transform, get_localRotation_Injected, "(BrumeEngine.Quaternion&)",                               \
      void(ScriptingObjectPtr, ::Quaternionf*))                                                                          \
    X("BrumeEngine", Transform, get_localScale_Injected, "(BrumeEngine.Vector3&)", void(ScriptingObjectPtr, ::Vector3f*)) \
    X("BrumeEngine", Transform, get_localToWorldMatrix_Injected, "(BrumeEngine.Matrix4x4&)",                           \
      void(ScriptingObjectPtr, ::Matrix4x4f*))                                                                           \
    X("BrumeEngine", Transform, get_lossyScale_Injected, "(BrumeEngine.Vector3&)", void(ScriptingObjectPtr, ::Vector3f*)) \
    X("BrumeEngine", Transform, get_position_Injected, "(BrumeEngine.Vector3&)", void(ScriptingObjectPtr, ::Vector3f*))  \
    X("BrumeEngine", Transform, get_rotation_Injected, "(BrumeEngine.Quaternion&)", void(ScriptingObjectPtr, ::Quaternionf*)) \
    X("BrumeEngine", Transform, get_worldToLocalMatrix_Injected, "(BrumeEngine.Matrix4x4&)",                           \
      void(ScriptingObjectPtr, ::Matrix4x4f*))                                                                           \
    X("BrumeEngine", Transform, set_localPosition_Injected, "(BrumeEngine.Vector3&)",                                  \
      void(ScriptingObjectPtr, const ::Vector3f*))                                                                       \
    X("BrumeEngine", Transform, set_localRotation_Injected, "(BrumeEngine.Quaternion&)",                               \
      void(ScriptingObjectPtr, const ::Quaternionf*))                                                                    \
    X("BrumeEngine", Transform, set_localScale_Injected, "(BrumeEngine.Vector3&)",                                     \
      void(ScriptingObjectPtr, const ::Vector3f*))                                                                       \
    X("BrumeEngine", Transform, set_position_Injected, "(BrumeEngine.Vector3&)", void(ScriptingObjectPtr, const ::Vector3f*)) \
    X("BrumeEngine", Transform, set_rotation_Injected, "(BrumeEngine.Quaternion&)",                                    \
      void(ScriptingObjectPtr, const ::Quaternionf*))

BRUME_TRANSFORM_BINDINGS(BRUME_BINDING_DECLARE)
