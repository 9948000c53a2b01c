#pragma once

// The pool of GL buffer stores: released stores wait in flight while the GPU
// may still read them, then in per-usage free lists (by size) until they are
// handed out again for a similar size or purged when old.

#include <cstdint>

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"

class BufferManagerGLES
{
public:
    BufferManagerGLES();
    ~BufferManagerGLES(); // deletes every store it holds

    // The smallest free store of the usage of at least `size` bytes and at
    // most 1.5 x size (at least the minimum store size; exactly `size` for
    // compute buffers), else a new one.
    DataBufferGLES* Acquire(uint64_t size, uint32_t usage, bool zeroFill);
    void Release(DataBufferGLES* store);
    // Once per frame: polls the fences, reclaims finished stores and every
    // tenth frame deletes old free ones.
    void NextFrame();
    // Context loss: deletes every store held.
    void ReleaseAll();

    uint32_t frame = 4;
    uint32_t lastCompleted = 0;

    // Read by tests and the device's statistics.
    size_t InFlightCount() const { return m_InFlight.size(); }
    size_t FreeCount(uint32_t usage) const { return m_Free[usage].size(); }

private:
    struct Fence
    {
        GLsync sync;
        uint32_t frame;
    };
    void Purge();
    void InsertFree(DataBufferGLES* store);
    void DeleteStore(DataBufferGLES* store);

    dynamic_array<DataBufferGLES*> m_InFlight;
    dynamic_array<DataBufferGLES*> m_Free[kDataBufferUsageCount]; // sorted by size
    dynamic_array<Fence> m_Fences;                                 // oldest first
};

BufferManagerGLES& GetBufferManager();
void DestroyBufferManager();
