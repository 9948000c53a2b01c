#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"

#include <cstring>
#include <pthread.h>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GeometryJobs.h"
#include "Runtime/GfxDevice/GfxRenderPass.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuSkinning.h"
#include "Runtime/Threads/AtomicQueue.h"
#include "Runtime/GfxDevice/threaded/GfxCommandPayloads.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/ThreadedAsyncReadback.h"
#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"
#include "Runtime/GfxDevice/threaded/ThreadedDynamicVBO.h"
#include "Runtime/Graphics/DynamicVBO.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Threads/Thread.h"

namespace
{
template <class T> T* FromWord(uint64_t word)
{
    return reinterpret_cast<T*>(uintptr_t(word));
}

RenderSurfaceHandle RealSurface(uint64_t word)
{
    return GfxDeviceClient::RealSurfaceOf(word);
}

RenderSurfaceHandle RealSurface(RenderSurfaceHandle wordBits)
{
    return GfxDeviceClient::RealSurfaceOf(uint64_t(uintptr_t(wordBits)));
}

// The worker gives ring space back at least this often.
constexpr uint32_t kPublishInterval = 64;
} // namespace

GfxDeviceWorker::GfxDeviceWorker(ThreadedStreamBuffer* commandQueue)
    : m_CommandQueue(commandQueue), m_Requests(CreateAtomicQueue(kMemThread))
{
    m_ReplySemaphore.Create();
    m_PresentSemaphore.Create();
    m_FenceSemaphore.Create();
}

GfxDeviceWorker::~GfxDeviceWorker()
{
    WaitForThreadExit();
    m_ReplySemaphore.Destroy();
    m_PresentSemaphore.Destroy();
    m_FenceSemaphore.Destroy();
    DestroyAtomicQueue(m_Requests, kMemThread);
}

void GfxDeviceWorker::PostGpuProgramRequest(GpuProgramRequest* request)
{
    AtomicNode* node = BRUME_NEW(AtomicNode, kMemThread)();
    node->SetData(0, request);
    m_Requests->Enqueue(node);
}

void GfxDeviceWorker::RunSynchronousRequests()
{
    while (AtomicNode* node = m_Requests->Dequeue())
    {
        GpuProgramRequest* request = static_cast<GpuProgramRequest*>(node->Data(0));
        BRUME_DELETE(node, kMemThread);
        GpuProgramCode code;
        code.data = request->code.data();
        code.size = request->code.size();
        request->result = m_RealDevice->CreateGpuProgram(request->programType, code, *request->holder);
        request->done.Signal();
    }
}

void GfxDeviceWorker::StartRenderThread()
{
    m_Thread = new Thread();
    m_Thread->SetName("BrumeGfxDeviceWorker");
    m_Thread->SetTempAllocatorSize(262144);
    if (m_RealDevice != nullptr)
        m_RealDevice->ReleaseThreadOwnership();
    m_Thread->SetPriority(GetThreadPriority());
    m_Thread->Run(&GfxDeviceWorker::ThreadMain, this, 0, GetThreadProcessor());
}

void GfxDeviceWorker::WaitForThreadExit()
{
    if (m_Thread == nullptr)
        return;
    m_Thread->WaitForExit(false);
    delete m_Thread;
    m_Thread = nullptr;
}

void* GfxDeviceWorker::ThreadMain(void* data)
{
    GfxDeviceWorker* worker = static_cast<GfxDeviceWorker*>(data);
    if (worker->m_RealDevice != nullptr)
        worker->m_RealDevice->AcquireThreadOwnership();
    worker->m_OwnsRealDevice = true;
    SetGfxDeviceOwnerThread(uintptr_t(pthread_self()));
    worker->RunCommands(*worker->m_CommandQueue);
    // A device left current on a thread that has ended could not move again.
    if (worker->m_OwnsRealDevice && worker->m_RealDevice != nullptr)
        worker->m_RealDevice->ReleaseThreadOwnership();
    return nullptr;
}

void GfxDeviceWorker::WaitForCPUFence(uint32_t fence)
{
    while (int32_t(fence - m_CompletedCPUFence.load(std::memory_order_acquire)) > 0)
        m_FenceSemaphore.Wait();
}

bool GfxDeviceWorker::RunCommands(ThreadedStreamBuffer& stream)
{
    m_Reader.SetStream(&stream);
    while (RunCommand(m_Reader))
    {
        if (m_LastCommand == kGfxCmd_EndOfDisplayList)
            return true;
    }
    return false;
}

void GfxDeviceWorker::PlayRecordedStream(ThreadedDisplayList& list)
{
    ThreadedStreamBuffer view(list.GetBytes(), uint32_t(list.GetSize()));
    GfxCommandReader reader(&view);
    while (RunCommand(reader))
    {
        if (m_LastCommand == kGfxCmd_EndOfDisplayList)
            break;
    }
    m_LastCommand = kGfxCmd_CallDisplayList;
}

bool GfxDeviceWorker::RunCommand(GfxCommandReader& reader)
{
    GfxDevice& device = *m_RealDevice;
    const GfxCommand command = reader.ReadCommand();
    bool publish = true;
    switch (command)
    {
    case kGfxCmd_InvalidateState:
        device.InvalidateState();
        publish = false;
        break;
    case kGfxCmd_Clear:
    {
        GfxCmdClear record;
        reader.ReadRecord(&record, sizeof(record));
        device.Clear(record.flags, ColorRGBAf(record.color[0], record.color[1], record.color[2], record.color[3]),
                     record.depth, record.stencil);
        break;
    }
    case kGfxCmd_SetInvertedCulling:
        device.SetUserBackfaceMode(reader.ReadBool());
        publish = false;
        break;
    case kGfxCmd_SetCullModeOverride:
        device.SetForceCullMode(reader.ReadValue<int32_t>());
        publish = false;
        break;
    case kGfxCmd_SetProjectionFlip:
        device.SetInvertProjectionMatrix(reader.ReadBool());
        publish = false;
        break;
    case kGfxCmd_CreateBlendState:
    {
        auto* record = reader.ReadPointer<GfxDeviceClient::BlendRecord>();
        record->real = device.CreateBlendState(record->sourceState);
        break;
    }
    case kGfxCmd_CreateDepthState:
    {
        auto* record = reader.ReadPointer<GfxDeviceClient::DepthRecord>();
        record->real = device.CreateDepthState(record->sourceState);
        break;
    }
    case kGfxCmd_CreateStencilState:
    {
        auto* record = reader.ReadPointer<GfxDeviceClient::StencilRecord>();
        record->real = device.CreateStencilState(record->sourceState);
        break;
    }
    case kGfxCmd_CreateRasterState:
    {
        auto* record = reader.ReadPointer<GfxDeviceClient::RasterRecord>();
        record->real = device.CreateRasterState(record->sourceState);
        break;
    }
    case kGfxCmd_SetBlendState:
        device.SetBlendState(reader.ReadPointer<GfxDeviceClient::BlendRecord>()->real);
        publish = false;
        break;
    case kGfxCmd_SetDepthState:
        device.SetDepthState(reader.ReadPointer<GfxDeviceClient::DepthRecord>()->real);
        publish = false;
        break;
    case kGfxCmd_SetStencilState:
    {
        const auto* record = reader.ReadPointer<GfxDeviceClient::StencilRecord>();
        device.SetStencilState(record->real, reader.ReadValue<int32_t>());
        publish = false;
        break;
    }
    case kGfxCmd_SetRasterState:
        device.SetRasterState(reader.ReadPointer<GfxDeviceClient::RasterRecord>()->real);
        publish = false;
        break;
    case kGfxCmd_SetDeviceFlagByte:
        device.SetSRGBWrite(reader.ReadValue<uint32_t>() != 0);
        publish = false;
        break;
    case kGfxCmd_SetWorldMatrix:
    case kGfxCmd_SetViewMatrix:
    case kGfxCmd_SetProjectionMatrix:
    {
        Matrix4x4f matrix;
        reader.ReadRecord(&matrix, sizeof(matrix));
        if (command == kGfxCmd_SetWorldMatrix)
            device.SetWorldMatrix(matrix);
        else if (command == kGfxCmd_SetViewMatrix)
            device.SetViewMatrix(matrix);
        else
            device.SetProjectionMatrix(matrix);
        publish = false;
        break;
    }
    case kGfxCmd_UpdateViewProjectionMatrix:
        device.UpdateViewProjectionMatrix();
        publish = false;
        break;
    case kGfxCmd_SetMirroredWorldTransform:
        device.SetBackfaceMode(reader.ReadBool());
        publish = false;
        break;
    case kGfxCmd_UpdateConstantBuffers:
    {
        const uint64_t count = reader.ReadAlignedValue();
        dynamic_array<uint64_t> keys(kMemTempAlloc);
        keys.resize_uninitialized(size_t(count) * 2);
        for (uint64_t i = 0; i < count * 2; ++i)
            keys[size_t(i)] = reader.ReadAlignedValue();
        const uint32_t arraySize = reader.ReadValue<uint32_t>();
        device.SetConstantBufferBindings(keys.data(), keys.data() + count, int(count), arraySize);
        publish = false;
        break;
    }
    case kGfxCmd_RegisterNativeTexture:
    {
        GfxCmdNativeTexture record;
        reader.ReadRecord(&record, sizeof(record), 8);
        device.RegisterNativeTexture(TextureID(record.texture), intptr_t(record.native));
        break;
    }
    case kGfxCmd_UnregisterNativeTexture:
        device.UnregisterNativeTexture(TextureID(reader.ReadValue<uint32_t>()));
        break;
    case kGfxCmd_ScheduleGeometryJobs:
    {
        // With an after-schedule callback the entries are callback entries.
        const auto afterSchedule = reinterpret_cast<GeometryAfterScheduleFunc>(reader.ReadPointer<void>());
        const auto job = reinterpret_cast<GeometryJobFunc>(reader.ReadPointer<void>());
        const uint32_t count = reader.ReadValue<uint32_t>();
        const uint32_t callbackJobs = reader.ReadValue<uint32_t>();
        const size_t entrySize = callbackJobs != 0 ? sizeof(GeometryCallbackJobEntry) : sizeof(GeometryBufferJobEntry);
        dynamic_array<uint8_t> entries(kMemTempAlloc);
        entries.resize_uninitialized(size_t(count) * entrySize);
        for (uint32_t i = 0; i < count; ++i)
            reader.ReadRecord(entries.data() + size_t(i) * entrySize, entrySize, 8);
        // The copies may go once scheduled: the stream moves on early.
        reader.Publish();
        if (callbackJobs != 0)
            device.ScheduleGeometryJobsWithCallback(job, afterSchedule, entries.data(), int(count));
        else
            device.ScheduleGeometryJobs(job, entries.data(), int(count));
        break;
    }
    case kGfxCmd_ScheduleDynamicVBOGeometryJob:
    {
        GfxCmdDynamicGeometryJob r;
        reader.ReadRecord(&r, sizeof(r), 8);
        DynamicVBOChunkHandle chunk;
        if (r.count != 0)
            device.ScheduleDynamicVBOGeometryJobs(reinterpret_cast<GeometryJobWithIndexFunc>(uintptr_t(r.job)),
                                                  reinterpret_cast<GeometryAfterScheduleFunc>(uintptr_t(r.afterSchedule)),
                                                  FromWord<void>(r.jobData), int(r.count),
                                                  GfxPrimitiveType(r.topology), &chunk);
        m_JobChunk = chunk;
        m_JobChunkID = chunk.IsValid() ? r.chunkID : 0;
        break;
    }
    case kGfxCmd_PutGeometryJobFences:
        device.PutGeometryJobFence(reader.ReadValue<uint32_t>());
        publish = false;
        break;
    case kGfxCmd_EndGeometryJobFrame:
        device.EndGeometryJobFrame();
        break;
    case kGfxCmd_SetStereoMatrix:
    {
        const int32_t eye = reader.ReadValue<int32_t>();
        const int32_t kind = reader.ReadValue<int32_t>();
        Matrix4x4f matrix;
        reader.ReadRecord(&matrix, sizeof(matrix));
        device.SetStereoMatrix(eye, kind, matrix);
        publish = false;
        break;
    }
    case kGfxCmd_SetStereoEye:
        device.UpdateStereoViewProjection(reader.ReadValue<int32_t>());
        publish = false;
        break;
    case kGfxCmd_SetStereoRenderingMode:
        device.SetStereoEyeMask(reader.ReadValue<int32_t>());
        publish = false;
        break;
    case kGfxCmd_BeginStereoPass:
        device.SaveStereoConstants();
        publish = false;
        break;
    case kGfxCmd_EndStereoPass:
        device.RestoreStereoConstants();
        publish = false;
        break;
    case kGfxCmd_SetStereoViewport:
    {
        const int32_t eye = reader.ReadValue<int32_t>();
        RectInt rect;
        reader.ReadRecord(&rect, sizeof(rect));
        device.SetStereoViewport(eye, rect);
        publish = false;
        break;
    }
    case kGfxCmd_SetStereoScissorRects:
    {
        RectInt rects[2];
        reader.ReadRecord(rects, sizeof(rects));
        device.SetStereoScissorRects(rects);
        publish = false;
        break;
    }
    case kGfxCmd_SetStereoConstants:
    {
        GfxCmdStereoConstants record;
        reader.ReadRecord(&record, sizeof(record), 8);
        device.SetStereoConstantBufferSubstitution(int(record.leftName), int(record.rightName),
                                                   int(record.replacedName), int(record.size));
        publish = false;
        break;
    }
    case kGfxCmd_SetSinglePassStereo:
        device.SetSinglePassStereo(reader.ReadValue<int32_t>());
        publish = false;
        break;
    case kGfxCmd_SetViewport:
    case kGfxCmd_SetScissorRect:
    {
        RectInt rect;
        reader.ReadRecord(&rect, sizeof(rect));
        if (command == kGfxCmd_SetViewport)
            device.SetViewport(rect);
        else
            device.SetScissorRect(rect);
        publish = false;
        break;
    }
    case kGfxCmd_DisableScissor:
        device.DisableScissor();
        publish = false;
        break;
    case kGfxCmd_SetTextures:
    {
        int32_t header[2];
        reader.ReadRecord(header, sizeof(header));
        GfxTextureParam textures[64];
        const int count = header[1] < 0 ? 0 : header[1];
        const void* data = count > 0 ? reader.GetStream()->AcquireRead(uint32_t(count) * sizeof(GfxTextureParam), 4)
                                     : nullptr;
        const int kept = count < 64 ? count : 64;
        if (kept > 0)
            std::memcpy(textures, data, size_t(kept) * sizeof(GfxTextureParam));
        device.SetTextures(ShaderType(header[0]), kept, textures);
        publish = false;
        break;
    }
    case kGfxCmd_SetTextureParams:
    {
        const TextureID texture(reader.ReadValue<uint32_t>());
        GfxTextureSamplerSettings settings;
        reader.ReadRecord(&settings, sizeof(settings));
        device.SetTextureParams(texture, settings);
        break;
    }
    case kGfxCmd_SetShadersMainThread:
    {
        GfxCmdShaders record;
        reader.ReadRecord(&record, sizeof(record), 8);
        GfxShaderStages stages;
        for (int i = 0; i < kShaderStageCount; ++i)
        {
            stages.programs[i] = FromWord<GpuProgram>(record.programs[i]);
            stages.params[i] = FromWord<const ProgramParameterSet>(record.params[i]);
            if (stages.programs[i] == nullptr)
                continue;
            const uint32_t size = reader.ReadValue<uint32_t>();
            const void* values = reader.ReadDataBlock(size);
            m_StageValues[i].resize_uninitialized(size);
            if (size != 0)
                std::memcpy(m_StageValues[i].data(), values, size);
            stages.values[i] = size != 0 && stages.params[i] != nullptr ? m_StageValues[i].data() : nullptr;
            stages.valueSizes[i] = stages.values[i] != nullptr ? size : 0;
        }
        if (GfxThreadableDevice* threadable = dynamic_cast<GfxThreadableDevice*>(&device))
            threadable->SetShadersThreadable(stages);
        else
            device.SetShadersMainThread(stages);
        device.GetBuiltinParamValues().dirty = 0;
        break;
    }
    case kGfxCmd_SetShaderPropertiesCopied:
    {
        const uint64_t size = reader.ReadAlignedValue();
        const void* data = reader.ReadDataBlock(size);
        ShaderPropertySheet sheet;
        if (sheet.ReadFlat(data, size_t(size)))
            device.SetShaderPropertiesCopied(sheet);
        else
            LOG_ERROR("SetShaderPropertiesCopied: malformed property sheet of %llu bytes", (unsigned long long)size);
        break;
    }
    case kGfxCmd_DynamicVBOUploadChunk:
    {
        GfxCmdDynamicVBOChunk record;
        reader.ReadRecord(&record, sizeof(record));
        DynamicVBO* vbo = device.IsValidState() ? device.GetDynamicVBOIfAny() : nullptr;
        DynamicVBOChunkHandle chunk;
        const bool granted = vbo != nullptr && vbo->GetChunk(record.stride, record.vertexCount, record.mode,
                                                             record.indexCount, GfxPrimitiveType(record.topology),
                                                             &chunk);
        // The bytes are consumed either way, so the stream stays in step.
        const uint64_t vertexBytes = uint64_t(record.vertexCount) * record.stride;
        const void* vertices = reader.ReadDataBlock(vertexBytes);
        if (granted && chunk.vertexData != nullptr && vertexBytes != 0)
            std::memcpy(chunk.vertexData, vertices, size_t(vertexBytes));
        if (record.indexCount != 0)
        {
            const uint64_t indexBytes = uint64_t(record.indexCount) * ThreadedDynamicVBO::kIndexStride;
            const void* indices = reader.ReadDataBlock(indexBytes);
            if (granted && chunk.indexData != nullptr)
                std::memcpy(chunk.indexData, indices, size_t(indexBytes));
        }
        m_DynamicChunkID = 0;
        if (granted)
        {
            vbo->ReleaseChunk(chunk, record.vertexCount, record.indexCount);
            m_DynamicChunk = chunk;
            m_DynamicChunkID = record.chunkID;
        }
        break;
    }
    case kGfxCmd_DynamicVBODrawChunk:
    {
        GfxCmdDynamicVBODraw record;
        reader.ReadRecord(&record, sizeof(record), 8);
        DynamicVBO* vbo = device.IsValidState() ? device.GetDynamicVBOIfAny() : nullptr;
        const DynamicVBOChunkHandle* chunk = record.chunkID == 0                ? nullptr
                                             : record.chunkID == m_DynamicChunkID ? &m_DynamicChunk
                                             : record.chunkID == m_JobChunkID     ? &m_JobChunk
                                                                                  : nullptr;
        if (vbo != nullptr && chunk != nullptr)
            vbo->DrawChunk(*chunk, FromWord<VertexDeclaration>(record.vertexDecl), record.vertexCount,
                           record.indexCount);
        break;
    }
    case kGfxCmd_SetDynamicVBOValue:
        device.AdvanceDynamicVBOFrame(reader.ReadValue<uint32_t>());
        break;
    case kGfxCmd_CreateAsyncReadbackData:
    {
        auto* data = reader.ReadPointer<ThreadedAsyncReadbackData>();
        data->real = device.CreateAsyncReadbackData();
        break;
    }
    case kGfxCmd_DeleteAsyncReadbackData:
    {
        auto* data = reader.ReadPointer<ThreadedAsyncReadbackData>();
        device.DeleteAsyncReadbackData(data->real);
        BRUME_DELETE(data, kMemGfxThread);
        break;
    }
    case kGfxCmd_RequestAsyncReadback:
    case kGfxCmd_UpdateAsyncReadbackData:
    {
        GfxCmdAsyncReadback record;
        reader.ReadRecord(&record, sizeof(record), 8);
        auto* data = FromWord<ThreadedAsyncReadbackData>(record.data);
        if (command == kGfxCmd_RequestAsyncReadback)
        {
            GfxAsyncReadbackRequest request;
            reader.ReadRecord(&request, (sizeof(request) + 3) & ~size_t(3), 8);
            device.SubmitAsyncReadback(data->real, request);
        }
        else
            device.UpdateAsyncReadbackData(data->real);
        data->publishedStatus.store(data->real != nullptr ? data->real->status : INT_MAX, std::memory_order_release);
        data->lastRequestDone.store(record.requestNumber, std::memory_order_release);
        if (record.wait != 0)
        {
            reader.Publish();
            Reply();
        }
        break;
    }
    case kGfxCmd_CreateComputeProgram:
    {
        GfxCmdComputeProgram record;
        reader.ReadRecord(&record, sizeof(record), 8);
        // The name lives in the stream until the next read: keep a copy.
        const char* name = record.nameLength != 0 ? reader.ReadString() : nullptr;
        dynamic_array<char> nameCopy(kMemTempAlloc);
        if (name != nullptr)
            nameCopy.assign(name, name + std::strlen(name) + 1);
        const void* code = reader.ReadDataBlock(record.codeSize);
        auto* handle = FromWord<GfxDeviceClient::ComputeProgramRecord>(record.handle);
        handle->real = device.CreateComputeProgram(static_cast<const uint8_t*>(code), size_t(record.codeSize),
                                                   name != nullptr ? nameCopy.data() : nullptr);
        break;
    }
    case kGfxCmd_DestroyComputeProgram:
    {
        auto* handle = reader.ReadPointer<GfxDeviceClient::ComputeProgramRecord>();
        device.DestroyComputeProgram(handle->real);
        BRUME_DELETE(handle, kMemGfxThread);
        break;
    }
    case kGfxCmd_ResolveComputeProgramResources:
    {
        GfxCmdSurfacePair record;
        reader.ReadRecord(&record, sizeof(record), 8);
        device.ResolveComputeProgramResources(GfxDeviceClient::RealOf(FromWord<ComputeProgram>(record.first)),
                                              FromWord<void>(record.second));
        reader.Publish();
        Reply();
        break;
    }
    case kGfxCmd_CreateComputeConstantBuffers:
    case kGfxCmd_DestroyComputeConstantBuffers:
    {
        const uint32_t count = reader.ReadValue<uint32_t>();
        dynamic_array<GfxDeviceClient::ComputeBufferRecord*> handles(kMemTempAlloc);
        dynamic_array<GfxBuffer*> real(kMemTempAlloc);
        dynamic_array<uint32_t> sizes(kMemTempAlloc);
        for (uint32_t i = 0; i < count; ++i)
        {
            handles.push_back(reader.ReadPointer<GfxDeviceClient::ComputeBufferRecord>());
            real.push_back(handles[i] != nullptr ? handles[i]->real : nullptr);
            sizes.push_back(handles[i] != nullptr ? handles[i]->size : 0);
        }
        if (command == kGfxCmd_CreateComputeConstantBuffers)
        {
            device.CreateComputeConstantBuffers(int(count), sizes.data(), real.data());
            for (uint32_t i = 0; i < count; ++i)
                if (handles[i] != nullptr)
                    handles[i]->real = real[i];
        }
        else
        {
            device.DestroyComputeConstantBuffers(int(count), real.data());
            for (auto* handle : handles)
                BRUME_DELETE(handle, kMemGfxThread);
        }
        break;
    }
    case kGfxCmd_DispatchComputeProgram:
    {
        ComputeProgram* program = GfxDeviceClient::RealOf(reader.ReadPointer<ComputeProgram>());
        int32_t groups[3];
        reader.ReadRecord(groups, sizeof(groups));
        device.DispatchComputeProgram(program, groups[0], groups[1], groups[2]);
        break;
    }
    case kGfxCmd_DispatchComputeProgramIndirect:
    {
        GfxCmdSurfacePair record;
        reader.ReadRecord(&record, sizeof(record), 8);
        device.DispatchComputeProgramIndirect(GfxDeviceClient::RealOf(FromWord<ComputeProgram>(record.first)),
                                              FromWord<GfxBuffer>(record.second), reader.ReadValue<uint32_t>());
        break;
    }
    case kGfxCmd_UpdateComputeBufferData:
    {
        GfxCmdBufferWrite record;
        reader.ReadRecord(&record, sizeof(record), 8);
        const void* data = reader.ReadDataBlock(record.size);
        device.SetComputeBufferData(FromWord<GfxBuffer>(record.buffer), data, size_t(record.size),
                                    size_t(record.offset));
        break;
    }
    case kGfxCmd_GetComputeBufferData:
    {
        GfxCmdBufferWrite record;
        reader.ReadRecord(&record, sizeof(record), 8);
        void* destination = reader.ReadPointer<void>();
        device.GetComputeBufferData(FromWord<GfxBuffer>(record.buffer), destination, size_t(record.size),
                                    size_t(record.offset));
        reader.Publish();
        Reply();
        break;
    }
    case kGfxCmd_CopyComputeBufferCount:
    {
        GfxBuffer* buffer = reader.ReadPointer<GfxBuffer>();
        device.SetComputeBufferCounterValue(buffer, reader.ReadValue<uint32_t>());
        publish = false;
        break;
    }
    case kGfxCmd_CopyComputeBuffer:
    {
        GfxCmdSurfacePair record;
        reader.ReadRecord(&record, sizeof(record), 8);
        device.CopyComputeBufferCount(FromWord<GfxBuffer>(record.first), FromWord<GfxBuffer>(record.second),
                                      reader.ReadValue<uint32_t>());
        publish = false;
        break;
    }
    case kGfxCmd_SetRandomWriteTargetTexture:
    {
        const int32_t index = reader.ReadValue<int32_t>();
        device.SetRandomWriteTargetTexture(index, TextureID(reader.ReadValue<uint32_t>()));
        publish = false;
        break;
    }
    case kGfxCmd_SetRandomWriteTargetBuffer:
    {
        const int32_t index = reader.ReadValue<int32_t>();
        device.SetRandomWriteTargetBuffer(index, reader.ReadPointer<GfxBuffer>());
        publish = false;
        break;
    }
    case kGfxCmd_ClearRandomWriteTargets:
        device.ClearRandomWriteTargets();
        publish = false;
        break;
    case kGfxCmd_DrawProcedural:
    case kGfxCmd_DrawProceduralIndirect:
    {
        int32_t v[3];
        reader.ReadRecord(v, sizeof(v));
        if (command == kGfxCmd_DrawProcedural)
            device.DrawNullGeometry(GfxPrimitiveType(v[0]), v[1], v[2]);
        else
            device.DrawNullGeometryIndirect(GfxPrimitiveType(v[0]), uint32_t(v[1]), uint32_t(v[2]));
        break;
    }
    case kGfxCmd_DrawProceduralIndexed:
    case kGfxCmd_DrawProceduralIndexedIndirect:
    {
        const GfxPrimitiveType topology = GfxPrimitiveType(reader.ReadValue<int32_t>());
        GfxBuffer* indexBuffer = reader.ReadPointer<GfxBuffer>();
        if (command == kGfxCmd_DrawProceduralIndexed)
        {
            int32_t v[3];
            reader.ReadRecord(v, sizeof(v));
            device.DrawIndexedNullGeometry(topology, indexBuffer, v[0], v[1], v[2]);
        }
        else
        {
            uint32_t v[2];
            reader.ReadRecord(v, sizeof(v));
            device.DrawIndexedNullGeometryIndirect(topology, indexBuffer, v[0], v[1]);
        }
        break;
    }
    case kGfxCmd_RunPluginCallbackWithData:
    {
        auto callback = reinterpret_cast<RenderPluginCustomMarkerCallback>(reader.ReadPointer<void>());
        const int32_t eventID = reader.ReadValue<int32_t>();
        const uint64_t size = reader.ReadAlignedValue();
        void* data = size != 0 ? const_cast<void*>(reader.ReadDataBlock(size)) : reader.ReadPointer<void>();
        device.InsertCustomMarkerCallbackAndData(callback, eventID, data);
        break;
    }
    case kGfxCmd_RunPluginBlitCallback:
    {
        auto callback = reinterpret_cast<RenderPluginCustomMarkerCallback>(reader.ReadPointer<void>());
        device.IssuePluginCustomTextureUpdate(callback, reader.ReadPointer<void>());
        break;
    }
    case kGfxCmd_RunPluginTextureUpdateCallback:
    {
        auto callback = reinterpret_cast<RenderPluginCustomMarkerCallback>(reader.ReadPointer<void>());
        PluginTextureUpdate update;
        reader.ReadRecord(&update, sizeof(update), 8);
        device.UpdateTextureFromCallback(callback, &update);
        break;
    }
    case kGfxCmd_SendPluginDeviceEvent:
        device.InvokeRenderEventCallbacks(reader.ReadPointer<void>());
        break;
    case kGfxCmd_RunPluginCallback:
    {
        auto callback = reinterpret_cast<RenderPluginEventCallback>(reader.ReadPointer<void>());
        device.IssuePluginEvent(callback, reader.ReadValue<int32_t>());
        break;
    }
    case kGfxCmd_BeginRenderPass:
    {
        GfxRenderPassDesc desc;
        const uint64_t subPassCount = reader.ReadAlignedValue();
        for (uint64_t i = 0; i < subPassCount; ++i)
        {
            GfxSubPass sub;
            for (dynamic_array<int32_t>* list : {&sub.inputs, &sub.colors})
            {
                const uint64_t n = reader.ReadAlignedValue();
                list->resize_uninitialized(size_t(n));
                if (n != 0)
                    reader.ReadRecord(list->data(), uint32_t(n * 4));
            }
            sub.readOnlyDepth = reader.ReadBool();
            desc.subPasses.push_back(sub);
        }
        const uint64_t attachmentCount = reader.ReadAlignedValue();
        desc.attachments.resize_initialized(size_t(attachmentCount), GfxRenderPassAttachment());
        for (GfxRenderPassAttachment& attachment : desc.attachments)
        {
            reader.ReadRecord(&attachment, sizeof(attachment), 8);
            attachment.surface = RealSurface(attachment.surface);
        }
        desc.depthAttachmentIndex = reader.ReadValue<int32_t>();
        device.BeginRenderPassChecked(desc);
        break;
    }
    case kGfxCmd_NextSubPass:
        device.NextSubPassChecked();
        break;
    case kGfxCmd_EndRenderPass:
        device.EndRenderPassChecked(reader.ReadValue<int32_t>());
        break;
    case kGfxCmd_CopyTexture:
    {
        uint32_t v[2];
        reader.ReadRecord(v, sizeof(v));
        device.CopyTexture(TextureID(v[0]), TextureID(v[1]));
        break;
    }
    case kGfxCmd_CopyTextureElement:
    {
        int32_t v[8];
        reader.ReadRecord(v, sizeof(v));
        device.CopyTextureElement(TextureID(uint32_t(v[0])), v[1], v[2], v[3], TextureID(uint32_t(v[4])), v[5], v[6],
                                  v[7]);
        break;
    }
    case kGfxCmd_CopyTextureRegion:
    {
        int32_t v[14];
        reader.ReadRecord(v, sizeof(v));
        device.CopyTextureRegion(TextureID(uint32_t(v[0])), v[1], v[2], v[3], v[4], v[5], v[6], v[7],
                                 TextureID(uint32_t(v[8])), v[9], v[10], v[11], v[12], v[13]);
        break;
    }
    case kGfxCmd_GenerateRenderSurfaceMips:
        device.GenerateMips(RealSurface(reader.ReadAlignedValue()));
        break;
    case kGfxCmd_SetRenderSurfaceName:
    {
        RenderSurfaceHandle surface = RealSurface(reader.ReadAlignedValue());
        device.SetRenderSurfaceName(surface, reader.ReadString());
        publish = false;
        break;
    }
    case kGfxCmd_SetBufferName:
    {
        GfxBuffer* buffer = reader.ReadPointer<GfxBuffer>();
        device.SetBufferName(buffer, reader.ReadString());
        publish = false;
        break;
    }
    case kGfxCmd_SetGpuProgramName:
    {
        GpuProgram* program = reader.ReadPointer<GpuProgram>();
        device.SetGpuProgramName(program, reader.ReadString());
        publish = false;
        break;
    }
    case kGfxCmd_SetActiveDisplay:
        device.SetActiveDisplay(reader.ReadValue<int32_t>());
        break;
    case kGfxCmd_ResetFrameStats:
        device.ResetFrameStats();
        publish = false;
        break;
    case kGfxCmd_BeginFrameStats:
        device.BeginFrameStats();
        publish = false;
        break;
    case kGfxCmd_EndFrameStats:
        device.EndFrameStats();
        publish = false;
        break;
    case kGfxCmd_SaveFrameStats:
        device.SaveFrameStats();
        publish = false;
        break;
    case kGfxCmd_RestoreFrameStats:
        device.RestoreFrameStats();
        publish = false;
        break;
    case kGfxCmd_CallDisplayList:
    {
        ThreadedDisplayList* list = reader.ReadPointer<ThreadedDisplayList>();
        list->ApplyPatchValues(reader);
        PlayRecordedStream(*list);
        list->Release();
        break;
    }
    case kGfxCmd_DestroySubProgram:
        device.DestroySubProgram(reader.ReadPointer<SubProgram>());
        break;
    case kGfxCmd_UpdateConstantBuffer:
    {
        GfxCmdConstantBuffer record;
        reader.ReadRecord(&record, sizeof(record), 8);
        const void* data = record.size != 0 ? reader.ReadDataBlock(record.size) : nullptr;
        device.UpdateConstantBuffer(int(int64_t(record.handle)), data, int(record.size));
        break;
    }
    case kGfxCmd_UpdateBuffer:
    {
        GfxCmdUpdateBuffer record;
        reader.ReadRecord(&record, sizeof(record), 8);
        GfxBuffer* buffer = FromWord<GfxBuffer>(record.buffer);
        const void* data = record.hasData != 0 ? reader.ReadDataBlock(buffer->GetSize()) : nullptr;
        device.UpdateBuffer(buffer, data, record.flags);
        break;
    }
    case kGfxCmd_EndBufferWrite:
    {
        GfxCmdBufferWrite record;
        reader.ReadRecord(&record, sizeof(record), 8);
        GfxBuffer* buffer = FromWord<GfxBuffer>(record.buffer);
        // The block is consumed either way, so the stream stays in step.
        const void* data = reader.ReadDataBlock(record.size);
        if (record.offset > buffer->GetSize() || record.size > buffer->GetSize() - record.offset)
        {
            LOG_ERROR("Illegal offset/size in BeginBufferWrite()");
            break;
        }
        void* target = device.BeginBufferWrite(buffer, record.offset, record.size);
        if (target != nullptr)
        {
            if (record.size != 0)
                std::memcpy(target, data, record.size);
            device.EndBufferWrite(buffer, record.size);
        }
        break;
    }
    case kGfxCmd_DeleteBuffer:
        device.DeleteBuffer(reader.ReadPointer<GfxBuffer>());
        break;
    case kGfxCmd_DrawBuffers:
    {
        GfxCmdDrawBuffers record;
        reader.ReadRecord(&record, sizeof(record), 8);
        VertexStreamSource streams[kMaxVertexStreams];
        const uint32_t streamCount = record.streamCount;
        for (uint32_t i = 0; i < streamCount; ++i)
        {
            GfxCmdVertexStream stream;
            reader.ReadRecord(&stream, sizeof(stream), 8);
            if (i < uint32_t(kMaxVertexStreams))
                streams[i] = {FromWord<GfxBuffer>(stream.buffer), stream.stride};
        }
        DrawBuffersRange ranges[32];
        const uint32_t rangeCount = record.rangeCount;
        for (uint32_t i = 0; i < rangeCount; ++i)
        {
            GfxCmdDrawRange range;
            reader.ReadRecord(&range, sizeof(range), 8);
            if (i < 32)
                ranges[i] = range.range;
        }
        device.DrawBuffers(FromWord<GfxBuffer>(record.indexBuffer), record.indexStride, streams,
                           int(streamCount < uint32_t(kMaxVertexStreams) ? streamCount : kMaxVertexStreams), ranges,
                           int(rangeCount < 32 ? rangeCount : 32), FromWord<VertexDeclaration>(record.vertexDecl));
        break;
    }
    case kGfxCmd_DrawBuffersIndirect:
    {
        GfxCmdDrawBuffersIndirect record;
        reader.ReadRecord(&record, sizeof(record), 8);
        VertexStreamSource streams[kMaxVertexStreams];
        for (uint32_t i = 0; i < record.streamCount; ++i)
        {
            GfxCmdVertexStream stream;
            reader.ReadRecord(&stream, sizeof(stream), 8);
            if (i < uint32_t(kMaxVertexStreams))
                streams[i] = {FromWord<GfxBuffer>(stream.buffer), stream.stride};
        }
        device.DrawBuffersIndirect(
            FromWord<GfxBuffer>(record.indexBuffer), streams,
            int(record.streamCount < uint32_t(kMaxVertexStreams) ? record.streamCount : kMaxVertexStreams),
            FromWord<VertexDeclaration>(record.vertexDecl), GfxPrimitiveType(record.topology), record.argsBuffer,
            record.argsOffset);
        break;
    }
    case kGfxCmd_ResolveColorSurface:
    {
        RenderSurfaceHandle source = RealSurface(reader.ReadAlignedValue());
        device.ResolveColorSurface(source, RealSurface(reader.ReadAlignedValue()));
        break;
    }
    case kGfxCmd_ResolveDepthToSurface:
    {
        GfxCmdSurfacePair record;
        reader.ReadRecord(&record, sizeof(record), 8);
        device.ResolveDepthIntoTexture(RealSurface(record.first), RealSurface(record.second));
        break;
    }
    case kGfxCmd_DiscardContents:
    {
        const uint64_t word = reader.ReadAlignedValue();
        if ((word & 1u) != 0)
        {
            RenderSurfaceHandle surface = RealSurface(word);
            device.DiscardContents(surface);
        }
        else
        {
            device.DiscardContents(GfxDeviceClient::HeaderOf(FromWord<RenderSurfaceBase>(word)).real);
        }
        break;
    }
    case kGfxCmd_AllocRenderSurface:
    {
        RenderSurfaceHandle record = reader.ReadPointer<RenderSurfaceBase>();
        GfxDeviceClient::HeaderOf(record).real = device.AllocRenderSurface(reader.ReadBool());
        break;
    }
    case kGfxCmd_DeallocRenderSurface:
    {
        const uint64_t word = reader.ReadAlignedValue();
        if ((word & 1u) != 0)
        {
            device.DeallocRenderSurface(RealSurface(word));
            break;
        }
        RenderSurfaceHandle record = FromWord<RenderSurfaceBase>(word);
        if (GfxDeviceClient::HeaderOf(record).real != nullptr)
            device.DeallocRenderSurface(GfxDeviceClient::HeaderOf(record).real);
        GfxDeviceClient::FreeSurfaceRecord(record);
        break;
    }
    case kGfxCmd_CreateColorRenderSurfaceTextures:
    case kGfxCmd_CreateDepthRenderSurfaceTextures:
    {
        GfxCmdSurfaceTextures r;
        reader.ReadRecord(&r, sizeof(r), 8);
        RenderSurfaceHandle record = FromWord<RenderSurfaceBase>(r.surface);
        GfxDeviceClient::CopyRecordDescToReal(record);
        RenderSurfaceHandle real = GfxDeviceClient::HeaderOf(record).real;
        const bool ok = real != nullptr && (command == kGfxCmd_CreateColorRenderSurfaceTextures
                                                ? device.CreateColorRenderSurfacePlatform(real, r.format)
                                                : device.CreateDepthRenderSurfacePlatform(real, r.format));
        if (!ok)
        {
            // The caller was told yes: the record shows the failure from now on.
            if (real != nullptr)
                real->flags |= kSurfaceCreateFailed;
            std::atomic_ref<uint32_t>(record->flags).fetch_or(kSurfaceCreateFailed);
        }
        break;
    }
    case kGfxCmd_ReleaseRenderSurfaceTextures:
        device.DestroyRenderSurfacePlatform(RealSurface(reader.ReadAlignedValue()));
        break;
    case kGfxCmd_AliasRenderSurface:
    {
        RenderSurfaceHandle target = RealSurface(reader.ReadAlignedValue());
        RenderSurfaceHandle source = RealSurface(reader.ReadAlignedValue());
        if (target != nullptr && source != nullptr)
            device.CopyRenderSurfaceDesc(target, source);
        break;
    }
    case kGfxCmd_CreateRenderSurfaceForTexture:
    {
        RenderSurfaceHandle record = reader.ReadPointer<RenderSurfaceBase>();
        const TextureID previous(reader.ReadValue<uint32_t>());
        GfxDeviceClient::CopyRecordDescToReal(record);
        if (GfxDeviceClient::HeaderOf(record).real != nullptr)
            device.AliasRenderSurfacePlatform(GfxDeviceClient::HeaderOf(record).real, previous);
        break;
    }
    case kGfxCmd_AssignBackBufferSurfaces:
    {
        RenderSurfaceHandle color = RealSurface(reader.ReadAlignedValue());
        device.SetBackBufferColorDepthSurface(color, RealSurface(reader.ReadAlignedValue()));
        break;
    }
    case kGfxCmd_SetRenderSurfaceFlagA:
    case kGfxCmd_SetRenderSurfaceFlagB:
    {
        RenderSurfaceHandle surface = RealSurface(reader.ReadAlignedValue());
        const int32_t value = reader.ReadValue<int32_t>();
        if (command == kGfxCmd_SetRenderSurfaceFlagA)
            device.SetRenderSurfaceOption1(surface, value);
        else
            device.SetRenderSurfaceOption2(surface, value);
        break;
    }
    case kGfxCmd_SetRenderSurfaceSubresource:
    {
        RenderSurfaceHandle surface = RealSurface(reader.ReadAlignedValue());
        const int32_t a = reader.ReadValue<int32_t>();
        const int32_t b = reader.ReadValue<int32_t>();
        const bool flag = reader.ReadBool();
        device.SetRenderSurfaceTextureSettings(surface, a, b, flag, reader.ReadValue<float>());
        break;
    }
    case kGfxCmd_EndSkinning:
        device.InitSkinPoseBuffer(reader.ReadPointer<void>());
        break;
    case kGfxCmd_SkinMesh:
        device.DeleteSkinPoseBuffer(reader.ReadPointer<void>());
        break;
    case kGfxCmd_SkinMeshWithInfo:
    {
        GfxCmdSkinPose record;
        reader.ReadRecord(&record, sizeof(record), 8);
        const void* matrices = reader.ReadDataBlock(record.boneCount * 16 * sizeof(float));
        // The device releases the job record after the upload.
        auto* job = BRUME_NEW(SkinPoseJobData, kMemGfxThread)();
        job->matrices = record.boneCount != 0 ? static_cast<const float*>(matrices) : nullptr;
        job->boneCount = uint32_t(record.boneCount);
        job->label = kMemGfxThread;
        device.UpdateSkinPoseBuffer(FromWord<void>(record.poseBuffer), job);
        break;
    }
    case kGfxCmd_SkinMeshCompute:
    {
        GfxCmdSkinOnGPU record;
        reader.ReadRecord(&record, sizeof(record), 8);
        VertexStreamSource streams[kMaxVertexStreams] = {};
        for (uint32_t i = 0; i < record.streamCount; ++i)
        {
            GfxCmdVertexStream stream;
            reader.ReadRecord(&stream, sizeof(stream), 8);
            if (i < uint32_t(kMaxVertexStreams))
                streams[i] = {FromWord<GfxBuffer>(stream.buffer), stream.stride};
        }
        SkinOnGPUArgs args;
        args.streams = record.streamCount != 0 ? streams : nullptr;
        args.streamCount = int(record.streamCount < uint32_t(kMaxVertexStreams) ? record.streamCount : kMaxVertexStreams);
        args.vertexCount = record.vertexCount;
        args.bonesPerVertex = record.bonesPerVertex;
        args.declaration = FromWord<VertexDeclaration>(record.declaration);
        args.channels = record.channels;
        args.flush = record.flush != 0;
        device.SkinOnGPU(&args, FromWord<void>(record.poseBuffer), FromWord<GfxBuffer>(record.destination));
        break;
    }
    case kGfxCmd_SetRenderSurfaceSubresourceEx:
    {
        RenderSurfaceHandle surface = RealSurface(reader.ReadAlignedValue());
        int32_t values[4];
        for (int32_t& value : values)
            value = reader.ReadValue<int32_t>();
        device.SetRenderSurfaceOption4(surface, values[0], values[1], values[2], values[3]);
        break;
    }
    case kGfxCmd_SetRenderSurfaceStoreFlags:
    {
        GfxCmdSurfaceStoreFlags record;
        reader.ReadRecord(&record, sizeof(record), 8);
        device.SetRenderSurfaceUsage(RealSurface(record.surface), record.storeFlags);
        break;
    }
    case kGfxCmd_SetRenderSurfaceSize:
    {
        RenderSurfaceHandle surface = RealSurface(reader.ReadAlignedValue());
        const float widthScale = reader.ReadValue<float>();
        device.ScaleRenderSurface(surface, widthScale, reader.ReadValue<float>());
        break;
    }
    case kGfxCmd_SetRenderTargets:
    {
        GfxRenderTargetSetup setup;
        reader.ReadRecord(&setup, (sizeof(setup) + 3) & ~size_t(3), 8);
        for (RenderSurfaceHandle& color : setup.color)
            color = RealSurface(color);
        setup.depth = RealSurface(setup.depth);
        device.SetRenderTargetsChecked(setup);
        break;
    }
    case kGfxCmd_UploadTexture2D:
    {
        GfxCmdUploadTexture2D r;
        reader.ReadRecord(&r, sizeof(r));
        const uint8_t* data = static_cast<const uint8_t*>(reader.ReadDataBlock(r.size));
        device.UploadTexture2D(TextureID(r.texture), int(r.dimension), r.size != 0 ? data : nullptr, int(r.size),
                               int(r.width), int(r.height), r.format, int(r.mipCount), r.uploadFlags, r.colorSpace);
        break;
    }
    case kGfxCmd_UploadTextureSubData2D:
    {
        GfxCmdUploadTextureSubData2D r;
        reader.ReadRecord(&r, sizeof(r));
        const uint8_t* data = static_cast<const uint8_t*>(reader.ReadDataBlock(r.size));
        device.UploadTextureSubData2D(TextureID(r.texture), r.size != 0 ? data : nullptr, int(r.size),
                                      int(r.mipLevel), r.x, r.y, r.width, r.height, r.format, r.colorSpace);
        break;
    }
    case kGfxCmd_UploadTextureCube:
    {
        GfxCmdUploadTextureCube r;
        reader.ReadRecord(&r, sizeof(r));
        const uint8_t* data = static_cast<const uint8_t*>(reader.ReadDataBlock(r.size));
        device.UploadTextureCube(TextureID(r.texture), r.size != 0 ? data : nullptr, int(r.size),
                                 int(r.faceDataSize), int(r.faceSize), r.format, int(r.mipCount), r.uploadFlags,
                                 r.colorSpace);
        break;
    }
    case kGfxCmd_UploadTexture3D:
    {
        GfxCmdUploadTexture3D r;
        reader.ReadRecord(&r, sizeof(r));
        const uint8_t* data = static_cast<const uint8_t*>(reader.ReadDataBlock(r.size));
        device.UploadTexture3D(TextureID(r.texture), r.size != 0 ? data : nullptr, int(r.size), int(r.width),
                               int(r.height), int(r.depth), r.format, int(r.mipCount), r.uploadFlags);
        break;
    }
    case kGfxCmd_DeleteTexture:
        device.DeleteTexture(TextureID(reader.ReadValue<uint32_t>()));
        break;
    case kGfxCmd_SetTextureName:
    {
        const TextureID texture(reader.ReadValue<uint32_t>());
        device.SetTextureName(texture, reader.ReadString());
        publish = false;
        break;
    }
    case kGfxCmd_BeginFrame:
        device.BeginFrame();
        publish = false;
        break;
    case kGfxCmd_EndFrame:
        device.EndFrame();
        publish = false;
        break;
    case kGfxCmd_PresentFrame:
    {
        GfxCmdPresent record;
        reader.ReadRecord(&record, sizeof(record));
        if (record.argument == -1)
            device.PresentFrame();
        else
            device.PresentFrameWithIndex(record.argument);
        if ((record.signal & 1) != 0)
            m_PresentSemaphore.Signal();
        break;
    }
    case kGfxCmd_FinishRendering:
        device.FinishRendering();
        break;
    case kGfxCmd_RunSynchronousRequests:
        RunSynchronousRequests();
        break;
    case kGfxCmd_DestroyGpuProgram:
        device.DestroyGpuProgram(reader.ReadPointer<GpuProgram>());
        break;
    case kGfxCmd_WaitForRenderThreadIdle:
        reader.Publish();
        Reply();
        break;
    case kGfxCmd_InsertCPUFence:
    {
        const uint32_t done = m_CompletedCPUFence.load(std::memory_order_relaxed);
        m_CompletedCPUFence.store(done == 0xFFFFFFFFu ? 1u : done + 1, std::memory_order_release);
        m_FenceSemaphore.Signal();
        break;
    }
    case kGfxCmd_ImmediateVertex:
    case kGfxCmd_ImmediateNormal:
    case kGfxCmd_ImmediateTexCoordAll:
    {
        float v[3];
        reader.ReadRecord(v, sizeof(v));
        if (command == kGfxCmd_ImmediateVertex)
            device.ImmediateVertex(v[0], v[1], v[2]);
        else if (command == kGfxCmd_ImmediateNormal)
            device.ImmediateNormal(v[0], v[1], v[2]);
        else
            device.ImmediateTexCoordAll(v[0], v[1], v[2]);
        publish = command == kGfxCmd_ImmediateVertex;
        break;
    }
    case kGfxCmd_ImmediateColor:
    {
        float v[4];
        reader.ReadRecord(v, sizeof(v));
        device.ImmediateColor(v[0], v[1], v[2], v[3]);
        publish = false;
        break;
    }
    case kGfxCmd_ImmediateTexCoord:
    {
        const int32_t unit = reader.ReadValue<int32_t>();
        float v[3];
        reader.ReadRecord(v, sizeof(v));
        device.ImmediateTexCoord(unit, v[0], v[1], v[2]);
        publish = false;
        break;
    }
    case kGfxCmd_ImmediateBegin:
    {
        int32_t v[2];
        reader.ReadRecord(v, sizeof(v));
        device.ImmediateBegin(GfxPrimitiveType(v[0]), uint32_t(v[1]));
        break;
    }
    case kGfxCmd_ImmediateEnd:
        device.ImmediateEnd();
        break;
    case kGfxCmd_CaptureScreenshot:
    {
        GfxCmdScreenshot r;
        reader.ReadRecord(&r, sizeof(r), 8);
        *FromWord<bool>(r.result) =
            device.CaptureScreenshot(r.x, r.y, r.width, r.height, FromWord<uint8_t>(r.destination));
        reader.Publish();
        Reply();
        break;
    }
    case kGfxCmd_ReadbackImage:
    {
        GfxCmdReadbackImage r;
        reader.ReadRecord(&r, sizeof(r), 8);
        *FromWord<bool>(r.result) = device.ReadbackImage(*FromWord<ImageReference>(r.image), r.left, r.bottom,
                                                         r.width, r.height, r.destX, r.destY);
        reader.Publish();
        Reply();
        break;
    }
    case kGfxCmd_GrabIntoRenderTexture:
    {
        GfxCmdGrab r;
        reader.ReadRecord(&r, sizeof(r), 8);
        device.GrabIntoRenderTexture(RealSurface(r.color), RealSurface(r.depth), r.x,
                                     r.y, r.width, r.height);
        break;
    }
    case kGfxCmd_SetGlobalDepthBias:
    {
        const float bias = reader.ReadValue<float>();
        device.SetGlobalDepthBias(bias, reader.ReadValue<float>());
        publish = false;
        break;
    }
    case kGfxCmd_SetWireframe:
        device.SetWireframe(reader.ReadBool());
        publish = false;
        break;
    case kGfxCmd_SetComputeConstantBuffers:
    {
        const uint32_t count = reader.ReadValue<uint32_t>();
        const uint32_t mask = reader.ReadValue<uint32_t>();
        GfxBuffer* buffers[GfxDeviceClient::kMaxComputeConstantBuffers];
        uint32_t sizes[GfxDeviceClient::kMaxComputeConstantBuffers];
        uint32_t offsets[GfxDeviceClient::kMaxComputeConstantBuffers];
        int bindPoints[GfxDeviceClient::kMaxComputeConstantBuffers];
        for (uint32_t i = 0; i < count; ++i)
        {
            GfxCmdComputeConstantBuffer entry;
            reader.ReadRecord(&entry, sizeof(entry));
            if (i < uint32_t(GfxDeviceClient::kMaxComputeConstantBuffers))
            {
                buffers[i] = GfxDeviceClient::RealConstantBufferOf(FromWord<GfxBuffer>(entry.buffer));
                sizes[i] = entry.size;
                offsets[i] = entry.offset;
                bindPoints[i] = entry.bindPoint;
            }
        }
        const uint64_t dataSize = reader.ReadAlignedValue();
        const uint8_t* data = static_cast<const uint8_t*>(reader.ReadDataBlock(dataSize));
        if (count > uint32_t(GfxDeviceClient::kMaxComputeConstantBuffers))
        {
            LOG_ERROR("Too many compute constant buffers in one command: %u", count);
            break;
        }
        device.UpdateComputeConstantBuffers(int(count), buffers, mask, size_t(dataSize), data, sizes, offsets,
                                            bindPoints);
        break;
    }
    case kGfxCmd_AcquireRealDevice:
        // The calling thread takes the device: give it up and answer.
        device.ReleaseThreadOwnership();
        m_OwnsRealDevice = false;
        reader.Publish();
        Reply();
        break;
    case kGfxCmd_ReleaseRealDevice:
        device.AcquireThreadOwnership();
        m_OwnsRealDevice = true;
        SetGfxDeviceOwnerThread(uintptr_t(pthread_self()));
        reader.Publish();
        Reply();
        break;
    case kGfxCmd_Quit:
        reader.Publish();
        Reply();
        m_LastCommand = command;
        return false;
    case kGfxCmd_EndOfDisplayList:
        m_LastCommand = command;
        return true;
    default:
        LOG_ERROR("Gfx command not handled: %d (Last command: %d)", int(command), int(m_LastCommand));
        break;
    }
    m_LastCommand = command;
    ++m_ExecutedCommands;
    if (publish || ++m_CommandsSincePublish >= kPublishInterval)
    {
        reader.GetStream()->PublishReadPosition();
        reader.GetStream()->SignalWriter();
        m_CommandsSincePublish = 0;
    }
    return true;
}
