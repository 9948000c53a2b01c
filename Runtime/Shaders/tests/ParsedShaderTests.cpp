// The runtime form: render-path choice by level of detail, removal of
// unsupported passes and subshaders, fallback subshaders sharing passes, and
// Shader objects that build it from a writer-made file or fall to the error
// shader.
#include <gtest/gtest.h>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ParsedShader.h"
#include "Runtime/Shaders/PrismelProgram.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/tests/ShaderTestAssets.h"
#include "serialize/tests/SerializeTestUtility.h"

namespace
{
using namespace Prismel;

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
