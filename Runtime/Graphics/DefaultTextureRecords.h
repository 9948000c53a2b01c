#pragma once
// The default texture of each texture dimension (0 none, 1 any, 2 2D, 3 3D,
// 4 cube, 5 2D array, 6 cube array), bound when a shader samples a property
// without a usable texture, and one common fallback record. Empty until the
// generated textures fill them.
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Shaders/ShaderTextureValue.h"

constexpr int kTextureDimensionCount = 7;

// 0 when the dimension has no default texture or lies outside 0-6.
TextureID GetDefaultTextureID(int dimension);
// The common record when common is set, else the record of the dimension
// (an empty record outside 0-6).
const ShaderTextureValue& GetDefaultTextureRecord(int dimension, bool common);

// Written by the generated textures only.
void SetDefaultTextureID(int dimension, TextureID texture);
// Stores identifier, dimension, binding value and flag as the texture binding
// assignment does.
void SetDefaultTextureRecord(int dimension, TextureID texture, int textureDimension, int bindingValue, int flag);
void SetCommonDefaultTextureRecord(TextureID texture, int textureDimension, int bindingValue, int flag);
// Clears the default textures and the seven records; the common record keeps
// its value.
void ResetDefaultTextures();
