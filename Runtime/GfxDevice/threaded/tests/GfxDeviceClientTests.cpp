#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxRenderPass.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"
#include <pthread.h>
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/GfxDevice/threaded/GfxCommandPayloads.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Math/ColorRGBAf.h"

namespace
{
// A client whose commands land in a growable stream nobody reads until
// Replay runs them on a worker onto the recording device.
struct RecordedClient
{
    ThreadedStreamBuffer stream{ThreadedStreamBufferMode::Growable, 0, kMemGfxThread};
    RecordingGfxDevice real;
    GfxDeviceWorker worker{nullptr};
    GfxDeviceClient client{true, GfxDeviceClient::kFlagExternalWorker, 0, &worker, &stream};

    RecordedClient() { client.AttachRealDevice(&real); }
    uint32_t Size() const { return stream.GetCurrentSize(); }
    void Replay()
    {
        client.GetWriter().WriteCommand(kGfxCmd_EndOfDisplayList);
        ThreadedStreamBuffer view(stream.GetReadBuffer(), stream.GetCurrentSize());
        EXPECT_TRUE(worker.RunCommands(view));
        stream.ClearWrittenData();
    }
};

// A client with its own render thread over the recording device.
struct ThreadedClient
{
    RecordingGfxDevice real;
    GfxDeviceClient* client;

    ThreadedClient()
    {
        client = new GfxDeviceClient(true, 0, 1u << 20);
        client->AttachRealDevice(&real);
        client->GetWorker()->StartRenderThread();
        client->AcquireThreadOwnership();
        client->ReleaseThreadOwnership();
    }
    ~ThreadedClient() { delete client; }
};

Matrix4x4f MatrixWith(float base)
{
    Matrix4x4f m;
    for (int i = 0; i < 16; ++i)
        m.m_Data[i] = base + float(i);
    return m;
}

// A frame-like mix of state, targets, uploads and draws.
void RecordFrame(GfxDevice& device, GfxBuffer* vertices, GfxBuffer* indices)
{
    device.BeginFrame();
    GfxBlendState blend;
    blend.dstBlend = 5;
    device.SetBlendState(device.CreateBlendState(blend));
    // Static storage: the descriptor's padding is zero, as the recording
    // device compares descriptors byte by byte.
    static const GfxRasterState kRaster;
    device.SetRasterState(device.CreateRasterState(kRaster));
    device.SetDepthState(device.CreateDepthState(GfxDepthState()));
    device.SetStencilState(device.CreateStencilState(GfxStencilState()), 3);
    device.SetBlendState(device.CreateBlendState(blend));
    device.SetViewport(RectInt{0, 0, 640, 480});
    device.SetScissorRect(RectInt{1, 2, 3, 4});
    device.DisableScissor();
    device.SetWorldMatrix(MatrixWith(1));
    device.SetViewMatrix(MatrixWith(2));
    device.SetProjectionMatrix(MatrixWith(3));
    device.SetUserBackfaceMode(true);
    device.SetForceCullMode(1);
    device.Clear(kClearColor | kClearDepth, ColorRGBAf(0.25f, 0.5f, 0.75f, 1), 1, 0);
    GfxTextureParam texture;
    texture.textureID = TextureID(7);
    device.SetTextures(kShaderFragment, 1, &texture);
    std::vector<uint8_t> pixels(64 * 64 * 4, 0x5a);
    device.UploadTexture2D(TextureID(7), 2, pixels.data(), int(pixels.size()), 64, 64, 4, 1, 0, 0);
    void* target = device.BeginBufferWrite(vertices, 16, 64);
    std::memset(target, 0x33, 64);
    device.EndBufferWrite(vertices, 64);
    VertexStreamSource stream{vertices, 16};
    DrawBuffersRange range;
    range.indexCount = 6;
    device.DrawBuffers(indices, 2, &stream, 1, &range, 1, nullptr);
    device.DeleteTexture(TextureID(7));
    device.EndFrame();
    device.PresentFrame();
}

// Events with heap addresses replaced by their order of first appearance.
std::vector<RecordingGfxDevice::Event> Canonical(const std::vector<RecordingGfxDevice::Event>& events)
{
    std::map<int64_t, int64_t> ids;
    std::vector<RecordingGfxDevice::Event> out = events;
    for (auto& e : out)
        for (int64_t& a : e.args)
            if (a > (int64_t(1) << 32))
                a = -1 - ids.emplace(a, int64_t(ids.size())).first->second;
    return out;
}

void ExpectSameCalls(const std::vector<RecordingGfxDevice::Event>& expected,
                     const std::vector<RecordingGfxDevice::Event>& actual)
{
    const auto a = Canonical(expected);
    const auto b = Canonical(actual);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
    {
        EXPECT_EQ(a[i].name, b[i].name) << i;
        EXPECT_EQ(a[i].args, b[i].args) << a[i].name;
    }
}

TEST(GfxDeviceClient, ReplayOnTheRenderThreadMakesTheCallsOfDirectMode)
{
    RecordingGfxDevice direct;
    GfxBufferDesc vbDesc{256, kGfxBufferTargetVertex, 0, 16};
    GfxBufferDesc ibDesc{12, kGfxBufferTargetIndex, 0, 2};
    GfxBuffer* vb = direct.CreateBuffer(vbDesc);
    GfxBuffer* ib = direct.CreateBuffer(ibDesc);
    direct.ClearEvents();
    RecordFrame(direct, vb, ib);
    RecordFrame(direct, vb, ib);

    ThreadedClient threaded;
    GfxBuffer* tvb = threaded.client->CreateBuffer(vbDesc);
    GfxBuffer* tib = threaded.client->CreateBuffer(ibDesc);
    threaded.client->WaitForRenderThreadIdle();
    threaded.real.ClearEvents();
    RecordFrame(*threaded.client, tvb, tib);
    RecordFrame(*threaded.client, tvb, tib);
    threaded.client->WaitForRenderThreadIdle();

    ExpectSameCalls(direct.events, threaded.real.events);
    EXPECT_EQ(0x33, RecordingGfxDevice::BufferData(tvb)[16]);
    EXPECT_EQ(0, RecordingGfxDevice::BufferData(tvb)[15]);
    // One device state per distinct descriptor.
    EXPECT_EQ(direct.Count("CreateBlendState"), threaded.real.Count("CreateBlendState"));
    direct.DeleteBuffer(vb);
    direct.DeleteBuffer(ib);
    threaded.client->DeleteBuffer(tvb);
    threaded.client->DeleteBuffer(tib);
    threaded.client->WaitForRenderThreadIdle();
}

TEST(GfxDeviceClient, MirroredQueriesAnswerWithoutTheRenderThread)
{
    // No thread reads this client's commands: any wait would hang.
    RecordedClient r;
    GfxDeviceClient& c = r.client;
    c.SetViewport(RectInt{1, 2, 3, 4});
    c.SetScissorRect(RectInt{5, 6, 7, 8});
    c.SetWireframe(true);
    EXPECT_EQ((RectInt{1, 2, 3, 4}), c.GetViewport());
    EXPECT_EQ((RectInt{5, 6, 7, 8}), c.GetScissorRect());
    EXPECT_TRUE(c.IsScissorEnabled());
    EXPECT_TRUE(c.GetWireframe());
    c.DisableScissor();
    EXPECT_FALSE(c.IsScissorEnabled());
    EXPECT_EQ(1, c.GetActiveRenderTargetCount());
    EXPECT_TRUE(r.real.events.empty());
}

TEST(GfxDeviceClient, UnchangedProjectionFlipRecordsNothing)
{
    RecordedClient r;
    const uint32_t empty = r.Size();
    r.client.SetInvertProjectionMatrix(false);
    EXPECT_EQ(empty, r.Size());
    r.client.SetInvertProjectionMatrix(true);
    const uint32_t once = r.Size();
    EXPECT_GT(once, empty);
    r.client.SetInvertProjectionMatrix(true);
    EXPECT_EQ(once, r.Size());
}

TEST(GfxDeviceClient, PresentsCarryTheirNumberAndOnlyTheFirstPendingOneSignals)
{
    RecordedClient r;
    r.client.PresentFrame();
    r.client.PresentFrameWithIndex(9);
    ThreadedStreamBuffer view(r.stream.GetReadBuffer(), r.stream.GetCurrentSize());
    GfxCommandReader reader(&view);
    struct Expected
    {
        uint8_t signal;
        int32_t argument, number;
    };
    for (const Expected& e : {Expected{1, -1, 1}, Expected{0, 9, 2}})
    {
        EXPECT_EQ(kGfxCmd_PresentFrame, reader.ReadCommand());
        GfxCmdPresent record;
        reader.ReadRecord(&record, sizeof(record));
        EXPECT_EQ(e.signal, record.signal);
        EXPECT_EQ(e.argument, record.argument);
        EXPECT_EQ(e.number, record.number);
    }
}

namespace
{
// A ring that counts how often the writer publishes and wakes its reader.
class PublishCountingRing : public ThreadedStreamBuffer
{
public:
    PublishCountingRing() : ThreadedStreamBuffer(ThreadedStreamBufferMode::Threaded, 1u << 16, kMemGfxThread)
    {
        CreateSemaphores();
    }
    void SignalReader() override
    {
        ++signals;
        ThreadedStreamBuffer::SignalReader();
    }
    int signals = 0;
};
} // namespace

TEST(GfxDeviceClient, StateSettersWaitForTheNextPublishWhilePresentAndClearPublish)
{
    PublishCountingRing ring;
    RecordingGfxDevice real;
    GfxDeviceWorker worker(nullptr);
    GfxDeviceClient client(true, GfxDeviceClient::kFlagExternalWorker, 0, &worker, &ring);
    client.AttachRealDevice(&real);
    GfxBlendState blend;
    blend.dstBlend = 3;
    const DeviceBlendState* state = client.CreateBlendState(blend);
    EXPECT_EQ(ring.signals, 1); // creations publish
    ring.signals = 0;
    client.SetBlendState(state);
    client.SetViewport(RectInt{0, 0, 32, 16});
    client.SetScissorRect(RectInt{1, 1, 8, 8});
    client.DisableScissor();
    client.SetWorldMatrix(MatrixWith(2));
    client.SetUserBackfaceMode(true);
    EXPECT_EQ(ring.signals, 0);
    client.Clear(kClearColor, ColorRGBAf(1, 0, 0, 1), 1, 0);
    EXPECT_EQ(ring.signals, 1);
    client.PresentFrame();
    EXPECT_EQ(ring.signals, 2);
    client.PresentFrame(); // a present already pending still wakes the reader
    EXPECT_EQ(ring.signals, 3);
}

TEST(GfxDeviceClient, BeginFrameWaitsForThePendingPresentOnly)
{
    ThreadedClient t;
    GfxDeviceClient& c = *t.client;
    for (int frame = 0; frame < 3; ++frame)
    {
        c.BeginFrame();
        c.EndFrame();
        c.PresentFrame();
        c.PresentFrame(); // pending already: no second signal to wait for
    }
    c.BeginFrame();
    c.WaitForRenderThreadIdle();
    EXPECT_EQ(6u, t.real.Count("PresentFrame"));
    EXPECT_EQ(4u, t.real.Count("BeginFrame"));
}

TEST(GfxDeviceClient, CPUFencesCountFromOneWrapPastZeroAndCompleteOnTheRenderThread)
{
    ThreadedClient t;
    GfxDeviceClient& c = *t.client;
    EXPECT_EQ(1u, c.GetNextCPUFence());
    EXPECT_EQ(1u, c.InsertCPUFence());
    EXPECT_EQ(2u, c.InsertCPUFence());
    c.WaitOnCPUFence(2);
    EXPECT_EQ(2u, t.client->GetWorker()->GetCompletedCPUFence());

    LogCapture log;
    c.WaitOnCPUFence(3); // not handed out yet
    EXPECT_EQ(1u, log.Count("CPU fence is invalid or very old!"));

    c.SetLastCPUFence(0xFFFFFFFFu);
    EXPECT_EQ(1u, c.GetNextCPUFence());

    GfxDeviceClient mode1(false, 0);
    EXPECT_EQ(0u, mode1.InsertCPUFence());
}

TEST(GfxDeviceClient, RenderTargetsOfDifferentSizesAreReportedAndStillSet)
{
    RecordedClient r;
    RenderSurfaceBase color = {};
    RenderSurfaceBase depth = {};
    color.colorSurface = true;
    color.width = 64;
    color.height = 64;
    depth.width = 32;
    depth.height = 64;
    GfxRenderTargetSetup setup;
    setup.color[0] = &color;
    setup.colorCount = 1;
    setup.depth = &depth;
    LogCapture log;
    r.client.SetRenderTargets(setup);
    EXPECT_EQ(1u, log.Count("Dimensions of color surface does not match dimensions of depth surface"));
    EXPECT_EQ(&color, r.client.GetActiveRenderColorSurface(0));
    EXPECT_EQ(64, r.client.GetCurrentTargetWidth());
    // Back buffers are not compared.
    color.backBuffer = true;
    r.client.SetRenderTargets(setup);
    EXPECT_EQ(1u, log.Count());
    r.Replay();
    EXPECT_EQ(2u, r.real.Count("SetRenderTargets"));
}

TEST(GfxDeviceClient, NestedOwnershipHandsTheDeviceOverOnceAndBack)
{
    ThreadedClient t;
    GfxDeviceClient& c = *t.client;
    c.AcquireThreadOwnership();
    c.AcquireThreadOwnership();
    EXPECT_FALSE(c.IsWritingCommands());
    // Owned by this thread: calls reach the device at once.
    c.SetViewport(RectInt{0, 0, 8, 8});
    EXPECT_EQ(1u, t.real.Count("SetViewport"));
    c.ReleaseThreadOwnership();
    EXPECT_FALSE(c.IsWritingCommands());
    c.ReleaseThreadOwnership();
    EXPECT_TRUE(c.IsWritingCommands());
    c.SetViewport(RectInt{0, 0, 4, 4});
    c.WaitForRenderThreadIdle();
    EXPECT_EQ(2u, t.real.Count("SetViewport"));
}

TEST(GfxDeviceClient, BufferWritesAreStagedAndCheckedAgainstTheBufferOnReplay)
{
    RecordedClient r;
    GfxBuffer* buffer = r.real.CreateBuffer(GfxBufferDesc{32, kGfxBufferTargetVertex, 0, 4});
    r.real.ClearEvents();
    uint8_t* staged = static_cast<uint8_t*>(r.client.BeginBufferWrite(buffer, 8, 8));
    std::memset(staged, 0x44, 8);
    r.client.EndBufferWrite(buffer, 8);
    staged = static_cast<uint8_t*>(r.client.BeginBufferWrite(buffer, 28, 8)); // past the end
    std::memset(staged, 0x55, 8);
    r.client.EndBufferWrite(buffer, 8);
    r.client.SetViewport(RectInt{0, 0, 2, 2}); // still read in step
    EXPECT_TRUE(r.real.events.empty()); // nothing reaches the device before replay

    LogCapture log;
    r.Replay();
    EXPECT_EQ(1u, log.Count("Illegal offset/size in BeginBufferWrite()"));
    const uint8_t* bytes = RecordingGfxDevice::BufferData(buffer);
    EXPECT_EQ(0, bytes[7]);
    EXPECT_EQ(0x44, bytes[8]);
    EXPECT_EQ(0x44, bytes[15]);
    EXPECT_EQ(0, bytes[28]);
    EXPECT_EQ(1u, r.real.Count("EndBufferWrite"));
    EXPECT_EQ(1u, r.real.Count("SetViewport"));
    r.client.DeleteBuffer(buffer);
    r.Replay();
}

TEST(GfxDeviceClient, SeveralBufferWritesMayBeOpenAtOnce)
{
    RecordedClient r;
    GfxBuffer* vertices = r.real.CreateBuffer(GfxBufferDesc{32, kGfxBufferTargetVertex, 0, 4});
    GfxBuffer* indices = r.real.CreateBuffer(GfxBufferDesc{16, kGfxBufferTargetIndex, 0, 2});
    r.real.ClearEvents();
    // As geometry jobs do: both mapped, filled, then ended in any order.
    uint8_t* v = static_cast<uint8_t*>(r.client.BeginBufferWrite(vertices, 0, 0)); // 0, 0: the whole buffer
    uint8_t* i = static_cast<uint8_t*>(r.client.BeginBufferWrite(indices, 4, 8));
    ASSERT_NE(v, i);
    std::memset(v, 0x11, 32);
    std::memset(i, 0x22, 8);
    r.client.EndBufferWrite(indices, 8);
    r.client.EndBufferWrite(vertices, 32);
    const uint32_t size = r.Size();
    r.client.BeginBufferWrite(vertices, 0, 0);
    r.client.EndBufferWrite(vertices, 0); // nothing written: nothing sent
    EXPECT_EQ(size, r.Size());
    r.Replay();
    EXPECT_EQ(0x11, RecordingGfxDevice::BufferData(vertices)[31]);
    EXPECT_EQ(0, RecordingGfxDevice::BufferData(indices)[3]);
    EXPECT_EQ(0x22, RecordingGfxDevice::BufferData(indices)[4]);
    EXPECT_EQ(0x22, RecordingGfxDevice::BufferData(indices)[11]);
    EXPECT_EQ(2u, r.real.Count("EndBufferWrite"));
    r.client.DeleteBuffer(vertices);
    r.client.DeleteBuffer(indices);
    r.Replay();
}

// Keeps the group sizes of compute constant-buffer updates; compute objects
// are made-up addresses.
class ComputeRecordingDevice : public RecordingGfxDevice
{
public:
    void CreateComputeConstantBuffers(int count, const uint32_t* sizes, GfxBuffer** outBuffers) override
    {
        for (int i = 0; i < count; ++i)
            outBuffers[i] = reinterpret_cast<GfxBuffer*>(intptr_t(0x1000 + i));
        events.push_back({"CreateComputeConstantBuffers", {count, sizes[0]}});
    }
    void DestroyComputeConstantBuffers(int count, GfxBuffer** buffers) override
    {
        events.push_back({"DestroyComputeConstantBuffers", {count, intptr_t(buffers[0])}});
    }
    ComputeProgram* CreateComputeProgram(const uint8_t* code, size_t size, const char* name) override
    {
        events.push_back({"CreateComputeProgram", {int64_t(size), code[size - 1], int64_t(std::strlen(name))}});
        return reinterpret_cast<ComputeProgram*>(intptr_t(0x2000));
    }
    void DestroyComputeProgram(ComputeProgram*& program) override
    {
        events.push_back({"DestroyComputeProgram", {intptr_t(program)}});
    }
    void DispatchComputeProgram(ComputeProgram* program, int x, int y, int z) override
    {
        events.push_back({"DispatchComputeProgram", {intptr_t(program), x, y, z}});
    }
    void DrawNullGeometry(GfxPrimitiveType topology, int vertexCount, int instanceCount) override
    {
        events.push_back({"DrawNullGeometry", {topology, vertexCount, instanceCount}});
    }
    void CopyTextureRegion(TextureID source, int srcElement, int srcMip, int srcMipCount, int x, int y, int width,
                           int height, TextureID destination, int dstElement, int dstMip, int dstMipCount, int dstX,
                           int dstY) override
    {
        events.push_back({"CopyTextureRegion", {source.m_ID, srcElement, srcMip, srcMipCount, x, y, width, height,
                                                destination.m_ID, dstElement, dstMip, dstMipCount, dstX, dstY}});
    }
    void SetBufferName(GfxBuffer* buffer, const char* name) override
    {
        events.push_back({"SetBufferName", {intptr_t(buffer), int64_t(std::strlen(name))}});
    }
    void SetActiveDisplay(int displayIndex) override { events.push_back({"SetActiveDisplay", {displayIndex}}); }
    void SetConstantBufferBindings(const uint64_t* oldKeys, const uint64_t* newKeys, int count,
                                   uint32_t arraySize) override
    {
        events.push_back({"SetConstantBufferBindings", {int64_t(oldKeys[count - 1]), int64_t(newKeys[count - 1]),
                                                        count, arraySize}});
    }
    void RegisterNativeTexture(TextureID texture, intptr_t nativeTexture) override
    {
        events.push_back({"RegisterNativeTexture", {texture.m_ID, int64_t(nativeTexture)}});
    }
    void UnregisterNativeTexture(TextureID texture) override
    {
        events.push_back({"UnregisterNativeTexture", {texture.m_ID}});
    }
    void BeginFrameStats() override
    {
        RecordingGfxDevice::BeginFrameStats();
        events.push_back({"BeginFrameStats", {}});
    }
    void UploadTexture2DArray(TextureID texture, const uint8_t* data, size_t sliceSize, int width, int height,
                              int depth, uint32_t format, int mipCount, uint32_t uploadFlags) override
    {
        (void)data, (void)format, (void)mipCount, (void)uploadFlags;
        events.push_back({"UploadTexture2DArray", {texture.m_ID, int64_t(sliceSize), width, height, depth}});
    }
    void UpdateComputeConstantBuffers(int count, GfxBuffer** buffers, uint32_t dirtyMask, size_t dataSize,
                                      const uint8_t* data, const uint32_t* sizes, const uint32_t* offsets,
                                      const int* bindPoints) override
    {
        (void)data, (void)sizes, (void)offsets;
        groups.push_back({count, int(dirtyMask), int(dataSize), bindPoints[count - 1],
                          int(intptr_t(buffers[0]) & 0xffff)});
    }
    // Stereo state as the real device sees it.
    void UpdateStereoViewProjection(int eye) override { events.push_back({"UpdateStereoViewProjection", {eye}}); }
    void SetStereoMatrix(int eye, int kind, const Matrix4x4f& matrix) override
    {
        events.push_back({"SetStereoMatrix", {eye, kind, int64_t(matrix.m_Data[0]), int64_t(matrix.m_Data[15])}});
    }
    void SetStereoViewport(int eye, const RectInt& rect) override
    {
        events.push_back({"SetStereoViewport", {eye, rect.x, rect.y, rect.width, rect.height}});
    }
    void SetStereoScissorRects(const RectInt rects[2]) override
    {
        events.push_back({"SetStereoScissorRects", {rects[0].x, rects[1].x, rects[1].height}});
    }
    void SetStereoConstantBufferSubstitution(int leftNameID, int rightNameID, int replacedNameID, int size) override
    {
        events.push_back({"SetStereoConstantBufferSubstitution", {leftNameID, rightNameID, replacedNameID, size}});
    }
    void SetStereoEyeMask(int mask) override { events.push_back({"SetStereoEyeMask", {mask}}); }
    void SaveStereoConstants() override { events.push_back({"SaveStereoConstants", {}}); }
    void RestoreStereoConstants() override { events.push_back({"RestoreStereoConstants", {}}); }
    void SetSinglePassStereo(int mode) override { events.push_back({"SetSinglePassStereo", {mode}}); }
    void SetComputeBufferCounterValue(GfxBuffer* buffer, uint32_t value) override
    {
        events.push_back({"SetComputeBufferCounterValue", {intptr_t(buffer), value}});
    }
    void CopyComputeBufferCount(GfxBuffer* source, GfxBuffer* destination, uint32_t offset) override
    {
        events.push_back({"CopyComputeBufferCount", {intptr_t(source), intptr_t(destination), offset}});
    }
    void IssuePluginCustomTextureUpdate(RenderPluginCustomMarkerCallback callback, void* record) override
    {
        (void)callback;
        events.push_back({"IssuePluginCustomTextureUpdate", {intptr_t(record)}});
    }
    // Fills the record as a device does and hands it to the plug-in.
    void UpdateTextureFromCallback(RenderPluginCustomMarkerCallback callback, void* record) override
    {
        auto* update = static_cast<PluginTextureUpdate*>(record);
        events.push_back({"UpdateTextureFromCallback", {update->textureID, update->userData}});
        update->width = 16;
        callback(7, update);
    }
    std::vector<std::vector<int>> groups;
};

TEST(GfxDeviceClient, ComputeConstantBuffersAboveSixteenGoInGroups)
{
    ThreadedStreamBuffer stream(ThreadedStreamBufferMode::Growable, 0, kMemGfxThread);
    ComputeRecordingDevice real;
    GfxDeviceWorker worker(nullptr);
    GfxDeviceClient client(true, GfxDeviceClient::kFlagExternalWorker, 0, &worker, &stream);
    client.AttachRealDevice(&real);

    GfxBuffer* buffers[20];
    uint32_t sizes[20], offsets[20];
    int binds[20];
    for (int i = 0; i < 20; ++i)
    {
        sizes[i] = 16;
        offsets[i] = uint32_t(i) * 16;
        binds[i] = i;
    }
    client.CreateComputeConstantBuffers(20, sizes, buffers);
    const uint8_t data[320] = {};
    client.UpdateComputeConstantBuffers(20, buffers, 0xFFFFFu, sizeof(data), data, sizes, offsets, binds);
    client.DestroyComputeConstantBuffers(20, buffers);
    EXPECT_EQ(nullptr, buffers[0]);
    client.GetWriter().WriteCommand(kGfxCmd_EndOfDisplayList);
    ThreadedStreamBuffer view(stream.GetReadBuffer(), stream.GetCurrentSize());
    LogCapture log;
    EXPECT_TRUE(worker.RunCommands(view));
    EXPECT_EQ(0u, log.Count());
    const std::vector<std::vector<int>> expected = {{16, 0xFFFF, 320, 15, 0x1000}, {4, 0xF, 320, 19, 0x1010}};
    EXPECT_EQ(expected, real.groups);
}

int g_PluginEvents = 0;
void CountPluginEvent(int eventID)
{
    g_PluginEvents += eventID;
}

int g_TextureUpdates = 0;
void CountTextureUpdate(int eventID, void* data)
{
    const auto* update = static_cast<const PluginTextureUpdate*>(data);
    g_TextureUpdates += eventID * 1000 + int(update->width + update->userData);
}

// Compute programs and buffers, a plug-in event, a render pass of two
// sub-passes and a buffer-less draw.
void RecordComputeAndPasses(GfxDevice& device, RenderSurfaceBase& color)
{
    const uint8_t code[5] = {1, 2, 3, 4, 9};
    ComputeProgram* program = device.CreateComputeProgram(code, sizeof(code), "Blur");
    GfxBuffer* buffers[2];
    const uint32_t sizes[2] = {16, 32};
    device.CreateComputeConstantBuffers(2, sizes, buffers);
    const uint8_t data[48] = {};
    const uint32_t offsets[2] = {0, 16};
    const int binds[2] = {0, 1};
    device.UpdateComputeConstantBuffers(2, buffers, 3, sizeof(data), data, sizes, offsets, binds);
    device.DispatchComputeProgram(program, 1, 2, 3);
    device.IssuePluginEvent(CountPluginEvent, 7);
    GfxRenderPassDesc pass;
    GfxRenderPassAttachment attachment;
    attachment.surface = &color;
    attachment.loadAction = kRenderBufferLoadClear;
    pass.attachments.push_back(attachment);
    GfxSubPass sub;
    sub.colors.push_back(0);
    pass.subPasses.push_back(sub);
    pass.subPasses.push_back(sub);
    device.BeginRenderPassChecked(pass);
    device.NextSubPassChecked();
    device.EndRenderPassChecked(0);
    device.DrawNullGeometry(kPrimitiveTriangles, 3, 1);
    device.BeginFrameStats();
    device.CopyTextureRegion(TextureID(5), 1, 2, 3, 4, 5, 6, 7, TextureID(8), 9, 10, 11, 12, 13);
    device.SetBufferName(reinterpret_cast<GfxBuffer*>(intptr_t(0x3000)), "Particles");
    device.SetActiveDisplay(1);
    const uint64_t declared[2] = {uint64_t(16) << 32 | 5, uint64_t(32) << 32 | 6};
    const uint64_t instanced[2] = {uint64_t(16) << 32 | 5, uint64_t(4096) << 32 | 6};
    device.SetConstantBufferBindings(declared, instanced, 2, 64);
    device.RegisterNativeTexture(TextureID(9), 77);
    device.UnregisterNativeTexture(TextureID(9));
    const uint8_t slices[8] = {};
    device.UploadTexture2DArray(TextureID(6), slices, 4, 1, 1, 2, 4, 1, 0);
    device.SetComputeBufferCounterValue(reinterpret_cast<GfxBuffer*>(intptr_t(0x3000)), 5);
    device.CopyComputeBufferCount(reinterpret_cast<GfxBuffer*>(intptr_t(0x3000)),
                                  reinterpret_cast<GfxBuffer*>(intptr_t(0x4000)), 12);
    static int blitRecord = 0;
    device.IssuePluginCustomTextureUpdate(CountTextureUpdate, &blitRecord);
    {
        // The caller's record is gone before the render thread fills its own copy.
        PluginTextureUpdate update = {nullptr, 9, 0, 0, 0, 0, 42};
        device.UpdateTextureFromCallback(CountTextureUpdate, &update);
    }
    device.DestroyComputeConstantBuffers(2, buffers);
    device.DestroyComputeProgram(program);
}

// A stereo frame's state: modes, eyes, per-eye matrices, viewports and
// scissors, constant substitution and a saved block. Unchanged modes and
// masks are set twice: the client records them once.
void RecordStereo(GfxDevice& device)
{
    device.SetSinglePassStereo(1);
    device.SetSinglePassStereo(1);
    device.SetStereoEyeMask(2);
    device.SetStereoEyeMask(2);
    device.SetStereoMatrix(1, 0, MatrixWith(4));
    device.SetStereoViewport(1, RectInt{16, 0, 16, 32});
    const RectInt scissors[2] = {RectInt{1, 2, 3, 4}, RectInt{5, 6, 7, 8}};
    device.SetStereoScissorRects(scissors);
    device.SetStereoConstantBufferSubstitution(11, 12, 13, 1088);
    device.UpdateStereoViewProjection(1);
    device.SaveStereoConstants();
    device.RestoreStereoConstants();
    device.SetStereoEyeMask(3);
    device.SetSinglePassStereo(0);
}

TEST(GfxDeviceClient, StereoStateCrossesTheStreamInOrder)
{
    ComputeRecordingDevice direct;
    RecordStereo(direct);
    std::vector<RecordingGfxDevice::Event> expected;
    for (const RecordingGfxDevice::Event& e : direct.events)
        if (expected.empty() || !(e.name == expected.back().name && e.args == expected.back().args &&
                                  (e.name == "SetSinglePassStereo" || e.name == "SetStereoEyeMask")))
            expected.push_back(e);

    ComputeRecordingDevice real;
    GfxDeviceClient* client = new GfxDeviceClient(true, 0, 1u << 20);
    client->AttachRealDevice(&real);
    client->GetWorker()->StartRenderThread();
    RecordStereo(*client);
    // The client mirrors what it recorded.
    EXPECT_EQ(client->GetSinglePassStereoMode(), 0);
    EXPECT_EQ(client->GetStereoEyeMask(), 3);
    client->WaitForRenderThreadIdle();
    delete client;
    ExpectSameCalls(expected, real.events);
}

TEST(GfxDeviceClient, ComputePluginAndPassCommandsReplayAsInDirectMode)
{
    RenderSurfaceBase color = {};
    color.colorSurface = true;
    color.width = color.height = 16;
    color.samples = 1;
    ComputeRecordingDevice direct;
    g_PluginEvents = 0;
    g_TextureUpdates = 0;
    RecordComputeAndPasses(direct, color);
    EXPECT_EQ(7, g_PluginEvents);
    EXPECT_EQ(7058, g_TextureUpdates);

    ComputeRecordingDevice real;
    GfxDeviceClient* client = new GfxDeviceClient(true, 0, 1u << 20);
    client->AttachRealDevice(&real);
    client->GetWorker()->StartRenderThread();
    RecordComputeAndPasses(*client, color);
    client->WaitForRenderThreadIdle();
    EXPECT_EQ(14, g_PluginEvents);
    EXPECT_EQ(2 * 7058, g_TextureUpdates);
    delete client;
    ExpectSameCalls(direct.events, real.events);
    EXPECT_GT(real.Count("SetRenderTargets"), 0u); // the pass reached the real device
}

// Makes programs on whatever thread asks, and says which one that was.
class ProgramDevice : public RecordingGfxDevice
{
public:
    GpuProgram* CreateGpuProgram(ShaderGpuProgramType type, const GpuProgramCode& code,
                                 GpuProgramHolder& holder) override
    {
        (void)holder;
        creator = pthread_self();
        lastType = type;
        lastCode.assign(code.data, code.data + code.size);
        return &program;
    }
    void DestroyGpuProgram(GpuProgram* destroyed) override { events.push_back({"DestroyGpuProgram", {destroyed == &program}}); }

    GpuProgram program;
    pthread_t creator{};
    int lastType = 0;
    std::vector<uint8_t> lastCode;
};

TEST(GfxDeviceClient, GpuProgramsAreMadeOnTheRenderThreadAtOnceEvenWhileRecording)
{
    ProgramDevice real;
    GfxDeviceClient* client = new GfxDeviceClient(true, 0, 1u << 20);
    client->AttachRealDevice(&real);
    client->GetWorker()->StartRenderThread();
    const uint8_t bytes[3] = {7, 8, 9};
    GpuProgramCode code;
    code.data = bytes;
    code.size = sizeof(bytes);
    GpuProgramHolder holder;
    ASSERT_TRUE(client->BeginRecording());
    EXPECT_EQ(&real.program, client->CreateGpuProgram(23, code, holder));
    EXPECT_FALSE(pthread_equal(real.creator, pthread_self()));
    EXPECT_EQ(23, real.lastType);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 3), real.lastCode);
    // Destroying is list work that must run once: the list is not kept.
    client->DestroyGpuProgram(&real.program);
    ThreadedDisplayList* list = nullptr;
    EXPECT_FALSE(client->EndRecording(&list, nullptr));
    client->WaitForRenderThreadIdle();
    ASSERT_EQ(1u, real.Count("DestroyGpuProgram"));
    EXPECT_EQ(1, real.Events("DestroyGpuProgram")[0].args[0]);
    delete client;
}

TEST(GfxDeviceClient, WithoutRenderThreadCallsGoStraightToTheDevice)
{
    RecordingGfxDevice real;
    GfxDeviceClient client(false, 0);
    client.AttachRealDevice(&real);
    EXPECT_FALSE(client.IsWritingCommands());
    client.AcquireThreadOwnership(); // nothing to hand over
    client.ReleaseThreadOwnership();
    client.Clear(kClearColor, ColorRGBAf(1, 0, 0, 1), 1, 0);
    const DeviceBlendState* a = client.CreateBlendState(GfxBlendState());
    EXPECT_EQ(a, client.CreateBlendState(GfxBlendState()));
    client.SetBlendState(a);
    EXPECT_EQ(1u, real.Count("Clear"));
    EXPECT_EQ(1u, real.Count("SetBlendState"));
    EXPECT_EQ(0u, client.InsertCPUFence());
}
} // namespace

namespace
{
RecordingGfxDevice* g_CreatedBackend = nullptr;

GfxDevice* MakeRecordingBackend(int renderer)
{
    (void)renderer;
    g_CreatedBackend = new RecordingGfxDevice();
    return g_CreatedBackend;
}

GfxDevice* FailBackend(int renderer)
{
    (void)renderer;
    return nullptr;
}

TEST(GfxDeviceCreation, ClientModesPutTheClientInFrontOfTheBackend)
{
    struct Case
    {
        GfxThreadingMode mode;
        GfxBackendFactory factory;
        bool client;
        bool thread;
    };
    const Case cases[] = {
        {kGfxThreadingModeDirect, MakeRecordingBackend, false, false},
        {kGfxThreadingModeNonThreadedClient, MakeRecordingBackend, true, false},
        {kGfxThreadingModeThreaded, MakeRecordingBackend, true, true},
        {kGfxThreadingModeThreaded, FailBackend, false, false},
    };
    const GfxThreadingMode previous = GetGfxThreadingMode();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int(c.mode));
        g_CreatedBackend = nullptr;
        SetGfxBackendFactoryForTests(c.factory);
        SetGfxThreadingMode(c.mode);
        GfxDevice* device = CreateClientGfxDevice(kGfxRendererNull, 0);
        GfxDeviceClient* client = dynamic_cast<GfxDeviceClient*>(device);
        EXPECT_EQ(c.client, client != nullptr);
        if (client != nullptr)
        {
            EXPECT_EQ(c.thread, client->GetWorker()->HasThread());
            EXPECT_EQ(g_CreatedBackend, client->GetRealDevice());
            // The round trip of creation leaves the device with the render thread.
            EXPECT_EQ(c.thread, client->IsWritingCommands());
            client->Clear(kClearColor, ColorRGBAf(0, 0, 0, 1), 1, 0);
            client->WaitForRenderThreadIdle();
            EXPECT_EQ(1u, g_CreatedBackend->Count("Clear"));
            delete client;
        }
        else if (device != nullptr)
        {
            EXPECT_EQ(g_CreatedBackend, device);
        }
        SetUnderlyingGfxDevice(nullptr);
        delete g_CreatedBackend;
    }
    SetGfxBackendFactoryForTests(nullptr);
    SetGfxThreadingMode(previous);
}
} // namespace
