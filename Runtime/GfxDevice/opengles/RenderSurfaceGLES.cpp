#include "Runtime/GfxDevice/opengles/RenderSurfaceGLES.h"

#include <algorithm>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/NativeResourceMap.h"
#include "Runtime/GfxDevice/opengles/GLDispatch.h"
#include "Runtime/GfxDevice/opengles/GLTranslation.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/GfxDevice/opengles/TextureGLES.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Shaders/GraphicsCaps.h"

namespace
{
GLDispatch& Api()
{
    return *GLDispatch::s_Current;
}

} // namespace

void CreateRenderColorSurfaceGLES(RenderSurfaceGLES& surface, uint32_t format)
{
    surface.format = format;
    PrepareRenderSurfaceGLES(surface);
    if ((surface.flags & kSurfaceGLESNoStorage) == 0)
        AllocateRenderSurfaceStorageGLES(surface, true);
}

void CreateRenderDepthSurfaceGLES(RenderSurfaceGLES& surface, uint32_t format)
{
    surface.format = format;
    TextureGLES* texture = PrepareRenderSurfaceGLES(surface);
    if ((surface.flags & kSurfaceGLESNoStorage) == 0)
        AllocateRenderSurfaceStorageGLES(surface, true);
    if (texture != nullptr && texture->name != 0 && (surface.flags & kSurfaceGLESShadowCompare) != 0 &&
        surface.samples < 2)
    {
        Api().glTexParameteri(texture->target, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        Api().glTexParameteri(texture->target, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    }
}

TextureGLES* PrepareRenderSurfaceGLES(RenderSurfaceGLES& surface)
{
    surface.sharedCount = static_cast<uint32_t*>(BRUME_MALLOC(kMemGfxDevice, sizeof(uint32_t)));
    *surface.sharedCount = 1;
    surface.samples = std::max(1, std::min(surface.samples, GraphicsCapsGLES::s_Current->maxSamples));
    TextureGLES* texture = GetOrCreateSurfaceTextureGLES(surface);
    if (texture != nullptr)
        texture->format = surface.format;
    return texture;
}

TextureGLES* GetOrCreateSurfaceTextureGLES(RenderSurfaceGLES& surface)
{
    if (surface.textureID.m_ID == 0 || surface.renderbuffer != 0)
        return nullptr;
    GLenum target = GetDefaultTextureTargetGLES(surface.dim);
    if ((surface.flags & kSurfaceGLESMultisampleTexture) != 0 && (surface.dim == 2 || surface.dim == 5))
        target = surface.dim == 2 ? GL_TEXTURE_2D_MULTISAMPLE : GL_TEXTURE_2D_MULTISAMPLE_ARRAY;
    else if (surface.dim == 5 && surface.samples >= 2 && !GetGraphicsCaps().hasMultiviewMultiSample)
        target = GL_TEXTURE_2D_MULTISAMPLE_ARRAY;
    return GetOrCreateTextureGLES(target, surface.textureID);
}

void AllocateRenderSurfaceStorageGLES(RenderSurfaceGLES& surface, bool sRGBDecode)
{
    GLDispatch& api = Api();
    TextureGLES* texture = surface.textureID.m_ID != 0 && surface.renderbuffer == 0 ? GetTextureGLES(surface.textureID)
                                                                                     : nullptr;
    const GLFormatDesc& desc = api.Translation().GetFormatDesc(surface.format);
    if (texture != nullptr && texture->name != 0)
    {
        texture->internalFormat = desc.internalFormat;
        const int depth = surface.dim == 3 ? surface.depth : 1;
        const int mips = (surface.flags & kSurfaceGLESMipmaps) != 0 ? MipCountForSize(surface.width, surface.height, depth) : 1;
        const int layers = surface.dim == 5 || surface.dim == 6 || surface.dim == 3 ? std::max(surface.depth, 1) : 1;
        api.ActiveTexture(0);
        api.TextureStorage(texture->name, texture->target, surface.format, mips, surface.samples, surface.width,
                           surface.height, layers);
        texture->width = uint32_t(surface.width);
        texture->height = uint32_t(surface.height);
        texture->depth = surface.dim == 4 ? 6 : uint32_t(layers);
        texture->mipCount = uint32_t(mips);
        if (surface.dim == 2 && texture->target == GL_TEXTURE_2D)
        {
            const uint32_t previous = api.unitTextures[0];
            const GLenum previousTarget = api.unitTargets[0];
            api.BindTexture(0, texture->name, texture->target);
            TextureSamplerStateGLES sampler;
            sampler.filter = 1;
            sampler.wrapU = sampler.wrapV = sampler.wrapW = 1;
            sampler.anisotropy = 1;
            api.SetTextureSamplerState(texture->target, sampler, sRGBDecode);
            api.BindTexture(0, previous, previousTarget);
        }
        return;
    }
    if (surface.renderbuffer == 0)
        surface.renderbuffer = api.CreateRenderbuffer(uint32_t(surface.samples), desc.internalFormat, surface.width,
                                                      surface.height);
    const bool depthOrStencil = IsDepthFormat(surface.format) || IsStencilFormat(surface.format);
    if (surface.stencilRenderbuffer == 0 && !GraphicsCapsGLES::s_Current->hasPackedDepthStencil && depthOrStencil &&
        IsStencilFormat(surface.format))
    {
        const GLFormatDesc& stencil = api.Translation().GetFormatDesc(95);
        surface.stencilRenderbuffer =
            api.CreateRenderbuffer(uint32_t(surface.samples), stencil.internalFormat, surface.width, surface.height);
    }
}

void DestroyRenderSurfaceGLES(RenderSurfaceGLES& surface)
{
    if (surface.sharedCount == nullptr)
        return;
    const uint32_t left = __atomic_sub_fetch(surface.sharedCount, 1u, __ATOMIC_ACQ_REL);
    if (left == 0)
    {
        BRUME_FREE(kMemGfxDevice, surface.sharedCount);
        surface.sharedCount = nullptr;
        if (surface.textureID.m_ID != 0)
            GfxDeviceGLES::Current().DeleteTexture(surface.textureID);
        Api().DeleteRenderbuffer(surface.renderbuffer);
        Api().DeleteRenderbuffer(surface.stencilRenderbuffer);
        surface.renderbuffer = surface.stencilRenderbuffer = 0;
        return;
    }
    // An alias: only its own record goes.
    if (surface.textureID.m_ID != 0)
        ReleaseTextureGLES(surface.textureID);
}

void AliasRenderSurfaceGLES(RenderSurfaceGLES& surface, TextureID textureId)
{
    if (surface.sharedCount != nullptr)
        __atomic_add_fetch(surface.sharedCount, 1u, __ATOMIC_ACQ_REL);
    if (textureId.m_ID == 0)
        return;
    if (textureId.m_ID > NativeResourceMap::kMaxResourceID)
    {
        GetTextureGLES(textureId);
        return;
    }
    const TextureGLES* original = GetTextureGLES(textureId);
    if (original == nullptr || surface.textureID == textureId)
        return;
    TextureGLES* copy = BRUME_NEW(TextureGLES, kMemGfxDevice)(*original);
    ReleaseTextureGLES(surface.textureID);
    SetTextureGLES(surface.textureID, copy);
}

// ---- surfaces whose GL objects the shell made

void InitExternalRenderSurfaceGLES(RenderSurfaceGLES& surface, const SurfaceSizeDescriptorGLES& descriptor)
{
    surface.width = descriptor.width;
    surface.height = descriptor.height;
    surface.backBuffer = descriptor.backBuffer != 0;
    surface.flags = kSurfaceGLESNoStorage;
    if (surface.sharedCount == nullptr)
    {
        surface.sharedCount = static_cast<uint32_t*>(BRUME_MALLOC(kMemGfxDevice, sizeof(uint32_t)));
        *surface.sharedCount = 1;
    }
}

RenderSurfaceGLES* CreateExternalRenderSurfaceGLES(bool isDepth, const SurfaceSizeDescriptorGLES& descriptor)
{
    RenderSurfaceGLES* surface = AsGLES(GfxDeviceGLES::Current().AllocRenderSurface(!isDepth));
    InitExternalRenderSurfaceGLES(*surface, descriptor);
    return surface;
}

TextureID RegisterExternalTextureGLES(RenderSurfaceGLES* surface, GLuint glName)
{
    TextureID id = surface != nullptr ? surface->textureID : TextureID();
    if (id.m_ID == 0 && glName != 0)
    {
        id = GfxDeviceGLES::Current().CreateTextureID();
        if (surface != nullptr)
            surface->textureID = id;
    }
    if (id.m_ID == 0)
        return TextureID();
    if (id.m_ID > NativeResourceMap::kMaxResourceID)
    {
        GetTextureGLES(id); // logs the identifier as out of range
        return TextureID();
    }
    TextureGLES* record = GetTextureGLES(id);
    if (record == nullptr)
    {
        record = BRUME_NEW(TextureGLES, kMemGfxDevice)();
        SetTextureGLES(id, record);
    }
    record->name = glName;
    record->format = surface != nullptr && surface->format != 0 ? surface->format : 8;
    record->width = surface != nullptr ? uint32_t(surface->width) : 1;
    record->height = surface != nullptr ? uint32_t(surface->height) : 1;
    record->depth = 1;
    record->mipCount = 1;
    return id;
}

RenderSurfaceGLES* WrapGLObjectAsRenderSurfaceGLES(RenderSurfaceGLES* surface, bool isDepth, int dimension,
                                                   TextureID textureId, GLuint renderbuffer, uint32_t format,
                                                   uint32_t flags, const SurfaceSizeDescriptorGLES& descriptor)
{
    if (flags & kSurfaceGLESNoStorage)
    {
        if (surface == nullptr)
            return CreateExternalRenderSurfaceGLES(isDepth, descriptor);
        InitExternalRenderSurfaceGLES(*surface, descriptor);
        return surface;
    }
    if (surface == nullptr)
        surface = AsGLES(GfxDeviceGLES::Current().AllocRenderSurface(!isDepth));
    surface->textureID = textureId;
    surface->flags = flags;
    surface->dim = dimension;
    surface->width = descriptor.width;
    surface->height = descriptor.height;
    surface->backBuffer = descriptor.backBuffer != 0;
    if ((flags & 0x2000) != 0 && GetGraphicsCaps().hasMemorylessSurfaces)
    {
        surface->loadAction = kRenderBufferLoadDontCare;
        surface->storeAction = kRenderBufferStoreDontCare;
    }
    if (surface->sharedCount == nullptr)
    {
        surface->sharedCount = static_cast<uint32_t*>(BRUME_MALLOC(kMemGfxDevice, sizeof(uint32_t)));
        *surface->sharedCount = 1;
    }
    surface->samples = std::max(1, std::min(surface->samples, GraphicsCapsGLES::s_Current->maxSamples));
    surface->renderbuffer = renderbuffer;
    surface->format = format;
    surface->stencilRenderbuffer = 0;
    if (TextureGLES* record = GetOrCreateSurfaceTextureGLES(*surface))
    {
        record->format = format;
        record->width = uint32_t(surface->width);
        record->height = uint32_t(surface->height);
        record->depth = 1;
        record->mipCount = 1;
    }
    return surface;
}

RenderSurfaceGLES* WrapGLObjectAsRenderSurfaceByGLFormatGLES(RenderSurfaceGLES* surface, bool isDepth, int dimension,
                                                             TextureID textureId, GLuint renderbuffer,
                                                             GLenum internalFormat, uint32_t flags,
                                                             const SurfaceSizeDescriptorGLES& descriptor)
{
    const uint32_t format = uint32_t(Api().Translation().GetInternalFormatGraphicsFormat(internalFormat));
    return WrapGLObjectAsRenderSurfaceGLES(surface, isDepth, dimension, textureId, renderbuffer, format, flags,
                                           descriptor);
}
