#pragma once
// The pool of temporary render textures: a texture given back waits in a
// free list under its complete description, the next request for exactly
// that description takes it again (newest first), and a per-frame collection
// destroys the ones that waited too long. A second, smaller pool keeps
// device buffers by size, target and mode.
#include <cstdint>

#include "Runtime/Graphics/RenderTexture.h"

class GfxBuffer;

// A temporary texture's record (free-list or in-use list member).
struct RenderBufferEntry
{
    RenderBufferEntry* prev = nullptr;
    RenderBufferEntry* next = nullptr;
    int32_t frameStamp = 0;
    int32_t instanceID = 0;
    bool waiting = false;
};

class RenderBufferManager
{
public:
    RenderBufferManager();
    ~RenderBufferManager();

    RenderTexture* GetTempBuffer(RenderTextureDescriptor desc);
    RenderTexture* GetTempBufferLegacy(int width, int height, int depth, int colorFormat, int colorSpaceMode,
                                       uint32_t flags, int msaaSamples, uint32_t lastField, int volumeDepth = 1);
    void ReleaseTempBuffer(RenderTexture* texture);
    void GarbageCollect(int frames);
    void Cleanup();

    GfxBuffer* GetTempGfxBuffer(uint64_t size, uint32_t target, uint32_t mode);
    void ReleaseTempGfxBuffer(GfxBuffer* buffer);

    int GetCreatedCount() const { return m_CreatedCount; }
    int GetWaitingTextureCount() const;
    int GetInUseTextureCount() const;

private:
    struct Maps;
    Maps* m_Maps;
    RenderBufferEntry m_InUse; // self-linked head
    int32_t m_CreatedCount = 0;
    int32_t m_TextureFrame = 0;
    int32_t m_BufferFrame = 0;
};

// Made on first use; DestroyRenderBufferManager cleans up and frees it.
RenderBufferManager& GetRenderBufferManager();
void DestroyRenderBufferManager();
// The per-frame collection (15 frames) and the one after a scene load (0);
// nothing before the pool is first used.
void GarbageCollectTemporaryRenderTextures(int frames);
