#pragma once

// Sparse textures: storage reserved in tiles that are committed one by one.

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

struct SparseTileSizeGLES
{
    int width;
    int height;
};

// {1, 1} when the driver refuses the size (nothing is registered).
SparseTileSizeGLES CreateSparseTextureGLES(TextureID texture, int width, int height, uint32_t format, int mipCount);
bool DestroySparseTextureGLES(TextureID texture);
// Commits (with data) or releases (without) one tile of a mip level; data
// smaller than the tile's texels is refused.
void UpdateSparseTextureTileGLES(TextureID texture, int tileX, int tileY, int mip, const void* data,
                                 uint64_t dataSize);
