#include "Runtime/GfxDevice/threaded/ThreadedDynamicVBO.h"

#include "Runtime/GfxDevice/threaded/GfxCommandPayloads.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Logging/LogAssert.h"

ThreadedDynamicVBO::ThreadedDynamicVBO(GfxDeviceClient& client)
    : m_Client(client), m_VertexStaging(kMemGfxThread), m_IndexStaging(kMemGfxThread)
{
}

uint32_t ThreadedDynamicVBO::NextChunkID()
{
    const uint32_t id = m_NextChunkID++;
    if (m_NextChunkID == 0)
        m_NextChunkID = 1;
    return id;
}

DynamicVBOChunkHandle ThreadedDynamicVBO::ReserveJobChunk(GfxPrimitiveType topology)
{
    DynamicVBOChunkHandle chunk;
    chunk.id = NextChunkID();
    chunk.topology = topology;
    m_JobChunkID = chunk.id;
    return chunk;
}

DynamicVBO* ThreadedDynamicVBO::RealBuffer() const
{
    GfxDevice* real = m_Client.GetRealDevice();
    return real != nullptr ? real->GetDynamicVBOIfAny() : nullptr;
}

void ThreadedDynamicVBO::FreeStaging()
{
    m_VertexStaging.clear_dealloc();
    m_IndexStaging.clear_dealloc();
}

bool ThreadedDynamicVBO::GetChunk(uint32_t stride, uint32_t vertexCapacity, uint32_t mode, uint32_t indexCapacity,
                                  GfxPrimitiveType topology, DynamicVBOChunkHandle* outChunk)
{
    if (!m_Client.IsWritingCommands())
    {
        DynamicVBO* real = RealBuffer();
        return real != nullptr && real->GetChunk(stride, vertexCapacity, mode, indexCapacity, topology, outChunk);
    }
    m_VertexStride = stride;
    m_VertexCapacity = vertexCapacity;
    m_IndexCapacity = indexCapacity;
    m_Mode = mode;
    m_Topology = topology;
    m_ChunkID = NextChunkID();
    *outChunk = DynamicVBOChunkHandle();
    outChunk->id = m_ChunkID;
    outChunk->vertexStride = stride;
    outChunk->vertexCapacity = vertexCapacity;
    outChunk->indexCapacity = indexCapacity;
    outChunk->topology = topology;
    bool valid = true;
    if (vertexCapacity != 0)
    {
        m_VertexStaging.resize_uninitialized(size_t(stride) * vertexCapacity);
        outChunk->vertexData = m_VertexStaging.data();
        valid = outChunk->vertexData != nullptr;
    }
    if (indexCapacity != 0)
    {
        m_IndexStaging.resize_uninitialized(size_t(kIndexStride) * indexCapacity);
        outChunk->indexData = m_IndexStaging.data();
        valid = valid && outChunk->indexData != nullptr;
    }
    return valid;
}

void ThreadedDynamicVBO::ReleaseChunk(DynamicVBOChunkHandle& chunk, uint32_t vertexCount, uint32_t indexCount)
{
    if (!m_Client.IsWritingCommands())
    {
        if (DynamicVBO* real = RealBuffer())
            real->ReleaseChunk(chunk, vertexCount, indexCount);
        return;
    }
    m_SentChunkID = 0;
    if (vertexCount > m_VertexCapacity || indexCount > m_IndexCapacity)
    {
        LOG_ERROR("DynamicVBO: released %u vertices and %u indices into a chunk of %u and %u", vertexCount,
                  indexCount, m_VertexCapacity, m_IndexCapacity);
        FreeStaging();
        return;
    }
    // Nothing drawable: the chunk is dropped and never sent.
    if (vertexCount == 0 || (indexCount == 0 && !m_IndexStaging.empty()))
    {
        FreeStaging();
        return;
    }
    const GfxCmdDynamicVBOChunk record = {m_ChunkID, m_VertexStride,  m_Mode,
                                          uint32_t(m_Topology), vertexCount, indexCount};
    GfxCommandWriter& writer = m_Client.GetWriter();
    writer.WriteCommand(kGfxCmd_DynamicVBOUploadChunk);
    writer.WriteRecord(&record, sizeof(record));
    writer.WriteDataBlock(m_VertexStaging.data(), uint64_t(vertexCount) * m_VertexStride);
    if (indexCount != 0)
        writer.WriteDataBlock(m_IndexStaging.data(), uint64_t(indexCount) * kIndexStride);
    writer.Publish();
    m_SentChunkID = m_ChunkID;
    (void)chunk;
    FreeStaging();
}

void ThreadedDynamicVBO::DrawChunk(const DynamicVBOChunkHandle& chunk, VertexDeclaration* vertexDecl,
                                   uint32_t vertexCount, uint32_t indexCount)
{
    if (!m_Client.IsWritingCommands())
    {
        if (DynamicVBO* real = RealBuffer())
            real->DrawChunk(chunk, vertexDecl, vertexCount, indexCount);
        return;
    }
    m_Client.BeforeDrawCall();
    if (vertexCount == 0 || chunk.id == 0 || (chunk.id != m_SentChunkID && chunk.id != m_JobChunkID))
        return;
    const GfxCmdDynamicVBODraw record = {uint64_t(uintptr_t(vertexDecl)), chunk.id, vertexCount, indexCount, 0};
    GfxCommandWriter& writer = m_Client.GetWriter();
    writer.WriteCommand(kGfxCmd_DynamicVBODrawChunk);
    writer.WriteRecord(&record, sizeof(record), 8);
    writer.Publish();
}

void ThreadedDynamicVBO::OnFrameEnd(uint32_t frameNumber)
{
    // Render-thread work: never part of a display list without a render thread.
    if (!m_Client.HasRenderThread() || !m_Client.IsWritingCommands())
    {
        if (DynamicVBO* real = RealBuffer())
            real->OnFrameEnd(frameNumber);
        return;
    }
    GfxCommandWriter& writer = m_Client.GetWriter();
    writer.WriteCommand(kGfxCmd_SetDynamicVBOValue);
    writer.WriteValue<uint32_t>(frameNumber);
    writer.Publish();
}
