#include "Runtime/GfxDevice/GfxDevice.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxDeviceInternal.h"
#include "Runtime/GfxDevice/GfxRenderPass.h"
#include "Runtime/GfxDevice/NativeResourceMap.h"
#include "Runtime/Graphics/DynamicVBO.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderPropertyName.h"

namespace
{
constexpr int kQuadsIn16BitBuffer = 0x4000;
const uint32_t kDefaultVertexKind0[4] = {0x00FF0000u, 0xFF0000FFu, 0xFFFFFFFFu, 0x00000000u};
const float kDefaultVertexKind1[7] = {0, 0, -1, 1, 0, 0, -1};
const int kDefaultVertexStride[2] = {16, 28};

// Writes the six indices of each quad: 4q, 4q+1, 4q+2, 4q, 4q+2, 4q+3.
template<typename T>
void FillQuadIndices(T* out, int quadCount)
{
    for (int q = 0; q < quadCount; ++q)
    {
        const T base = T(4 * q);
        *out++ = base;
        *out++ = T(base + 1);
        *out++ = T(base + 2);
        *out++ = base;
        *out++ = T(base + 2);
        *out++ = T(base + 3);
    }
}

uint32_t NextPowerOfTwo(uint32_t v)
{
    uint32_t p = 1;
    while (p < v)
        p <<= 1;
    return p;
}
} // namespace

GfxDevice::GfxDevice(MemLabelId label) : m_MemoryLabel(label)
{
    m_StateDirty = false;
    m_BuiltinParamValues.Init();
    m_WorldMatrix.SetIdentity();
    m_ProjectionMatrixAsSet.SetIdentity();
    m_WorldViewMatrix.SetIdentity();
    m_WorldDirty = false;
    m_DefaultVertexBuffers[0] = m_DefaultVertexBuffers[1] = nullptr;
    m_QuadIndexBuffer16 = m_QuadIndexBuffer32 = nullptr;
    m_QuadIndexBuffer32Count = 0;
    m_Renderer = kGfxRendererNull;
    m_MaxBufferedFrames = 1;
    m_SecondBackendSetting = 0;
    m_BackBufferColor = nullptr;
    m_BackBufferDepth = nullptr;
    m_DynamicVBO = nullptr;
    for (RecentVertexDeclCache& cache : m_RecentVertexDecls)
        cache.Init();
    m_Private = BRUME_NEW(GfxDevicePrivate, kMemGfxDevice)(label);
    static const char* const kFBInputNames[8] = {"_BrumeFBInput0", "_BrumeFBInput1", "_BrumeFBInput2",
                                                 "_BrumeFBInput3", "_BrumeFBInput4", "_BrumeFBInput5",
                                                 "_BrumeFBInput6", "_BrumeFBInput7"};
    for (int i = 0; i < 8; ++i)
        m_FrameBufferInputNames[i] = ShaderPropertyName::IdFromString(kFBInputNames[i]);
    InitDeviceState();
}

void GfxDevice::InitDeviceState()
{
    m_FrameStats = GfxFrameStats();
    m_SavedFrameStats = GfxFrameStats();
    m_GlobalDepthBias = 0;
    m_GlobalSlopeDepthBias = 0;
    m_StencilRefBits = 0;
    m_ChangedBits = 0;
    m_ActiveCubeFace = -1;
    m_ActiveMipLevel = 0;
    m_ActiveDepthSlice = 0;
    m_StereoEyeIndex = 0;
    m_SinglePassStereoMode = 0;
    m_InsideFrame = false;
    m_StereoActiveEyeMask = 3;
    m_IsRecording = false;
    m_InvertProjectionMatrix = false;
    m_UserBackfaceMode = false;
    m_ForcedCullMode = -1;
    m_StateDirty = true;
    m_CurrentSubPass = -1;
    m_DynamicVBO = nullptr;
    m_DefaultVertexBuffers[0] = m_DefaultVertexBuffers[1] = nullptr;
    m_BufferListHead.m_ListPrev = m_BufferListHead.m_ListNext = &m_BufferListHead;
    m_Stereo.Init(nullptr, this);
    m_Stereo.SetMonoMatricesToBothEyes(false);
}

GfxDevice::~GfxDevice()
{
    ReleaseSharedResources();
    BRUME_DELETE(m_Private, kMemGfxDevice);
}

void GfxDevice::ReleaseSharedResources()
{
    EndGeometryJobFrame();
    DeleteDynamicVBO();
    for (TextureID id : m_Private->deviceTextureIDs)
        FreeTextureID(id);
    m_Private->deviceTextureIDs.clear_dealloc();
    m_BufferListHead.m_ListPrev = m_BufferListHead.m_ListNext = &m_BufferListHead;
}

// ---------------------------------------------------------------- lifetime and state

void GfxDevice::InvalidateState()
{
    m_UserBackfaceMode = false;
    m_ForcedCullMode = -1;
    m_StateDirty = true;
}

void GfxDevice::BeginPluginEvent()
{
    InvalidateState();
}

void GfxDevice::EndPluginEvent()
{
    InvalidateState();
}

void GfxDevice::SetActiveTier(int tier)
{
    GetGraphicsCaps().activeTier = tier;
}

// ---------------------------------------------------------------- dynamic VBO

DynamicVBO& GfxDevice::GetDynamicVBO()
{
    return *GetDynamicVBOIfAny();
}

DynamicVBO* GfxDevice::GetDynamicVBOIfAny()
{
    DynamicVBO* vbo = __atomic_load_n(&m_DynamicVBO, __ATOMIC_ACQUIRE);
    if (vbo == nullptr)
    {
        Mutex::AutoLock lock(GetGfxDeviceMutex());
        vbo = __atomic_load_n(&m_DynamicVBO, __ATOMIC_ACQUIRE);
        if (vbo == nullptr)
        {
            vbo = CreateDynamicVBO();
            __atomic_store_n(&m_DynamicVBO, vbo, __ATOMIC_RELEASE);
        }
    }
    return vbo;
}

void GfxDevice::DeleteDynamicVBO()
{
    DynamicVBO* vbo = __atomic_exchange_n(&m_DynamicVBO, nullptr, __ATOMIC_ACQ_REL);
    delete vbo;
}

void GfxDevice::AdvanceDynamicVBOFrame(uint32_t frameNumber)
{
    DynamicVBO* vbo = __atomic_load_n(&m_DynamicVBO, __ATOMIC_ACQUIRE);
    if (vbo != nullptr)
        vbo->OnFrameEnd(frameNumber);
}

// ---------------------------------------------------------------- shared buffers

GfxBuffer* GfxDevice::GetQuadIndexBuffer(int quadCount)
{
    if (quadCount <= kQuadsIn16BitBuffer)
    {
        if (m_QuadIndexBuffer16 == nullptr)
        {
            GfxBufferDesc desc;
            desc.size = uint64_t(kQuadsIn16BitBuffer) * 6 * sizeof(uint16_t);
            desc.target = kGfxBufferTargetIndex;
            desc.mode = 0;
            desc.stride = 0;
            dynamic_array<uint16_t> indices(kMemTempAlloc);
            indices.resize_uninitialized(size_t(kQuadsIn16BitBuffer) * 6);
            FillQuadIndices(indices.data(), kQuadsIn16BitBuffer);
            m_QuadIndexBuffer16 = CreateBuffer(desc);
            UpdateBuffer(m_QuadIndexBuffer16, indices.data(), 0);
        }
        return m_QuadIndexBuffer16;
    }
    if (!GetGraphicsCaps().has32BitIndexBuffer)
        return nullptr;
    if (m_QuadIndexBuffer32 == nullptr || m_QuadIndexBuffer32Count < quadCount)
    {
        if (m_QuadIndexBuffer32 != nullptr)
            DeleteBuffer(m_QuadIndexBuffer32);
        GfxBufferDesc desc;
        desc.size = uint64_t(quadCount) * 6 * sizeof(uint32_t);
        desc.target = kGfxBufferTargetIndex;
        desc.stride = 4;
        dynamic_array<uint32_t> indices(kMemTempAlloc);
        indices.resize_uninitialized(size_t(quadCount) * 6);
        FillQuadIndices(indices.data(), quadCount);
        m_QuadIndexBuffer32 = CreateBuffer(desc);
        UpdateBuffer(m_QuadIndexBuffer32, indices.data(), 0);
        m_QuadIndexBuffer32Count = quadCount;
    }
    return m_QuadIndexBuffer32;
}

GfxBuffer* GfxDevice::CreateDefaultVertexBuffer(int kind, int vertexCount)
{
    const int stride = kDefaultVertexStride[kind];
    const size_t bytes = size_t(stride) * size_t(vertexCount);
    dynamic_array<uint8_t> data(kMemTempAlloc);
    data.resize_uninitialized(bytes);
    for (int v = 0; v < vertexCount; ++v)
    {
        if (kind == 0)
            std::memcpy(data.data() + size_t(v) * stride, kDefaultVertexKind0, stride);
        else
            std::memcpy(data.data() + size_t(v) * stride, kDefaultVertexKind1, stride);
    }
    GfxBufferDesc desc;
    desc.size = bytes;
    desc.target = kGfxBufferTargetVertex;
    desc.mode = 1;
    desc.stride = 0;
    GfxBuffer* buffer = CreateBuffer(desc);
    UpdateBuffer(buffer, data.data(), 0);
    return buffer;
}

void GfxDevice::CreateDefaultVertexBuffers()
{
    for (int kind = 0; kind < 2; ++kind)
        if (m_DefaultVertexBuffers[kind] == nullptr)
            m_DefaultVertexBuffers[kind] = CreateDefaultVertexBuffer(kind, 1);
}

GfxBuffer* GfxDevice::GetDefaultVertexBuffer(int kind, int vertexCount, uint32_t& outStride)
{
    if (kind < 0 || kind > 1)
    {
        outStride = 0;
        return nullptr;
    }
    GfxBuffer*& buffer = m_DefaultVertexBuffers[kind];
    const int stride = kDefaultVertexStride[kind];
    if (GetGraphicsCaps().noDefaultVertexBufferRecreate)
    {
        outStride = 0;
        return buffer;
    }
    const uint64_t needed = uint64_t(std::max(vertexCount, 1)) * uint64_t(stride);
    if (buffer == nullptr || buffer->GetSize() < needed)
    {
        if (buffer != nullptr)
            DeleteBuffer(buffer);
        buffer = CreateDefaultVertexBuffer(kind, int(NextPowerOfTwo(uint32_t(std::max(vertexCount, 1)))));
    }
    outStride = uint32_t(stride);
    return buffer;
}

void GfxDevice::ReleaseDeviceBuffers()
{
    for (GfxBuffer*& buffer : m_DefaultVertexBuffers)
    {
        if (buffer != nullptr)
            DeleteBuffer(buffer);
        buffer = nullptr;
    }
    if (m_QuadIndexBuffer16 != nullptr)
        DeleteBuffer(m_QuadIndexBuffer16);
    if (m_QuadIndexBuffer32 != nullptr)
        DeleteBuffer(m_QuadIndexBuffer32);
    m_QuadIndexBuffer16 = m_QuadIndexBuffer32 = nullptr;
    m_QuadIndexBuffer32Count = 0;
}

void GfxDevice::LinkBuffer(GfxBuffer* buffer)
{
    if (buffer == &m_BufferListHead)
        return;
    UnlinkBuffer(buffer);
    buffer->m_ListNext = m_BufferListHead.m_ListNext;
    buffer->m_ListPrev = &m_BufferListHead;
    m_BufferListHead.m_ListNext->m_ListPrev = buffer;
    m_BufferListHead.m_ListNext = buffer;
}

void GfxDevice::UnlinkBuffer(GfxBuffer* buffer)
{
    if (buffer == &m_BufferListHead || buffer->m_ListNext == nullptr)
        return;
    buffer->m_ListPrev->m_ListNext = buffer->m_ListNext;
    buffer->m_ListNext->m_ListPrev = buffer->m_ListPrev;
    buffer->m_ListPrev = buffer->m_ListNext = nullptr;
}

// ---------------------------------------------------------------- texture identifiers

TextureID GfxDevice::CreateTextureID()
{
    return TextureIDAllocator::Alloc();
}

void GfxDevice::FreeTextureID(TextureID texture)
{
    TextureIDAllocator::Free(texture);
}

TextureID GfxDevice::CreateDeviceTextureID()
{
    TextureID id = CreateTextureID();
    m_Private->deviceTextureIDs.push_back(id);
    return id;
}

void GfxDevice::RegisterNativeTexture(TextureID texture, intptr_t nativeTexture)
{
    NativeResourceMap::UpdateResource(texture, nativeTexture);
}

void GfxDevice::UnregisterNativeTexture(TextureID texture)
{
    NativeResourceMap::UpdateResource(texture, 0);
}

// ---------------------------------------------------------------- programs and constants

void GfxDevice::AllocateConstantBufferData(void** outPointers, const uint32_t* sizes, int count)
{
    for (int i = 0; i < count; ++i)
        outPointers[i] = BRUME_MALLOC_ALIGNED(kMemTempAlloc, sizes[i], 16);
}

void GfxDevice::UpdateConstantBuffersFromBlocks(JobFence* fence, void** blocks, const int* ids, const uint32_t* sizes,
                                                int count)
{
    WaitForJobFence(fence);
    for (int i = 0; i < count; ++i)
    {
        UpdateConstantBuffer(ids[i], blocks[i], int(sizes[i]));
        BRUME_FREE(kMemTempAlloc, blocks[i]);
    }
}

// ---------------------------------------------------------------- releases

// The reference a mesh upload handed over; dropped once the device has
// consumed the uploads queued before it (at once on a direct device).
void GfxDevice::ReleaseSharedMeshData(SharedMeshData* data)
{
    if (data)
        data->Release();
}

// The reference a texture upload handed over, dropped the same way.
void GfxDevice::ReleaseSharedTextureData(SharedTextureData* data)
{
    if (data != nullptr)
        data->Release();
}

void GfxDevice::ReleaseAsyncCommandArgs(void* args)
{
    (void)args;
}

void* GfxDevice::CreateAndInitSkinPoseBuffer()
{
    void* buffer = CreateSkinPoseBuffer();
    InitSkinPoseBuffer(buffer);
    return buffer;
}

// ---------------------------------------------------------------- async commands

void GfxDevice::SyncAsyncCommands()
{
    m_Private->WaitAsyncCommands();
    PollGPUFencePool();
}

void GfxDevice::ExecuteAsync(int count, AsyncCommandCallback callback, GfxDeviceAsyncCommand** commands, void* userData,
                             JobFence* fence)
{
    WaitForJobFence(fence);
    for (int i = 0; i < count; ++i)
    {
        commands[i]->device = this;
        if (callback != nullptr)
            callback(commands[i], userData);
        if (commands[i]->onComplete != nullptr)
            commands[i]->onComplete(commands[i]);
    }
}

// ---------------------------------------------------------------- statistics and depth bias

void GfxDevice::ResetFrameStats()
{
    m_FrameStats = GfxFrameStats();
}

void GfxDevice::BeginFrameStats()
{
    ResetFrameStats();
}

void GfxDevice::EndFrameStats() {}

void GfxDevice::SaveFrameStats()
{
    m_SavedFrameStats = m_FrameStats;
}

void GfxDevice::RestoreFrameStats()
{
    m_FrameStats = m_SavedFrameStats;
}

void GfxDevice::SetGlobalDepthBias(float bias, float slopeBias)
{
    m_GlobalDepthBias = bias;
    m_GlobalSlopeDepthBias = slopeBias;
    m_StateDirty = true;
}

void GfxDevice::GetGlobalDepthBias(float& bias, float& slopeBias) const
{
    bias = m_GlobalDepthBias;
    slopeBias = m_GlobalSlopeDepthBias;
}

// ---------------------------------------------------------------- formats, plug-ins

int GfxDevice::GetDefaultRenderTextureFormat() const
{
    return int(GetRenderTextureFormat(GraphicsFormat(GetGraphicsCaps().defaultFormats[1])));
}

int GfxDevice::GetDefaultHDRRenderTextureFormat() const
{
    return int(GetRenderTextureFormat(GraphicsFormat(GetGraphicsCaps().defaultFormats[2])));
}

void GfxDevice::InsertCustomMarkerCallbackAndData(RenderPluginCustomMarkerCallback callback, int eventID, void* data)
{
    if (callback != nullptr)
        callback(eventID, data);
}

void GfxDevice::IssuePluginCustomTextureUpdate(RenderPluginCustomMarkerCallback callback, void* updateRecord)
{
    InsertCustomMarkerCallbackAndData(callback, 6, updateRecord);
}

void GfxDevice::InvokeRenderEventCallbacks(void* eventRecord)
{
    if (!IsGfxDevicePresent())
        return;
    RenderEventCallbackList& list = GetRenderEventCallbacks();
    for (int i = 0; i < list.count; ++i)
    {
        BeginPluginEvent();
        list.callbacks[i](eventRecord);
        EndPluginEvent();
    }
}

void GfxDevice::IssuePluginEvent(RenderPluginEventCallback callback, int eventID)
{
    BeginPluginEvent();
    if (callback != nullptr)
        callback(eventID);
    EndPluginEvent();
}

uint32_t GfxDevice::GetNextAsyncFenceID()
{
    static uint32_t s_Counter = 0;
    return __atomic_add_fetch(&s_Counter, 1, __ATOMIC_RELAXED);
}

GfxAsyncReadbackData* GfxDevice::CreateAsyncReadbackData()
{
    GfxAsyncReadbackData* data = BRUME_NEW(GfxAsyncReadbackData, m_MemoryLabel)();
    data->status = 2147483647;
    return data;
}

void GfxDevice::DeleteAsyncReadbackData(GfxAsyncReadbackData* data)
{
    BRUME_DELETE(data, m_MemoryLabel);
}

void GfxDevice::SubmitAsyncReadback(GfxAsyncReadbackData* data, const GfxAsyncReadbackRequest& request)
{
    (void)request;
    LOG_ERROR("This GfxDevice does not support asynchronous readback");
    if (data != nullptr)
        data->status = 2147483647;
}

void GfxDevice::SetSinglePassStereo(int mode)
{
    if (mode != m_SinglePassStereoMode)
        m_Stereo.SetSinglePassStereo(mode);
}

void GfxDevice::SendVREvent(int eventCode, intptr_t data)
{
    // No VR device exists in this system.
    (void)eventCode, (void)data;
}

void GfxDevice::SendVREventWithValue(int eventCode, const float* values)
{
    SendVREvent(eventCode, intptr_t(int(values[0])));
}

bool HasGPUFencePassedOnDevice(GfxGPUFence fence)
{
    return GetUnderlyingGfxDevice().HasGPUFencePassed(fence);
}

void ReleaseGPUFenceOnDevice(GfxGPUFence fence)
{
    GetUnderlyingGfxDevice().ReleaseGPUFence(fence);
}

// ---------------------------------------------------------------- vertex declarations, draws

VertexDeclaration* GfxDevice::GetRecentVertexDeclaration(const ChannelInfoArray& channels, int cacheIndex)
{
    RecentVertexDeclCache& cache = m_RecentVertexDecls[cacheIndex];
    int freeSlotPosition = -1;
    for (int i = 0; i < 4; ++i)
    {
        const uint8_t s = cache.order[i];
        if (s == 0xFF)
        {
            freeSlotPosition = i;
            break;
        }
        if (cache.keys[s] == channels)
        {
            for (int k = i; k > 0; --k)
                cache.order[k] = cache.order[k - 1];
            cache.order[0] = s;
            return cache.declarations[s];
        }
    }
    const uint8_t s = freeSlotPosition >= 0 ? uint8_t(freeSlotPosition) : cache.order[3];
    cache.keys[s] = channels;
    cache.declarations[s] = GetVertexDeclaration(channels);
    cache.order[3] = cache.order[2];
    cache.order[2] = cache.order[1];
    cache.order[1] = cache.order[0];
    cache.order[0] = s;
    return cache.declarations[s];
}

void GfxDevice::DrawBuffersWithIndexStride(GfxBuffer* indexBuffer, const VertexStreamSource* vertexStreams,
                                           int streamCount, const DrawBuffersRange* ranges, int rangeCount,
                                           VertexDeclaration* vertexDecl)
{
    const uint32_t stride = indexBuffer != nullptr ? indexBuffer->GetStride() : 2;
    DrawBuffers(indexBuffer, stride == 0 ? 2 : stride, vertexStreams, streamCount, ranges, rangeCount, vertexDecl);
}

// ---------------------------------------------------------------- stereo entry points

void GfxDevice::SetStereoEyeIndex(int eye)
{
    m_BuiltinParamValues.vectors[kShaderVecStereoEyeIndex].x = eye != 0 ? 1.0f : 0.0f;
    m_StereoEyeIndex = eye;
    SetBuiltinDirty();
    m_StateDirty = true;
}

bool GfxDevice::ShouldDrawStereoEye(int currentEye, int eyeMask, bool secondPass) const
{
    if (m_SinglePassStereoMode != 1)
        return true;
    const int eyeBit = currentEye == 1 ? 2 : 1;
    const int otherBit = currentEye == 1 ? 1 : 2;
    return (eyeMask & (secondPass ? otherBit : eyeBit)) != 0;
}

void GfxDevice::UpdateStereoViewProjection(int eye)
{
    m_Stereo.UpdateStereoViewProjection(eye, false);
}

void GfxDevice::SetStereoMatrix(int eye, int kind, const Matrix4x4f& matrix)
{
    if (m_Stereo.StoreStereoMatrix(eye, kind, matrix))
        m_Stereo.UploadStereoMatrix(eye, kind, matrix);
}

void GfxDevice::GetStereoMatrix(int eye, int kind, Matrix4x4f& out) const
{
    m_Stereo.GetStereoMatrix(eye, kind, out);
}

void GfxDevice::SetStereoViewport(int eye, const RectInt& rect)
{
    m_Stereo.SetStereoViewport(eye, rect, false);
}

void GfxDevice::SetStereoScissorRects(const RectInt rects[2])
{
    m_Stereo.SetStereoScissorRects(rects);
}

void GfxDevice::SetStereoEyeMask(int mask)
{
    m_StereoActiveEyeMask = mask;
    m_StateDirty = true;
}

void GfxDevice::SaveStereoConstants()
{
    m_Stereo.SaveStereoConstants();
}

void GfxDevice::RestoreStereoConstants()
{
    m_Stereo.RestoreStereoConstants();
}

RectInt GfxDevice::GetStereoViewport(int eye) const
{
    return m_Stereo.GetStereoViewport(eye);
}

void GfxDevice::SetMonoMatricesToBothEyes(bool enable)
{
    m_Stereo.SetMonoMatricesToBothEyes(enable);
}

// ---------------------------------------------------------------- free helpers

void FlipRectInSurface(const RenderSurfaceBase* surface, int& x, int& y, int& width, int& height)
{
    (void)x, (void)width;
    if (surface == nullptr || !(surface->backBuffer || (surface->flags & kSurfaceFlipInSurface) != 0))
        return;
    const int d = surface->height - y;
    const int a = d - height;
    const int newY = std::max(0, std::min(a, d));
    height = std::max(0, std::max(a, d) - newY);
    y = newY;
}

RectInt FitRectKeepAspect(int sourceWidth, int sourceHeight, int destWidth, int destHeight)
{
    RectInt r;
    if (sourceWidth == 0 || sourceHeight == 0)
        return r;
    const int64_t e = int64_t(destHeight) * sourceWidth;
    const int64_t f = int64_t(destWidth) * sourceHeight;
    if (e >= f)
    {
        r.width = destWidth;
        r.height = int(f / sourceWidth);
    }
    else
    {
        r.width = int(e / sourceHeight);
        r.height = destHeight;
    }
    r.x = (destWidth - r.width) / 2;
    r.y = (destHeight - r.height) / 2;
    return r;
}

void GfxThreadableDevice::SetShadersMainThread(const GfxShaderStages& stages)
{
    (void)stages;
    LOG_ERROR("Don't call SetShadersMainThread on threadable device! Use GraphicsHelper instead");
}
