// The batching scan of a built shader: built-in textures per variant, the
// material texture table and its bindings, the per-material members, the
// per-draw layout and every rule that makes a shader unfit for batching.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ParsedShader.h"
#include "Runtime/Shaders/PrismelProgram.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderBatching.h"
#include "Runtime/Shaders/ShaderPropertyName.h"
#include "Runtime/Shaders/ShaderTags.h"

namespace
{
using Prismel::SubProgram;

struct BuiltShader
{
    Shader* shader = static_cast<Shader*>(
        Object::Produce(TypeOf<Shader>(), TypeOf<Shader>(), 0, kMemBaseObject, kCreateObjectDefault));
    SerializedShader& form = *shader->GetParsedForm();

    BuiltShader()
    {
        form.m_Name = "Test/Batching";
        AddProperty("_Color", 0);
        AddProperty("_Glossiness", 2);
        AddProperty("_MainTex", 4);
        AddProperty("_BumpMap", 4);
        form.m_SubShaders.emplace_back();
    }
    ~BuiltShader() { Object::DestroyAndFree(shader); }

    void AddProperty(const char* name, int type)
    {
        SerializedProperty& p = form.m_PropInfo.m_Props.emplace_back();
        p.m_Name = name;
        p.m_Type = type;
        p.m_DefTexture.m_TexDim = 2;
    }
    SerializedPass& AddPass() { return form.m_SubShaders[0].m_Passes.emplace_back(); }
    static SerializedSubProgram& AddProgram(SerializedPass& pass, int stage)
    {
        pass.m_ProgramMask |= 1u << stage;
        return pass.m_Programs[stage].m_SubPrograms.emplace_back();
    }
    // Passes need a vertex and a fragment program: empty ones are added.
    const ShaderBatchingInfo& Build()
    {
        for (SerializedPass& pass : form.m_SubShaders[0].m_Passes)
            for (int stage = 1; stage <= 2; ++stage)
                if ((pass.m_ProgramMask & (1u << stage)) == 0)
                    AddProgram(pass, stage);
        shader->AfterLoadThreaded();
        shader->AfterLoad(AfterLoadMode(0));
        EXPECT_TRUE(shader->IsSupported());
        return shader->GetBatchingInfo();
    }
    const SubProgramBatchingRecord& Record(int pass, int stage, size_t variant = 0) const
    {
        return shader->GetParsedShader()->subShaders[0]->passes[pass]->programs[stage]->GetSubProgram(variant)
            ->GetBatching();
    }
};

void AddTexture(SerializedSubProgram& sub, const char* name, int index, int sampler)
{
    SerializedTextureParameter& t = sub.m_TextureParams.emplace_back();
    t.m_Name = name;
    t.m_Index = index;
    t.m_SamplerIndex = sampler;
    t.m_Dim = 2;
}

SerializedConstantBuffer& AddBuffer(SerializedSubProgram& sub, const char* name, int size, int bind = 0)
{
    SerializedConstantBuffer& cb = sub.m_ConstantBuffers.emplace_back();
    cb.m_Name = name;
    cb.m_Size = size;
    SerializedBufferBinding& binding = sub.m_ConstantBufferBindings.emplace_back();
    binding.m_Name = name;
    binding.m_Index = bind;
    return cb;
}

void AddVector(SerializedConstantBuffer& cb, const char* name, int offset, int dim = 4, int type = 0)
{
    SerializedVectorParameter& v = cb.m_VectorParams.emplace_back();
    v.m_Name = name;
    v.m_Index = offset;
    v.m_Dim = int8_t(dim);
    v.m_Type = type;
}

void AddMatrix(SerializedConstantBuffer& cb, const char* name, int offset)
{
    SerializedMatrixParameter& m = cb.m_MatrixParams.emplace_back();
    m.m_Name = name;
    m.m_Index = offset;
    m.m_RowCount = 4;
}

TEST(ShaderBatching, ShaderWithoutProgramsIsCompatible)
{
    BuiltShader b;
    // A pass that never runs needs no programs.
    b.AddPass().m_State.m_Tags.tags[ShaderTags::kLightMode] = ShaderTags::GetTagId("NEVEREXECUTED");
    const ShaderBatchingInfo& info = b.shader->GetBatchingInfo();
    b.shader->AfterLoadThreaded();
    b.shader->AfterLoad(AfterLoadMode(0));
    ASSERT_TRUE(b.shader->IsSupported());
    EXPECT_TRUE(info.compatible);
    EXPECT_TRUE(info.perMaterialMembers.empty());
    EXPECT_EQ(info.perMaterialBufferSize, -1);
    EXPECT_EQ(info.materialTextureCount, 0);
}

TEST(ShaderBatching, RulesOfOnePass)
{
    struct Row
    {
        const char* what;
        void (*setUp)(SerializedPass&);
        bool compatible;
    };
    const Row rows[] = {
        {"a lightmap in the fragment program only",
         [](SerializedPass& p) {
             BuiltShader::AddProgram(p, 1);
             AddTexture(BuiltShader::AddProgram(p, 2), "brume_Lightmap", 3, 1);
         },
         true},
        {"a lightmap in the vertex and the fragment program",
         [](SerializedPass& p) {
             AddTexture(BuiltShader::AddProgram(p, 1), "brume_Lightmap", 0, 0);
             AddTexture(BuiltShader::AddProgram(p, 2), "brume_Lightmap", 0, 0);
         },
         false},
        {"a material value in another constant buffer",
         [](SerializedPass& p) { AddVector(AddBuffer(BuiltShader::AddProgram(p, 1), "Other", 16), "_Color", 0); },
         false},
        {"a per-draw value in another constant buffer",
         [](SerializedPass& p) { AddVector(AddBuffer(BuiltShader::AddProgram(p, 1), "Other", 16), "brume_SHAr", 0); },
         false},
        {"a material name as a buffer",
         [](SerializedPass& p) { BuiltShader::AddProgram(p, 1).m_BufferParams.emplace_back().m_Name = "_Color"; },
         false},
        {"a per-draw member off its 16-byte slot",
         [](SerializedPass& p) {
             AddVector(AddBuffer(BuiltShader::AddProgram(p, 1), "BrumePerDraw", 64), "brume_LODFade", 8);
         },
         false},
        {"a per-draw member past the buffer",
         [](SerializedPass& p) {
             AddVector(AddBuffer(BuiltShader::AddProgram(p, 1), "BrumePerDraw", 16), "brume_LODFade", 16);
         },
         false},
        {"per-draw buffers of two sizes in one variant",
         [](SerializedPass& p) {
             AddBuffer(BuiltShader::AddProgram(p, 1), "BrumePerDraw", 64);
             AddBuffer(BuiltShader::AddProgram(p, 2), "BrumePerDraw", 128);
         },
         false},
        {"a per-draw vector of the wrong type",
         [](SerializedPass& p) {
             AddVector(AddBuffer(BuiltShader::AddProgram(p, 1), "BrumePerDraw", 64), "brume_LODFade", 0, 4, 1);
         },
         false},
        {"a per-draw member placed before its group could start: not written, still compatible",
         [](SerializedPass& p) {
             AddVector(AddBuffer(BuiltShader::AddProgram(p, 1), "BrumePerDraw", 64), "brume_WorldTransformParams", 0);
         },
         true},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        BuiltShader b;
        row.setUp(b.AddPass());
        EXPECT_EQ(b.Build().compatible, row.compatible);
    }
}

TEST(ShaderBatching, PerDrawLayoutAndBuiltinTextures)
{
    BuiltShader b;
    SerializedPass& pass = b.AddPass();
    SerializedSubProgram& vertex = BuiltShader::AddProgram(pass, 1);
    SerializedConstantBuffer& perDraw = AddBuffer(vertex, "BrumePerDraw", 176, 3);
    AddMatrix(perDraw, "brume_ObjectToWorld", 0);
    AddVector(perDraw, "brume_LODFade", 128);
    AddVector(perDraw, "brume_WorldTransformParams", 144);
    AddVector(perDraw, "brume_SHAr", 160);
    SerializedSubProgram& fragment = BuiltShader::AddProgram(pass, 2);
    AddTexture(fragment, "brume_Lightmap", 5, 2);
    AddTexture(fragment, "brume_SpecCube0", 6, 6);
    const ShaderBatchingInfo& info = b.Build();
    EXPECT_TRUE(info.compatible);

    const SubProgramBatchingRecord& v = b.Record(0, 1);
    EXPECT_EQ(v.perDrawBindIndex, 3);
    EXPECT_EQ(v.perDrawSize, 176);
    EXPECT_EQ(v.perDrawGroupMask, (1u << 0) | (1u << 2) | (1u << 7));
    EXPECT_EQ(v.perDrawGroupOffsets[0], 0);
    EXPECT_EQ(v.perDrawGroupOffsets[1], -1);
    EXPECT_EQ(v.perDrawGroupOffsets[2], 128);
    EXPECT_EQ(v.perDrawGroupOffsets[7], 160);
    // The variant's other programs carry the same layout.
    const SubProgramBatchingRecord& f = b.Record(0, 2);
    EXPECT_EQ(f.perDrawGroupMask, v.perDrawGroupMask);
    EXPECT_EQ(f.perDrawBindIndex, -1);
    EXPECT_EQ(f.builtinTextureCount, 2);
    EXPECT_EQ(f.builtinTextureSlots[2], 2 << 16 | 5);
    EXPECT_EQ(f.builtinTextureSlots[5], 6 << 16 | 6);
    EXPECT_EQ(f.builtinTextureSlots[0], -1);
}

TEST(ShaderBatching, MaterialTexturesAndMembersAcrossPasses)
{
    BuiltShader b;
    for (int p = 0; p < 2; ++p)
    {
        SerializedPass& pass = b.AddPass();
        SerializedSubProgram& fragment = BuiltShader::AddProgram(pass, 2);
        AddTexture(fragment, p == 0 ? "_MainTex" : "_BumpMap", 0, 0);
        AddTexture(fragment, p == 0 ? "_BumpMap" : "_MainTex", 1, 1);
        AddTexture(fragment, "_NotAProperty", 2, 2);
        SerializedConstantBuffer& cb = AddBuffer(fragment, "BrumePerMaterial", p == 0 ? 32 : 64, 4);
        // _Glossiness then _Color in one pass, the other way round in the next.
        AddVector(cb, p == 0 ? "_Glossiness" : "_Color", p == 0 ? 16 : 0, p == 0 ? 1 : 4);
        AddVector(cb, p == 0 ? "_Color" : "_Glossiness", p == 0 ? 0 : 16, p == 0 ? 4 : 1, p == 0 ? 0 : 2);
    }
    const ShaderBatchingInfo& info = b.Build();
    EXPECT_TRUE(info.compatible);
    ASSERT_EQ(info.materialTextureCount, 2);
    const int32_t mainTex = ShaderPropertyName::IdFromString("_MainTex");
    const int32_t bumpMap = ShaderPropertyName::IdFromString("_BumpMap");
    EXPECT_EQ(info.materialTextures[0].nameID, mainTex);
    EXPECT_EQ(info.materialTextures[0].dimension, 2);
    EXPECT_EQ(info.materialTextures[1].nameID, bumpMap);
    EXPECT_EQ(info.materialTextures[2].nameID, -1);
    const SubProgramBatchingRecord& second = b.Record(1, 2);
    ASSERT_EQ(second.materialTextureBindingCount, 2);
    EXPECT_EQ(second.materialTextureBindings[0].tableIndex, 1u); // _BumpMap at bind 0
    EXPECT_EQ(second.materialTextureBindings[0].bindIndex, 0);
    EXPECT_EQ(second.materialTextureBindings[1].tableIndex, 0u);
    EXPECT_EQ(second.materialTextureBindings[1].samplerIndex, 1);
    EXPECT_EQ(second.perMaterialBindIndex, 4);

    // The first buffer's size; each member once, sorted by name id.
    EXPECT_EQ(info.perMaterialBufferSize, 32);
    ASSERT_EQ(info.perMaterialMembers.size(), 2u);
    EXPECT_LT(info.perMaterialMembers[0].nameID, info.perMaterialMembers[1].nameID);
    for (const PerMaterialMember& m : info.perMaterialMembers)
    {
        if (m.nameID == ShaderPropertyName::IdFromString("_Color"))
        {
            EXPECT_EQ(m.kind, PerMaterialMember::kVector);
            EXPECT_EQ(m.size, 4);
            EXPECT_EQ(m.isInteger, 0);
        }
        else
        {
            EXPECT_EQ(m.kind, PerMaterialMember::kScalar);
            EXPECT_EQ(m.offset, 16);
            EXPECT_EQ(m.size, 1);
            EXPECT_EQ(m.isInteger, 0); // the first met (type 0) is kept
        }
    }

    // Subshaders taken from a fallback add nothing.
    b.shader->GetParsedShader()->subShaders[0]->fromFallback = true;
    ASSERT_TRUE(b.shader->AnalyseBatching());
    EXPECT_EQ(b.shader->GetBatchingInfo().materialTextureCount, 0);
    EXPECT_TRUE(b.shader->GetBatchingInfo().perMaterialMembers.empty());
}

TEST(ShaderBatching, TextureTableHasRoomForSixtyFour)
{
    BuiltShader b;
    SerializedPass& pass = b.AddPass();
    SerializedSubProgram& fragment = BuiltShader::AddProgram(pass, 2);
    for (int i = 0; i < 65; ++i)
    {
        const std::string name = "_Tex" + std::to_string(i);
        b.AddProperty(name.c_str(), 4);
        AddTexture(fragment, name.c_str(), i, i);
    }
    // Enough units for all of them, so the program itself is built.
    GraphicsCaps& caps = GetGraphicsCaps();
    const int units = caps.maxTexUnits;
    caps.maxTexUnits = 128;
    const ShaderBatchingInfo& info = b.Build();
    caps.maxTexUnits = units;
    EXPECT_FALSE(info.compatible);
    EXPECT_EQ(info.materialTextureCount, 64);
    EXPECT_EQ(b.Record(0, 2).materialTextureBindingCount, 64);
}
} // namespace
