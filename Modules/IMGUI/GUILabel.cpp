#include "Modules/IMGUI/GUILabel.h"

namespace
{
GUILabelObserver g_Observer = nullptr;
}

void GUIDrawLabel(float x, float y, float width, float height, const char* text, const GUIStyle& style)
{
    if (g_Observer != nullptr)
        g_Observer(x, y, width, height, text != nullptr ? text : "", style);
}

void SetGUILabelObserver(GUILabelObserver observer)
{
    g_Observer = observer;
}
