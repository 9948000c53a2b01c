#include "Runtime/GfxDevice/GeometryJobs.h"

#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDeviceInternal.h"
#include "Runtime/Jobs/JobBatch.h"
#include "Runtime/Jobs/JobSystem.h"

namespace
{
constexpr uint32_t kFenceMask = 0xFFFFFF;

uint32_t Gcd(uint32_t a, uint32_t b)
{
    while (b != 0)
    {
        const uint32_t t = a % b;
        a = b;
        b = t;
    }
    return a;
}

struct DynamicJobCall
{
    GeometryJobWithIndexFunc job;
    void* data;
};

void RunDynamicJob(void* userData, uint32_t index)
{
    const DynamicJobCall* call = static_cast<const DynamicJobCall*>(userData);
    call->job(call->data, index);
}
} // namespace

uint32_t CommonStride(const uint32_t* strides, const uint32_t* counts, int n)
{
    uint64_t lcm = 1;
    for (int i = 0; i < n; ++i)
    {
        if (counts[i] == 0 || strides[i] == 0)
            continue;
        lcm = lcm / Gcd(uint32_t(lcm), strides[i]) * strides[i];
    }
    return uint32_t(lcm);
}

GeometryJobSet::GeometryJobSet(MemLabelId label) : m_Fences(label) {}

GeometryJobSet::~GeometryJobSet() = default;

GeometryJobSet::FenceRecord& GeometryJobSet::RecordFor(uint32_t fence)
{
    const size_t index = fence & kFenceMask;
    if (m_Fences.size() <= index)
    {
        FenceRecord zero;
        std::memset(static_cast<void*>(&zero), 0, sizeof(zero));
        m_Fences.resize_initialized(index + 1, zero);
    }
    return m_Fences[index];
}

void GeometryJobSet::ScheduleBufferJobs(GfxDevice& device, GeometryJobFunc job, GeometryBufferJobEntry* entries,
                                        int count)
{
    JobBatch batch;
    batch.Init(0, 64);
    m_Fences.reserve(128);
    for (int i = 0; i < count; ++i)
    {
        GeometryBufferJobEntry& e = entries[i];
        FenceRecord& r = RecordFor(e.fence);
        void* vertices = nullptr;
        void* indices = nullptr;
        if (e.vertexBuffer != nullptr)
        {
            vertices = device.BeginBufferWrite(e.vertexBuffer, e.vertexOffset, e.vertexSize);
            if (vertices != nullptr)
            {
                r.vertexBuffer = e.vertexBuffer;
                r.vertexBytes = e.vertexSize;
            }
        }
        if (e.indexBuffer != nullptr)
        {
            indices = device.BeginBufferWrite(e.indexBuffer, e.indexOffset, e.indexSize);
            if (indices != nullptr)
            {
                r.indexBuffer = e.indexBuffer;
                r.indexBytes = e.indexSize;
            }
        }
        e.output->vertexData = vertices;
        e.output->indexData = indices;
        e.output->vertexSize = e.vertexSize;
        e.output->indexSize = e.indexSize;
        batch.ScheduleJob(r.job, job, e.output);
    }
    batch.Finish();
}

void GeometryJobSet::ScheduleCallbackJobs(GfxDevice& device, GeometryJobFunc job,
                                          GeometryAfterScheduleFunc afterSchedule, GeometryCallbackJobEntry* entries,
                                          int count)
{
    (void)device;
    JobBatch batch;
    batch.Init(0, 64);
    m_Fences.reserve(128);
    for (int i = 0; i < count; ++i)
    {
        GeometryCallbackJobEntry& e = entries[i];
        FenceRecord& r = RecordFor(e.fence);
        if (e.computeBuffer != nullptr)
        {
            r.computeBuffer = e.computeBuffer;
            r.outputMemory = BRUME_MALLOC_ALIGNED(kMemTempJobAlloc, e.outputSize, 16);
            r.outputSize = e.outputSize;
            e.jobData[0] = r.outputMemory;
        }
        batch.ScheduleJob(r.job, job, e.jobData);
        if (afterSchedule != nullptr)
            afterSchedule(&r.job, e.jobData);
    }
    batch.Finish();
}

void GeometryJobSet::PutFence(GfxDevice& device, uint32_t fence)
{
    const size_t index = fence & kFenceMask;
    if (index >= m_Fences.size())
        return;
    FenceRecord& r = m_Fences[index];
    if (r.vertexBuffer != nullptr || r.indexBuffer != nullptr)
    {
        r.job.WaitAndClear();
        if (r.vertexBuffer != nullptr)
            device.EndBufferWrite(r.vertexBuffer, r.vertexBytes);
        if (r.indexBuffer != nullptr)
            device.EndBufferWrite(r.indexBuffer, r.indexBytes);
        r.vertexBuffer = r.indexBuffer = nullptr;
        r.vertexBytes = r.indexBytes = 0;
    }
    else if (r.computeBuffer != nullptr)
    {
        r.job.WaitAndClear();
        device.SetComputeBufferData(r.computeBuffer, r.outputMemory, r.outputSize, 0);
        BRUME_FREE(kMemTempJobAlloc, r.outputMemory);
        r.computeBuffer = nullptr;
        r.outputMemory = nullptr;
        r.outputSize = 0;
    }
    else
    {
        r.job.WaitAndClear();
    }
}

void GeometryJobSet::ScheduleDynamicBufferJobs(GfxDevice& device, GeometryJobWithIndexFunc job,
                                               GeometryAfterScheduleFunc afterSchedule, void* jobData, int count,
                                               GfxPrimitiveType topology, DynamicVBOChunkHandle* outChunk)
{
    FinishDynamicBufferJobs(device);
    DynamicGeometryJobEntry* entries = *static_cast<DynamicGeometryJobEntry**>(jobData);
    dynamic_array<uint32_t> values(kMemTempAlloc);
    values.resize_uninitialized(size_t(count) * 4);
    uint32_t* vStrides = values.data();
    uint32_t* vCounts = vStrides + count;
    uint32_t* iStrides = vCounts + count;
    uint32_t* iCounts = iStrides + count;
    for (int i = 0; i < count; ++i)
    {
        vStrides[i] = entries[i].vertexStride;
        vCounts[i] = entries[i].vertexCount;
        iStrides[i] = entries[i].indexStride;
        iCounts[i] = entries[i].indexCount;
    }
    const uint64_t vStride = CommonStride(vStrides, vCounts, count);
    const uint64_t iStride = CommonStride(iStrides, iCounts, count);
    dynamic_array<uint64_t> offsets(kMemTempAlloc);
    offsets.resize_uninitialized(size_t(count) * 2);
    uint64_t vBytes = 0, iBytes = 0;
    for (int i = 0; i < count; ++i)
    {
        const DynamicGeometryJobEntry& e = entries[i];
        if (e.vertexCount != 0 && e.vertexStride != 0)
            vBytes = (vBytes + e.vertexStride - 1) / e.vertexStride * e.vertexStride;
        offsets[size_t(i) * 2] = vBytes;
        vBytes += uint64_t(e.vertexCount) * e.vertexStride;
        if (e.indexCount != 0 && e.indexStride != 0)
            iBytes = (iBytes + e.indexStride - 1) / e.indexStride * e.indexStride;
        offsets[size_t(i) * 2 + 1] = iBytes;
        iBytes += uint64_t(e.indexCount) * e.indexStride;
    }
    const uint32_t vUnits = uint32_t((vBytes + vStride - 1) / vStride);
    const uint32_t iUnits = uint32_t((iBytes + iStride - 1) / iStride);
    DynamicVBOChunkHandle chunk;
    bool haveChunk = false;
    if (vUnits != 0 || iUnits != 0)
        haveChunk = device.GetDynamicVBO().GetChunk(uint32_t(vStride), vUnits, 0, iUnits, topology, &chunk);
    for (int i = 0; i < count; ++i)
    {
        DynamicGeometryJobEntry& e = entries[i];
        e.vertexData = haveChunk && e.vertexCount != 0 && chunk.vertexData != nullptr
                           ? static_cast<uint8_t*>(chunk.vertexData) + offsets[size_t(i) * 2]
                           : nullptr;
        e.indexData = haveChunk && e.indexCount != 0 && chunk.indexData != nullptr
                          ? static_cast<uint8_t*>(chunk.indexData) + offsets[size_t(i) * 2 + 1]
                          : nullptr;
    }
    // The call record outlives the jobs: they are waited for before the next batch.
    static thread_local DynamicJobCall s_Call;
    s_Call = DynamicJobCall{job, jobData};
    JobScheduleForEach(m_DynamicJob, RunDynamicJob, &s_Call, uint32_t(count), nullptr);
    if (haveChunk)
    {
        m_Chunk = chunk;
        m_DynamicVertexUnits = vUnits;
        m_DynamicIndexUnits = iUnits;
        ++m_DynamicScheduled;
    }
    else
    {
        m_DynamicVertexUnits = m_DynamicIndexUnits = 0;
    }
    if (outChunk != nullptr)
        *outChunk = chunk;
    if (afterSchedule != nullptr)
        afterSchedule(&m_DynamicJob, jobData);
}

void GeometryJobSet::FinishDynamicBufferJobs(GfxDevice& device)
{
    if (m_DynamicScheduled == m_DynamicFinished)
    {
        m_DynamicJob.WaitAndClear();
        return;
    }
    m_DynamicJob.WaitAndClear();
    if (m_Chunk.IsValid())
        device.GetDynamicVBO().ReleaseChunk(m_Chunk, m_DynamicVertexUnits, m_DynamicIndexUnits);
    m_Chunk = DynamicVBOChunkHandle();
    m_DynamicVertexUnits = m_DynamicIndexUnits = 0;
    ++m_DynamicFinished;
}

void GeometryJobSet::EndFrame(GfxDevice& device)
{
    for (size_t i = 0; i < m_Fences.size(); ++i)
        PutFence(device, uint32_t(i));
    FinishDynamicBufferJobs(device);
}
