#include "Runtime/Graphics/GenericDynamicVBO.h"

#include <algorithm>
#include <cstring>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Threads/Thread.h"

namespace
{
// Ranges drawn without heap memory.
constexpr int kStackRanges = 62;

uint64_t NextPowerOfTwo(uint64_t v)
{
    uint64_t p = 1;
    while (p < v)
        p <<= 1;
    return p;
}

bool QuadsNeedConversion(int32_t topology)
{
    return topology == kPrimitiveQuads && !GetGraphicsCaps().hasNativeQuads;
}
} // namespace

GenericDynamicVBO::GenericDynamicVBO(GfxDevice& device, uint32_t bufferMode, uint32_t minVertexBufferSize,
                                     uint32_t minIndexBufferSize)
    : m_Device(device), m_QuadScratch(kMemTempAlloc), m_BufferMode(bufferMode)
{
    m_RenderThreadInstance = !Thread::IsMainThread();
    m_Vertex.buffers.reserve(8);
    m_Index.buffers.reserve(8);
    m_Vertex.minimumSize = minVertexBufferSize;
    m_Index.minimumSize = minIndexBufferSize;
    m_Vertex.target = kGfxBufferTargetVertex;
    m_Index.target = kGfxBufferTargetIndex;
    // Tables per instance: a process can hold several devices, each with its
    // own buffers.
    for (dynamic_array<DynamicVBOChunkRecord>& table : m_Chunks)
    {
        table.set_memory_label(kMemRenderer);
        table.reserve(64);
    }
}

GenericDynamicVBO::~GenericDynamicVBO()
{
    DeleteBuffers(m_Vertex);
    DeleteBuffers(m_Index);
}

void GenericDynamicVBO::DeleteBuffers(BufferList& list)
{
    for (GfxBuffer* buffer : list.buffers)
        if (buffer != nullptr)
            m_Device.DeleteBuffer(buffer);
    list.buffers.clear_dealloc();
}

bool GenericDynamicVBO::IsChunkHandleValid(const DynamicVBOChunkHandle& chunk) const
{
    return chunk.chunkIndex != -1 &&
           (chunk.frameStamp & 0x7fffffffu) ==
               (DynamicVBOFrames::CurrentStamp(m_RenderThreadInstance) & 0x7fffffffu);
}

DynamicVBOChunkRecord* GenericDynamicVBO::GetChunkRecord(const DynamicVBOChunkHandle& chunk, bool create)
{
    if (chunk.chunkIndex < 0)
        return nullptr;
    dynamic_array<DynamicVBOChunkRecord>& table =
        (chunk.frameStamp & 0x80000000u) != 0 ? m_Chunks[2] : m_Chunks[chunk.frameStamp & 1];
    const size_t index = size_t(chunk.chunkIndex);
    if (index >= table.size())
    {
        if (!create)
            return nullptr;
        table.resize_initialized(index + 1, DynamicVBOChunkRecord());
    }
    return &table[index];
}

bool GenericDynamicVBO::GetChunk(uint32_t stride, uint32_t vertexCapacity, uint32_t indexStride,
                                 uint32_t indexCapacity, GfxPrimitiveType topology, DynamicVBOChunkHandle* outChunk)
{
    if (indexStride == 0)
        indexStride = 2;
    DynamicVBOChunkHandle& chunk = *outChunk;
    if (!IsChunkHandleValid(chunk))
    {
        chunk = DynamicVBOChunkHandle();
        chunk.chunkIndex = int32_t(DynamicVBOFrames::NextChunkIndex(m_RenderThreadInstance));
        chunk.frameStamp = DynamicVBOFrames::CurrentStamp(m_RenderThreadInstance);
    }
    chunk.vertexData = nullptr;
    chunk.indexData = nullptr;
    chunk.vertexStride = stride;
    chunk.vertexCapacity = vertexCapacity;
    chunk.indexCapacity = indexCapacity;
    chunk.topology = topology;
    DynamicVBOChunkRecord& record = *GetChunkRecord(chunk, true);
    record = DynamicVBOChunkRecord();
    record.hasIndices = indexCapacity != 0;
    record.stride = stride;
    record.indexStride = indexStride;
    record.vertexCount = vertexCapacity;
    record.indexCount = indexCapacity;
    record.topology = int32_t(topology);

    // Sizes in 64 bits: a 32-bit product wraps to a small chunk that the
    // caller would then write far past.
    uint64_t indexBytes = uint64_t(indexStride) * indexCapacity;
    const uint64_t vertexBytes = uint64_t(stride) * vertexCapacity;
    bool ok = true;
    if (QuadsNeedConversion(int32_t(topology)))
    {
        if (indexStride != 2)
        {
            ok = false;
        }
        else
        {
            m_QuadScratch.resize_uninitialized(indexCapacity);
            chunk.indexData = indexCapacity != 0 ? m_QuadScratch.data() : nullptr;
            indexBytes = 0;
            ok = indexCapacity == 0 || chunk.indexData != nullptr;
        }
    }
    if (vertexBytes != 0 && ok)
    {
        chunk.vertexData = AllocateVertexSpace(vertexBytes, chunk);
        ok = chunk.vertexData != nullptr;
    }
    if (indexBytes != 0 && ok)
    {
        chunk.indexData = AllocateIndexSpace(indexBytes, chunk);
        ok = chunk.indexData != nullptr;
    }
    if (ok)
    {
        m_LastRequestSucceeded = true;
        return true;
    }
    // The failed chunk holds nothing: a later draw of the handle is empty.
    CommitChunkSpace(chunk, 0, 0);
    if (DynamicVBOChunkRecord* failed = GetChunkRecord(chunk, false))
        failed->vertexCount = failed->indexCount = 0;
    chunk.vertexData = nullptr;
    chunk.indexData = nullptr;
    m_LastRequestSucceeded = false;
    return false;
}

void GenericDynamicVBO::ReleaseChunk(DynamicVBOChunkHandle& chunk, uint32_t vertexCount, uint32_t indexCount)
{
    DynamicVBOChunkRecord* record = IsChunkHandleValid(chunk) ? GetChunkRecord(chunk, false) : nullptr;
    if (record == nullptr)
        return;
    // Never more than was reserved: the rest of the mapping is not ours.
    if (vertexCount > chunk.vertexCapacity || indexCount > chunk.indexCapacity)
    {
        LOG_ERROR("DynamicVBO: committed %u vertices and %u indices into a chunk of %u and %u", vertexCount,
                  indexCount, chunk.vertexCapacity, chunk.indexCapacity);
        vertexCount = std::min(vertexCount, chunk.vertexCapacity);
        indexCount = std::min(indexCount, chunk.indexCapacity);
    }
    record->vertexCount = vertexCount;
    record->indexCount = indexCount;
    if (QuadsNeedConversion(record->topology))
    {
        ConvertQuads(chunk, *record);
        m_QuadScratch.clear_dealloc();
    }
    CommitChunkSpace(chunk, record->vertexCount, record->indexCount);
}

void GenericDynamicVBO::ConvertQuads(DynamicVBOChunkHandle& chunk, DynamicVBOChunkRecord& record)
{
    const uint32_t n = record.hasIndices ? record.indexCount : record.vertexCount;
    if (n == 0)
        return;
    const uint32_t quads = n / 4;
    const uint16_t* scratch = record.hasIndices ? static_cast<const uint16_t*>(chunk.indexData) : nullptr;
    uint16_t* out = static_cast<uint16_t*>(chunk.indexData);
    if (n >= 4)
        out = static_cast<uint16_t*>(AllocateIndexSpace(uint64_t(quads) * 12, chunk));
    if (out == nullptr && quads != 0)
    {
        // No index memory: the chunk draws nothing rather than garbage.
        record.vertexCount = 0;
        record.indexCount = 0;
        record.topology = kPrimitiveTriangles;
        return;
    }
    for (uint32_t q = 0; q < quads; ++q)
    {
        uint16_t v[4];
        for (uint32_t k = 0; k < 4; ++k)
            v[k] = scratch != nullptr ? scratch[q * 4 + k] : uint16_t(q * 4 + k);
        const uint16_t tri[6] = {v[0], v[1], v[2], v[0], v[2], v[3]};
        std::memcpy(out + q * 6, tri, sizeof(tri));
    }
    record.topology = kPrimitiveTriangles;
    record.indexCount = quads * 6;
    record.hasIndices = true;
    record.indexStride = 2;
}

void* GenericDynamicVBO::AllocateVertexSpace(uint64_t bytes, const DynamicVBOChunkHandle& chunk)
{
    DynamicVBOChunkRecord* record = GetChunkRecord(chunk, false);
    if (record == nullptr)
        return nullptr;
    return AllocateSpace(m_Vertex, bytes, record->stride, &record->vertexBuffer);
}

void* GenericDynamicVBO::AllocateIndexSpace(uint64_t bytes, const DynamicVBOChunkHandle& chunk)
{
    DynamicVBOChunkRecord* record = GetChunkRecord(chunk, false);
    if (record == nullptr)
        return nullptr;
    return AllocateSpace(m_Index, bytes, record->indexStride, &record->indexBuffer);
}

void* GenericDynamicVBO::AllocateSpace(BufferList& list, uint64_t bytes, uint32_t alignment, GfxBuffer** outBuffer)
{
    int32_t slot = list.current;
    uint64_t offset = list.offset;
    if (m_BufferMode == 1)
    {
        slot = list.current + 1;
        offset = 0;
    }
    else if (slot < 0)
    {
        slot = 0;
        offset = 0;
    }
    else
    {
        if (alignment != 0)
            offset = (offset + alignment - 1) / alignment * alignment;
        const GfxBuffer* current = size_t(slot) < list.buffers.size() ? list.buffers[size_t(slot)] : nullptr;
        if (current == nullptr || offset + bytes >= current->GetSize())
        {
            ++slot;
            offset = 0;
        }
    }
    // Chunk offsets and sizes are 32-bit in the records and the draw ranges.
    if (offset + bytes > 0xFFFFFFFFull)
    {
        LOG_ERROR("DynamicVBO: a chunk of %llu bytes does not fit a buffer", (unsigned long long)bytes);
        return nullptr;
    }
    if (!EnsureBufferSlot(list, slot, std::max<uint64_t>(bytes, list.minimumSize)))
        return nullptr;
    list.current = slot;
    list.offset = uint32_t(offset);
    GfxBuffer* buffer = list.buffers[size_t(slot)];
    *outBuffer = buffer;
    return m_Device.BeginBufferWrite(buffer, offset, bytes);
}

bool GenericDynamicVBO::EnsureBufferSlot(BufferList& list, int32_t slot, uint64_t bytes)
{
    const uint64_t wanted = m_BufferMode == 2 ? NextPowerOfTwo(bytes) : bytes;
    if (wanted > 0xFFFFFFFFull + 1)
        return false;
    GfxBuffer* buffer = size_t(slot) < list.buffers.size() ? list.buffers[size_t(slot)] : nullptr;
    if (buffer != nullptr && ((m_BufferMode == 1 && buffer->GetSize() != bytes) || buffer->GetSize() < bytes))
    {
        m_Device.DeleteBuffer(buffer);
        buffer = nullptr;
    }
    if (buffer == nullptr)
    {
        GfxBufferDesc desc;
        desc.size = wanted;
        desc.target = list.target;
        desc.mode = m_BufferMode;
        desc.stride = 0;
        buffer = m_Device.CreateBuffer(desc);
        if (size_t(slot) >= list.buffers.size())
            list.buffers.resize_initialized(size_t(slot) + 1, nullptr);
        list.buffers[size_t(slot)] = buffer;
        if (buffer != nullptr)
            m_Device.UpdateBuffer(buffer, nullptr, 0);
    }
    return buffer != nullptr && buffer->GetSize() >= bytes;
}

void GenericDynamicVBO::CommitChunkSpace(const DynamicVBOChunkHandle& chunk, uint32_t vertexCount,
                                         uint32_t indexCount)
{
    DynamicVBOChunkRecord* record = GetChunkRecord(chunk, false);
    if (record == nullptr)
        return;
    const uint64_t vertexBytes = uint64_t(vertexCount) * record->stride;
    const uint64_t indexBytes = uint64_t(indexCount) * record->indexStride;
    record->vertexByteOffset = m_Vertex.offset;
    m_Vertex.offset = uint32_t(std::min<uint64_t>(m_Vertex.offset + vertexBytes, 0xFFFFFFFFull));
    record->indexByteOffset = m_Index.offset;
    m_Index.offset = uint32_t(std::min<uint64_t>(m_Index.offset + indexBytes, 0xFFFFFFFFull));
    if (record->vertexBuffer != nullptr)
        m_Device.EndBufferWrite(record->vertexBuffer, vertexBytes);
    if (record->indexBuffer != nullptr)
        m_Device.EndBufferWrite(record->indexBuffer, indexBytes);
}

void GenericDynamicVBO::DrawChunk(const DynamicVBOChunkHandle& chunk, VertexDeclaration* vertexDecl,
                                  uint32_t vertexCount, uint32_t indexCount)
{
    const DynamicVBOChunkRecord* record = IsChunkHandleValid(chunk) ? GetChunkRecord(chunk, false) : nullptr;
    if (record == nullptr)
        return;
    DynamicVBODrawRange range;
    range.vertexStride = record->stride;
    range.vertexCount = std::min(vertexCount, record->vertexCount);
    range.indexStride = record->indexStride;
    range.indexCount = indexCount;
    // A converted quad chunk draws six indices per quad the caller counted.
    if (chunk.topology == kPrimitiveQuads && record->topology == kPrimitiveTriangles)
        range.indexCount = (chunk.indexCapacity != 0 ? indexCount : vertexCount) / 4 * 6;
    range.indexCount = std::min(range.indexCount, record->indexCount);
    DrawChunkRanges(chunk, vertexDecl, &range, 1);
}

void GenericDynamicVBO::DrawChunkRanges(const DynamicVBOChunkHandle& chunk, VertexDeclaration* vertexDecl,
                                        const DynamicVBODrawRange* ranges, int rangeCount)
{
    const DynamicVBOChunkRecord* record = IsChunkHandleValid(chunk) ? GetChunkRecord(chunk, false) : nullptr;
    if (record == nullptr || (record->hasIndices && record->indexCount == 0) || record->vertexCount == 0 ||
        record->vertexBuffer == nullptr)
        return;
    DynamicVBODrawRange whole;
    if (ranges == nullptr || rangeCount <= 0)
    {
        whole.vertexStride = record->stride;
        whole.vertexCount = record->vertexCount;
        whole.indexStride = record->indexStride;
        whole.indexCount = record->indexCount;
        ranges = &whole;
        rangeCount = 1;
    }
    DrawBuffersRange stackRanges[kStackRanges];
    dynamic_array<DrawBuffersRange> heapRanges(kMemTempAlloc);
    DrawBuffersRange* out = stackRanges;
    if (rangeCount > kStackRanges)
    {
        heapRanges.resize_initialized(size_t(rangeCount), DrawBuffersRange());
        out = heapRanges.data();
    }
    const uint32_t stride0 = ranges[0].vertexStride;
    for (int i = 0; i < rangeCount; ++i)
    {
        const DynamicVBODrawRange& r = ranges[i];
        DrawBuffersRange d;
        d.topology = GfxPrimitiveType(record->topology);
        d.vertexCount = r.vertexCount;
        const uint64_t first =
            stride0 == 0 ? 0 : (uint64_t(stride0) - 1 + record->vertexByteOffset + r.firstVertexByte) / stride0;
        if (record->hasIndices)
        {
            d.indexCount = r.indexCount;
            d.firstIndexByte = record->indexByteOffset + r.firstIndexByte;
            d.baseVertex = uint32_t(first);
        }
        else
        {
            d.firstVertex = uint32_t(first);
        }
        out[i] = d;
    }
    VertexStreamSource stream;
    stream.buffer = record->vertexBuffer;
    stream.stride = stride0;
    m_Device.DrawBuffers(record->hasIndices ? record->indexBuffer : nullptr, ranges[0].indexStride, &stream, 1, out,
                         rangeCount, vertexDecl);
}

void GenericDynamicVBO::OnFrameEnd(uint32_t frameNumber)
{
    DynamicVBOFrames::BeginRenderThreadFrame(frameNumber);
    m_Chunks[frameNumber & 1].clear();
    m_Chunks[2].clear();
    for (BufferList* list : {&m_Vertex, &m_Index})
    {
        if (list->current != -1)
            list->current = 0;
        list->offset = 0;
    }
}
