// Program entries: the writer's entries of every layout decoded back, the
// version-dependent texture bindings, buffer 0's parameters at the top level,
// struct members, channels, and entries cut short or with lengths that wrap.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Shaders/PrismelProgramData.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "tools/ShaderAssetWriter/ShaderAssetWriter.h"

namespace
{
using namespace Prismel;

struct Decoded
{
    explicit Decoded(const dynamic_array<uint8_t>& entry)
        : sub(ParseSubProgramData(entry.data(), entry.data() + entry.size()))
    {
    }
    ~Decoded()
    {
        if (sub != nullptr)
            BRUME_DELETE(sub, kMemShader);
    }
    SerializedSubProgram* sub;
};

// Every kind of record, a 5-byte code (padded to 8) and two keywords.
SerializedSubProgram MakeFullProgram()
{
    SerializedSubProgram s;
    s.m_GpuProgramType = 4;
    s.m_KeywordSet.Enable(ShaderKeywordRegistry::GetOrCreateIndex("ENTRY_KEYWORD_A"));
    s.m_KeywordSet.Enable(ShaderKeywordRegistry::GetOrCreateIndex("ENTRY_KEYWORD_B"));
    s.m_ProgramCode = dynamic_array<uint8_t>{'c', 'o', 'd', 'e', '!'};
    s.m_Channels.m_SourceMap = 0x100;
    s.m_Channels.m_Channels.push_back(ShaderBindChannel{0, 13});
    s.m_Channels.m_Channels.push_back(ShaderBindChannel{3, 14});
    SerializedVectorParameter& top = s.m_VectorParams.emplace_back();
    top.m_Name = "_Top";
    top.m_Index = 16;
    top.m_Dim = 3;
    SerializedConstantBuffer& cb = s.m_ConstantBuffers.emplace_back();
    cb.m_Name = "BrumePerMaterial";
    cb.m_Size = 80;
    SerializedVectorParameter& color = cb.m_VectorParams.emplace_back();
    color.m_Name = "_Color";
    color.m_Index = 0;
    color.m_Dim = 4;
    color.m_ArraySize = 2;
    SerializedMatrixParameter& matrix = cb.m_MatrixParams.emplace_back();
    matrix.m_Name = "_Matrix";
    matrix.m_Index = 32;
    matrix.m_RowCount = 4;
    matrix.m_Type = 1;
    SerializedStructParameter& light = cb.m_StructParams.emplace_back();
    light.m_Name = "Light";
    light.m_Index = 96;
    light.m_ArraySize = 4;
    light.m_StructSize = 32;
    SerializedVectorParameter& position = light.m_VectorMembers.emplace_back();
    position.m_Name = "position";
    position.m_Index = 0;
    position.m_Dim = 4;
    SerializedTextureParameter& texture = s.m_TextureParams.emplace_back();
    texture.m_Name = "_MainTex";
    texture.m_Index = 1;
    texture.m_SamplerIndex = 3;
    texture.m_MultiSampled = true;
    texture.m_Dim = 2;
    s.m_ConstantBufferBindings.emplace_back().m_Name = "BrumePerMaterial";
    s.m_ConstantBufferBindings.back().m_Index = 5;
    s.m_BufferParams.emplace_back().m_Name = "_Buffer";
    s.m_BufferParams.back().m_Index = 2;
    SerializedUAVParameter& uav = s.m_UAVParams.emplace_back();
    uav.m_Name = "_Out";
    uav.m_Index = 1;
    uav.m_OriginalIndex = 7;
    s.m_Samplers.push_back(SerializedSamplerParameter{9, 4});
    return s;
}

TEST(ProgramEntry, WriterEntriesOfEveryLayoutDecode)
{
    const SerializedSubProgram full = MakeFullProgram();
    const uint32_t versions[] = {kProgramDataFirstVersion, kProgramDataStructsVersion,
                                 kProgramDataMultisampleVersion, kProgramDataSamplerVersion};
    for (uint32_t version : versions)
    {
        SCOPED_TRACE(version);
        dynamic_array<uint8_t> entry;
        EncodeSubProgramEntry(full, version, entry);
        EXPECT_EQ(GetSubProgramDataType(entry.data(), entry.data() + entry.size()), 4);
        Decoded d(entry);
        ASSERT_NE(d.sub, nullptr);
        const SerializedSubProgram& s = *d.sub;
        EXPECT_EQ(s.m_GpuProgramType, 4);
        EXPECT_EQ(s.m_ShaderHardwareTier, 3);
        EXPECT_EQ(s.m_ShaderRequirements, 0);
        EXPECT_EQ(s.m_BlobIndex, SerializedSubProgram::kNoBlob);
        EXPECT_EQ(s.m_KeywordSet, full.m_KeywordSet);
        EXPECT_EQ(std::string(s.m_ProgramCode.begin(), s.m_ProgramCode.end()), "code!");
        // Channel sources 0 and 3 join the stored map.
        EXPECT_EQ(s.m_Channels.m_SourceMap, 0x109);
        ASSERT_EQ(s.m_Channels.m_Channels.size(), 2u);
        EXPECT_EQ(s.m_Channels.m_Channels[1].source, 3);
        EXPECT_EQ(s.m_Channels.m_Channels[1].target, 14);

        ASSERT_EQ(s.m_VectorParams.size(), 1u);
        EXPECT_EQ(s.m_VectorParams[0].m_Name, "_Top");
        EXPECT_EQ(s.m_VectorParams[0].m_Index, 16);
        EXPECT_EQ(s.m_VectorParams[0].m_Dim, 3);
        EXPECT_EQ(s.m_VectorParams[0].m_NameIndex, -1);
        ASSERT_EQ(s.m_ConstantBuffers.size(), 1u);
        const SerializedConstantBuffer& cb = s.m_ConstantBuffers[0];
        EXPECT_EQ(cb.m_Name, "BrumePerMaterial");
        EXPECT_EQ(cb.m_Size, 80);
        ASSERT_EQ(cb.m_VectorParams.size(), 1u);
        EXPECT_EQ(cb.m_VectorParams[0].m_ArraySize, 2);
        ASSERT_EQ(cb.m_MatrixParams.size(), 1u);
        EXPECT_EQ(cb.m_MatrixParams[0].m_RowCount, 4);
        EXPECT_EQ(cb.m_MatrixParams[0].m_Index, 32);
        EXPECT_EQ(cb.m_MatrixParams[0].m_Type, 1);
        if (version >= kProgramDataStructsVersion)
        {
            ASSERT_EQ(cb.m_StructParams.size(), 1u);
            const SerializedStructParameter& light = cb.m_StructParams[0];
            EXPECT_EQ(light.m_Name, "Light");
            EXPECT_EQ(light.m_Index, 96);
            EXPECT_EQ(light.m_ArraySize, 4);
            EXPECT_EQ(light.m_StructSize, 32);
            ASSERT_EQ(light.m_VectorMembers.size(), 1u);
            EXPECT_EQ(light.m_VectorMembers[0].m_Name, "position");
        }
        else
            EXPECT_TRUE(cb.m_StructParams.empty());

        ASSERT_EQ(s.m_TextureParams.size(), 1u);
        const SerializedTextureParameter& t = s.m_TextureParams[0];
        EXPECT_EQ(t.m_Name, "_MainTex");
        EXPECT_EQ(t.m_Index, 1);
        EXPECT_EQ(t.m_Dim, 2);
        EXPECT_EQ(t.m_SamplerIndex, version >= kProgramDataSamplerVersion ? 3 : 0);
        EXPECT_EQ(t.m_MultiSampled, version >= kProgramDataMultisampleVersion);
        ASSERT_EQ(s.m_ConstantBufferBindings.size(), 1u);
        EXPECT_EQ(s.m_ConstantBufferBindings[0].m_Index, 5);
        ASSERT_EQ(s.m_BufferParams.size(), 1u);
        EXPECT_EQ(s.m_BufferParams[0].m_Name, "_Buffer");
        ASSERT_EQ(s.m_UAVParams.size(), 1u);
        EXPECT_EQ(s.m_UAVParams[0].m_OriginalIndex, 7);
        ASSERT_EQ(s.m_Samplers.size(), 1u);
        EXPECT_EQ(s.m_Samplers[0].sampler, 9u);
        EXPECT_EQ(s.m_Samplers[0].bindPoint, 4);
    }
}

// The head of an entry: version, type, four skipped values, no keywords.
ProgramEntryWriter Head(dynamic_array<uint8_t>& out, uint32_t version, uint32_t type = 5)
{
    ProgramEntryWriter w(out);
    w.U32(version);
    w.U32(type);
    for (int i = 0; i < 4; ++i)
        w.U32(0xDEADBEEF);
    w.U32(0);
    return w;
}

// Head, empty code, no channels and no constant buffers; then `bindings`.
dynamic_array<uint8_t> BindingsOnly(uint32_t version, void (*bindings)(ProgramEntryWriter&))
{
    dynamic_array<uint8_t> out;
    ProgramEntryWriter w = Head(out, version);
    w.Bytes(nullptr, 0);
    w.U32(0);
    w.U32(0);
    w.U32(0);
    bindings(w);
    return out;
}

TEST(ProgramEntry, VersionsAndTypes)
{
    const dynamic_array<uint8_t> tooOld = BindingsOnly(201609010, [](ProgramEntryWriter& w) { w.U32(0); });
    const dynamic_array<uint8_t> first = BindingsOnly(201609011, [](ProgramEntryWriter& w) { w.U32(0); });
    EXPECT_EQ(Decoded(tooOld).sub, nullptr);
    EXPECT_NE(Decoded(first).sub, nullptr);
    EXPECT_EQ(GetSubProgramDataType(tooOld.data(), tooOld.data() + tooOld.size()), 0);
    EXPECT_EQ(GetSubProgramDataType(first.data(), first.data() + first.size()), 5);
    EXPECT_EQ(GetSubProgramDataType(first.data(), first.data() + 7), 0);
    EXPECT_EQ(GetSubProgramDataType(first.data(), first.data() + 8), 5);
}

TEST(ProgramEntry, TextureBindingsByVersion)
{
    struct Row
    {
        uint32_t version;
        int32_t y;
        uint32_t z;
        int32_t sampler;
        bool multisampled;
        int32_t dim;
    };
    const Row rows[] = {
        {201609011, 0x1FF03, 0, 0, false, 3},   // dimension: low byte of y
        {201708220, 0x0102, 0, 0, false, 2},    // z read, zero
        {201708220, 0x0102, 7, 0, true, 2},     // any non-zero z
        {201802150, 3, 5, 3, true, 2},          // sampler y; bit 0 and bits 1-7 of z
        {201802150, 1, 0x1FE, 1, false, 0x7F},  // dimension keeps seven bits
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.version);
        dynamic_array<uint8_t> entry;
        ProgramEntryWriter w = Head(entry, row.version);
        w.Bytes(nullptr, 0);
        w.U32(0);
        w.U32(0);
        w.U32(0);
        w.U32(2);
        w.String("_Tex");
        w.U32(0);
        w.U32(6);
        w.U32(uint32_t(row.y));
        if (row.version >= kProgramDataMultisampleVersion)
            w.U32(row.z);
        // An unknown kind is consumed and skipped.
        w.String("ignored");
        w.U32(9);
        w.U32(1);
        w.U32(2);
        Decoded d(entry);
        ASSERT_NE(d.sub, nullptr);
        ASSERT_EQ(d.sub->m_TextureParams.size(), 1u);
        const SerializedTextureParameter& t = d.sub->m_TextureParams[0];
        EXPECT_EQ(t.m_Index, 6);
        EXPECT_EQ(t.m_SamplerIndex, row.sampler);
        EXPECT_EQ(t.m_MultiSampled, row.multisampled);
        EXPECT_EQ(t.m_Dim, row.dim);
    }
}

void WriteParam(ProgramEntryWriter& w, const char* name, uint32_t isMatrix)
{
    w.String(name);
    w.U32(0);               // type
    w.U32(isMatrix ? 4 : 1); // rows
    w.U32(4);               // columns
    w.U32(isMatrix);
    w.U32(0);               // array size
    w.U32(0);               // index
}

TEST(ProgramEntry, BufferZeroStructsAndChannels)
{
    dynamic_array<uint8_t> entry;
    ProgramEntryWriter w = Head(entry, kProgramDataStructsVersion);
    w.Bytes(nullptr, 0);
    // Channels: target 13 twice (the second replaces the source), a target of
    // -1 appended, and a source of 40 that marks no bit.
    w.U32(0);
    w.U32(4);
    const int32_t pairs[4][2] = {{1, 13}, {2, 13}, {4, -1}, {40, 15}};
    for (const auto& pair : pairs)
    {
        w.U32(uint32_t(pair[0]));
        w.U32(uint32_t(pair[1]));
    }
    w.U32(2);
    // Buffer 0: its parameters become top-level; its struct has no buffer to join.
    w.String("$Globals");
    w.U32(64);
    w.U32(2);
    WriteParam(w, "_A", 0);
    WriteParam(w, "_M", 1);
    w.U32(1);
    w.String("Dropped");
    for (int i = 0; i < 3; ++i)
        w.U32(0);
    w.U32(1);
    WriteParam(w, "member", 0);
    // Buffer 1 with a struct whose members go into it by name.
    w.String("CB");
    w.U32(48);
    w.U32(1);
    WriteParam(w, "Dropped.x", 0); // no struct "Dropped" here yet: a plain parameter
    w.U32(1);
    w.String("S");
    w.U32(16);
    w.U32(2);
    w.U32(16);
    w.U32(2);
    WriteParam(w, "v", 0);
    WriteParam(w, "m", 1);
    w.U32(0);

    Decoded d(entry);
    ASSERT_NE(d.sub, nullptr);
    const SerializedSubProgram& s = *d.sub;
    ASSERT_EQ(s.m_Channels.m_Channels.size(), 3u);
    EXPECT_EQ(s.m_Channels.m_Channels[0].source, 2);
    EXPECT_EQ(s.m_Channels.m_Channels[0].target, 13);
    EXPECT_EQ(s.m_Channels.m_Channels[1].target, -1);
    EXPECT_EQ(s.m_Channels.m_Channels[2].source, 40);
    EXPECT_EQ(s.m_Channels.m_SourceMap, (1 << 1) | (1 << 2) | (1 << 4));

    ASSERT_EQ(s.m_VectorParams.size(), 2u); // "_A" and the dropped struct's "Dropped.member"
    EXPECT_EQ(s.m_VectorParams[0].m_Name, "_A");
    EXPECT_EQ(s.m_VectorParams[0].m_Dim, 4);
    EXPECT_EQ(s.m_VectorParams[1].m_Name, "Dropped.member");
    ASSERT_EQ(s.m_MatrixParams.size(), 1u);
    EXPECT_EQ(s.m_MatrixParams[0].m_RowCount, 4);
    ASSERT_EQ(s.m_ConstantBuffers.size(), 1u);
    const SerializedConstantBuffer& cb = s.m_ConstantBuffers[0];
    EXPECT_EQ(cb.m_Name, "CB");
    ASSERT_EQ(cb.m_VectorParams.size(), 1u);
    EXPECT_EQ(cb.m_VectorParams[0].m_Name, "Dropped.x");
    ASSERT_EQ(cb.m_StructParams.size(), 1u);
    ASSERT_EQ(cb.m_StructParams[0].m_VectorMembers.size(), 1u);
    EXPECT_EQ(cb.m_StructParams[0].m_VectorMembers[0].m_Name, "v");
    ASSERT_EQ(cb.m_StructParams[0].m_MatrixMembers.size(), 1u);
    EXPECT_EQ(cb.m_StructParams[0].m_MatrixMembers[0].m_Name, "m");
}

TEST(ProgramEntry, ShortAndWrappingEntriesAreRefused)
{
    dynamic_array<uint8_t> entry;
    EncodeSubProgramEntry(MakeFullProgram(), kProgramDataSamplerVersion, entry);
    ASSERT_NE(Decoded(entry).sub, nullptr);
    // Every cut leaves a read past the end (the last field is a whole word).
    for (size_t cut = 0; cut < entry.size(); ++cut)
    {
        dynamic_array<uint8_t> shorter;
        shorter.assign(entry.begin(), entry.begin() + cut);
        EXPECT_EQ(Decoded(shorter).sub, nullptr) << cut;
    }

    struct Row
    {
        const char* what;
        uint32_t keywordLength;
        uint32_t codeLength;
    };
    // Lengths whose padding would wrap a 32-bit sum, and a code past the end.
    const Row rows[] = {
        {"keyword of 2^32 - 1 bytes", 0xFFFFFFFFu, 0},
        {"keyword of 2^32 - 3 bytes", 0xFFFFFFFDu, 0},
        {"code of 2^32 - 2 bytes", 0, 0xFFFFFFFEu},
        {"code longer than the rest", 0, 64},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        dynamic_array<uint8_t> bad;
        ProgramEntryWriter w(bad);
        w.U32(kProgramDataSamplerVersion);
        w.U32(4);
        for (int i = 0; i < 4; ++i)
            w.U32(0);
        w.U32(row.keywordLength != 0 ? 1 : 0);
        if (row.keywordLength != 0)
            w.U32(row.keywordLength);
        w.U32(row.codeLength);
        for (int i = 0; i < 8; ++i)
            w.U32(0);
        EXPECT_EQ(Decoded(bad).sub, nullptr);
    }
}
} // namespace
