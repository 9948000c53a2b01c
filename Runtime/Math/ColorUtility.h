#pragma once
#include "Runtime/Containers/ContainersFwd.h"
#include "Runtime/Math/ColorRGBA32.h"
#include "Runtime/Math/ColorRGBAf.h"

enum ColorSpace
{
    kUninitializedColorSpace = -1, // no player settings loaded
    kGammaColorSpace = 0,
    kLinearColorSpace = 1,
};

// The project's colour space from the player settings, or -1 before they load.
int PlayerSettingsActiveColorSpace();
// The player settings answer the question while their class is registered
// (null: no settings, -1), so that maths needs no settings class.
typedef int (*ActiveColorSpaceQuery)();
void SetActiveColorSpaceQuery(ActiveColorSpaceQuery query);

// One channel from gamma to linear space and back (sRGB curve below 1, a
// 2.2 power above; 1 maps to exactly 1).
float GammaToLinearSpace(float value);
float LinearToGammaSpace(float value);

// RGB tint (alpha 1) of a colour temperature in kelvin; clamped to
// 1000-40000 K.
ColorRGBAf CorrelatedColorTemperatureToRGB(float kelvin);

// "#" and 3, 4, 6 or 8 hex digits (RGB, RGBA, RRGGBB, RRGGBBAA), or one of the
// colour names ("red", "cyan", ...; case ignored). out is first set to opaque
// white and stays so when the text is not a colour.
bool ParseHtmlColor(const core::string& text, ColorRGBA32& out);
