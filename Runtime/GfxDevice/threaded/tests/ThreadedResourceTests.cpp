#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <pthread.h>

#include "Runtime/GfxDevice/GeometryJobs.h"
#include "Runtime/GfxDevice/GfxDeviceInternal.h"
#include "Runtime/GfxDevice/GpuSkinning.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/Graphics/DynamicVBO.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
// Readbacks that finish on the second poll.
class ReadbackDevice : public RecordingGfxDevice
{
public:
    void SubmitAsyncReadback(GfxAsyncReadbackData* data, const GfxAsyncReadbackRequest& request) override
    {
        (void)request;
        data->status = 1;
        polls = 0;
    }
    void UpdateAsyncReadbackData(GfxAsyncReadbackData* data) override
    {
        if (++polls >= 2)
            data->status = 0;
    }
    int polls = 0;
};

// A threaded client whose queue is a growable stream replayed on demand.
struct StreamClient
{
    ThreadedStreamBuffer stream{ThreadedStreamBufferMode::Growable, 0, kMemGfxThread};
    ReadbackDevice real;
    GfxDeviceWorker worker{nullptr};
    GfxDeviceClient client{true, GfxDeviceClient::kFlagExternalWorker, 0, &worker, &stream};

    StreamClient() { client.AttachRealDevice(&real); }
    void Replay()
    {
        client.GetWriter().WriteCommand(kGfxCmd_EndOfDisplayList);
        ThreadedStreamBuffer view(stream.GetReadBuffer(), stream.GetCurrentSize());
        EXPECT_TRUE(worker.RunCommands(view));
        stream.ClearWrittenData();
    }
};

TEST(ThreadedDynamicVBO, ChunksCrossInTheStreamAndDrawOnTheRealBuffer)
{
    StreamClient c;
    DynamicVBO& vbo = c.client.GetDynamicVBO();
    DynamicVBOChunkHandle chunk;
    ASSERT_TRUE(vbo.GetChunk(12, 4, 0, 6, kPrimitiveTriangles, &chunk));
    std::memset(chunk.vertexData, 0x21, 36);
    const uint16_t indices[6] = {0, 1, 2, 2, 1, 7};
    std::memcpy(chunk.indexData, indices, sizeof(indices));
    vbo.ReleaseChunk(chunk, 3, 6);
    vbo.DrawChunk(chunk, nullptr, 3, 6);
    vbo.DrawChunk(chunk, nullptr, 3, 6);
    EXPECT_TRUE(c.real.events.empty());
    c.Replay();
    ASSERT_EQ(1u, c.real.Count("DynamicVBO::GetChunk"));
    EXPECT_EQ((std::vector<int64_t>{12, 3, 6}), c.real.Events("DynamicVBO::GetChunk")[0].args);
    EXPECT_EQ((std::vector<int64_t>{3, 6, 0x21, 7}), c.real.Events("DynamicVBO::ReleaseChunk")[0].args);
    EXPECT_EQ(2u, c.real.Count("DynamicVBO::DrawChunk"));
}

TEST(ThreadedDynamicVBO, ChunksWithNothingToDrawAreNeverSent)
{
    struct Case
    {
        const char* what;
        uint32_t indexCapacity, vertexCount, indexCount;
        bool logged;
    };
    const Case cases[] = {
        {"no vertices", 0, 0, 0, false},
        {"indices reserved, none used", 6, 3, 0, false},
        {"more vertices than reserved", 0, 5, 0, true},
        {"more indices than reserved", 6, 3, 9, true},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.what);
        StreamClient c;
        DynamicVBO& vbo = c.client.GetDynamicVBO();
        DynamicVBOChunkHandle chunk;
        ASSERT_TRUE(vbo.GetChunk(16, 4, 0, k.indexCapacity, kPrimitiveTriangles, &chunk));
        LogCapture log;
        vbo.ReleaseChunk(chunk, k.vertexCount, k.indexCount);
        vbo.DrawChunk(chunk, nullptr, 3, 0);
        EXPECT_EQ(k.logged ? 1u : 0u, log.Count());
        EXPECT_EQ(0u, c.stream.GetCurrentSize());
    }
}

TEST(ThreadedDynamicVBO, WithoutRecordingTheRealBufferIsUsed)
{
    RecordingGfxDevice real;
    GfxDeviceClient client(false, 0);
    client.AttachRealDevice(&real);
    DynamicVBOChunkHandle chunk;
    ASSERT_TRUE(client.GetDynamicVBO().GetChunk(8, 2, 0, 0, kPrimitiveLines, &chunk));
    EXPECT_EQ(1u, real.Count("DynamicVBO::GetChunk"));
    client.GetDynamicVBO().ReleaseChunk(chunk, 2, 0);
    client.GetDynamicVBO().DrawChunk(chunk, nullptr, 2, 0);
    EXPECT_EQ(1u, real.Count("DynamicVBO::DrawChunk"));
}

TEST(ThreadedAsyncReadback, PollsReportPendingUntilTheRenderThreadPublishes)
{
    StreamClient c;
    GfxAsyncReadbackData* data = c.client.CreateAsyncReadbackData();
    EXPECT_EQ(INT_MAX, data->status);
    c.client.SubmitAsyncReadback(data, GfxAsyncReadbackRequest());
    EXPECT_EQ(1, data->status);
    c.client.UpdateAsyncReadbackData(data);
    EXPECT_EQ(1, data->status); // nothing has run yet
    c.Replay();                // request, then the first poll: still in flight
    c.client.UpdateAsyncReadbackData(data);
    EXPECT_EQ(1, data->status);
    c.Replay(); // second poll finishes it
    c.client.UpdateAsyncReadbackData(data);
    EXPECT_EQ(0, data->status);
    const uint32_t before = c.stream.GetCurrentSize();
    c.client.UpdateAsyncReadbackData(data); // done: no more polls
    EXPECT_EQ(before, c.stream.GetCurrentSize());
    c.client.DeleteAsyncReadbackData(data);
    c.Replay();
}

TEST(ThreadedAsyncReadback, WaitingPollsReturnWithTheRenderThreadsAnswer)
{
    ReadbackDevice real;
    GfxDeviceClient* client = new GfxDeviceClient(true, 0, 1u << 20);
    client->AttachRealDevice(&real);
    client->GetWorker()->StartRenderThread();
    GfxAsyncReadbackData* data = client->CreateAsyncReadbackData();
    client->SubmitAsyncReadback(data, GfxAsyncReadbackRequest());
    client->UpdateAsyncReadbackData(data, true);
    EXPECT_EQ(1, data->status);
    client->UpdateAsyncReadbackData(data, true);
    EXPECT_EQ(0, data->status);
    client->DeleteAsyncReadbackData(data);
    delete client;
}

void FillWithSevens(void* data)
{
    GeometryJobOutput* out = static_cast<GeometryJobOutput*>(data);
    if (out->vertexData != nullptr)
        std::memset(out->vertexData, 7, out->vertexSize);
}

TEST(ThreadedGeometryJobs, BufferJobsWriteTheRealBufferOnTheRenderThread)
{
    JobSystem::Create("Geometry Test Jobs", "Worker Thread", 2);
    RecordingGfxDevice real;
    GfxDeviceClient* client = new GfxDeviceClient(true, 0, 1u << 20);
    client->AttachRealDevice(&real);
    client->GetWorker()->StartRenderThread();
    GfxBufferDesc desc;
    desc.size = 64;
    GfxBuffer* buffer = client->CreateBuffer(desc);
    GeometryJobOutput output = {};
    {
        // The caller's entry array goes right after scheduling.
        GeometryBufferJobEntry entries[1] = {{3, &output, buffer, 16, 8, nullptr, 0, 0}};
        client->ScheduleGeometryJobs(FillWithSevens, entries, 1);
        std::memset(entries, 0, sizeof(entries));
    }
    client->PutGeometryJobFence(3);
    client->EndGeometryJobFrame();
    client->WaitForRenderThreadIdle();
    // The job wrote into the real device's memory, not a staged copy.
    EXPECT_EQ(output.vertexData, RecordingGfxDevice::BufferData(buffer) + 16);
    EXPECT_EQ(RecordingGfxDevice::BufferData(buffer)[16], 7);
    EXPECT_EQ(RecordingGfxDevice::BufferData(buffer)[24], 0);
    EXPECT_EQ(real.Count("EndBufferWrite"), 1u);
    client->DeleteBuffer(buffer);
    delete client;
    JobSystem::DestroyDefault();
}

void WriteNines(void* data)
{
    void** jobData = static_cast<void**>(data);
    std::memset(jobData[0], 9, 4);
}

pthread_t g_ScheduledOn{};
int g_Scheduled = 0;
void NoteScheduled(void* jobHandle, void* userData)
{
    (void)jobHandle, (void)userData;
    g_ScheduledOn = pthread_self();
    ++g_Scheduled;
}

TEST(ThreadedGeometryJobs, CallbackJobsAreScheduledOnTheRenderThread)
{
    JobSystem::Create("Geometry Test Jobs", "Worker Thread", 2);
    RecordingGfxDevice real;
    GfxDeviceClient* client = new GfxDeviceClient(true, 0, 1u << 20);
    client->AttachRealDevice(&real);
    client->GetWorker()->StartRenderThread();
    GfxBufferDesc desc;
    desc.size = 16;
    desc.target = 0x4;
    GfxBuffer* buffer = client->CreateBuffer(desc);
    void* jobData[1] = {nullptr};
    g_Scheduled = 0;
    GeometryCallbackJobEntry entry = {5, jobData, buffer, 4};
    client->ScheduleGeometryJobsWithCallback(WriteNines, NoteScheduled, &entry, 1);
    client->PutGeometryJobFence(5);
    client->WaitForRenderThreadIdle();
    EXPECT_EQ(g_Scheduled, 1);
    EXPECT_FALSE(pthread_equal(g_ScheduledOn, pthread_self()));
    // The job's output reached the buffer when the fence was put.
    EXPECT_EQ(RecordingGfxDevice::BufferData(buffer)[0], 9);
    EXPECT_EQ(RecordingGfxDevice::BufferData(buffer)[4], 0);
    client->DeleteBuffer(buffer);
    delete client;
    JobSystem::DestroyDefault();
}

void FillEntryWithItsNumber(void* data, uint32_t index)
{
    DynamicGeometryJobEntry* entries = *static_cast<DynamicGeometryJobEntry**>(data);
    if (entries[index].vertexData != nullptr)
        std::memset(entries[index].vertexData, int(index + 1),
                    size_t(entries[index].vertexCount) * entries[index].vertexStride);
}

TEST(ThreadedGeometryJobs, DynamicBufferJobsFillTheRealChunkOnTheRenderThread)
{
    JobSystem::Create("Geometry Test Jobs", "Worker Thread", 2);
    RecordingGfxDevice real;
    GfxDeviceClient* client = new GfxDeviceClient(true, 0, 1u << 20);
    client->AttachRealDevice(&real);
    client->GetWorker()->StartRenderThread();
    DynamicGeometryJobEntry entries[2] = {{nullptr, nullptr, 2, 0, 12, 2}, {nullptr, nullptr, 1, 0, 12, 2}};
    DynamicGeometryJobEntry* list = entries;
    g_Scheduled = 0;
    DynamicVBOChunkHandle chunk;
    client->ScheduleDynamicVBOGeometryJobs(FillEntryWithItsNumber, NoteScheduled, &list, 2, kPrimitiveTriangles,
                                           &chunk);
    // The client reserves a handle only: no memory is staged on this side.
    EXPECT_NE(0u, chunk.id);
    EXPECT_EQ(nullptr, chunk.vertexData);
    client->EndGeometryJobFrame();
    client->GetDynamicVBO().DrawChunk(chunk, nullptr, 3, 0);
    client->WaitForRenderThreadIdle();
    EXPECT_EQ(g_Scheduled, 1);
    EXPECT_FALSE(pthread_equal(g_ScheduledOn, pthread_self()));
    ASSERT_NE(nullptr, entries[0].vertexData);
    EXPECT_EQ(static_cast<uint8_t*>(entries[0].vertexData) + 24, entries[1].vertexData);
    const std::vector<RecordingGfxDevice::Event> expected = {{"DynamicVBO::GetChunk", {12, 3, 0}},
                                                             {"DynamicVBO::ReleaseChunk", {3, 0, 2, -1}},
                                                             {"DynamicVBO::DrawChunk", {3, 0}}};
    std::vector<RecordingGfxDevice::Event> seen;
    for (const RecordingGfxDevice::Event& e : real.events)
        if (e.name.rfind("DynamicVBO::", 0) == 0)
            seen.push_back(e);
    ASSERT_EQ(expected.size(), seen.size());
    for (size_t i = 0; i < seen.size(); ++i)
    {
        EXPECT_EQ(expected[i].name, seen[i].name);
        EXPECT_EQ(expected[i].args, seen[i].args) << seen[i].name;
    }
    delete client;
    JobSystem::DestroyDefault();
}
} // namespace

namespace
{
const RecordingGfxDevice::Event* LastEvent(const RecordingGfxDevice& device, const char* name)
{
    for (auto it = device.events.rbegin(); it != device.events.rend(); ++it)
        if (it->name == name)
            return &*it;
    return nullptr;
}

int64_t Arg(const void* pointer)
{
    return int64_t(intptr_t(pointer));
}
} // namespace

TEST(ThreadedRenderSurfaces, RecordsAreHandedOutAtOnceAndTheRenderThreadMakesTheSurfaces)
{
    StreamClient c;
    RenderSurfaceHandle color = c.client.CreateRenderColorSurface(TextureID(5), 64, 32, 1, 1, 2, 7, 0);
    RenderSurfaceHandle depth = c.client.CreateRenderDepthSurface(TextureID(6), 64, 32, 1, 1, 2, 3, 0);
    ASSERT_NE(nullptr, color);
    // Nothing has run yet: the caller reads its own record.
    EXPECT_EQ(nullptr, GfxDeviceClient::HeaderOf(color).real);
    EXPECT_EQ(64, color->width);
    EXPECT_EQ(5u, color->textureID.m_ID);
    EXPECT_EQ(0u, c.real.Count("CreateColorRenderSurfacePlatform"));
    GfxRenderTargetSetup setup;
    setup.color[0] = color;
    setup.colorCount = 1;
    setup.depth = depth;
    c.client.SetRenderTargets(setup);
    EXPECT_EQ(color, c.client.GetActiveRenderColorSurface(0));
    EXPECT_EQ(32, c.client.GetCurrentTargetHeight());
    // A surface the shell made on the real device passes as it is.
    RenderSurfaceBase shell = {};
    shell.colorSurface = true;
    c.client.ResolveColorSurface(color, &shell);
    RenderSurfaceHandle alias = c.client.AliasRenderSurface(TextureID(9), color);
    EXPECT_EQ(9u, alias->textureID.m_ID);
    EXPECT_EQ(64, alias->width);
    c.Replay();

    RenderSurfaceHandle realColor = GfxDeviceClient::HeaderOf(color).real;
    RenderSurfaceHandle realDepth = GfxDeviceClient::HeaderOf(depth).real;
    ASSERT_NE(nullptr, realColor);
    ASSERT_NE(nullptr, realDepth);
    EXPECT_NE(color, realColor);
    EXPECT_EQ(64, realColor->width);
    EXPECT_EQ(5u, realColor->textureID.m_ID);
    EXPECT_EQ((std::vector<int64_t>{Arg(realColor), 7}), LastEvent(c.real, "CreateColorRenderSurfacePlatform")->args);
    EXPECT_EQ((std::vector<int64_t>{Arg(realDepth), 3}), LastEvent(c.real, "CreateDepthRenderSurfacePlatform")->args);
    EXPECT_EQ(realColor, c.real.GetActiveRenderColorSurface(0));
    EXPECT_EQ(realDepth, c.real.GetActiveRenderDepthSurface());
    EXPECT_EQ((std::vector<int64_t>{Arg(realColor), Arg(&shell)}), LastEvent(c.real, "ResolveColorSurface")->args);
    RenderSurfaceHandle realAlias = GfxDeviceClient::HeaderOf(alias).real;
    ASSERT_NE(nullptr, realAlias);
    EXPECT_NE(realColor, realAlias);
    EXPECT_EQ(9u, realAlias->textureID.m_ID);
    EXPECT_EQ(64, realAlias->width);

    // The back buffers are records of the real ones.
    RenderSurfaceHandle back = c.client.GetBackBufferColorSurface();
    EXPECT_NE(c.real.GetBackBufferColorSurface(), back);
    EXPECT_TRUE(back->backBuffer);
    EXPECT_EQ(640, back->width);
    GfxRenderTargetSetup backSetup;
    backSetup.color[0] = back;
    backSetup.colorCount = 1;
    backSetup.depth = c.client.GetBackBufferDepthSurface();
    c.client.SetRenderTargets(backSetup);
    // Textures that cannot be made: the caller was told yes, the record learns it.
    c.real.failSurfaceCreation = true;
    RenderSurfaceHandle failed = c.client.CreateRenderColorSurface(TextureID(7), 16, 16, 1, 1, 2, 7, 0);
    EXPECT_EQ(0u, failed->flags & kSurfaceCreateFailed);
    c.Replay();
    EXPECT_EQ(c.real.GetBackBufferColorSurface(), c.real.GetActiveRenderColorSurface(0));
    EXPECT_EQ(c.real.GetBackBufferDepthSurface(), c.real.GetActiveRenderDepthSurface());
    EXPECT_NE(0u, failed->flags & kSurfaceCreateFailed);
    EXPECT_NE(0u, GfxDeviceClient::HeaderOf(failed).real->flags & kSurfaceCreateFailed);

    // Destroying frees the real surface and the record on the render thread
    // (the leak checker sees both); back buffers are never destroyed.
    for (RenderSurfaceHandle* s : {&color, &depth, &alias, &failed})
        c.client.DestroyRenderSurface(*s);
    EXPECT_EQ(nullptr, color);
    c.client.DestroyRenderSurface(back);
    EXPECT_NE(nullptr, back);
    c.real.ClearEvents();
    c.Replay();
    EXPECT_EQ(4u, c.real.Count("DestroyRenderSurfacePlatform"));
    EXPECT_EQ(Arg(realColor), c.real.events[0].args[0]);
}

TEST(ThreadedRenderSurfaces, WithoutARenderThreadTheRecordsAreFilledAtOnce)
{
    ReadbackDevice real;
    GfxDeviceClient client(false, 0);
    client.AttachRealDevice(&real);
    RenderSurfaceHandle color = client.CreateRenderColorSurface(TextureID(5), 8, 8, 1, 1, 2, 7, 0);
    RenderSurfaceHandle realColor = GfxDeviceClient::HeaderOf(color).real;
    ASSERT_NE(nullptr, realColor);
    EXPECT_EQ(8, realColor->width);
    EXPECT_EQ((std::vector<int64_t>{Arg(realColor), 7}), LastEvent(real, "CreateColorRenderSurfacePlatform")->args);
    RenderSurfaceHandle discarded = color;
    client.DiscardContents(discarded);
    EXPECT_EQ(kRenderBufferLoadDontCare, color->loadAction);
    EXPECT_EQ(Arg(realColor), LastEvent(real, "DiscardContents")->args[0]);
    real.failSurfaceCreation = true;
    RenderSurfaceHandle failed = client.CreateRenderColorSurface(TextureID(6), 8, 8, 1, 1, 2, 7, 0);
    EXPECT_NE(0u, failed->flags & kSurfaceCreateFailed);
    client.DestroyRenderSurface(color);
    client.DestroyRenderSurface(failed);
    EXPECT_EQ(Arg(realColor), real.events[real.events.size() - 2].args[0]);
}

TEST(ThreadedRenderSurfaces, SubresourceAndStoreSettingsAreRecordedNotWaitedFor)
{
    StreamClient c;
    RenderSurfaceHandle color = c.client.CreateRenderColorSurface(TextureID(5), 8, 8, 1, 1, 2, 7, 0);
    c.client.SetRenderSurfaceOption4(color, 1, -2, 3, 4);
    c.client.SetRenderSurfaceUsage(color, 4);
    // A waiting call would have replayed the creation by now.
    EXPECT_EQ(0u, c.real.Count("CreateColorRenderSurfacePlatform"));
    EXPECT_EQ(4u, GfxDeviceClient::HeaderOf(color).usage);
    c.Replay();
    RenderSurfaceHandle real = GfxDeviceClient::HeaderOf(color).real;
    EXPECT_EQ((std::vector<int64_t>{Arg(real), 1, -2, 3, 4}), LastEvent(c.real, "SetRenderSurfaceOption4")->args);
    EXPECT_EQ((std::vector<int64_t>{Arg(real), 4}), LastEvent(c.real, "SetRenderSurfaceUsage")->args);
    c.client.DestroyRenderSurface(color);
    c.Replay();
}

TEST(ThreadedRenderSurfaces, ContextRecordsWrapASurfaceWithoutRecording)
{
    StreamClient c;
    void* context = c.client.CreateAsyncDeviceContext();
    ASSERT_NE(nullptr, context);
    RenderSurfaceHandle record = static_cast<RenderSurfaceHandle>(context);
    EXPECT_EQ(1, record->samples);
    EXPECT_EQ(2, record->dim);
    EXPECT_EQ(nullptr, GfxDeviceClient::HeaderOf(record).real);

    RenderSurfaceHandle real = c.real.AllocRenderSurface(true);
    real->width = 48;
    real->textureID = TextureID(11);
    c.client.InitAsyncDeviceContext(&context, real, 3);
    EXPECT_EQ(48, record->width);
    EXPECT_EQ(11u, record->textureID.m_ID);
    EXPECT_EQ(real, GfxDeviceClient::HeaderOf(record).real);
    EXPECT_EQ(3, GfxDeviceClient::HeaderOf(record).value);
    EXPECT_EQ(0u, c.stream.GetCurrentSize());
    // Commands naming the record reach the surface it wraps.
    c.client.SetRenderSurfaceUsage(record, 2);
    c.Replay();
    EXPECT_EQ((std::vector<int64_t>{Arg(real), 2}), LastEvent(c.real, "SetRenderSurfaceUsage")->args);

    // Freed on the spot (the leak checker sees it); the surface stays the device's.
    c.client.DestroyAsyncDeviceContext(context);
    EXPECT_EQ(nullptr, context);
    EXPECT_EQ(0u, c.stream.GetCurrentSize());
    c.client.DestroyAsyncDeviceContext(context);
    c.real.DeallocRenderSurface(real);
}

namespace
{
// GPU skinning calls as the render thread makes them; the pose job is
// released as a device does after its upload.
class SkinningDevice : public ReadbackDevice
{
public:
    void* CreateSkinPoseBuffer() override
    {
        events.push_back({"CreateSkinPoseBuffer", {}});
        return &poseToken;
    }
    void InitSkinPoseBuffer(void* pose) override { events.push_back({"InitSkinPoseBuffer", {Arg(pose)}}); }
    void DeleteSkinPoseBuffer(void* pose) override { events.push_back({"DeleteSkinPoseBuffer", {Arg(pose)}}); }
    void UpdateSkinPoseBuffer(void* pose, void* jobData) override
    {
        auto* job = static_cast<SkinPoseJobData*>(jobData);
        events.push_back({"UpdateSkinPoseBuffer", {Arg(pose), job->boneCount, int64_t(job->matrices[0]),
                                                   int64_t(job->matrices[job->boneCount * 16 - 1])}});
        if (--job->refCount == 0)
            BRUME_DELETE(job, job->label);
    }
    void SkinOnGPU(const void* source, void* pose, GfxBuffer* destination) override
    {
        const auto* args = static_cast<const SkinOnGPUArgs*>(source);
        std::vector<int64_t> a = {Arg(pose),         Arg(destination), args->streamCount, args->vertexCount,
                                  args->bonesPerVertex, Arg(args->declaration), args->channels, args->flush ? 1 : 0};
        for (int i = 0; i < args->streamCount; ++i)
            a.insert(a.end(), {Arg(args->streams[i].buffer), args->streams[i].stride});
        events.push_back({"SkinOnGPU", a});
    }
    intptr_t GetNativeTexturePointer(TextureID texture) override { return intptr_t(texture.m_ID) * 10; }
    int poseToken = 0;
};

template <class T> T* Fake(uintptr_t address)
{
    return reinterpret_cast<T*>(address);
}
} // namespace

TEST(ThreadedSkinning, PoseUpdatesAndSkinningCrossAsCopiesAndRunInOrder)
{
    ThreadedStreamBuffer stream{ThreadedStreamBufferMode::Growable, 0, kMemGfxThread};
    SkinningDevice real;
    GfxDeviceWorker worker{nullptr};
    GfxDeviceClient client{true, GfxDeviceClient::kFlagExternalWorker, 0, &worker, &stream};
    client.AttachRealDevice(&real);

    // Made at once on the calling thread; its initialisation waits in line.
    void* pose = client.CreateAndInitSkinPoseBuffer();
    EXPECT_EQ(&real.poseToken, pose);
    EXPECT_EQ(1u, real.Count("CreateSkinPoseBuffer"));
    EXPECT_EQ(0u, real.Count("InitSkinPoseBuffer"));

    std::vector<float> matrices(2 * 16);
    for (size_t i = 0; i < matrices.size(); ++i)
        matrices[i] = float(i + 1);
    auto* job = BRUME_NEW(SkinPoseJobData, kMemTempAlloc)();
    job->matrices = matrices.data();
    job->boneCount = 2;
    job->label = kMemTempAlloc;
    client.UpdateSkinPoseBuffer(pose, job); // the job record is released by now (leak checker)
    VertexStreamSource streams[2] = {{Fake<GfxBuffer>(0x1000), 12}, {Fake<GfxBuffer>(0x2000), 8}};
    SkinOnGPUArgs args;
    args.streams = streams;
    args.streamCount = 2;
    args.vertexCount = 24;
    args.bonesPerVertex = 4;
    args.declaration = Fake<VertexDeclaration>(0x3000);
    args.channels = 3;
    args.flush = false;
    client.SkinOnGPU(&args, pose, Fake<GfxBuffer>(0x4000));
    SkinOnGPUArgs flushOnly;
    client.SkinOnGPU(&flushOnly, nullptr, nullptr);
    client.DeleteSkinPoseBuffer(pose);
    // The caller's frame ends before the render thread gets there.
    std::fill(matrices.begin(), matrices.end(), 0.0f);
    streams[0].stride = 99;
    EXPECT_EQ(0u, real.Count("UpdateSkinPoseBuffer") + real.Count("SkinOnGPU") + real.Count("DeleteSkinPoseBuffer"));

    client.GetWriter().WriteCommand(kGfxCmd_EndOfDisplayList);
    ThreadedStreamBuffer view(stream.GetReadBuffer(), stream.GetCurrentSize());
    EXPECT_TRUE(worker.RunCommands(view));
    std::vector<std::string> order;
    for (const auto& e : real.events)
        order.push_back(e.name);
    EXPECT_EQ((std::vector<std::string>{"CreateSkinPoseBuffer", "InitSkinPoseBuffer", "UpdateSkinPoseBuffer", "SkinOnGPU",
                                        "SkinOnGPU", "DeleteSkinPoseBuffer"}),
              order);
    EXPECT_EQ((std::vector<int64_t>{Arg(pose), 2, 1, 32}), real.events[2].args);
    EXPECT_EQ((std::vector<int64_t>{Arg(pose), 0x4000, 2, 24, 4, 0x3000, 3, 0, 0x1000, 12, 0x2000, 8}),
              real.events[3].args);
    EXPECT_EQ((std::vector<int64_t>{0, 0, 0, 0, 1, 0, SkinOnGPUArgs().channels, 1}), real.events[4].args);
    EXPECT_EQ(Arg(pose), real.events[5].args[0]);
}

TEST(ThreadedSkinning, WithoutARenderThreadCallsGoStraightToTheDevice)
{
    SkinningDevice real;
    GfxDeviceClient client(false, 0);
    client.AttachRealDevice(&real);
    void* pose = client.CreateSkinPoseBuffer();
    float matrices[16] = {5};
    auto* job = BRUME_NEW(SkinPoseJobData, kMemTempAlloc)();
    job->matrices = matrices;
    job->boneCount = 1;
    job->label = kMemTempAlloc;
    client.UpdateSkinPoseBuffer(pose, job);
    EXPECT_EQ((std::vector<int64_t>{Arg(pose), 1, 5, 0}), real.events.back().args);
    client.DeleteSkinPoseBuffer(pose);
    EXPECT_EQ("DeleteSkinPoseBuffer", real.events.back().name);
    EXPECT_EQ(70, client.GetNativeTexturePointer(TextureID(7)));
    EXPECT_EQ(nullptr, client.GetNativeBufferPointer(nullptr));
}
