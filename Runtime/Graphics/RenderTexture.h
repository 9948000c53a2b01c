#pragma once
// Seam until the render-texture module lands: what the property sheet reads
// of a render texture's second (depth) surface. The real class replaces this
// file.
#include "Runtime/Graphics/Texture.h"

class RenderTexture : public Texture
{
public:
    TextureID secondaryTextureID;

    virtual bool IsDepthBindableMS() const { return false; }
};
