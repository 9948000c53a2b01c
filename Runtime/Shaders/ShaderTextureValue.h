#pragma once
// The texture record a property sheet stores per texture property (36 bytes),
// also the form of the default texture records.
#include <cstdint>

struct ShaderTextureValue
{
    int32_t textureID = 0;         // bound texture, 0 none
    int32_t dimension = 0;         // of the bound texture
    int32_t declaredDimension = 1; // of the property; 1 any
    int32_t vrUsage = 0;
    int32_t multisampled = 0;      // 1: bound as a multisampled texture
    int32_t defaultName = -1;      // property name of the default texture
    // Companion vectors (_ST, _TexelSize, _HDR) relative to the vector section.
    int32_t scaleOffsetIndex = -1;
    int32_t texelSizeIndex = -1;
    int32_t hdrIndex = -1;
};
static_assert(sizeof(ShaderTextureValue) == 36, "texture records are nine 32-bit fields");
