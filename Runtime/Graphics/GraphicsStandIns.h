#pragma once
// Texture services the device layer calls, and least stand-ins of the
// renderer registry and fence pool.
#include <cstdint>

// Unloads and uploads every texture's GPU data.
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
