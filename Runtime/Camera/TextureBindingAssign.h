#pragma once
// Stores a texture into a texture property's record; a texture whose
// dimension the property does not declare is logged and stored anyway.
#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

struct ShaderTextureValue;

// "NONE", "any", "2D", "3D", "cubemap", "texarray", "cubearray"; "Invalid"
// outside 0-6.
const char* GetTextureDimensionName(int dimension);
void AssignTextureBinding(ShaderTextureValue& record, TextureID texture, int dimension, int bindingValue, int flag,
                          int32_t propertyName);
