#pragma once
// The native records behind scripting GUIStyle and GUIStyleState, as far as
// the game's labels set them: the normal state's text colour, the
// alignment, the font size and the font style.
#include <cstdint>

struct GUIStyleState
{
    float textColor[4] = {0.0f, 0.0f, 0.0f, 1.0f};
};

struct GUIStyle
{
    int32_t alignment = 0; // TextAnchor: 0 upper left, 2 upper right
    int32_t fontSize = 0;
    int32_t fontStyle = 0; // FontStyle: 1 bold
    GUIStyleState normal;
};
