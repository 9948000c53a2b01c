#pragma once
// Internal calls of BrumeEngine.Physics's 3D queries (static). Rays and hits
// cross by address in the engine's layout (Ray, RaycastHit); trigger
// interaction 0 follows the settings, 1 ignores triggers, 2 reports them.
// The physics module registers these when it starts (Runtime/Dynamics).
#include "Runtime/Export/BindingTypes.h"

struct Ray;
struct RaycastHit;

#define BRUME_PHYSICS_BINDINGS(X)                                                                                      \
    X("BrumeEngine", Physics, Query_RaycastTest_Injected,                                                              \
      "(BrumeEngine.Ray&,System.Single,System.Int32,BrumeEngine.QueryTriggerInteraction)",                             \
      bool(const ::Ray*, float, int32_t, int32_t))                                                                     \
    X("BrumeEngine", Physics, Internal_Raycast_Injected,                                                               \
      "(BrumeEngine.Ray&,System.Single,BrumeEngine.RaycastHit&,System.Int32,BrumeEngine.QueryTriggerInteraction)",     \
      bool(const ::Ray*, float, ::RaycastHit*, int32_t, int32_t))                                                      \
    X("BrumeEngine", Physics, Query_CapsuleCast_Injected,                                                              \
      "(BrumeEngine.Vector3&,BrumeEngine.Vector3&,System.Single,BrumeEngine.Vector3&,System.Single,"                   \
      "BrumeEngine.RaycastHit&,System.Int32,BrumeEngine.QueryTriggerInteraction)",                                     \
      bool(const ::Vector3f*, const ::Vector3f*, float, const ::Vector3f*, float, ::RaycastHit*, int32_t, int32_t))

BRUME_PHYSICS_BINDINGS(BRUME_BINDING_DECLARE)
