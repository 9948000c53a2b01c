#pragma once

// The display surface of each screen (OpenGL ES form): the screen's
// drawable as a renderbuffer in a system framebuffer, an optional off-screen
// target at the engine's rendering resolution, optional multisample buffers,
// depth and stencil, and the engine render surfaces over them. Which layers
// are rebuilt follows from what changed in the rendering parameters.

#include <cstdint>

#include "PlatformDependent/iPhonePlayer/PlatformHelpers.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class CAEAGLLayer;
class EAGLContext;
class UIView;
struct CGSize;

enum RenderingAPIValue : int32_t
{
    apiOpenGLES2 = 2,
    apiOpenGLES3 = 3,
    apiMetal = 4,
};

struct BrumeDisplaySurfaceBase
{
    RenderSurfaceBase* engineColorBuffer;
    RenderSurfaceBase* engineDepthBuffer;
    RenderSurfaceBase* systemColorBuffer;
    RenderSurfaceBase* systemDepthBuffer;
    void* textureCache;
    void* textureCacheTexture;
    void* pixelBuffer;
    uint32_t targetWidth, targetHeight;
    uint32_t systemWidth, systemHeight;
    int32_t multisampleCount;
    int32_t useTextureCache;
    int32_t srgbOutput;
    int32_t wideColorOutput;
    int32_t depthStencilDisabled;
    int32_t screenshotEnabled;
    int32_t api;
};

struct BrumeDisplaySurfaceGLES : BrumeDisplaySurfaceBase
{
    CAEAGLLayer* layer;
    EAGLContext* context;
    uint32_t systemFramebuffer;
    uint32_t systemColorRenderbuffer;
    uint32_t targetFramebuffer;
    uint32_t targetColorTexture;
    uint32_t msaaFramebuffer;
    uint32_t msaaColorRenderbuffer;
    RenderSurfaceBase* resolvedColorBuffer;
    uint32_t depthRenderbuffer;
    uint32_t colorFormat;
    uint32_t depthFormat;
};

struct RenderingSurfaceParams
{
    int32_t multisampleCount;
    int32_t renderWidth; // <= 0: the drawable's
    int32_t renderHeight;
    int32_t srgbOutput;
    int32_t wideColorOutput;
    int32_t framebufferOnly;
    int32_t depthStencilDisabled;
    int32_t useTextureCache;
};

// Probed once graphics exist.
struct RenderingSurfaceCaps
{
    bool discardSupported = false;
    bool multisampleSupported = false;
    bool packedDepthStencilSupported = false;
};
const RenderingSurfaceCaps& GetRenderingSurfaceCaps();
void InitRenderingGLES();

// Which layers one recreate rebuilt.
struct SurfaceRebuilds
{
    bool systemBuffers = false;
    bool target = false;
    bool depth = false;
    bool engineBuffers = false;
};
// Applies new parameters to the surface of the view; screenSize receives the
// drawable size.
SurfaceRebuilds RecreateSurfaceGLES(BrumeDisplaySurfaceGLES& surface, UIView& view,
                                    const RenderingSurfaceParams& params, CGSize& screenSize);

void SurfaceGLESCreateSystemBuffers(BrumeDisplaySurfaceGLES& surface);
void SurfaceGLESDestroySystemBuffers(BrumeDisplaySurfaceGLES& surface);
void SurfaceGLESCreateTarget(BrumeDisplaySurfaceGLES& surface);
void SurfaceGLESDestroyTarget(BrumeDisplaySurfaceGLES& surface);
void SurfaceGLESCreateDepth(BrumeDisplaySurfaceGLES& surface);
void SurfaceGLESDestroyDepth(BrumeDisplaySurfaceGLES& surface);
void SurfaceGLESCreateEngineBuffers(BrumeDisplaySurfaceGLES& surface);
void SurfaceGLESDestroyEngineBuffers(BrumeDisplaySurfaceGLES& surface);
void SurfaceGLESStartFrame(BrumeDisplaySurfaceGLES& surface);
void SurfaceGLESEndFrame(BrumeDisplaySurfaceGLES& surface);
// Resolves multisampling, takes a pending screenshot, copies a
// lower-resolution target into the system buffers and discards what the
// next frame does not need.
void PreparePresentGLES(BrumeDisplaySurfaceGLES& surface);
void SurfaceGLESPresent(BrumeDisplaySurfaceGLES& surface);

// ---- contexts
EAGLContext* ContextGLESCreateShared(EAGLContext* context);
void ContextGLESMakeCurrent(EAGLContext* context);
EAGLContext* ContextGLESCurrent();
// The context of the main display's surface; null before it has one.
EAGLContext* MainDisplayContextGLES();

// Makes a context (or a surface's) current for a scope and tells the
// device of each switch.
class ScopedContextGLES
{
public:
    explicit ScopedContextGLES(EAGLContext* context);
    explicit ScopedContextGLES(BrumeDisplaySurfaceBase* surface);
    ~ScopedContextGLES();
    ScopedContextGLES(const ScopedContextGLES&) = delete;
    ScopedContextGLES& operator=(const ScopedContextGLES&) = delete;

private:
    EAGLContext* m_Previous = nullptr;
    bool m_Switched = false;
};

// The device's GL caches no longer hold after foreign GL work or a context
// switch: it re-reads them when the main display's context is current.
void NotifyContextChangedGLES();

// ---- video texture caches (OpenGL ES; Metal is never selected here)
// A cache on the main display's context; null (and the status printed)
// when none can be made.
void* TextureCacheCreate();
void TextureCacheFlush(void* cache);
// A texture over a BGRA pixel buffer; null (status printed) on failure.
void* TextureCacheTextureFromImage(void* cache, void* image, unsigned width, unsigned height);
unsigned GetGLTextureFromCVTextureCache(void* texture);
// The texture's handle for the selected interface (its GL name).
void* TextureCacheTextureHandle(void* texture);
void* TextureCachePixelBufferCreate(unsigned width, unsigned height);
// A cache texture over a new pixel buffer (returned through pixelBuffer).
void* TextureCacheRenderTextureCreate(void* cache, unsigned width, unsigned height, void** pixelBuffer);
// Releases a texture made by the cache, then the buffer and the cache
// (each may be null).
void TextureCacheRelease(void* cache, void* texture, void* pixelBuffer);
