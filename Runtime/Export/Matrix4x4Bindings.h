#pragma once
// Internal calls of BrumeEngine.Matrix4x4 (static).
#include "Runtime/Export/BindingTypes.h"

#define BRUME_MATRIX4X4_BINDINGS(X)                                                                                    \
    X("BrumeEngine", Matrix4x4, DecomposeProjection_Injected, "(BrumeEngine.Matrix4x4&,BrumeEngine.FrustumPlanes&)",   \
      void(const ::Matrix4x4f*, ::FrustumPlanes*))                                                                         \
    X("BrumeEngine", Matrix4x4, Frustum_Injected,                                                                      \
      "(System.Single,System.Single,System.Single,System.Single,System.Single,System.Single,BrumeEngine.Matrix4x4&)",  \
      void(float, float, float, float, float, float, ::Matrix4x4f*))                                                     \
    X("BrumeEngine", Matrix4x4, Inverse_Injected, "(BrumeEngine.Matrix4x4&,BrumeEngine.Matrix4x4&)",                   \
      void(const ::Matrix4x4f*, ::Matrix4x4f*))                                                                            \
    X("BrumeEngine", Matrix4x4, Ortho_Injected,                                                                        \
      "(System.Single,System.Single,System.Single,System.Single,System.Single,System.Single,BrumeEngine.Matrix4x4&)",  \
      void(float, float, float, float, float, float, ::Matrix4x4f*))                                                     \
    X("BrumeEngine", Matrix4x4, TRS_Injected,                                                                          \
      "(BrumeEngine.Vector3&,BrumeEngine.Quaternion&,BrumeEngine.Vector3&,BrumeEngine.Matrix4x4&)",                    \
      void(const ::Vector3f*, const ::Quaternionf*, const ::Vector3f*, ::Matrix4x4f*))

BRUME_MATRIX4X4_BINDINGS(BRUME_BINDING_DECLARE)
