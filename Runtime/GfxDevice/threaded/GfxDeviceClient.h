#pragma once
// The device the engine records into when rendering is threaded. Calls are
// written as commands into an 8 MiB ring that the render thread's worker
// replays on the real device; queries the client can answer from its own
// mirror never wait. Without a render thread (threading mode 1), or while
// the calling thread holds the real device, calls go to the real device at
// once. Operations the stream does not carry run on the real device after
// the render thread has gone idle, so no device call is made by both threads.
#include <cstdint>
#include <map>
#include <string>
#include <unordered_set>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/ParameterValueStream.h"
#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"

class GfxDeviceWorker;
class ThreadedDisplayList;
class ThreadedStreamBuffer;

class GfxDeviceClient : public GfxDevice
{
public:
    static constexpr uint32_t kCommandQueueSize = 0x800000;
    // Bit 0 of the flags: the worker is someone else's (no waits on it).
    static constexpr uint32_t kFlagExternalWorker = 1;

    // `queue` (borrowed) replaces the client's own ring: tests and tools
    // record into a stream they can inspect.
    GfxDeviceClient(bool hasRenderThread, uint32_t flags, uint32_t queueSize = kCommandQueueSize,
                    GfxDeviceWorker* worker = nullptr, ThreadedStreamBuffer* queue = nullptr);
    ~GfxDeviceClient() override;

    void AttachRealDevice(GfxDevice* real);
    GfxDevice* GetRealDevice() const { return m_RealDevice; }
    GfxDeviceWorker* GetWorker() const { return m_Worker; }
    // The value the last InsertCPUFence returned (tests set it to reach the wrap).
    uint32_t GetLastCPUFence() const { return m_LastCPUFence; }
    void SetLastCPUFence(uint32_t fence) { m_LastCPUFence = fence; }
    bool HasRenderThread() const { return m_HasRenderThread; }
    bool IsWritingCommands() const { return m_WriteCommands; }
    ThreadedStreamBuffer* GetCommandQueue() const { return m_CommandQueue; }
    GfxCommandWriter& GetWriter() { return m_Writer; }
    // Waits until the render thread has run everything written so far.
    void WaitForRenderThreadIdle();
    // Compute constant buffers go in groups of at most this many.
    static constexpr int kMaxComputeConstantBuffers = 16;

    // ---- display lists (the client's own operations)
    // Commands go into a display list until EndRecording; one list at a time
    // (false while one is being recorded).
    bool BeginRecording();
    // Ends the recording and calls the new list once with `properties`. True
    // with the list in *outList (the caller's reference); false with null
    // when the list held work that must run only once.
    bool EndRecording(ThreadedDisplayList** outList, const ShaderPropertySheet* properties);
    bool IsRecordingDisplayList() const { return m_RecordingDepth > 0; }
    // The list being recorded keeps one reference of `list` (called by it).
    void HoldDisplayList(ThreadedDisplayList* list);
    // A called list's per-stage program flags become the current ones.
    void ApplyStageFlags(const uint8_t flags[6]);
    // The patch tables of the current record block (the value writer's target).
    ValuePatchLists& GetCurrentPatches() { return m_Blocks[m_RecordingDepth].patches; }
    bool IsCurrentBlockOneShot() const { return m_Blocks[m_RecordingDepth].oneShot; }

    // ---- the device interface
    void InvalidateState() override;
    void Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, uint32_t stencil) override;
    void SetInvertProjectionMatrix(bool enable) override;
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
    bool GetWireframe() const override { return m_Wireframe; }
    void SetWorldMatrix(const Matrix4x4f& matrix) override;
    void SetViewMatrix(const Matrix4x4f& matrix) override;
    void SetProjectionMatrix(const Matrix4x4f& matrix) override;
    void UpdateViewProjectionMatrix() override;
    void SetConstantBufferBindings(const uint64_t* oldKeys, const uint64_t* newKeys, int count,
                                   uint32_t arraySize) override;
    void RegisterNativeTexture(TextureID texture, intptr_t nativeTexture) override;
    void UnregisterNativeTexture(TextureID texture) override;
    // Buffer geometry jobs are scheduled and fenced by the real device on the
    // render thread, writing straight into its buffers.
    void ScheduleGeometryJobs(GeometryJobFunc job, void* entries, int count) override;
    void ScheduleGeometryJobsWithCallback(GeometryJobFunc job, GeometryAfterScheduleFunc afterSchedule,
                                          void* entries, int count) override;
    void ScheduleDynamicVBOGeometryJobs(GeometryJobWithIndexFunc job, GeometryAfterScheduleFunc afterSchedule,
                                        void* jobData, int count, GfxPrimitiveType topology,
                                        DynamicVBOChunkHandle* outChunk) override;
    void PutGeometryJobFence(uint32_t fence) override;
    void EndGeometryJobFrame() override;
    // Stereo state: mirrored by the base's stereo support, then recorded.
    void UpdateStereoViewProjection(int eye) override;
    void SetStereoMatrix(int eye, int kind, const Matrix4x4f& matrix) override;
    void SetStereoViewport(int eye, const RectInt& rect) override;
    void SetStereoScissorRects(const RectInt rects[2]) override;
    void SetStereoConstantBufferSubstitution(int leftNameID, int rightNameID, int replacedNameID, int size) override;
    void SetStereoEyeMask(int mask) override;
    void SaveStereoConstants() override;
    void RestoreStereoConstants() override;
    void SetSinglePassStereo(int mode) override;
    void SetBackfaceMode(bool backface) override;
    void SetViewport(const RectInt& rect) override;
    RectInt GetViewport() const override { return m_Viewport; }
    void SetScissorRect(const RectInt& rect) override;
    void DisableScissor() override;
    bool IsScissorEnabled() const override { return m_ScissorMode == 1; }
    RectInt GetScissorRect() const override { return m_ScissorRect; }
    void SetTextures(ShaderType stage, int count, const GfxTextureParam* textures) override;
    void SetTextureParams(TextureID texture, const GfxTextureSamplerSettings& settings) override;
    void SetShaderPropertiesCopied(const ShaderPropertySheet& properties) override;
    void SetShadersMainThread(const GfxShaderStages& stages) override;
    bool IsShaderActive(ShaderType stage) const override;
    void DestroySubProgram(SubProgram* subProgram) override;
    // Made on the render thread at once (the caller waits), never in a list.
    GpuProgram* CreateGpuProgram(ShaderGpuProgramType type, const GpuProgramCode& code,
                                 GpuProgramHolder& holder) override;
    void DestroyGpuProgram(GpuProgram* program) override;
    void UpdateConstantBuffer(int id, const void* data, int size) override;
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
    void ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination) override;
    void ResolveDepthIntoTexture(RenderSurfaceHandle source, RenderSurfaceHandle destination) override;
    void DiscardContents(RenderSurfaceHandle& surface) override;
    RenderSurfaceHandle GetActiveRenderColorSurface(int index) const override;
    RenderSurfaceHandle GetActiveRenderDepthSurface() const override { return m_ActiveDepthSurface; }
    int GetActiveRenderTargetCount() const override { return m_ActiveColorCount; }
    int GetCurrentTargetWidth() const override;
    int GetCurrentTargetHeight() const override;
    size_t GetRenderSurfaceSize(bool colorSurface) const override;
    RenderSurfaceHandle AllocRenderSurface(bool colorSurface) override;
    void DeallocRenderSurface(RenderSurfaceHandle surface) override;
    bool CreateColorRenderSurfacePlatform(RenderSurfaceHandle surface, uint32_t format) override;
    bool CreateDepthRenderSurfacePlatform(RenderSurfaceHandle surface, uint32_t depthFormat) override;
    void DestroyRenderSurfacePlatform(RenderSurfaceHandle surface) override;
    void DestroyRenderSurface(RenderSurfaceHandle& surface) override;
    void AliasRenderSurfacePlatform(RenderSurfaceHandle surface, TextureID previousTexture) override;
    void CopyRenderSurfaceDesc(RenderSurfaceHandle destination, RenderSurfaceHandle source) override;
    // The back buffers are the client's records of the real device's ones.
    void SetBackBufferColorDepthSurface(RenderSurfaceHandle color, RenderSurfaceHandle depth) override;
    int GetBackendLevel() const override { return m_RealDevice != nullptr ? m_RealDevice->GetBackendLevel() : 0; }
    bool IsValidState() override { return m_RealDevice == nullptr || m_RealDevice->IsValidState(); }
    bool HandleInvalidState() override;
    void FlushCommands() override;
    void UploadTexture2D(TextureID texture, int dimension, const uint8_t* data, int dataSize, int width, int height,
                         uint32_t format, int mipCount, uint32_t uploadFlags, int colorSpace) override;
    void UploadTextureSubData2D(TextureID texture, const uint8_t* data, int dataSize, int mipLevel, int x, int y,
                                int width, int height, uint32_t format, int colorSpace) override;
    void UploadTextureCube(TextureID texture, const uint8_t* data, int dataSize, int faceDataSize, int size,
                           uint32_t format, int mipCount, uint32_t uploadFlags, int colorSpace) override;
    void UploadTexture3D(TextureID texture, const uint8_t* data, int dataSize, int width, int height, int depth,
                         uint32_t format, int mipCount, uint32_t uploadFlags) override;
    void DeleteTexture(TextureID texture) override;
    bool IsReadyToRender() const override;
    void BeginFrame() override;
    void EndFrame() override;
    void PresentFrame() override;
    void PresentFrameWithIndex(int frameIndex) override;
    void FinishRendering() override;
    GfxCPUFence InsertCPUFence() override;
    GfxCPUFence GetNextCPUFence() override;
    void WaitOnCPUFence(GfxCPUFence fence) override;
    void AcquireThreadOwnership() override;
    void ReleaseThreadOwnership() override;
    void ImmediateVertex(float x, float y, float z) override;
    void ImmediateNormal(float x, float y, float z) override;
    void ImmediateColor(float r, float g, float b, float a) override;
    void ImmediateTexCoordAll(float x, float y, float z) override;
    void ImmediateTexCoord(int unit, float x, float y, float z) override;
    void ImmediateBegin(GfxPrimitiveType topology, uint32_t flags) override;
    void ImmediateEnd() override;
    bool CaptureScreenshot(int x, int y, int width, int height, uint8_t* rgba32) override;
    bool ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX,
                       int destY) override;
    void GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int x, int y, int width,
                               int height) override;
    void BeforeDrawCall() override {}
    void SetGlobalDepthBias(float bias, float slopeBias) override;
    void SetTextureName(TextureID texture, const char* name) override;
    void UpdateComputeConstantBuffers(int count, GfxBuffer** buffers, uint32_t dirtyMask, size_t dataSize,
                                      const uint8_t* data, const uint32_t* sizes, const uint32_t* offsets,
                                      const int* bindPoints) override;
    DynamicVBO* CreateDynamicVBO() override;
    GfxAsyncReadbackData* CreateAsyncReadbackData() override;
    void DeleteAsyncReadbackData(GfxAsyncReadbackData* data) override;
    void SubmitAsyncReadback(GfxAsyncReadbackData* data, const GfxAsyncReadbackRequest& request) override;
    void UpdateAsyncReadbackData(GfxAsyncReadbackData* data) override { UpdateAsyncReadbackData(data, false); }
    // With `wait`, blocks until the render thread has polled the readback.
    void UpdateAsyncReadbackData(GfxAsyncReadbackData* data, bool wait);
    void SetRenderTargets(const GfxRenderTargetSetup& setup) override;

    // Compute, random-write targets and buffer-less draws.
    ComputeProgram* CreateComputeProgram(const uint8_t* code, size_t size, const char* name) override;
    void DestroyComputeProgram(ComputeProgram*& program) override;
    void ResolveComputeProgramResources(ComputeProgram* program, void* resources) override;
    void CreateComputeConstantBuffers(int count, const uint32_t* sizes, GfxBuffer** outBuffers) override;
    void DestroyComputeConstantBuffers(int count, GfxBuffer** buffers) override;
    void SetComputeUniform(ComputeProgram* program, const ComputeUniformDesc& uniform, uint32_t byteSize,
                           const void* data) override;
    void UpdateComputeResources(const void* textures, const void* buffers, const void* samplers) override;
    void DispatchComputeProgram(ComputeProgram* program, int x, int y, int z) override;
    void DispatchComputeProgramIndirect(ComputeProgram* program, GfxBuffer* args, uint32_t offset) override;
    void SetComputeBufferData(GfxBuffer* buffer, const void* data, size_t size, size_t offset) override;
    void GetComputeBufferData(GfxBuffer* buffer, void* destination, size_t size, size_t offset) override;
    void CopyComputeBufferCount(GfxBuffer* source, GfxBuffer* destination, uint32_t offset) override;
    void SetRandomWriteTargetTexture(int index, TextureID texture) override;
    void SetRandomWriteTargetBuffer(int index, GfxBuffer* buffer) override;
    void ClearRandomWriteTargets() override;
    bool HasActiveRandomWriteTargets() const override { return m_RandomWriteTargets; }
    void DrawNullGeometry(GfxPrimitiveType topology, int vertexCount, int instanceCount) override;
    void DrawNullGeometryIndirect(GfxPrimitiveType topology, uint32_t argsBufferID, uint32_t offset) override;
    void DrawIndexedNullGeometry(GfxPrimitiveType topology, GfxBuffer* indexBuffer, int indexCount, int instanceCount,
                                 int baseVertex) override;
    void DrawIndexedNullGeometryIndirect(GfxPrimitiveType topology, GfxBuffer* indexBuffer, uint32_t argsBufferID,
                                         uint32_t offset) override;

    // Plug-in callbacks run on the render thread, in stream order.
    void InsertCustomMarkerCallbackAndData(RenderPluginCustomMarkerCallback callback, int eventID,
                                           void* data) override;
    void IssuePluginCustomTextureUpdate(RenderPluginCustomMarkerCallback callback, void* updateRecord) override;
    void UpdateTextureFromCallback(RenderPluginCustomMarkerCallback callback, void* updateRecord) override;
    void SetComputeBufferCounterValue(GfxBuffer* buffer, uint32_t value) override;
    void InvokeRenderEventCallbacks(void* eventRecord) override;
    void IssuePluginEvent(RenderPluginEventCallback callback, int eventID) override;

    // Texture copies, mips, names, displays and frame statistics travel as
    // commands; rarer uploads and surface settings run after a round trip.
    void CopyTexture(TextureID source, TextureID destination) override;
    void CopyTextureElement(TextureID source, int srcElement, int srcMip, int srcMipCount, TextureID destination,
                            int dstElement, int dstMip, int dstMipCount) override;
    void CopyTextureRegion(TextureID source, int srcElement, int srcMip, int srcMipCount, int x, int y, int width,
                           int height, TextureID destination, int dstElement, int dstMip, int dstMipCount, int dstX,
                           int dstY) override;
    void GenerateMips(RenderSurfaceHandle surface) override;
    void SetRenderSurfaceName(RenderSurfaceHandle surface, const char* name) override;
    void SetBufferName(GfxBuffer* buffer, const char* name) override;
    void SetGpuProgramName(GpuProgram* program, const char* name) override;
    void SetActiveDisplay(int displayIndex) override;
    void ResetFrameStats() override;
    void BeginFrameStats() override;
    void EndFrameStats() override;
    void SaveFrameStats() override;
    void RestoreFrameStats() override;
    void UploadTexture2DArray(TextureID texture, const uint8_t* data, size_t sliceSize, int width, int height,
                              int depth, uint32_t format, int mipCount, uint32_t uploadFlags) override;
    void UploadTextureCubeArray(TextureID texture, const uint8_t* data, size_t faceSize, int width, int count,
                                uint32_t format, int mipCount, uint32_t uploadFlags) override;
    TextureStorageResult CreateTextureStorage(TextureID texture, int width, int height, uint32_t format,
                                              int mipCount) override;
    void UploadTextureStorageData(TextureID texture, int tileX, int tileY, int mip, const void* data,
                                  size_t size) override;
    void SetRenderSurfaceOption1(RenderSurfaceHandle surface, int value) override;
    void SetRenderSurfaceOption2(RenderSurfaceHandle surface, int value) override;
    void SetRenderSurfaceTextureSettings(RenderSurfaceHandle surface, int a, int b, bool flag, float f) override;
    void SetRenderSurfaceOption4(RenderSurfaceHandle surface, int a, int b, int c, int d) override;
    void ScaleRenderSurface(RenderSurfaceHandle surface, float widthScale, float heightScale) override;
    void SetRenderSurfaceUsage(RenderSurfaceHandle surface, uint32_t usage) override;
    void* CreateSkinPoseBuffer() override;
    void InitSkinPoseBuffer(void* poseBuffer) override;
    void DeleteSkinPoseBuffer(void* poseBuffer) override;
    void UpdateSkinPoseBuffer(void* poseBuffer, void* poseJobData) override;
    void SkinOnGPU(const void* skinSource, void* poseBuffer, GfxBuffer* destination) override;
    intptr_t GetNativeTexturePointer(TextureID texture) override;
    void* GetNativeBufferPointer(GfxBuffer* buffer) override;
    void* CreateAsyncDeviceContext() override;
    void InitAsyncDeviceContext(void** outContext, void* data, int value) override;
    void DestroyAsyncDeviceContext(void*& context) override;

    // Render passes: validated on the client's mirror, then on the real device.
    void BeginRenderPass(const GfxRenderPassDesc& desc) override;
    void NextSubPass() override;
    void EndRenderPass(int argument) override;

    // Client-side records behind compute handles: the real object is stored
    // by the render thread when the creating command runs.
    struct ComputeProgramRecord
    {
        ComputeProgram* real = nullptr;
    };
    struct ComputeBufferRecord
    {
        GfxBuffer* real = nullptr;
        uint32_t size = 0;
    };
    static ComputeProgram* RealOf(ComputeProgram* handle)
    {
        return handle != nullptr ? reinterpret_cast<ComputeProgramRecord*>(handle)->real : nullptr;
    }
    static GfxBuffer* RealConstantBufferOf(GfxBuffer* handle)
    {
        return handle != nullptr ? reinterpret_cast<ComputeBufferRecord*>(handle)->real : nullptr;
    }

    // Render surfaces the client hands out are its own records: the
    // descriptor the caller reads, preceded by what only the client and the
    // render thread use. The real surface is made and stored by the render
    // thread when the allocating command runs.
    struct SurfaceRecordHeader
    {
        RenderSurfaceBase* real;
        int32_t value;
        uint32_t usage;
    };
    static SurfaceRecordHeader& HeaderOf(RenderSurfaceHandle record)
    {
        return *reinterpret_cast<SurfaceRecordHeader*>(reinterpret_cast<uint8_t*>(record) -
                                                        sizeof(SurfaceRecordHeader));
    }
    // How a surface crosses the stream: a record's address, or a surface
    // the shell made on the real device with bit 0 set (surfaces are at
    // least 8-aligned).
    uint64_t SurfaceWord(RenderSurfaceHandle surface) const;
    static RenderSurfaceHandle RealSurfaceOf(uint64_t word);
    // The real surface behind `surface` once its commands have run.
    RenderSurfaceHandle RealSurfaceNow(RenderSurfaceHandle surface) const
    {
        return RealSurfaceOf(SurfaceWord(surface));
    }
    bool IsSurfaceRecord(RenderSurfaceHandle surface) const { return m_SurfaceRecords.count(surface) != 0; }
    // Render thread: the descriptor the main thread filled in goes to the
    // real surface (its own resolve link and device bytes stay).
    static void CopyRecordDescToReal(RenderSurfaceHandle record);
    static void FreeSurfaceRecord(RenderSurfaceHandle record);

    // State objects made by the client: the device's own object, filled on
    // the render thread when the creation command runs.
    struct BlendRecord : DeviceBlendState { DeviceBlendState* real = nullptr; };
    struct DepthRecord : DeviceDepthState { DeviceDepthState* real = nullptr; };
    struct StencilRecord : DeviceStencilState { DeviceStencilState* real = nullptr; };
    struct RasterRecord : DeviceRasterState { DeviceRasterState* real = nullptr; };

private:
    RenderSurfaceHandle MakeSurfaceRecord(bool colorSurface);
    void WriteSurfaceCommand(GfxCommand id, RenderSurfaceHandle surface);
    bool CreateRenderSurfaceTextures(RenderSurfaceHandle surface, uint32_t format, bool color);
    void WriteGeometryJobs(GeometryJobFunc job, GeometryAfterScheduleFunc afterSchedule, const void* entries,
                           size_t entrySize, int count);
    // What one recording collects besides its commands: block 0 is the live
    // one, block 1 the display list's.
    struct RecordBlock
    {
        ValuePatchLists patches;
        dynamic_array<ThreadedDisplayList*> heldLists;
        bool oneShot = false;
        bool usesGpuPrograms = false;
        uint8_t stageFlags[6] = {};
    };
    static void ResetBlock(RecordBlock& block);
    void MarkOneShot() { m_Blocks[m_RecordingDepth].oneShot = true; }
    void UpdateWriteCommands();
    // Writes one stage's parameter values (u32 size, then the bytes).
    void WriteStageValues(const ProgramParameterSet* params, const GfxShaderStages& stages);

    // Real device for an operation the stream does not carry: waits for the
    // render thread to run what is queued first.
    GfxDevice& SyncedRealDevice();
    void PresentWithArgument(int argument);
    template <class Record, class Desc, class Map> Record* InternState(Map& map, const Desc& desc, GfxCommand id);

    GfxDevice* m_RealDevice = nullptr;
    GfxDeviceWorker* m_Worker = nullptr;
    ThreadedStreamBuffer* m_CommandQueue = nullptr;
    bool m_OwnsCommandQueue = false;
    // The current stream: the command queue, or the display list being recorded.
    GfxCommandWriter m_Writer;
    // Commands that never go into a display list (waits, fences, hand-overs).
    GfxCommandWriter m_QueueWriter;
    ThreadedStreamBuffer* m_DisplayListStream = nullptr;
    RecordBlock m_Blocks[2];
    int32_t m_RecordingDepth = 0;
    bool m_HasRenderThread;
    bool m_WriteCommands;
    bool m_ExternalWorker;
    bool m_Wireframe = false;
    bool m_SRGBWrite = false;
    bool m_PresentPending = false;
    bool m_RandomWriteTargets = false;
    int32_t m_PresentCount = 0;
    uint32_t m_LastCPUFence = 0;
    int32_t m_ThreadOwnershipDepth = 0;
    int32_t m_ScissorMode = -1;
    RectInt m_Viewport;
    RectInt m_ScissorRect;
    RenderSurfaceHandle m_ActiveColorSurfaces[kMaxSupportedRenderTargets] = {};
    RenderSurfaceHandle m_ActiveDepthSurface = nullptr;
    // Every live surface record (main thread), back buffers included.
    std::unordered_set<RenderSurfaceHandle> m_SurfaceRecords;
    int32_t m_ActiveColorCount = 1;
    bool m_StageActive[kShaderTypeCount] = {};
    // Buffer writes being staged between BeginBufferWrite and EndBufferWrite:
    // one per buffer, any number open at once (geometry jobs fill several).
    struct StagedWrite
    {
        uint8_t* memory = nullptr;
        uint64_t offset = 0;
        uint64_t size = 0;
    };
    std::map<GfxBuffer*, StagedWrite> m_StagedWrites;
    // One record per distinct descriptor, keyed by its bytes.
    std::map<std::string, BlendRecord*> m_BlendStates;
    std::map<std::string, DepthRecord*> m_DepthStates;
    std::map<std::string, StencilRecord*> m_StencilStates;
    std::map<std::string, RasterRecord*> m_RasterStates;
};

// Creates the device the engine records into: the backend itself in direct
// mode, otherwise a client in front of it (with a render thread for the
// threaded modes). Null when the backend cannot be created.
GfxDevice* CreateClientGfxDevice(int renderer, uint32_t flags);
