#pragma once
// Internal calls of BrumeEngine.Quaternion (static).
#include "Runtime/Export/BindingTypes.h"

#define BRUME_QUATERNION_BINDINGS(X)                                                                                   \
    X("BrumeEngine", Quaternion, AngleAxis_Injected, "(System.Single,BrumeEngine.Vector3&,BrumeEngine.Quaternion&)",   \
      void(float, const ::Vector3f*, ::Quaternionf*))                                                                      \
    X("BrumeEngine", Quaternion, Internal_FromEulerRad_Injected, "(BrumeEngine.Vector3&,BrumeEngine.Quaternion&)",     \
      void(const ::Vector3f*, ::Quaternionf*))                                                                             \
    X("BrumeEngine", Quaternion, Internal_ToEulerRad_Injected, "(BrumeEngine.Quaternion&,BrumeEngine.Vector3&)",       \
      void(const ::Quaternionf*, ::Vector3f*))                                                                             \
    X("BrumeEngine", Quaternion, Inverse_Injected, "(BrumeEngine.Quaternion&,BrumeEngine.Quaternion&)",                \
      void(const ::Quaternionf*, ::Quaternionf*))                                                                          \
    X("BrumeEngine", Quaternion, Lerp_Injected,                                                                        \
      "(BrumeEngine.Quaternion&,BrumeEngine.Quaternion&,System.Single,BrumeEngine.Quaternion&)",                       \
      void(const ::Quaternionf*, const ::Quaternionf*, float, ::Quaternionf*))                                               \
    X("BrumeEngine", Quaternion, LookRotation_Injected,                                                                \
      "(BrumeEngine.Vector3&,BrumeEngine.Vector3&,BrumeEngine.Quaternion&)",                                           \
      void(const ::Vector3f*, const ::Vector3f*, ::Quaternionf*))                                                            \
    X("BrumeEngine", Quaternion, Slerp_Injected,                                                                       \
      "(BrumeEngine.Quaternion&,BrumeEngine.Quaternion&,System.Single,BrumeEngine.Quaternion&)",                       \
      void(const ::Quaternionf*, const ::Quaternionf*, float, ::Quaternionf*))

BRUME_QUATERNION_BINDINGS(BRUME_BINDING_DECLARE)
