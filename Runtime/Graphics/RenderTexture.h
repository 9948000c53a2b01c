#pragma once
// Seam until render textures land: what the property sheet reads of a render
// texture's second (depth) surface, over the real texture base. The real
// class replaces this file.
#include "Runtime/Graphics/Texture.h"

class RenderTexture : public Texture
{
public:
    RenderTexture() : Texture(kMemTexture, kCreateObjectDefault) {}

    TextureID secondaryTextureID;

    virtual bool IsDepthBindableMS() const { return false; }
    void UnloadFromGfxDevice(bool) override {}
    void UploadToGfxDevice() override {}
    bool ExtractImage(BitmapRef&, int, int, int) const override { return false; }
};
