#include "Runtime/GfxDevice/RecordingGfxDevice.h"

#include <cstdlib>
#include <cstring>

#include "Runtime/Graphics/DynamicVBO.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Math/ColorRGBAf.h"

namespace
{
// A buffer with its bytes after the record.
struct RecordingBuffer : GfxBuffer
{
    explicit RecordingBuffer(const GfxBufferDesc& desc) : GfxBuffer(desc), bytes(size_t(desc.size)) {}
    std::vector<uint8_t> bytes;
};

struct RecordingDeclaration : VertexDeclaration
{
    explicit RecordingDeclaration(const ChannelInfoArray& channels) : VertexDeclaration(channels), info(channels) {}
    ChannelInfoArray info;
};

// Plain memory per chunk, kept until the chunk is released.
class RecordingDynamicVBO : public DynamicVBO
{
public:
    explicit RecordingDynamicVBO(RecordingGfxDevice& device) : m_Device(device) {}
    bool GetChunk(uint32_t stride, uint32_t vertexCapacity, uint32_t mode, uint32_t indexCapacity,
                  GfxPrimitiveType topology, DynamicVBOChunkHandle* outChunk) override
    {
        (void)mode;
        m_Vertices.assign(size_t(stride) * vertexCapacity, 0);
        m_Indices.assign(size_t(indexCapacity) * 2, 0);
        outChunk->vertexData = m_Vertices.empty() ? nullptr : m_Vertices.data();
        outChunk->indexData = m_Indices.empty() ? nullptr : m_Indices.data();
        outChunk->vertexStride = stride;
        outChunk->vertexCapacity = vertexCapacity;
        outChunk->indexCapacity = indexCapacity;
        outChunk->topology = topology;
        m_Device.events.push_back({"DynamicVBO::GetChunk", {stride, vertexCapacity, indexCapacity}});
        return true;
    }
    void ReleaseChunk(DynamicVBOChunkHandle& chunk, uint32_t vertexCount, uint32_t indexCount) override
    {
        (void)chunk;
        // The last vertex byte and index tell whether the bytes arrived.
        const int64_t lastByte = vertexCount != 0 && size_t(vertexCount) * chunk.vertexStride <= m_Vertices.size()
                                     ? m_Vertices[size_t(vertexCount) * chunk.vertexStride - 1]
                                     : -1;
        int64_t lastIndex = -1;
        if (indexCount != 0 && size_t(indexCount) * 2 <= m_Indices.size())
        {
            uint16_t index;
            std::memcpy(&index, &m_Indices[size_t(indexCount) * 2 - 2], 2);
            lastIndex = index;
        }
        m_Device.events.push_back({"DynamicVBO::ReleaseChunk", {vertexCount, indexCount, lastByte, lastIndex}});
    }
    void DrawChunk(const DynamicVBOChunkHandle& chunk, VertexDeclaration* vertexDecl, uint32_t vertexCount,
                   uint32_t indexCount) override
    {
        (void)chunk, (void)vertexDecl;
        m_Device.events.push_back({"DynamicVBO::DrawChunk", {vertexCount, indexCount}});
    }
    void OnFrameEnd(uint32_t frameNumber) override { m_Device.events.push_back({"DynamicVBO::OnFrameEnd", {frameNumber}}); }

private:
    RecordingGfxDevice& m_Device;
    std::vector<uint8_t> m_Vertices;
    std::vector<uint8_t> m_Indices;
};

template<typename Device, typename Desc>
Device* Intern(std::vector<Device*>& list, const Desc& desc)
{
    for (Device* d : list)
        if (std::memcmp(&d->sourceState, &desc, sizeof(Desc)) == 0)
            return d;
    Device* d = new Device;
    std::memset(static_cast<void*>(d), 0, sizeof(Device));
    d->sourceState = desc;
    list.push_back(d);
    return d;
}
} // namespace

class RecordingGfxDevice::Declarations : public VertexDeclarationCache
{
public:
    Declarations() : VertexDeclarationCache(false) {}
    ~Declarations() override
    {
        for (VertexDeclaration* d : made)
            delete d;
    }
    VertexDeclaration* CreateDeclaration(const ChannelInfoArray& channels) override
    {
        made.push_back(new RecordingDeclaration(channels));
        return made.back();
    }
    void DestroyDeclaration(VertexDeclaration* declaration) override { delete declaration; }
    std::vector<VertexDeclaration*> made;
};

RecordingGfxDevice::RecordingGfxDevice(GfxDeviceRenderer renderer)
    : GfxThreadableDevice(kMemGfxDevice), m_Declarations(new Declarations)
{
    m_Renderer = renderer;
    m_BackBufferColor = AllocRenderSurface(true);
    m_BackBufferColor->backBuffer = true;
    m_BackBufferColor->width = 640;
    m_BackBufferColor->height = 480;
    m_BackBufferDepth = AllocRenderSurface(false);
    m_BackBufferDepth->backBuffer = true;
    m_BackBufferDepth->width = 640;
    m_BackBufferDepth->height = 480;
    m_ActiveColor[0] = m_BackBufferColor;
    m_ActiveDepth = m_BackBufferDepth;
    m_ActiveColorCount = 1;
}

RecordingGfxDevice::~RecordingGfxDevice()
{
    ReleaseDeviceBuffers();
    DeleteDynamicVBO();
    EndGeometryJobFrame();
    DeallocRenderSurface(m_BackBufferColor);
    DeallocRenderSurface(m_BackBufferDepth);
    for (DeviceBlendState* s : m_BlendStates)
        delete s;
    for (DeviceDepthState* s : m_DepthStates)
        delete s;
    for (DeviceStencilState* s : m_StencilStates)
        delete s;
    for (DeviceRasterState* s : m_RasterStates)
        delete s;
    delete m_Declarations;
}

void RecordingGfxDevice::Record(const char* name, std::initializer_list<int64_t> args)
{
    events.push_back(Event{name, std::vector<int64_t>(args)});
}

std::vector<RecordingGfxDevice::Event> RecordingGfxDevice::Events(const std::string& name) const
{
    std::vector<Event> out;
    for (const Event& e : events)
        if (e.name == name)
            out.push_back(e);
    return out;
}

size_t RecordingGfxDevice::Count(const std::string& name) const
{
    size_t n = 0;
    for (const Event& e : events)
        n += e.name == name;
    return n;
}

uint8_t* RecordingGfxDevice::BufferData(GfxBuffer* buffer)
{
    return static_cast<RecordingBuffer*>(buffer)->bytes.data();
}

void RecordingGfxDevice::Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, uint32_t stencil)
{
    Record("Clear", {clearFlags, int64_t(color.r * 1000), int64_t(color.g * 1000), int64_t(color.b * 1000),
                     int64_t(color.a * 1000), int64_t(depth * 1000), stencil});
}

DeviceBlendState* RecordingGfxDevice::CreateBlendState(const GfxBlendState& state)
{
    return Intern(m_BlendStates, state);
}
DeviceDepthState* RecordingGfxDevice::CreateDepthState(const GfxDepthState& state)
{
    return Intern(m_DepthStates, state);
}
DeviceStencilState* RecordingGfxDevice::CreateStencilState(const GfxStencilState& state)
{
    return Intern(m_StencilStates, state);
}
DeviceRasterState* RecordingGfxDevice::CreateRasterState(const GfxRasterState& state)
{
    return Intern(m_RasterStates, state);
}
void RecordingGfxDevice::SetBlendState(const DeviceBlendState* state)
{
    Record("SetBlendState", {int64_t(intptr_t(state))});
}
void RecordingGfxDevice::SetRasterState(const DeviceRasterState* state)
{
    Record("SetRasterState", {int64_t(intptr_t(state))});
}
void RecordingGfxDevice::SetDepthState(const DeviceDepthState* state)
{
    Record("SetDepthState", {int64_t(intptr_t(state))});
}
void RecordingGfxDevice::SetStencilState(const DeviceStencilState* state, int stencilRef)
{
    Record("SetStencilState", {int64_t(intptr_t(state)), stencilRef});
}
void RecordingGfxDevice::SetUserBackfaceMode(bool enable)
{
    if (enable == m_UserBackfaceMode)
        return;
    m_UserBackfaceMode = enable;
    m_StateDirty = true;
    Record("SetUserBackfaceMode", {enable});
}
void RecordingGfxDevice::SetForceCullMode(int cullMode)
{
    if (cullMode == m_ForcedCullMode)
        return;
    m_ForcedCullMode = cullMode;
    m_StateDirty = true;
    Record("SetForceCullMode", {cullMode});
}
void RecordingGfxDevice::SetBackfaceMode(bool backface)
{
    m_BackfaceMode = backface;
    Record("SetBackfaceMode", {backface});
}
void RecordingGfxDevice::SetViewport(const RectInt& r)
{
    m_Viewport = r;
    Record("SetViewport", {r.x, r.y, r.width, r.height});
}
void RecordingGfxDevice::SetScissorRect(const RectInt& r)
{
    m_Scissor = r;
    m_ScissorEnabled = true;
    Record("SetScissorRect", {r.x, r.y, r.width, r.height});
}
void RecordingGfxDevice::SetTextures(ShaderType stage, int count, const GfxTextureParam* textures)
{
    Event e{"SetTextures", {stage, count}};
    for (int i = 0; i < count; ++i)
        e.args.push_back(textures[i].textureID.m_ID);
    events.push_back(e);
}
void RecordingGfxDevice::SetTextureDescriptors(ShaderType stage, int count, const GfxSamplerParam* samplers)
{
    (void)samplers;
    Record("SetTextureDescriptors", {stage, count});
}
void RecordingGfxDevice::SetTextureParams(TextureID texture, const GfxTextureSamplerSettings& settings)
{
    Record("SetTextureParams", {texture.m_ID, settings.filterMode, settings.wrapU, settings.wrapV, settings.wrapW,
                                settings.anisoLevel, settings.dimension});
}
void RecordingGfxDevice::SetShaderPropertiesCopied(const ShaderPropertySheet& properties)
{
    lastProperties.m_Names = properties.m_Names;
    lastProperties.m_Descriptors = properties.m_Descriptors;
    lastProperties.m_Values = properties.m_Values;
    std::memcpy(lastProperties.m_Offsets, properties.m_Offsets, sizeof(properties.m_Offsets));
    Record("SetShaderPropertiesCopied", {int64_t(properties.m_Names.size())});
}
void RecordingGfxDevice::SetShadersThreadable(const GfxShaderStages& stages)
{
    for (int s = 0; s < kShaderStageCount; ++s)
    {
        m_ActiveStages[s + 1] = stages.programs[s];
        const uint8_t* values = stages.values[s];
        stageValues[s].assign(values, values != nullptr ? values + stages.valueSizes[s] : values);
    }
    Record("SetShadersThreadable");
}
void RecordingGfxDevice::DestroySubProgram(SubProgram* subProgram)
{
    Record("DestroySubProgram", {int64_t(intptr_t(subProgram))});
}
void RecordingGfxDevice::UpdateConstantBuffer(int id, const void* data, int size)
{
    Event e{"UpdateConstantBuffer", {id, size}};
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    for (int i = 0; i < size; ++i)
        e.args.push_back(bytes[i]);
    events.push_back(e);
}
void RecordingGfxDevice::SetStereoConstantBufferSubstitution(int leftNameID, int rightNameID, int replacedNameID,
                                                             int size)
{
    Record("SetStereoConstantBufferSubstitution", {leftNameID, rightNameID, replacedNameID, size});
}
GfxBuffer* RecordingGfxDevice::CreateBuffer(const GfxBufferDesc& desc)
{
    Record("CreateBuffer", {int64_t(desc.size), desc.target, desc.mode, desc.stride});
    return new RecordingBuffer(desc);
}
void RecordingGfxDevice::UpdateBuffer(GfxBuffer* buffer, const void* data, uint32_t flags)
{
    RecordingBuffer* b = static_cast<RecordingBuffer*>(buffer);
    if (data != nullptr && !b->bytes.empty())
        std::memcpy(b->bytes.data(), data, b->bytes.size());
    LinkBuffer(buffer);
    Record("UpdateBuffer", {int64_t(buffer->GetSize()), flags});
}
void RecordingGfxDevice::UpdateBufferRanges(GfxBuffer* buffer, const void* data, uint32_t flags)
{
    (void)data;
    Record("UpdateBufferRanges", {int64_t(buffer->GetSize()), flags});
}
void* RecordingGfxDevice::BeginBufferWrite(GfxBuffer* buffer, uint64_t offset, uint64_t size)
{
    Record("BeginBufferWrite", {int64_t(offset), int64_t(size)});
    RecordingBuffer* b = static_cast<RecordingBuffer*>(buffer);
    if (failBufferWrites || offset + size > b->bytes.size())
        return nullptr;
    return b->bytes.data() + offset;
}
void RecordingGfxDevice::EndBufferWrite(GfxBuffer* buffer, uint64_t bytesWritten)
{
    (void)buffer;
    Record("EndBufferWrite", {int64_t(bytesWritten)});
}
void RecordingGfxDevice::DeleteBuffer(GfxBuffer* buffer)
{
    Record("DeleteBuffer", {int64_t(buffer->GetSize())});
    UnlinkBuffer(buffer);
    delete static_cast<RecordingBuffer*>(buffer);
}
VertexDeclaration* RecordingGfxDevice::GetVertexDeclaration(const ChannelInfoArray& channels)
{
    Record("GetVertexDeclaration");
    return m_Declarations->FindOrCreateDeclaration(channels);
}
void RecordingGfxDevice::DrawBuffers(GfxBuffer* indexBuffer, uint32_t indexStride,
                                     const VertexStreamSource* vertexStreams, int streamCount,
                                     const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration* vertexDecl)
{
    (void)vertexStreams, (void)vertexDecl;
    BeforeDrawCall();
    m_Stereo.BeforeStereoDraw();
    m_Stereo.StereoDraw(ranges);
    m_Stereo.AfterStereoDraw();
    Record("DrawBuffers", {int64_t(intptr_t(indexBuffer)), indexStride, streamCount, rangeCount});
    ++m_FrameStats.drawCalls;
}
void RecordingGfxDevice::DrawBuffersIndirect(GfxBuffer* indexBuffer, const VertexStreamSource* vertexStreams,
                                             int streamCount, VertexDeclaration* vertexDecl,
                                             GfxPrimitiveType topology, uint32_t argsBufferID, uint32_t argsOffset)
{
    (void)indexBuffer, (void)vertexStreams, (void)vertexDecl;
    Record("DrawBuffersIndirect", {streamCount, topology, argsBufferID, argsOffset});
}
void RecordingGfxDevice::SetComputeBufferData(GfxBuffer* buffer, const void* data, size_t size, size_t offset)
{
    RecordingBuffer* b = static_cast<RecordingBuffer*>(buffer);
    if (offset + size <= b->bytes.size())
        std::memcpy(b->bytes.data() + offset, data, size);
    Record("SetComputeBufferData", {int64_t(size), int64_t(offset)});
}
void RecordingGfxDevice::ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination)
{
    Record("ResolveColorSurface", {int64_t(intptr_t(source)), int64_t(intptr_t(destination))});
}
void RecordingGfxDevice::ResolveDepthIntoTexture(RenderSurfaceHandle source, RenderSurfaceHandle destination)
{
    Record("ResolveDepthIntoTexture", {int64_t(intptr_t(source)), int64_t(intptr_t(destination))});
}
void RecordingGfxDevice::DiscardContents(RenderSurfaceHandle& surface)
{
    Record("DiscardContents", {int64_t(intptr_t(surface))});
}
RenderSurfaceHandle RecordingGfxDevice::GetActiveRenderColorSurface(int index) const
{
    return index >= 0 && index < kMaxSupportedRenderTargets ? m_ActiveColor[index] : nullptr;
}
size_t RecordingGfxDevice::GetRenderSurfaceSize(bool colorSurface) const
{
    (void)colorSurface;
    return 64;
}
bool RecordingGfxDevice::CreateColorRenderSurfacePlatform(RenderSurfaceHandle surface, uint32_t format)
{
    Record("CreateColorRenderSurfacePlatform", {int64_t(intptr_t(surface)), format});
    return !failSurfaceCreation;
}
bool RecordingGfxDevice::CreateDepthRenderSurfacePlatform(RenderSurfaceHandle surface, uint32_t depthFormat)
{
    Record("CreateDepthRenderSurfacePlatform", {int64_t(intptr_t(surface)), depthFormat});
    return !failSurfaceCreation;
}
void RecordingGfxDevice::SetRenderSurfaceTextureSettings(RenderSurfaceHandle surface, int a, int b, bool flag,
                                                         float f)
{
    // The float in thousandths.
    Record("SetRenderSurfaceTextureSettings", {int64_t(intptr_t(surface)), a, b, flag ? 1 : 0, int64_t(f * 1000.0f)});
}
void RecordingGfxDevice::SetRenderSurfaceOption4(RenderSurfaceHandle surface, int a, int b, int c, int d)
{
    Record("SetRenderSurfaceOption4", {int64_t(intptr_t(surface)), a, b, c, d});
}
void RecordingGfxDevice::SetRenderSurfaceUsage(RenderSurfaceHandle surface, uint32_t usage)
{
    Record("SetRenderSurfaceUsage", {int64_t(intptr_t(surface)), usage});
}
void RecordingGfxDevice::DestroyRenderSurfacePlatform(RenderSurfaceHandle surface)
{
    Record("DestroyRenderSurfacePlatform", {int64_t(intptr_t(surface))});
}
void RecordingGfxDevice::UploadTexture2D(TextureID texture, int dimension, const uint8_t* data, int dataSize,
                                         int width, int height, uint32_t format, int mipCount, uint32_t uploadFlags,
                                         int colorSpace)
{
    (void)data, (void)uploadFlags, (void)colorSpace;
    Record("UploadTexture2D", {texture.m_ID, dimension, dataSize, width, height, format, mipCount});
}
void RecordingGfxDevice::UploadTextureSubData2D(TextureID texture, const uint8_t* data, int dataSize, int mipLevel,
                                                int x, int y, int width, int height, uint32_t format, int colorSpace)
{
    (void)data, (void)colorSpace;
    Record("UploadTextureSubData2D", {texture.m_ID, dataSize, mipLevel, x, y, width, height, format});
}
void RecordingGfxDevice::UploadTextureCube(TextureID texture, const uint8_t* data, int dataSize, int faceDataSize,
                                           int size, uint32_t format, int mipCount, uint32_t uploadFlags,
                                           int colorSpace)
{
    (void)data, (void)uploadFlags, (void)colorSpace;
    Record("UploadTextureCube", {texture.m_ID, dataSize, faceDataSize, size, format, mipCount});
}
void RecordingGfxDevice::UploadTexture3D(TextureID texture, const uint8_t* data, int dataSize, int width, int height,
                                         int depth, uint32_t format, int mipCount, uint32_t uploadFlags)
{
    (void)data, (void)uploadFlags;
    Record("UploadTexture3D", {texture.m_ID, dataSize, width, height, depth, format, mipCount});
}
void RecordingGfxDevice::UploadTexture2DArray(TextureID texture, const uint8_t* data, size_t sliceSize, int width,
                                              int height, int depth, uint32_t format, int mipCount,
                                              uint32_t uploadFlags)
{
    (void)data, (void)uploadFlags;
    Record("UploadTexture2DArray", {texture.m_ID, int64_t(sliceSize), width, height, depth, format, mipCount});
}
void RecordingGfxDevice::UploadTextureCubeArray(TextureID texture, const uint8_t* data, size_t faceSize, int width,
                                                int count, uint32_t format, int mipCount, uint32_t uploadFlags)
{
    (void)data, (void)uploadFlags;
    Record("UploadTextureCubeArray", {texture.m_ID, int64_t(faceSize), width, count, format, mipCount});
}
void RecordingGfxDevice::DeleteTexture(TextureID texture)
{
    Record("DeleteTexture", {texture.m_ID});
}
void RecordingGfxDevice::BeginFrame()
{
    m_InsideFrame = true;
    m_StateDirty = true;
    Record("BeginFrame");
}
void RecordingGfxDevice::EndFrame()
{
    m_InsideFrame = false;
    Record("EndFrame");
}
void RecordingGfxDevice::PresentFrame()
{
    Record("PresentFrame");
}
void RecordingGfxDevice::FinishRendering()
{
    Record("FinishRendering");
}
bool RecordingGfxDevice::CaptureScreenshot(int x, int y, int width, int height, uint8_t* rgba32)
{
    if (rgba32 != nullptr && width > 0 && height > 0)
        std::memset(rgba32, 0, size_t(width) * size_t(height) * 4);
    Record("CaptureScreenshot", {x, y, width, height});
    return true;
}
bool RecordingGfxDevice::ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX,
                                       int destY)
{
    Record("ReadbackImage", {left, bottom, width, height, destX, destY});
    if (!readbackSucceeds)
        return false;
    for (int y = 0; y < image.height; ++y)
        std::memset(image.Row(y), readbackByte, size_t(image.rowBytes));
    return true;
}
void RecordingGfxDevice::GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int x, int y,
                                               int width, int height)
{
    (void)color, (void)depth;
    Record("GrabIntoRenderTexture", {x, y, width, height});
}
void RecordingGfxDevice::BeforeDrawCall()
{
    m_StateDirty = false;
}
bool RecordingGfxDevice::ShouldSkipFrameEndHook(int argument)
{
    (void)argument;
    return skipFrameEndHook;
}
DynamicVBO* RecordingGfxDevice::CreateDynamicVBO()
{
    Record("CreateDynamicVBO");
    return new RecordingDynamicVBO(*this);
}
void RecordingGfxDevice::SetRenderTargets(const GfxRenderTargetSetup& setup)
{
    m_LastSetup = setup;
    m_ActiveColorCount = setup.colorCount;
    for (int i = 0; i < kMaxSupportedRenderTargets; ++i)
        m_ActiveColor[i] = i < setup.colorCount ? setup.color[i] : nullptr;
    m_ActiveDepth = setup.depth;
    Event e{"SetRenderTargets", {setup.colorCount, setup.mipLevel, setup.cubemapFace, setup.depthSlice, setup.flags}};
    for (int i = 0; i < setup.colorCount; ++i)
    {
        e.args.push_back(setup.colorLoadAction[i]);
        e.args.push_back(setup.colorStoreAction[i]);
    }
    e.args.push_back(setup.depthLoadAction);
    e.args.push_back(setup.depthStoreAction);
    events.push_back(e);
}
