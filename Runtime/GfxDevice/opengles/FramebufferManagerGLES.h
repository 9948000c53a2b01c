#pragma once

// Framebuffer objects of one GL context, cached by attachment set; the
// requested and the bound render target, viewport and scissor applied
// lazily, and the load and store actions turned into invalidation or clears.

#include <cstdint>
#include <map>

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/opengles/GLDispatch.h"
#include "Runtime/GfxDevice/opengles/RenderSurfaceGLES.h"

class GfxDeviceGLES;
class GLContextTable;
struct GLContextState;

struct FramebufferKeyGLES
{
    uint32_t colorCount = 0;
    uint32_t colorTextures[kMaxSupportedRenderTargets] = {};
    uint32_t colorRenderbuffers[kMaxSupportedRenderTargets] = {};
    bool hasDepth = false;
    uint32_t depthTexture = 0, depthRenderbuffer = 0, stencilRenderbuffer = 0;
    int32_t mipLevel = 0, depthSlice = 0, cubeFace = 0;

    static FramebufferKeyGLES FromSetup(const GfxRenderTargetSetup& setup);
    bool operator<(const FramebufferKeyGLES& other) const;
    bool operator==(const FramebufferKeyGLES& other) const { return !(*this < other) && !(other < *this); }
    // Whether the key names the surface's texture or renderbuffers.
    bool Mentions(const RenderSurfaceGLES& surface) const;
};

class FramebufferManagerGLES
{
public:
    FramebufferManagerGLES(GLDispatch& api, GfxDeviceGLES& device, GLContextState& context);
    ~FramebufferManagerGLES();

    GLContextObject GetFramebuffer(const GfxRenderTargetSetup& setup);
    void ActivateSetup(const GfxRenderTargetSetup& setup);
    void ApplySetup(int which); // 1 current, 0 default
    void Reactivate();
    void SetViewport(const RectInt& rect);
    void SetScissor(const RectInt& rect);
    void PerformLoadActions(bool skipClearFallback);
    void Clear(uint32_t flags, const float color[4], float depth, int32_t stencil);
    void InvalidateAttachments(const bool colors[kMaxSupportedRenderTargets], bool depth);
    void DiscardAtFrameEnd(bool onlyIfDefault);
    void DiscardSurface(RenderSurfaceGLES& surface);
    // The back buffer of this context: the surfaces it is described by.
    void SetupDefault(RenderSurfaceGLES*& color, RenderSurfaceGLES*& depth);
    void SetBackBufferSurfaces(RenderSurfaceHandle color, RenderSurfaceHandle depth);
    void SurfaceDestroyed(RenderSurfaceGLES& surface, GLContextTable& contexts);
    // Another context destroyed the surface: forget it and purge later.
    void QueueDestroyedSurface(const RenderSurfaceGLES& surface);
    void PurgeDestroyed();
    void ResetCache();
    // Every load action of the current target becomes "contents not needed".
    void SetLoadActionsDontCare();
    void ResetBookkeeping();

    const GfxRenderTargetSetup& CurrentSetup() const { return m_CurrentSetup; }
    bool HasCurrent() const { return m_Current; }
    bool LoadPending() const { return m_LoadPending; }
    const GLContextObject& BoundFramebuffer() const { return m_BoundFramebuffer; }
    size_t CachedCount() const { return m_Cache.size(); }
    const GfxRenderTargetSetup& DefaultSetup() const { return m_DefaultSetup; }

private:
    GLContextObject CreateFramebuffer(const GfxRenderTargetSetup& setup);
    void AttachTexture(const GfxRenderTargetSetup& setup, const RenderSurfaceGLES& surface, GLenum attachment,
                       const struct TextureGLES& texture);
    void InvalidateOutgoing();
    void ApplyViewportAndScissor();
    void DeleteFramebuffersMentioning(const RenderSurfaceGLES* surface, uint32_t texture, GLuint renderbuffer);

    GLDispatch& m_Api;
    GfxDeviceGLES& m_Device;
    GLContextState& m_Context;
    std::map<FramebufferKeyGLES, GLContextObject> m_Cache;
    GfxRenderTargetSetup m_DefaultSetup;
    GfxRenderTargetSetup m_BoundSetup;
    GLContextObject m_BoundFramebuffer;
    RectInt m_AppliedViewport{-1, -1, -1, -1};
    RectInt m_AppliedScissor{-1, -1, -1, -1};
    bool m_Bound = false;
    GfxRenderTargetSetup m_CurrentSetup;
    GLContextObject m_CurrentFramebuffer;
    RectInt m_Viewport;
    RectInt m_Scissor;
    bool m_Current = false;
    int32_t m_LoadActions[kMaxSupportedRenderTargets + 1] = {};
    int32_t m_StoreActions[kMaxSupportedRenderTargets + 1] = {};
    bool m_LoadPending = false;
    GLContextObject m_DefaultFramebuffer;
    RenderSurfaceGLES m_DefaultColor;
    RenderSurfaceGLES m_DefaultDepth;
    dynamic_array<uint32_t> m_DeletedTextures;
    dynamic_array<GLuint> m_DeletedRenderbuffers;
};
