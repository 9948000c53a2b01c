#pragma once
// Geometry made on worker threads straight into mapped device memory: the
// device's geometry-job operations schedule through this set, which remembers
// per fence what must be unmapped or copied when the fence is put.
#include <cstdint>

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/DynamicVBO.h"
#include "Runtime/Jobs/JobCompletionHandle.h"
#include "Runtime/Threads/Mutex.h"

// Entry formats of the callers.
struct GeometryJobOutput
{
    void* vertexData;
    void* indexData;
    uint32_t vertexSize;
    uint32_t indexSize;
};

struct GeometryBufferJobEntry
{
    uint32_t fence; // low 24 bits
    GeometryJobOutput* output;
    GfxBuffer* vertexBuffer;
    uint32_t vertexOffset;
    uint32_t vertexSize;
    GfxBuffer* indexBuffer;
    uint32_t indexOffset;
    uint32_t indexSize;
};

struct GeometryCallbackJobEntry
{
    uint32_t fence;
    void** jobData;            // its first pointer receives the output memory
    GfxBuffer* computeBuffer;  // receives the output, or null
    uint32_t outputSize;
};

struct DynamicGeometryJobEntry
{
    void* vertexData; // filled by the scheduler
    void* indexData;
    uint32_t vertexCount;
    uint32_t indexCount;
    uint32_t vertexStride;
    uint32_t indexStride;
};

class GeometryJobSet
{
public:
    explicit GeometryJobSet(MemLabelId label);
    ~GeometryJobSet();

    void ScheduleBufferJobs(GfxDevice& device, GeometryJobFunc job, GeometryBufferJobEntry* entries, int count);
    void ScheduleCallbackJobs(GfxDevice& device, GeometryJobFunc job, GeometryAfterScheduleFunc afterSchedule,
                              GeometryCallbackJobEntry* entries, int count);
    // jobData's first pointer is the array of `count` DynamicGeometryJobEntry.
    void ScheduleDynamicBufferJobs(GfxDevice& device, GeometryJobWithIndexFunc job,
                                   GeometryAfterScheduleFunc afterSchedule, void* jobData, int count,
                                   GfxPrimitiveType topology, DynamicVBOChunkHandle* outChunk);
    void PutFence(GfxDevice& device, uint32_t fence);
    void FinishDynamicBufferJobs(GfxDevice& device);
    void EndFrame(GfxDevice& device);

    // Units of the common strides of the last dynamic batch (tests).
    uint32_t GetDynamicVertexUnits() const { return m_DynamicVertexUnits; }
    uint32_t GetDynamicIndexUnits() const { return m_DynamicIndexUnits; }

private:
    struct FenceRecord
    {
        GfxBuffer* vertexBuffer;
        GfxBuffer* indexBuffer;
        uint32_t vertexBytes;
        uint32_t indexBytes;
        JobCompletionHandle job;
        GfxBuffer* computeBuffer;
        void* outputMemory;
        uint32_t outputSize;
    };
    FenceRecord& RecordFor(uint32_t fence);

    dynamic_array<FenceRecord> m_Fences;
    Mutex m_Mutex;
    DynamicVBOChunkHandle m_Chunk;
    uint32_t m_DynamicVertexUnits = 0;
    uint32_t m_DynamicIndexUnits = 0;
    JobCompletionHandle m_DynamicJob;
    uint32_t m_DynamicScheduled = 0;
    uint32_t m_DynamicFinished = 0;
};

// Least common multiple of the non-zero strides; entries without vertices
// (or indices) do not count, so a zero stride never reaches a division.
uint32_t CommonStride(const uint32_t* strides, const uint32_t* counts, int n);
