#pragma once
// Internal calls of BrumeEngine.Application (static).
#include "Runtime/Export/BindingTypes.h"

#define BRUME_APPLICATION_BINDINGS(X)                                                                                  \
    X("BrumeEngine", Application, CancelQuit, "()", void())                                                            \
    X("BrumeEngine", Application, get_dataPath, "()", ScriptingStringPtr())                                            \
    X("BrumeEngine", Application, get_internetReachability, "()", int32_t())                                           \
    X("BrumeEngine", Application, get_isPlaying, "()", bool())                                                         \
    X("BrumeEngine", Application, get_persistentDataPath, "()", ScriptingStringPtr())                                  \
    X("BrumeEngine", Application, get_platform, "()", int32_t())                                                       \
    X("BrumeEngine", Application, get_streamingAssetsPath, "()", ScriptingStringPtr())                                 \
    X("BrumeEngine", Application, get_systemLanguage, "()", int32_t())                                                 \
    X("BrumeEngine", Application, get_version, "()", ScriptingStringPtr())                                             \
    X("BrumeEngine", Application, Quit, "()", void())                                                                  \
    X("BrumeEngine", Application, set_targetFrameRate, "(System.Int32)", void(int32_t))                                \
    X("BrumeEngine", Application, SetLogCallbackDefined, "(System.Boolean)", void(bool))

BRUME_APPLICATION_BINDINGS(BRUME_BINDING_DECLARE)

// The platform code get_platform answers on every device.
constexpr int32_t kRuntimePlatformIPhone = 8;
