#pragma once
// Least stand-ins of the texture and render-texture services the device layer
// calls, until the texture module lands: there are no textures or render
// textures yet, so reloading and releasing them has nothing to do.
#include <cstdint>

class RenderTexture;

namespace RenderTextureStandIn
{
// Null makes the back buffer the active target (the only target that exists).
void MakeActiveTarget(RenderTexture* texture, int mip, int face, int slice, uint32_t flags);
} // namespace RenderTextureStandIn

// Unloads and uploads every texture's GPU data (none exist yet).
void ReloadAllTextures(bool unload, bool upload);
// Makes the back buffer active and releases every render texture.
void ReleaseAllRenderTextures();

// The process-wide renderer registry record.
void CreateRendererRegistry();
void DestroyRendererRegistry();
bool RendererRegistryExists();

// The pool of GPU fences; Poll releases passed fences through the device.
void CreateGPUFencePool();
void DestroyGPUFencePool();
bool GPUFencePoolExists();
void PollGPUFencePoolIfPresent();

class Object;
// The asynchronous upload a freshly loaded texture waits for: false (no
// command) until textures and the device's upload service land.
bool GetPendingTextureUpload(Object& texture, const void*& command, uint64_t& fence);
// Whether the device has processed an upload recorded with this fence.
bool IsTextureUploadProcessed(const void* command, uint64_t fence);
