#pragma once
// The four-float vector with which shaders expand textures stored in an
// encoded high-dynamic-range form, by the texture's usage mode
// (m_LightmapFormat).
#include "Runtime/Math/Vector4f.h"

Vector4f GetTextureDecodeValues(int usageMode, bool linear);
// The same scaled by an intensity; gammaIntensity converts the intensity to
// linear space first.
Vector4f GetTextureDecodeValuesWithIntensity(int usageMode, bool linear, bool gammaIntensity, float intensity);
