// The runtime form: render-path choice by level of detail, removal of
// unsupported passes and subshaders, fallback subshaders sharing passes, and
// Shader objects that build it from a writer-made file or fall to the error
// shader.
#include <gtest/gtest.h>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ParsedShader.h"
#include "Runtime/Shaders/PrismelProgram.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/StereoConstantBuffers.h"
#include "Runtime/Shaders/tests/ShaderTestAssets.h"
#include "serialize/tests/SerializeTestUtility.h"
#include "tools/ShaderAssetWriter/ShaderAssetWriter.h"

namespace
{
using namespace Prismel;
using Prismel::SubProgram;

// A normal pass with the light mode given (none for null) and, unless told
// otherwise, vertex and fragment programs of one variant each.
Pass* MakePass(const char* lightMode, bool withFragment = true)
{
    Pass* pass = BRUME_NEW(Pass, kMemShader)(Pass::kNormal);
    pass->name = lightMode != nullptr ? lightMode : "Unnamed";
    if (lightMode != nullptr)
        pass->tags[ShaderTags::kLightMode] = ShaderTags::GetTagId(lightMode);
    for (int stage = 1; stage <= (withFragment ? 2 : 1); ++stage)
    {
        Program* program = BRUME_NEW(Program, kMemShader)(stage, -1);
        program->AddSubProgram(BRUME_NEW(SubProgram, kMemShader)("Test", 0, nullptr, 0, ShaderKeywordSet()), nullptr);
        pass->AttachProgram(stage, program);
        program->Release();
    }
    pass->ComputeTypeAndFlags();
    return pass;
}

SubShader* MakeSubShader(std::initializer_list<Pass*> passes, int lod = 0)
{
    SubShader* sub = BRUME_NEW(SubShader, kMemShader)();
    for (Pass* pass : passes)
        sub->passes.push_back(pass);
    sub->lod = lod;
    return sub;
}

struct ParsedHolder
{
    ParsedShader* parsed = BRUME_NEW(ParsedShader, kMemShader)();
    ~ParsedHolder() { BRUME_DELETE(parsed, kMemShader); }
};

TEST(ParsedShaderRules, RenderPathsFollowTheEarlierChoices)
{
    ParsedHolder h;
    h.parsed->subShaders.push_back(MakeSubShader({MakePass("FORWARDBASE")}));
    h.parsed->subShaders.push_back(MakeSubShader({MakePass("Vertex")}));
    h.parsed->subShaders.push_back(MakeSubShader({MakePass("DEFERRED")}));
    h.parsed->ComputeActiveSubShader(nullptr);
    EXPECT_EQ(h.parsed->activeSubShader, 0);
    EXPECT_EQ(h.parsed->renderPathSubShader[0], 1);
    EXPECT_EQ(h.parsed->renderPathSubShader[2], 0);
    EXPECT_EQ(h.parsed->renderPathSubShader[4], -1); // groups 0 and 2 chose smaller indices
    EXPECT_TRUE(h.parsed->litPath);
}

TEST(ParsedShaderRules, LevelOfDetailAndAlwaysPasses)
{
    ParsedHolder h;
    h.parsed->subShaders.push_back(MakeSubShader({MakePass(nullptr)}, 300));
    h.parsed->SetMaximumLOD(nullptr, 200);
    EXPECT_EQ(h.parsed->activeSubShader, 0); // none eligible
    for (int32_t index : h.parsed->renderPathSubShader)
        EXPECT_EQ(index, -1);
    EXPECT_EQ(h.parsed->subShaders[0]->renderPathMask, 5); // an ALWAYS pass only
    h.parsed->SetMaximumLOD(nullptr, 300);
    EXPECT_EQ(h.parsed->renderPathSubShader[0], 0);
}

TEST(ParsedShaderRules, QueueTagsAndUndefinedQueues)
{
    ParsedHolder h;
    SubShader* sub = MakeSubShader({MakePass(nullptr)});
    sub->tags[ShaderTags::kQueue] = ShaderTags::GetTagId("Transparent+2147483647");
    h.parsed->subShaders.push_back(sub);
    LogCapture log;
    h.parsed->ComputeActiveSubShader(nullptr);
    EXPECT_EQ(h.parsed->queue, 2000);
    EXPECT_EQ(log.Count("Shader Unknown uses undefined Queue: 'Transparent+2147483647'"), 2u); // subshader and shader
    sub->tags[ShaderTags::kQueue] = ShaderTags::GetTagId("AlphaTest+5");
    h.parsed->ComputeActiveSubShader(nullptr);
    EXPECT_EQ(h.parsed->queue, 2455);
    EXPECT_EQ(h.parsed->GetSubShaderQueue(0), 2455);
}

TEST(ParsedShaderRules, RemovalOfUnsupportedPasses)
{
    GraphicsCaps caps;
    caps.npotRenderTextureSupport = 1;
    testing::internal::CaptureStdout();
    // An unsupported FORWARDADD pass takes the rest of its render path with it.
    SubShader* forward = MakeSubShader({MakePass("FORWARDBASE"), MakePass("FORWARDADD", false), MakePass("SHADOWCASTER")});
    forward->shadowCasterPass = 2;
    EXPECT_TRUE(forward->RemoveUnsupportedPasses("Test", caps));
    ASSERT_EQ(forward->passes.size(), 1u);
    EXPECT_EQ(forward->passes[0]->type, ShaderTags::kPassShadowCaster);
    EXPECT_EQ(forward->shadowCasterPass, 0);
    BRUME_DELETE(forward, kMemShader);

    // A Vertex pass without fragment program: the whole subshader, silently.
    SubShader* vertex = MakeSubShader({MakePass("Vertex", false), MakePass("FORWARDBASE")});
    EXPECT_FALSE(vertex->RemoveUnsupportedPasses("Test", caps));
    BRUME_DELETE(vertex, kMemShader);

    // A grab pass left alone.
    SubShader* grab = MakeSubShader({BRUME_NEW(Pass, kMemShader)(Pass::kGrab)});
    EXPECT_FALSE(grab->RemoveUnsupportedPasses("Test", caps));
    BRUME_DELETE(grab, kMemShader);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Unsupported: 'Test' - Pass 'FORWARDADD' has no fragment shader"), std::string::npos);
    EXPECT_NE(out.find("WARNING: Shader Unsupported: 'Test' - All passes removed"), std::string::npos);
    EXPECT_EQ(out.find("Pass 'Vertex'"), out.rfind("Pass 'Vertex'")); // one line for it, no removal line
}

TEST(ParsedShaderRules, FallbackCopiesSharePasses)
{
    ParsedHolder copy;
    {
        ParsedHolder source;
        source.parsed->subShaders.push_back(MakeSubShader({MakePass("FORWARDBASE")}));
        copy.parsed->subShaders.push_back(SubShader::CopyFromFallback(*source.parsed->subShaders[0]));
        EXPECT_EQ(copy.parsed->subShaders[0]->passes[0], source.parsed->subShaders[0]->passes[0]);
    }
    // The source is gone; its pass lives on in the copy.
    EXPECT_TRUE(copy.parsed->subShaders[0]->fromFallback);
    EXPECT_EQ(copy.parsed->subShaders[0]->passes[0]->type, ShaderTags::kPassForwardBase);
}

TEST(ShaderCreation, VariantsForThisDevice)
{
    GraphicsCaps caps;
    caps.activeTier = 2;
    caps.maxTexUnits = 8;
    caps.shaderCaps = 0x3;
    struct Row
    {
        const char* what;
        void (*setUp)(SerializedSubProgram&);
        bool made;
        size_t warnings;
    };
    const Row rows[] = {
        {"any tier", [](SerializedSubProgram&) {}, true, 0},
        {"the device's tier", [](SerializedSubProgram& s) { s.m_ShaderHardwareTier = 2; }, true, 0},
        {"another tier", [](SerializedSubProgram& s) { s.m_ShaderHardwareTier = 1; }, false, 0},
        {"requirements met", [](SerializedSubProgram& s) { s.m_ShaderRequirements = 0x2; }, true, 0},
        {"requirements not met", [](SerializedSubProgram& s) { s.m_ShaderRequirements = 0x4; }, false, 0},
        {"a constant buffer of 20 bytes",
         [](SerializedSubProgram& s) { s.m_ConstantBuffers.emplace_back().m_Size = 20; }, true, 0},
        {"a negative constant-buffer size",
         [](SerializedSubProgram& s) { s.m_ConstantBuffers.emplace_back().m_Size = -4; }, false, 1},
        {"a constant-buffer size that rounds past the int range",
         [](SerializedSubProgram& s) { s.m_ConstantBuffers.emplace_back().m_Size = 0x7FFFFFF9; }, false, 1},
        {"nine textures for eight units",
         [](SerializedSubProgram& s) {
             for (int i = 0; i < 9; ++i)
                 s.m_TextureParams.emplace_back().m_Name = "_Tex" + core::string(1, char('0' + i));
         },
         false, 1},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        SerializedSubProgram stored;
        row.setUp(stored);
        LogCapture log;
        SubProgram* sub = CreateSubProgram(stored, nullptr, nullptr, nullptr, caps);
        EXPECT_EQ(sub != nullptr, row.made);
        EXPECT_EQ(log.Count(), row.warnings);
        if (sub != nullptr && !stored.m_ConstantBuffers.empty())
        {
            ASSERT_EQ(sub->GetHolder().m_Params.m_ConstantBuffers.size(), 1u);
            EXPECT_EQ(sub->GetHolder().m_Params.m_ConstantBuffers[0].size, 32);
        }
        if (sub != nullptr)
            BRUME_DELETE(sub, kMemShader);
    }
}

TEST(ShaderCreation, VariantsFromProgramEntries)
{
    ShaderAssetFixture fixture;
    fixture.Build();
    dynamic_array<dynamic_array<uint8_t>> entries(3);
    SerializedSubProgram program;
    program.m_GpuProgramType = 4;
    program.m_KeywordSet.Enable(ShaderKeywordRegistry::GetOrCreateIndex("ENTRY_VARIANT_ON"));
    program.m_TextureParams.emplace_back().m_Name = "_EntryTex";
    EncodeSubProgramEntry(program, kTestEntryVersion, entries[0]);
    entries[1] = dynamic_array<uint8_t>{'j', 'u', 'n', 'k'};
    program.m_GpuProgramType = 23; // Metal only
    EncodeSubProgramEntry(program, kTestEntryVersion, entries[2]);
    dynamic_array<uint8_t> slice;
    BuildProgramSlice(entries, slice);
    fixture.blob = ShaderProgramBlob();
    ASSERT_TRUE(AddCompressedSlice(fixture.blob, 9, slice));
    Shader* shader = ReadShaderFromFile(fixture.WriteFile(false), 1, nullptr);
    ASSERT_NE(shader, nullptr);

    RecordingGfxDevice device(kGfxRendererOpenGLES3x);
    GraphicsCaps caps;
    caps.maxTexUnits = 8;
    caps.gles.supportedProgramTypes[0] = 4;
    caps.gles.supportedProgramTypeCount = 1;
    struct Row
    {
        const char* what;
        uint32_t blobIndex;
        int32_t storedType;
        bool made;
        size_t textures;
        const char* warning;
    };
    const Row rows[] = {
        {"a decoded entry", 0, 0, true, 1, nullptr},
        {"an entry that does not decode: the stored variant", 1, 0, true, 0,
         "Failed to load GpuProgram from binary shader data in 'Test/Stored'."},
        {"an entry of a type the device cannot run", 2, 0, false, 0, nullptr},
        {"a stored type the device cannot run", 0, 23, false, 0, nullptr},
        {"no entry: the stored variant", 7, 0, true, 0,
         "Failed to find expected binary shader data in 'Test/Stored'."},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        SerializedSubProgram stored;
        stored.m_BlobIndex = row.blobIndex;
        stored.m_GpuProgramType = row.storedType;
        LogCapture log;
        SubProgram* sub = CreateSubProgram(stored, nullptr, shader, &device, caps);
        EXPECT_EQ(sub != nullptr, row.made);
        EXPECT_EQ(log.Count(), row.warning != nullptr ? 1u : 0u);
        if (row.warning != nullptr)
            EXPECT_EQ(log.Count(row.warning), 1u);
        if (sub == nullptr)
            continue;
        EXPECT_EQ(sub->GetHolder().m_Params.m_Textures.size(), row.textures);
        EXPECT_EQ(sub->GetKeywords(), row.textures != 0 ? program.m_KeywordSet : ShaderKeywordSet());
        BRUME_DELETE(sub, kMemShader);
    }
    Object::DestroyAndFree(shader);
}

TEST(ShaderCreation, ConstantBufferKinds)
{
    GraphicsCaps caps;
    caps.maxTexUnits = 8;
    RecordingGfxDevice metal(kGfxRendererMetal);
    RecordingGfxDevice gles(kGfxRendererOpenGLES3x);
    caps.gles.supportedProgramTypeCount = 0;
    struct Row
    {
        GfxDevice* device;
        const char* name;
        int32_t size;
        int32_t kind;
        const char* warning;
    };
    const Row rows[] = {
        {&gles, "BrumeInstancingProps", 64, 1, nullptr},
        {&metal, "BrumeStereoGlobals", 1088, 2, nullptr},
        {&metal, "BrumeStereoEyeIndices", 20, 2, nullptr}, // checked after rounding to 32
        {&metal, "BrumeStereoEyeIndex", 32, 0,
         "Expected size of BrumeStereoEyeIndex constant buffer is 16, but found 32 in shader '<unknown shader>'. "
         "Stereo rendering may not work."},
        {&metal, "BrumeStereoGlobals", 1000, 0,
         "Expected size of BrumeStereoGlobals constant buffer is 1088, but found 1008 in shader '<unknown shader>'. "
         "Stereo rendering may not work."},
        {&metal, "BrumeDrawCallInfo", 16, 2, nullptr},
        {&metal, "BrumeStereoGlobals_LeftRight", 1000, 0, nullptr},
        {&gles, "BrumeStereoGlobals", 1000, 0, nullptr},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        SerializedSubProgram stored;
        SerializedConstantBuffer& cb = stored.m_ConstantBuffers.emplace_back();
        cb.m_Name = row.name;
        cb.m_Size = row.size;
        LogCapture log;
        SubProgram* sub = CreateSubProgram(stored, nullptr, nullptr, row.device, caps);
        ASSERT_NE(sub, nullptr);
        ASSERT_EQ(sub->GetHolder().m_Params.m_ConstantBuffers.size(), 1u);
        EXPECT_EQ(sub->GetHolder().m_Params.m_ConstantBuffers[0].boundAsBuffer, row.kind);
        EXPECT_EQ(log.Count(), row.warning != nullptr ? 1u : 0u);
        if (row.warning != nullptr)
            EXPECT_EQ(log.Count(row.warning), 1u) << (log.Count() ? log.Messages()[0] : "");
        BRUME_DELETE(sub, kMemShader);
    }
    // The records hold the ids the names have at any later time.
    const StereoConstantBufferNames& names = GetStereoConstantBufferNames();
    EXPECT_EQ(names.globals.nameID, ShaderPropertyName::IdFromString("BrumeStereoGlobals"));
    EXPECT_EQ(names.globals.size, 1088);
    EXPECT_EQ(names.eyeBuffers[StereoConstantBufferNames::kEyeIndexRight].nameID,
              ShaderPropertyName::IdFromString("BrumeEyeIndex_Right"));
    EXPECT_EQ(names.eyeBuffers[StereoConstantBufferNames::kDrawCallInfo].size, 16);
}

// ---------------------------------------------------------------- shader objects

TEST(ShaderObject, WriterMadeShaderBuildsItsRuntimeForm)
{
    ShaderAssetFixture fixture;
    fixture.Build();
    Shader* shader = ReadShaderFromFile(fixture.WriteFile(false), 1, nullptr);
    ASSERT_NE(shader, nullptr);
    shader->AfterLoadThreaded();
    shader->AfterLoad(AfterLoadMode(0));
    EXPECT_TRUE(shader->IsSupported());
    EXPECT_EQ(shader->GetParsedForm(), nullptr);
    EXPECT_TRUE(shader->GetProgramData().empty());
    EXPECT_STREQ(shader->GetShaderName(), "Test/Stored");
    ParsedShader* parsed = shader->GetParsedShader();
    ASSERT_NE(parsed, nullptr);
    ASSERT_EQ(parsed->subShaders.size(), 1u);
    EXPECT_EQ(parsed->subShaders[0]->passes.size(), 1u);
    EXPECT_EQ(shader->FindSubShaderWithTag(ShaderTags::kRenderType, ShaderTags::GetTagId("Opaque")), 0);
    ShaderPropertySheet* sheet = shader->MakePropertySheet(kMemMaterial);
    const int color = sheet->FindProperty(ShaderPropertyName::IdFromString("_Color"), kShaderPropVector);
    ASSERT_GE(color, 0);
    EXPECT_FLOAT_EQ(sheet->GetVector(color).x, 0.5f);
    sheet->Release();

    // A copy made now has no description left: one message, empty programs, baked.
    LogCapture log;
    dynamic_array<uint8_t> first = WriteStream(*shader);
    dynamic_array<uint8_t> second = WriteStream(*shader);
    EXPECT_EQ(log.Count(), 1u);
    EXPECT_EQ(first.size(), second.size());
    Object::DestroyAndFree(shader);
}

TEST(ShaderObject, ShaderWithoutSubShadersFallsToTheDefault)
{
    Shader* shader = static_cast<Shader*>(
        Object::Produce(TypeOf<Shader>(), TypeOf<Shader>(), 0, kMemBaseObject, kCreateObjectDefault));
    shader->GetParsedForm()->m_Name = "Test/Empty";
    testing::internal::CaptureStdout();
    shader->AfterLoadThreaded();
    shader->AfterLoad(AfterLoadMode(0));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("ERROR: Shader Shader is not supported on this GPU (none of subshaders/fallbacks are suitable)"),
              std::string::npos);
    EXPECT_NE(out.find("WARNING: Shader Unsupported: 'Test/Empty' - Setting to default shader."), std::string::npos);
    EXPECT_EQ(shader->GetParsedShader(), Shader::GetDefaultParsedShader());
    Object::DestroyAndFree(shader);
}

TEST(ShaderObject, DeferredListsRecheckThenDrop)
{
    ShaderAssetFixture fixture;
    fixture.Build();
    Shader* shader = ReadShaderFromFile(fixture.WriteFile(false), 1, nullptr);
    ASSERT_NE(shader, nullptr);
    shader->AfterLoadThreaded();
    shader->AfterLoad(AfterLoadMode(0));
    ASSERT_TRUE(shader->IsSupported());
    Shader::DeferRecheckSubShaders(shader);
    Shader::DeferDropParsedShader(shader);
    Shader::DeferDropParsedShader(nullptr);
    Shader::HandleDeferredErrors();
    EXPECT_FALSE(shader->IsSupported());
    Shader::HandleDeferredErrors(); // both lists empty: nothing
    Object::DestroyAndFree(shader);
}
} // namespace
