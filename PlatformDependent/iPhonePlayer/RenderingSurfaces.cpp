#include "PlatformDependent/iPhonePlayer/RenderingSurfaces.h"

#include <GLES3/gl3.h>
#include <GLES2/gl2ext.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Classes/RenderingAPI.h"
#include "PlatformDependent/iPhonePlayer/DisplayManager.h"
#include "PlatformDependent/iPhonePlayer/EngineSurfaces.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/RenderSurfaceGLES.h"
#include "Runtime/GfxDevice/opengles/TextureGLES.h"
#include "Runtime/Logging/LogAssert.h"
#include "platform/corevideo/CVOpenGLESTextureCache.h"
#include "platform/corevideo/CVPixelBuffer.h"
#include "platform/opengles/EAGLContext.h"
#include "platform/uikit/UIScreen.h"

namespace
{
RenderingSurfaceCaps g_Caps;

constexpr uint32_t kColorFormat = 0x8058;       // GL_RGBA8_OES
constexpr uint32_t kDepthStencilFormat = 0x88F0; // GL_DEPTH24_STENCIL8_OES
constexpr uint32_t kDepthFormat = 0x81A6;        // GL_DEPTH_COMPONENT24_OES

bool Multisampled(const BrumeDisplaySurfaceGLES& surface)
{
    return g_Caps.multisampleSupported && surface.multisampleCount > 1;
}

void DeleteRenderbuffer(uint32_t& name)
{
    if (name != 0)
        glDeleteRenderbuffers(1, &name);
    name = 0;
}

void DeleteFramebuffer(uint32_t& name)
{
    if (name != 0)
        glDeleteFramebuffers(1, &name);
    name = 0;
}

void RenderbufferStorage(const BrumeDisplaySurfaceGLES& surface, uint32_t format)
{
    if (Multisampled(surface))
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, surface.multisampleCount, format, GLsizei(surface.targetWidth),
                                         GLsizei(surface.targetHeight));
    else
        glRenderbufferStorage(GL_RENDERBUFFER, format, GLsizei(surface.targetWidth), GLsizei(surface.targetHeight));
}

// Invalidates attachments of the framebuffer bound to the target.
void Discard(GLenum target, bool color, bool depthStencil)
{
    GLenum attachments[3];
    GLsizei count = 0;
    if (color)
        attachments[count++] = GL_COLOR_ATTACHMENT0;
    if (depthStencil)
    {
        attachments[count++] = GL_DEPTH_ATTACHMENT;
        attachments[count++] = GL_STENCIL_ATTACHMENT;
    }
    glInvalidateFramebuffer(target, count, attachments);
}
} // namespace

const RenderingSurfaceCaps& GetRenderingSurfaceCaps()
{
    return g_Caps;
}

void InitRenderingGLES()
{
    const int api = GetShellRenderingAPI();
    if (api != apiOpenGLES2 && api != apiOpenGLES3)
    {
        ConsolePrintf("api == apiOpenGLES2 || api == apiOpenGLES3\n");
        std::abort();
    }
    if (api == apiOpenGLES3)
    {
        g_Caps.discardSupported = g_Caps.multisampleSupported = g_Caps.packedDepthStencilSupported = true;
        return;
    }
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    auto has = [&](const char* name) { return extensions != nullptr && std::strstr(extensions, name) != nullptr; };
    g_Caps.discardSupported = has("GL_EXT_discard_framebuffer");
    g_Caps.multisampleSupported = has("GL_APPLE_framebuffer_multisample");
    g_Caps.packedDepthStencilSupported = has("GL_OES_packed_depth_stencil");
}

SurfaceRebuilds RecreateSurfaceGLES(BrumeDisplaySurfaceGLES& surface, UIView& view,
                                    const RenderingSurfaceParams& params, CGSize& screenSize)
{
    const CGRect bounds = view.Layer()->bounds;
    const float scale = view.contentScaleFactor;
    const double drawableWidth = bounds.width * double(scale);
    const double drawableHeight = bounds.height * double(scale);
    screenSize = CGSize{drawableWidth, drawableHeight};
    const uint32_t newSystemWidth = uint32_t(drawableWidth);
    const uint32_t newSystemHeight = uint32_t(drawableHeight);

    const bool systemChanged = newSystemWidth != surface.systemWidth || newSystemHeight != surface.systemHeight;
    const bool msaaChanged = g_Caps.multisampleSupported && surface.multisampleCount != params.multisampleCount;
    const bool targetChanged =
        (params.renderWidth > 0 && uint32_t(params.renderWidth) != surface.targetWidth) ||
        (params.renderHeight > 0 && uint32_t(params.renderHeight) != surface.targetHeight) ||
        (params.renderWidth <= 0 && surface.targetWidth != surface.systemWidth) ||
        (params.renderHeight <= 0 && surface.targetHeight != surface.systemHeight);
    const bool cacheChanged = surface.useTextureCache != params.useTextureCache;
    const bool depthChanged = surface.depthStencilDisabled != params.depthStencilDisabled;

    surface.depthStencilDisabled = params.depthStencilDisabled;
    surface.systemWidth = newSystemWidth;
    surface.systemHeight = newSystemHeight;
    surface.targetWidth = params.renderWidth > 0 ? uint32_t(params.renderWidth) : surface.systemWidth;
    surface.targetHeight = params.renderHeight > 0 ? uint32_t(params.renderHeight) : surface.systemHeight;
    surface.multisampleCount = g_Caps.multisampleSupported ? params.multisampleCount : 0;
    surface.srgbOutput = params.srgbOutput;
    surface.wideColorOutput = params.wideColorOutput;
    surface.useTextureCache = params.useTextureCache;

    SurfaceRebuilds rebuilt;
    rebuilt.systemBuffers = systemChanged || surface.systemFramebuffer == 0;
    rebuilt.target = targetChanged || systemChanged || cacheChanged || msaaChanged;
    rebuilt.depth = msaaChanged || depthChanged || systemChanged || targetChanged;
    rebuilt.engineBuffers = rebuilt.target || rebuilt.systemBuffers;
    if (rebuilt.systemBuffers)
        SurfaceGLESCreateSystemBuffers(surface);
    if (rebuilt.target)
        SurfaceGLESCreateTarget(surface);
    if (rebuilt.depth)
        SurfaceGLESCreateDepth(surface);
    if (rebuilt.engineBuffers)
        SurfaceGLESCreateEngineBuffers(surface);
    return rebuilt;
}

void SurfaceGLESCreateSystemBuffers(BrumeDisplaySurfaceGLES& surface)
{
    SurfaceGLESDestroySystemBuffers(surface);
    ScopedContextGLES scope(&surface);
    surface.layer->opaque = true;
    surface.layer->retainedBacking = false;
    surface.layer->colorFormat = 0;
    surface.colorFormat = kColorFormat;
    glGenRenderbuffers(1, &surface.systemColorRenderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, surface.systemColorRenderbuffer);
    surface.context->RenderbufferStorageFromDrawable(GL_RENDERBUFFER, surface.layer);
    glGenFramebuffers(1, &surface.systemFramebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, surface.systemFramebuffer);
    glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                              surface.systemColorRenderbuffer);
}

void SurfaceGLESDestroySystemBuffers(BrumeDisplaySurfaceGLES& surface)
{
    if (surface.context == nullptr)
        return;
    ScopedContextGLES scope(&surface);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (surface.systemColorRenderbuffer != 0)
    {
        glBindRenderbuffer(GL_RENDERBUFFER, surface.systemColorRenderbuffer);
        surface.context->RenderbufferStorageFromDrawable(GL_RENDERBUFFER, nullptr);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        DeleteRenderbuffer(surface.systemColorRenderbuffer);
    }
    // Without a target or multisample framebuffer the depth was attached here.
    if (surface.targetFramebuffer == 0 && surface.msaaFramebuffer == 0)
        DeleteRenderbuffer(surface.depthRenderbuffer);
    DeleteFramebuffer(surface.systemFramebuffer);
}

void SurfaceGLESCreateTarget(BrumeDisplaySurfaceGLES& surface)
{
    SurfaceGLESDestroyTarget(surface);
    ScopedContextGLES scope(&surface);
    if (surface.targetWidth != surface.systemWidth || surface.targetHeight != surface.systemHeight ||
        surface.useTextureCache)
    {
        if (surface.useTextureCache)
            surface.textureCache = TextureCacheCreate();
        if (surface.textureCache != nullptr)
        {
            surface.textureCacheTexture = TextureCacheRenderTextureCreate(
                surface.textureCache, surface.targetWidth, surface.targetHeight, &surface.pixelBuffer);
            surface.targetColorTexture = GetGLTextureFromCVTextureCache(surface.textureCacheTexture);
        }
        if (surface.targetColorTexture == 0)
            glGenTextures(1, &surface.targetColorTexture);
        GLint previous = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
        glBindTexture(GL_TEXTURE_2D, surface.targetColorTexture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        if (surface.textureCacheTexture == nullptr)
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, GLsizei(surface.targetWidth), GLsizei(surface.targetHeight), 0,
                         GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glGenFramebuffers(1, &surface.targetFramebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, surface.targetFramebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, surface.targetColorTexture, 0);
        glBindTexture(GL_TEXTURE_2D, GLuint(previous));
    }
    if (Multisampled(surface))
    {
        glGenRenderbuffers(1, &surface.msaaColorRenderbuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, surface.msaaColorRenderbuffer);
        glGenFramebuffers(1, &surface.msaaFramebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, surface.msaaFramebuffer);
        RenderbufferStorage(surface, surface.colorFormat);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, surface.msaaColorRenderbuffer);
    }
}

void SurfaceGLESDestroyTarget(BrumeDisplaySurfaceGLES& surface)
{
    if (surface.context == nullptr)
        return;
    ScopedContextGLES scope(&surface);
    // A texture from the cache goes with the cache's objects.
    if (surface.targetColorTexture != 0 && surface.textureCacheTexture == nullptr)
        glDeleteTextures(1, &surface.targetColorTexture);
    surface.targetColorTexture = 0;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    TextureCacheRelease(surface.textureCache, surface.textureCacheTexture, surface.pixelBuffer);
    surface.textureCacheTexture = nullptr;
    surface.pixelBuffer = nullptr;
    surface.textureCache = nullptr;
    DeleteFramebuffer(surface.targetFramebuffer);
    DeleteRenderbuffer(surface.msaaColorRenderbuffer);
    DeleteFramebuffer(surface.msaaFramebuffer);
}

void SurfaceGLESCreateDepth(BrumeDisplaySurfaceGLES& surface)
{
    SurfaceGLESDestroyDepth(surface);
    if (surface.depthStencilDisabled)
        return;
    ScopedContextGLES scope(&surface);
    surface.depthFormat = g_Caps.packedDepthStencilSupported ? kDepthStencilFormat : kDepthFormat;
    glGenRenderbuffers(1, &surface.depthRenderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, surface.depthRenderbuffer);
    RenderbufferStorage(surface, surface.depthFormat);
    const uint32_t framebuffer = surface.msaaFramebuffer != 0     ? surface.msaaFramebuffer
                                 : surface.targetFramebuffer != 0 ? surface.targetFramebuffer
                                                                  : surface.systemFramebuffer;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, surface.depthRenderbuffer);
    if (g_Caps.packedDepthStencilSupported)
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, surface.depthRenderbuffer);
}

void SurfaceGLESDestroyDepth(BrumeDisplaySurfaceGLES& surface)
{
    if (surface.context == nullptr)
        return;
    ScopedContextGLES scope(&surface);
    DeleteRenderbuffer(surface.depthRenderbuffer);
}

void SurfaceGLESCreateEngineBuffers(BrumeDisplaySurfaceGLES& surface)
{
    SurfaceGLESDestroyEngineBuffers(surface);
    if (GfxDeviceGLES::CurrentIfAny() == nullptr)
        return;
    SurfaceSizeDescriptorGLES target = {int32_t(surface.targetWidth), int32_t(surface.targetHeight),
                                        {1, surface.multisampleCount}, 1};
    SurfaceSizeDescriptorGLES system = {int32_t(surface.systemWidth), int32_t(surface.systemHeight), {1, 1}, 1};
    uint32_t renderFramebuffer, colorSource;
    bool colorIsTexture = false;
    if (surface.msaaFramebuffer != 0)
        renderFramebuffer = surface.msaaFramebuffer, colorSource = surface.msaaColorRenderbuffer;
    else if (surface.targetFramebuffer != 0)
        renderFramebuffer = surface.targetFramebuffer, colorSource = surface.targetColorTexture, colorIsTexture = true;
    else
        renderFramebuffer = surface.systemFramebuffer, colorSource = surface.systemColorRenderbuffer;
    surface.engineColorBuffer =
        EngineSurfaceFromGLES(nullptr, true, colorSource, colorIsTexture, surface.colorFormat, target);
    surface.engineDepthBuffer =
        surface.depthRenderbuffer != 0
            ? EngineSurfaceFromGLES(nullptr, false, surface.depthRenderbuffer, false, surface.depthFormat, target)
            : EngineDummySurface(nullptr, false, target);
    EngineSurfacesBindFramebufferGLES(surface.engineColorBuffer, surface.engineDepthBuffer, renderFramebuffer);
    if (surface.msaaFramebuffer != 0 || surface.targetFramebuffer != 0)
    {
        surface.systemColorBuffer =
            EngineSurfaceFromGLES(nullptr, true, surface.systemColorRenderbuffer, false, surface.colorFormat, system);
        surface.systemDepthBuffer = EngineDummySurface(nullptr, false, system);
        EngineSurfacesBindFramebufferGLES(surface.systemColorBuffer, surface.systemDepthBuffer,
                                          surface.systemFramebuffer);
        if (surface.msaaFramebuffer != 0 && surface.targetFramebuffer != 0)
            surface.resolvedColorBuffer =
                EngineSurfaceFromGLES(nullptr, true, surface.targetColorTexture, true, surface.colorFormat, target);
    }
}

void SurfaceGLESDestroyEngineBuffers(BrumeDisplaySurfaceGLES& surface)
{
    if (GfxDeviceGLES::CurrentIfAny() == nullptr)
        return;
    EngineSurfaceDestroy(surface.engineColorBuffer);
    EngineSurfaceDestroy(surface.systemColorBuffer);
    EngineSurfaceDestroy(surface.engineDepthBuffer);
    EngineSurfaceDestroy(surface.systemDepthBuffer);
    EngineSurfaceDestroy(surface.resolvedColorBuffer);
}

void SurfaceGLESStartFrame(BrumeDisplaySurfaceGLES& surface)
{
    (void)surface;
}

void SurfaceGLESEndFrame(BrumeDisplaySurfaceGLES& surface)
{
    (void)surface;
}

void PreparePresentGLES(BrumeDisplaySurfaceGLES& surface)
{
    {
        ScopedContextGLES scope(&surface);
        if (Multisampled(surface) && surface.msaaFramebuffer != 0)
        {
            const uint32_t destination =
                surface.targetFramebuffer != 0 ? surface.targetFramebuffer : surface.systemFramebuffer;
            glBindFramebuffer(GL_READ_FRAMEBUFFER, surface.msaaFramebuffer);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, destination);
            Discard(GL_READ_FRAMEBUFFER, false, true);
            const GLint w = GLint(surface.targetWidth), h = GLint(surface.targetHeight);
            glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        }
        if (surface.screenshotEnabled && ScreenshotPending())
        {
            glBindFramebuffer(GL_READ_FRAMEBUFFER,
                              surface.targetFramebuffer != 0 ? surface.targetFramebuffer : surface.systemFramebuffer);
            NotifyContextChangedGLES();
            ScreenshotCapture();
        }
    }
    NotifyContextChangedGLES();
    if (surface.targetColorTexture != 0)
    {
        ScopedContextGLES scope(MainDisplayContextGLES());
        if (surface.systemColorBuffer == nullptr || surface.systemDepthBuffer == nullptr)
        {
            ConsolePrintf("surface->systemColorBuffer != 0 && surface->systemDepthBuffer != 0\n");
            std::abort();
        }
        EngineSurfaceBlitToSystem(surface.resolvedColorBuffer != nullptr ? surface.resolvedColorBuffer
                                                                         : surface.engineColorBuffer,
                                  surface.systemColorBuffer, surface.systemDepthBuffer);
    }
    if (g_Caps.discardSupported)
    {
        ScopedContextGLES scope(&surface);
        if (surface.msaaFramebuffer != 0)
        {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, surface.msaaFramebuffer);
            Discard(GL_READ_FRAMEBUFFER, true, true);
        }
        if (surface.targetFramebuffer != 0)
        {
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, surface.targetFramebuffer);
            Discard(GL_DRAW_FRAMEBUFFER, true, true);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, surface.systemFramebuffer);
        Discard(GL_FRAMEBUFFER, false, true);
    }
    NotifyContextChangedGLES();
}

void SurfaceGLESPresent(BrumeDisplaySurfaceGLES& surface)
{
    if (surface.context == nullptr || surface.systemColorRenderbuffer == 0)
        return;
    ScopedContextGLES scope(&surface);
    glBindRenderbuffer(GL_RENDERBUFFER, surface.systemColorRenderbuffer);
    surface.context->PresentRenderbuffer();
    NotifyContextChangedGLES();
}

// ---- contexts

EAGLContext* ContextGLESCreateShared(EAGLContext* context)
{
    return context != nullptr ? EAGLContext::Create(context->API(), context) : nullptr;
}

void ContextGLESMakeCurrent(EAGLContext* context)
{
    EAGLContext::SetCurrentContext(context);
}

EAGLContext* ContextGLESCurrent()
{
    return EAGLContext::CurrentContext();
}

EAGLContext* MainDisplayContextGLES()
{
    DisplayManager* manager = DisplayManager::InstanceIfAny();
    DisplayConnection* main = manager != nullptr ? manager->mainDisplay() : nullptr;
    if (main == nullptr || main->surface() == nullptr || main->surface()->api == apiMetal)
        return nullptr;
    return main->surfaceGLES()->context;
}

ScopedContextGLES::ScopedContextGLES(EAGLContext* context)
{
    m_Previous = EAGLContext::CurrentContext();
    if (context != nullptr && context != m_Previous)
    {
        EAGLContext::SetCurrentContext(context);
        m_Switched = true;
        NotifyContextChangedGLES();
    }
}

ScopedContextGLES::ScopedContextGLES(BrumeDisplaySurfaceBase* surface)
    : ScopedContextGLES(surface != nullptr && surface->api != apiMetal
                            ? static_cast<BrumeDisplaySurfaceGLES*>(surface)->context
                            : nullptr)
{
}

ScopedContextGLES::~ScopedContextGLES()
{
    if (m_Switched)
        EAGLContext::SetCurrentContext(m_Previous);
    // The scope's GL work went around the device as well.
    NotifyContextChangedGLES();
}

void NotifyContextChangedGLES()
{
    GfxDeviceGLES* device = GfxDeviceGLES::CurrentIfAny();
    EAGLContext* current = EAGLContext::CurrentContext();
    if (device != nullptr && current != nullptr &&
        (current == MainDisplayContextGLES() || MainDisplayContextGLES() == nullptr))
        device->ResyncWithPlatformContext();
}

// ---- video texture caches

namespace
{
void RequireOpenGLES()
{
    if (BrumeSelectedRenderingAPI() == apiMetal)
    {
        ConsolePrintf("BrumeSelectedRenderingAPI() != apiMetal\n");
        std::abort();
    }
}
} // namespace

void* TextureCacheCreate()
{
    int32_t status = 0;
    CVOpenGLESTextureCache* cache = CVOpenGLESTextureCache::Create(MainDisplayContextGLES(), status);
    if (cache == nullptr)
        ConsolePrintf("Error at CVOpenGLESTextureCacheCreate: %d\n", int(status));
    return cache;
}

void TextureCacheFlush(void* cache)
{
    if (cache != nullptr)
        static_cast<CVOpenGLESTextureCache*>(cache)->Flush();
}

void* TextureCacheTextureFromImage(void* cache, void* image, unsigned width, unsigned height)
{
    if (cache == nullptr)
        return nullptr;
    int32_t status = 0;
    CVOpenGLESTexture* texture = static_cast<CVOpenGLESTextureCache*>(cache)->CreateTextureFromImage(
        static_cast<CVPixelBuffer*>(image), GL_TEXTURE_2D, GL_RGBA, GLsizei(width), GLsizei(height), GL_BGRA_EXT,
        GL_UNSIGNED_BYTE, 0, status);
    if (texture == nullptr)
        ConsolePrintf("Error at CVOpenGLESTextureCacheCreateTextureFromImage: %d\n", int(status));
    return texture;
}

unsigned GetGLTextureFromCVTextureCache(void* texture)
{
    RequireOpenGLES();
    return texture != nullptr ? static_cast<CVOpenGLESTexture*>(texture)->Name() : 0;
}

void* TextureCacheTextureHandle(void* texture)
{
    return reinterpret_cast<void*>(uintptr_t(GetGLTextureFromCVTextureCache(texture)));
}

void* TextureCachePixelBufferCreate(unsigned width, unsigned height)
{
    int32_t status = 0;
    return CVPixelBuffer::Create(width, height, kCVPixelFormat32BGRA, status);
}

void* TextureCacheRenderTextureCreate(void* cache, unsigned width, unsigned height, void** pixelBuffer)
{
    *pixelBuffer = TextureCachePixelBufferCreate(width, height);
    return TextureCacheTextureFromImage(cache, *pixelBuffer, width, height);
}

void TextureCacheRelease(void* cache, void* texture, void* pixelBuffer)
{
    if (cache != nullptr && texture != nullptr)
        static_cast<CVOpenGLESTextureCache*>(cache)->ReleaseTexture(static_cast<CVOpenGLESTexture*>(texture));
    CVPixelBuffer::Release(static_cast<CVPixelBuffer*>(pixelBuffer));
    CVOpenGLESTextureCache::Release(static_cast<CVOpenGLESTextureCache*>(cache));
}
