#include "Runtime/Shaders/tests/ShaderTestForms.h"

#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPropertyName.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "tools/ShaderAssetWriter/ShaderAssetWriter.h"

void BuildTestForm(SerializedShader& form)
{
    form.m_Name = "Test/Stored";
    form.m_FallbackName = "Test/Fallback";
    SerializedProperty& property = form.m_PropInfo.m_Props.emplace_back();
    property.m_Name = "_Color";
    property.m_Type = 0;
    property.m_DefValue[0] = 0.5f;
    property.m_DefValue[3] = 1.0f;

    SerializedSubShader& subShader = form.m_SubShaders.emplace_back();
    subShader.m_LOD = 200;
    subShader.m_Tags.tags[ShaderTags::GetTagId("RenderType")] = ShaderTags::GetTagId("Opaque");
    SerializedPass& pass = subShader.m_Passes.emplace_back();
    pass.m_Name = "FORWARD";
    pass.m_Tags.tags[ShaderTags::kLightMode] = ShaderTags::GetTagId("FORWARDBASE");
    pass.m_State.zTest.val = 4.0f;
    pass.m_State.rtBlend[0].srcBlend.name = ShaderPropertyName::IdFromString("_SrcBlend");
    pass.m_ProgramMask = (1u << 1) | (1u << 2);
    SerializedSubProgram& vertex = pass.m_Programs[1].m_SubPrograms.emplace_back();
    vertex.m_BlobIndex = 0;
    vertex.m_GpuProgramType = 4;
    vertex.m_KeywordSet.Enable(ShaderKeywordRegistry::GetOrCreateIndex("TEST_STORED_ON"));
    ShaderBindChannel channel;
    channel.source = 0;
    channel.target = 13;
    vertex.m_Channels.m_Channels.push_back(channel);
    vertex.m_Channels.m_SourceMap = 1;
    SerializedVectorParameter& color = vertex.m_VectorParams.emplace_back();
    color.m_Name = "_Color";
    color.m_Dim = 4;
    SerializedMatrixParameter& matrix = vertex.m_MatrixParams.emplace_back();
    matrix.m_Name = "brume_ObjectToWorld";
    matrix.m_RowCount = 4;
    SerializedSubProgram& fragment = pass.m_Programs[2].m_SubPrograms.emplace_back();
    fragment.m_BlobIndex = 1;
    SerializedTextureParameter& texture = fragment.m_TextureParams.emplace_back();
    texture.m_Name = "_MainTex";
    texture.m_Dim = 2;
}

void BuildTestBlob(ShaderProgramBlob& blob, dynamic_array<uint8_t>& slice)
{
    // Entries of the newest layout whose codes are "vert" and "frag".
    dynamic_array<dynamic_array<uint8_t>> entries(2);
    SerializedSubProgram program;
    program.m_GpuProgramType = 4;
    program.m_ProgramCode = dynamic_array<uint8_t>{'v', 'e', 'r', 't'};
    EncodeSubProgramEntry(program, kTestEntryVersion, entries[0]);
    program.m_ProgramCode = dynamic_array<uint8_t>{'f', 'r', 'a', 'g'};
    EncodeSubProgramEntry(program, kTestEntryVersion, entries[1]);
    BuildProgramSlice(entries, slice);
    AddCompressedSlice(blob, 9, slice);
    dynamic_array<uint8_t> other;
    program.m_ProgramCode[0] = 'M';
    EncodeSubProgramEntry(program, kTestEntryVersion, entries[0]);
    BuildProgramSlice(entries, other);
    AddCompressedSlice(blob, 14, other);
}
