#pragma once
// Internal calls of BrumeEngine.Random (static).
#include "Runtime/Export/BindingTypes.h"

#define BRUME_RANDOM_BINDINGS(X)                                                                                       \
    X("BrumeEngine", Random, GetRandomUnitCircle, "(BrumeEngine.Vector2&)", void(::Vector2f*))                           \
    X("BrumeEngine", Random, RandomRangeInt, "(System.Int32,System.Int32)", int32_t(int32_t, int32_t))                 \
    X("BrumeEngine", Random, Range, "(System.Single,System.Single)", float(float, float))                              \
    X("BrumeEngine", Random, get_value, "()", float())

BRUME_RANDOM_BINDINGS(BRUME_BINDING_DECLARE)
