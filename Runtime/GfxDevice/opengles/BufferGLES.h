#pragma once

// The engine buffer of this device: its data lives in pooled GL stores that
// are swapped for fresh ones when a write finds them in use by the GPU.

#include <cstdint>

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class DataBufferGLES;

// What compute use records of a buffer: write stamps against the barrier
// counter and the atomic-counter slot its counter lives in.
struct BufferGPURecordGLES
{
    uint64_t writeStamp = 0;
    int32_t counterBinding = -1;
    int32_t counterOffset = 0;
    int32_t atomicSlot = -1;
    uint64_t counterStamp = 0;
    uint32_t bufferTexture = 0;
    uint32_t bufferTextureStore = 0; // the store the buffer texture reads
};

class BufferGLES : public GfxBuffer
{
public:
    explicit BufferGLES(const GfxBufferDesc& desc);
    virtual ~BufferGLES();

    // The store usage of a description: compute kinds 9, index data 4-6 by
    // write mode, vertex data 0-3 by write mode, else 0.
    static uint32_t UsageFor(const GfxBufferDesc& desc);

    void SetData(const void* data);
    // The store of the slot, replaced when smaller than `size` or in flight.
    DataBufferGLES* EnsureStore(DataBufferGLES*& slot, uint64_t size, uint32_t storeUsage);

    DataBufferGLES* store = nullptr;
    DataBufferGLES* counterStore = nullptr;
    uint32_t usage;
    dynamic_array<uint8_t> staging;
    bool mapped = false;
    uint64_t writeOffset = 0;
    uint64_t mappedLength = 0;  // bytes of the mapping a write may fill
    uint64_t stagingLength = 0; // bytes of the staged write in progress
    BufferGPURecordGLES gpu;
};
