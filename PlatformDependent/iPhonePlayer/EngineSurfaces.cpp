#include "PlatformDependent/iPhonePlayer/EngineSurfaces.h"

#include <algorithm>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/opengles/FramebufferManagerGLES.h"
#include "Runtime/GfxDevice/opengles/GLContextTable.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/RenderSurfaceGLES.h"
#include "Runtime/GfxDevice/opengles/TextureGLES.h"
#include "Runtime/Graphics/LowerResBlitTexture.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Interfaces/ICaptureScreenshot.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Misc/PlayerSettings.h"

RenderSurfaceBase* EngineSurfaceFromGLES(RenderSurfaceBase* surface, bool isColor, uint32_t glName, bool isTexture,
                                         uint32_t internalFormat, const SurfaceSizeDescriptorGLES& descriptor)
{
    RenderSurfaceGLES* gles = surface != nullptr ? AsGLES(surface) : nullptr;
    if (gles == nullptr)
        gles = AsGLES(GfxDeviceGLES::Current().AllocRenderSurface(isColor));
    gles->colorSurface = isColor;
    gles->samples = std::max(descriptor.reserved[1], 1);
    TextureID texture;
    if (isTexture)
        texture = RegisterExternalTextureGLES(gles, glName);
    return WrapGLObjectAsRenderSurfaceByGLFormatGLES(gles, !isColor, 2, texture, isTexture ? 0 : glName,
                                                     internalFormat, 0, descriptor);
}

RenderSurfaceBase* EngineDummySurface(RenderSurfaceBase* surface, bool isColor,
                                      const SurfaceSizeDescriptorGLES& descriptor)
{
    if (surface != nullptr)
    {
        RenderSurfaceBase* old = surface;
        EngineSurfaceDestroy(old);
    }
    RenderSurfaceGLES* gles = CreateExternalRenderSurfaceGLES(!isColor, descriptor);
    gles->colorSurface = isColor;
    gles->samples = 1;
    gles->dim = 2;
    return gles;
}

void EngineSurfaceDestroy(RenderSurfaceBase*& surface)
{
    if (surface == nullptr)
        return;
    GfxDeviceGLES& device = GfxDeviceGLES::Current();
    RenderSurfaceGLES* gles = AsGLES(surface);
    device.Framebuffers().SurfaceDestroyed(*gles, *device.Contexts());
    // The display surface deletes its GL objects itself.
    if (gles->textureID.m_ID != 0)
        ReleaseTextureGLES(gles->textureID);
    gles->renderbuffer = 0;
    gles->stencilRenderbuffer = 0;
    if (gles->sharedCount != nullptr)
        BRUME_FREE(kMemGfxDevice, gles->sharedCount);
    gles->sharedCount = nullptr;
    device.DeallocRenderSurface(surface);
    surface = nullptr;
}

void EngineSurfacesBindFramebufferGLES(RenderSurfaceBase* color, RenderSurfaceBase* depth, uint32_t framebuffer)
{
    // The device finds framebuffers by the surfaces' GL objects; these wrap
    // the objects of the shell's framebuffer, so the one it builds for them
    // draws into the same storage.
    (void)color, (void)depth, (void)framebuffer;
}

void SetRenderTargetSurfaces(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    GfxRenderTargetSetup setup;
    setup.color[0] = color;
    setup.colorCount = color != nullptr ? 1 : 0;
    setup.depth = depth;
    GfxDeviceGLES::Current().SetRenderTargets(setup);
}

void EngineSurfaceBlitToSystem(RenderSurfaceBase* source, RenderSurfaceBase* systemColor,
                               RenderSurfaceBase* systemDepth)
{
    if (source == nullptr)
        return;
    GfxDeviceGLES& device = GfxDeviceGLES::Current();
    // The proxy texture refers to the source's GL texture for the draw.
    const TextureGLES* sourceRecord = GetTextureGLES(source->textureID);
    if (sourceRecord == nullptr)
        return;
    LowerResBlitTexture* blit = ScreenManagerBlitTexture();
    const TextureID proxy = blit->GetTextureID();
    TextureGLES* record = GetTextureGLES(proxy);
    if (record == nullptr)
    {
        record = BRUME_NEW(TextureGLES, kMemGfxDevice)();
        SetTextureGLES(proxy, record);
    }
    *record = *sourceRecord;
    blit->SetSize(source->width, source->height);
    blit->m_TexelSizeX = source->width > 0 ? 1.0f / float(source->width) : 1.0f;
    blit->m_TexelSizeY = source->height > 0 ? 1.0f / float(source->height) : 1.0f;
    SetRenderTargetSurfaces(systemColor, systemDepth);
    device.SetViewport(RectInt{0, 0, systemColor->width, systemColor->height});
    device.InvalidateState();
    device.BlitHelper().Init(0, false);
    device.BlitHelper().BlitFull(device, proxy);
}

void DisplayDisconnectedCleanup(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    GfxDeviceGLES& device = GfxDeviceGLES::Current();
    device.FinishRendering();
    // Cameras keep no targets on this platform yet; the device drops its own.
    const GfxRenderTargetSetup& current = device.Framebuffers().CurrentSetup();
    if (device.Framebuffers().HasCurrent() && (current.color[0] == color || current.depth == depth))
        SetRenderTargetSurfaces(device.GetBackBufferColorSurface(), device.GetBackBufferDepthSurface());
}

bool SettingDisableDepthAndStencil()
{
    const PlayerSettings* settings = TryGetPlayerSettings();
    return settings != nullptr && settings->disableDepthAndStencilBuffers;
}

int SettingMSAASampleCount(int defaultCount)
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    return std::clamp(quality != nullptr ? int(quality->GetCurrent().antiAliasing) : defaultCount, 0, 4);
}

bool SettingSRGB()
{
    const PlayerSettings* settings = TryGetPlayerSettings();
    return settings != nullptr && GetActiveColorSpace(*settings) == 1;
}

bool SettingMetalFramebufferOnly()
{
    const PlayerSettings* settings = TryGetPlayerSettings();
    return settings != nullptr && settings->metalFramebufferOnly;
}

bool SettingWideColor()
{
    const PlayerSettings* settings = TryGetPlayerSettings();
    return settings != nullptr && !settings->m_ColorGamuts.empty() && settings->m_ColorGamuts[0] == 3;
}

bool ScreenshotPending()
{
    ICaptureScreenshot* capture = ModuleInterfaces::GetCaptureScreenshot();
    return capture != nullptr && capture->IsCaptureScreenshotRequested();
}

void ScreenshotCapture()
{
    if (ICaptureScreenshot* capture = ModuleInterfaces::GetCaptureScreenshot())
        capture->CaptureScreenshot();
}

LowerResBlitTexture* ScreenManagerBlitTexture()
{
    // Destroying it drops the GL record its identifier holds here (the GL
    // texture belongs to the surface it was copied from).
    LowerResBlitTexture::SetReleaseNativeFunction(ReleaseTextureGLES);
    return GetScreenManager().GetLowerResBlitTexture();
}
