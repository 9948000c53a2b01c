// A shader made by the project's writer, read from a serialized file and
// built on the OpenGL ES device on Mesa, drawn as pass application will draw
// it: the variant for the keywords, its parameters filled from a material
// sheet, and the pass's cached render state, whose blend factors name float
// properties. The target is read back against a committed image. A shader
// whose program does not compile ends on the error shader.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/ParameterValueStream.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/opengles/tests/DrawHelpers.h"
#include "Runtime/GfxDevice/opengles/tests/GfxDeviceGLESFixture.h"
#include "Runtime/GfxDevice/opengles/tests/GoldenImage.h"
#include "Runtime/Shaders/ParsedShader.h"
#include "Runtime/Shaders/PrismelProgram.h"
#include "Runtime/Shaders/PrismelState.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/tests/ShaderTestAssets.h"
#include "tools/ShaderAssetWriter/ShaderAssetWriter.h"

namespace
{
const char kBrokenProgram[] = "#version 300 es\n#ifdef VERTEX\nvoid main() { gl_Position = undeclared; }\n#endif\n";

class ShaderDrawGLES : public GfxDeviceGLESTest
{
protected:
    void SetUp() override
    {
        GfxDeviceGLESTest::SetUp();
        m_Previous = GetGfxDevicePointer();
        m_PreviousUnderlying = GetUnderlyingGfxDevicePointer();
        SetGfxDevice(m_Device);
        SetUnderlyingGfxDevice(m_Device);
    }
    void TearDown() override
    {
        if (m_Shader != nullptr)
            Object::DestroyAndFree(m_Shader);
        SetGfxDevice(m_Previous);
        SetUnderlyingGfxDevice(m_PreviousUnderlying);
        GfxDeviceGLESTest::TearDown();
    }

    // One pass: vertex variants from program entries (one per text, the
    // second under `keyword`), an empty fragment program, and a blend whose
    // factors are the float properties _SrcBlend and _DstBlend.
    Shader* Load(const char* const* texts, int textCount, const char* keyword)
    {
        ShaderAssetFixture fixture;
        fixture.shader->SetName("Test/Drawn");
        SerializedShader& form = *fixture.shader->GetParsedForm();
        form.m_Name = "Test/Drawn";
        const struct
        {
            const char* name;
            int type;
            float value;
        } properties[] = {{"_Color", 0, 1.0f}, {"_SrcBlend", 2, 1.0f}, {"_DstBlend", 2, 0.0f}};
        for (const auto& p : properties)
        {
            SerializedProperty& property = form.m_PropInfo.m_Props.emplace_back();
            property.m_Name = p.name;
            property.m_Type = p.type;
            property.m_DefValue[0] = p.value;
            property.m_DefValue[3] = 1.0f;
        }
        SerializedPass& pass = form.m_SubShaders.emplace_back().m_Passes.emplace_back();
        pass.m_State.m_Name = "DRAW";
        pass.m_State.zTest.val = 8.0f; // always
        pass.m_State.zWrite.val = 0.0f;
        pass.m_State.culling.val = 0.0f;
        pass.m_State.rtBlend[0].srcBlend.name = ShaderPropertyName::IdFromString("_SrcBlend");
        pass.m_State.rtBlend[0].destBlend.name = ShaderPropertyName::IdFromString("_DstBlend");
        pass.m_ProgramMask = (1u << 1) | (1u << 2);

        dynamic_array<dynamic_array<uint8_t>> entries(size_t(textCount) + 1);
        for (int i = 0; i <= textCount; ++i)
        {
            SerializedSubProgram program;
            program.m_GpuProgramType = 4;
            if (i < textCount)
            {
                program.m_ProgramCode.assign(reinterpret_cast<const uint8_t*>(texts[i]),
                                             reinterpret_cast<const uint8_t*>(texts[i]) + std::strlen(texts[i]));
                program.m_Channels.m_Channels.push_back(ShaderBindChannel{0, 13});
                program.m_Channels.m_SourceMap = 1;
                if (i == 1)
                    program.m_KeywordSet.Enable(ShaderKeywordRegistry::GetOrCreateIndex(keyword));
            }
            EncodeSubProgramEntry(program, kTestEntryVersion, entries[size_t(i)]);
            SerializedSubProgram& stored = pass.m_Programs[i < textCount ? 1 : 2].m_SubPrograms.emplace_back();
            stored.m_BlobIndex = uint32_t(i);
            stored.m_GpuProgramType = 4;
        }
        dynamic_array<uint8_t> slice;
        BuildProgramSlice(entries, slice);
        EXPECT_TRUE(AddCompressedSlice(fixture.blob, Shader::GetShaderCompilerPlatform(kGfxRendererOpenGLES3x), slice));
        m_Shader = ReadShaderFromFile(fixture.WriteFile(false), 1, nullptr);
        if (m_Shader != nullptr)
        {
            m_Shader->AfterLoadThreaded();
            m_Shader->AfterLoad(AfterLoadMode(0));
        }
        return m_Shader;
    }

    // Draws the scene's triangle with the variant of `keywords`, offset sideways by `x`.
    bool DrawTriangle(TriangleScene& scene, Prismel::Pass& pass, const ShaderKeywordSet& keywords,
                      const ShaderPropertySheet& sheet, float x)
    {
        ShaderKeywordSet failing;
        int status = 0;
        Prismel::SubProgram* sub = pass.programs[1]->SelectSubProgram(keywords, m_Device, &failing, &status);
        if (sub == nullptr || status != 0)
            return false;
        // A GLSL program binds by the layout its reflection made.
        GlslGpuProgramGLES* program = static_cast<GlslGpuProgramGLES*>(sub->GetGpuProgram());
        if (program == nullptr || program->Layout() == nullptr)
            return false;
        dynamic_array<uint8_t> stream(kMemTempAlloc);
        WriteParameterValuesOneSheet(*program->Layout(), sheet, stream);
        GfxShaderStages stages;
        stages.programs[kShaderVertex - 1] = program;
        stages.params[kShaderVertex - 1] = program->Layout();
        stages.values[kShaderVertex - 1] = stream.data();
        stages.valueSizes[kShaderVertex - 1] = uint32_t(stream.size());
        scene.DrawWith(stages, x);
        return true;
    }

    Shader* m_Shader = nullptr;
    GfxDevice* m_Previous = nullptr;
    GfxDevice* m_PreviousUnderlying = nullptr;
};

TEST_F(ShaderDrawGLES, VariantsSheetValuesAndBlendFromProperties)
{
    // The variant of "DRAW_SWAPPED" exchanges red and blue.
    const std::string plain = TriangleProgramText("_Color");
    const std::string swappedText = TriangleProgramText("_Color.bgra");
    const char* const texts[] = {plain.c_str(), swappedText.c_str()};
    Shader* shader = Load(texts, 2, "DRAW_SWAPPED");
    ASSERT_NE(shader, nullptr);
    ASSERT_TRUE(shader->IsSupported());
    Prismel::ParsedShader* parsed = shader->GetParsedShader();
    ASSERT_NE(parsed, Shader::GetDefaultParsedShader());
    Prismel::Pass& pass = *parsed->subShaders[0]->passes[0];
    ASSERT_NE(pass.programs[1], nullptr);
    ASSERT_EQ(pass.programs[1]->GetSubProgramCount(), 2u);

    // Source alpha over one minus source alpha, named by the material.
    ShaderPropertySheet* material = shader->MakePropertySheet(kMemMaterial);
    material->SetVector(ShaderPropertyName::IdFromString("_Color"), Vector4f(1.0f, 0.5f, 0.0f, 0.5f), 0);
    material->SetFloat(ShaderPropertyName::IdFromString("_SrcBlend"), 0, 5.0f);
    material->SetFloat(ShaderPropertyName::IdFromString("_DstBlend"), 0, 10.0f);
    const ShaderPropertySheet& global = GetGlobalShaderPassContext().properties;
    const int32_t key = Prismel::ComputeRenderStateKey(parsed->stateProperties, material, &global);
    EXPECT_NE(key, 0);
    EXPECT_FALSE(pass.state.dynamic);
    parsed->PrepareStateCaches(m_Device, key, material, &global);
    const Prismel::StateCacheEntry* states = pass.state.FindStateCacheEntry(key);
    ASSERT_NE(states, nullptr);

    ClearedTarget(64, ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f));
    m_Device->SetBlendState(states->blend);
    m_Device->SetDepthState(states->depth);
    m_Device->SetRasterState(states->raster);
    m_Device->SetStencilState(states->stencil, 0);
    ShaderKeywordSet swapped;
    swapped.Enable(ShaderKeywordRegistry::GetOrCreateIndex("DRAW_SWAPPED"));
    TriangleScene scene(*m_Device);
    ASSERT_TRUE(DrawTriangle(scene, pass, ShaderKeywordSet(), *material, -0.5f));
    ASSERT_TRUE(DrawTriangle(scene, pass, swapped, *material, 0.5f));
    ExpectTargetMatchesGolden(*m_Device, 64, "shader_variants_blend");
    material->Release();
}

TEST_F(ShaderDrawGLES, ProgramThatDoesNotCompileEndsOnTheErrorShader)
{
    const char* const texts[] = {kBrokenProgram};
    testing::internal::CaptureStdout();
    Shader* shader = Load(texts, 1, nullptr);
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_NE(shader, nullptr);
    // Its one variant failed when the pass was built: the pass and so the
    // shader are unsupported, and the error shader's form stands in.
    EXPECT_FALSE(shader->IsSupported());
    EXPECT_EQ(shader->GetParsedShader(), Shader::GetDefaultParsedShader());
    EXPECT_NE(out.find("Unsupported: 'Test/Drawn'"), std::string::npos) << out;
}
} // namespace
