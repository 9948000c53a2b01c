#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

#include "Classes/RenderingAPI.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GeometryJobs.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxDoubleCache.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/NativeResourceMap.h"
#include "Runtime/GfxDevice/ProgramParameterSet.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Shaders/GraphicsCaps.h"

namespace
{
// ---------------------------------------------------------------- creation and access

GfxDevice* MakeRecordingDevice(int renderer)
{
    return new RecordingGfxDevice(GfxDeviceRenderer(renderer));
}

TEST(GfxDeviceSetup, RendererAdjustsThreadingMode)
{
    struct Case
    {
        int mode, renderer, expected;
    };
    static const Case kCases[] = {
        {2, 11, 0}, {2, 8, 0}, {1, 16, 1}, {2, 16, 2}, {3, 16, 3}, {4, 16, 3}, {4, 13, 4},
        {4, 8, 0},  {3, 22, 2}, {2, 1, 0}, {2, 24, 0}, {2, 5, 0},  {1, 4, 1},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << c.mode << " on " << c.renderer);
        EXPECT_EQ(AdjustGfxThreadingModeForRenderer(GfxThreadingMode(c.mode), c.renderer), c.expected);
    }
}

TEST(GfxDeviceSetup, InitializeAndDestroyPublishTheDevice)
{
    ASSERT_FALSE(IsGfxDevicePresent());
    // Metal cannot be created here: creation fails cleanly and nothing is published.
    SetShellRenderingAPI(4);
    EXPECT_EQ(InitializeGfxDevice(), nullptr);
    EXPECT_FALSE(IsGfxDevicePresent());
    EXPECT_EQ(GetUnderlyingGfxDevicePointer(), nullptr);

    SetShellRenderingAPI(3);
    SetGfxBackendFactoryForTests(MakeRecordingDevice);
    const int notices = GetGfxInitedNotificationCount();
    GfxDevice* device = InitializeGfxDevice();
    ASSERT_NE(device, nullptr);
    EXPECT_TRUE(IsGfxDevicePresent());
    EXPECT_EQ(&GetGfxDevice(), device);
    EXPECT_EQ(&GetUnderlyingGfxDevice(), device);
    EXPECT_EQ(device->GetRenderer(), kGfxRendererOpenGLES3x);
    EXPECT_EQ(GetGfxThreadingMode(), kGfxThreadingModeDirect); // OpenGL ES always runs direct
    EXPECT_TRUE(IsGfxDeviceOwnerThread());
    EXPECT_EQ(GetGfxInitedNotificationCount(), notices + 1);
    // the back buffer became the active target
    RecordingGfxDevice* recording = static_cast<RecordingGfxDevice*>(device);
    EXPECT_EQ(recording->GetLastRenderTargetSetup().color[0], device->GetBackBufferColorSurface());

    // the frame-end hook runs only when the device asks for it
    recording->skipFrameEndHook = false;
    EXPECT_EQ(GfxDeviceFrameEndHook(0), 0);
    EXPECT_EQ(recording->Count("DynamicVBO::OnFrameEnd"), 0u); // no dynamic VBO yet
    device->GetDynamicVBO();
    GfxDeviceFrameEndHook(0);
    EXPECT_EQ(recording->Count("DynamicVBO::OnFrameEnd"), 1u);

    DestroyGfxDevice();
    EXPECT_FALSE(IsGfxDevicePresent());
    EXPECT_EQ(GetUnderlyingGfxDevicePointer(), nullptr);
    SetGfxBackendFactoryForTests(nullptr);
    SetShellRenderingAPI(0);
}

TEST(GfxDeviceSetup, DepthFormatForKind)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.Reset();
    for (uint32_t& u : caps.formatUsage)
        u = 0;
    EXPECT_EQ(FindSupportedFormatForKind(1), 94u); // nothing supported: the third candidate
    caps.formatUsage[94] = 1u << kUsageRender;
    EXPECT_EQ(FindSupportedFormatForKind(1), 94u);
    caps.formatUsage[90] = 1u << kUsageRender;
    EXPECT_EQ(FindSupportedFormatForKind(1), 90u);
    EXPECT_EQ(FindSupportedFormatForKind(2), 94u);
    EXPECT_EQ(FindSupportedFormatForKind(0), 0u);
    caps.Reset();
}

// ---------------------------------------------------------------- texture identifiers

TEST(TextureIdentifiers, AllocatorAndNativeMap)
{
    LogCapture log;
    TextureIDAllocator::Reset();
    EXPECT_EQ(TextureIDAllocator::Alloc(), TextureID(11));
    TextureIDAllocator::Free(TextureID(0)); // ignored
    EXPECT_EQ(TextureIDAllocator::Alloc(), TextureID(12));

    NativeResourceMap::UpdateResource(TextureID(0xFFFFF), 77, 3);
    EXPECT_EQ(NativeResourceMap::GetResource(TextureID(0xFFFFF)).resource, 77);
    EXPECT_EQ(NativeResourceMap::GetResource(TextureID(0xFFFFF)).target, 3u);
    NativeResourceMap::UpdateResource(TextureID(0x100000), 78);
    EXPECT_EQ(log.Count("Resource ID out of range in UpdateResource: 1048576 (max is 1048575)"), 1u);
    EXPECT_EQ(NativeResourceMap::GetResource(TextureID(0x100000)).resource, 0);
    EXPECT_EQ(log.Count("Resource ID out of range in GetResource: 1048576 (max is 1048575)"), 1u);
    EXPECT_EQ(NativeResourceMap::GetResource(TextureID(5000)).resource, 0); // block never written
    NativeResourceMap::ReleaseAll();
    EXPECT_EQ(NativeResourceMap::GetResource(TextureID(0xFFFFF)).resource, 0);
}

TEST(TextureIdentifiers, MapReadersSeeCompleteEntriesWhileBlocksAreCreated)
{
    // Readers on other threads walk ids whose blocks a writer is creating.
    std::atomic<bool> done{false};
    std::atomic<int> mismatches{0};
    std::thread reader([&] {
        while (!done.load())
            for (uint32_t id = 1; id < 64 * 1024; id += 997)
            {
                const NativeResourceEntry e = NativeResourceMap::GetResource(TextureID(id));
                if (e.resource != 0 && e.resource != intptr_t(id) * 2)
                    mismatches.fetch_add(1);
            }
    });
    for (uint32_t id = 1; id < 64 * 1024; id += 997)
        NativeResourceMap::UpdateResource(TextureID(id), intptr_t(id) * 2);
    done = true;
    reader.join();
    EXPECT_EQ(mismatches.load(), 0);
    NativeResourceMap::ReleaseAll();
}

TEST(TextureIdentifiers, DeviceIdentifiersAreFreedWithTheDevice)
{
    TextureIDAllocator::Reset();
    {
        RecordingGfxDevice device;
        EXPECT_EQ(device.CreateDeviceTextureID(), TextureID(11));
    }
    EXPECT_EQ(TextureIDAllocator::Alloc(), TextureID(11));
}

TEST(TextureIdentifiers, ReloadOrder)
{
    LogCapture log;
    ReloadDeviceResources(7);
    EXPECT_EQ(log.Count("Cannot reload shaders on this platform"), 1u);
}

// ---------------------------------------------------------------- double cache

struct Key16
{
    uint32_t words[4];
};
typedef GfxDoubleCache<Key16, void*> Cache16;

TEST(GfxDoubleCache, GrowthCopiesAndRetiresTheTable)
{
    RunGfxDelayedDeletions();
    RunGfxDelayedDeletions();
    Cache16 cache;
    int created = 0;
    auto creator = [&](const Key16& k) {
        ++created;
        return reinterpret_cast<void*>(uintptr_t(k.words[0] + 1));
    };
    for (uint32_t i = 0; i < 16; ++i)
        cache.FindOrCreate(Key16{{i, 0, 0, 0}}, creator);
    EXPECT_EQ(cache.GetBucketCount(), 32u);
    const void* oldTable = cache.GetTableForTests();
    const int retiredBefore = GetGfxDelayedDeletionCount();
    ASSERT_EQ(retiredBefore, 0);
    cache.FindOrCreate(Key16{{16, 0, 0, 0}}, creator);
    EXPECT_EQ(cache.GetBucketCount(), 64u);
    EXPECT_EQ(GetGfxDelayedDeletionCount(), retiredBefore + 1);
    // a reader that loaded the old table still finds every key it held
    for (uint32_t i = 0; i < 16; ++i)
    {
        const Key16 key{{i, 0, 0, 0}};
        EXPECT_EQ(Cache16::LookupInTableForTests(oldTable, key), reinterpret_cast<void*>(uintptr_t(i + 1)));
    }
    RunGfxDelayedDeletions(); // end of this frame: the old table survives
    const Key16 three{{3, 0, 0, 0}};
    EXPECT_EQ(Cache16::LookupInTableForTests(oldTable, three), reinterpret_cast<void*>(uintptr_t(4)));
    RunGfxDelayedDeletions(); // end of the next frame: freed
    EXPECT_EQ(GetGfxDelayedDeletionCount(), 0);
    EXPECT_EQ(created, 17);
    EXPECT_EQ(cache.FindOrCreate(Key16{{5, 0, 0, 0}}, creator), reinterpret_cast<void*>(uintptr_t(6)));
    EXPECT_EQ(created, 17);
    cache.Clear();
    cache.FindOrCreate(Key16{{5, 0, 0, 0}}, creator);
    EXPECT_EQ(created, 18);
}

TEST(GfxDoubleCache, ConcurrentCallersCreateEachKeyOnce)
{
    GfxDoubleCache<Key16, void*> cache;
    std::atomic<int> created{0};
    auto creator = [&](const Key16& k) {
        created.fetch_add(1);
        return reinterpret_cast<void*>(uintptr_t(k.words[1]));
    };
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (uint32_t i = 0; i < 200; ++i)
                if (cache.FindOrCreate(Key16{{i, i * 3 + 1, 0, 0}}, creator) != reinterpret_cast<void*>(uintptr_t(i * 3 + 1)))
                    wrong.fetch_add(1);
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(created.load(), 200);
    EXPECT_EQ(wrong.load(), 0);
    RunGfxDelayedDeletions();
    RunGfxDelayedDeletions();
}

// ---------------------------------------------------------------- built-in names

TEST(BuiltinShaderNames, LookupsAliasesAndCounts)
{
    int i = -1;
    EXPECT_TRUE(FindBuiltinInstanceMatrix("_Object2World", i));
    EXPECT_EQ(i, 0);
    EXPECT_TRUE(FindBuiltinInstanceMatrix("_World2Object", i));
    EXPECT_EQ(i, 1);
    EXPECT_TRUE(FindBuiltinVector("glstate_light2_position", i));
    EXPECT_EQ(i, 10);
    EXPECT_TRUE(FindBuiltinVector("brume_LightPosition", i));
    EXPECT_EQ(i, 8);
    EXPECT_EQ(GetBuiltinVectorCount(8), 8);
    EXPECT_EQ(GetBuiltinVectorCount(9), 1);
    EXPECT_TRUE(FindBuiltinMatrix("brume_World2Shadow3", i));
    EXPECT_EQ(i, 9);
    EXPECT_TRUE(FindBuiltinMatrix("_World2Shadow3", i));
    EXPECT_EQ(i, 9);
    EXPECT_TRUE(FindBuiltinMatrix("brume_WorldToShadow", i));
    EXPECT_EQ(i, 6);
    EXPECT_EQ(GetBuiltinMatrixCount(6), 4);
    EXPECT_TRUE(FindBuiltinInstanceMatrix("brume_MatrixV", i));
    EXPECT_EQ(i, 2);
    EXPECT_TRUE(FindBuiltinMatrix("brume_MatrixV", i));
    EXPECT_EQ(i, 1);
    i = -7;
    EXPECT_FALSE(FindBuiltinVector("brume_lightposition0", i));
    EXPECT_EQ(i, -7);
    EXPECT_STREQ(GetBuiltinVectorName(120), "<noninit>");
    EXPECT_STREQ(GetBuiltinVectorName(0), "brume_LightColor0");
    EXPECT_STREQ(GetBuiltinTextureName(22), "brume_ProbeVolumeSH");

    BuiltinShaderValueBlock block;
    block.Init();
    EXPECT_EQ(block.vectors[8].x, 1.0f);
    EXPECT_EQ(block.vectors[16].x, 0.0f);
    EXPECT_EQ(block.textures[5].words[2], 1);
    EXPECT_EQ(block.textures[5].words[5], -1);
}

// ---------------------------------------------------------------- parameter sets and programs

TEST(ProgramParameterSet, StructNames)
{
    struct Case
    {
        const char* name;
        bool result;
        const char* structName;
        const char* member;
        int index;
        const char* error;
    };
    static const Case kCases[] = {
        {"_Lights[2].color", true, "_Lights", "color", 2, ""},
        {"_Lights[0].color", true, "_Lights", "color", 0, ""},
        {"_Lights[x].color", true, "", "", -1, "array index of struct parameter '_Lights[x].color' cannot be recognized"},
        {"_A[1].b[2].c", true, "", "", -1, "struct parameter '_A[1].b[2].c' has nested arrays"},
        {"dataArray.value", true, "dataArray", "value", 0, ""},
        {"plain", false, "", "", -1, ""},
        // no "[" before "]." and numbers that do not fit are refused, not read
        {"].x", true, "", "", -1, "array index of struct parameter '].x' cannot be recognized"},
        {"s[99999999999].x", true, "", "", -1, "array index of struct parameter 's[99999999999].x' cannot be recognized"},
        {"s[-1].x", true, "", "", -1, "array index of struct parameter 's[-1].x' cannot be recognized"},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.name);
        std::string s, m, e;
        int index = -1;
        EXPECT_EQ(SplitStructParamName(c.name, s, m, index, e), c.result);
        EXPECT_EQ(s, c.structName);
        EXPECT_EQ(m, c.member);
        EXPECT_EQ(index, c.index);
        EXPECT_EQ(e, c.error);
    }
    bool zero = false;
    EXPECT_TRUE(IsArrayParamName("x[0]", 4, 1, zero));
    EXPECT_TRUE(zero);
    EXPECT_FALSE(IsArrayParamName("[0]", 3, 1, zero));
    EXPECT_TRUE(IsArrayParamName("[0]", 3, 2, zero));
}

TEST(ProgramParameterSet, IfdefBlocks)
{
    std::string rest;
    EXPECT_EQ(ExtractIfdefBlocks("#ifdef VERTEXX\nA\n#endif\n", "VERTEX", &rest), "");
    EXPECT_EQ(rest, "#ifdef VERTEXX\nA\n#endif\n");
    const std::string source = "head\n#ifdef VERTEX\nv1\n#ifdef X\nx\n#endif\nv2\n#endif\nmid\n#ifdef VERTEX\nv3\n#endif";
    EXPECT_EQ(ExtractIfdefBlocks(source, "VERTEX", &rest), "\nv1\n#ifdef X\nx\n#endif\nv2\n\nv3\n");
    // the final "#endif" is the last text: nothing past it is read
    EXPECT_EQ(rest, "head\nmid\n");
    EXPECT_EQ(ExtractIfdefBlocks("#ifdef VERTEX\nopen", "VERTEX", &rest), "");
}

TEST(ProgramParameterSet, MakeReadyGroupsAndStreamSize)
{
    ProgramParameterSet set;
    set.AddVectorParam("_A", 0, 0, 0, 1, -1, -1, nullptr);
    set.AddVectorParam("_B", 16, 0, 0, 4, -1, -1, nullptr);
    set.AddVectorParam("_C", 32, 0, 0, 3, -1, -1, nullptr);
    set.AddMatrixParam("_M", 48, 0, 0, 4, 4, -1, -1, 1, nullptr);
    set.AddMatrixParam("brume_ObjectToWorld", 112, 0, 0, 4, 4, -1, -1, 1, nullptr);
    set.AddTextureParam("_MainTex", 0, 0, false, 2, nullptr);
    set.MakeReady();
    ASSERT_EQ(set.m_Globals.values.size(), 4u); // the object matrix only fills its slot
    EXPECT_TRUE(set.m_InstanceMatrices[0].marked);
    EXPECT_EQ(set.m_Globals.values[0].columns, 1);
    EXPECT_EQ(set.m_Globals.values[1].columns, 3);
    EXPECT_EQ(set.m_Globals.values[2].columns, 4);
    EXPECT_EQ(set.m_Globals.groupCounts[0], 1);
    EXPECT_EQ(set.m_Globals.groupCounts[1], 2);
    EXPECT_EQ(set.m_Globals.groupCounts[2], 1);
    EXPECT_EQ(set.m_ValueStreamSize, 12u + 16 + 4 + 8 + 20 + 20 + 68);

    // a negative array size from shader data is refused
    LogCapture log;
    ProgramParameterSet bad;
    bad.AddVectorParam("_Neg", 0, -5, 0, 4, -1, -1, nullptr);
    bad.AddMatrixParam("_NegM", 0, -1, 0, 4, 4, -1, -1, 1, nullptr);
    bad.MakeReady();
    EXPECT_TRUE(bad.m_Globals.values.empty());
    EXPECT_EQ(log.Count(), 2u);
    EXPECT_EQ(bad.m_ValueStreamSize, 16u);
}

TEST(GpuProgram, SkipFilterAndFactory)
{
    GetGraphicsCaps().Reset();
    GetGraphicsCaps().gles.supportedProgramTypes[0] = 4;
    GetGraphicsCaps().gles.supportedProgramTypeCount = 1;
    GpuProgramHolder holder;
    GpuProgramCode empty;
    {
        // no device: the null renderer skips nothing
        EXPECT_FALSE(IsGpuProgramTypeSkipped(4));
        EXPECT_FALSE(IsGpuProgramTypeSkipped(13));
    }
    RecordingGfxDevice metal(kGfxRendererMetal);
    SetUnderlyingGfxDevice(&metal);
    EXPECT_TRUE(IsGpuProgramTypeSkipped(4));
    EXPECT_FALSE(IsGpuProgramTypeSkipped(23));
    GpuProgram* dummy = CreateGpuProgramForType(23, empty, holder);
    ASSERT_NE(dummy, nullptr);
    EXPECT_TRUE(dummy->IsSupported());
    EXPECT_EQ(dummy->m_InputBindings[0], -1);
    delete dummy;
    RecordingGfxDevice gles(kGfxRendererOpenGLES3x);
    SetUnderlyingGfxDevice(&gles);
    EXPECT_FALSE(IsGpuProgramTypeSkipped(4));
    EXPECT_TRUE(IsGpuProgramTypeSkipped(5));
    EXPECT_TRUE(IsGpuProgramTypeSkipped(13));
    EXPECT_TRUE(IsGpuProgramTypeSkipped(23));
    EXPECT_FALSE(IsGpuProgramTypeSkipped(30));
    LogCapture log;
    EXPECT_EQ(CreateGpuProgramForType(13, empty, holder), nullptr);
    EXPECT_EQ(CreateGpuProgramForType(9, empty, holder), nullptr);
    EXPECT_EQ(log.Count(), 1u);
    SetUnderlyingGfxDevice(nullptr);
    GetGraphicsCaps().Reset();

    const uint8_t stream[4] = {0, 0, 0, 0};
    EXPECT_EQ(ApplyTextureList(stream, gles, kShaderFragment), stream + 4);
    EXPECT_EQ(gles.Count("SetTextures"), 0u);
}

// ---------------------------------------------------------------- geometry jobs

void FillVertices(void* data, uint32_t index)
{
    DynamicGeometryJobEntry* entries = *static_cast<DynamicGeometryJobEntry**>(data);
    if (entries[index].vertexData != nullptr)
        std::memset(entries[index].vertexData, int(index + 1), size_t(entries[index].vertexCount) * entries[index].vertexStride);
}

class GeometryJobs : public testing::Test
{
protected:
    void SetUp() override { JobSystem::Create("Geometry Test Jobs", "Worker Thread", 2); }
    void TearDown() override { JobSystem::DestroyDefault(); }
};

TEST_F(GeometryJobs, DynamicBatchesShareOneChunk)
{
    RecordingGfxDevice device;
    DynamicGeometryJobEntry entries[3] = {};
    entries[0] = {nullptr, nullptr, 1, 0, 12, 2};
    entries[1] = {nullptr, nullptr, 2, 0, 16, 2};
    entries[2] = {nullptr, nullptr, 0, 0, 0, 0}; // no vertices: leaves the common stride alone
    DynamicGeometryJobEntry* list = entries;
    DynamicVBOChunkHandle chunk;
    device.ScheduleDynamicVBOGeometryJobs(FillVertices, nullptr, &list, 3, kPrimitiveTriangles, &chunk);
    ASSERT_EQ(device.Count("DynamicVBO::GetChunk"), 1u);
    EXPECT_EQ(device.Events("DynamicVBO::GetChunk")[0].args[0], 48); // lcm of 12 and 16
    const uint8_t* base = static_cast<const uint8_t*>(chunk.vertexData);
    EXPECT_EQ(static_cast<uint8_t*>(entries[1].vertexData) - base, 16); // next multiple of 16 after 12 bytes
    EXPECT_EQ(entries[2].vertexData, nullptr);
    device.EndGeometryJobFrame();
    EXPECT_EQ(base[0], 1);
    EXPECT_EQ(base[16], 2);
    EXPECT_EQ(device.Count("DynamicVBO::ReleaseChunk"), 1u);
    device.EndGeometryJobFrame(); // twice is harmless
    EXPECT_EQ(device.Count("DynamicVBO::ReleaseChunk"), 1u);
    const uint32_t strides[2] = {0, 8};
    const uint32_t counts[2] = {0, 3};
    EXPECT_EQ(CommonStride(strides, counts, 2), 8u);
}

void WriteOutput(void* data)
{
    GeometryJobOutput* out = static_cast<GeometryJobOutput*>(data);
    if (out->vertexData != nullptr)
        std::memset(out->vertexData, 7, out->vertexSize);
}

TEST_F(GeometryJobs, BufferJobsUnmapWhenTheFenceIsPut)
{
    RecordingGfxDevice device;
    GfxBufferDesc desc;
    desc.size = 64;
    GfxBuffer* buffer = device.CreateBuffer(desc);
    GeometryJobOutput outputs[2] = {};
    GeometryBufferJobEntry entries[2] = {{3, &outputs[0], buffer, 16, 8, nullptr, 0, 0},
                                         {4, &outputs[1], buffer, 0, 8, nullptr, 0, 0}};
    device.ScheduleGeometryJobs(WriteOutput, entries, 1);
    device.failBufferWrites = true;
    device.ScheduleGeometryJobs(WriteOutput, entries + 1, 1);
    device.PutGeometryJobFence(3);
    EXPECT_EQ(device.Count("EndBufferWrite"), 1u);
    EXPECT_EQ(RecordingGfxDevice::BufferData(buffer)[16], 7);
    device.PutGeometryJobFence(4); // its buffer could not be mapped: nothing to unmap
    EXPECT_EQ(outputs[1].vertexData, nullptr);
    EXPECT_EQ(device.Count("EndBufferWrite"), 1u);
    device.DeleteBuffer(buffer);
}

// ---------------------------------------------------------------- stereo

TEST(SinglePassStereo, BlocksAndEyes)
{
    RecordingGfxDevice device;
    SinglePassStereoSupport& stereo = device.GetSinglePassStereoSupport();
    Matrix4x4f m;
    m.SetTranslate(Vector3f(4, 5, 6));
    device.SetStereoMatrix(0, kShaderMatCameraToWorld, m);
    float position[4];
    std::memcpy(position, stereo.GetStereoConstantData(1) + 1024, 16);
    EXPECT_EQ(position[0], 4.0f);
    EXPECT_EQ(position[3], 1.0f);
    // mono projection goes to block 0 only
    const uint8_t before = stereo.GetStereoConstantData(1)[0];
    Matrix4x4f p;
    p.SetScale(Vector3f(2, 2, 2));
    device.SetStereoMatrix(2, kShaderMatProj, p);
    EXPECT_EQ(stereo.GetStereoConstantData(1)[0], before);
    Matrix4x4f got;
    device.GetStereoMatrix(2, kShaderMatProj, got);
    EXPECT_EQ(std::memcmp(got.m_Data, p.m_Data, 64), 0); // as set, not converted

    // eye 2 uses eye 0's slot; other eyes are refused
    LogCapture log;
    device.SetStereoViewport(2, RectInt{1, 2, 3, 4});
    EXPECT_EQ(device.GetStereoViewport(0), (RectInt{1, 2, 3, 4}));
    device.SetStereoViewport(3, RectInt{9, 9, 9, 9});
    EXPECT_EQ(device.GetStereoViewport(3), RectInt());
    device.SetStereoMatrix(5, kShaderMatView, m);
    EXPECT_EQ(log.Count("Invalid param to SetStereoMatrix()"), 1u);
    device.SetStereoMatrix(0, 7, m);
    EXPECT_EQ(log.Count("Trying to set an unsupported stereo matrix."), 1u);
}
} // namespace
