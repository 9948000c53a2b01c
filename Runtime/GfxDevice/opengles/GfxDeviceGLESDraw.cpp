// Drawing on the OpenGL ES device: binding GLSL programs and their values,
// the built-in matrices, vertex set-up, draws and frame statistics.

#include <algorithm>

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/ParameterValueStream.h"
#include "Runtime/GfxDevice/ProgramParameterSet.h"
#include "Runtime/GfxDevice/opengles/BufferGLES.h"
#include "Runtime/GfxDevice/opengles/ComputeGLES.h"
#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"
#include "Runtime/GfxDevice/opengles/FramebufferManagerGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/GfxDevice/opengles/VertexAttributesGLES.h"
#include "Runtime/GfxDevice/opengles/VertexDeclarationGLES.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

void UseProgramGLES(DeviceStateGLES& state, GLuint program, bool usesTessellation, uint32_t patchVertices,
                    uint32_t clipDistanceMask)
{
    GLDispatch& api = *state.api;
    const GraphicsCapsGLES& caps = CurrentCapsGLES();
    if (api.currentProgram == program && caps.rebindProgramWorkaround)
    {
        api.UseProgram(0, false);
        api.UseProgram(program, usesTessellation);
    }
    else
    {
        api.UseProgram(program, usesTessellation);
    }
    if (usesTessellation && (GetGraphicsCaps().shaderCaps & 0x30000) != 0)
        api.SetPatchVertices(patchVertices);
    api.SetClipDistances(clipDistanceMask);
    state.builtinsDirty = true;
}

uint32_t CountPrimitivesGLES(uint32_t topology, uint32_t n)
{
    switch (topology)
    {
    case kPrimitiveTriangles: return n / 3;
    case kPrimitiveTriangleStrip: return n >= 2 ? n - 2 : 0;
    case kPrimitiveQuads: return (n / 2) & ~1u;
    case kPrimitiveLines: return n / 2;
    case kPrimitiveLineStrip: return n >= 1 ? n - 1 : 0;
    case kPrimitivePoints: return n;
    default: return 0;
    }
}

GpuProgram* CreateGlslGpuProgramGLES(const GpuProgramCode& code, GpuProgramHolder& holder)
{
    return new GlslGpuProgramGLES(reinterpret_cast<const char*>(code.data), code.size, holder);
}

namespace
{
// One DrawBuffers call as the stereo helper hands it back per eye.
struct StereoDrawArgsGLES
{
    GfxBuffer* indexBuffer;
    uint32_t indexStride;
    const VertexStreamSource* vertexStreams;
    int streamCount;
    const DrawBuffersRange* ranges;
    int rangeCount;
    const ChannelInfoArray* channels;
    uint32_t inputMask;
    uint32_t vertexCountBound;
};
} // namespace

// ---- programs and parameters

void GfxDeviceGLES::SetShadersThreadable(const GfxShaderStages& stages)
{
    GpuProgram* vertex = stages.programs[kShaderVertex - 1];
    if (vertex != nullptr && vertex->m_Kind == kGpuProgramTypeGLSL)
    {
        m_Program = static_cast<GlslGpuProgramGLES*>(vertex);
        m_ProgramParams = stages.params[kShaderVertex - 1];
        if (m_ProgramParams == nullptr)
            m_ProgramParams = m_Program->Layout();
        state.constantBufferSet.ResetBindings();
        if (m_ProgramParams != nullptr)
            ApplyGpuProgramParameters(*m_Program, m_ParamsVersion, *m_ProgramParams, stages.values[kShaderVertex - 1],
                                      stages.valueSizes[kShaderVertex - 1], true);
        m_Program->MarkBound();
        ++m_ParamsVersion;
    }
    else
    {
        m_Program = nullptr;
        m_ProgramParams = nullptr;
    }
    for (int i = 0; i < 6; ++i)
    {
        m_BuiltinMatrices[i] = BuiltinMatrixBinding();
        if (m_ProgramParams == nullptr || m_Program == nullptr || !m_Program->HasVariants())
            continue;
        const InstanceMatrixSlot& slot = m_ProgramParams->m_InstanceMatrices[i];
        const int32_t location = m_Program->CurrentVariant().builtinLocations[i];
        m_BuiltinMatrices[i].location = location;
        m_BuiltinMatrices[i].present = slot.marked && location >= 0;
        m_BuiltinMatrices[i].vectorized = (slot.flags & kUniformVectorizedMatrix) != 0;
    }
    state.builtinsDirty = true;
}

void GfxDeviceGLES::SetShaderPropertiesCopied(const ShaderPropertySheet& properties)
{
    if (m_Program == nullptr || m_ProgramParams == nullptr || properties.GetPropertyCount() == 0)
        return;
    dynamic_array<uint8_t> stream(kMemTempAlloc);
    WriteParameterValuesOneSheet(*m_ProgramParams, properties, stream);
    ApplyGpuProgramParameters(*m_Program, m_ParamsVersion, *m_ProgramParams, stream.data(), stream.size(), false);
    ++m_ParamsVersion;
}

bool GfxDeviceGLES::IsShaderActive(ShaderType stage) const
{
    return m_Program != nullptr && stage >= kShaderVertex && stage <= kShaderDomain &&
           m_Program->hasStage[stage - kShaderVertex];
}

void GfxDeviceGLES::DestroySubProgram(SubProgram* subProgram)
{
    (void)subProgram;
}

void GfxDeviceGLES::DestroyGpuProgram(GpuProgram* program)
{
    if (program == m_Program)
    {
        m_Program = nullptr;
        m_ProgramParams = nullptr;
    }
    delete program;
}

void GfxDeviceGLES::UpdateConstantBuffer(int id, const void* data, int size)
{
    if (size > 0)
        state.constantBufferSet.FindOrCreate(ConstantBufferSetGLES::MakeKey(uint32_t(size), uint32_t(id)), data,
                                             uint32_t(size));
}

void GfxDeviceGLES::SetConstantBufferBindings(const uint64_t* oldKeys, const uint64_t* newKeys, int count,
                                              uint32_t arraySize)
{
    ConstantBufferSetGLES& buffers = state.constantBufferSet;
    for (int i = 0; i < count; ++i)
    {
        if (oldKeys[i] == newKeys[i])
            continue;
        const int from = buffers.Find(oldKeys[i]);
        const int to = buffers.FindOrCreate(newKeys[i], nullptr, 0);
        buffers.MoveBinding(from, to);
    }
    m_InstancingArraySize = arraySize;
}

VertexDeclaration* GfxDeviceGLES::GetVertexDeclaration(const ChannelInfoArray& channels)
{
    return m_VertexDeclarations->FindOrCreateDeclaration(channels);
}

// ---- draws

void GfxDeviceGLES::UploadBuiltinMatrices()
{
    const bool worldChanged = m_WorldDirty;
    if (m_WorldDirty)
    {
        MultiplyMatrices4x4(m_BuiltinParamValues.matrices[kShaderMatView], m_WorldMatrix, m_WorldViewMatrix);
        m_WorldDirty = false;
    }
    auto upload = [&](int slot, const Matrix4x4f& matrix) {
        const BuiltinMatrixBinding& binding = m_BuiltinMatrices[slot];
        if (!binding.present)
            return;
        if (binding.vectorized)
            api.glUniform4fv(binding.location, 4, matrix.m_Data);
        else
            api.glUniformMatrix4fv(binding.location, 1, GL_FALSE, matrix.m_Data);
    };
    if (state.builtinsDirty || worldChanged)
    {
        upload(0, m_WorldMatrix);
        if (m_BuiltinMatrices[1].present)
        {
            Matrix4x4f inverse;
            m_WorldMatrix.InvertAffine(inverse);
            upload(1, inverse);
        }
    }
    const uint32_t bits = state.builtinsDirty ? 3u : m_ChangedBits;
    const BuiltinShaderValueBlock& b = m_BuiltinParamValues;
    if (bits & 1)
    {
        upload(2, b.matrices[kShaderMatView]);
        upload(3, b.matrices[kShaderMatInvView]);
    }
    if (bits & 2)
        upload(4, b.matrices[kShaderMatProj]);
    if (bits != 0)
        upload(5, b.matrices[kShaderMatViewProj]);
    m_ChangedBits = 0;
    state.builtinsDirty = false;
}

void GfxDeviceGLES::BeforeDrawCall()
{
    Framebuffers().PerformLoadActions(false);
    if (m_Program != nullptr)
    {
        m_Program->PrepareForDraw(m_ParamsVersion, m_InstancingArraySize);
        UploadBuiltinMatrices();
    }
    // The stereo helper uploads the constant buffers of its current eye.
    m_Stereo.BeforeStereoDraw();
    if (GetGraphicsCaps().maxRandomWrites > 0)
        for (int slot = 0; slot <= state.maxRandomWriteIndex && slot < kRandomWriteSlotsGLES; ++slot)
        {
            if (state.randomWriteTextures[slot].IsValid())
                BindImage(state.randomWriteTextures[slot], uint32_t(slot));
            else if (state.randomWriteBuffers[slot] != nullptr && ProgramDeclaresBuffer(slot))
                BindComputeBuffer(state.randomWriteBuffers[slot], slot, -1, 0, false, true);
        }
    IssueAutoBarriers();
}

void GfxDeviceGLES::AfterDrawCall()
{
    m_Stereo.AfterStereoDraw();
}

bool GfxDeviceGLES::ProgramDeclaresBuffer(int binding) const
{
    if (m_ProgramParams == nullptr)
        return false;
    for (const BufferParameter& buffer : m_ProgramParams->m_Buffers)
        if (buffer.index == binding)
            return true;
    return false;
}

void GfxDeviceGLES::DrawBuffers(GfxBuffer* indexBuffer, uint32_t indexStride, const VertexStreamSource* vertexStreams,
                                int streamCount, const DrawBuffersRange* ranges, int rangeCount,
                                VertexDeclaration* vertexDecl)
{
    if (vertexDecl == nullptr || rangeCount <= 0)
        return;
    const ChannelInfoArray& channels = static_cast<VertexDeclarationGLES*>(vertexDecl)->Channels();
    const uint32_t inputMask = m_Program != nullptr ? m_Program->m_VertexInputMask : 0;
    uint32_t vertexCountBound = 0;
    for (int i = 0; i < rangeCount; ++i)
        vertexCountBound = std::max(vertexCountBound, ranges[i].vertexCount);
    if (CurrentCapsGLES().hasBaseVertex)
        BindVertexAttributes(inputMask, channels, vertexStreams, streamCount, 0, int(vertexCountBound));
    BeforeDrawCall();
    const StereoDrawArgsGLES args = {indexBuffer, indexStride, vertexStreams, streamCount, ranges,
                                     rangeCount,  &channels,  inputMask,     vertexCountBound};
    m_Stereo.StereoDraw(&args);
    if (indexBuffer != nullptr && static_cast<BufferGLES*>(indexBuffer)->store != nullptr)
        static_cast<BufferGLES*>(indexBuffer)->store->MarkUsed();
    for (int s = 0; s < streamCount; ++s)
        if (vertexStreams[s].buffer != nullptr && static_cast<BufferGLES*>(vertexStreams[s].buffer)->store != nullptr)
            static_cast<BufferGLES*>(vertexStreams[s].buffer)->store->MarkUsed();
    state.constantBufferSet.MarkUsed();
    AfterDrawCall();
}

// ---- single-pass stereo

void GfxDeviceGLES::DrawStereo(const void* drawArguments, bool instancing)
{
    const StereoDrawArgsGLES& a = *static_cast<const StereoDrawArgsGLES*>(drawArguments);
    DrawBufferRanges(a.indexBuffer, a.indexStride, a.vertexStreams, a.streamCount, a.ranges, a.rangeCount, *a.channels,
                     a.inputMask, a.vertexCountBound, instancing);
}

void GfxDeviceGLES::SetStereoConstantBufferSubstitution(int leftNameID, int rightNameID, int replacedNameID, int size)
{
    state.constantBufferSet.LinkEyes(uint32_t(leftNameID), uint32_t(rightNameID), uint32_t(replacedNameID),
                                     uint32_t(size));
}

void GfxDeviceGLES::ApplyStereoViewport(const RectInt& rect)
{
    Framebuffers().SetViewport(rect);
}

void GfxDeviceGLES::OnStereoScissorRectsChanged(const RectInt rects[2])
{
    // Each eye's rectangle is applied when the helper switches to it.
    (void)rects;
}

void GfxDeviceGLES::ApplyStereoScissorRect(const RectInt& rect)
{
    Framebuffers().SetScissor(rect);
}

void GfxDeviceGLES::SetStereoEye(int eye, bool fromDrawSwitch)
{
    // Switching eyes inside a draw only changes the buffers split per eye.
    state.constantBufferSet.Upload(eye, fromDrawSwitch);
}

void GfxDeviceGLES::CreateStereoConstantBuffer(int block, int nameID, int size, const void* data)
{
    if (block < 0 || block > 1 || size <= 0)
        return;
    m_StereoConstantBuffers[block] = state.constantBufferSet.FindOrCreate(
        ConstantBufferSetGLES::MakeKey(uint32_t(size), uint32_t(nameID)), data, uint32_t(size));
}

void GfxDeviceGLES::UpdateStereoConstantBuffer(int block, const void* data)
{
    if (block >= 0 && block <= 1)
        state.constantBufferSet.Write(m_StereoConstantBuffers[block], 0, data, kStereoConstantBlockSize);
}

void GfxDeviceGLES::UpdateStereoConstantMatrix(int block, int offset, const void* data)
{
    if (block >= 0 && block <= 1 && offset >= 0)
        state.constantBufferSet.Write(m_StereoConstantBuffers[block], uint32_t(offset), data, 64);
}

void GfxDeviceGLES::UpdateStereoConstantVector(int block, int offset, const void* data)
{
    if (block >= 0 && block <= 1 && offset >= 0)
        state.constantBufferSet.Write(m_StereoConstantBuffers[block], uint32_t(offset), data, 16);
}

void GfxDeviceGLES::DrawBufferRanges(GfxBuffer* indexBuffer, uint32_t indexStride,
                                     const VertexStreamSource* vertexStreams, int streamCount,
                                     const DrawBuffersRange* ranges, int rangeCount,
                                     const ChannelInfoArray& channels, uint32_t inputMask,
                                     uint32_t vertexCountBound, bool doubleInstances)
{
    const bool baseVertexDraws = CurrentCapsGLES().hasBaseVertex;
    int64_t previousBaseVertex = -1;
    for (int i = 0; i < rangeCount; ++i)
    {
        const DrawBuffersRange& range = ranges[i];
        const uint32_t instances =
            doubleInstances ? (range.instanceCount == 0 ? 2 : 2 * range.instanceCount) : range.instanceCount;
        int32_t baseVertex = int32_t(range.baseVertex);
        if (!baseVertexDraws)
        {
            if (int64_t(range.baseVertex) != previousBaseVertex)
            {
                BindVertexAttributes(inputMask, channels, vertexStreams, streamCount, int(range.baseVertex),
                                     int(vertexCountBound));
                previousBaseVertex = range.baseVertex;
            }
            baseVertex = 0;
        }
        if (m_Program != nullptr && m_Program->hasStage[2] && m_Program->geometryInputTopology != int(range.topology))
            LOG_ERROR("The given primitive topology does not match with the topology expected by the geometry shader");
        uint32_t n;
        if (indexBuffer != nullptr)
        {
            const BufferGLES* gles = static_cast<const BufferGLES*>(indexBuffer);
            api.BindElementArrayBuffer(gles->store != nullptr ? gles->store->name : 0);
            api.DrawElements(range.topology, reinterpret_cast<const void*>(uintptr_t(range.firstIndexByte)),
                             range.indexCount, baseVertex, instances, indexStride == 4 ? 4 : 2);
            n = range.indexCount;
        }
        else
        {
            api.DrawArrays(range.topology, range.firstVertex, range.vertexCount, instances);
            n = range.vertexCount;
        }
        const uint32_t instanceFactor = range.instanceCount == 0 ? 1 : range.instanceCount;
        const uint32_t primitives = CountPrimitivesGLES(range.topology, n) * instanceFactor;
        ++m_FrameStats.drawCalls;
        m_FrameStats.triangles += int32_t(primitives);
        m_FrameStats.vertices += int32_t(range.vertexCount * (instances == 0 ? 1 : instances));
        if (i == 0)
            ++m_FrameStats.batches;
    }
}

void GfxDeviceGLES::DrawNullGeometry(GfxPrimitiveType topology, int vertexCount, int instanceCount)
{
    if (vertexCount <= 0)
        return;
    BeforeDrawCall();
    api.DrawArrays(topology, 0, uint32_t(vertexCount), uint32_t(std::max(instanceCount, 0)));
}

void GfxDeviceGLES::DrawIndexedNullGeometry(GfxPrimitiveType topology, GfxBuffer* indexBuffer, int indexCount,
                                            int instanceCount, int startIndex)
{
    if (indexBuffer == nullptr || indexCount <= 0 || startIndex < 0)
        return;
    BeforeDrawCall();
    const BufferGLES* gles = static_cast<const BufferGLES*>(indexBuffer);
    const uint32_t indexSize = gles->GetStride() == 4 ? 4 : 2;
    api.BindElementArrayBuffer(gles->store != nullptr ? gles->store->name : 0);
    api.DrawElements(topology, reinterpret_cast<const void*>(uintptr_t(startIndex) * indexSize), uint32_t(indexCount),
                     0, uint32_t(std::max(instanceCount, 0)), indexSize);
}

void GfxDeviceGLES::DrawBuffersIndirect(GfxBuffer* indexBuffer, const VertexStreamSource* vertexStreams,
                                        int streamCount, VertexDeclaration* vertexDecl, GfxPrimitiveType topology,
                                        uint32_t argsBufferID, uint32_t argsOffset)
{
    if (vertexDecl == nullptr)
        return;
    BufferGLES* args = IndirectArguments(argsBufferID, argsOffset, indexBuffer != nullptr);
    if (args == nullptr)
        return;
    const ChannelInfoArray& channels = static_cast<VertexDeclarationGLES*>(vertexDecl)->Channels();
    BindVertexAttributes(m_Program != nullptr ? m_Program->m_VertexInputMask : 0, channels, vertexStreams, streamCount,
                         0, 0);
    BeforeDrawCall();
    if (m_Program != nullptr && m_Program->hasStage[2] && m_Program->geometryInputTopology != int(topology))
        LOG_ERROR("The given primitive topology does not match with the topology expected by the geometry shader");
    if (indexBuffer != nullptr)
    {
        BufferGLES* indices = static_cast<BufferGLES*>(indexBuffer);
        api.BindElementArrayBuffer(indices->store != nullptr ? indices->store->name : 0);
        api.DrawElementsIndirect(topology, args->store->name, argsOffset, indices->GetStride() == 4 ? 4 : 2);
        if (indices->store != nullptr)
            indices->store->MarkUsed();
    }
    else
    {
        api.DrawArraysIndirect(topology, args->store->name, argsOffset);
    }
    for (int s = 0; s < streamCount; ++s)
        if (vertexStreams[s].buffer != nullptr && static_cast<BufferGLES*>(vertexStreams[s].buffer)->store != nullptr)
            static_cast<BufferGLES*>(vertexStreams[s].buffer)->store->MarkUsed();
    args->store->MarkUsed();
    AfterDrawCall();
}

BufferGLES* GfxDeviceGLES::IndirectArguments(uint32_t argsBufferID, uint32_t offset, bool indexed)
{
    BufferGLES* args = FindComputeBuffer(argsBufferID);
    if (args == nullptr || args->store == nullptr)
        return nullptr;
    // Five words for indexed draws, four otherwise, word-aligned and inside
    // the buffer: GL would read past it otherwise.
    const uint64_t size = indexed ? 20 : 16;
    if (offset % 4 != 0 || uint64_t(offset) + size > args->GetSize())
    {
        LOG_ERROR("Indirect draw arguments at %u are outside a buffer of %llu bytes", offset,
                  (unsigned long long)args->GetSize());
        return nullptr;
    }
    // The draw reads what a shader may have written.
    state.autoBarriers = 15471;
    AddPendingBarrierIfWritten(kBarrierCommand, args->gpu.writeStamp);
    return args;
}

void GfxDeviceGLES::DrawNullGeometryIndirect(GfxPrimitiveType topology, uint32_t argsBufferID, uint32_t offset)
{
    BufferGLES* args = IndirectArguments(argsBufferID, offset, false);
    if (args == nullptr)
        return;
    BeforeDrawCall();
    api.DrawArraysIndirect(topology, args->store->name, offset);
    args->store->MarkUsed();
}

void GfxDeviceGLES::DrawIndexedNullGeometryIndirect(GfxPrimitiveType topology, GfxBuffer* indexBuffer,
                                                    uint32_t argsBufferID, uint32_t offset)
{
    if (indexBuffer == nullptr)
        return;
    BufferGLES* args = IndirectArguments(argsBufferID, offset, true);
    if (args == nullptr)
        return;
    BeforeDrawCall();
    BufferGLES* indices = static_cast<BufferGLES*>(indexBuffer);
    api.BindElementArrayBuffer(indices->store != nullptr ? indices->store->name : 0);
    api.DrawElementsIndirect(topology, args->store->name, offset, indices->GetStride() == 4 ? 4 : 2);
    args->store->MarkUsed();
}
