// The client's less frequent operations: compute, random-write targets,
// buffer-less draws, plug-in callbacks, render passes, texture copies, names,
// displays, frame statistics and the ones that run after a round trip.
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxRenderPass.h"
#include "Runtime/GfxDevice/GpuSkinning.h"
#include "Runtime/GfxDevice/threaded/GfxCommandPayloads.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"

namespace
{
uint64_t Ptr(const void* pointer)
{
    return uint64_t(uintptr_t(pointer));
}
} // namespace

// ---------------------------------------------------------------- compute programs

ComputeProgram* GfxDeviceClient::CreateComputeProgram(const uint8_t* code, size_t size, const char* name)
{
    ComputeProgramRecord* record = BRUME_NEW(ComputeProgramRecord, kMemGfxThread)();
    if (!m_WriteCommands)
    {
        record->real = m_RealDevice->CreateComputeProgram(code, size, name);
        return reinterpret_cast<ComputeProgram*>(record);
    }
    MarkOneShot();
    const GfxCmdComputeProgram payload = {Ptr(record), name != nullptr ? std::strlen(name) + 1 : 0, size};
    m_Writer.WriteCommand(kGfxCmd_CreateComputeProgram);
    m_Writer.WriteRecord(&payload, sizeof(payload), 8);
    if (payload.nameLength != 0)
        m_Writer.WriteString(name);
    m_Writer.WriteDataBlock(code, size);
    m_Writer.Publish();
    return reinterpret_cast<ComputeProgram*>(record);
}

void GfxDeviceClient::DestroyComputeProgram(ComputeProgram*& program)
{
    ComputeProgramRecord* record = reinterpret_cast<ComputeProgramRecord*>(program);
    program = nullptr;
    if (record == nullptr)
        return;
    if (!m_WriteCommands)
    {
        m_RealDevice->DestroyComputeProgram(record->real);
        BRUME_DELETE(record, kMemGfxThread);
        return;
    }
    // The render thread destroys the program and frees the record.
    m_Writer.WriteCommand(kGfxCmd_DestroyComputeProgram);
    m_Writer.WritePointer(record);
    m_Writer.Publish();
}

void GfxDeviceClient::ResolveComputeProgramResources(ComputeProgram* program, void* resources)
{
    // The caller reads the resolved resources at once: the render thread
    // answers before this returns.
    if (!m_WriteCommands || m_RecordingDepth != 0)
    {
        SyncedRealDevice().ResolveComputeProgramResources(RealOf(program), resources);
        return;
    }
    const GfxCmdSurfacePair payload = {Ptr(program), Ptr(resources)};
    m_Writer.WriteCommand(kGfxCmd_ResolveComputeProgramResources);
    m_Writer.WriteRecord(&payload, sizeof(payload), 8);
    m_Writer.Publish();
    m_Worker->WaitForSignal();
}

void GfxDeviceClient::CreateComputeConstantBuffers(int count, const uint32_t* sizes, GfxBuffer** outBuffers)
{
    if (count <= 0)
        return;
    for (int i = 0; i < count; ++i)
    {
        ComputeBufferRecord* record = BRUME_NEW(ComputeBufferRecord, kMemGfxThread)();
        record->size = sizes[i];
        outBuffers[i] = reinterpret_cast<GfxBuffer*>(record);
    }
    if (!m_WriteCommands)
    {
        dynamic_array<GfxBuffer*> real(kMemTempAlloc);
        real.resize_initialized(size_t(count), nullptr);
        m_RealDevice->CreateComputeConstantBuffers(count, sizes, real.data());
        for (int i = 0; i < count; ++i)
            reinterpret_cast<ComputeBufferRecord*>(outBuffers[i])->real = real[size_t(i)];
        return;
    }
    m_Writer.WriteCommand(kGfxCmd_CreateComputeConstantBuffers);
    m_Writer.WriteValue<uint32_t>(uint32_t(count));
    for (int i = 0; i < count; ++i)
        m_Writer.WritePointer(outBuffers[i]);
    m_Writer.Publish();
}

void GfxDeviceClient::DestroyComputeConstantBuffers(int count, GfxBuffer** buffers)
{
    if (count <= 0)
        return;
    if (!m_WriteCommands)
    {
        dynamic_array<GfxBuffer*> real(kMemTempAlloc);
        for (int i = 0; i < count; ++i)
        {
            ComputeBufferRecord* record = reinterpret_cast<ComputeBufferRecord*>(buffers[i]);
            real.push_back(record != nullptr ? record->real : nullptr);
            BRUME_DELETE(record, kMemGfxThread);
            buffers[i] = nullptr;
        }
        m_RealDevice->DestroyComputeConstantBuffers(count, real.data());
        return;
    }
    m_Writer.WriteCommand(kGfxCmd_DestroyComputeConstantBuffers);
    m_Writer.WriteValue<uint32_t>(uint32_t(count));
    for (int i = 0; i < count; ++i)
    {
        m_Writer.WritePointer(buffers[i]);
        buffers[i] = nullptr;
    }
    m_Writer.Publish();
}

void GfxDeviceClient::SetComputeUniform(ComputeProgram* program, const ComputeUniformDesc& uniform, uint32_t byteSize,
                                        const void* data)
{
    // Not carried by the stream: run in order on the real device.
    SyncedRealDevice().SetComputeUniform(RealOf(program), uniform, byteSize, data);
}

void GfxDeviceClient::UpdateComputeResources(const void* textures, const void* buffers, const void* samplers)
{
    SyncedRealDevice().UpdateComputeResources(textures, buffers, samplers);
}

void GfxDeviceClient::DispatchComputeProgram(ComputeProgram* program, int x, int y, int z)
{
    if (!m_WriteCommands)
    {
        m_RealDevice->DispatchComputeProgram(RealOf(program), x, y, z);
        return;
    }
    m_Writer.WriteCommand(kGfxCmd_DispatchComputeProgram);
    m_Writer.WritePointer(program);
    const int32_t groups[3] = {x, y, z};
    m_Writer.WriteRecord(groups, sizeof(groups));
    m_Writer.Publish();
}

void GfxDeviceClient::DispatchComputeProgramIndirect(ComputeProgram* program, GfxBuffer* args, uint32_t offset)
{
    if (!m_WriteCommands)
    {
        m_RealDevice->DispatchComputeProgramIndirect(RealOf(program), args, offset);
        return;
    }
    const GfxCmdSurfacePair payload = {Ptr(program), Ptr(args)};
    m_Writer.WriteCommand(kGfxCmd_DispatchComputeProgramIndirect);
    m_Writer.WriteRecord(&payload, sizeof(payload), 8);
    m_Writer.WriteValue<uint32_t>(offset);
    m_Writer.Publish();
}

// ---------------------------------------------------------------- compute buffers and random-write targets

void GfxDeviceClient::SetComputeBufferData(GfxBuffer* buffer, const void* data, size_t size, size_t offset)
{
    if (!m_WriteCommands)
    {
        m_RealDevice->SetComputeBufferData(buffer, data, size, offset);
        return;
    }
    MarkOneShot();
    const GfxCmdBufferWrite payload = {Ptr(buffer), offset, size};
    m_Writer.WriteCommand(kGfxCmd_UpdateComputeBufferData);
    m_Writer.WriteRecord(&payload, sizeof(payload), 8);
    m_Writer.WriteDataBlock(data, size);
    m_Writer.Publish();
}

void GfxDeviceClient::GetComputeBufferData(GfxBuffer* buffer, void* destination, size_t size, size_t offset)
{
    if (!m_WriteCommands || m_RecordingDepth != 0)
    {
        SyncedRealDevice().GetComputeBufferData(buffer, destination, size, offset);
        return;
    }
    const GfxCmdBufferWrite payload = {Ptr(buffer), offset, size};
    m_Writer.WriteCommand(kGfxCmd_GetComputeBufferData);
    m_Writer.WriteRecord(&payload, sizeof(payload), 8);
    m_Writer.WritePointer(destination);
    m_Writer.Publish();
    m_Worker->WaitForSignal();
}

void GfxDeviceClient::SetComputeBufferCounterValue(GfxBuffer* buffer, uint32_t value)
{
    if (!m_WriteCommands)
    {
        m_RealDevice->SetComputeBufferCounterValue(buffer, value);
        return;
    }
    m_Writer.WriteCommand(kGfxCmd_CopyComputeBufferCount);
    m_Writer.WritePointer(buffer);
    m_Writer.WriteValue<uint32_t>(value);
}

void GfxDeviceClient::CopyComputeBufferCount(GfxBuffer* source, GfxBuffer* destination, uint32_t offset)
{
    if (!m_WriteCommands)
    {
        m_RealDevice->CopyComputeBufferCount(source, destination, offset);
        return;
    }
    const GfxCmdSurfacePair payload = {Ptr(source), Ptr(destination)};
    m_Writer.WriteCommand(kGfxCmd_CopyComputeBuffer);
    m_Writer.WriteRecord(&payload, sizeof(payload), 8);
    m_Writer.WriteValue<uint32_t>(offset);
}

void GfxDeviceClient::SetRandomWriteTargetTexture(int index, TextureID texture)
{
    m_RandomWriteTargets = true;
    if (!m_WriteCommands)
    {
        m_RealDevice->SetRandomWriteTargetTexture(index, texture);
        return;
    }
    m_Writer.WriteCommand(kGfxCmd_SetRandomWriteTargetTexture);
    m_Writer.WriteValue<int32_t>(index);
    m_Writer.WriteValue<uint32_t>(texture.m_ID);
}

void GfxDeviceClient::SetRandomWriteTargetBuffer(int index, GfxBuffer* buffer)
{
    m_RandomWriteTargets = true;
    if (!m_WriteCommands)
    {
        m_RealDevice->SetRandomWriteTargetBuffer(index, buffer);
        return;
    }
    m_Writer.WriteCommand(kGfxCmd_SetRandomWriteTargetBuffer);
    m_Writer.WriteValue<int32_t>(index);
    m_Writer.WritePointer(buffer);
}

void GfxDeviceClient::ClearRandomWriteTargets()
{
    m_RandomWriteTargets = false;
    if (!m_WriteCommands)
    {
        m_RealDevice->ClearRandomWriteTargets();
        return;
    }
    m_Writer.WriteCommand(kGfxCmd_ClearRandomWriteTargets);
}

// ---------------------------------------------------------------- buffer-less draws

void GfxDeviceClient::DrawNullGeometry(GfxPrimitiveType topology, int vertexCount, int instanceCount)
{
    if (!m_WriteCommands)
    {
        m_RealDevice->DrawNullGeometry(topology, vertexCount, instanceCount);
        return;
    }
    const int32_t payload[3] = {topology, vertexCount, instanceCount};
    m_Writer.WriteCommand(kGfxCmd_DrawProcedural);
    m_Writer.WriteRecord(payload, sizeof(payload));
    m_Writer.Publish();
}

void GfxDeviceClient::DrawNullGeometryIndirect(GfxPrimitiveType topology, uint32_t argsBufferID, uint32_t offset)
{
    if (!m_WriteCommands)
    {
        m_RealDevice->DrawNullGeometryIndirect(topology, argsBufferID, offset);
        return;
    }
    const uint32_t payload[3] = {uint32_t(topology), argsBufferID, offset};
    m_Writer.WriteCommand(kGfxCmd_DrawProceduralIndirect);
    m_Writer.WriteRecord(payload, sizeof(payload));
    m_Writer.Publish();
}

void GfxDeviceClient::DrawIndexedNullGeometry(GfxPrimitiveType topology, GfxBuffer* indexBuffer, int indexCount,
                                              int instanceCount, int baseVertex)
{
    if (!m_WriteCommands)
    {
        m_RealDevice->DrawIndexedNullGeometry(topology, indexBuffer, indexCount, instanceCount, baseVertex);
        return;
    }
    m_Writer.WriteCommand(kGfxCmd_DrawProceduralIndexed);
    m_Writer.WriteValue<int32_t>(topology);
    m_Writer.WritePointer(indexBuffer);
    const int32_t payload[3] = {indexCount, instanceCount, baseVertex};
    m_Writer.WriteRecord(payload, sizeof(payload));
    m_Writer.Publish();
}

void GfxDeviceClient::DrawIndexedNullGeometryIndirect(GfxPrimitiveType topology, GfxBuffer* indexBuffer,
                                                      uint32_t argsBufferID, uint32_t offset)
{
    if (!m_WriteCommands)
    {
        m_RealDevice->DrawIndexedNullGeometryIndirect(topology, indexBuffer, argsBufferID, offset);
        return;
    }
    m_Writer.WriteCommand(kGfxCmd_DrawProceduralIndexedIndirect);
    m_Writer.WriteValue<int32_t>(topology);
    m_Writer.WritePointer(indexBuffer);
    const uint32_t payload[2] = {argsBufferID, offset};
    m_Writer.WriteRecord(payload, sizeof(payload));
    m_Writer.Publish();
}

// ---------------------------------------------------------------- plug-in callbacks

void GfxDeviceClient::InsertCustomMarkerCallbackAndData(RenderPluginCustomMarkerCallback callback, int eventID,
                                                        void* data)
{
    if (!m_WriteCommands)
    {
        m_RealDevice->InsertCustomMarkerCallbackAndData(callback, eventID, data);
        return;
    }
    // The data goes by pointer: the plug-in keeps it alive until its callback runs.
    m_Writer.WriteCommand(kGfxCmd_RunPluginCallbackWithData);
    m_Writer.WritePointer(reinterpret_cast<void*>(callback));
    m_Writer.WriteValue<int32_t>(eventID);
    m_Writer.WriteAlignedValue(0);
    m_Writer.WritePointer(data);
    m_Writer.Publish();
}

void GfxDeviceClient::IssuePluginCustomTextureUpdate(RenderPluginCustomMarkerCallback callback, void* updateRecord)
{
    if (!m_WriteCommands)
    {
        m_RealDevice->IssuePluginCustomTextureUpdate(callback, updateRecord);
        return;
    }
    m_Writer.WriteCommand(kGfxCmd_RunPluginBlitCallback);
    m_Writer.WritePointer(reinterpret_cast<void*>(callback));
    m_Writer.WritePointer(updateRecord);
    m_Writer.Publish();
}

void GfxDeviceClient::UpdateTextureFromCallback(RenderPluginCustomMarkerCallback callback, void* updateRecord)
{
    if (!m_WriteCommands)
    {
        m_RealDevice->UpdateTextureFromCallback(callback, updateRecord);
        return;
    }
    if (callback == nullptr || updateRecord == nullptr)
        return;
    // The render thread fills and hands over its own copy of the record.
    m_Writer.WriteCommand(kGfxCmd_RunPluginTextureUpdateCallback);
    m_Writer.WritePointer(reinterpret_cast<void*>(callback));
    m_Writer.WriteRecord(updateRecord, sizeof(PluginTextureUpdate), 8);
    m_Writer.Publish();
}

void GfxDeviceClient::InvokeRenderEventCallbacks(void* eventRecord)
{
    if (!m_WriteCommands)
    {
        m_RealDevice->InvokeRenderEventCallbacks(eventRecord);
        return;
    }
    m_Writer.WriteCommand(kGfxCmd_SendPluginDeviceEvent);
    m_Writer.WritePointer(eventRecord);
    m_Writer.Publish();
}

void GfxDeviceClient::IssuePluginEvent(RenderPluginEventCallback callback, int eventID)
{
    if (!m_WriteCommands)
    {
        m_RealDevice->IssuePluginEvent(callback, eventID);
        return;
    }
    m_Writer.WriteCommand(kGfxCmd_RunPluginCallback);
    m_Writer.WritePointer(reinterpret_cast<void*>(callback));
    m_Writer.WriteValue<int32_t>(eventID);
    m_Writer.Publish();
}

// ---------------------------------------------------------------- render passes

void GfxDeviceClient::BeginRenderPass(const GfxRenderPassDesc& desc)
{
    if (!m_WriteCommands)
    {
        GfxRenderPassDesc real = desc;
        for (GfxRenderPassAttachment& attachment : real.attachments)
            attachment.surface = RealSurfaceNow(attachment.surface);
        m_RealDevice->BeginRenderPassChecked(real);
        return;
    }
    m_Writer.WriteCommand(kGfxCmd_BeginRenderPass);
    m_Writer.WriteAlignedValue(desc.subPasses.size());
    for (const GfxSubPass& sub : desc.subPasses)
    {
        m_Writer.WriteAlignedValue(sub.inputs.size());
        if (!sub.inputs.empty())
            m_Writer.WriteRecord(sub.inputs.data(), uint32_t(sub.inputs.size() * 4));
        m_Writer.WriteAlignedValue(sub.colors.size());
        if (!sub.colors.empty())
            m_Writer.WriteRecord(sub.colors.data(), uint32_t(sub.colors.size() * 4));
        m_Writer.WriteBool(sub.readOnlyDepth);
    }
    m_Writer.WriteAlignedValue(desc.attachments.size());
    for (const GfxRenderPassAttachment& attachment : desc.attachments)
    {
        GfxRenderPassAttachment sent = attachment;
        sent.surface = reinterpret_cast<RenderSurfaceHandle>(uintptr_t(SurfaceWord(attachment.surface)));
        m_Writer.WriteRecord(&sent, sizeof(sent), 8);
    }
    m_Writer.WriteValue<int32_t>(desc.depthAttachmentIndex);
    m_Writer.Publish();
}

void GfxDeviceClient::NextSubPass()
{
    if (!m_WriteCommands)
    {
        m_RealDevice->NextSubPassChecked();
        return;
    }
    m_Writer.WriteCommand(kGfxCmd_NextSubPass);
    m_Writer.Publish();
}

void GfxDeviceClient::EndRenderPass(int argument)
{
    if (!m_WriteCommands)
    {
        m_RealDevice->EndRenderPassChecked(argument);
        return;
    }
    m_Writer.WriteCommand(kGfxCmd_EndRenderPass);
    m_Writer.WriteValue<int32_t>(argument);
    m_Writer.Publish();
}

// ---------------------------------------------------------------- texture copies and mips

void GfxDeviceClient::CopyTexture(TextureID source, TextureID destination)
{
    if (!m_WriteCommands)
    {
        m_RealDevice->CopyTexture(source, destination);
        return;
    }
    MarkOneShot();
    m_Writer.WriteCommand(kGfxCmd_CopyTexture);
    const uint32_t payload[2] = {source.m_ID, destination.m_ID};
    m_Writer.WriteRecord(payload, sizeof(payload));
    m_Writer.Publish();
}

void GfxDeviceClient::CopyTextureElement(TextureID source, int srcElement, int srcMip, int srcMipCount,
                                         TextureID destination, int dstElement, int dstMip, int dstMipCount)
{
    if (!m_WriteCommands)
    {
        m_RealDevice->CopyTextureElement(source, srcElement, srcMip, srcMipCount, destination, dstElement, dstMip,
                                         dstMipCount);
        return;
    }
    MarkOneShot();
    m_Writer.WriteCommand(kGfxCmd_CopyTextureElement);
    const int32_t payload[8] = {int32_t(source.m_ID), srcElement, srcMip, srcMipCount, int32_t(destination.m_ID),
                                dstElement, dstMip, dstMipCount};
    m_Writer.WriteRecord(payload, sizeof(payload));
    m_Writer.Publish();
}

void GfxDeviceClient::CopyTextureRegion(TextureID source, int srcElement, int srcMip, int srcMipCount, int x, int y,
                                        int width, int height, TextureID destination, int dstElement, int dstMip,
                                        int dstMipCount, int dstX, int dstY)
{
    if (!m_WriteCommands)
    {
        m_RealDevice->CopyTextureRegion(source, srcElement, srcMip, srcMipCount, x, y, width, height, destination,
                                        dstElement, dstMip, dstMipCount, dstX, dstY);
        return;
    }
    MarkOneShot();
    m_Writer.WriteCommand(kGfxCmd_CopyTextureRegion);
    const int32_t payload[14] = {int32_t(source.m_ID), srcElement, srcMip, srcMipCount, x, y, width, height,
                                 int32_t(destination.m_ID), dstElement, dstMip, dstMipCount, dstX, dstY};
    m_Writer.WriteRecord(payload, sizeof(payload));
    m_Writer.Publish();
}

void GfxDeviceClient::GenerateMips(RenderSurfaceHandle surface)
{
    if (!m_WriteCommands)
    {
        m_RealDevice->GenerateMips(RealSurfaceNow(surface));
        return;
    }
    WriteSurfaceCommand(kGfxCmd_GenerateRenderSurfaceMips, surface);
    m_Writer.Publish();
}

// ---------------------------------------------------------------- names and displays

void GfxDeviceClient::SetRenderSurfaceName(RenderSurfaceHandle surface, const char* name)
{
    if (!m_WriteCommands)
    {
        m_RealDevice->SetRenderSurfaceName(RealSurfaceNow(surface), name);
        return;
    }
    MarkOneShot();
    WriteSurfaceCommand(kGfxCmd_SetRenderSurfaceName, surface);
    m_Writer.WriteString(name != nullptr ? name : "");
}

void GfxDeviceClient::SetBufferName(GfxBuffer* buffer, const char* name)
{
    if (!m_WriteCommands)
    {
        m_RealDevice->SetBufferName(buffer, name);
        return;
    }
    MarkOneShot();
    m_Writer.WriteCommand(kGfxCmd_SetBufferName);
    m_Writer.WritePointer(buffer);
    m_Writer.WriteString(name != nullptr ? name : "");
}

void GfxDeviceClient::SetGpuProgramName(GpuProgram* program, const char* name)
{
    if (!m_WriteCommands)
    {
        m_RealDevice->SetGpuProgramName(program, name);
        return;
    }
    MarkOneShot();
    m_Writer.WriteCommand(kGfxCmd_SetGpuProgramName);
    m_Writer.WritePointer(program);
    m_Writer.WriteString(name != nullptr ? name : "");
}

void GfxDeviceClient::SetActiveDisplay(int displayIndex)
{
    if (!m_WriteCommands)
    {
        m_RealDevice->SetActiveDisplay(displayIndex);
        return;
    }
    m_Writer.WriteCommand(kGfxCmd_SetActiveDisplay);
    m_Writer.WriteValue<int32_t>(displayIndex);
    m_Writer.Publish();
}

// ---------------------------------------------------------------- frame statistics

// The client's own block first, then the real device's.
#define BRUME_CLIENT_FRAME_STATS(Operation)                                                                          \
    void GfxDeviceClient::Operation()                                                                                \
    {                                                                                                                \
        GfxDevice::Operation();                                                                                      \
        if (!m_WriteCommands)                                                                                        \
        {                                                                                                            \
            m_RealDevice->Operation();                                                                               \
            return;                                                                                                  \
        }                                                                                                            \
        m_Writer.WriteCommand(kGfxCmd_##Operation);                                                                  \
    }
BRUME_CLIENT_FRAME_STATS(ResetFrameStats)
BRUME_CLIENT_FRAME_STATS(BeginFrameStats)
BRUME_CLIENT_FRAME_STATS(EndFrameStats)
BRUME_CLIENT_FRAME_STATS(SaveFrameStats)
BRUME_CLIENT_FRAME_STATS(RestoreFrameStats)
#undef BRUME_CLIENT_FRAME_STATS

// ---------------------------------------------------------------- after a round trip

void GfxDeviceClient::UploadTexture2DArray(TextureID texture, const uint8_t* data, size_t sliceSize, int width,
                                           int height, int depth, uint32_t format, int mipCount,
                                           uint32_t uploadFlags)
{
    SyncedRealDevice().UploadTexture2DArray(texture, data, sliceSize, width, height, depth, format, mipCount,
                                            uploadFlags);
}

void GfxDeviceClient::UploadTextureCubeArray(TextureID texture, const uint8_t* data, size_t faceSize, int width,
                                             int count, uint32_t format, int mipCount, uint32_t uploadFlags)
{
    SyncedRealDevice().UploadTextureCubeArray(texture, data, faceSize, width, count, format, mipCount, uploadFlags);
}

GfxDevice::TextureStorageResult GfxDeviceClient::CreateTextureStorage(TextureID texture, int width, int height,
                                                                      uint32_t format, int mipCount)
{
    return SyncedRealDevice().CreateTextureStorage(texture, width, height, format, mipCount);
}

void GfxDeviceClient::UploadTextureStorageData(TextureID texture, int tileX, int tileY, int mip, const void* data,
                                               size_t size)
{
    SyncedRealDevice().UploadTextureStorageData(texture, tileX, tileY, mip, data, size);
}

void GfxDeviceClient::SetRenderSurfaceOption1(RenderSurfaceHandle surface, int value)
{
    if (!m_WriteCommands)
    {
        m_RealDevice->SetRenderSurfaceOption1(RealSurfaceNow(surface), value);
        return;
    }
    WriteSurfaceCommand(kGfxCmd_SetRenderSurfaceFlagA, surface);
    m_Writer.WriteValue<int32_t>(value);
    m_Writer.Publish();
}

void GfxDeviceClient::SetRenderSurfaceOption2(RenderSurfaceHandle surface, int value)
{
    if (!m_WriteCommands)
    {
        m_RealDevice->SetRenderSurfaceOption2(RealSurfaceNow(surface), value);
        return;
    }
    WriteSurfaceCommand(kGfxCmd_SetRenderSurfaceFlagB, surface);
    m_Writer.WriteValue<int32_t>(value);
    m_Writer.Publish();
}

void GfxDeviceClient::SetRenderSurfaceTextureSettings(RenderSurfaceHandle surface, int a, int b, bool flag, float f)
{
    if (!m_WriteCommands)
    {
        m_RealDevice->SetRenderSurfaceTextureSettings(RealSurfaceNow(surface), a, b, flag, f);
        return;
    }
    WriteSurfaceCommand(kGfxCmd_SetRenderSurfaceSubresource, surface);
    m_Writer.WriteValue<int32_t>(a);
    m_Writer.WriteValue<int32_t>(b);
    m_Writer.WriteBool(flag);
    m_Writer.WriteValue<float>(f);
    m_Writer.Publish();
}

void GfxDeviceClient::SetRenderSurfaceOption4(RenderSurfaceHandle surface, int a, int b, int c, int d)
{
    if (!m_WriteCommands)
    {
        m_RealDevice->SetRenderSurfaceOption4(RealSurfaceNow(surface), a, b, c, d);
        return;
    }
    WriteSurfaceCommand(kGfxCmd_SetRenderSurfaceSubresourceEx, surface);
    for (const int32_t value : {a, b, c, d})
        m_Writer.WriteValue<int32_t>(value);
    m_Writer.Publish();
}

void GfxDeviceClient::ScaleRenderSurface(RenderSurfaceHandle surface, float widthScale, float heightScale)
{
    if (!m_WriteCommands)
    {
        m_RealDevice->ScaleRenderSurface(RealSurfaceNow(surface), widthScale, heightScale);
        return;
    }
    WriteSurfaceCommand(kGfxCmd_SetRenderSurfaceSize, surface);
    m_Writer.WriteValue<float>(widthScale);
    m_Writer.WriteValue<float>(heightScale);
    m_Writer.Publish();
}

void GfxDeviceClient::SetRenderSurfaceUsage(RenderSurfaceHandle surface, uint32_t usage)
{
    if (surface != nullptr && IsSurfaceRecord(surface))
        HeaderOf(surface).usage = usage;
    if (!m_WriteCommands)
    {
        m_RealDevice->SetRenderSurfaceUsage(RealSurfaceNow(surface), usage);
        return;
    }
    const GfxCmdSurfaceStoreFlags record = {SurfaceWord(surface), usage, 0};
    m_Writer.WriteCommand(kGfxCmd_SetRenderSurfaceStoreFlags);
    m_Writer.WriteRecord(&record, sizeof(record), 8);
    m_Writer.Publish();
}

// ---------------------------------------------------------------- GPU skinning

// Pose buffers are made on the calling thread (no GL work happens before
// the first update); everything else is render-thread work.
void* GfxDeviceClient::CreateSkinPoseBuffer()
{
    return m_RealDevice->CreateSkinPoseBuffer();
}

void GfxDeviceClient::InitSkinPoseBuffer(void* poseBuffer)
{
    if (!m_HasRenderThread || !m_WriteCommands)
    {
        m_RealDevice->InitSkinPoseBuffer(poseBuffer);
        return;
    }
    m_Writer.WriteCommand(kGfxCmd_EndSkinning);
    m_Writer.WritePointer(poseBuffer);
    m_Writer.Publish();
}

void GfxDeviceClient::DeleteSkinPoseBuffer(void* poseBuffer)
{
    if (!m_HasRenderThread || !m_WriteCommands)
    {
        m_RealDevice->DeleteSkinPoseBuffer(poseBuffer);
        return;
    }
    m_Writer.WriteCommand(kGfxCmd_SkinMesh);
    m_Writer.WritePointer(poseBuffer);
    m_Writer.Publish();
}

void GfxDeviceClient::UpdateSkinPoseBuffer(void* poseBuffer, void* poseJobData)
{
    auto* job = static_cast<SkinPoseJobData*>(poseJobData);
    if (!m_HasRenderThread || !m_WriteCommands || job == nullptr)
    {
        m_RealDevice->UpdateSkinPoseBuffer(poseBuffer, poseJobData);
        return;
    }
    // The matrices belong to the caller's frame: they cross as a copy once
    // their job is done, and the job record is released here.
    job->fence.WaitAndClear();
    const uint64_t boneCount = job->matrices != nullptr ? job->boneCount : 0;
    const GfxCmdSkinPose record = {Ptr(poseBuffer), boneCount};
    m_Writer.WriteCommand(kGfxCmd_SkinMeshWithInfo);
    m_Writer.WriteRecord(&record, sizeof(record), 8);
    m_Writer.WriteDataBlock(job->matrices, boneCount * 16 * sizeof(float));
    m_Writer.Publish();
    if (__atomic_sub_fetch(&job->refCount, 1, __ATOMIC_ACQ_REL) == 0)
        BRUME_DELETE(job, job->label);
}

void GfxDeviceClient::SkinOnGPU(const void* skinSource, void* poseBuffer, GfxBuffer* destination)
{
    const auto* args = static_cast<const SkinOnGPUArgs*>(skinSource);
    if (!m_HasRenderThread || !m_WriteCommands || args == nullptr)
    {
        m_RealDevice->SkinOnGPU(skinSource, poseBuffer, destination);
        return;
    }
    const uint32_t streamCount = args->streams != nullptr && args->streamCount > 0 ? uint32_t(args->streamCount) : 0;
    const GfxCmdSkinOnGPU record = {streamCount,          args->vertexCount, Ptr(poseBuffer),
                                    Ptr(destination),     Ptr(args->declaration), args->bonesPerVertex,
                                    args->channels,       args->flush ? 1u : 0u, 0};
    m_Writer.WriteCommand(kGfxCmd_SkinMeshCompute);
    m_Writer.WriteRecord(&record, sizeof(record), 8);
    for (uint32_t i = 0; i < streamCount; ++i)
    {
        const GfxCmdVertexStream stream = {Ptr(args->streams[i].buffer), args->streams[i].stride, 0};
        m_Writer.WriteRecord(&stream, sizeof(stream), 8);
    }
    m_Writer.Publish();
}

// Exact answers while commands are queued: asked with the device in hand.
intptr_t GfxDeviceClient::GetNativeTexturePointer(TextureID texture)
{
    AcquireThreadOwnership();
    const intptr_t native = m_RealDevice->GetNativeTexturePointer(texture);
    ReleaseThreadOwnership();
    return native;
}

void* GfxDeviceClient::GetNativeBufferPointer(GfxBuffer* buffer)
{
    if (buffer == nullptr)
        return nullptr;
    AcquireThreadOwnership();
    void* native = m_RealDevice->GetNativeBufferPointer(buffer);
    ReleaseThreadOwnership();
    return native;
}

// Records the client hands to callers that fill them from a surface they
// already have; they never cross the stream by themselves.
void* GfxDeviceClient::CreateAsyncDeviceContext()
{
    return MakeSurfaceRecord(false);
}

void GfxDeviceClient::InitAsyncDeviceContext(void** outContext, void* data, int value)
{
    RenderSurfaceHandle record = static_cast<RenderSurfaceHandle>(*outContext);
    if (record == nullptr || !IsSurfaceRecord(record))
        return;
    RenderSurfaceHandle source = static_cast<RenderSurfaceHandle>(data);
    if (source != nullptr)
        std::memcpy(static_cast<void*>(record), source, sizeof(RenderSurfaceBase));
    SurfaceRecordHeader& header = HeaderOf(record);
    header.real = source;
    header.value = value;
    header.usage = 0;
}

void GfxDeviceClient::DestroyAsyncDeviceContext(void*& context)
{
    RenderSurfaceHandle record = static_cast<RenderSurfaceHandle>(context);
    if (record != nullptr && m_SurfaceRecords.erase(record) != 0)
        FreeSurfaceRecord(record);
    context = nullptr;
}
