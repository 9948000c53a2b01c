#pragma once

// The OpenGL ES implementation of the graphics device. One thread at a time
// uses it; every GL call goes through its GL layer (`api`).

#include <cstdint>
#include <map>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/DeviceStateGLES.h"
#include "Runtime/GfxDevice/opengles/GLBlitHelper.h"
#include "Runtime/GfxDevice/opengles/GLDispatch.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLESCreate.h"

class BufferGLES;
class DataBufferGLES;
class GLContextTable;
struct ComputeUniformDesc;
class FramebufferManagerGLES;
class GlslGpuProgramGLES;
class VertexDeclarationCacheGLES;
struct RenderSurfaceGLES;
struct TextureGLES;

// Makes a GL program current for drawing (device-internal; the programs and
// the blit helper use it too): patch vertices with tessellation, the clip
// distances, and the built-in matrices marked for upload.
void UseProgramGLES(DeviceStateGLES& state, GLuint program, bool usesTessellation, uint32_t patchVertices,
                    uint32_t clipDistanceMask);

// Primitives a draw of n vertices or indices makes (frame statistics);
// never negative.
uint32_t CountPrimitivesGLES(uint32_t topology, uint32_t n);

// Renderer code to context level: 8 ES 2.0, 11 ES 3 (by the shell's API), 17
// desktop core, anything else 0.
uint32_t ContextLevelForRenderer(int renderer, int shellAPI);

class GfxDeviceGLES : public GfxThreadableDevice, public ISinglePassStereoImpl
{
public:
    explicit GfxDeviceGLES(MemLabelId label);
    ~GfxDeviceGLES() override;
    // False when the platform has no context to render with.
    bool Init(uint32_t level);

    // ---- lifetime and state
    void InvalidateState() override;
    void BeginPluginEvent() override;
    void EndPluginEvent() override;
    int GetBackendLevel() const override;
    void Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, uint32_t stencil) override;

    // ---- render state objects
    DeviceBlendState* CreateBlendState(const GfxBlendState& state) override;
    DeviceDepthState* CreateDepthState(const GfxDepthState& state) override;
    DeviceStencilState* CreateStencilState(const GfxStencilState& state) override;
    DeviceRasterState* CreateRasterState(const GfxRasterState& state) override;
    void SetBlendState(const DeviceBlendState* state) override;
    void SetRasterState(const DeviceRasterState* state) override;
    void SetDepthState(const DeviceDepthState* state) override;
    void SetStencilState(const DeviceStencilState* state, int stencilRef) override;
    void SetSRGBWrite(bool enable) override;
    bool GetSRGBWrite() override;
    void SetUserBackfaceMode(bool enable) override;
    void SetForceCullMode(int cullMode) override;
    void SetWireframe(bool wire) override;
    bool GetWireframe() const override;
    void SetGlobalDepthBias(float bias, float slopeBias) override;

    // ---- winding, viewport, scissor, textures
    void SetBackfaceMode(bool backface) override;
    void SetViewport(const RectInt& rect) override;
    RectInt GetViewport() const override;
    void SetScissorRect(const RectInt& rect) override;
    void DisableScissor() override;
    bool IsScissorEnabled() const override;
    RectInt GetScissorRect() const override;
    void SetTextures(ShaderType stage, int count, const GfxTextureParam* textures) override;
    void SetTextureParams(TextureID texture, const GfxTextureSamplerSettings& settings) override;
    void SetShaderPropertiesCopied(const ShaderPropertySheet& properties) override;
    void SetShadersThreadable(const GfxShaderStages& stages) override;
    bool IsShaderActive(ShaderType stage) const override;
    void DestroySubProgram(SubProgram* subProgram) override;
    void DestroyGpuProgram(GpuProgram* program) override;
    VertexDeclaration* GetVertexDeclaration(const ChannelInfoArray& channels) override;
    // The constant buffer of (size, name), made on first use.
    void UpdateConstantBuffer(int id, const void* data, int size) override;
    // Each changed key's binding moves to the buffer of its new key (made
    // when missing); draws then link the program for the array size.
    void SetConstantBufferBindings(const uint64_t* oldKeys, const uint64_t* newKeys, int count,
                                   uint32_t arraySize) override;

    // ---- buffers and draws (drawing comes with the GLSL programs)
    GfxBuffer* CreateBuffer(const GfxBufferDesc& desc) override;
    void UpdateBuffer(GfxBuffer* buffer, const void* data, uint32_t flags) override;
    void UpdateBufferRanges(GfxBuffer* buffer, const void* data, uint32_t flags) override;
    void* BeginBufferWrite(GfxBuffer* buffer, uint64_t offset, uint64_t size) override;
    void EndBufferWrite(GfxBuffer* buffer, uint64_t bytesWritten) override;
    void DeleteBuffer(GfxBuffer* buffer) override;
    void DrawBuffers(GfxBuffer* indexBuffer, uint32_t indexStride, const VertexStreamSource* vertexStreams,
                     int streamCount, const DrawBuffersRange* ranges, int rangeCount,
                     VertexDeclaration* vertexDecl) override;
    void DrawBuffersIndirect(GfxBuffer* indexBuffer, const VertexStreamSource* vertexStreams, int streamCount,
                             VertexDeclaration* vertexDecl, GfxPrimitiveType topology, uint32_t argsBufferID,
                             uint32_t argsOffset) override;
    void DrawNullGeometry(GfxPrimitiveType topology, int vertexCount, int instanceCount) override;
    void DrawIndexedNullGeometry(GfxPrimitiveType topology, GfxBuffer* indexBuffer, int indexCount,
                                 int instanceCount, int startIndex) override;
    void DrawNullGeometryIndirect(GfxPrimitiveType topology, uint32_t argsBufferID, uint32_t offset) override;
    void DrawIndexedNullGeometryIndirect(GfxPrimitiveType topology, GfxBuffer* indexBuffer, uint32_t argsBufferID,
                                         uint32_t offset) override;
    // The per-range loop of DrawBuffers (the stereo helper's entry).
    void DrawBufferRanges(GfxBuffer* indexBuffer, uint32_t indexStride, const VertexStreamSource* vertexStreams,
                          int streamCount, const DrawBuffersRange* ranges, int rangeCount,
                          const ChannelInfoArray& channels, uint32_t inputMask, uint32_t vertexCountBound,
                          bool doubleInstances);

    // ---- render surfaces and targets
    void DestroyRenderSurface(RenderSurfaceHandle& surface) override;
    void ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination) override;
    void DiscardContents(RenderSurfaceHandle& surface) override;
    RenderSurfaceHandle GetActiveRenderColorSurface(int index) const override;
    RenderSurfaceHandle GetActiveRenderDepthSurface() const override;
    int GetActiveRenderTargetCount() const override;
    void SetBackBufferColorDepthSurface(RenderSurfaceHandle color, RenderSurfaceHandle depth) override;
    size_t GetRenderSurfaceSize(bool colorSurface) const override;
    bool CreateColorRenderSurfacePlatform(RenderSurfaceHandle surface, uint32_t format) override;
    bool CreateDepthRenderSurfacePlatform(RenderSurfaceHandle surface, uint32_t depthFormat) override;
    void DestroyRenderSurfacePlatform(RenderSurfaceHandle surface) override;
    void AliasRenderSurfacePlatform(RenderSurfaceHandle surface, TextureID previousTexture) override;
    void SetRenderTargets(const GfxRenderTargetSetup& setup) override;

    // ---- textures (uploads come with the second part of this device)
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
    // A GL name the shell made becomes the identifier's texture (2D unless
    // the identifier's record already has a target); unregistering forgets
    // the record and leaves the GL texture alone.
    void RegisterNativeTexture(TextureID texture, intptr_t nativeTexture) override;
    void UnregisterNativeTexture(TextureID texture) override;
    void GenerateMips(RenderSurfaceHandle surface) override;
    void CopyTexture(TextureID source, TextureID destination) override;
    void CopyTextureElement(TextureID source, int srcElement, int srcMip, int srcMipCount, TextureID destination,
                            int dstElement, int dstMip, int dstMipCount) override;
    void CopyTextureRegion(TextureID source, int srcElement, int srcMip, int srcMipCount, int x, int y, int width,
                           int height, TextureID destination, int dstElement, int dstMip, int dstMipCount, int dstX,
                           int dstY) override;
    // Sparse textures: the pair is the tile size.
    TextureStorageResult CreateTextureStorage(TextureID texture, int width, int height, uint32_t format,
                                              int mipCount) override;
    void UploadTextureStorageData(TextureID texture, int tileX, int tileY, int mip, const void* data,
                                  size_t size) override;

    // ---- names, native objects and plug-in uploads
    void SetTextureName(TextureID texture, const char* name) override;
    void SetRenderSurfaceName(RenderSurfaceHandle surface, const char* name) override;
    void SetBufferName(GfxBuffer* buffer, const char* name) override;
    void SetGpuProgramName(GpuProgram* program, const char* name) override;
    intptr_t GetNativeTexturePointer(TextureID texture) override;
    void* GetNativeBufferPointer(GfxBuffer* buffer) override;
    // `updateRecord` is a PluginTextureUpdate.
    void UpdateTextureFromCallback(RenderPluginCustomMarkerCallback callback, void* updateRecord) override;

    // ---- frames
    bool IsReadyToRender() const override { return true; }
    void BeginFrame() override;
    void EndFrame() override;
    void PresentFrame() override;
    bool IsValidState() override;
    bool HandleInvalidState() override;
    void FinishRendering() override;
    void FlushCommands() override;
    void AcquireThreadOwnership() override;
    void ReleaseThreadOwnership() override;

    // ---- readback and hooks
    bool CaptureScreenshot(int x, int y, int width, int height, uint8_t* rgba32) override;
    bool ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX,
                       int destY) override;
    void GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int x, int y, int width,
                               int height) override;
    void BeforeDrawCall() override;
    // Reads a rectangle of the current target into the image at (destX,
    // destY); false for rectangles outside the target or the image, an
    // incomplete framebuffer or a GL error.
    bool ReadPixelsIntoImage(ImageReference& image, int x, int y, int width, int height, int destX, int destY);
    void AfterDrawCall() override;
    DynamicVBO* CreateDynamicVBO() override;

    // ---- compute (ES 3.1 and later)
    ComputeProgram* CreateComputeProgram(const uint8_t* code, size_t size, const char* name) override;
    void DestroyComputeProgram(ComputeProgram*& program) override;
    void SetComputeBufferData(GfxBuffer* buffer, const void* data, size_t size, size_t offset) override;
    // Refuses ranges outside the buffer; copies nothing when the mapping fails.
    void GetComputeBufferData(GfxBuffer* buffer, void* destination, size_t size, size_t offset) override;
    void SetComputeBufferCounterValue(GfxBuffer* buffer, uint32_t value) override;
    void CopyComputeBufferCount(GfxBuffer* source, GfxBuffer* destination, uint32_t offset) override;
    void SetRandomWriteTargetTexture(int index, TextureID texture) override;
    void SetRandomWriteTargetBuffer(int index, GfxBuffer* buffer) override;
    void ClearRandomWriteTargets() override;
    bool HasActiveRandomWriteTargets() const override;
    void DispatchComputeProgram(ComputeProgram* program, int x, int y, int z) override;
    void DispatchComputeProgramIndirect(ComputeProgram* program, GfxBuffer* args, uint32_t offset) override;
    void SetComputeUniform(ComputeProgram* program, const ComputeUniformDesc& uniform, uint32_t byteSize,
                           const void* data) override;
    // `resources` is a ComputeResolveRequest.
    void ResolveComputeProgramResources(ComputeProgram* program, void* resources) override;
    void CreateComputeConstantBuffers(int count, const uint32_t* sizes, GfxBuffer** outBuffers) override;
    void DestroyComputeConstantBuffers(int count, GfxBuffer** buffers) override;
    void UpdateComputeConstantBuffers(int count, GfxBuffer** buffers, uint32_t dirtyMask, size_t dataSize,
                                      const uint8_t* data, const uint32_t* sizes, const uint32_t* offsets,
                                      const int* bindPoints) override;
    // `textures` is a ComputeTextureSlots, `buffers` a ComputeBufferSlots;
    // sampler keys travel with the textures.
    void UpdateComputeResources(const void* textures, const void* buffers, const void* samplers) override;
    // Binds a texture as image at a unit (sRGB textures through a linear view).
    void BindImage(TextureID texture, uint32_t unit);
    // A compute or indirect-argument buffer by its identifier; null when unknown.
    BufferGLES* FindComputeBuffer(uint32_t id) const;
    // Binds a buffer for a shader (binding kNoBufferBinding: its counter
    // only) and its counter at a slot of the atomic-counter buffer; false
    // for a counter offset outside the 256 slots.
    bool BindComputeBuffer(GfxBuffer* buffer, int32_t binding, int32_t counterBinding, int32_t counterOffset,
                           bool markUsed, bool markWritten);
    void IssueBarrierIfNeeded(uint64_t stamp, int index);
    void IssueAutoBarriers();

    // ---- GPU skinning through transform feedback (the pose buffer is a
    // TransformFeedbackSkinPoseBuffer, the job data a SkinPoseJobData and
    // the skin source a SkinOnGPUArgs)
    void* CreateSkinPoseBuffer() override;
    void DeleteSkinPoseBuffer(void* poseBuffer) override;
    void UpdateSkinPoseBuffer(void* poseBuffer, void* poseJobData) override;
    void SkinOnGPU(const void* skinSource, void* poseBuffer, GfxBuffer* destination) override;

    // ---- single-pass stereo: the helper draws and sets eyes through these
    void SetStereoConstantBufferSubstitution(int leftNameID, int rightNameID, int replacedNameID, int size) override;
    void ApplyStereoViewport(const RectInt& rect) override;
    void OnStereoScissorRectsChanged(const RectInt rects[2]) override;
    void ApplyStereoScissorRect(const RectInt& rect) override;
    void SetStereoEye(int eye, bool fromDrawSwitch) override;
    void CreateStereoConstantBuffer(int block, int nameID, int size, const void* data) override;
    void UpdateStereoConstantBuffer(int block, const void* data) override;
    void UpdateStereoConstantMatrix(int block, int offset, const void* data) override;
    void UpdateStereoConstantVector(int block, int offset, const void* data) override;
    // `drawArguments` is the DrawBuffers call's StereoDrawArgsGLES.
    void DrawStereo(const void* drawArguments, bool instancing) override;

    // ---- this device
    // The device of the process (set by Init).
    static GfxDeviceGLES& Current();
    static GfxDeviceGLES* CurrentIfAny();
    // Re-reads the GL state after GL work outside the device or a change of
    // the platform context behind the main context.
    void ResyncWithPlatformContext();
    void SetCurrentContext(void* handle);
    void SetInvertCulling(bool invert);
    void SetFrontFaceFlip(bool flip);
    // Binds a GL texture on a unit with a packed sampler key (above 0x1FF:
    // no sampler object).
    void SetTexture(GLuint name, GLenum target, uint32_t unit, uint32_t samplerKey);
    void GeneratePendingMipmaps();
    void AddPendingMipmap(TextureID texture);
    void RemovePendingMipmap(TextureID texture);
    FramebufferManagerGLES& Framebuffers();
    GLDispatch& Api() { return api; }
    DeviceStateGLES& State() { return state; }
    GLBlitHelper& BlitHelper() { return blitHelper; }
    GLContextTable* Contexts() { return contexts; }
    GlslGpuProgramGLES* BoundProgram() const { return m_Program; }
    uint32_t ParamsVersion() const { return m_ParamsVersion; }
    // The instancing array size the next draws link their program variant for.
    void SetInstancingArraySize(uint32_t size) { m_InstancingArraySize = size; }
    uint32_t InstancingArraySize() const { return m_InstancingArraySize; }
    void IncrementRenderTargetChanges() { ++m_RenderTargetChanges; }
    int RenderTargetChanges() const { return m_RenderTargetChanges; }
    const BlendStateObjectGLES* InternBlendState(const BlendStateGLES& description);
    const DepthStateGLES* InternDepthState(const GfxDepthState& description);
    const StencilStateObjectGLES* InternStencilState(const GfxStencilState& description);
    const RasterStateGLES* InternRasterState(const GfxRasterState& description);
    void ApplyBlendState(const BlendStateObjectGLES* blend, int colorCount);
    void ApplyDepthState(const DepthStateGLES* depth);
    void ApplyRasterState(const RasterStateGLES* raster);
    void ApplySRGBWrite();

private:
    void InitDeviceStateGLES();
    void ResetDefaultStatesGLES();
    void ResetTextureUnitsGLES();
    void NotAvailableYet(const char* operation) const;
    void UploadBuiltinMatrices();
    void MemoryBarrierGLES(uint32_t bits);
    void AddPendingBarrierIfWritten(int index, uint64_t stamp);
    DataBufferGLES* CounterStore(BufferGLES& buffer);
    void BindBufferTexture(BufferGLES& buffer, DataBufferGLES& store, int32_t binding);
    // Before every texture upload: the driver's flush workaround and the
    // texture-update barrier bit.
    void PrepareTextureUpload(const TextureGLES& record);
    void ClearTextureUploadFlush();
    bool ProgramDeclaresBuffer(int binding) const;
    // The argument buffer of an indirect draw, null (nothing to draw) when
    // unknown or too small; sets the draw's automatic barriers.
    BufferGLES* IndirectArguments(uint32_t argsBufferID, uint32_t offset, bool indexed);
    void ForgetComputeBuffer(BufferGLES* buffer);
    void ReleaseAtomicCounters();
    // Stores back to the pool; with `destroy` the buffers go too.
    void ReleaseComputeConstantBuffers(bool destroy);

    GLContextTable* contexts = nullptr;
    GLDispatch api;
    DeviceStateGLES state;
    GLBlitHelper blitHelper;
    dynamic_array<TextureID> pendingMipmapTextures;
    bool m_Initialized = false;
    bool m_InvertCulling = false;
    bool m_Wireframe = false;
    int m_RenderTargetChanges = 0;
    VertexDeclarationCacheGLES* m_VertexDeclarations = nullptr;
    GlslGpuProgramGLES* m_Program = nullptr;
    const ProgramParameterSet* m_ProgramParams = nullptr;
    uint32_t m_ParamsVersion = 0;
    uint32_t m_InstancingArraySize = 0;
    int m_StereoConstantBuffers[2] = {-1, -1};
    std::map<uint32_t, BufferGLES*> m_ComputeBuffers;
    std::map<uint32_t, BufferGLES*> m_ConstantBuffers;
    struct BuiltinMatrixBinding
    {
        bool present = false;
        int32_t location = -1;
        bool vectorized = false;
    } m_BuiltinMatrices[6];
    mutable uint64_t m_NotAvailableLogged = 0;
};

