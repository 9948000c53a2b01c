#include "Runtime/Shaders/tests/ShaderTestAssets.h"

#include <gtest/gtest.h>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Shaders/PrismelProgramData.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPropertyName.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"
#include "tools/ShaderAssetWriter/ShaderAssetWriter.h"

ShaderAssetFixture::ShaderAssetFixture()
{
    shader = static_cast<Shader*>(
        Object::Produce(TypeOf<Shader>(), TypeOf<Shader>(), 0, kMemBaseObject, kCreateObjectDefault));
}

ShaderAssetFixture::~ShaderAssetFixture()
{
    Object::DestroyAndFree(shader);
}

void ShaderAssetFixture::Build()
{
    shader->SetName("Test/Object");
    BuildTestForm(*shader->GetParsedForm());
    BuildTestBlob(blob, slice);
}

dynamic_array<uint8_t> ShaderAssetFixture::WriteFile(bool bigEndian)
{
    SerializedFileWriter writer;
    writer.SetBigEndian(bigEndian);
    EXPECT_GE(AddShaderObject(writer, 1, *shader, blob), 0);
    dynamic_array<uint8_t> out;
    writer.Write(out);
    return out;
}

Shader* ReadShaderFromFile(const dynamic_array<uint8_t>& file, int64_t pathID, bool* byTypeTree)
{
    static std::atomic<int> counter{0};
    const std::string path = "mem:/shaders/" + std::to_string(counter++) + ".shader";
    if (!WriteBytesToFile(file.data(), file.size(), path.c_str()))
        return nullptr;
    SerializedFile* serialized = BRUME_NEW(SerializedFile, kMemSerialization)(kMemSerialization);
    const int32_t result =
        serialized->InitializeRead(path.c_str(), ResourceImageGroup(), SerializedFile::kCacheBlockSize, false, 0, 0, -1);
    Shader* shader = nullptr;
    if (result == 0)
    {
        shader = static_cast<Shader*>(
            Object::Produce(TypeOf<Shader>(), TypeOf<Shader>(), 0, kMemBaseObject, kCreateObjectDefault));
        serialized->ReadObject(pathID, 1, false, nullptr, byTypeTree, *shader);
    }
    serialized->Release();
    return shader;
}

void ExpectFixtureShader(Shader& shader)
{
    SerializedShader* form = shader.GetParsedForm();
    ASSERT_NE(form, nullptr);
    EXPECT_STREQ(shader.GetShaderName(), "Test/Stored");
    EXPECT_EQ(form->m_FallbackName, "Test/Fallback");
    ASSERT_EQ(form->m_PropInfo.m_Props.size(), 1u);
    EXPECT_EQ(form->m_PropInfo.m_Props[0].m_DefValue[0], 0.5f);
    EXPECT_EQ(form->m_PropInfo.m_Props[0].m_DefTexture.m_TexDim, 1);
    ASSERT_EQ(form->m_SubShaders.size(), 1u);
    const SerializedSubShader& subShader = form->m_SubShaders[0];
    EXPECT_EQ(subShader.m_LOD, 200);
    EXPECT_EQ(ShaderTags::FindTag(subShader.m_Tags.tags, ShaderTags::kRenderType), ShaderTags::GetTagId("Opaque"));
    ASSERT_EQ(subShader.m_Passes.size(), 1u);
    const SerializedPass& pass = subShader.m_Passes[0];
    EXPECT_EQ(pass.m_Name, "FORWARD");
    EXPECT_EQ(ShaderTags::PassTypeFromTags(ShaderTags::kPassAlways, pass.m_Tags.tags), ShaderTags::kPassForwardBase);
    EXPECT_EQ(pass.m_State.zTest.val, 4.0f);
    EXPECT_EQ(pass.m_State.zTest.name, -1);
    EXPECT_EQ(pass.m_State.rtBlend[0].srcBlend.name, ShaderPropertyName::IdFromString("_SrcBlend"));
    EXPECT_EQ(pass.m_State.rtBlend[1].colMask.val, 15.0f);
    // Three parameter names and the keyword's.
    EXPECT_EQ(pass.m_NameIndices.size(), 4u);
    ASSERT_EQ(pass.m_Programs[1].m_SubPrograms.size(), 1u);
    const SerializedSubProgram& vertex = pass.m_Programs[1].m_SubPrograms[0];
    EXPECT_EQ(vertex.m_GpuProgramType, 4);
    ASSERT_EQ(vertex.m_KeywordIndices.size(), 1u);
    EXPECT_EQ(vertex.m_KeywordIndices[0], 2);
    EXPECT_TRUE(vertex.m_KeywordSet.IsEnabled(ShaderKeywordRegistry::GetOrCreateIndex("TEST_STORED_ON")));
    EXPECT_EQ(vertex.m_KeywordSet.Count(), 1);
    ASSERT_EQ(vertex.m_Channels.m_Channels.size(), 1u);
    EXPECT_EQ(vertex.m_Channels.m_Channels[0].target, 13);
    ASSERT_EQ(vertex.m_VectorParams.size(), 1u);
    EXPECT_EQ(vertex.m_VectorParams[0].m_Name, "_Color");
    EXPECT_EQ(vertex.m_VectorParams[0].m_Dim, 4);
    ASSERT_EQ(vertex.m_MatrixParams.size(), 1u);
    EXPECT_EQ(vertex.m_MatrixParams[0].m_Name, "brume_ObjectToWorld");
    ASSERT_EQ(pass.m_Programs[2].m_SubPrograms.size(), 1u);
    ASSERT_EQ(pass.m_Programs[2].m_SubPrograms[0].m_TextureParams.size(), 1u);
    EXPECT_EQ(pass.m_Programs[2].m_SubPrograms[0].m_TextureParams[0].m_Name, "_MainTex");
    EXPECT_EQ(pass.m_Programs[2].m_SubPrograms[0].m_TextureParams[0].m_Dim, 2);

    // No device: the first slice.
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    ASSERT_TRUE(shader.GetSubProgramData(0, data, size));
    SerializedSubProgram* decoded = Prismel::ParseSubProgramData(data, data + size);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(std::string(decoded->m_ProgramCode.begin(), decoded->m_ProgramCode.end()), "vert");
    BRUME_DELETE(decoded, kMemShader);
    EXPECT_FALSE(shader.GetSubProgramData(2, data, size));
}
