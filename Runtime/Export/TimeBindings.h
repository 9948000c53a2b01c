#pragma once
// Internal calls of BrumeEngine.Time (static).
#include "Runtime/Export/BindingTypes.h"

#define BRUME_TIME_BINDINGS(X)                                                                                         \
    X("BrumeEngine", Time, get_deltaTime, "()", float())                                                               \
    X("BrumeEngine", Time, get_fixedDeltaTime, "()", float())                                                          \
    X("BrumeEngine", Time, get_fixedTime, "()", float())                                                               \
    X("BrumeEngine", Time, get_frameCount, "()", int32_t())                                                            \
    X("BrumeEngine", Time, get_realtimeSinceStartup, "()", float())                                                    \
    X("BrumeEngine", Time, get_renderedFrameCount, "()", int32_t())                                                    \
    X("BrumeEngine", Time, get_smoothDeltaTime, "()", float())                                                         \
    X("BrumeEngine", Time, get_time, "()", float())                                                                    \
    X("BrumeEngine", Time, get_timeScale, "()", float())                                                               \
    X("BrumeEngine", Time, get_timeSinceLevelLoad, "()", float())                                                      \
    X("BrumeEngine", Time, get_unscaledDeltaTime, "()", float())                                                       \
    X("BrumeEngine", Time, get_unscaledTime, "()", float())                                                            \
    X("BrumeEngine", Time, set_timeScale, "(System.Single)", void(float))

BRUME_TIME_BINDINGS(BRUME_BINDING_DECLARE)
