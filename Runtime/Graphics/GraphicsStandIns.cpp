#include "Runtime/Graphics/GraphicsStandIns.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/RenderTexture.h"

namespace
{
bool g_RendererRegistry = false;
bool g_FencePool = false;
} // namespace

void ReloadAllTextures(bool unload, bool upload)
{
    Texture::ReloadAll(unload, upload, false);
}

void ReleaseAllRenderTextures()
{
    RenderTexture::ReleaseAll();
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
