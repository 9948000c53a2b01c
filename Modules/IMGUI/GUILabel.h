#pragma once
// Where GUI.Label ends: the text, its rectangle and its style. Nothing draws
// yet; a test can watch the labels through the observer.
#include "Modules/IMGUI/GUIStyle.h"

using GUILabelObserver = void (*)(float x, float y, float width, float height, const char* text,
                                  const GUIStyle& style);

void GUIDrawLabel(float x, float y, float width, float height, const char* text, const GUIStyle& style);
// Null removes it.
void SetGUILabelObserver(GUILabelObserver observer);
