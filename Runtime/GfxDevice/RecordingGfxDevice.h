#pragma once
// A device behind the interface that draws nothing and records what it is
// asked to do, so callers' paths run in tests without a GPU. Buffers are
// plain memory, surfaces plain records, state objects interned by value.
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

class RecordingGfxDevice : public GfxThreadableDevice
{
public:
    struct Event
    {
        std::string name; // operation name as declared
        std::vector<int64_t> args;
    };

    explicit RecordingGfxDevice(GfxDeviceRenderer renderer = kGfxRendererNull);
    ~RecordingGfxDevice() override;

    std::vector<Event> events;
    // Events with this name, in order.
    std::vector<Event> Events(const std::string& name) const;
    size_t Count(const std::string& name) const;
    void ClearEvents() { events.clear(); }

    // Switches for failure paths.
    bool failSurfaceCreation = false;
    bool failBufferWrites = false;
    // Readbacks fail unless set; then they fill the image with this byte.
    bool readbackSucceeds = false;
    uint8_t readbackByte = 0;

    void Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, uint32_t stencil) override;
    DeviceBlendState* CreateBlendState(const GfxBlendState& state) override;
    DeviceDepthState* CreateDepthState(const GfxDepthState& state) override;
    DeviceStencilState* CreateStencilState(const GfxStencilState& state) override;
    DeviceRasterState* CreateRasterState(const GfxRasterState& state) override;
    void SetBlendState(const DeviceBlendState* state) override;
    void SetRasterState(const DeviceRasterState* state) override;
    void SetDepthState(const DeviceDepthState* state) override;
    void SetStencilState(const DeviceStencilState* state, int stencilRef) override;
    void SetSRGBWrite(bool enable) override { m_SRGBWrite = enable; }
    bool GetSRGBWrite() override { return m_SRGBWrite; }
    void SetUserBackfaceMode(bool enable) override;
    void SetForceCullMode(int cullMode) override;
    void SetWireframe(bool wire) override { m_Wireframe = wire; }
    bool GetWireframe() const override { return m_Wireframe; }
    void SetBackfaceMode(bool backface) override;
    void SetViewport(const RectInt& rect) override;
    RectInt GetViewport() const override { return m_Viewport; }
    void SetScissorRect(const RectInt& rect) override;
    void DisableScissor() override { m_ScissorEnabled = false; }
    bool IsScissorEnabled() const override { return m_ScissorEnabled; }
    RectInt GetScissorRect() const override { return m_Scissor; }
    void SetTextures(ShaderType stage, int count, const GfxTextureParam* textures) override;
    void SetTextureDescriptors(ShaderType stage, int count, const GfxSamplerParam* samplers) override;
    void SetTextureParams(TextureID texture, const GfxTextureSamplerSettings& settings) override;
    void SetShaderPropertiesCopied(const ShaderPropertySheet& properties) override;
    void SetShadersThreadable(const GfxShaderStages& stages) override;
    bool IsShaderActive(ShaderType stage) const override { return m_ActiveStages[stage] != nullptr; }
    void DestroySubProgram(SubProgram* subProgram) override;
    void UpdateConstantBuffer(int id, const void* data, int size) override;
    void SetStereoConstantBufferSubstitution(int leftNameID, int rightNameID, int replacedNameID, int size) override;
    GfxBuffer* CreateBuffer(const GfxBufferDesc& desc) override;
    void UpdateBuffer(GfxBuffer* buffer, const void* data, uint32_t flags) override;
    void UpdateBufferRanges(GfxBuffer* buffer, const void* data, uint32_t flags) override;
    void* BeginBufferWrite(GfxBuffer* buffer, uint64_t offset, uint64_t size) override;
    void EndBufferWrite(GfxBuffer* buffer, uint64_t bytesWritten) override;
    void DeleteBuffer(GfxBuffer* buffer) override;
    VertexDeclaration* GetVertexDeclaration(const ChannelInfoArray& channels) override;
    void DrawBuffers(GfxBuffer* indexBuffer, uint32_t indexStride, const VertexStreamSource* vertexStreams,
                     int streamCount, const DrawBuffersRange* ranges, int rangeCount,
                     VertexDeclaration* vertexDecl) override;
    void DrawBuffersIndirect(GfxBuffer* indexBuffer, const VertexStreamSource* vertexStreams, int streamCount,
                             VertexDeclaration* vertexDecl, GfxPrimitiveType topology, uint32_t argsBufferID,
                             uint32_t argsOffset) override;
    void SetComputeBufferData(GfxBuffer* buffer, const void* data, size_t size, size_t offset) override;
    void ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination) override;
    void ResolveDepthIntoTexture(RenderSurfaceHandle source, RenderSurfaceHandle destination) override;
    void DiscardContents(RenderSurfaceHandle& surface) override;
    RenderSurfaceHandle GetActiveRenderColorSurface(int index) const override;
    RenderSurfaceHandle GetActiveRenderDepthSurface() const override { return m_ActiveDepth; }
    int GetActiveRenderTargetCount() const override { return m_ActiveColorCount; }
    size_t GetRenderSurfaceSize(bool colorSurface) const override;
    bool CreateColorRenderSurfacePlatform(RenderSurfaceHandle surface, uint32_t format) override;
    bool CreateDepthRenderSurfacePlatform(RenderSurfaceHandle surface, uint32_t depthFormat) override;
    void DestroyRenderSurfacePlatform(RenderSurfaceHandle surface) override;
    void SetRenderSurfaceTextureSettings(RenderSurfaceHandle surface, int a, int b, bool flag, float f) override;
    void SetRenderSurfaceOption4(RenderSurfaceHandle surface, int a, int b, int c, int d) override;
    void SetRenderSurfaceUsage(RenderSurfaceHandle surface, uint32_t usage) override;
    void UploadTexture2D(TextureID texture, int dimension, const uint8_t* data, int dataSize, int width, int height,
                         uint32_t format, int mipCount, uint32_t uploadFlags, int colorSpace) override;
    void UploadTextureSubData2D(TextureID texture, const uint8_t* data, int dataSize, int mipLevel, int x, int y,
                                int width, int height, uint32_t format, int colorSpace) override;
    void UploadTextureCube(TextureID texture, const uint8_t* data, int dataSize, int faceDataSize, int size,
                           uint32_t format, int mipCount, uint32_t uploadFlags, int colorSpace) override;
    void UploadTexture3D(TextureID texture, const uint8_t* data, int dataSize, int width, int height, int depth,
                         uint32_t format, int mipCount, uint32_t uploadFlags) override;
    void UploadTexture2DArray(TextureID texture, const uint8_t* data, size_t sliceSize, int width, int height,
                              int depth, uint32_t format, int mipCount, uint32_t uploadFlags) override;
    void UploadTextureCubeArray(TextureID texture, const uint8_t* data, size_t faceSize, int width, int count,
                                uint32_t format, int mipCount, uint32_t uploadFlags) override;
    void DeleteTexture(TextureID texture) override;
    bool IsReadyToRender() const override { return true; }
    void BeginFrame() override;
    void EndFrame() override;
    void PresentFrame() override;
    void FinishRendering() override;
    bool CaptureScreenshot(int x, int y, int width, int height, uint8_t* rgba32) override;
    bool ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX,
                       int destY) override;
    void GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int x, int y, int width,
                               int height) override;
    void BeforeDrawCall() override;
    bool ShouldSkipFrameEndHook(int argument) override;
    DynamicVBO* CreateDynamicVBO() override;
    void SetRenderTargets(const GfxRenderTargetSetup& setup) override;

    // What the last SetShadersThreadable and SetShaderPropertiesCopied received.
    std::vector<uint8_t> stageValues[kShaderStageCount];
    ShaderPropertySheet lastProperties;
    // Frame-end hook runs when this is false (the base skips it).
    bool skipFrameEndHook = true;
    const GfxRenderTargetSetup& GetLastRenderTargetSetup() const { return m_LastSetup; }
    // Bytes of a buffer made by CreateBuffer.
    static uint8_t* BufferData(GfxBuffer* buffer);

private:
    void Record(const char* name, std::initializer_list<int64_t> args = {});

    bool m_SRGBWrite = false;
    bool m_Wireframe = false;
    bool m_ScissorEnabled = false;
    bool m_BackfaceMode = false;
    RectInt m_Viewport;
    RectInt m_Scissor;
    const void* m_ActiveStages[kShaderTypeCount] = {};
    RenderSurfaceHandle m_ActiveColor[kMaxSupportedRenderTargets] = {};
    RenderSurfaceHandle m_ActiveDepth = nullptr;
    int m_ActiveColorCount = 0;
    GfxRenderTargetSetup m_LastSetup;
    std::vector<DeviceBlendState*> m_BlendStates;
    std::vector<DeviceDepthState*> m_DepthStates;
    std::vector<DeviceStencilState*> m_StencilStates;
    std::vector<DeviceRasterState*> m_RasterStates;
    class Declarations;
    Declarations* m_Declarations;
};
