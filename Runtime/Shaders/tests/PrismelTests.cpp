// Runtime pieces of passes: render-state evaluation (clamping, stencil
// sides, blend support, state properties), keyword variants (scoring,
// failures, removal, one GPU program for racing threads) and the queue and
// light-mode rules.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <thread>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ParsedShader.h"
#include "Runtime/Shaders/PrismelPassRules.h"
#include "Runtime/Shaders/PrismelProgram.h"
#include "Runtime/Shaders/PrismelState.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/ShaderPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderTags.h"

namespace
{
using Prismel::StateValue;

// A sheet holding one float property.
void AddFloat(ShaderPropertySheet& sheet, int32_t name, float value)
{
    const uint32_t offset = uint32_t(sheet.m_Values.size());
    sheet.m_Values.resize_initialized(sheet.m_Values.size() + 4, 0);
    std::memcpy(sheet.m_Values.data() + offset, &value, 4);
    const int at = sheet.m_Offsets[kShaderPropFloat + 1];
    sheet.m_Names.insert(sheet.m_Names.begin() + at, name);
    sheet.m_Descriptors.insert(sheet.m_Descriptors.begin() + at,
                               offset | (1u << ShaderPropertySheet::kElementCountShift));
    for (int s = kShaderPropFloat + 1; s < 6; ++s)
        ++sheet.m_Offsets[s];
}

struct Evaluated
{
    Prismel::BlendDescription blend;
    GfxDepthState depth;
    GfxRasterState raster;
    GfxStencilState stencil;
};

Evaluated Evaluate(const Prismel::ShaderState& state, const ShaderPropertySheet* sheet = nullptr)
{
    Evaluated e;
    state.Evaluate(sheet, nullptr, e.blend, e.depth, e.raster, e.stencil);
    return e;
}

TEST(PassState, ValuesSaturateBeforeClamping)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Row
    {
        const char* what;
        float value;
        int blendOp, colMask, zTest, stencilMask;
    };
    const Row rows[] = {
        {"in range", 2.0f, 2, 2, 2, 2},
        {"above", 40.0f, 35, 15, 8, 40},
        {"negative", -1.0f, 0, 0, 0, 0xFF},
        {"not a number", nan, 0, 0, 0, 0},
        {"huge", 1e30f, 35, 15, 8, 0xFF},
        {"huge negative", -1e30f, 0, 0, 0, 0},
        {"a mask of 256", 256.0f, 35, 15, 8, 0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        Prismel::ShaderState state;
        state.blend[0].blendOp = StateValue{row.value};
        state.blend[0].colMask = StateValue{row.value};
        state.zTest = StateValue{row.value};
        state.stencilReadMask = StateValue{row.value};
        const Evaluated e = Evaluate(state);
        EXPECT_EQ(e.blend.targets[0].blendOp, row.blendOp);
        EXPECT_EQ(e.blend.targets[0].renderTargetWriteMask, row.colMask);
        EXPECT_EQ(e.depth.depthFunc, row.zTest);
        EXPECT_EQ(e.stencil.readMask, row.stencilMask);
    }
}

TEST(PassState, StencilSidesFollowCulling)
{
    Prismel::ShaderState state;
    EXPECT_FALSE(Evaluate(state).stencil.stencilEnable); // every group at its default

    state.stencilOp.comp = StateValue{3.0f};
    state.stencilOp.pass = StateValue{2.0f};
    state.stencilOpFront.comp = StateValue{5.0f};
    state.stencilOpBack.comp = StateValue{6.0f};
    struct Row
    {
        float cull;
        int front, back;
    };
    for (const Row& row : {Row{0.0f, 3, 3}, Row{1.0f, 5, 3}, Row{2.0f, 3, 6}})
    {
        SCOPED_TRACE(row.cull);
        state.culling = StateValue{row.cull};
        const Evaluated e = Evaluate(state);
        EXPECT_TRUE(e.stencil.stencilEnable);
        EXPECT_EQ(e.stencil.stencilFuncFront, row.front);
        EXPECT_EQ(e.stencil.stencilFuncBack, row.back);
    }
    // With stencilOp at its default the sided groups apply whatever the culling.
    state.stencilOp = Prismel::StencilGroup();
    state.culling = StateValue{0.0f};
    const Evaluated e = Evaluate(state);
    EXPECT_EQ(e.stencil.stencilFuncFront, 5);
    EXPECT_EQ(e.stencil.stencilFuncBack, 6);
}

TEST(PassState, NamedValuesAndStateProperties)
{
    const int32_t srcBlend = ShaderPropertyName::IdFromString("_SrcBlendState");
    const int32_t undeclared = ShaderPropertyName::IdFromString("_NotDeclaredState");
    ShaderPropertySheet defaults;
    AddFloat(defaults, srcBlend, 5.0f);
    Prismel::ShaderState state;
    state.blend[0].srcBlend = StateValue{0.0f, srcBlend};
    EXPECT_EQ(Evaluate(state, &defaults).blend.targets[0].srcBlend, 5);
    EXPECT_EQ(Evaluate(state).blend.targets[0].srcBlend, 0); // no sheet holds it

    dynamic_array<int32_t> names;
    bool dynamic = true;
    state.CollectStateProperties(&defaults, names, dynamic);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0], srcBlend);
    EXPECT_FALSE(dynamic);
    state.zTest = StateValue{0.0f, undeclared};
    state.CollectStateProperties(&defaults, names, dynamic);
    EXPECT_EQ(names.size(), 2u);
    EXPECT_TRUE(dynamic);
}

TEST(PassState, RenderStateKeysAndCachedDeviceStates)
{
    const int32_t srcBlend = ShaderPropertyName::IdFromString("_SrcBlendKey");
    const int32_t zWrite = ShaderPropertyName::IdFromString("_ZWriteKey");
    ShaderPropertySheet one, other, global;
    AddFloat(one, srcBlend, 5.0f);
    AddFloat(other, srcBlend, 1.0f);
    AddFloat(global, zWrite, 1.0f);
    dynamic_array<int32_t> properties;
    EXPECT_EQ(Prismel::ComputeRenderStateKey(properties, &one, &global), 0);
    properties.push_back(srcBlend);
    properties.push_back(zWrite);
    const int32_t keyOne = Prismel::ComputeRenderStateKey(properties, &one, &global);
    const int32_t keyOther = Prismel::ComputeRenderStateKey(properties, &other, &global);
    EXPECT_NE(keyOne, keyOther);
    EXPECT_EQ(keyOne, Prismel::ComputeRenderStateKey(properties, &one, &global));
    // The material's value comes first, the global one next, else 0.
    EXPECT_NE(Prismel::ComputeRenderStateKey(properties, &one, nullptr), keyOne);

    // Hundreds of properties go through the heap with the same result as the stack.
    dynamic_array<int32_t> many;
    for (int i = 0; i < 600; ++i)
        many.push_back(i % 2 == 0 ? srcBlend : zWrite);
    dynamic_array<int32_t> first(many);
    first.resize_uninitialized(499);
    EXPECT_NE(Prismel::ComputeRenderStateKey(many, &one, &global),
              Prismel::ComputeRenderStateKey(first, &one, &global));

    struct StateCountingDevice : RecordingGfxDevice
    {
        int blendStates = 0;
        DeviceBlendState* CreateBlendState(const GfxBlendState& blend) override
        {
            ++blendStates;
            return RecordingGfxDevice::CreateBlendState(blend);
        }
    } device;
    Prismel::ShaderState state;
    state.blend[0].srcBlend = StateValue{0.0f, srcBlend};
    state.zWrite = StateValue{0.0f, zWrite};
    ASSERT_TRUE(state.AddStateCacheEntry(&device, keyOne, &one, &global));
    ASSERT_TRUE(state.AddStateCacheEntry(&device, keyOther, &other, &global));
    EXPECT_FALSE(state.AddStateCacheEntry(&device, keyOne, &other, &global));
    EXPECT_EQ(device.blendStates, 2); // nothing made for a known key
    const Prismel::StateCacheEntry* a = state.FindStateCacheEntry(keyOne);
    const Prismel::StateCacheEntry* b = state.FindStateCacheEntry(keyOther);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a->blend, b->blend);
    EXPECT_EQ(a->depth, b->depth); // equal descriptions share the device's state
    EXPECT_NE(a->raster, nullptr);
    EXPECT_NE(a->stencil, nullptr);
    EXPECT_EQ(state.FindStateCacheEntry(12345), nullptr);
}

TEST(PassState, BuildFromStoredState)
{
    SerializedShaderState stored;
    stored.offsetFactor.val = 1.0f;
    stored.offsetUnits.val = 1.0f;
    stored.zTest.name = ShaderPropertyName::IdFromString("_ZTestState");
    stored.zTest.val = 6.0f;
    stored.rtBlend[1].srcBlend.val = 7.0f;
    Prismel::ShaderState caster;
    caster.Build(stored, ShaderTags::GetTagId("SHADOWCASTER"));
    EXPECT_EQ(caster.offsetFactor.value, 0.0f);
    EXPECT_EQ(caster.offsetUnits.value, 0.0f);
    EXPECT_EQ(caster.zTest.value, 0.0f); // a named value keeps no literal
    EXPECT_EQ(caster.blend[1].srcBlend.value, 1.0f); // one target without separate blend
    Prismel::ShaderState other;
    other.Build(stored, ShaderTags::GetTagId("FORWARDBASE"));
    EXPECT_EQ(other.offsetFactor.value, 1.0f);
}

TEST(PassState, BlendSupport)
{
    struct Row
    {
        int colour, alpha;
        bool separate;
        bool perTarget, minMax, logic, advanced;
        bool supported;
    };
    const Row rows[] = {
        {0, 0, false, false, false, false, false, true},
        {0, 0, true, false, false, false, false, false}, // separate blend needs per-target blending
        {0, 0, true, true, false, false, false, true},
        {3, 0, false, false, false, false, false, false},
        {3, 0, false, false, true, false, false, true},
        {7, 0, false, false, false, false, false, false},
        {7, 0, false, false, false, true, false, true},
        {25, 25, false, false, false, false, true, true},
        {25, 0, false, false, false, false, true, false},
        {0, 25, false, false, false, false, true, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message() << row.colour << " " << row.alpha << " " << row.separate);
        GraphicsCaps caps;
        caps.hasBlendPerRenderTarget = row.perTarget;
        caps.hasBlendMinMax = row.minMax;
        caps.hasBlendLogicOps = row.logic;
        caps.hasBlendAdvanced = row.advanced;
        Prismel::ShaderState state;
        state.separateBlend = row.separate;
        state.blend[0].blendOp = StateValue{float(row.colour)};
        state.blend[0].blendOpAlpha = StateValue{float(row.alpha)};
        const Evaluated e = Evaluate(state);
        EXPECT_EQ(state.IsBlendSupported(caps, e.blend), row.supported);
    }
}

// ---------------------------------------------------------------- variants

ShaderKeywordSet Keywords(std::initializer_list<int> indices)
{
    ShaderKeywordSet set;
    for (int i : indices)
        set.Enable(i);
    return set;
}

// A device whose GPU programs are counted; programs of the listed type fail.
class CountingDevice : public RecordingGfxDevice
{
public:
    CountingDevice() : RecordingGfxDevice(kGfxRendererOpenGLES3x) {}
    GpuProgram* CreateGpuProgram(ShaderGpuProgramType type, const GpuProgramCode&, GpuProgramHolder&) override
    {
        created.fetch_add(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(slowMilliseconds));
        GpuProgram* program = new GpuProgram;
        program->m_NotSupported = type == failingType ? 1 : 0;
        return program;
    }
    std::atomic<int> created{0};
    int failingType = -1;
    int slowMilliseconds = 0;
};

Prismel::Program* MakeProgram(std::initializer_list<ShaderKeywordSet> variants, CountingDevice& device,
                              int type = 4)
{
    Prismel::Program* program = BRUME_NEW(Prismel::Program, kMemShader)(1, -1);
    for (const ShaderKeywordSet& keywords : variants)
        program->AddSubProgram(BRUME_NEW(Prismel::SubProgram, kMemShader)("Test", type, nullptr, 0, keywords),
                               &device);
    return program;
}

TEST(ProgramVariants, ScoringTable)
{
    enum
    {
        A = 40,
        B = 41,
        C = 42
    };
    CountingDevice device;
    Prismel::Program* program = MakeProgram({Keywords({A}), Keywords({A, B}), Keywords({})}, device);
    struct Row
    {
        ShaderKeywordSet requested;
        ShaderKeywordSet chosen;
    };
    const Row rows[] = {
        {Keywords({A, B}), Keywords({A, B})},
        {Keywords({A}), Keywords({A})},
        {Keywords({C}), Keywords({})},
        {Keywords({}), Keywords({})},
    };
    for (const Row& row : rows)
    {
        int status = -1;
        Prismel::SubProgram* sub = program->SelectSubProgram(row.requested, &device, nullptr, &status);
        ASSERT_NE(sub, nullptr);
        EXPECT_TRUE(sub->GetKeywords() == row.chosen);
        EXPECT_EQ(status, Prismel::Program::kStatusOk);
    }
    EXPECT_EQ(program->GetCachedCount(), 4u);
    EXPECT_EQ(device.created.load(), 3);
    program->Release();
}

TEST(ProgramVariants, EqualScoresTakeTheFirstLoaded)
{
    CountingDevice device;
    Prismel::Program* program = MakeProgram({Keywords({1}), Keywords({2})}, device);
    EXPECT_TRUE(program->FindBestSubProgram(Keywords({1, 2}))->GetKeywords() == Keywords({1}));
    program->Release();
}

TEST(ProgramVariants, FailedAndRemovedVariants)
{
    CountingDevice device;
    device.failingType = 4;
    Prismel::Program* program = MakeProgram({Keywords({}), Keywords({9})}, device);
    ShaderKeywordSet failing;
    int status = 0;
    Prismel::SubProgram* sub = program->SelectSubProgram(Keywords({9}), &device, &failing, &status);
    EXPECT_EQ(status, Prismel::Program::kStatusFailed);
    EXPECT_TRUE(failing == Keywords({9}));
    EXPECT_TRUE(sub->GetKeywords() == Keywords({9}));
    EXPECT_EQ(program->GetCachedCount(), 0u); // a failure is not cached
    // The failed keyword set is never chosen again.
    EXPECT_TRUE(program->FindBestSubProgram(Keywords({9}))->GetKeywords() == Keywords({}));

    dynamic_array<ShaderKeywordSet> removed;
    removed.push_back(Keywords({}));
    EXPECT_TRUE(program->HasVariantIn(removed));
    program->RemoveVariants(removed);
    EXPECT_FALSE(program->HasVariantIn(removed));
    EXPECT_EQ(program->GetSubProgramCount(), 1u);
    EXPECT_EQ(program->FindBestSubProgram(Keywords({})), nullptr); // only the failed one is left
    program->Release();
}

TEST(ProgramVariants, PassStateStripsFailedVariants)
{
    CountingDevice device;
    device.failingType = 4;
    // Stage 1 keeps a usable variant; stage 2's only variant fails.
    Prismel::Program* vertex = MakeProgram({Keywords({}), Keywords({9})}, device);
    vertex->AddSubProgram(BRUME_NEW(Prismel::SubProgram, kMemShader)("Test", 0, nullptr, 0, Keywords({10})), &device);
    Prismel::Program* fragment = MakeProgram({Keywords({9})}, device, 0);
    ShaderKeywordSet failing;
    int status = 0;
    vertex->SelectSubProgram(Keywords({9}), &device, &failing, &status);
    ASSERT_EQ(status, Prismel::Program::kStatusFailed);

    Prismel::Pass* pass = BRUME_NEW(Prismel::Pass, kMemShader)(Prismel::Pass::kNormal);
    pass->AttachProgram(1, vertex);
    pass->AttachProgram(2, fragment);
    vertex->Release();
    fragment->Release();
    ASSERT_EQ(pass->state.failedKeywords.size(), 1u); // {9}, once
    EXPECT_TRUE(pass->state.HasFailedVariants(pass->programs));
    pass->state.StripFailedVariants(pass->programs);
    EXPECT_FALSE(pass->state.HasFailedVariants(pass->programs));
    EXPECT_EQ(pass->programs[1]->GetSubProgramCount(), 2u);
    EXPECT_EQ(pass->programs[2]->GetSubProgramCount(), 0u); // its {9} went too
    EXPECT_TRUE(pass->state.invalid);
    pass->Release();
}

TEST(ProgramVariants, RacingThreadsMakeOneGpuProgram)
{
    CountingDevice device;
    device.slowMilliseconds = 20;
    Prismel::Program* program = MakeProgram({Keywords({3})}, device);
    Prismel::SubProgram* seen[4] = {};
    std::thread threads[4];
    for (int i = 0; i < 4; ++i)
        threads[i] = std::thread([&, i] { seen[i] = program->SelectSubProgram(Keywords({3}), &device, nullptr, nullptr); });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(device.created.load(), 1);
    for (Prismel::SubProgram* s : seen)
        EXPECT_EQ(s, seen[0]);
    EXPECT_NE(seen[0]->GetGpuProgram(), nullptr);
    program->Release();
}

TEST(ProgramVariants, SelectingWhileVariantsAreRemoved)
{
    CountingDevice device;
    Prismel::Program* program = MakeProgram({Keywords({}), Keywords({1}), Keywords({2})}, device);
    std::atomic<bool> stop{false};
    std::thread selector([&] {
        while (!stop.load())
            for (int k = 0; k < 3; ++k)
                program->SelectSubProgram(Keywords({k}), &device, nullptr, nullptr);
    });
    for (int round = 0; round < 50; ++round)
    {
        dynamic_array<ShaderKeywordSet> removed;
        removed.push_back(Keywords({2}));
        program->RemoveVariants(removed);
        program->AddSubProgram(BRUME_NEW(Prismel::SubProgram, kMemShader)("Test", 4, nullptr, 0, Keywords({2})),
                               &device);
    }
    stop.store(true);
    selector.join();
    EXPECT_EQ(program->GetSubProgramCount(), 3u);
    program->Release();
}

// ---------------------------------------------------------------- queues and light modes

TEST(PassRules, QueueTable)
{
    struct Row
    {
        const char* text;
        bool parses;
        int32_t value;
    };
    const Row rows[] = {
        {"Transparent+1", true, 3001},   {"geometry-10", true, 1990},   {"AlphaTest", true, 2450},
        {"Geometry+1xyz", true, 2001},   {"Background", true, 1000},    {"overlay +5", true, 4005},
        {"Overlay+", false, 0},          {"3000", false, 0},            {"Geo", false, 0},
        {"Transparent+2147483647", false, 0}, {"Background-99999999999999999999", false, 0},
        {"Transparent+2147480647", true, 2147483647},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.text);
        int32_t value = -7;
        EXPECT_EQ(Prismel::ParseQueue(row.text, value), row.parses);
        if (row.parses)
        {
            EXPECT_EQ(value, row.value);
        }
    }
}

TEST(PassRules, LightModeIndex)
{
    // FORWARDBASE twice, then an untagged pass (SRPDEFAULTUNLIT), then an empty value.
    const int32_t base = ShaderTags::GetTagId("forwardbase");
    const int32_t unlit = ShaderTags::GetTagId("SRPDEFAULTUNLIT");
    dynamic_array<int32_t> values{base, base, unlit, 0};
    dynamic_array<int16_t> index;
    Prismel::BuildLightModeIndex(values, index);
    EXPECT_EQ(index.size(), size_t(unlit));
    EXPECT_EQ(Prismel::FindLightModePass(index, base), 0);
    EXPECT_EQ(Prismel::FindLightModePass(index, unlit), 2);
    EXPECT_EQ(Prismel::FindLightModePass(index, 0), -1);
    EXPECT_EQ(Prismel::FindLightModePass(index, unlit + 1), -1);
    EXPECT_EQ(Prismel::FindLightModePass(index, ShaderTags::GetTagId("META")), -1);
    dynamic_array<int32_t> none{0, 0};
    Prismel::BuildLightModeIndex(none, index);
    EXPECT_TRUE(index.empty());
}
} // namespace
