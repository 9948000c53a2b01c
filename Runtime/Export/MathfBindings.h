#pragma once
// Internal calls of BrumeEngine.Mathf (static).
#include "Runtime/Export/BindingTypes.h"

#define BRUME_MATHF_BINDINGS(X)                                                                                        \
    X("BrumeEngine", Mathf, ClosestPowerOfTwo, "(System.Int32)", int32_t(int32_t))                                     \
    X("BrumeEngine", Mathf, GammaToLinearSpace, "(System.Single)", float(float))                                       \
    X("BrumeEngine", Mathf, LinearToGammaSpace, "(System.Single)", float(float))

BRUME_MATHF_BINDINGS(BRUME_BINDING_DECLARE)
