#include "Runtime/GfxDevice/opengles/FramebufferManagerGLES.h"

#include <algorithm>
#include <cstring>
#include <tuple>

#include "Runtime/GfxDevice/opengles/GLContextTable.h"
#include "Runtime/GfxDevice/opengles/GLTranslation.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/GfxDevice/opengles/TextureGLES.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/GraphicsCaps.h"

namespace
{

const RenderSurfaceGLES* Surface(RenderSurfaceHandle handle)
{
    return static_cast<const RenderSurfaceGLES*>(handle);
}

bool SetupMentions(const GfxRenderTargetSetup& setup, const RenderSurfaceBase* surface)
{
    for (int i = 0; i < setup.colorCount; ++i)
        if (setup.color[i] == surface)
            return true;
    return setup.depth == surface;
}

RectInt FullRect(const GfxRenderTargetSetup& setup)
{
    const RenderSurfaceBase* first = setup.colorCount > 0 ? setup.color[0] : setup.depth;
    if (first == nullptr)
        return {};
    return {0, 0, first->width, first->height};
}

// Clearing on load is what tile-based GPUs prefer (PowerVR and Mali).
bool PreferClearOnLoad()
{
    return CurrentCapsGLES().isPowerVR || CurrentCapsGLES().isMali;
}
} // namespace

// ---- keys

FramebufferKeyGLES FramebufferKeyGLES::FromSetup(const GfxRenderTargetSetup& setup)
{
    FramebufferKeyGLES key;
    key.colorCount = uint32_t(std::clamp(setup.colorCount, 0, int(kMaxSupportedRenderTargets)));
    for (uint32_t i = 0; i < key.colorCount; ++i)
    {
        const RenderSurfaceGLES* color = Surface(setup.color[i]);
        if (color == nullptr)
            continue;
        key.colorTextures[i] = color->textureID.m_ID;
        key.colorRenderbuffers[i] = color->renderbuffer;
    }
    if (key.colorCount == 1 && IsDummySurface(setup.color[0]))
        key.colorCount = 0;
    const RenderSurfaceGLES* depth = Surface(setup.depth);
    key.hasDepth = depth != nullptr && !IsDummySurface(depth);
    if (key.hasDepth)
    {
        key.depthTexture = depth->textureID.m_ID;
        key.depthRenderbuffer = depth->renderbuffer;
        key.stencilRenderbuffer = depth->stencilRenderbuffer;
    }
    key.mipLevel = setup.mipLevel;
    key.depthSlice = setup.depthSlice;
    key.cubeFace = setup.cubemapFace;
    return key;
}

bool FramebufferKeyGLES::operator<(const FramebufferKeyGLES& o) const
{
    if (colorCount != o.colorCount)
        return colorCount < o.colorCount;
    for (uint32_t i = 0; i < colorCount; ++i)
    {
        if (colorTextures[i] != o.colorTextures[i])
            return colorTextures[i] < o.colorTextures[i];
        if (colorRenderbuffers[i] != o.colorRenderbuffers[i])
            return colorRenderbuffers[i] < o.colorRenderbuffers[i];
    }
    if (hasDepth != o.hasDepth)
        return hasDepth < o.hasDepth;
    if (hasDepth)
    {
        if (std::tie(depthRenderbuffer, depthTexture, stencilRenderbuffer) !=
            std::tie(o.depthRenderbuffer, o.depthTexture, o.stencilRenderbuffer))
            return std::tie(depthRenderbuffer, depthTexture, stencilRenderbuffer) <
                   std::tie(o.depthRenderbuffer, o.depthTexture, o.stencilRenderbuffer);
    }
    return std::make_tuple(uint32_t(mipLevel), uint32_t(depthSlice), uint32_t(cubeFace)) <
           std::make_tuple(uint32_t(o.mipLevel), uint32_t(o.depthSlice), uint32_t(o.cubeFace));
}

bool FramebufferKeyGLES::Mentions(const RenderSurfaceGLES& surface) const
{
    const uint32_t texture = surface.textureID.m_ID;
    for (uint32_t i = 0; i < colorCount; ++i)
        if ((texture != 0 && colorTextures[i] == texture) ||
            (surface.renderbuffer != 0 && colorRenderbuffers[i] == surface.renderbuffer))
            return true;
    if (!hasDepth)
        return false;
    return (texture != 0 && depthTexture == texture) ||
           (surface.renderbuffer != 0 && depthRenderbuffer == surface.renderbuffer) ||
           (surface.stencilRenderbuffer != 0 && stencilRenderbuffer == surface.stencilRenderbuffer);
}

// ---- manager

FramebufferManagerGLES::FramebufferManagerGLES(GLDispatch& api, GfxDeviceGLES& device, GLContextState& context)
    : m_Api(api), m_Device(device), m_Context(context), m_DeletedTextures(kMemGfxDevice),
      m_DeletedRenderbuffers(kMemGfxDevice)
{
    memset(static_cast<void*>(&m_DefaultColor), 0, sizeof(m_DefaultColor));
    memset(static_cast<void*>(&m_DefaultDepth), 0, sizeof(m_DefaultDepth));
    m_DefaultFramebuffer = {0, api.GetCurrentContext()};
}

FramebufferManagerGLES::~FramebufferManagerGLES()
{
    ResetCache();
}

void FramebufferManagerGLES::ResetCache()
{
    // The GL objects belong to the context and die with it; only the records
    // are dropped, except on the current context where they are deleted.
    for (auto& entry : m_Cache)
    {
        GLContextObject framebuffer = entry.second;
        if (framebuffer.name != 0 && !(framebuffer == m_DefaultFramebuffer) &&
            framebuffer.context == m_Api.GetCurrentContext())
            m_Api.DeleteFramebuffer(framebuffer, m_DefaultFramebuffer.name, m_DefaultFramebuffer.context);
    }
    m_Cache.clear();
    m_Bound = false;
    m_Current = false;
}

void FramebufferManagerGLES::ResetBookkeeping()
{
    m_Bound = false;
    m_AppliedViewport = m_AppliedScissor = {-1, -1, -1, -1};
}

GLContextObject FramebufferManagerGLES::GetFramebuffer(const GfxRenderTargetSetup& setup)
{
    auto found = m_Cache.find(FramebufferKeyGLES::FromSetup(setup));
    if (found != m_Cache.end())
        return found->second;
    return CreateFramebuffer(setup);
}

GLContextObject FramebufferManagerGLES::CreateFramebuffer(const GfxRenderTargetSetup& setup)
{
    const GLContextObject previous = m_Api.GetFramebufferBinding(0);
    const GLContextObject framebuffer = m_Api.GenFramebuffer();
    m_Api.BindFramebuffer(0, framebuffer.name, framebuffer.context);
    const GLenum target = m_Api.Translation().GetFramebufferTarget(0);

    GLenum drawBuffers[kMaxSupportedRenderTargets];
    int colorAttachments = 0;
    for (int i = 0; i < setup.colorCount && i < kMaxSupportedRenderTargets; ++i)
    {
        const RenderSurfaceGLES* color = Surface(setup.color[i]);
        drawBuffers[i] = GL_NONE;
        if (IsDummySurface(color))
            continue;
        const GLenum attachment = GL_COLOR_ATTACHMENT0 + GLenum(i);
        drawBuffers[i] = attachment;
        colorAttachments = i + 1;
        const TextureGLES* texture = color->textureID.m_ID != 0 ? GetTextureGLES(color->textureID) : nullptr;
        if (texture != nullptr && texture->name != 0 && color->format != 0)
            AttachTexture(setup, *color, attachment, *texture);
        else
            m_Api.glFramebufferRenderbuffer(target, attachment, GL_RENDERBUFFER, color->renderbuffer);
    }
    const RenderSurfaceGLES* depth = Surface(setup.depth);
    if (depth != nullptr && !IsDummySurface(depth))
    {
        const bool stencil = IsStencilFormat(depth->format);
        const TextureGLES* texture = depth->textureID.m_ID != 0 ? GetTextureGLES(depth->textureID) : nullptr;
        if (texture != nullptr && texture->name != 0)
        {
            AttachTexture(setup, *depth, GL_DEPTH_ATTACHMENT, *texture);
            if (!stencil)
                m_Api.glFramebufferTexture2D(target, GL_STENCIL_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
            else if (depth->stencilRenderbuffer != 0)
                m_Api.glFramebufferRenderbuffer(target, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                                depth->stencilRenderbuffer);
            else
                AttachTexture(setup, *depth, GL_STENCIL_ATTACHMENT, *texture);
        }
        else
        {
            m_Api.glFramebufferRenderbuffer(target, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth->renderbuffer);
            const GLuint stencilName =
                stencil ? (depth->stencilRenderbuffer != 0 ? depth->stencilRenderbuffer : depth->renderbuffer) : 0;
            m_Api.glFramebufferRenderbuffer(target, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, stencilName);
        }
    }
    if (colorAttachments > 0 && CurrentCapsGLES().hasDrawBuffers)
    {
        m_Api.SetDrawBuffers(colorAttachments, drawBuffers);
    }
    else if (colorAttachments == 0 && (CurrentCapsGLES().depthOnlyDrawBufferNone || CurrentCapsGLES().hasDrawBuffers))
    {
        const GLenum none = GL_NONE;
        m_Api.SetDrawBuffers(1, &none);
    }
    m_Api.BindFramebuffer(0, previous.name, previous.context);
    m_Cache[FramebufferKeyGLES::FromSetup(setup)] = framebuffer;
    return framebuffer;
}

void FramebufferManagerGLES::AttachTexture(const GfxRenderTargetSetup& setup, const RenderSurfaceGLES& surface,
                                           GLenum attachment, const TextureGLES& texture)
{
    const GLenum target = m_Api.Translation().GetFramebufferTarget(0);
    int level = setup.mipLevel;
    if (level != 0 && !CurrentCapsGLES().hasRenderToMipmap)
    {
        LOG_WARNING("Warning: Rendering to mipmap levels other than zero is not supported on this device");
        level = 0;
    }
    if (level >= int(texture.mipCount))
        level = int(texture.mipCount) - 1;
    const bool layered = m_Api.glFramebufferTexture != nullptr && CurrentCapsGLES().hasES31Level;
    switch (surface.dim)
    {
    case 4:
    {
        if (setup.depthSlice == -1 && layered)
        {
            m_Api.glFramebufferTexture(target, attachment, texture.name, level);
            return;
        }
        const int face = setup.cubemapFace < 0 ? 0 : std::min(setup.cubemapFace, 5);
        m_Api.glFramebufferTexture2D(target, attachment, GL_TEXTURE_CUBE_MAP_POSITIVE_X + GLenum(face), texture.name,
                                     level);
        return;
    }
    case 3:
    case 5:
    case 6:
    {
        if (surface.dim == 5 && setup.depthSlice == -1 && (surface.flags & kSurfaceGLESMultiview) != 0 &&
            CurrentCapsGLES().hasMultiview)
        {
            if (surface.samples > 1 && GetGraphicsCaps().hasMultiviewMultiSample)
                m_Api.glFramebufferTextureMultisampleMultiviewOVR(GL_DRAW_FRAMEBUFFER, attachment, texture.name, level,
                                                                   surface.samples, 0, surface.depth);
            else
                m_Api.glFramebufferTextureMultiviewOVR(GL_DRAW_FRAMEBUFFER, attachment, texture.name, level, 0,
                                                       surface.depth);
            return;
        }
        if (setup.depthSlice == -1 && layered)
        {
            m_Api.glFramebufferTexture(target, attachment, texture.name, level);
            return;
        }
        m_Api.glFramebufferTextureLayer(target, attachment, texture.name, level, std::max(setup.depthSlice, 0));
        return;
    }
    default:
        if ((surface.flags & kSurfaceGLESMultisampleTexture) != 0)
            m_Api.glFramebufferTexture2D(target, attachment, GL_TEXTURE_2D_MULTISAMPLE, texture.name, 0);
        else if (surface.samples > 1 && GetGraphicsCaps().hasMultiSampleAutoResolve &&
                 m_Api.glFramebufferTexture2DMultisample != nullptr)
            m_Api.glFramebufferTexture2DMultisample(target, attachment, GL_TEXTURE_2D, texture.name, level,
                                                    surface.samples);
        else
            m_Api.glFramebufferTexture2D(target, attachment, GL_TEXTURE_2D, texture.name, level);
        return;
    }
}

void FramebufferManagerGLES::InvalidateOutgoing()
{
    if (!m_Bound)
        return;
    bool colors[kMaxSupportedRenderTargets] = {};
    bool any = false;
    for (int i = 0; i < m_BoundSetup.colorCount && i < kMaxSupportedRenderTargets; ++i)
        if (m_StoreActions[i] == kRenderBufferStoreDontCare)
            colors[i] = any = true;
    const bool depth = m_StoreActions[kMaxSupportedRenderTargets] == kRenderBufferStoreDontCare;
    if (any || depth)
        InvalidateAttachments(colors, depth);
}

void FramebufferManagerGLES::ActivateSetup(const GfxRenderTargetSetup& setup)
{
    InvalidateOutgoing();
    m_CurrentSetup = setup;
    m_Current = true;
    m_LoadPending = true;
    m_Viewport = m_Scissor = FullRect(setup);
    m_CurrentFramebuffer = GetFramebuffer(setup);
    for (int i = 0; i < kMaxSupportedRenderTargets; ++i)
        m_LoadActions[i] = setup.colorLoadAction[i];
    m_LoadActions[kMaxSupportedRenderTargets] = setup.depthLoadAction;
}

void FramebufferManagerGLES::SetLoadActionsDontCare()
{
    for (int32_t& action : m_LoadActions)
        action = kRenderBufferLoadDontCare;
}

void FramebufferManagerGLES::ApplySetup(int which)
{
    if (which == 1)
    {
        m_BoundSetup = m_CurrentSetup;
        m_BoundFramebuffer = m_CurrentFramebuffer;
    }
    else
    {
        m_BoundSetup = m_DefaultSetup;
        m_BoundFramebuffer = m_DefaultFramebuffer;
    }
    m_Bound = true;
    for (int i = 0; i < kMaxSupportedRenderTargets; ++i)
        m_StoreActions[i] = m_BoundSetup.colorStoreAction[i];
    m_StoreActions[kMaxSupportedRenderTargets] = m_BoundSetup.depthStoreAction;
    m_Api.BindFramebuffer(0, m_BoundFramebuffer.name, m_BoundFramebuffer.context);
    ApplyViewportAndScissor();
}

void FramebufferManagerGLES::ApplyViewportAndScissor()
{
    if (!(m_Viewport == m_AppliedViewport))
    {
        m_Api.glViewport(m_Viewport.x, m_Viewport.y, m_Viewport.width, m_Viewport.height);
        m_AppliedViewport = m_Viewport;
    }
    if (!(m_Scissor == m_AppliedScissor))
    {
        m_Api.glScissor(m_Scissor.x, m_Scissor.y, m_Scissor.width, m_Scissor.height);
        m_AppliedScissor = m_Scissor;
    }
}

void FramebufferManagerGLES::Reactivate()
{
    if (!m_Bound)
        ApplySetup(m_Current ? 1 : 0);
    if (!m_Current)
        ActivateSetup(m_DefaultSetup);
}

void FramebufferManagerGLES::SetViewport(const RectInt& rect)
{
    m_Viewport = rect;
    if (!m_LoadPending && !(m_Viewport == m_AppliedViewport))
    {
        m_Api.glViewport(rect.x, rect.y, rect.width, rect.height);
        m_AppliedViewport = rect;
    }
}

void FramebufferManagerGLES::SetScissor(const RectInt& rect)
{
    m_Scissor = rect;
    if (!m_LoadPending && !(m_Scissor == m_AppliedScissor))
    {
        m_Api.glScissor(rect.x, rect.y, rect.width, rect.height);
        m_AppliedScissor = rect;
    }
}

void FramebufferManagerGLES::PerformLoadActions(bool skipClearFallback)
{
    if (!m_LoadPending)
        return;
    bool colors[kMaxSupportedRenderTargets] = {};
    int dontCare = 0;
    for (int i = 0; i < m_CurrentSetup.colorCount && i < kMaxSupportedRenderTargets; ++i)
        if (m_LoadActions[i] == kRenderBufferLoadDontCare)
        {
            colors[i] = true;
            ++dontCare;
        }
    const bool depth = m_LoadActions[kMaxSupportedRenderTargets] == kRenderBufferLoadDontCare;
    ApplySetup(1);
    m_Device.GeneratePendingMipmaps();
    for (int i = 0; i < m_BoundSetup.colorCount; ++i)
    {
        const RenderSurfaceBase* color = m_BoundSetup.color[i];
        if (color != nullptr && (color->flags & (kSurfaceGLESMipmaps | kSurfaceGLESAutoMips)) ==
                                    (kSurfaceGLESMipmaps | kSurfaceGLESAutoMips))
            m_Device.AddPendingMipmap(color->textureID);
    }
    const bool invalidateOnLoad = !PreferClearOnLoad() && CurrentCapsGLES().hasInvalidateFramebuffer;
    if (invalidateOnLoad)
    {
        InvalidateAttachments(colors, depth);
    }
    else if (PreferClearOnLoad() && !skipClearFallback)
    {
        if (dontCare > 0 && dontCare == m_CurrentSetup.colorCount)
        {
            const float black[4] = {0, 0, 0, 1};
            GLbitfield bits = colors[0] ? GL_COLOR_BUFFER_BIT : 0;
            if (depth)
                bits |= GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
            m_Api.Clear(bits, black, false, 0, 1.0f);
        }
        else if (dontCare > 0 || depth)
        {
            InvalidateAttachments(colors, depth);
        }
    }
    m_LoadPending = false;
}

void FramebufferManagerGLES::InvalidateAttachments(const bool colors[kMaxSupportedRenderTargets], bool depth)
{
    if (!CurrentCapsGLES().hasInvalidateFramebuffer || m_Api.glInvalidateFramebuffer == nullptr)
        return;
    const bool defaultFramebuffer = m_BoundFramebuffer.name == 0;
    GLenum attachments[kMaxSupportedRenderTargets + 2];
    GLsizei count = 0;
    for (int i = 0; i < m_BoundSetup.colorCount && i < kMaxSupportedRenderTargets; ++i)
        if (colors[i])
            attachments[count++] = defaultFramebuffer ? GLenum(GL_COLOR_EXT) : GL_COLOR_ATTACHMENT0 + GLenum(i);
    const RenderSurfaceGLES* boundDepth = Surface(m_BoundSetup.depth);
    if (depth && (!defaultFramebuffer || (boundDepth != nullptr && IsDepthFormat(boundDepth->format))))
    {
        attachments[count++] = defaultFramebuffer ? GLenum(GL_DEPTH_EXT) : GLenum(GL_DEPTH_ATTACHMENT);
        const GLenum stencil = defaultFramebuffer ? GLenum(GL_STENCIL_EXT) : GLenum(GL_STENCIL_ATTACHMENT);
        if (CurrentCapsGLES().separateStencilInvalidate)
            m_Api.glInvalidateFramebuffer(GL_FRAMEBUFFER, 1, &stencil);
        else
            attachments[count++] = stencil;
    }
    if (count > 0)
        m_Api.glInvalidateFramebuffer(GL_FRAMEBUFFER, count, attachments);
}

void FramebufferManagerGLES::DiscardAtFrameEnd(bool onlyIfDefault)
{
    if (!CurrentCapsGLES().hasInvalidateFramebuffer)
        return;
    if (onlyIfDefault && !(m_Bound && m_BoundFramebuffer == m_DefaultFramebuffer))
        return;
    const bool colors[kMaxSupportedRenderTargets] = {};
    InvalidateAttachments(colors, true);
}

void FramebufferManagerGLES::DiscardSurface(RenderSurfaceGLES& surface)
{
    if (!m_LoadPending && m_Bound)
    {
        for (int i = 0; i < m_BoundSetup.colorCount && i < kMaxSupportedRenderTargets; ++i)
            if (m_BoundSetup.color[i] == &surface)
                m_StoreActions[i] = kRenderBufferStoreDontCare;
        if (m_CurrentSetup.depth == &surface)
            m_StoreActions[kMaxSupportedRenderTargets] = kRenderBufferStoreDontCare;
    }
    surface.loadAction = kRenderBufferLoadDontCare;
}

void FramebufferManagerGLES::SetupDefault(RenderSurfaceGLES*& color, RenderSurfaceGLES*& depth)
{
    if (m_DefaultColor.colorSurface == false)
    {
        m_DefaultColor.samples = 1;
        m_DefaultColor.dim = 2;
        m_DefaultColor.colorSurface = true;
        m_DefaultColor.backBuffer = true;
        m_DefaultDepth.samples = 1;
        m_DefaultDepth.dim = 2;
        m_DefaultDepth.backBuffer = true;
        m_DefaultSetup = GfxRenderTargetSetup();
        m_DefaultSetup.colorCount = 1;
        m_DefaultSetup.color[0] = &m_DefaultColor;
        m_DefaultSetup.depth = &m_DefaultDepth;
        m_Cache[FramebufferKeyGLES::FromSetup(m_DefaultSetup)] = m_DefaultFramebuffer;
    }
    color = &m_DefaultColor;
    depth = &m_DefaultDepth;
}

void FramebufferManagerGLES::SetBackBufferSurfaces(RenderSurfaceHandle color, RenderSurfaceHandle depth)
{
    if (color != nullptr)
        memcpy(static_cast<void*>(&m_DefaultColor), Surface(color), sizeof(RenderSurfaceGLES));
    if (depth != nullptr)
        memcpy(static_cast<void*>(&m_DefaultDepth), Surface(depth), sizeof(RenderSurfaceGLES));
    m_DefaultColor.backBuffer = m_DefaultDepth.backBuffer = true;
    m_DefaultFramebuffer = CreateFramebuffer(m_DefaultSetup);
}

void FramebufferManagerGLES::DeleteFramebuffersMentioning(const RenderSurfaceGLES* surface, uint32_t texture,
                                                          GLuint renderbuffer)
{
    const GLContextObject previous = m_Api.GetFramebufferBinding(0);
    bool previousDeleted = false;
    const GLenum target = m_Api.Translation().GetFramebufferTarget(0);
    for (auto it = m_Cache.begin(); it != m_Cache.end();)
    {
        const FramebufferKeyGLES& key = it->first;
        bool mentions = false;
        if (surface != nullptr)
            mentions = key.Mentions(*surface);
        else
        {
            for (uint32_t i = 0; i < key.colorCount; ++i)
                mentions |= (texture != 0 && key.colorTextures[i] == texture) ||
                            (renderbuffer != 0 && key.colorRenderbuffers[i] == renderbuffer);
            mentions |= key.hasDepth && ((texture != 0 && key.depthTexture == texture) ||
                                         (renderbuffer != 0 && (key.depthRenderbuffer == renderbuffer ||
                                                                key.stencilRenderbuffer == renderbuffer)));
        }
        GLContextObject framebuffer = it->second;
        if (!mentions || framebuffer.name == 0 || framebuffer == m_DefaultFramebuffer)
        {
            ++it;
            continue;
        }
        m_Api.BindFramebuffer(0, framebuffer.name, framebuffer.context);
        for (uint32_t i = 0; i < key.colorCount; ++i)
            m_Api.glFramebufferRenderbuffer(target, GL_COLOR_ATTACHMENT0 + i, GL_RENDERBUFFER, 0);
        if (key.hasDepth)
        {
            m_Api.glFramebufferRenderbuffer(target, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
            m_Api.glFramebufferRenderbuffer(target, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
        }
        previousDeleted |= framebuffer == previous;
        m_Api.DeleteFramebuffer(framebuffer, m_DefaultFramebuffer.name, m_DefaultFramebuffer.context);
        if (m_BoundFramebuffer == it->second)
            m_Bound = false;
        it = m_Cache.erase(it);
    }
    if (previousDeleted)
        m_Api.BindFramebuffer(0, m_DefaultFramebuffer.name, m_DefaultFramebuffer.context);
    else
        m_Api.BindFramebuffer(0, previous.name, previous.context);
}

void FramebufferManagerGLES::QueueDestroyedSurface(const RenderSurfaceGLES& surface)
{
    if (m_Current && SetupMentions(m_CurrentSetup, &surface))
        m_Current = false;
    if (m_Bound && SetupMentions(m_BoundSetup, &surface))
        m_Bound = false;
    if (surface.textureID.m_ID != 0)
        m_DeletedTextures.push_back(surface.textureID.m_ID);
    for (GLuint name : {surface.renderbuffer, surface.stencilRenderbuffer})
        if (name != 0)
            m_DeletedRenderbuffers.push_back(name);
}

void FramebufferManagerGLES::PurgeDestroyed()
{
    for (uint32_t texture : m_DeletedTextures)
        DeleteFramebuffersMentioning(nullptr, texture, 0);
    for (GLuint renderbuffer : m_DeletedRenderbuffers)
        DeleteFramebuffersMentioning(nullptr, 0, renderbuffer);
    m_DeletedTextures.clear();
    m_DeletedRenderbuffers.clear();
}

void FramebufferManagerGLES::SurfaceDestroyed(RenderSurfaceGLES& surface, GLContextTable& contexts)
{
    contexts.ForEach([&](GLContextState& other) {
        if (&other.framebuffers != this)
            other.framebuffers.QueueDestroyedSurface(surface);
    });
    m_Device.RemovePendingMipmap(surface.textureID);
    DeleteFramebuffersMentioning(&surface, 0, 0);
    if (m_Bound && SetupMentions(m_BoundSetup, &surface))
        m_Bound = false;
    if (m_Current && SetupMentions(m_CurrentSetup, &surface))
    {
        m_Current = false;
        LOG_ERROR("RenderTexture warning: Destroying active render texture. Switching to main context.");
    }
    Reactivate();
}

void FramebufferManagerGLES::Clear(uint32_t flags, const float color[4], float depth, int32_t stencil)
{
    const RenderSurfaceGLES* colorSurface = m_CurrentSetup.colorCount > 0 ? Surface(m_CurrentSetup.color[0]) : nullptr;
    const RenderSurfaceGLES* depthSurface = Surface(m_CurrentSetup.depth);
    const bool depthHasStencil =
        depthSurface != nullptr && (depthSurface->backBuffer || IsStencilFormat(depthSurface->format));
    const RectInt full = FullRect(m_CurrentSetup);
    const bool coversAll = ((flags & kClearColor) != 0 || colorSurface == nullptr) &&
                           ((flags & kClearDepth) != 0 || depthSurface == nullptr) &&
                           ((flags & kClearStencil) != 0 || !depthHasStencil);
    const bool skipFallback = PreferClearOnLoad() && m_LoadPending && m_Viewport == full && coversAll;
    PerformLoadActions(skipFallback);

    GLbitfield bits = 0;
    if ((flags & kClearColor) != 0 && !IsDummySurface(Surface(m_BoundSetup.color[0])))
    {
        const BlendStateObjectGLES* current = m_Device.State().blendState;
        BlendStateGLES allChannels = current->gl.source;
        for (BlendTargetGLES& target : allChannels.targets)
            target.writeMask = 15;
        m_Device.ApplyBlendState(m_Device.InternBlendState(allChannels), std::max(1, int(m_BoundSetup.colorCount)));
        bits |= GL_COLOR_BUFFER_BIT;
        if (CurrentCapsGLES().hasCoverageSample)
            bits |= 0x8000;
    }
    const RenderSurfaceGLES* boundDepth = Surface(m_BoundSetup.depth);
    if ((flags & kClearDepth) != 0 && boundDepth != nullptr && !IsDummySurface(boundDepth))
    {
        GfxDepthState writes = m_Device.State().depthState->sourceState;
        writes.depthWrite = true;
        m_Device.ApplyDepthState(m_Device.InternDepthState(writes));
        bits |= GL_DEPTH_BUFFER_BIT;
    }
    if ((flags & kClearStencil) != 0 && boundDepth != nullptr && !IsDummySurface(boundDepth) &&
        (boundDepth->backBuffer || IsStencilFormat(boundDepth->format)))
    {
        GfxStencilState writes = m_Device.State().stencilState->sourceState;
        writes.writeMask = 255;
        m_Device.SetStencilState(m_Device.InternStencilState(writes), m_Device.State().stencilRef);
        bits |= GL_STENCIL_BUFFER_BIT;
    }
    m_Api.Clear(bits, color, false, stencil, depth);
}
