#pragma once
// GUI.Label with a GUIStyle made on the spot: the text, its rectangle and the
// style's alignment, font size, colour and font style. Nothing draws yet;
// a test can watch the labels through the observer.
#include <cstdint>

struct GUILabelStyle
{
    int32_t alignment = 0; // 0 upper left, 2 upper right
    int32_t fontSize = 0;
    float color[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    int32_t fontStyle = 0; // 1 bold
};

using GUILabelObserver = void (*)(float x, float y, float width, float height, const char* text,
                                  const GUILabelStyle& style);

void GUIDrawLabel(float x, float y, float width, float height, const char* text, const GUILabelStyle& style);
// Null removes it.
void SetGUILabelObserver(GUILabelObserver observer);
