#include "Runtime/Graphics/GraphicsStandIns.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"

namespace
{
bool g_RendererRegistry = false;
bool g_FencePool = false;
} // namespace

void RenderTextureStandIn::MakeActiveTarget(RenderTexture* texture, int mip, int face, int slice, uint32_t flags)
{
    (void)texture;
    if (!IsGfxDevicePresent())
        return;
    GfxDevice& device = GetGfxDevice();
    GfxRenderTargetSetup setup;
    setup.color[0] = device.GetBackBufferColorSurface();
    setup.depth = device.GetBackBufferDepthSurface();
    setup.colorCount = setup.color[0] != nullptr ? 1 : 0;
    setup.mipLevel = mip;
    setup.cubemapFace = face;
    setup.depthSlice = slice;
    setup.flags = flags;
    device.SetRenderTargetsChecked(setup);
}

void ReloadAllTextures(bool unload, bool upload)
{
    (void)unload, (void)upload;
}

void ReleaseAllRenderTextures()
{
    RenderTextureStandIn::MakeActiveTarget(nullptr, 0, -1, 0, 0);
}

void CreateRendererRegistry()
{
    g_RendererRegistry = true;
}
void DestroyRendererRegistry()
{
    g_RendererRegistry = false;
}
bool RendererRegistryExists()
{
    return g_RendererRegistry;
}

void CreateGPUFencePool()
{
    g_FencePool = true;
}
void DestroyGPUFencePool()
{
    g_FencePool = false;
}
bool GPUFencePoolExists()
{
    return g_FencePool;
}
void PollGPUFencePoolIfPresent()
{
    // The pool holds no fences until fence users land.
}

bool GetPendingTextureUpload(Object&, const void*& command, uint64_t& fence)
{
    command = nullptr;
    fence = 0;
    return false;
}

bool IsTextureUploadProcessed(const void*, uint64_t)
{
    return true;
}
