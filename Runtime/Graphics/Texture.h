#pragma once
// Seam until the texture module lands: the accessors of textures and render
// textures that the property sheet's texture setters read. The real classes
// replace this file; tests derive from it.
#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class Texture
{
public:
    virtual ~Texture() = default;

    TextureID m_TextureID;
    int32_t m_LightmapFormat = 0;
    int32_t m_ColorSpace = 0;
    float m_TexelSizeX = 1.0f;
    float m_TexelSizeY = 1.0f;

    virtual TextureID GetFullSizeTextureID() const { return m_TextureID; }
    virtual int GetGPUWidth() const { return GetDataWidth(); }
    virtual int GetGPUHeight() const { return GetDataHeight(); }
    virtual bool IsMemoryless() const { return false; }
    virtual bool IsMultisampleBound() const { return false; }
    virtual int GetDataWidth() const = 0;
    virtual int GetDataHeight() const = 0;
    virtual int GetDimension() const = 0;
    virtual int GetVRUsage() const { return 0; }
};
