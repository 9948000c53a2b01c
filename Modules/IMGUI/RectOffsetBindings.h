#pragma once
// Internal calls of BrumeEngine.RectOffset. The receiver is a handle: its
// first field holds the native record (ArgumentNullException "_brume_self"
// when it is zero).
#include "Runtime/Export/BindingTypes.h"

#define BRUME_RECT_OFFSET_BINDINGS(X)                                                                                  \
    X("BrumeEngine", RectOffset, InternalCreate, "()", void*())                                                        \
    X("BrumeEngine", RectOffset, InternalDestroy, "(System.IntPtr)", void(void*))                                      \
    X("BrumeEngine", RectOffset, get_bottom, "()", int32_t(ScriptingObjectPtr))                                        \
    X("BrumeEngine", RectOffset, get_horizontal, "()", int32_t(ScriptingObjectPtr))                                    \
    X("BrumeEngine", RectOffset, get_left, "()", int32_t(ScriptingObjectPtr))                                          \
    X("BrumeEngine", RectOffset, get_right, "()", int32_t(ScriptingObjectPtr))                                         \
    X("BrumeEngine", RectOffset, get_top, "()", int32_t(ScriptingObjectPtr))                                           \
    X("BrumeEngine", RectOffset, get_vertical, "()", int32_t(ScriptingObjectPtr))                                      \
    X("BrumeEngine", RectOffset, set_bottom, "(System.Int32)", void(ScriptingObjectPtr, int32_t))                      \
    X("BrumeEngine", RectOffset, set_left, "(System.Int32)", void(ScriptingObjectPtr, int32_t))                        \
    X("BrumeEngine", RectOffset, set_right, "(System.Int32)", void(ScriptingObjectPtr, int32_t))                       \
    X("BrumeEngine", RectOffset, set_top, "(System.Int32)", void(ScriptingObjectPtr, int32_t))

BRUME_RECT_OFFSET_BINDINGS(BRUME_BINDING_DECLARE)

// Registers the immediate-mode GUI module's internal calls.
void RegisterIMGUIBindings();
