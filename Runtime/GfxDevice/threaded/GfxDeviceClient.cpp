#include "Runtime/GfxDevice/GeometryJobs.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <pthread.h>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/threaded/GfxCommandPayloads.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/threaded/ThreadedAsyncReadback.h"
#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"
#include "Runtime/GfxDevice/threaded/ThreadedDynamicVBO.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
// A stream word carried in a pointer field of a record the stream copies whole.
RenderSurfaceHandle FromWordBits(uint64_t word)
{
    return reinterpret_cast<RenderSurfaceHandle>(uintptr_t(word));
}

uint64_t Ptr(const void* pointer)
{
    return uint64_t(uintptr_t(pointer));
}

template <class T> std::string KeyOf(const T& desc)
{
    static_assert(std::has_unique_object_representations_v<T>, "keys must not hold padding");
    return std::string(reinterpret_cast<const char*>(&desc), sizeof(T));
}

// The raster descriptor has padding: its key is built field by field.
std::string KeyOf(const GfxRasterState& desc)
{
    std::string key(sizeof(int32_t) + 2 * sizeof(float) + 1, '\0');
    char* out = key.data();
    std::memcpy(out, &desc.cullMode, 4);
    std::memcpy(out + 4, &desc.depthBias, 4);
    std::memcpy(out + 8, &desc.slopeScaledDepthBias, 4);
    out[12] = desc.depthClip ? 1 : 0;
    return key;
}
} // namespace

GfxDeviceClient::GfxDeviceClient(bool hasRenderThread, uint32_t flags, uint32_t queueSize, GfxDeviceWorker* worker,
                                 ThreadedStreamBuffer* queue)
    : GfxDevice(kMemGfxDevice)
    , m_HasRenderThread(hasRenderThread)
    , m_WriteCommands(hasRenderThread)
    , m_ExternalWorker((flags & kFlagExternalWorker) != 0)
{
    if (m_HasRenderThread && queue != nullptr)
    {
        m_CommandQueue = queue;
        m_Writer.SetStream(queue);
    }
    else if (m_HasRenderThread)
    {
        m_OwnsCommandQueue = true;
        m_CommandQueue = BRUME_NEW(ThreadedStreamBuffer, kMemGfxThread)(ThreadedStreamBufferMode::Threaded, queueSize,
                                                                         kMemGfxThread);
        m_CommandQueue->CreateSemaphores();
        m_Writer.SetStream(m_CommandQueue);
    }
    m_QueueWriter.SetStream(m_CommandQueue);
    m_DisplayListStream =
        BRUME_NEW(ThreadedStreamBuffer, kMemGfxThread)(ThreadedStreamBufferMode::Growable, 0, kMemGfxThread);
    m_Worker = worker != nullptr ? worker : BRUME_NEW(GfxDeviceWorker, kMemGfxThread)(m_CommandQueue);
}

GfxDeviceClient::~GfxDeviceClient()
{
    if (m_HasRenderThread && m_RealDevice != nullptr && !m_ExternalWorker && m_Worker->HasThread())
    {
        m_QueueWriter.WriteCommand(kGfxCmd_Quit);
        m_QueueWriter.Publish();
        m_Worker->WaitForSignal();
        m_Worker->WaitForThreadExit();
    }
    for (RecordBlock& block : m_Blocks)
        ResetBlock(block);
    // Records still alive (back buffers, surfaces never destroyed); their
    // real surfaces belong to the real device.
    for (RenderSurfaceHandle record : m_SurfaceRecords)
        FreeSurfaceRecord(record);
    BRUME_DELETE(m_DisplayListStream, kMemGfxThread);
    if (!m_ExternalWorker)
        BRUME_DELETE(m_Worker, kMemGfxThread);
    if (m_OwnsCommandQueue)
        BRUME_DELETE(m_CommandQueue, kMemGfxThread);
    for (auto& staged : m_StagedWrites)
        BRUME_FREE(kMemGfxThread, staged.second.memory);
    for (auto& entry : m_BlendStates)
        delete entry.second;
    for (auto& entry : m_DepthStates)
        delete entry.second;
    for (auto& entry : m_StencilStates)
        delete entry.second;
    for (auto& entry : m_RasterStates)
        delete entry.second;
}

void GfxDeviceClient::AttachRealDevice(GfxDevice* real)
{
    m_RealDevice = real;
    m_Worker->SetRealDevice(real);
    if (real == nullptr)
    {
        m_Renderer = kGfxRendererNull;
        return;
    }
    m_Renderer = real->GetRenderer();
    // Records of the real back buffers, so they cross the stream like any other surface.
    const RenderSurfaceHandle realBack[2] = {real->GetBackBufferColorSurface(), real->GetBackBufferDepthSurface()};
    RenderSurfaceHandle* mine[2] = {&m_BackBufferColor, &m_BackBufferDepth};
    for (int i = 0; i < 2; ++i)
    {
        if (*mine[i] != nullptr || realBack[i] == nullptr)
            continue;
        RenderSurfaceHandle record = MakeSurfaceRecord(realBack[i]->colorSurface);
        std::memcpy(static_cast<void*>(record), realBack[i], sizeof(RenderSurfaceBase));
        HeaderOf(record).real = realBack[i];
        *mine[i] = record;
    }
}

GfxDevice& GfxDeviceClient::SyncedRealDevice()
{
    WaitForRenderThreadIdle();
    return *m_RealDevice;
}

void GfxDeviceClient::WaitForRenderThreadIdle()
{
    if (!m_HasRenderThread || m_ThreadOwnershipDepth != 0)
        return;
    m_QueueWriter.WriteCommand(kGfxCmd_WaitForRenderThreadIdle);
    m_QueueWriter.Publish();
    m_Worker->WaitForSignal();
}

void GfxDeviceClient::UpdateWriteCommands()
{
    m_WriteCommands = m_RecordingDepth > 0 || (m_HasRenderThread && m_ThreadOwnershipDepth == 0);
}

// ---------------------------------------------------------------- display lists

void GfxDeviceClient::ResetBlock(RecordBlock& block)
{
    for (auto& list : block.patches.lists)
        list.clear();
    for (uint32_t& total : block.patches.totals)
        total = 0;
    for (ThreadedDisplayList* held : block.heldLists)
        held->Release();
    block.heldLists.clear();
    block.oneShot = false;
    block.usesGpuPrograms = false;
    std::memset(block.stageFlags, 0, sizeof(block.stageFlags));
}

bool GfxDeviceClient::BeginRecording()
{
    if (m_RecordingDepth != 0)
    {
        LOG_ERROR("BeginRecording: a display list is being recorded already");
        return false;
    }
    m_RecordingDepth = 1;
    RecordBlock& block = m_Blocks[1];
    std::memcpy(block.stageFlags, m_Blocks[0].stageFlags, sizeof(block.stageFlags));
    block.usesGpuPrograms = false;
    m_IsRecording = true;
    m_Writer.SetStream(m_DisplayListStream);
    UpdateWriteCommands();
    return true;
}

bool GfxDeviceClient::EndRecording(ThreadedDisplayList** outList, const ShaderPropertySheet* properties)
{
    *outList = nullptr;
    if (m_RecordingDepth != 1)
    {
        LOG_ERROR("EndRecording without BeginRecording");
        return false;
    }
    m_Writer.WriteCommand(kGfxCmd_EndOfDisplayList);
    RecordBlock& block = m_Blocks[1];
    ThreadedDisplayList* list = nullptr;
    const bool oneShot = block.oneShot;
    if (!m_Writer.HasFailed())
    {
        list = BRUME_NEW(ThreadedDisplayList, kMemGfxDevice)(*this, m_DisplayListStream->GetReadBuffer(),
                                                              m_DisplayListStream->GetCurrentSize(), block.patches);
        list->m_UsesGpuPrograms = block.usesGpuPrograms;
        std::memcpy(list->m_StageFlags, block.stageFlags, sizeof(block.stageFlags));
        list->m_HeldLists.swap(block.heldLists);
    }
    m_Writer.ClearFailure();
    m_DisplayListStream->ClearWrittenData();
    ResetBlock(block);
    m_RecordingDepth = 0;
    m_IsRecording = false;
    m_Writer.SetStream(m_CommandQueue);
    UpdateWriteCommands();
    if (list == nullptr)
        return false; // the recording ran out of room and was dropped
    list->Call(properties);
    if (oneShot)
    {
        list->Release();
        return false;
    }
    *outList = list;
    return true;
}

void GfxDeviceClient::HoldDisplayList(ThreadedDisplayList* list)
{
    m_Blocks[m_RecordingDepth].heldLists.push_back(list);
}

void GfxDeviceClient::ApplyStageFlags(const uint8_t flags[6])
{
    RecordBlock& block = m_Blocks[m_RecordingDepth];
    std::memcpy(block.stageFlags, flags, sizeof(block.stageFlags));
    block.usesGpuPrograms = true;
    for (int i = 0; i < kShaderStageCount && i + 1 < kShaderTypeCount; ++i)
        m_StageActive[i + 1] = flags[i] != 0;
}

// ---------------------------------------------------------------- state

void GfxDeviceClient::InvalidateState()
{
    GfxDevice::InvalidateState();
    if (m_WriteCommands)
        m_Writer.WriteCommand(kGfxCmd_InvalidateState);
    else
        m_RealDevice->InvalidateState();
}

void GfxDeviceClient::Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, uint32_t stencil)
{
    if (!m_WriteCommands)
    {
        m_RealDevice->Clear(clearFlags, color, depth, stencil);
        return;
    }
    const GfxCmdClear record = {clearFlags, {color.r, color.g, color.b, color.a}, depth, stencil};
    m_Writer.WriteCommand(kGfxCmd_Clear);
    m_Writer.WriteRecord(&record, sizeof(record));
    m_Writer.Publish();
}

void GfxDeviceClient::SetInvertProjectionMatrix(bool enable)
{
    if (enable == m_InvertProjectionMatrix)
        return;
    GfxDevice::SetInvertProjectionMatrix(enable);
    if (!m_WriteCommands)
    {
        m_RealDevice->SetInvertProjectionMatrix(enable);
        return;
    }
    m_Writer.WriteCommand(kGfxCmd_SetProjectionFlip);
    m_Writer.WriteBool(enable);
}

template <class Record, class Desc, class Map>
Record* GfxDeviceClient::InternState(Map& map, const Desc& desc, GfxCommand id)
{
    const std::string key = KeyOf(desc);
    auto found = map.find(key);
    if (found != map.end())
        return found->second;
    Record* record = new Record();
    record->sourceState = desc;
    map.emplace(key, record);
    if (m_WriteCommands)
    {
        m_Writer.WriteCommand(id);
        m_Writer.WritePointer(record);
        m_Writer.Publish();
    }
    return record;
}

DeviceBlendState* GfxDeviceClient::CreateBlendState(const GfxBlendState& state)
{
    BlendRecord* record = InternState<BlendRecord>(m_BlendStates, state, kGfxCmd_CreateBlendState);
    if (!m_WriteCommands && record->real == nullptr)
        record->real = m_RealDevice->CreateBlendState(state);
    return record;
}

DeviceDepthState* GfxDeviceClient::CreateDepthState(const GfxDepthState& state)
{
    DepthRecord* record = InternState<DepthRecord>(m_DepthStates, state, kGfxCmd_CreateDepthState);
    if (!m_WriteCommands && record->real == nullptr)
        record->real = m_RealDevice->CreateDepthState(state);
    return record;
}

DeviceStencilState* GfxDeviceClient::CreateStencilState(const GfxStencilState& state)
{
    StencilRecord* record = InternState<StencilRecord>(m_StencilStates, state, kGfxCmd_CreateStencilState);
    if (!m_WriteCommands && record->real == nullptr)
        record->real = m_RealDevice->CreateStencilState(state);
    return record;
}

DeviceRasterState* GfxDeviceClient::CreateRasterState(const GfxRasterState& state)
{
    RasterRecord* record = InternState<RasterRecord>(m_RasterStates, state, kGfxCmd_CreateRasterState);
    if (!m_WriteCommands && record->real == nullptr)
        record->real = m_RealDevice->CreateRasterState(state);
    return record;
}

void GfxDeviceClient::SetBlendState(const DeviceBlendState* state)
{
    if (!m_WriteCommands)
    {
        m_RealDevice->SetBlendState(static_cast<const BlendRecord*>(state)->real);
        return;
    }
    m_Writer.WriteCommand(kGfxCmd_SetBlendState);
    m_Writer.WritePointer(state);
}

void GfxDeviceClient::SetRasterState(const DeviceRasterState* state)
{
    if (!m_WriteCommands)
    {
        m_RealDevice->SetRasterState(static_cast<const RasterRecord*>(state)->real);
        return;
    }
    m_Writer.WriteCommand(kGfxCmd_SetRasterState);
    m_Writer.WritePointer(state);
}

void GfxDeviceClient::SetDepthState(const DeviceDepthState* state)
{
    if (!m_WriteCommands)
    {
        m_RealDevice->SetDepthState(static_cast<const DepthRecord*>(state)->real);
        return;
    }
    m_Writer.WriteCommand(kGfxCmd_SetDepthState);
    m_Writer.WritePointer(state);
}

void GfxDeviceClient::SetStencilState(const DeviceStencilState* state, int stencilRef)
{
    if (!m_WriteCommands)
    {
        m_RealDevice->SetStencilState(static_cast<const StencilRecord*>(state)->real, stencilRef);
        return;
    }
    m_Writer.WriteCommand(kGfxCmd_SetStencilState);
    m_Writer.WritePointer(state);
    m_Writer.WriteValue<int32_t>(stencilRef);
}

void GfxDeviceClient::SetSRGBWrite(bool enable)
{
    m_SRGBWrite = enable;
    if (!m_WriteCommands)
    {
        m_RealDevice->SetSRGBWrite(enable);
        return;
    }
    m_Writer.WriteCommand(kGfxCmd_SetDeviceFlagByte);
    m_Writer.WriteValue<uint32_t>(enable ? 1u : 0u);
}

bool GfxDeviceClient::GetSRGBWrite()
{
    return m_SRGBWrite;
}

void GfxDeviceClient::SetUserBackfaceMode(bool enable)
{
    m_UserBackfaceMode = enable;
    m_StateDirty = true;
    if (!m_WriteCommands)
    {
        m_RealDevice->SetUserBackfaceMode(enable);
        return;
    }
    m_Writer.WriteCommand(kGfxCmd_SetInvertedCulling);
    m_Writer.WriteBool(enable);
}

void GfxDeviceClient::SetForceCullMode(int cullMode)
{
    m_ForcedCullMode = cullMode;
    m_StateDirty = true;
    if (!m_WriteCommands)
    {
        m_RealDevice->SetForceCullMode(cullMode);
        return;
    }
    m_Writer.WriteCommand(kGfxCmd_SetCullModeOverride);
    m_Writer.WriteValue<int32_t>(cullMode);
}

void GfxDeviceClient::SetWireframe(bool wire)
{
    m_Wireframe = wire;
    if (!m_WriteCommands)
    {
        m_RealDevice->SetWireframe(wire);
        return;
    }
    m_Writer.WriteCommand(kGfxCmd_SetWireframe);
    m_Writer.WriteBool(wire);
}

void GfxDeviceClient::SetWorldMatrix(const Matrix4x4f& matrix)
{
    GfxDevice::SetWorldMatrix(matrix);
    if (!m_WriteCommands)
    {
        m_RealDevice->SetWorldMatrix(matrix);
        return;
    }
    m_Writer.WriteCommand(kGfxCmd_SetWorldMatrix);
    m_Writer.WriteRecord(&matrix, sizeof(Matrix4x4f));
}

// ---------------------------------------------------------------- constant-buffer bindings

void GfxDeviceClient::SetConstantBufferBindings(const uint64_t* oldKeys, const uint64_t* newKeys, int count,
                                                uint32_t arraySize)
{
    if (!m_WriteCommands)
    {
        m_RealDevice->SetConstantBufferBindings(oldKeys, newKeys, count, arraySize);
        return;
    }
    const int n = count > 0 ? count : 0;
    m_Writer.WriteCommand(kGfxCmd_UpdateConstantBuffers);
    m_Writer.WriteAlignedValue(uint64_t(n));
    for (int i = 0; i < n; ++i)
        m_Writer.WriteAlignedValue(oldKeys[i]);
    for (int i = 0; i < n; ++i)
        m_Writer.WriteAlignedValue(newKeys[i]);
    m_Writer.WriteValue<uint32_t>(arraySize);
}

// ---------------------------------------------------------------- native textures

void GfxDeviceClient::RegisterNativeTexture(TextureID texture, intptr_t nativeTexture)
{
    // The real device owns what the identifier map holds for a texture.
    if (!m_WriteCommands)
    {
        m_RealDevice->RegisterNativeTexture(texture, nativeTexture);
        return;
    }
    const GfxCmdNativeTexture record = {texture.m_ID, uint64_t(nativeTexture), 0};
    m_Writer.WriteCommand(kGfxCmd_RegisterNativeTexture);
    m_Writer.WriteRecord(&record, sizeof(record), 8);
    m_Writer.Publish();
}

void GfxDeviceClient::UnregisterNativeTexture(TextureID texture)
{
    if (!m_WriteCommands)
    {
        m_RealDevice->UnregisterNativeTexture(texture);
        return;
    }
    m_Writer.WriteCommand(kGfxCmd_UnregisterNativeTexture);
    m_Writer.WriteValue<uint32_t>(texture.m_ID);
    m_Writer.Publish();
}

// ---------------------------------------------------------------- geometry jobs

void GfxDeviceClient::ScheduleGeometryJobs(GeometryJobFunc job, void* entries, int count)
{
    if (count <= 0 || entries == nullptr)
        return;
    // Render-thread work: without a render thread it runs at once, even
    // while a display list is recorded.
    if (!m_HasRenderThread || !m_WriteCommands)
    {
        m_RealDevice->ScheduleGeometryJobs(job, entries, count);
        return;
    }
    // The entries are copied: the caller's array may go before the render
    // thread reads them (their output records stay the caller's).
    WriteGeometryJobs(job, nullptr, entries, sizeof(GeometryBufferJobEntry), count);
}

void GfxDeviceClient::ScheduleGeometryJobsWithCallback(GeometryJobFunc job, GeometryAfterScheduleFunc afterSchedule,
                                                       void* entries, int count)
{
    if (count <= 0 || entries == nullptr)
        return;
    if (!m_HasRenderThread || !m_WriteCommands)
    {
        m_RealDevice->ScheduleGeometryJobsWithCallback(job, afterSchedule, entries, count);
        return;
    }
    // The callback runs on the render thread once each job is scheduled.
    WriteGeometryJobs(job, afterSchedule, entries, sizeof(GeometryCallbackJobEntry), count);
}

void GfxDeviceClient::ScheduleDynamicVBOGeometryJobs(GeometryJobWithIndexFunc job,
                                                     GeometryAfterScheduleFunc afterSchedule, void* jobData,
                                                     int count, GfxPrimitiveType topology,
                                                     DynamicVBOChunkHandle* outChunk)
{
    if (!m_HasRenderThread || !m_WriteCommands)
    {
        m_RealDevice->ScheduleDynamicVBOGeometryJobs(job, afterSchedule, jobData, count, topology, outChunk);
        return;
    }
    // The render thread takes the chunk from the real buffer and the jobs
    // write into it there; the caller draws it through the reserved handle
    // once the geometry-job frame has ended.
    const DynamicVBOChunkHandle reserved = static_cast<ThreadedDynamicVBO&>(GetDynamicVBO()).ReserveJobChunk(topology);
    const GfxCmdDynamicGeometryJob record = {Ptr(reinterpret_cast<const void*>(job)),
                                             Ptr(reinterpret_cast<const void*>(afterSchedule)),
                                             Ptr(jobData),
                                             uint32_t(count > 0 ? count : 0),
                                             uint32_t(topology),
                                             reserved.id,
                                             0};
    m_Writer.WriteCommand(kGfxCmd_ScheduleDynamicVBOGeometryJob);
    m_Writer.WriteRecord(&record, sizeof(record), 8);
    m_Writer.Publish();
    if (outChunk != nullptr)
        *outChunk = reserved;
}

void GfxDeviceClient::WriteGeometryJobs(GeometryJobFunc job, GeometryAfterScheduleFunc afterSchedule,
                                        const void* entries, size_t entrySize, int count)
{
    const uint8_t* list = static_cast<const uint8_t*>(entries);
    m_Writer.WriteCommand(kGfxCmd_ScheduleGeometryJobs);
    m_Writer.WritePointer(reinterpret_cast<const void*>(afterSchedule));
    m_Writer.WritePointer(reinterpret_cast<const void*>(job));
    m_Writer.WriteValue<uint32_t>(uint32_t(count));
    m_Writer.WriteValue<uint32_t>(entrySize == sizeof(GeometryCallbackJobEntry) ? 1u : 0u);
    for (int i = 0; i < count; ++i)
        m_Writer.WriteRecord(list + size_t(i) * entrySize, entrySize, 8);
    m_Writer.Publish();
}

void GfxDeviceClient::PutGeometryJobFence(uint32_t fence)
{
    if (!m_HasRenderThread || !m_WriteCommands)
    {
        m_RealDevice->PutGeometryJobFence(fence);
        return;
    }
    m_Writer.WriteCommand(kGfxCmd_PutGeometryJobFences);
    m_Writer.WriteValue<uint32_t>(fence);
}

void GfxDeviceClient::EndGeometryJobFrame()
{
    if (!m_HasRenderThread || !m_WriteCommands)
    {
        m_RealDevice->EndGeometryJobFrame();
        return;
    }
    m_Writer.WriteCommand(kGfxCmd_EndGeometryJobFrame);
    m_Writer.Publish();
}

// ---------------------------------------------------------------- stereo

void GfxDeviceClient::UpdateStereoViewProjection(int eye)
{
    GfxDevice::UpdateStereoViewProjection(eye);
    if (!m_WriteCommands)
    {
        m_RealDevice->UpdateStereoViewProjection(eye);
        return;
    }
    m_Writer.WriteCommand(kGfxCmd_SetStereoEye);
    m_Writer.WriteValue<int32_t>(eye);
}

void GfxDeviceClient::SetStereoMatrix(int eye, int kind, const Matrix4x4f& matrix)
{
    GfxDevice::SetStereoMatrix(eye, kind, matrix);
    if (!m_WriteCommands)
    {
        m_RealDevice->SetStereoMatrix(eye, kind, matrix);
        return;
    }
    m_Writer.WriteCommand(kGfxCmd_SetStereoMatrix);
    m_Writer.WriteValue<int32_t>(eye);
    m_Writer.WriteValue<int32_t>(kind);
    m_Writer.WriteRecord(&matrix, sizeof(Matrix4x4f));
}

void GfxDeviceClient::SetStereoViewport(int eye, const RectInt& rect)
{
    GfxDevice::SetStereoViewport(eye, rect);
    if (!m_WriteCommands)
    {
        m_RealDevice->SetStereoViewport(eye, rect);
        return;
    }
    m_Writer.WriteCommand(kGfxCmd_SetStereoViewport);
    m_Writer.WriteValue<int32_t>(eye);
    m_Writer.WriteRecord(&rect, sizeof(RectInt));
}

void GfxDeviceClient::SetStereoScissorRects(const RectInt rects[2])
{
    GfxDevice::SetStereoScissorRects(rects);
    if (!m_WriteCommands)
    {
        m_RealDevice->SetStereoScissorRects(rects);
        return;
    }
    m_Writer.WriteCommand(kGfxCmd_SetStereoScissorRects);
    m_Writer.WriteRecord(rects, 2 * sizeof(RectInt));
}

void GfxDeviceClient::SetStereoConstantBufferSubstitution(int leftNameID, int rightNameID, int replacedNameID,
                                                          int size)
{
    if (!m_WriteCommands)
    {
        m_RealDevice->SetStereoConstantBufferSubstitution(leftNameID, rightNameID, replacedNameID, size);
        return;
    }
    const GfxCmdStereoConstants record = {uint32_t(leftNameID), uint32_t(rightNameID), uint32_t(replacedNameID),
                                          uint64_t(uint32_t(size))};
    m_Writer.WriteCommand(kGfxCmd_SetStereoConstants);
    m_Writer.WriteRecord(&record, sizeof(record), 8);
}

void GfxDeviceClient::SetStereoEyeMask(int mask)
{
    if (mask == GetStereoEyeMask())
        return;
    GfxDevice::SetStereoEyeMask(mask);
    if (!m_WriteCommands)
    {
        m_RealDevice->SetStereoEyeMask(mask);
        return;
    }
    m_Writer.WriteCommand(kGfxCmd_SetStereoRenderingMode);
    m_Writer.WriteValue<int32_t>(mask);
}

void GfxDeviceClient::SaveStereoConstants()
{
    GfxDevice::SaveStereoConstants();
    if (!m_WriteCommands)
    {
        m_RealDevice->SaveStereoConstants();
        return;
    }
    m_Writer.WriteCommand(kGfxCmd_BeginStereoPass);
}

void GfxDeviceClient::RestoreStereoConstants()
{
    GfxDevice::RestoreStereoConstants();
    if (!m_WriteCommands)
    {
        m_RealDevice->RestoreStereoConstants();
        return;
    }
    m_Writer.WriteCommand(kGfxCmd_EndStereoPass);
}

void GfxDeviceClient::SetSinglePassStereo(int mode)
{
    if (mode == m_SinglePassStereoMode)
        return;
    m_SinglePassStereoMode = mode;
    m_StateDirty = true;
    if (!m_WriteCommands)
    {
        m_RealDevice->SetSinglePassStereo(mode);
        return;
    }
    m_Writer.WriteCommand(kGfxCmd_SetSinglePassStereo);
    m_Writer.WriteValue<int32_t>(mode);
}

void GfxDeviceClient::SetViewMatrix(const Matrix4x4f& matrix)
{
    GfxDevice::SetViewMatrix(matrix);
    if (!m_WriteCommands)
    {
        m_RealDevice->SetViewMatrix(matrix);
        return;
    }
    m_Writer.WriteCommand(kGfxCmd_SetViewMatrix);
    m_Writer.WriteRecord(&matrix, sizeof(Matrix4x4f));
}

void GfxDeviceClient::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    GfxDevice::SetProjectionMatrix(matrix);
    if (!m_WriteCommands)
    {
        m_RealDevice->SetProjectionMatrix(matrix);
        return;
    }
    m_Writer.WriteCommand(kGfxCmd_SetProjectionMatrix);
    m_Writer.WriteRecord(&matrix, sizeof(Matrix4x4f));
}

void GfxDeviceClient::UpdateViewProjectionMatrix()
{
    GfxDevice::UpdateViewProjectionMatrix();
    if (!m_WriteCommands)
    {
        m_RealDevice->UpdateViewProjectionMatrix();
        return;
    }
    m_Writer.WriteCommand(kGfxCmd_UpdateViewProjectionMatrix);
}

void GfxDeviceClient::SetBackfaceMode(bool backface)
{
    if (!m_WriteCommands)
    {
        m_RealDevice->SetBackfaceMode(backface);
        return;
    }
    m_Writer.WriteCommand(kGfxCmd_SetMirroredWorldTransform);
    m_Writer.WriteBool(backface);
}

void GfxDeviceClient::SetViewport(const RectInt& rect)
{
    m_Viewport = rect;
    if (!m_WriteCommands)
    {
        m_RealDevice->SetViewport(rect);
        return;
    }
    m_Writer.WriteCommand(kGfxCmd_SetViewport);
    m_Writer.WriteRecord(&rect, sizeof(RectInt));
}

void GfxDeviceClient::SetScissorRect(const RectInt& rect)
{
    m_ScissorRect = rect;
    m_ScissorMode = 1;
    if (!m_WriteCommands)
    {
        m_RealDevice->SetScissorRect(rect);
        return;
    }
    m_Writer.WriteCommand(kGfxCmd_SetScissorRect);
    m_Writer.WriteRecord(&rect, sizeof(RectInt));
}

void GfxDeviceClient::DisableScissor()
{
    m_ScissorMode = 0;
    if (!m_WriteCommands)
    {
        m_RealDevice->DisableScissor();
        return;
    }
    m_Writer.WriteCommand(kGfxCmd_DisableScissor);
}

void GfxDeviceClient::SetTextures(ShaderType stage, int count, const GfxTextureParam* textures)
{
    if (!m_WriteCommands)
    {
        m_RealDevice->SetTextures(stage, count, textures);
        return;
    }
    m_Writer.WriteCommand(kGfxCmd_SetTextures);
    const int32_t header[2] = {stage, count};
    m_Writer.WriteRecord(header, sizeof(header));
    if (count > 0)
        m_Writer.WriteRecord(textures, uint32_t(count) * sizeof(GfxTextureParam));
}

void GfxDeviceClient::SetTextureParams(TextureID texture, const GfxTextureSamplerSettings& settings)
{
    if (!m_WriteCommands)
    {
        m_RealDevice->SetTextureParams(texture, settings);
        return;
    }
    m_Writer.WriteCommand(kGfxCmd_SetTextureParams);
    m_Writer.WriteValue<uint32_t>(texture.m_ID);
    m_Writer.WriteRecord(&settings, sizeof(settings));
    m_Writer.Publish();
}

void GfxDeviceClient::SetShaderPropertiesCopied(const ShaderPropertySheet& properties)
{
    if (properties.GetPropertyCount() == 0)
        return;
    if (!m_WriteCommands)
    {
        m_RealDevice->SetShaderPropertiesCopied(properties);
        return;
    }
    // The render thread reads a sheet of its own over the flat form.
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.resize_uninitialized(properties.GetFlatSize());
    properties.WriteFlat(bytes.data());
    m_Writer.WriteCommand(kGfxCmd_SetShaderPropertiesCopied);
    m_Writer.WriteAlignedValue(bytes.size());
    m_Writer.WriteDataBlock(bytes.data(), bytes.size());
    m_Writer.Publish();
}

void GfxDeviceClient::WriteStageValues(const ProgramParameterSet* params, const GfxShaderStages& stages)
{
    dynamic_array<uint8_t> values(kMemTempAlloc);
    bool dependsOnCall = false;
    ValuePatchLists& patches = m_Blocks[m_RecordingDepth].patches;
    size_t firstNew[ValuePatchLists::kKindCount];
    for (int kind = 0; kind < ValuePatchLists::kKindCount; ++kind)
        firstNew[kind] = patches.lists[kind].size();
    const bool recording = m_RecordingDepth > 0;
    if (params != nullptr)
        WriteParameterValuesTwoSheets(*params, stages.properties[0], stages.properties[1], &m_BuiltinParamValues,
                                      values, 0, recording ? &patches : nullptr, dependsOnCall);
    if (dependsOnCall)
        MarkOneShot();
    m_Writer.WriteValue<uint32_t>(uint32_t(values.size()));
    if (recording)
    {
        // Entries point into the recorded bytes: the values start here.
        const uint64_t base = m_Writer.GetStream()->GetCurrentSize();
        for (int kind = 0; kind < ValuePatchLists::kKindCount; ++kind)
            for (size_t i = firstNew[kind]; i < patches.lists[kind].size(); ++i)
                patches.lists[kind][i].streamOffset += base;
    }
    m_Writer.WriteDataBlock(values.data(), values.size());
}

void GfxDeviceClient::SetShadersMainThread(const GfxShaderStages& stages)
{
    RecordBlock& block = m_Blocks[m_RecordingDepth];
    for (int i = 0; i < kShaderStageCount; ++i)
    {
        m_StageActive[i + 1] = stages.programs[i] != nullptr;
        block.stageFlags[i] = stages.programs[i] != nullptr ? 1 : 0;
    }
    block.usesGpuPrograms = true;
    if (!m_WriteCommands)
    {
        GfxThreadableDevice* threadable = dynamic_cast<GfxThreadableDevice*>(m_RealDevice);
        if (threadable == nullptr)
            m_RealDevice->SetShadersMainThread(stages);
        else
        {
            // The threadable variant takes the values already written.
            dynamic_array<uint8_t> values[kShaderStageCount];
            GfxShaderStages prepared = stages;
            prepared.properties[0] = prepared.properties[1] = nullptr;
            for (int i = 0; i < kShaderStageCount; ++i)
            {
                if (stages.programs[i] == nullptr || stages.params[i] == nullptr)
                    continue;
                bool dependsOnCall = false;
                WriteParameterValuesTwoSheets(*stages.params[i], stages.properties[0], stages.properties[1],
                                              &m_BuiltinParamValues, values[i], 0, nullptr, dependsOnCall);
                prepared.values[i] = values[i].data();
                prepared.valueSizes[i] = uint32_t(values[i].size());
            }
            threadable->SetShadersThreadable(prepared);
        }
        m_BuiltinParamValues.dirty = 0;
        return;
    }
    GfxCmdShaders record = {};
    for (int i = 0; i < kShaderStageCount; ++i)
    {
        record.programs[i] = Ptr(stages.programs[i]);
        record.params[i] = Ptr(stages.params[i]);
    }
    m_Writer.WriteCommand(kGfxCmd_SetShadersMainThread);
    m_Writer.WriteRecord(&record, sizeof(record), 8);
    for (int i = 0; i < kShaderStageCount; ++i)
        if (stages.programs[i] != nullptr)
            WriteStageValues(stages.params[i], stages);
    m_BuiltinParamValues.dirty = 0;
    m_Writer.Publish();
}

bool GfxDeviceClient::IsShaderActive(ShaderType stage) const
{
    return stage >= 0 && stage < kShaderTypeCount && m_StageActive[stage];
}

void GfxDeviceClient::DestroySubProgram(SubProgram* subProgram)
{
    if (!m_WriteCommands)
    {
        m_RealDevice->DestroySubProgram(subProgram);
        return;
    }
    MarkOneShot();
    m_Writer.WriteCommand(kGfxCmd_DestroySubProgram);
    m_Writer.WritePointer(subProgram);
    m_Writer.Publish();
}

GpuProgram* GfxDeviceClient::CreateGpuProgram(ShaderGpuProgramType type, const GpuProgramCode& code,
                                              GpuProgramHolder& holder)
{
    if (!m_HasRenderThread || m_ThreadOwnershipDepth != 0)
        return m_RealDevice->CreateGpuProgram(type, code, holder);
    GpuProgramRequest* request = BRUME_NEW(GpuProgramRequest, kMemTempJobAlloc)();
    request->programType = type;
    if (code.size != 0)
        request->code.assign(code.data, code.data + code.size);
    request->holder = &holder;
    request->done.Create();
    m_Worker->PostGpuProgramRequest(request);
    // Into the queue even while a list is recorded: the program must exist
    // before any list uses it.
    m_QueueWriter.WriteCommand(kGfxCmd_RunSynchronousRequests);
    m_QueueWriter.Publish();
    request->done.Wait();
    request->done.Destroy();
    GpuProgram* result = request->result;
    BRUME_DELETE(request, kMemTempJobAlloc);
    return result;
}

void GfxDeviceClient::DestroyGpuProgram(GpuProgram* program)
{
    if (!m_HasRenderThread || m_ThreadOwnershipDepth != 0)
    {
        m_RealDevice->DestroyGpuProgram(program);
        return;
    }
    MarkOneShot();
    m_Writer.WriteCommand(kGfxCmd_DestroyGpuProgram);
    m_Writer.WritePointer(program);
    m_Writer.Publish();
}

void GfxDeviceClient::UpdateConstantBuffer(int id, const void* data, int size)
{
    if (!m_WriteCommands)
    {
        m_RealDevice->UpdateConstantBuffer(id, data, size);
        return;
    }
    const GfxCmdConstantBuffer record = {uint64_t(int64_t(id)), data != nullptr && size > 0 ? uint64_t(size) : 0};
    m_Writer.WriteCommand(kGfxCmd_UpdateConstantBuffer);
    m_Writer.WriteRecord(&record, sizeof(record), 8);
    if (record.size != 0)
        m_Writer.WriteDataBlock(data, record.size);
    m_Writer.Publish();
}

// ---------------------------------------------------------------- buffers

GfxBuffer* GfxDeviceClient::CreateBuffer(const GfxBufferDesc& desc)
{
    return SyncedRealDevice().CreateBuffer(desc);
}

void GfxDeviceClient::UpdateBuffer(GfxBuffer* buffer, const void* data, uint32_t flags)
{
    if (!m_WriteCommands)
    {
        m_RealDevice->UpdateBuffer(buffer, data, flags);
        return;
    }
    const GfxCmdUpdateBuffer record = {Ptr(buffer), flags, data != nullptr ? 1u : 0u};
    m_Writer.WriteCommand(kGfxCmd_UpdateBuffer);
    m_Writer.WriteRecord(&record, sizeof(record), 8);
    if (data != nullptr)
        m_Writer.WriteDataBlock(data, buffer->GetSize());
    m_Writer.Publish();
}

void GfxDeviceClient::UpdateBufferRanges(GfxBuffer* buffer, const void* data, uint32_t flags)
{
    SyncedRealDevice().UpdateBufferRanges(buffer, data, flags);
}

void* GfxDeviceClient::BeginBufferWrite(GfxBuffer* buffer, uint64_t offset, uint64_t size)
{
    if (!m_WriteCommands)
        return m_RealDevice->BeginBufferWrite(buffer, offset, size);
    // The caller fills staging memory; EndBufferWrite sends what it wrote.
    if (size == 0)
        size = buffer->GetSize() > offset ? buffer->GetSize() - offset : 0;
    StagedWrite& staged = m_StagedWrites[buffer];
    if (staged.memory != nullptr)
        BRUME_FREE(kMemGfxThread, staged.memory); // a write begun again: the old one is dropped
    staged.memory = static_cast<uint8_t*>(BRUME_MALLOC_ALIGNED(kMemGfxThread, size != 0 ? size : 1, 32));
    staged.offset = offset;
    staged.size = size;
    return staged.memory;
}

void GfxDeviceClient::EndBufferWrite(GfxBuffer* buffer, uint64_t bytesWritten)
{
    if (!m_WriteCommands)
    {
        m_RealDevice->EndBufferWrite(buffer, bytesWritten);
        return;
    }
    auto found = m_StagedWrites.find(buffer);
    if (found == m_StagedWrites.end())
    {
        LOG_ERROR("EndBufferWrite without a matching BeginBufferWrite");
        return;
    }
    const StagedWrite staged = found->second;
    m_StagedWrites.erase(found);
    if (bytesWritten > staged.size)
        bytesWritten = staged.size;
    if (bytesWritten != 0)
    {
        const GfxCmdBufferWrite record = {Ptr(buffer), staged.offset, bytesWritten};
        m_Writer.WriteCommand(kGfxCmd_EndBufferWrite);
        m_Writer.WriteRecord(&record, sizeof(record), 8);
        m_Writer.WriteDataBlock(staged.memory, bytesWritten);
        m_Writer.Publish();
    }
    BRUME_FREE(kMemGfxThread, staged.memory);
}

void GfxDeviceClient::DeleteBuffer(GfxBuffer* buffer)
{
    // A write still open on the buffer is dropped with it.
    auto found = m_StagedWrites.find(buffer);
    if (found != m_StagedWrites.end())
    {
        BRUME_FREE(kMemGfxThread, found->second.memory);
        m_StagedWrites.erase(found);
    }
    if (!m_WriteCommands)
    {
        m_RealDevice->DeleteBuffer(buffer);
        return;
    }
    m_Writer.WriteCommand(kGfxCmd_DeleteBuffer);
    m_Writer.WritePointer(buffer);
    m_Writer.Publish();
}

VertexDeclaration* GfxDeviceClient::GetVertexDeclaration(const ChannelInfoArray& channels)
{
    return SyncedRealDevice().GetVertexDeclaration(channels);
}

void GfxDeviceClient::DrawBuffers(GfxBuffer* indexBuffer, uint32_t indexStride, const VertexStreamSource* vertexStreams,
                                  int streamCount, const DrawBuffersRange* ranges, int rangeCount,
                                  VertexDeclaration* vertexDecl)
{
    // Draws are render-thread work: without a render thread they run at once,
    // even while a display list is recorded.
    if (!m_HasRenderThread || !m_WriteCommands)
    {
        m_RealDevice->DrawBuffers(indexBuffer, indexStride, vertexStreams, streamCount, ranges, rangeCount, vertexDecl);
        return;
    }
    const GfxCmdDrawBuffers record = {Ptr(indexBuffer), indexStride, uint32_t(streamCount), uint32_t(rangeCount), 0,
                                      Ptr(vertexDecl)};
    m_Writer.WriteCommand(kGfxCmd_DrawBuffers);
    m_Writer.WriteRecord(&record, sizeof(record), 8);
    for (int i = 0; i < streamCount; ++i)
    {
        const GfxCmdVertexStream stream = {Ptr(vertexStreams[i].buffer), vertexStreams[i].stride, 0};
        m_Writer.WriteRecord(&stream, sizeof(stream), 8);
    }
    for (int i = 0; i < rangeCount; ++i)
    {
        const GfxCmdDrawRange range = {ranges[i], 0};
        m_Writer.WriteRecord(&range, sizeof(range), 8);
    }
    m_Writer.Publish();
}

void GfxDeviceClient::DrawBuffersIndirect(GfxBuffer* indexBuffer, const VertexStreamSource* vertexStreams,
                                          int streamCount, VertexDeclaration* vertexDecl, GfxPrimitiveType topology,
                                          uint32_t argsBufferID, uint32_t argsOffset)
{
    // Draws are render-thread work: without a render thread they run at once,
    // even while a display list is recorded.
    if (!m_HasRenderThread || !m_WriteCommands)
    {
        m_RealDevice->DrawBuffersIndirect(indexBuffer, vertexStreams, streamCount, vertexDecl, topology, argsBufferID,
                                          argsOffset);
        return;
    }
    const GfxCmdDrawBuffersIndirect record = {
        Ptr(indexBuffer), uint32_t(streamCount), 0, Ptr(vertexDecl), uint32_t(topology), argsBufferID, argsOffset, 0};
    m_Writer.WriteCommand(kGfxCmd_DrawBuffersIndirect);
    m_Writer.WriteRecord(&record, sizeof(record), 8);
    for (int i = 0; i < streamCount; ++i)
    {
        const GfxCmdVertexStream stream = {Ptr(vertexStreams[i].buffer), vertexStreams[i].stride, 0};
        m_Writer.WriteRecord(&stream, sizeof(stream), 8);
    }
    m_Writer.Publish();
}

// ---------------------------------------------------------------- surfaces

uint64_t GfxDeviceClient::SurfaceWord(RenderSurfaceHandle surface) const
{
    if (surface == nullptr)
        return 0;
    return IsSurfaceRecord(surface) ? uint64_t(uintptr_t(surface)) : uint64_t(uintptr_t(surface)) | 1u;
}

RenderSurfaceHandle GfxDeviceClient::RealSurfaceOf(uint64_t word)
{
    if (word == 0)
        return nullptr;
    if ((word & 1u) != 0)
        return reinterpret_cast<RenderSurfaceHandle>(uintptr_t(word & ~uint64_t(1)));
    return HeaderOf(reinterpret_cast<RenderSurfaceHandle>(uintptr_t(word))).real;
}

void GfxDeviceClient::CopyRecordDescToReal(RenderSurfaceHandle record)
{
    RenderSurfaceHandle real = HeaderOf(record).real;
    if (real == nullptr)
        return;
    RenderSurfaceBase* const resolve = real->resolveSurface;
    std::memcpy(static_cast<void*>(real), record, sizeof(RenderSurfaceBase));
    real->resolveSurface = resolve;
}

void GfxDeviceClient::FreeSurfaceRecord(RenderSurfaceHandle record)
{
    BRUME_FREE(kMemGfxThread, &HeaderOf(record));
}

RenderSurfaceHandle GfxDeviceClient::MakeSurfaceRecord(bool colorSurface)
{
    static_assert(sizeof(SurfaceRecordHeader) % 16 == 0, "the descriptor after the header stays 16-aligned");
    const size_t descSize = std::max(GetRenderSurfaceSize(colorSurface), sizeof(RenderSurfaceBase));
    void* memory = BRUME_MALLOC_ALIGNED(kMemGfxThread, sizeof(SurfaceRecordHeader) + descSize, 16);
    std::memset(memory, 0, sizeof(SurfaceRecordHeader) + descSize);
    RenderSurfaceHandle record =
        reinterpret_cast<RenderSurfaceHandle>(static_cast<uint8_t*>(memory) + sizeof(SurfaceRecordHeader));
    record->samples = 1;
    record->dim = 2;
    record->colorSurface = colorSurface;
    m_SurfaceRecords.insert(record);
    return record;
}

void GfxDeviceClient::WriteSurfaceCommand(GfxCommand id, RenderSurfaceHandle surface)
{
    m_Writer.WriteCommand(id);
    m_Writer.WriteAlignedValue(SurfaceWord(surface));
}

void GfxDeviceClient::ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination)
{
    if (!m_WriteCommands)
    {
        m_RealDevice->ResolveColorSurface(RealSurfaceNow(source), RealSurfaceNow(destination));
        return;
    }
    WriteSurfaceCommand(kGfxCmd_ResolveColorSurface, source);
    m_Writer.WriteAlignedValue(SurfaceWord(destination));
    m_Writer.Publish();
}

void GfxDeviceClient::ResolveDepthIntoTexture(RenderSurfaceHandle source, RenderSurfaceHandle destination)
{
    if (!m_WriteCommands)
    {
        m_RealDevice->ResolveDepthIntoTexture(RealSurfaceNow(source), RealSurfaceNow(destination));
        return;
    }
    const GfxCmdSurfacePair record = {SurfaceWord(source), SurfaceWord(destination)};
    m_Writer.WriteCommand(kGfxCmd_ResolveDepthToSurface);
    m_Writer.WriteRecord(&record, sizeof(record), 8);
    m_Writer.Publish();
}

void GfxDeviceClient::DiscardContents(RenderSurfaceHandle& surface)
{
    if (surface == nullptr)
        return;
    if (IsSurfaceRecord(surface))
    {
        HeaderOf(surface).usage = 0;
        surface->loadAction = kRenderBufferLoadDontCare;
        surface->storeAction = kRenderBufferStoreStore;
    }
    if (!m_WriteCommands)
    {
        if (IsSurfaceRecord(surface))
            m_RealDevice->DiscardContents(HeaderOf(surface).real);
        else
            m_RealDevice->DiscardContents(surface);
        return;
    }
    WriteSurfaceCommand(kGfxCmd_DiscardContents, surface);
    m_Writer.Publish();
}

RenderSurfaceHandle GfxDeviceClient::GetActiveRenderColorSurface(int index) const
{
    return index >= 0 && index < kMaxSupportedRenderTargets ? m_ActiveColorSurfaces[index] : nullptr;
}

int GfxDeviceClient::GetCurrentTargetWidth() const
{
    const RenderSurfaceBase* surface = m_ActiveColorSurfaces[0];
    return surface != nullptr ? surface->width : 0;
}

int GfxDeviceClient::GetCurrentTargetHeight() const
{
    const RenderSurfaceBase* surface = m_ActiveColorSurfaces[0];
    return surface != nullptr ? surface->height : 0;
}

size_t GfxDeviceClient::GetRenderSurfaceSize(bool colorSurface) const
{
    return m_RealDevice->GetRenderSurfaceSize(colorSurface);
}

RenderSurfaceHandle GfxDeviceClient::AllocRenderSurface(bool colorSurface)
{
    RenderSurfaceHandle record = MakeSurfaceRecord(colorSurface);
    if (!m_WriteCommands)
    {
        HeaderOf(record).real = m_RealDevice->AllocRenderSurface(colorSurface);
        return record;
    }
    MarkOneShot();
    m_Writer.WriteCommand(kGfxCmd_AllocRenderSurface);
    m_Writer.WritePointer(record);
    m_Writer.WriteBool(colorSurface);
    m_Writer.Publish();
    return record;
}

void GfxDeviceClient::DeallocRenderSurface(RenderSurfaceHandle surface)
{
    if (surface == nullptr)
        return;
    const bool record = IsSurfaceRecord(surface);
    if (!m_WriteCommands)
    {
        if (!record)
        {
            m_RealDevice->DeallocRenderSurface(surface);
            return;
        }
        m_SurfaceRecords.erase(surface);
        if (HeaderOf(surface).real != nullptr)
            m_RealDevice->DeallocRenderSurface(HeaderOf(surface).real);
        FreeSurfaceRecord(surface);
        return;
    }
    // The render thread frees the record; it must not be named again here.
    MarkOneShot();
    WriteSurfaceCommand(kGfxCmd_DeallocRenderSurface, surface);
    m_Writer.Publish();
    m_SurfaceRecords.erase(surface);
}

bool GfxDeviceClient::CreateRenderSurfaceTextures(RenderSurfaceHandle surface, uint32_t format, bool color)
{
    if (!IsSurfaceRecord(surface))
    {
        GfxDevice& real = SyncedRealDevice();
        return color ? real.CreateColorRenderSurfacePlatform(surface, format)
                     : real.CreateDepthRenderSurfacePlatform(surface, format);
    }
    if (!m_WriteCommands)
    {
        CopyRecordDescToReal(surface);
        RenderSurfaceHandle real = HeaderOf(surface).real;
        const bool ok = real != nullptr && (color ? m_RealDevice->CreateColorRenderSurfacePlatform(real, format)
                                                  : m_RealDevice->CreateDepthRenderSurfacePlatform(real, format));
        if (!ok && real != nullptr)
            real->flags |= kSurfaceCreateFailed;
        return ok;
    }
    m_RealDevice->EnsureRenderSurfaceTextureID(surface);
    // A failure shows later as the no-texture flag in the record.
    MarkOneShot();
    const GfxCmdSurfaceTextures record = {format, 0, uint64_t(uintptr_t(surface))};
    m_Writer.WriteCommand(color ? kGfxCmd_CreateColorRenderSurfaceTextures : kGfxCmd_CreateDepthRenderSurfaceTextures);
    m_Writer.WriteRecord(&record, sizeof(record), 8);
    m_Writer.Publish();
    return true;
}

bool GfxDeviceClient::CreateColorRenderSurfacePlatform(RenderSurfaceHandle surface, uint32_t format)
{
    return CreateRenderSurfaceTextures(surface, format, true);
}

bool GfxDeviceClient::CreateDepthRenderSurfacePlatform(RenderSurfaceHandle surface, uint32_t depthFormat)
{
    return CreateRenderSurfaceTextures(surface, depthFormat, false);
}

void GfxDeviceClient::DestroyRenderSurfacePlatform(RenderSurfaceHandle surface)
{
    if (surface == nullptr)
        return;
    if (!m_WriteCommands)
    {
        m_RealDevice->DestroyRenderSurfacePlatform(RealSurfaceNow(surface));
        return;
    }
    MarkOneShot();
    WriteSurfaceCommand(kGfxCmd_ReleaseRenderSurfaceTextures, surface);
    m_Writer.Publish();
}

void GfxDeviceClient::DestroyRenderSurface(RenderSurfaceHandle& surface)
{
    if (surface != nullptr && !IsSurfaceRecord(surface))
    {
        // A surface the shell made stays the real device's business.
        SyncedRealDevice().DestroyRenderSurface(surface);
        return;
    }
    GfxDevice::DestroyRenderSurface(surface);
}

void GfxDeviceClient::CopyRenderSurfaceDesc(RenderSurfaceHandle destination, RenderSurfaceHandle source)
{
    std::memcpy(static_cast<void*>(destination), source, sizeof(RenderSurfaceBase));
    if (!IsSurfaceRecord(destination))
    {
        SyncedRealDevice().CopyRenderSurfaceDesc(destination, RealSurfaceNow(source));
        return;
    }
    if (!m_WriteCommands)
    {
        m_RealDevice->CopyRenderSurfaceDesc(HeaderOf(destination).real, RealSurfaceNow(source));
        return;
    }
    MarkOneShot();
    WriteSurfaceCommand(kGfxCmd_AliasRenderSurface, destination);
    m_Writer.WriteAlignedValue(SurfaceWord(source));
    m_Writer.Publish();
}

void GfxDeviceClient::AliasRenderSurfacePlatform(RenderSurfaceHandle surface, TextureID previousTexture)
{
    if (!IsSurfaceRecord(surface))
    {
        SyncedRealDevice().AliasRenderSurfacePlatform(surface, previousTexture);
        return;
    }
    if (!m_WriteCommands)
    {
        CopyRecordDescToReal(surface);
        m_RealDevice->AliasRenderSurfacePlatform(HeaderOf(surface).real, previousTexture);
        return;
    }
    // The surface takes the texture its record names now; the previous one is sent.
    MarkOneShot();
    WriteSurfaceCommand(kGfxCmd_CreateRenderSurfaceForTexture, surface);
    m_Writer.WriteValue<uint32_t>(previousTexture.m_ID);
    m_Writer.Publish();
}

void GfxDeviceClient::SetBackBufferColorDepthSurface(RenderSurfaceHandle color, RenderSurfaceHandle depth)
{
    for (auto [mine, given] : {std::pair{m_BackBufferColor, color}, std::pair{m_BackBufferDepth, depth}})
    {
        if (mine == nullptr || given == nullptr)
            continue;
        std::memcpy(static_cast<void*>(mine), given, sizeof(RenderSurfaceBase));
        mine->backBuffer = true;
    }
    if (!m_WriteCommands)
    {
        m_RealDevice->SetBackBufferColorDepthSurface(RealSurfaceNow(color), RealSurfaceNow(depth));
        return;
    }
    WriteSurfaceCommand(kGfxCmd_AssignBackBufferSurfaces, color);
    m_Writer.WriteAlignedValue(SurfaceWord(depth));
    m_Writer.Publish();
}

bool GfxDeviceClient::HandleInvalidState()
{
    if (IsValidState())
        return true;
    // Recovery runs on this thread with the device in hand.
    const bool insideFrame = m_InsideFrame;
    if (insideFrame)
        EndFrame();
    AcquireThreadOwnership();
    const bool recovered = m_RealDevice->HandleInvalidState();
    ReleaseThreadOwnership();
    if (insideFrame && recovered)
        BeginFrame();
    return recovered;
}

void GfxDeviceClient::FlushCommands()
{
    SyncedRealDevice().FlushCommands();
}

void GfxDeviceClient::SetRenderTargets(const GfxRenderTargetSetup& setup)
{
    for (int i = 0; i < kMaxSupportedRenderTargets; ++i)
        m_ActiveColorSurfaces[i] = i < setup.colorCount ? setup.color[i] : nullptr;
    m_ActiveDepthSurface = setup.depth;
    m_ActiveColorCount = setup.colorCount;
    const RenderSurfaceBase* color = setup.colorCount > 0 ? setup.color[0] : nullptr;
    if (color != nullptr && !color->backBuffer && setup.depth != nullptr &&
        (color->width != setup.depth->width || color->height != setup.depth->height))
        LOG_ERROR("Dimensions of color surface does not match dimensions of depth surface");
    // The real surfaces stand in the setup the real device gets (the
    // stream carries the client's words, turned into surfaces there).
    GfxRenderTargetSetup sent = setup;
    for (int i = 0; i < kMaxSupportedRenderTargets; ++i)
        sent.color[i] = m_WriteCommands ? FromWordBits(SurfaceWord(setup.color[i])) : RealSurfaceNow(setup.color[i]);
    sent.depth = m_WriteCommands ? FromWordBits(SurfaceWord(setup.depth)) : RealSurfaceNow(setup.depth);
    if (!m_WriteCommands)
    {
        m_RealDevice->SetRenderTargetsChecked(sent);
        return;
    }
    m_Writer.WriteCommand(kGfxCmd_SetRenderTargets);
    m_Writer.WriteRecord(&sent, (sizeof(sent) + 3) & ~size_t(3), 8);
    m_Writer.Publish();
}

// ---------------------------------------------------------------- textures

void GfxDeviceClient::UploadTexture2D(TextureID texture, int dimension, const uint8_t* data, int dataSize, int width,
                                      int height, uint32_t format, int mipCount, uint32_t uploadFlags, int colorSpace)
{
    if (!m_WriteCommands)
    {
        m_RealDevice->UploadTexture2D(texture, dimension, data, dataSize, width, height, format, mipCount, uploadFlags,
                                      colorSpace);
        return;
    }
    const GfxCmdUploadTexture2D record = {texture.m_ID,     uint32_t(dimension), uint32_t(dataSize),
                                          uint32_t(width),  uint32_t(height),    format,
                                          uint32_t(mipCount), uploadFlags,       colorSpace};
    MarkOneShot();
    m_Writer.WriteCommand(kGfxCmd_UploadTexture2D);
    m_Writer.WriteRecord(&record, sizeof(record));
    m_Writer.WriteDataBlock(data, data != nullptr ? uint64_t(dataSize) : 0);
    m_Writer.Publish();
}

void GfxDeviceClient::UploadTextureSubData2D(TextureID texture, const uint8_t* data, int dataSize, int mipLevel, int x,
                                             int y, int width, int height, uint32_t format, int colorSpace)
{
    if (!m_WriteCommands)
    {
        m_RealDevice->UploadTextureSubData2D(texture, data, dataSize, mipLevel, x, y, width, height, format,
                                             colorSpace);
        return;
    }
    const GfxCmdUploadTextureSubData2D record = {texture.m_ID, uint32_t(dataSize), uint32_t(mipLevel), x, y, width,
                                                 height,       format,             colorSpace};
    MarkOneShot();
    m_Writer.WriteCommand(kGfxCmd_UploadTextureSubData2D);
    m_Writer.WriteRecord(&record, sizeof(record));
    m_Writer.WriteDataBlock(data, data != nullptr ? uint64_t(dataSize) : 0);
    m_Writer.Publish();
}

void GfxDeviceClient::UploadTextureCube(TextureID texture, const uint8_t* data, int dataSize, int faceDataSize,
                                        int size, uint32_t format, int mipCount, uint32_t uploadFlags, int colorSpace)
{
    if (!m_WriteCommands)
    {
        m_RealDevice->UploadTextureCube(texture, data, dataSize, faceDataSize, size, format, mipCount, uploadFlags,
                                        colorSpace);
        return;
    }
    const GfxCmdUploadTextureCube record = {texture.m_ID, uint32_t(dataSize), uint32_t(faceDataSize), uint32_t(size),
                                            format,       uint32_t(mipCount), uploadFlags,            colorSpace};
    MarkOneShot();
    m_Writer.WriteCommand(kGfxCmd_UploadTextureCube);
    m_Writer.WriteRecord(&record, sizeof(record));
    m_Writer.WriteDataBlock(data, data != nullptr ? uint64_t(dataSize) : 0);
    m_Writer.Publish();
}

void GfxDeviceClient::UploadTexture3D(TextureID texture, const uint8_t* data, int dataSize, int width, int height,
                                      int depth, uint32_t format, int mipCount, uint32_t uploadFlags)
{
    if (!m_WriteCommands)
    {
        m_RealDevice->UploadTexture3D(texture, data, dataSize, width, height, depth, format, mipCount, uploadFlags);
        return;
    }
    const GfxCmdUploadTexture3D record = {texture.m_ID,    uint32_t(dataSize), uint32_t(width), uint32_t(height),
                                          uint32_t(depth), format,             uint32_t(mipCount), uploadFlags};
    MarkOneShot();
    m_Writer.WriteCommand(kGfxCmd_UploadTexture3D);
    m_Writer.WriteRecord(&record, sizeof(record));
    m_Writer.WriteDataBlock(data, data != nullptr ? uint64_t(dataSize) : 0);
    m_Writer.Publish();
}

void GfxDeviceClient::DeleteTexture(TextureID texture)
{
    if (!m_WriteCommands)
    {
        m_RealDevice->DeleteTexture(texture);
        return;
    }
    m_Writer.WriteCommand(kGfxCmd_DeleteTexture);
    m_Writer.WriteValue<uint32_t>(texture.m_ID);
    m_Writer.Publish();
}

void GfxDeviceClient::SetTextureName(TextureID texture, const char* name)
{
    if (!m_WriteCommands)
    {
        m_RealDevice->SetTextureName(texture, name);
        return;
    }
    MarkOneShot();
    m_Writer.WriteCommand(kGfxCmd_SetTextureName);
    m_Writer.WriteValue<uint32_t>(texture.m_ID);
    m_Writer.WriteString(name != nullptr ? name : "");
}

// ---------------------------------------------------------------- frames

bool GfxDeviceClient::IsReadyToRender() const
{
    return m_RealDevice != nullptr;
}

void GfxDeviceClient::BeginFrame()
{
    m_InsideFrame = true;
    m_StateDirty = true;
    if (!m_WriteCommands)
    {
        m_RealDevice->BeginFrame();
        return;
    }
    // At most one present runs ahead of the main thread.
    if (m_PresentPending)
    {
        m_Worker->WaitForPresent();
        m_PresentPending = false;
    }
    m_Writer.WriteCommand(kGfxCmd_BeginFrame);
}

void GfxDeviceClient::EndFrame()
{
    if (!m_InsideFrame)
        return;
    m_InsideFrame = false;
    m_StateDirty = true;
    if (!m_WriteCommands)
    {
        m_RealDevice->EndFrame();
        return;
    }
    m_Writer.WriteCommand(kGfxCmd_EndFrame);
}

void GfxDeviceClient::PresentFrame()
{
    PresentWithArgument(-1);
}

void GfxDeviceClient::PresentFrameWithIndex(int frameIndex)
{
    PresentWithArgument(frameIndex);
}

void GfxDeviceClient::PresentWithArgument(int argument)
{
    if (!m_WriteCommands)
    {
        if (argument == -1)
            m_RealDevice->PresentFrame();
        else
            m_RealDevice->PresentFrameWithIndex(argument);
        return;
    }
    GfxCmdPresent record = {};
    record.signal = m_PresentPending ? 0 : 1;
    m_PresentPending = true;
    record.argument = argument;
    record.number = ++m_PresentCount;
    m_Writer.WriteCommand(kGfxCmd_PresentFrame);
    m_Writer.WriteRecord(&record, sizeof(record));
    m_Writer.GetStream()->PublishWritePosition();
    m_Writer.GetStream()->SignalReader();
}

void GfxDeviceClient::FinishRendering()
{
    if (!m_WriteCommands)
    {
        m_RealDevice->FinishRendering();
        return;
    }
    m_Writer.WriteCommand(kGfxCmd_FinishRendering);
    m_Writer.Publish();
}

GfxCPUFence GfxDeviceClient::InsertCPUFence()
{
    if (!m_HasRenderThread)
        return 0;
    m_QueueWriter.WriteCommand(kGfxCmd_InsertCPUFence);
    m_QueueWriter.Publish();
    m_LastCPUFence = GetNextCPUFence();
    return m_LastCPUFence;
}

GfxCPUFence GfxDeviceClient::GetNextCPUFence()
{
    if (!m_HasRenderThread)
        return 0;
    // 0 is never a fence.
    return m_LastCPUFence == 0xFFFFFFFFu ? 1u : m_LastCPUFence + 1;
}

void GfxDeviceClient::WaitOnCPUFence(GfxCPUFence fence)
{
    if (!m_HasRenderThread)
        return;
    if (int32_t(fence - m_LastCPUFence) > 0)
    {
        LOG_ERROR("CPU fence is invalid or very old!");
        return;
    }
    m_Worker->WaitForCPUFence(fence);
}

void GfxDeviceClient::AcquireThreadOwnership()
{
    if (!m_HasRenderThread)
        return;
    if (m_ThreadOwnershipDepth != 0)
    {
        ++m_ThreadOwnershipDepth;
        return;
    }
    m_QueueWriter.WriteCommand(kGfxCmd_AcquireRealDevice);
    m_QueueWriter.Publish();
    if (!m_ExternalWorker)
        m_Worker->WaitForSignal();
    m_ThreadOwnershipDepth = 1;
    m_RealDevice->AcquireThreadOwnership();
    SetGfxDeviceOwnerThread(uintptr_t(pthread_self()));
    UpdateWriteCommands();
}

void GfxDeviceClient::ReleaseThreadOwnership()
{
    if (!m_HasRenderThread)
        return;
    if (--m_ThreadOwnershipDepth != 0)
        return;
    m_RealDevice->ReleaseThreadOwnership();
    UpdateWriteCommands();
    m_QueueWriter.WriteCommand(kGfxCmd_ReleaseRealDevice);
    m_QueueWriter.Publish();
    if (!m_ExternalWorker)
        m_Worker->WaitForSignal();
}

// ---------------------------------------------------------------- immediate mode

void GfxDeviceClient::ImmediateVertex(float x, float y, float z)
{
    if (!m_WriteCommands)
    {
        m_RealDevice->ImmediateVertex(x, y, z);
        return;
    }
    const float record[3] = {x, y, z};
    m_Writer.WriteCommand(kGfxCmd_ImmediateVertex);
    m_Writer.WriteRecord(record, sizeof(record));
    m_Writer.Publish();
}

void GfxDeviceClient::ImmediateNormal(float x, float y, float z)
{
    if (!m_WriteCommands)
    {
        m_RealDevice->ImmediateNormal(x, y, z);
        return;
    }
    const float record[3] = {x, y, z};
    m_Writer.WriteCommand(kGfxCmd_ImmediateNormal);
    m_Writer.WriteRecord(record, sizeof(record));
}

void GfxDeviceClient::ImmediateColor(float r, float g, float b, float a)
{
    if (!m_WriteCommands)
    {
        m_RealDevice->ImmediateColor(r, g, b, a);
        return;
    }
    const float record[4] = {r, g, b, a};
    m_Writer.WriteCommand(kGfxCmd_ImmediateColor);
    m_Writer.WriteRecord(record, sizeof(record));
}

void GfxDeviceClient::ImmediateTexCoordAll(float x, float y, float z)
{
    if (!m_WriteCommands)
    {
        m_RealDevice->ImmediateTexCoordAll(x, y, z);
        return;
    }
    const float record[3] = {x, y, z};
    m_Writer.WriteCommand(kGfxCmd_ImmediateTexCoordAll);
    m_Writer.WriteRecord(record, sizeof(record));
}

void GfxDeviceClient::ImmediateTexCoord(int unit, float x, float y, float z)
{
    if (!m_WriteCommands)
    {
        m_RealDevice->ImmediateTexCoord(unit, x, y, z);
        return;
    }
    m_Writer.WriteCommand(kGfxCmd_ImmediateTexCoord);
    m_Writer.WriteValue<int32_t>(unit);
    const float record[3] = {x, y, z};
    m_Writer.WriteRecord(record, sizeof(record));
}

void GfxDeviceClient::ImmediateBegin(GfxPrimitiveType topology, uint32_t flags)
{
    if (!m_WriteCommands)
    {
        m_RealDevice->ImmediateBegin(topology, flags);
        return;
    }
    const int32_t record[2] = {topology, int32_t(flags)};
    m_Writer.WriteCommand(kGfxCmd_ImmediateBegin);
    m_Writer.WriteRecord(record, sizeof(record));
    m_Writer.Publish();
}

void GfxDeviceClient::ImmediateEnd()
{
    BeforeDrawCall();
    if (!m_WriteCommands)
    {
        m_RealDevice->ImmediateEnd();
        return;
    }
    m_Writer.WriteCommand(kGfxCmd_ImmediateEnd);
    m_Writer.Publish();
}

// ---------------------------------------------------------------- readback

bool GfxDeviceClient::CaptureScreenshot(int x, int y, int width, int height, uint8_t* rgba32)
{
    if (!m_WriteCommands)
        return m_RealDevice->CaptureScreenshot(x, y, width, height, rgba32);
    bool result = false;
    const GfxCmdScreenshot record = {x, y, width, height, Ptr(rgba32), Ptr(&result)};
    m_Writer.WriteCommand(kGfxCmd_CaptureScreenshot);
    m_Writer.WriteRecord(&record, sizeof(record), 8);
    m_Writer.Publish();
    m_Worker->WaitForSignal();
    return result;
}

bool GfxDeviceClient::ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX,
                                    int destY)
{
    if (!m_WriteCommands)
        return m_RealDevice->ReadbackImage(image, left, bottom, width, height, destX, destY);
    bool result = false;
    const GfxCmdReadbackImage record = {Ptr(&image), left, bottom, width, height, destX, destY, Ptr(&result)};
    m_Writer.WriteCommand(kGfxCmd_ReadbackImage);
    m_Writer.WriteRecord(&record, sizeof(record), 8);
    m_Writer.Publish();
    m_Worker->WaitForSignal();
    return result;
}

void GfxDeviceClient::GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int x, int y,
                                            int width, int height)
{
    if (!m_WriteCommands)
    {
        m_RealDevice->GrabIntoRenderTexture(RealSurfaceNow(color), RealSurfaceNow(depth), x, y, width, height);
        return;
    }
    const GfxCmdGrab record = {SurfaceWord(color), SurfaceWord(depth), x, y, width, height};
    m_Writer.WriteCommand(kGfxCmd_GrabIntoRenderTexture);
    m_Writer.WriteRecord(&record, sizeof(record), 8);
    m_Writer.Publish();
}

void GfxDeviceClient::SetGlobalDepthBias(float bias, float slopeBias)
{
    m_GlobalDepthBias = bias;
    m_GlobalSlopeDepthBias = slopeBias;
    m_StateDirty = true;
    if (!m_WriteCommands)
    {
        m_RealDevice->SetGlobalDepthBias(bias, slopeBias);
        return;
    }
    m_Writer.WriteCommand(kGfxCmd_SetGlobalDepthBias);
    m_Writer.WriteValue<float>(bias);
    m_Writer.WriteValue<float>(slopeBias);
}

// ---------------------------------------------------------------- compute

void GfxDeviceClient::UpdateComputeConstantBuffers(int count, GfxBuffer** buffers, uint32_t dirtyMask,
                                                   size_t dataSize, const uint8_t* data, const uint32_t* sizes,
                                                   const uint32_t* offsets, const int* bindPoints)
{
    if (!m_WriteCommands)
    {
        dynamic_array<GfxBuffer*> real(kMemTempAlloc);
        for (int i = 0; i < count; ++i)
            real.push_back(RealConstantBufferOf(buffers[i]));
        m_RealDevice->UpdateComputeConstantBuffers(count, real.data(), dirtyMask, dataSize, data, sizes, offsets,
                                                   bindPoints);
        return;
    }
    // The render thread takes at most 16 buffers per command: larger sets
    // go in groups, each with the data block and its share of the mask.
    for (int first = 0; first < count; first += kMaxComputeConstantBuffers)
    {
        const int n = count - first < kMaxComputeConstantBuffers ? count - first : kMaxComputeConstantBuffers;
        const uint32_t mask = first < 32 ? (dirtyMask >> first) & (n < 32 ? (1u << n) - 1 : ~0u) : 0;
        m_Writer.WriteCommand(kGfxCmd_SetComputeConstantBuffers);
        m_Writer.WriteValue<uint32_t>(uint32_t(n));
        m_Writer.WriteValue<uint32_t>(mask);
        for (int i = first; i < first + n; ++i)
        {
            const GfxCmdComputeConstantBuffer entry = {Ptr(buffers[i]), sizes[i], offsets[i], bindPoints[i]};
            m_Writer.WriteRecord(&entry, sizeof(entry));
        }
        m_Writer.WriteAlignedValue(dataSize);
        m_Writer.WriteDataBlock(data, dataSize);
        m_Writer.Publish();
    }
}

DynamicVBO* GfxDeviceClient::CreateDynamicVBO()
{
    // Freed by the device layer with plain delete.
    return new ThreadedDynamicVBO(*this);
}

// ---------------------------------------------------------------- asynchronous readback

GfxAsyncReadbackData* GfxDeviceClient::CreateAsyncReadbackData()
{
    ThreadedAsyncReadbackData* data = BRUME_NEW(ThreadedAsyncReadbackData, kMemGfxThread)();
    if (!m_WriteCommands)
    {
        data->real = m_RealDevice->CreateAsyncReadbackData();
        return data;
    }
    m_Writer.WriteCommand(kGfxCmd_CreateAsyncReadbackData);
    m_Writer.WritePointer(data);
    m_Writer.Publish();
    return data;
}

void GfxDeviceClient::DeleteAsyncReadbackData(GfxAsyncReadbackData* data)
{
    ThreadedAsyncReadbackData* threaded = static_cast<ThreadedAsyncReadbackData*>(data);
    if (threaded == nullptr)
        return;
    if (!m_WriteCommands)
    {
        m_RealDevice->DeleteAsyncReadbackData(threaded->real);
        BRUME_DELETE(threaded, kMemGfxThread);
        return;
    }
    // The render thread deletes both.
    m_Writer.WriteCommand(kGfxCmd_DeleteAsyncReadbackData);
    m_Writer.WritePointer(threaded);
    m_Writer.Publish();
}

void GfxDeviceClient::SubmitAsyncReadback(GfxAsyncReadbackData* data, const GfxAsyncReadbackRequest& request)
{
    ThreadedAsyncReadbackData* threaded = static_cast<ThreadedAsyncReadbackData*>(data);
    if (!m_WriteCommands)
    {
        m_RealDevice->SubmitAsyncReadback(threaded->real, request);
        threaded->status = threaded->real != nullptr ? threaded->real->status : INT_MAX;
        return;
    }
    const GfxCmdAsyncReadback record = {Ptr(threaded), ++threaded->requestCounter, 0};
    m_Writer.WriteCommand(kGfxCmd_RequestAsyncReadback);
    m_Writer.WriteRecord(&record, sizeof(record), 8);
    m_Writer.WriteRecord(&request, (sizeof(request) + 3) & ~size_t(3), 8);
    m_Writer.Publish();
    threaded->status = 1;
}

void GfxDeviceClient::UpdateAsyncReadbackData(GfxAsyncReadbackData* data, bool wait)
{
    ThreadedAsyncReadbackData* threaded = static_cast<ThreadedAsyncReadbackData*>(data);
    if (!m_WriteCommands)
    {
        m_RealDevice->UpdateAsyncReadbackData(threaded->real);
        threaded->status = threaded->real != nullptr ? threaded->real->status : INT_MAX;
        return;
    }
    auto takePublished = [threaded] {
        if (threaded->lastRequestDone.load(std::memory_order_acquire) == threaded->requestCounter)
            threaded->status = threaded->publishedStatus.load(std::memory_order_acquire);
    };
    takePublished();
    if (threaded->status != 1)
        return;
    // Waiting needs a render thread that runs the poll now, not a list.
    wait = wait && m_HasRenderThread && m_RecordingDepth == 0 && !m_ExternalWorker;
    const GfxCmdAsyncReadback record = {Ptr(threaded), threaded->requestCounter, wait ? 1u : 0u};
    m_Writer.WriteCommand(kGfxCmd_UpdateAsyncReadbackData);
    m_Writer.WriteRecord(&record, sizeof(record), 8);
    m_Writer.Publish();
    if (!wait)
        return;
    m_Worker->WaitForSignal();
    takePublished();
}
