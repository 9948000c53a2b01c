#pragma once
// Internal calls of BrumeEngine.RectTransform.
#include "Runtime/Export/BindingTypes.h"

#define BRUME_RECT_TRANSFORM_BINDINGS(X)                                                                               \
    X("BrumeEngine", RectTransform, get_anchorMax_Injected, "(BrumeEngine.Vector2&)", void(ScriptingObjectPtr, ::Vector2f*)) \
    X("BrumeEngine", RectTransform, get_anchorMin_Injected, "(BrumeEngine.Vector2&)", void(ScriptingObjectPtr, ::Vector2f*)) \
    X("BrumeEngine", RectTransform, get_anchoredPosition_Injected, "(BrumeEngine.Vector2&)",                           \
      void(ScriptingObjectPtr, ::Vector2f*))                                                                             \
    X("BrumeEngine", RectTransform, get_pivot_Injected, "(BrumeEngine.Vector2&)", void(ScriptingObjectPtr, ::Vector2f*)) \
    X("BrumeEngine", RectTransform, get_rect_Injected, "(BrumeEngine.Rect&)", void(ScriptingObjectPtr, float*))        \
    X("BrumeEngine", RectTransform, get_sizeDelta_Injected, "(BrumeEngine.Vector2&)", void(ScriptingObjectPtr, ::Vector2f*)) \
    X("BrumeEngine", RectTransform, set_anchorMax_Injected, "(BrumeEngine.Vector2&)",                                  \
      void(ScriptingObjectPtr, const ::Vector2f*))                                                                       \
    X("BrumeEngine", RectTransform, set_anchorMin_Injected, "(BrumeEngine.Vector2&)",                                  \
      void(ScriptingObjectPtr, const ::Vector2f*))                                                                       \
    X("BrumeEngine", RectTransform, set_anchoredPosition_Injected, "(BrumeEngine.Vector2&)",                           \
      void(ScriptingObjectPtr, const ::Vector2f*))                                                                       \
    X("BrumeEngine", RectTransform, set_pivot_Injected, "(BrumeEngine.Vector2&)", void(ScriptingObjectPtr, const ::Vector2f*)) \
    X("BrumeEngine", RectTransform, set_sizeDelta_Injected, "(BrumeEngine.Vector2&)",                                  \
      void(ScriptingObjectPtr, const ::Vector2f*))

BRUME_RECT_TRANSFORM_BINDINGS(BRUME_BINDING_DECLARE)
