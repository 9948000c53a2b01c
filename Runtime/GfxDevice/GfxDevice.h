#pragma once
// The one graphics device of the process. Every draw, state change,
// render-target switch and upload goes through it. The virtual operations are
// declared in their fixed slot order: backends and the threaded client
// implement them; an operation without "= 0" has a common body here.
// Kept light to include: records come from GfxDeviceTypes.h, everything else is
// forward-declared.
#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/SinglePassStereoSupport.h"
#include "Runtime/GfxDevice/VertexDeclaration.h"
#include "Runtime/Math/Matrix4x4f.h"

class DynamicVBO;
class GpuProgram;
class ProgramParameterSet;
class ShaderPropertySheet;
class SubProgram;
class GfxRenderPassDesc;
struct ColorRGBAf;
struct GfxDevicePrivate;
struct GfxDeviceState;
struct GfxAsyncReadbackData;
struct GfxAsyncReadbackRequest;
struct GfxDeviceAsyncCommand;
struct SharedMeshData;
class SharedTextureData;
struct ImageReference;
struct DynamicVBOChunkHandle;
class ThreadedDisplayList;
struct GpuProgramCode;
class GpuProgramHolder;
struct ComputeProgram;
struct ComputeBufferID;
struct ComputeUniformDesc;
struct VRDeviceEvent;
struct JobFence;
class Thread;

typedef void (*GeometryJobFunc)(void* data);
typedef void (*GeometryJobWithIndexFunc)(void* data, uint32_t index);
typedef void (*GeometryAfterScheduleFunc)(void* jobHandle, void* userData);
typedef void (*RenderPluginCustomMarkerCallback)(int eventID, void* data);
typedef void (*RenderPluginEventCallback)(int eventID);

// What UpdateTextureFromCallback hands a plug-in (event 7: the device fills
// the texture's description and the plug-in answers texel data for level 0;
// event 8: the plug-in may free that data).
struct PluginTextureUpdate
{
    void* texData;
    uint32_t textureID;
    uint32_t format;
    uint32_t width;
    uint32_t height;
    uint32_t bytesPerPixel;
    uint32_t userData;
};
typedef void (*AsyncCommandCallback)(GfxDeviceAsyncCommand* command, void* userData);

// Per-stage programs and parameter sets given to SetShadersMainThread, with
// the sheets their values come from (the draw's first, then the global one).
// SetShadersThreadable receives each stage's values already written as a
// value stream instead of the sheets.
struct GfxShaderStages
{
    GpuProgram* programs[kShaderStageCount] = {};
    const ProgramParameterSet* params[kShaderStageCount] = {};
    const ShaderPropertySheet* properties[2] = {};
    const uint8_t* values[kShaderStageCount] = {};
    uint32_t valueSizes[kShaderStageCount] = {};
};

// Program types (the shader-data code of a sub-program).
typedef int32_t ShaderGpuProgramType;

class GfxDevice
{
public:
    explicit GfxDevice(MemLabelId label);

    // Lifetime, state invalidation, plug-in events and settings (slots 0-12).
    virtual ~GfxDevice();
    virtual void InvalidateState();
    virtual void BeginPluginEvent();
    virtual void EndPluginEvent();
    virtual int GetBackendLevel() const { return 0; }
    virtual void SetActiveTier(int tier);
    virtual void SetMaxBufferedFrames(int count) { m_MaxBufferedFrames = count; }
    virtual void Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, uint32_t stencil) = 0;
    virtual void SetInvertProjectionMatrix(bool enable);
    virtual void SetRenderingLevelHint() {}
    virtual int GetRenderJobCount(int objectCount) const { (void)objectCount; return 1; }
    virtual int GetMinObjectsPerRenderJob() const { return 128; }

    // Render state objects and fixed-function switches (13-27).
    virtual DeviceBlendState* CreateBlendState(const GfxBlendState& state) = 0;
    virtual DeviceDepthState* CreateDepthState(const GfxDepthState& state) = 0;
    virtual DeviceStencilState* CreateStencilState(const GfxStencilState& state) = 0;
    virtual DeviceRasterState* CreateRasterState(const GfxRasterState& state) = 0;
    virtual void SetBlendState(const DeviceBlendState* state) = 0;
    virtual void SetRasterState(const DeviceRasterState* state) = 0;
    virtual void SetDepthState(const DeviceDepthState* state) = 0;
    virtual void SetStencilState(const DeviceStencilState* state, int stencilRef) = 0;
    virtual void SetStencilRefWithoutState(int stencilRef) { m_StencilRefBits = stencilRef; }
    virtual void SetSRGBWrite(bool enable) = 0;
    virtual bool GetSRGBWrite() = 0;
    virtual void SetUserBackfaceMode(bool enable) = 0;
    virtual void SetForceCullMode(int cullMode) = 0;
    virtual void SetWireframe(bool wire) = 0;
    virtual bool GetWireframe() const = 0;

    // Transforms and stereo (28-47).
    virtual void SetWorldMatrixAndType(const Matrix4x4f& matrix, uint32_t transformType);
    virtual void SetWorldMatrix(const Matrix4x4f& matrix);
    virtual void SetViewMatrix(const Matrix4x4f& matrix);
    virtual void SetProjectionMatrix(const Matrix4x4f& matrix);
    virtual void UpdateViewProjectionMatrix();
    virtual void UpdateStereoViewProjection(int eye);
    virtual void SetStereoMatrix(int eye, int kind, const Matrix4x4f& matrix);
    virtual void GetStereoMatrix(int eye, int kind, Matrix4x4f& out) const;
    virtual void SetStereoViewport(int eye, const RectInt& rect);
    virtual void SetStereoScissorRects(const RectInt rects[2]);
    virtual void SetStereoConstantBufferSubstitution(int leftNameID, int rightNameID, int replacedNameID, int size)
    {
        (void)leftNameID, (void)rightNameID, (void)replacedNameID, (void)size;
    }
    virtual void SetStereoEyeMask(int mask);
    virtual void SaveStereoConstants();
    virtual void RestoreStereoConstants();
    virtual const Matrix4x4f& GetWorldViewMatrix() const;
    virtual const Matrix4x4f& GetWorldMatrix() const { return m_WorldMatrix; }
    virtual const Matrix4x4f& GetViewMatrix() const;
    virtual const Matrix4x4f& GetProjectionMatrix() const { return m_ProjectionMatrixAsSet; }
    virtual const Matrix4x4f& GetDeviceProjectionMatrix() const;
    virtual void CalculateDeviceProjection(Matrix4x4f& matrix, bool nativeDepthRange, bool invert) const;

    // Winding, viewport and scissor (48-55).
    virtual void SetBackfaceMode(bool backface) = 0;
    virtual void SetViewport(const RectInt& rect) = 0;
    virtual RectInt GetViewport() const = 0;
    virtual RectInt ApplyViewport() { return GetViewport(); }
    virtual void SetScissorRect(const RectInt& rect) = 0;
    virtual void DisableScissor() = 0;
    virtual bool IsScissorEnabled() const = 0;
    virtual RectInt GetScissorRect() const = 0;

    // Textures, shader properties and programs (56-69).
    virtual void SetTextures(ShaderType stage, int count, const GfxTextureParam* textures) = 0;
    virtual void SetTextureDescriptors(ShaderType stage, int count, const GfxSamplerParam* samplers)
    {
        (void)stage, (void)count, (void)samplers;
    }
    virtual void SetTextureParams(TextureID texture, const GfxTextureSamplerSettings& settings) = 0;
    virtual void SetShaderPropertiesCopied(const ShaderPropertySheet& properties) = 0;
    virtual void SetShaderPropertiesShared(const ShaderPropertySheet& properties) { SetShaderPropertiesCopied(properties); }
    virtual GpuProgram* CreateGpuProgram(ShaderGpuProgramType type, const GpuProgramCode& code, GpuProgramHolder& holder);
    virtual void SetShadersMainThread(const GfxShaderStages& stages) = 0;
    virtual bool IsShaderActive(ShaderType stage) const = 0;
    virtual void DestroySubProgram(SubProgram* subProgram) = 0;
    virtual void DestroyGpuProgram(GpuProgram* program);
    virtual void UpdateConstantBuffer(int id, const void* data, int size) { (void)id, (void)data, (void)size; }
    // Keys are (size << 32) | name; arraySize is the instancing array size
    // the new bindings are made for (0: the declared layout again).
    virtual void SetConstantBufferBindings(const uint64_t* oldKeys, const uint64_t* newKeys, int count,
                                           uint32_t arraySize)
    {
        (void)oldKeys, (void)newKeys, (void)count, (void)arraySize;
    }
    virtual void AllocateConstantBufferData(void** outPointers, const uint32_t* sizes, int count);
    virtual void UpdateConstantBuffersFromBlocks(JobFence* fence, void** blocks, const int* ids, const uint32_t* sizes, int count);

    // Buffers, declarations and draws (70-80).
    virtual GfxBuffer* CreateBuffer(const GfxBufferDesc& desc) = 0;
    virtual void UpdateBuffer(GfxBuffer* buffer, const void* data, uint32_t flags) = 0;
    virtual void UpdateBufferRanges(GfxBuffer* buffer, const void* data, uint32_t flags) = 0;
    virtual void* BeginBufferWrite(GfxBuffer* buffer, uint64_t offset, uint64_t size) = 0;
    virtual void EndBufferWrite(GfxBuffer* buffer, uint64_t bytesWritten) = 0;
    virtual void DeleteBuffer(GfxBuffer* buffer) = 0;
    virtual void DrawImmediateGeometry(const void* geometry) { (void)geometry; }
    virtual VertexDeclaration* GetVertexDeclaration(const ChannelInfoArray& channels) { (void)channels; return nullptr; }
    virtual GfxBuffer* GetDefaultVertexBuffer(int kind, int vertexCount, uint32_t& outStride);
    virtual void DrawBuffers(GfxBuffer* indexBuffer, uint32_t indexStride, const VertexStreamSource* vertexStreams,
                             int streamCount, const DrawBuffersRange* ranges, int rangeCount,
                             VertexDeclaration* vertexDecl) = 0;
    virtual void DrawBuffersIndirect(GfxBuffer* indexBuffer, const VertexStreamSource* vertexStreams, int streamCount,
                                     VertexDeclaration* vertexDecl, GfxPrimitiveType topology, uint32_t argsBufferID,
                                     uint32_t argsOffset) = 0;

    // Geometry jobs, async work, dynamic batching and releases (81-93).
    virtual void ScheduleGeometryJobs(GeometryJobFunc job, void* entries, int count);
    virtual void ScheduleGeometryJobsWithCallback(GeometryJobFunc job, GeometryAfterScheduleFunc afterSchedule,
                                                  void* entries, int count);
    virtual void ScheduleDynamicVBOGeometryJobs(GeometryJobWithIndexFunc job, GeometryAfterScheduleFunc afterSchedule,
                                                void* jobData, int count, GfxPrimitiveType topology,
                                                DynamicVBOChunkHandle* outChunk);
    virtual void PutGeometryJobFence(uint32_t fence);
    virtual void EndGeometryJobFrame();
    virtual void SyncAsyncCommands();
    virtual void BeginDynamicBatching() {}
    virtual void DynamicBatchMesh() {}
    virtual void EndDynamicBatching(uint32_t transformType) { (void)transformType; }
    virtual void AddSetPassCount() { ++m_FrameStats.setPassCalls; }
    virtual void ReleaseSharedMeshData(SharedMeshData* data);
    virtual void ReleaseSharedTextureData(SharedTextureData* data);
    virtual void ReleaseAsyncCommandArgs(void* args);

    // GPU skinning (94-101).
    virtual void* CreateSkinPoseBuffer() { return nullptr; }
    virtual void InitSkinPoseBuffer(void* poseBuffer) { (void)poseBuffer; }
    virtual void* CreateAndInitSkinPoseBuffer();
    virtual void DeleteSkinPoseBuffer(void* poseBuffer) { (void)poseBuffer; }
    virtual void UpdateSkinPoseBuffer(void* poseBuffer, void* poseJobData) { (void)poseBuffer, (void)poseJobData; }
    virtual void SkinOnGPU(const void* skinSource, void* poseBuffer, GfxBuffer* destination)
    {
        (void)skinSource, (void)poseBuffer, (void)destination;
    }
    virtual void SkinOnGPUWithCompute(const void* skinSource, void* poseBuffer, GfxBuffer* destination, int vertexCount,
                                      uint32_t channelFlags, uint32_t boneFlags)
    {
        (void)skinSource, (void)poseBuffer, (void)destination, (void)vertexCount, (void)channelFlags, (void)boneFlags;
    }
    virtual void UpdateComputeSkinPoseBuffer(GfxBuffer* poseBuffer, void* poseJobData) { (void)poseBuffer, (void)poseJobData; }

    // Render surfaces and render targets (102-135).
    virtual RenderSurfaceHandle CreateRenderColorSurface(TextureID texture, int width, int height, int samples, int depth,
                                                         int dimension, uint32_t format, uint32_t createFlags);
    virtual RenderSurfaceHandle CreateRenderDepthSurface(TextureID texture, int width, int height, int samples, int depth,
                                                         int dimension, uint32_t depthFormat, uint32_t createFlags);
    virtual void DestroyRenderSurface(RenderSurfaceHandle& surface);
    virtual void ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination) = 0;
    virtual void ResolveDepthIntoTexture(RenderSurfaceHandle source, RenderSurfaceHandle destination)
    {
        (void)source, (void)destination;
    }
    virtual void DiscardContents(RenderSurfaceHandle& surface) = 0;
    virtual void IgnoreNextLoadOnActiveTargets() {}
    virtual void IgnoreNextLoadOnSurface(RenderSurfaceHandle surface) { (void)surface; }
    virtual RenderSurfaceHandle GetActiveRenderColorSurface(int index) const = 0;
    virtual RenderSurfaceHandle GetActiveRenderDepthSurface() const = 0;
    virtual int GetActiveRenderTargetCount() const = 0;
    virtual int GetActiveRenderSurfaces(RenderSurfaceHandle* outColors, RenderSurfaceHandle* outDepth) const;
    virtual int GetCurrentTargetWidth() const;
    virtual int GetCurrentTargetHeight() const;
    virtual bool IsRenderingToBackBuffer() const;
    virtual RenderSurfaceHandle GetBackBufferColorSurface() const { return m_BackBufferColor; }
    virtual RenderSurfaceHandle GetBackBufferDepthSurface() const { return m_BackBufferDepth; }
    virtual void SetBackBufferColorDepthSurface(RenderSurfaceHandle color, RenderSurfaceHandle depth);
    virtual void SetDynamicResolutionManager(void* manager) { (void)manager; }
    virtual size_t GetRenderSurfaceSize(bool colorSurface) const = 0;
    virtual RenderSurfaceHandle AllocRenderSurface(bool colorSurface);
    virtual void DeallocRenderSurface(RenderSurfaceHandle surface);
    virtual bool CreateColorRenderSurfacePlatform(RenderSurfaceHandle surface, uint32_t format) = 0;
    virtual bool CreateDepthRenderSurfacePlatform(RenderSurfaceHandle surface, uint32_t depthFormat) = 0;
    virtual void SetRenderSurfaceOption1(RenderSurfaceHandle surface, int value) { (void)surface, (void)value; }
    virtual void SetRenderSurfaceOption2(RenderSurfaceHandle surface, int value) { (void)surface, (void)value; }
    virtual void SetRenderSurfaceTextureSettings(RenderSurfaceHandle surface, int a, int b, bool flag, float f)
    {
        (void)surface, (void)a, (void)b, (void)flag, (void)f;
    }
    virtual void SetRenderSurfaceOption4(RenderSurfaceHandle surface, int a, int b, int c, int d)
    {
        (void)surface, (void)a, (void)b, (void)c, (void)d;
    }
    virtual void ScaleRenderSurface(RenderSurfaceHandle surface, float widthScale, float heightScale)
    {
        (void)surface, (void)widthScale, (void)heightScale;
    }
    virtual void DestroyRenderSurfacePlatform(RenderSurfaceHandle surface) = 0;
    virtual void CopyRenderSurfaceDesc(RenderSurfaceHandle destination, RenderSurfaceHandle source);
    virtual void AliasRenderSurfacePlatform(RenderSurfaceHandle surface, TextureID previousTexture)
    {
        (void)surface, (void)previousTexture;
    }
    virtual bool IsRenderTargetSizeSupported(int width, int height, uint32_t format, int dimension) const;
    virtual void SetRenderSurfaceUsage(RenderSurfaceHandle surface, uint32_t usage) { (void)surface, (void)usage; }

    // Texture identifiers, native textures, uploads and copies (136-153).
    virtual TextureID CreateTextureID();
    virtual void EnsureRenderSurfaceTextureID(RenderSurfaceHandle surface) { (void)surface; }
    virtual void FreeTextureID(TextureID texture);
    virtual void RegisterNativeTexture(TextureID texture, intptr_t nativeTexture);
    virtual void UnregisterNativeTexture(TextureID texture);
    virtual void UploadTexture2D(TextureID texture, int dimension, const uint8_t* data, int dataSize, int width,
                                 int height, uint32_t format, int mipCount, uint32_t uploadFlags, int colorSpace) = 0;
    virtual void UploadTextureSubData2D(TextureID texture, const uint8_t* data, int dataSize, int mipLevel, int x, int y,
                                        int width, int height, uint32_t format, int colorSpace) = 0;
    virtual void UploadTextureCube(TextureID texture, const uint8_t* data, int dataSize, int faceDataSize, int size,
                                   uint32_t format, int mipCount, uint32_t uploadFlags, int colorSpace) = 0;
    virtual void UploadTexture3D(TextureID texture, const uint8_t* data, int dataSize, int width, int height, int depth,
                                 uint32_t format, int mipCount, uint32_t uploadFlags) = 0;
    virtual void DeleteTexture(TextureID texture) = 0;
    virtual void UploadTexture2DArray(TextureID texture, const uint8_t* data, size_t sliceSize, int width, int height,
                                      int depth, uint32_t format, int mipCount, uint32_t uploadFlags)
    {
        (void)texture, (void)data, (void)sliceSize, (void)width, (void)height, (void)depth, (void)format,
            (void)mipCount, (void)uploadFlags;
    }
    virtual void UploadTextureCubeArray(TextureID texture, const uint8_t* data, size_t faceSize, int width, int count,
                                        uint32_t format, int mipCount, uint32_t uploadFlags)
    {
        (void)texture, (void)data, (void)faceSize, (void)width, (void)count, (void)format, (void)mipCount,
            (void)uploadFlags;
    }
    virtual void GenerateMips(RenderSurfaceHandle surface) { (void)surface; }
    virtual void CopyTexture(TextureID source, TextureID destination) { (void)source, (void)destination; }
    virtual void CopyTextureElement(TextureID source, int srcElement, int srcMip, int srcMipCount, TextureID destination,
                                    int dstElement, int dstMip, int dstMipCount)
    {
        (void)source, (void)srcElement, (void)srcMip, (void)srcMipCount, (void)destination, (void)dstElement,
            (void)dstMip, (void)dstMipCount;
    }
    virtual void CopyTextureRegion(TextureID source, int srcElement, int srcMip, int srcMipCount, int x, int y, int width,
                                   int height, TextureID destination, int dstElement, int dstMip, int dstMipCount,
                                   int dstX, int dstY)
    {
        (void)source, (void)srcElement, (void)srcMip, (void)srcMipCount, (void)x, (void)y, (void)width, (void)height,
            (void)destination, (void)dstElement, (void)dstMip, (void)dstMipCount, (void)dstX, (void)dstY;
    }
    struct TextureStorageResult
    {
        intptr_t first = 1, second = 1;
    };
    virtual TextureStorageResult CreateTextureStorage(TextureID texture, int width, int height, uint32_t format,
                                                      int mipCount)
    {
        (void)texture, (void)width, (void)height, (void)format, (void)mipCount;
        return TextureStorageResult();
    }
    // One tile of a texture made by CreateTextureStorage (its tile size is
    // the pair that call answered).
    virtual void UploadTextureStorageData(TextureID texture, int tileX, int tileY, int mip, const void* data,
                                          size_t size)
    {
        (void)texture, (void)tileX, (void)tileY, (void)mip, (void)data, (void)size;
    }

    // Frames, presentation, flushing, fences and thread ownership (154-168).
    virtual bool IsReadyToRender() const = 0;
    virtual void BeginFrame() = 0;
    virtual void EndFrame() = 0;
    virtual void PresentFrame() = 0;
    virtual void PresentFrameWithIndex(int frameIndex) { (void)frameIndex; PresentFrame(); }
    virtual void AdvanceDynamicVBOFrame(uint32_t frameNumber);
    virtual bool IsValidState() { return true; }
    virtual bool HandleInvalidState() { return true; }
    virtual void FlushCommands() {}
    virtual void FinishRendering() = 0;
    virtual GfxCPUFence InsertCPUFence() { return 0; }
    virtual GfxCPUFence GetNextCPUFence() { return 0; }
    virtual void WaitOnCPUFence(GfxCPUFence fence) { (void)fence; }
    virtual void AcquireThreadOwnership() {}
    virtual void ReleaseThreadOwnership() {}

    // Immediate mode (169-175); the immediate-mode state is not built yet, so
    // the base bodies do nothing.
    virtual void ImmediateVertex(float x, float y, float z) { (void)x, (void)y, (void)z; }
    virtual void ImmediateNormal(float x, float y, float z) { (void)x, (void)y, (void)z; }
    virtual void ImmediateColor(float r, float g, float b, float a) { (void)r, (void)g, (void)b, (void)a; }
    virtual void ImmediateTexCoordAll(float x, float y, float z) { (void)x, (void)y, (void)z; }
    virtual void ImmediateTexCoord(int unit, float x, float y, float z) { (void)unit, (void)x, (void)y, (void)z; }
    virtual void ImmediateBegin(GfxPrimitiveType topology, uint32_t flags) { (void)topology, (void)flags; }
    virtual void ImmediateEnd() {}

    // Readback, draw hooks, statistics and depth bias (176-189).
    virtual bool CaptureScreenshot(int x, int y, int width, int height, uint8_t* rgba32) = 0;
    virtual bool ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX,
                               int destY) = 0;
    virtual void GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int x, int y, int width,
                                       int height) = 0;
    virtual void BeforeDrawCall() = 0;
    virtual void AfterDrawCall() {}
    virtual void ResetBackendState(void* externalState) { (void)externalState; }
    virtual void ResetFrameStats();
    virtual void BeginFrameStats();
    virtual void EndFrameStats();
    virtual void SaveFrameStats();
    virtual void RestoreFrameStats();
    virtual void SynchronizeStats() {}
    virtual void SetGlobalDepthBias(float bias, float slopeBias);
    virtual void GetGlobalDepthBias(float& bias, float& slopeBias) const;

    // Reserved slots 190-198: no meaning in this system.
    virtual void Reserved190() {}
    virtual void Reserved191() {}
    virtual void Reserved192() {}
    virtual void Reserved193() {}
    virtual int Reserved194() { return 0; }
    virtual void Reserved195() {}
    virtual void Reserved196() {}
    virtual void Reserved197() {}
    virtual int Reserved198() { return 0; }

    // Names, native pointers and plug-in events (199-214).
    virtual void SetTextureName(TextureID texture, const char* name) { (void)texture, (void)name; }
    virtual void SetRenderSurfaceName(RenderSurfaceHandle surface, const char* name) { (void)surface, (void)name; }
    virtual void SetBufferName(GfxBuffer* buffer, const char* name) { (void)buffer, (void)name; }
    virtual void SetGpuProgramName(GpuProgram* program, const char* name) { (void)program, (void)name; }
    virtual int GetDefaultRenderTextureFormat() const;
    virtual int GetDefaultHDRRenderTextureFormat() const;
    virtual void* GetNativeGfxDevice() { return nullptr; }
    virtual intptr_t GetNativeTexturePointer(TextureID texture) { (void)texture; return 0; }
    virtual void* GetNativeBufferPointer(GfxBuffer* buffer) { (void)buffer; return nullptr; }
    virtual void InsertCustomMarkerCallbackAndData(RenderPluginCustomMarkerCallback callback, int eventID, void* data);
    virtual void IssuePluginCustomTextureUpdate(RenderPluginCustomMarkerCallback callback, void* updateRecord);
    virtual void UpdateTextureFromCallback(RenderPluginCustomMarkerCallback callback, void* updateRecord)
    {
        (void)callback, (void)updateRecord;
    }
    virtual void InvokeRenderEventCallbacks(void* eventRecord);
    virtual void IssuePluginEvent(RenderPluginEventCallback callback, int eventID);
    virtual uint32_t GetNextAsyncFenceID();
    virtual void ReleaseComputeBufferAsync(GfxBuffer* buffer) { (void)buffer; }

    // Compute buffers, readback, random-write targets and compute programs (215-237).
    virtual void SetComputeBufferData(GfxBuffer* buffer, const void* data, size_t size, size_t offset)
    {
        (void)buffer, (void)data, (void)size, (void)offset;
    }
    virtual void GetComputeBufferData(GfxBuffer* buffer, void* destination, size_t size, size_t offset)
    {
        (void)buffer, (void)destination, (void)size, (void)offset;
    }
    virtual void SetComputeBufferCounterValue(GfxBuffer* buffer, uint32_t value) { (void)buffer, (void)value; }
    virtual void CopyComputeBufferCount(GfxBuffer* source, GfxBuffer* destination, uint32_t offset)
    {
        (void)source, (void)destination, (void)offset;
    }
    virtual GfxAsyncReadbackData* CreateAsyncReadbackData();
    virtual void DeleteAsyncReadbackData(GfxAsyncReadbackData* data);
    virtual void SubmitAsyncReadback(GfxAsyncReadbackData* data, const GfxAsyncReadbackRequest& request);
    virtual void UpdateAsyncReadbackData(GfxAsyncReadbackData* data) { (void)data; }
    virtual void SetRandomWriteTargetTexture(int index, TextureID texture) { (void)index, (void)texture; }
    virtual void SetRandomWriteTargetBuffer(int index, GfxBuffer* buffer) { (void)index, (void)buffer; }
    virtual void ClearRandomWriteTargets() {}
    virtual bool HasActiveRandomWriteTargets() const { return false; }
    virtual ComputeProgram* CreateComputeProgram(const uint8_t* code, size_t size, const char* name)
    {
        (void)code, (void)size, (void)name;
        return nullptr;
    }
    virtual void DestroyComputeProgram(ComputeProgram*& program) { (void)program; }
    virtual void ResolveComputeProgramResources(ComputeProgram* program, void* resources) { (void)program, (void)resources; }
    virtual void CreateComputeConstantBuffers(int count, const uint32_t* sizes, GfxBuffer** outBuffers)
    {
        (void)count, (void)sizes, (void)outBuffers;
    }
    virtual void DestroyComputeConstantBuffers(int count, GfxBuffer** buffers) { (void)count, (void)buffers; }
    virtual void SetComputeUniform(ComputeProgram* program, const ComputeUniformDesc& uniform, uint32_t byteSize,
                                   const void* data)
    {
        (void)program, (void)uniform, (void)byteSize, (void)data;
    }
    virtual void UpdateComputeConstantBuffers(int count, GfxBuffer** buffers, uint32_t dirtyMask, size_t dataSize,
                                              const uint8_t* data, const uint32_t* sizes, const uint32_t* offsets,
                                              const int* bindPoints)
    {
        (void)count, (void)buffers, (void)dirtyMask, (void)dataSize, (void)data, (void)sizes, (void)offsets,
            (void)bindPoints;
    }
    virtual void UpdateComputeResources(const void* textures, const void* buffers, const void* samplers)
    {
        (void)textures, (void)buffers, (void)samplers;
    }
    virtual void WaitForComputeSurface(RenderSurfaceHandle surface) { (void)surface; }
    virtual void DispatchComputeProgram(ComputeProgram* program, int x, int y, int z) { (void)program, (void)x, (void)y, (void)z; }
    virtual void DispatchComputeProgramIndirect(ComputeProgram* program, GfxBuffer* args, uint32_t offset)
    {
        (void)program, (void)args, (void)offset;
    }

    // Render-queue sections, buffer-less draws, stereo, displays and uploads (238-252).
    virtual void SetRenderQueueSection(int queue) { (void)queue; }
    virtual void DrawNullGeometry(GfxPrimitiveType topology, int vertexCount, int instanceCount)
    {
        (void)topology, (void)vertexCount, (void)instanceCount;
    }
    virtual void DrawNullGeometryIndirect(GfxPrimitiveType topology, uint32_t argsBufferID, uint32_t offset)
    {
        (void)topology, (void)argsBufferID, (void)offset;
    }
    virtual void DrawIndexedNullGeometry(GfxPrimitiveType topology, GfxBuffer* indexBuffer, int indexCount,
                                         int instanceCount, int baseVertex)
    {
        (void)topology, (void)indexBuffer, (void)indexCount, (void)instanceCount, (void)baseVertex;
    }
    virtual void DrawIndexedNullGeometryIndirect(GfxPrimitiveType topology, GfxBuffer* indexBuffer, uint32_t argsBufferID,
                                                 uint32_t offset)
    {
        (void)topology, (void)indexBuffer, (void)argsBufferID, (void)offset;
    }
    virtual void SetStereoTarget(int eye) { (void)eye; }
    virtual void ResetStereoTarget() {}
    virtual void SetSinglePassStereo(int mode);
    virtual void SendVREvent(int eventCode, intptr_t data);
    virtual bool IsThreadable() const { return true; }
    virtual uint64_t GetDeviceCacheKey() const { return 0; }
    virtual int GetFrameTimingSupport() const { return 0; }
    virtual void SetActiveDisplay(int displayIndex) { (void)displayIndex; }
    virtual void AsyncUploadTimeSlice(int timeSliceMs, int bufferSizeMB) { (void)timeSliceMs, (void)bufferSizeMB; }
    virtual void AsyncUploadTexture(void* command, int version, int bufferSizeMB)
    {
        (void)command, (void)version, (void)bufferSizeMB;
    }

    // State save and restore, hooks, async execution, GPU fences, dynamic VBO,
    // render targets and passes (253-270).
    virtual void SaveState(GfxDeviceState& out) const;
    virtual void RestoreState(const GfxDeviceState& state);
    virtual void CopyStateFrom(const GfxDevice& other);
    virtual bool ShouldSkipFrameEndHook(int argument) { (void)argument; return true; }
    virtual void SetCurrentThreadContext(uintptr_t thread) { (void)thread; }
    virtual void ExecuteAsync(int count, AsyncCommandCallback callback, GfxDeviceAsyncCommand** commands,
                              void* userData, JobFence* fence);
    virtual void* CreateAsyncDeviceContext() { return nullptr; }
    virtual void InitAsyncDeviceContext(void** outContext, void* data, int value) { (void)value; *outContext = data; }
    virtual void DestroyAsyncDeviceContext(void*& context) { context = nullptr; }
    virtual void WaitOnGPUFence(GfxGPUFence fence, int stage) { (void)fence, (void)stage; }
    virtual void InsertGPUFence(GfxGPUFence fence, int stage) { (void)fence, (void)stage; }
    virtual DynamicVBO* CreateDynamicVBO() = 0;
    virtual void SetRenderTargets(const GfxRenderTargetSetup& setup) = 0;
    virtual bool HasGPUFencePassed(GfxGPUFence fence) { (void)fence; return true; }
    virtual void ReleaseGPUFence(GfxGPUFence fence) { (void)fence; }
    virtual void BeginRenderPass(const GfxRenderPassDesc& desc);
    virtual void NextSubPass();
    virtual void EndRenderPass(int argument);

    // ---- Non-virtual common operations ----
    void InitDeviceState();
    DynamicVBO& GetDynamicVBO();
    // The same, or null when the device has none to give.
    DynamicVBO* GetDynamicVBOIfAny();
    void DeleteDynamicVBO();
    GfxBuffer* GetQuadIndexBuffer(int quadCount);
    GfxBuffer* CreateDefaultVertexBuffer(int kind, int vertexCount);
    void CreateDefaultVertexBuffers();
    void ReleaseDeviceBuffers();
    void LinkBuffer(GfxBuffer* buffer);
    void UnlinkBuffer(GfxBuffer* buffer);
    TextureID CreateDeviceTextureID();
    RenderSurfaceHandle AliasRenderSurface(TextureID newTexture, RenderSurfaceHandle source);
    VertexDeclaration* GetRecentVertexDeclaration(const ChannelInfoArray& channels, int cacheIndex);
    void DrawBuffersWithIndexStride(GfxBuffer* indexBuffer, const VertexStreamSource* vertexStreams, int streamCount,
                                    const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration* vertexDecl);
    void SetStereoEyeIndex(int eye);
    bool ShouldDrawStereoEye(int currentEye, int eyeMask, bool secondPass) const;
    void SendVREventWithValue(int eventCode, const float* values);
    int GetStereoEyeMask() const { return m_StereoActiveEyeMask; }
    RectInt GetStereoViewport(int eye) const;
    void SetMonoMatricesToBothEyes(bool enable);
    // Validating entry points of slots 265 and 268-270.
    void SetRenderTargetsChecked(const GfxRenderTargetSetup& setup);
    void BeginRenderPassChecked(const GfxRenderPassDesc& desc);
    void NextSubPassChecked();
    void EndRenderPassChecked(int argument);
    int GetCurrentSubPassIndex() const { return m_CurrentSubPass; }

    BuiltinShaderValueBlock& GetBuiltinParamValues() { return m_BuiltinParamValues; }
    const BuiltinShaderValueBlock& GetBuiltinParamValues() const { return m_BuiltinParamValues; }
    SinglePassStereoSupport& GetSinglePassStereoSupport() { return m_Stereo; }
    GfxDeviceRenderer GetRenderer() const { return m_Renderer; }
    MemLabelId GetMemoryLabel() const { return m_MemoryLabel; }
    bool IsInsideFrame() const { return m_InsideFrame; }
    // Whether a frame is presented right after drawing, or before the next
    // frame's update (the player presents at one of the two points).
    bool PresentsImmediatelyAfterDraw() const { return m_PresentsImmediatelyAfterDraw; }
    void SetPresentsImmediatelyAfterDraw(bool immediately) { m_PresentsImmediatelyAfterDraw = immediately; }
    bool GetInvertProjectionMatrix() const { return m_InvertProjectionMatrix; }
    int GetSinglePassStereoMode() const { return m_SinglePassStereoMode; }
    int GetStereoEyeIndex() const { return m_StereoEyeIndex; }
    bool IsStateDirty() const { return m_StateDirty; }
    uint32_t GetChangedBits() const { return m_ChangedBits; }
    void ClearChangedBits() { m_ChangedBits = 0; }
    int GetActiveCubeFace() const { return m_ActiveCubeFace; }
    int GetActiveMipLevel() const { return m_ActiveMipLevel; }
    int GetActiveDepthSlice() const { return m_ActiveDepthSlice; }
    int GetForcedCullMode() const { return m_ForcedCullMode; }
    bool GetUserBackfaceMode() const { return m_UserBackfaceMode; }
    uint32_t GetStencilRefBits() const { return m_StencilRefBits; }
    int GetMaxBufferedFrames() const { return m_MaxBufferedFrames; }
    const GfxFrameStats& GetFrameStats() const { return m_FrameStats; }
    bool IsRecording() const { return m_IsRecording; }
    // Built-in identifiers of "_BrumeFBInput0" ... "_BrumeFBInput7".
    int GetFrameBufferInputName(int index) const { return m_FrameBufferInputNames[index]; }

    // Per-sub-pass computed actions of the render-pass emulation (tests and backends).
    uint32_t GetSubPassColorLoadAction(int subPass, int color) const;
    uint32_t GetSubPassColorStoreAction(int subPass, int color) const;
    uint32_t GetSubPassDepthLoadAction(int subPass) const;
    uint32_t GetSubPassDepthStoreAction(int subPass) const;

protected:
    void ReleaseSharedResources();
    void SetBuiltinDirty() { m_BuiltinParamValues.dirty = 1; }

    // Stereo state comes first: its back reference is set by InitDeviceState.
    SinglePassStereoSupport m_Stereo;
    MemLabelId m_MemoryLabel;
    BuiltinShaderValueBlock m_BuiltinParamValues;
    Matrix4x4f m_WorldMatrix;
    Matrix4x4f m_ProjectionMatrixAsSet;
    mutable Matrix4x4f m_WorldViewMatrix;
    mutable bool m_WorldDirty;
    bool m_InsideFrame;
    bool m_PresentsImmediatelyAfterDraw = true;
    int32_t m_ActiveCubeFace;
    int32_t m_ActiveMipLevel;
    int32_t m_ActiveDepthSlice;
    int32_t m_StereoEyeIndex;
    int32_t m_SinglePassStereoMode;
    int32_t m_StereoActiveEyeMask;
    bool m_InvertProjectionMatrix;
    bool m_UserBackfaceMode;
    int32_t m_ForcedCullMode;
    float m_GlobalDepthBias;
    float m_GlobalSlopeDepthBias;
    bool m_StateDirty;
    GfxFrameStats m_FrameStats;
    GfxFrameStats m_SavedFrameStats;
    bool m_IsRecording;
    GfxBuffer* m_DefaultVertexBuffers[2];
    GfxBuffer* m_QuadIndexBuffer16;
    GfxBuffer* m_QuadIndexBuffer32;
    int32_t m_QuadIndexBuffer32Count;
    uint32_t m_StencilRefBits;
    uint32_t m_ChangedBits;
    GfxDeviceRenderer m_Renderer;
    int32_t m_MaxBufferedFrames;
    int32_t m_SecondBackendSetting;
    RenderSurfaceHandle m_BackBufferColor;
    RenderSurfaceHandle m_BackBufferDepth;
    int32_t m_CurrentSubPass;
    DynamicVBO* m_DynamicVBO; // read through an atomic view in GetDynamicVBO
    GfxBuffer m_BufferListHead;
    RecentVertexDeclCache m_RecentVertexDecls[4];
    int32_t m_FrameBufferInputNames[8];
    // Containers and job state, kept out of this header.
    GfxDevicePrivate* m_Private;

    friend class SinglePassStereoSupport;
};

// The saved device state of SaveState/RestoreState.
struct GfxDeviceState
{
    BuiltinShaderValueBlock builtins;
    Matrix4x4f worldMatrix;
    Matrix4x4f projectionMatrixAsSet;
    Matrix4x4f worldViewMatrix;
    bool worldDirty;
    bool insideFrame;
    int32_t activeCubeFace, activeMipLevel, activeDepthSlice;
    int32_t stereoEyeIndex, singlePassStereoMode, stereoActiveEyeMask;
    bool invertProjectionMatrix, userBackfaceMode;
    int32_t forcedCullMode;
    float globalDepthBias, globalSlopeDepthBias;
    bool stateDirty;
};

// A backend that can be driven from the render thread.
class GfxThreadableDevice : public GfxDevice
{
public:
    explicit GfxThreadableDevice(MemLabelId label) : GfxDevice(label) {}
    void SetShadersMainThread(const GfxShaderStages& stages) override;
    virtual void ThreadableHook() {}
    virtual void SetShadersThreadable(const GfxShaderStages& stages) = 0;
};

// Flips a viewport or scissor rectangle of a back-buffer surface (or one marked
// kSurfaceFlipInSurface) from top-left to bottom-left origin.
void FlipRectInSurface(const RenderSurfaceBase* surface, int& x, int& y, int& width, int& height);
// The rectangle of the destination that shows the source with its aspect kept.
RectInt FitRectKeepAspect(int sourceWidth, int sourceHeight, int destWidth, int destHeight);
constexpr int GetMaxStaticBatchIndexCount() { return 0x60000; }
bool HasGPUFencePassedOnDevice(GfxGPUFence fence);
void ReleaseGPUFenceOnDevice(GfxGPUFence fence);
