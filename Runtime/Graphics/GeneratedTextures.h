#pragma once
// The small textures the engine computes once per run (constant colours, a
// flat normal map, random rotations, ramps, a halo, the light attenuation
// ramp, a lighting table, dither masks, cubes and one default texture per
// texture dimension), published in the device's builtin texture slots and
// the default texture records.
#include <cstdint>
#include <functional>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class Texture;
class Texture2D;
class Cubemap;

// Needs the graphics device; does nothing once created or without a device.
void InitializeGeneratedTextures();
// Forgets the textures (the object model destroys them) and resets the
// default texture records.
void CleanupGeneratedTextures();

Texture2D* GetWhiteTexture();
Texture2D* GetBlackTexture();
Texture2D* GetAttenuationTexture();
Texture2D* GetHaloTexture();
Cubemap* GetBlackCubeTexture();
TextureID GetBlackTextureID();
TextureID GetBlackCubeTextureID();
// The texture of a builtin slot name ("white", "_DitherMaskLOD"...): for
// tests and tools.
Texture* GetGeneratedTexture(const char* name);

// Called for every pixel of the top image, rows outer.
typedef std::function<void(uint8_t* pixel, int x, int y, int width, int height)> GeneratedPixelFunction;
Texture2D* CreateGeneratedTexture2D(const char* name, int width, int height, int32_t format,
                                    const GeneratedPixelFunction& pixel, int colorSpace, bool mipmaps);
Cubemap* CreateGeneratedCubemap(const char* name, uint32_t rgba);
