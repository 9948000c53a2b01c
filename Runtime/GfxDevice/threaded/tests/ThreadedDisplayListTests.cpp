#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/ProgramParameterSet.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Shaders/ShaderPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
// A threaded client whose queue is a growable stream replayed on demand.
struct ListClient
{
    ThreadedStreamBuffer stream{ThreadedStreamBufferMode::Growable, 0, kMemGfxThread};
    RecordingGfxDevice real;
    GfxDeviceWorker worker{nullptr};
    GfxDeviceClient client{true, GfxDeviceClient::kFlagExternalWorker, 0, &worker, &stream};

    ListClient() { client.AttachRealDevice(&real); }
    void Replay()
    {
        client.GetWriter().WriteCommand(kGfxCmd_EndOfDisplayList);
        ThreadedStreamBuffer view(stream.GetReadBuffer(), stream.GetCurrentSize());
        EXPECT_TRUE(worker.RunCommands(view));
        stream.ClearWrittenData();
    }
};

void AddProperty(ShaderPropertySheet& sheet, int section, const char* name, const std::vector<float>& values,
                 int count)
{
    const int at = sheet.m_Offsets[section + 1];
    const uint32_t offset = uint32_t(sheet.m_Values.size());
    sheet.m_Values.resize_initialized(sheet.m_Values.size() + values.size() * 4, 0);
    std::memcpy(sheet.m_Values.data() + offset, values.data(), values.size() * 4);
    sheet.m_Names.insert(sheet.m_Names.begin() + at, ShaderPropertyName::IdFromString(name));
    sheet.m_Descriptors.insert(sheet.m_Descriptors.begin() + at, offset | uint32_t(count) << 20);
    for (int s = section + 1; s < 6; ++s)
        ++sheet.m_Offsets[s];
}

// _Gain (float), _Tint (4 vectors), _Xform (matrix), in the value stream's
// group order.
struct ShaderFixture
{
    GpuProgram program;
    ProgramParameterSet params;
    GfxShaderStages stages;

    ShaderFixture()
    {
        params.AddVectorParam("_Gain", 0, 0, 0, 1, -1, -1, nullptr);
        params.AddVectorParam("_Tint", 16, 4, 0, 4, -1, -1, nullptr);
        params.AddMatrixParam("_Xform", 80, 0, 0, 4, 4, -1, -1, 1, nullptr);
        params.MakeReady();
        stages.programs[0] = &program;
        stages.params[0] = &params;
    }
};

// The floats of each value run of a stage's stream, in order.
std::vector<std::vector<float>> ValueRuns(const std::vector<uint8_t>& stream)
{
    static const size_t kElement[3] = {4, 16, 64};
    std::vector<std::vector<float>> runs;
    size_t at = 0;
    for (int group = 0; at + 4 <= stream.size(); ++group)
    {
        uint32_t header;
        std::memcpy(&header, stream.data() + at, 4);
        at += 4;
        if (header == 0xFFFF)
            break;
        const size_t bytes = size_t(header >> 16) * kElement[group < 3 ? group : 2];
        std::vector<float> run(bytes / 4);
        std::memcpy(run.data(), stream.data() + at, bytes);
        runs.push_back(run);
        at += bytes;
    }
    return runs;
}

std::vector<float> Repeat(float value, size_t count)
{
    return std::vector<float>(count, value);
}

std::vector<float> Identity()
{
    std::vector<float> m(16, 0.0f);
    m[0] = m[5] = m[10] = m[15] = 1;
    return m;
}

TEST(ThreadedDisplayList, CallsRewriteRecordedValuesFromTheCallsProperties)
{
    ListClient c;
    ShaderFixture shader;
    ShaderPropertySheet recorded;
    AddProperty(recorded, kShaderPropFloat, "_Gain", {1}, 1);
    AddProperty(recorded, kShaderPropVector, "_Tint", Repeat(1, 16), 4);
    AddProperty(recorded, kShaderPropMatrix, "_Xform", Repeat(5, 16), 1);
    shader.stages.properties[0] = &recorded;

    ASSERT_TRUE(c.client.BeginRecording());
    {
        LogCapture log;
        EXPECT_FALSE(c.client.BeginRecording()); // one list at a time
        EXPECT_EQ(1u, log.Count("BeginRecording: a display list is being recorded already"));
    }
    c.client.SetShadersMainThread(shader.stages);
    c.client.SetViewport(RectInt{0, 0, 8, 8});
    ThreadedDisplayList* list = nullptr;
    ASSERT_TRUE(c.client.EndRecording(&list, &recorded));
    ASSERT_NE(nullptr, list);
    EXPECT_EQ(1u, list->GetPatches().lists[ValuePatchLists::kScalars].size());
    EXPECT_EQ(4u, list->GetPatches().totals[ValuePatchLists::kVectors]);
    c.Replay();
    EXPECT_EQ(Repeat(5, 16), ValueRuns(c.real.stageValues[0])[2]);

    // Two tint values for a slot of four, no matrix at all.
    ShaderPropertySheet call;
    AddProperty(call, kShaderPropFloat, "_Gain", {2}, 1);
    std::vector<float> tint = Repeat(3, 4);
    tint.insert(tint.end(), 4, 4.0f);
    AddProperty(call, kShaderPropVector, "_Tint", tint, 2);
    list->Call(&call);
    EXPECT_EQ(2, list->GetRefCount()); // the pending call holds one
    c.Replay();
    EXPECT_EQ(1, list->GetRefCount());
    const auto runs = ValueRuns(c.real.stageValues[0]);
    ASSERT_EQ(3u, runs.size());
    EXPECT_EQ(std::vector<float>{2}, runs[0]);
    std::vector<float> expectedTint = tint;
    expectedTint.insert(expectedTint.end(), 8, 0.0f);
    EXPECT_EQ(expectedTint, runs[1]);
    EXPECT_EQ(Identity(), runs[2]);
    EXPECT_EQ(2u, c.real.Count("SetShadersThreadable"));
    EXPECT_EQ(2u, c.real.Count("SetViewport"));
    list->Release();
}

TEST(ThreadedDisplayList, BuiltinSelectorsReadTheValueOfTheCall)
{
    ListClient c;
    ShaderFixture shader;
    ShaderPropertySheet sheet;
    AddProperty(sheet, kShaderPropMatrix, "_Xform", Repeat(5, 16), 1);
    shader.stages.properties[0] = &sheet;
    c.client.BeginRecording();
    c.client.SetShadersMainThread(shader.stages);
    // The slot follows the view matrix instead of the property.
    ValuePatch& patch = c.client.GetCurrentPatches().lists[ValuePatchLists::kMatrices][0];
    patch.name = int32_t(kBuiltinMatrixTag | kShaderMatView);
    ThreadedDisplayList* list = nullptr;
    ASSERT_TRUE(c.client.EndRecording(&list, &sheet));
    for (float base : {7.0f, 9.0f})
    {
        Matrix4x4f view;
        view.SetIdentity();
        view.m_Data[12] = base;
        c.client.SetViewMatrix(view);
        list->Call(nullptr);
        c.Replay();
        const std::vector<float> value = ValueRuns(c.real.stageValues[0])[2];
        EXPECT_EQ(base, value[12]);
        EXPECT_EQ(1.0f, value[0]);
    }
    list->Release();
}

TEST(ThreadedDisplayList, ListsWithUploadsRunOnceAndAreNotKept)
{
    ListClient c;
    const uint8_t pixels[16] = {};
    c.client.BeginRecording();
    c.client.UploadTexture2D(TextureID(3), 2, pixels, sizeof(pixels), 2, 2, 4, 1, 0, 0);
    ThreadedDisplayList* list = reinterpret_cast<ThreadedDisplayList*>(1);
    EXPECT_FALSE(c.client.EndRecording(&list, nullptr));
    EXPECT_EQ(nullptr, list);
    c.Replay();
    EXPECT_EQ(1u, c.real.Count("UploadTexture2D"));

    // Recording again starts clean: a list of state only is kept.
    c.client.BeginRecording();
    c.client.SetViewport(RectInt{0, 0, 2, 2});
    EXPECT_TRUE(c.client.EndRecording(&list, nullptr));
    c.Replay();
    list->Release();
}

TEST(ThreadedDisplayList, PropertySheetsCrossAsTheirSerialisedForm)
{
    ListClient c;
    c.client.SetShaderPropertiesCopied(ShaderPropertySheet()); // empty: nothing sent
    EXPECT_EQ(0u, c.stream.GetCurrentSize());
    ShaderPropertySheet sheet;
    AddProperty(sheet, kShaderPropFloat, "_Gain", {2}, 1);
    AddProperty(sheet, kShaderPropMatrix, "_Xform", Repeat(5, 16), 1);
    c.client.SetShaderPropertiesCopied(sheet);
    c.Replay();
    ASSERT_EQ(1u, c.real.Count("SetShaderPropertiesCopied"));
    const ShaderPropertySheet& copy = c.real.lastProperties;
    EXPECT_EQ(sheet.m_Names.size(), copy.m_Names.size());
    EXPECT_EQ(0, std::memcmp(sheet.m_Offsets, copy.m_Offsets, sizeof(sheet.m_Offsets)));
    ASSERT_EQ(sheet.m_Values.size(), copy.m_Values.size());
    EXPECT_EQ(0, std::memcmp(sheet.m_Values.data(), copy.m_Values.data(), sheet.m_Values.size()));
}

TEST(ThreadedDisplayList, WithoutRenderThreadListsRecordAndPlayAtOnce)
{
    RecordingGfxDevice real;
    GfxDeviceClient client(false, 0);
    client.AttachRealDevice(&real);
    ASSERT_TRUE(client.BeginRecording());
    EXPECT_TRUE(client.IsWritingCommands());
    client.SetViewport(RectInt{0, 0, 4, 4});
    // Buffers are made by the device at once; they are no part of the list.
    GfxBuffer* buffer = client.CreateBuffer(GfxBufferDesc{16, kGfxBufferTargetVertex, 0, 4});
    // Draws are render-thread work: they run at once and stay out of the list.
    VertexStreamSource stream{buffer, 4};
    DrawBuffersRange range;
    range.vertexCount = 3;
    client.DrawBuffers(nullptr, 0, &stream, 1, &range, 1, nullptr);
    EXPECT_EQ(0u, real.Count("SetViewport"));
    EXPECT_EQ(1u, real.Count("CreateBuffer"));
    EXPECT_EQ(1u, real.Count("DrawBuffers"));
    ThreadedDisplayList* list = nullptr;
    ASSERT_TRUE(client.EndRecording(&list, nullptr));
    EXPECT_FALSE(client.IsWritingCommands());
    EXPECT_EQ(1u, real.Count("SetViewport"));
    list->Call(nullptr);
    EXPECT_EQ(2u, real.Count("SetViewport"));
    EXPECT_EQ(1u, real.Count("CreateBuffer"));
    EXPECT_EQ(1u, real.Count("DrawBuffers"));
    EXPECT_EQ(1, list->GetRefCount());
    list->Release();
    client.DeleteBuffer(buffer);
}

TEST(ThreadedDisplayList, ListsCalledWhileRecordingLiveAsLongAsTheirCaller)
{
    ListClient c;
    ThreadedDisplayList* inner = nullptr;
    c.client.BeginRecording();
    c.client.SetViewport(RectInt{0, 0, 1, 1});
    ASSERT_TRUE(c.client.EndRecording(&inner, nullptr));
    ThreadedDisplayList* outer = nullptr;
    c.client.BeginRecording();
    inner->Call(nullptr);
    c.client.SetScissorRect(RectInt{0, 0, 1, 1});
    ASSERT_TRUE(c.client.EndRecording(&outer, nullptr));
    inner->Release(); // the outer list still holds it
    outer->Call(nullptr);
    outer->Call(nullptr);
    c.Replay();
    // inner once on its own, then inside each of the three outer calls
    EXPECT_EQ(4u, c.real.Count("SetViewport"));
    EXPECT_EQ(3u, c.real.Count("SetScissorRect"));
    outer->Release();
}
} // namespace
