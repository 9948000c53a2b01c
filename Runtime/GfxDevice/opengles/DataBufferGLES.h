#pragma once

// One GL buffer object with its size, usage and frame stamps. Stores are
// made and deleted only by the pool (BufferManagerGLES); owners hand them
// back with Release instead of deleting them while the GPU may read them.

#include <cstdint>

#include "Runtime/GfxDevice/opengles/GLHeaders.h"

class BufferManagerGLES;

// Store usages (0-10): vertex data by write mode 0-3, index data 4-6,
// 7 static copy, 8 constant buffers, 9 compute buffers, 10 atomic counters.
constexpr uint32_t kDataBufferUsageCount = 11;
constexpr uint32_t kDataBufferUsageConstant = 8;
constexpr uint32_t kDataBufferUsageCompute = 9;
constexpr uint32_t kInvalidBufferTarget = 0xDEADDEAD;

GLenum GetGLBufferUsage(uint32_t usage);

class DataBufferGLES
{
public:
    DataBufferGLES(BufferManagerGLES& pool, uint64_t size, uint32_t usage, bool zeroFill);
    ~DataBufferGLES();
    DataBufferGLES(const DataBufferGLES&) = delete;
    DataBufferGLES& operator=(const DataBufferGLES&) = delete;

    // The GLBufferTarget index data operations of this usage bind to.
    static uint32_t TargetForUsage(uint32_t usage);
    bool IsInFlight() const;

    void Allocate(uint64_t size, const void* data);
    // Reallocates (contents lost) only when the store is missing or smaller.
    void EnsureSize(uint64_t size);
    void Upload(uint64_t offset, uint64_t size, const void* data);
    void* Map(uint64_t offset, uint64_t length, GLbitfield access);
    void FlushMapped(uint64_t offset, uint64_t length);
    void Unmap();
    void CopyFrom(const DataBufferGLES& source, uint64_t sourceOffset, uint64_t destinationOffset, uint64_t size);
    void MarkWritten();
    void MarkUsed();
    // Hands the store back to its pool.
    void Release();

    BufferManagerGLES* pool;
    GLuint name = 0;
    uint64_t size;
    uint32_t usage;
    GLenum glUsage;
    bool allocated = false;
    bool mappedForRead = false;
    uint32_t allocFrame = 0;
    uint32_t writeFrame = 0;
    uint32_t useFrame = 0;
};
