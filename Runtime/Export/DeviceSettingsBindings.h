#pragma once
// Internal calls of the device settings the game sets at start and from its
// settings screen: BrumeEngine.Graphics (tier), Handheld, PlayerPrefs,
// QualitySettings, Screen and Cursor (all static), and the key presses the
// game's developer keys read (Input).
#include "Runtime/Export/BindingTypes.h"

#define BRUME_GRAPHICS_BINDINGS(X)                                                                                     \
    X("BrumeEngine", Graphics, get_activeTier, "()", int32_t())                                                        \
    X("BrumeEngine", Graphics, set_activeTier, "(BrumeEngine.Rendering.GraphicsTier)", void(int32_t))

// 0 none, 1 locked, 2 confined: the mode scripts asked for.
#define BRUME_CURSOR_BINDINGS(X) X("BrumeEngine", Cursor, get_lockState, "()", int32_t())

#define BRUME_HANDHELD_BINDINGS(X) X("BrumeEngine", Handheld, Vibrate, "()", void())

#define BRUME_INPUT_BINDINGS(X) X("BrumeEngine", Input, GetKeyDownInt, "(System.Int32)", bool(int32_t))

#define BRUME_PLAYER_PREFS_BINDINGS(X)                                                                                 \
    X("BrumeEngine", PlayerPrefs, DeleteKey, "(System.String)", void(ScriptingStringPtr))                              \
    X("BrumeEngine", PlayerPrefs, GetFloat, "(System.String,System.Single)", float(ScriptingStringPtr, float))         \
    X("BrumeEngine", PlayerPrefs, GetInt, "(System.String,System.Int32)", int32_t(ScriptingStringPtr, int32_t))        \
    X("BrumeEngine", PlayerPrefs, GetString, "(System.String,System.String)",                                          \
      ScriptingStringPtr(ScriptingStringPtr, ScriptingStringPtr))                                                      \
    X("BrumeEngine", PlayerPrefs, HasKey, "(System.String)", bool(ScriptingStringPtr))                                 \
    X("BrumeEngine", PlayerPrefs, Save, "()", void())                                                                  \
    X("BrumeEngine", PlayerPrefs, TrySetFloat, "(System.String,System.Single)", bool(ScriptingStringPtr, float))       \
    X("BrumeEngine", PlayerPrefs, TrySetInt, "(System.String,System.Int32)", bool(ScriptingStringPtr, int32_t))        \
    X("BrumeEngine", PlayerPrefs, TrySetSetString, "(System.String,System.String)",                                    \
      bool(ScriptingStringPtr, ScriptingStringPtr))

#define BRUME_QUALITY_SETTINGS_BINDINGS(X)                                                                             \
    X("BrumeEngine", QualitySettings, get_shadowDistance, "()", float())                                               \
    X("BrumeEngine", QualitySettings, GetQualityLevel, "()", int32_t())                                                \
    X("BrumeEngine", QualitySettings, set_shadowDistance, "(System.Single)", void(float))                              \
    X("BrumeEngine", QualitySettings, SetQualityLevel, "(System.Int32,System.Boolean)", void(int32_t, bool))

// Rect crosses as its four floats: x, y, width, height.
#define BRUME_SCREEN_BINDINGS(X)                                                                                       \
    X("BrumeEngine", Screen, get_currentResolution_Injected, "(BrumeEngine.Resolution&)", void(::ScreenResolution*))   \
    X("BrumeEngine", Screen, get_dpi, "()", float())                                                                   \
    X("BrumeEngine", Screen, get_height, "()", int32_t())                                                              \
    X("BrumeEngine", Screen, get_safeArea_Injected, "(BrumeEngine.Rect&)", void(float*))                               \
    X("BrumeEngine", Screen, get_sleepTimeout, "()", int32_t())                                                        \
    X("BrumeEngine", Screen, get_width, "()", int32_t())                                                               \
    X("BrumeEngine", Screen, GetScreenOrientation, "()", int32_t())                                                    \
    X("BrumeEngine", Screen, RequestOrientation, "(BrumeEngine.ScreenOrientation)", void(int32_t))                     \
    X("BrumeEngine", Screen, set_sleepTimeout, "(System.Int32)", void(int32_t))                                        \
    X("BrumeEngine", Screen, SetOrientationEnabled, "(BrumeEngine.EnabledOrientation,System.Boolean)",                 \
      void(int32_t, bool))                                                                                             \
    X("BrumeEngine", Screen, SetResolution, "(System.Int32,System.Int32,BrumeEngine.FullScreenMode,System.Int32)",     \
      void(int32_t, int32_t, int32_t, int32_t))

BRUME_CURSOR_BINDINGS(BRUME_BINDING_DECLARE)
BRUME_GRAPHICS_BINDINGS(BRUME_BINDING_DECLARE)
BRUME_HANDHELD_BINDINGS(BRUME_BINDING_DECLARE)
BRUME_INPUT_BINDINGS(BRUME_BINDING_DECLARE)
BRUME_PLAYER_PREFS_BINDINGS(BRUME_BINDING_DECLARE)
BRUME_QUALITY_SETTINGS_BINDINGS(BRUME_BINDING_DECLARE)
BRUME_SCREEN_BINDINGS(BRUME_BINDING_DECLARE)
