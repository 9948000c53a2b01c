#include "Runtime/Graphics/LowerResBlitTexture.h"

BRUME_IMPLEMENT_OBJECT_CLASS(LowerResBlitTexture, &Texture::s_TypeRecord, "LowerResBlitTexture", "", 29001, false,
                             nullptr, nullptr, nullptr)

namespace
{
LowerResBlitTexture::ReleaseNativeFunction g_ReleaseNative = nullptr;
}

LowerResBlitTexture::LowerResBlitTexture(MemLabelId label, ObjectCreationMode mode) : Texture(label, mode) {}

LowerResBlitTexture::~LowerResBlitTexture() = default;

void LowerResBlitTexture::SetReleaseNativeFunction(ReleaseNativeFunction function)
{
    g_ReleaseNative = function;
}

void LowerResBlitTexture::PrepareForDestroy()
{
    if (g_ReleaseNative != nullptr && m_TextureID.IsValid())
        g_ReleaseNative(m_TextureID);
    Texture::PrepareForDestroy();
}
