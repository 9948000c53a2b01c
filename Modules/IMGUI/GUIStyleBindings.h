#pragma once
// Internal calls of BrumeEngine.GUIStyle, GUIStyleState and GUI.Label. Style
// and state receivers are handles (their first field holds the native
// record; ArgumentNullException "_brume_self" when it is zero).
#include "Runtime/Export/BindingTypes.h"

#define BRUME_GUI_STYLE_BINDINGS(X)                                                                                    \
    X("BrumeEngine", GUIStyle, Internal_Create, "(BrumeEngine.GUIStyle)", void*(ScriptingObjectPtr))                    \
    X("BrumeEngine", GUIStyle, Internal_Destroy, "(System.IntPtr)", void(void*))                                       \
    X("BrumeEngine", GUIStyle, set_alignment, "(BrumeEngine.TextAnchor)", void(ScriptingObjectPtr, int32_t))           \
    X("BrumeEngine", GUIStyle, set_fontSize, "(System.Int32)", void(ScriptingObjectPtr, int32_t))                      \
    X("BrumeEngine", GUIStyle, set_fontStyle, "(BrumeEngine.FontStyle)", void(ScriptingObjectPtr, int32_t))            \
    X("BrumeEngine", GUIStyle, GetStyleStatePtr, "(System.Int32)", void*(ScriptingObjectPtr, int32_t))

#define BRUME_GUI_STYLE_STATE_BINDINGS(X)                                                                              \
    X("BrumeEngine", GUIStyleState, Init, "()", void*())                                                               \
    X("BrumeEngine", GUIStyleState, Cleanup, "()", void(ScriptingObjectPtr))                                           \
    X("BrumeEngine", GUIStyleState, set_textColor_Injected, "(BrumeEngine.Color&)",                                    \
      void(ScriptingObjectPtr, const float*))

// The content's first field is its text.
#define BRUME_GUI_BINDINGS(X)                                                                                          \
    X("BrumeEngine", GUI, DoLabel_Injected, "(BrumeEngine.Rect&,BrumeEngine.GUIContent,System.IntPtr)",                \
      void(const float*, ScriptingObjectPtr, void*))

BRUME_GUI_STYLE_BINDINGS(BRUME_BINDING_DECLARE)
BRUME_GUI_STYLE_STATE_BINDINGS(BRUME_BINDING_DECLARE)
BRUME_GUI_BINDINGS(BRUME_BINDING_DECLARE)
