#pragma once

// Render surfaces of this device: a texture registered under the surface's
// identifier, or renderbuffers for surfaces without one, shared through a
// reference count by every surface aliasing the same storage.

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/opengles/GLHeaders.h"

struct TextureGLES;

// Surface flags this device reads.
enum RenderSurfaceFlagsGLES : uint32_t
{
    kSurfaceGLESMipmaps = 0x2,
    kSurfaceGLESSRGB = 0x4,
    kSurfaceGLESShadowCompare = 0x8,
    kSurfaceGLESNoStorage = 0x40, // dummy, or storage owned outside the device
    kSurfaceGLESAutoMips = 0x80,  // with kSurfaceGLESMipmaps: mips made after rendering
    kSurfaceGLESMultiview = 0x200,
    kSurfaceGLESMultisampleTexture = 0x4000,
};

struct RenderSurfaceGLES : RenderSurfaceBase
{
    uint32_t* sharedCount; // shared by aliases of one storage
    GLuint renderbuffer;
    uint32_t format;
    GLuint stencilRenderbuffer;
};

inline RenderSurfaceGLES* AsGLES(RenderSurfaceHandle surface)
{
    return static_cast<RenderSurfaceGLES*>(surface);
}
inline bool IsDummySurface(const RenderSurfaceBase* surface)
{
    return surface == nullptr || (surface->flags & kSurfaceGLESNoStorage) != 0;
}

void CreateRenderColorSurfaceGLES(RenderSurfaceGLES& surface, uint32_t format);
void CreateRenderDepthSurfaceGLES(RenderSurfaceGLES& surface, uint32_t format);
TextureGLES* PrepareRenderSurfaceGLES(RenderSurfaceGLES& surface);
void AllocateRenderSurfaceStorageGLES(RenderSurfaceGLES& surface, bool sRGBDecode);
TextureGLES* GetOrCreateSurfaceTextureGLES(RenderSurfaceGLES& surface);
// Releases the GL objects when this was the last surface of its storage.
void DestroyRenderSurfaceGLES(RenderSurfaceGLES& surface);
// ---- surfaces whose GL objects the shell made

// Size of a surface the shell describes.
struct SurfaceSizeDescriptorGLES
{
    int32_t width;
    int32_t height;
    int32_t reserved[2];
    uint32_t backBuffer;
};

void InitExternalRenderSurfaceGLES(RenderSurfaceGLES& surface, const SurfaceSizeDescriptorGLES& descriptor);
RenderSurfaceGLES* CreateExternalRenderSurfaceGLES(bool isDepth, const SurfaceSizeDescriptorGLES& descriptor);
// Registers a GL texture under the surface's identifier (a new one when the
// surface has none); 0 when there is still no identifier.
TextureID RegisterExternalTextureGLES(RenderSurfaceGLES* surface, GLuint glName);
RenderSurfaceGLES* WrapGLObjectAsRenderSurfaceGLES(RenderSurfaceGLES* surface, bool isDepth, int dimension,
                                                   TextureID textureId, GLuint renderbuffer, uint32_t format,
                                                   uint32_t flags, const SurfaceSizeDescriptorGLES& descriptor);
RenderSurfaceGLES* WrapGLObjectAsRenderSurfaceByGLFormatGLES(RenderSurfaceGLES* surface, bool isDepth, int dimension,
                                                             TextureID textureId, GLuint renderbuffer,
                                                             GLenum internalFormat, uint32_t flags,
                                                             const SurfaceSizeDescriptorGLES& descriptor);

// Takes a reference on the surface's storage and registers a copy of the
// record of `textureId` under the surface's own identifier.
void AliasRenderSurfaceGLES(RenderSurfaceGLES& surface, TextureID textureId);
