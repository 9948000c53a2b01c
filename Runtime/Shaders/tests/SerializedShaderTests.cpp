// The stored shader format: record defaults, the version-1 render state,
// writer-made shader files of both byte orders read back by stream and by
// type tree, the choice and decompression of the platform slice, and entry
// lookup in a malformed slice.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Shaders/CGProgram.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPropertyName.h"
#include "Runtime/Shaders/tests/ShaderTestAssets.h"
#include "serialize/tests/SerializeTestUtility.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"
#include "tools/ShaderAssetWriter/ShaderAssetWriter.h"

namespace
{
std::vector<uint8_t> Bytes(const dynamic_array<uint8_t>& data)
{
    return std::vector<uint8_t>(data.begin(), data.end());
}

TEST(SerializedShaderRecords, DefaultsOfStateAndSubProgram)
{
    SerializedShaderState state;
    for (const SerializedShaderRTBlendState& blend : state.rtBlend)
    {
        EXPECT_EQ(blend.srcBlend.val, 1.0f);
        EXPECT_EQ(blend.destBlend.val, 0.0f);
        EXPECT_EQ(blend.colMask.val, 15.0f);
        EXPECT_EQ(blend.colMask.name, -1);
    }
    EXPECT_EQ(state.fogMode, -1);
    EXPECT_EQ(state.gpuProgramID, -1);
    EXPECT_EQ(state.fogColor.name, -1);
    SerializedSubProgram sub;
    EXPECT_EQ(sub.m_ShaderHardwareTier, 3);
    EXPECT_EQ(sub.m_BlobIndex, SerializedSubProgram::kNoBlob);
}

// The render state as version 1 stored it: one target's blend fields in the state.
struct StateVersion1
{
    static const char* GetTypeString() { return "SerializedShaderState"; }
    core::string m_Name;
    SerializedShaderFloatValue srcBlend{5.0f}, destBlend{0.0f}, srcBlendAlpha{1.0f}, destBlendAlpha{0.0f},
        blendOp{0.0f}, blendOpAlpha{0.0f}, colMask{7.0f};
    SerializedShaderFloatValue zTest{4.0f};
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        TRANSFER(m_Name);
        TRANSFER(srcBlend);
        TRANSFER(destBlend);
        TRANSFER(srcBlendAlpha);
        TRANSFER(destBlendAlpha);
        TRANSFER(blendOp);
        TRANSFER(blendOpAlpha);
        TRANSFER(colMask);
        TRANSFER(zTest);
    }
    int version = 1;
};

TEST(SerializedShaderRecords, Version1StateFillsTheFirstTarget)
{
    for (int version : {1, 2})
    {
        SCOPED_TRACE(version);
        StateVersion1 old;
        old.version = version;
        old.m_Name = "old";
        TypeTree tree;
        MakeTypeTree(old, "SerializedShaderState", tree);
        dynamic_array<uint8_t> bytes = WriteStream(old);
        SerializedShaderState state;
        state.rtSeparateBlend = true;
        ASSERT_TRUE(SafeRead(state, "SerializedShaderState", tree, bytes));
        EXPECT_EQ(state.m_Name, "old");
        EXPECT_EQ(state.zTest.val, 4.0f);
        // A version-2 file with the same fields present ignores them.
        EXPECT_EQ(state.rtBlend[0].srcBlend.val, version == 1 ? 5.0f : 1.0f);
        EXPECT_EQ(state.rtBlend[0].colMask.val, version == 1 ? 7.0f : 15.0f);
        EXPECT_EQ(state.rtSeparateBlend, version != 1);
        for (int i = 1; i < 8; ++i)
            EXPECT_EQ(state.rtBlend[i].srcBlend.val, 1.0f);
    }
}

TEST(SerializedShaderRecords, SignedBytesAndTagsRoundTrip)
{
    SerializedSubProgram sub;
    ShaderBindChannel channel;
    channel.source = 3;
    channel.target = -1;
    sub.m_Channels.m_Channels.push_back(channel);
    sub.m_ShaderHardwareTier = 3;
    sub.m_GpuProgramType = 4;
    dynamic_array<uint8_t> bytes = WriteStream(sub);
    SerializedSubProgram read;
    read.m_ShaderHardwareTier = 0;
    ASSERT_TRUE(ReadStream(read, bytes));
    ASSERT_EQ(read.m_Channels.m_Channels.size(), 1u);
    EXPECT_EQ(read.m_Channels.m_Channels[0].target, -1); // stored 0xFF
    EXPECT_EQ(read.m_ShaderHardwareTier, 3);
    EXPECT_EQ(read.m_GpuProgramType, 4);

    // A count larger than the bytes left is refused before anything is allocated.
    dynamic_array<uint8_t> corrupt = bytes;
    const uint32_t huge = 0x7FFFFFF0u;
    std::memcpy(corrupt.data() + 4, &huge, 4); // the channel count
    LogCapture quiet;
    SerializedSubProgram refused;
    EXPECT_FALSE(ReadStream(refused, corrupt));
}

// ---------------------------------------------------------------- name table

const SerializedNameIndex* FindEntry(const SerializedPass& pass, const char* name)
{
    for (const SerializedNameIndex& entry : pass.m_NameIndices)
        if (entry.first == name)
            return &entry;
    return nullptr;
}

TEST(SerializedPassNames, TableBuiltInFirstUseOrderAndShared)
{
    SerializedPass pass;
    pass.m_ProgramMask = (1u << 1) | (1u << 2);
    SerializedSubProgram& vertex = pass.m_Programs[1].m_SubPrograms.emplace_back();
    vertex.m_TextureParams.emplace_back().m_Name = "_MainTex"; // textures come after vectors
    vertex.m_VectorParams.emplace_back().m_Name = "_Color";
    vertex.m_KeywordSet.Enable(ShaderKeywordRegistry::GetOrCreateIndex("_MainTex"));
    SerializedSubProgram& fragment = pass.m_Programs[2].m_SubPrograms.emplace_back();
    fragment.m_VectorParams.emplace_back().m_Name = "_Color";
    SerializedConstantBuffer& cb = fragment.m_ConstantBuffers.emplace_back();
    cb.m_Name = "CB";
    cb.m_VectorParams.emplace_back().m_Name = "_InBuffer";
    fragment.m_UAVParams.emplace_back().m_Name = "_Out"; // before the buffer names
    pass.BuildNameIndices();

    ASSERT_EQ(pass.m_NameIndices.size(), 5u);
    const char* const order[] = {"_Color", "_MainTex", "_Out", "CB", "_InBuffer"};
    for (int i = 0; i < 5; ++i)
    {
        const SerializedNameIndex* entry = FindEntry(pass, order[i]);
        ASSERT_NE(entry, nullptr) << order[i];
        EXPECT_EQ(entry->second, i) << order[i];
    }
    EXPECT_EQ(vertex.m_VectorParams[0].m_NameIndex, 0);
    EXPECT_EQ(fragment.m_VectorParams[0].m_NameIndex, 0);
    // The keyword named like a parameter shares its entry.
    ASSERT_EQ(vertex.m_KeywordIndices.size(), 1u);
    EXPECT_EQ(vertex.m_KeywordIndices[0], 1);
    EXPECT_TRUE(fragment.m_KeywordIndices.empty());
}

TEST(SerializedPassNames, RestoredByNameWithThisProcessesKeywordIndices)
{
    // As written by a process whose keyword order differed: the table, not
    // the bit numbers, carries the keywords.
    SerializedPass pass;
    pass.m_ProgramMask = 1u << 1;
    pass.m_NameIndices.push_back(SerializedNameIndex{"RESTORE_KW_LATE", 0});
    pass.m_NameIndices.push_back(SerializedNameIndex{"_Color", 1});
    pass.m_NameIndices.push_back(SerializedNameIndex{"RESTORE_KW_EARLY", 2});
    SerializedSubProgram& sub = pass.m_Programs[1].m_SubPrograms.emplace_back();
    sub.m_KeywordIndices = dynamic_array<uint16_t>{2, 0, 9}; // 9 is missing from the table
    sub.m_KeywordSet.Enable(200);                             // stale bits are cleared
    SerializedVectorParameter& named = sub.m_VectorParams.emplace_back();
    named.m_NameIndex = 1;
    SerializedVectorParameter& none = sub.m_VectorParams.emplace_back();
    none.m_Name = "_KeptNone";
    none.m_NameIndex = -1;
    SerializedVectorParameter& missing = sub.m_VectorParams.emplace_back();
    missing.m_Name = "_KeptMissing";
    missing.m_NameIndex = 7;

    pass.RestoreNames();
    EXPECT_EQ(named.m_Name, "_Color");
    EXPECT_EQ(none.m_Name, "_KeptNone");
    EXPECT_EQ(missing.m_Name, "_KeptMissing");
    ShaderKeywordSet expected;
    expected.Enable(ShaderKeywordRegistry::GetOrCreateIndex("RESTORE_KW_EARLY"));
    expected.Enable(ShaderKeywordRegistry::GetOrCreateIndex("RESTORE_KW_LATE"));
    EXPECT_EQ(sub.m_KeywordSet, expected);
    EXPECT_EQ(pass.m_NameIndices.size(), 3u);

    // Written and read back, the pass keeps its keywords by name.
    const dynamic_array<uint8_t> written = WriteStream(pass);
    SerializedPass read;
    ASSERT_TRUE(ReadStream(read, written));
    ASSERT_EQ(read.m_Programs[1].m_SubPrograms.size(), 1u);
    EXPECT_EQ(read.m_Programs[1].m_SubPrograms[0].m_KeywordSet, expected);
    EXPECT_EQ(read.m_Programs[1].m_SubPrograms[0].m_VectorParams[0].m_Name, "_Color");
}

TEST(SerializedPassNames, JoinWithSpaces)
{
    struct Row
    {
        std::vector<const char*> names;
        const char* joined;
    };
    const Row rows[] = {
        {{}, ""},
        {{"ONE"}, "ONE"},
        {{"_EMISSION", "FOG_LINEAR", "SPOT"}, "_EMISSION FOG_LINEAR SPOT"},
        {{"", "A"}, " A"},
    };
    for (const Row& row : rows)
    {
        dynamic_array<core::string> names;
        for (const char* name : row.names)
            names.emplace_back(name);
        core::string out("stale");
        JoinWithSpaces(names, out);
        EXPECT_EQ(out, row.joined);
    }
}

// ---------------------------------------------------------------- files

TEST(SerializedShaderFile, BothByteOrdersReadAsOneShader)
{
    for (bool bigEndian : {false, true})
    {
        SCOPED_TRACE(bigEndian);
        ShaderAssetFixture fixture;
        fixture.Build();
        dynamic_array<uint8_t> file = fixture.WriteFile(bigEndian);
        bool byTypeTree = false;
        Shader* read = ReadShaderFromFile(file, 1, &byTypeTree);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(byTypeTree, bigEndian); // the other byte order goes by name
        ExpectFixtureShader(*read);
        Object::DestroyAndFree(read);
    }
}

TEST(SerializedShaderFile, CGProgramReadsAsItsTextAsset)
{
    CGProgram* written = static_cast<CGProgram*>(
        Object::Produce(TypeOf<CGProgram>(), TypeOf<CGProgram>(), 0, kMemBaseObject, kCreateObjectDefault));
    written->SetName("Shaders/Program");
    written->SetScriptText("void main() {}");
    SerializedFileWriter writer;
    ASSERT_GE(writer.AddObject(1, *written), 0);
    dynamic_array<uint8_t> file;
    writer.Write(file);
    Object::DestroyAndFree(written);

    const char* path = "mem:/shaders/program.asset";
    ASSERT_TRUE(WriteBytesToFile(file.data(), file.size(), path));
    SerializedFile* serialized = BRUME_NEW(SerializedFile, kMemSerialization)(kMemSerialization);
    ASSERT_EQ(serialized->InitializeRead(path, ResourceImageGroup(), SerializedFile::kCacheBlockSize, false, 0, 0, -1),
              0);
    CGProgram* read = static_cast<CGProgram*>(
        Object::Produce(TypeOf<CGProgram>(), TypeOf<CGProgram>(), 0, kMemBaseObject, kCreateObjectDefault));
    serialized->ReadObject(1, 1, false, nullptr, nullptr, *read);
    serialized->Release();
    EXPECT_STREQ(read->GetName(), "Shaders/Program");
    EXPECT_EQ(read->GetScriptText(), "void main() {}");
    EXPECT_TRUE(read->GetProgramSource().empty());
    EXPECT_TRUE(read->GetProgramText().empty());
    EXPECT_EQ(TypeOf<CGProgram>()->classID, 109);
    EXPECT_EQ(TypeOf<CGProgram>()->base, TypeOf<TextAsset>());
    Object::DestroyAndFree(read);
}

TEST(SerializedShaderFile, NonModifiableTexturesKeepTheFirstOfEqualNames)
{
    ShaderAssetFixture fixture;
    fixture.Build();
    dynamic_array<ShaderNonModifiableTexture>& textures = fixture.shader->GetNonModifiableTextures();
    textures.clear();
    for (int id : {7, 8})
    {
        ShaderNonModifiableTexture& entry = textures.emplace_back();
        entry.first = "_Ramp";
        entry.second = PPtr<Object>(id);
    }
    dynamic_array<uint8_t> file = fixture.WriteFile(false);
    Shader* read = ReadShaderFromFile(file, 1, nullptr);
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->GetNonModifiableTextures().size(), 1u);
    Object::DestroyAndFree(read);
}

// ---------------------------------------------------------------- slices

TEST(ShaderSlices, ChoiceByRenderer)
{
    struct Row
    {
        int32_t renderer;
        dynamic_array<uint32_t> platforms;
        uint32_t index;
        size_t messages;
    };
    const Row rows[] = {
        {16, {5, 9, 14}, 2, 0},  // Metal: platform 14
        {11, {9, 14}, 0, 0},     // OpenGL ES 3: platform 9
        {8, {14, 5}, 1, 0},      // OpenGL ES 2: platform 5
        {4, {14, 9}, 0, 0},      // no device: slice 0, silently
        {16, {9}, 0, 1},         // missing: slice 0 and one error
        {99, {9}, 0, 1},         // unknown renderer: no platform
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.renderer);
        LogCapture log;
        EXPECT_EQ(FindCompilerPlatformIndex(row.renderer, row.platforms), row.index);
        EXPECT_EQ(log.Count(), row.messages);
    }
    LogCapture log;
    FindCompilerPlatformIndex(16, dynamic_array<uint32_t>{9});
    EXPECT_EQ(log.Count("Desired shader compiler platform 14 is not available in shader blob"), 1u);
    EXPECT_EQ(Shader::GetShaderCompilerPlatform(19), 16u);
    EXPECT_EQ(Shader::GetShaderCompilerPlatform(-1), 21u);
}

TEST(ShaderSlices, MalformedSlicesAreRefused)
{
    dynamic_array<uint8_t> slice;
    dynamic_array<dynamic_array<uint8_t>> entries;
    entries.emplace_back(dynamic_array<uint8_t>{1, 2, 3});
    BuildProgramSlice(entries, slice);
    ShaderProgramBlob good;
    ASSERT_TRUE(AddCompressedSlice(good, 9, slice));

    enum Outcome
    {
        kUntouched,
        kCleared,
        kDecoded
    };
    struct Row
    {
        const char* what;
        void (*patch)(ShaderProgramBlob&);
        Outcome outcome;
        uint32_t index = 0;
    };
    const Row rows[] = {
        {"well formed", [](ShaderProgramBlob&) {}, kDecoded},
        {"an offsets array shorter than the others", [](ShaderProgramBlob& b) { b.offsets.clear(); }, kUntouched},
        {"a platforms array shorter than the others",
         [](ShaderProgramBlob& b) {
             b.offsets.push_back(0);
             b.compressedLengths.push_back(1);
             b.decompressedLengths.push_back(1);
         },
         kUntouched, 1},
        {"no compressed bytes", [](ShaderProgramBlob& b) { b.compressedLengths[0] = 0; }, kUntouched},
        {"no decompressed bytes", [](ShaderProgramBlob& b) { b.decompressedLengths[0] = 0; }, kUntouched},
        {"an offset past the blob", [](ShaderProgramBlob& b) { b.offsets[0] = uint32_t(b.compressedBlob.size()); }, kUntouched},
        {"a range that wraps in 32 bits",
         [](ShaderProgramBlob& b) {
             b.offsets[0] = 1;
             b.compressedLengths[0] = 0xFFFFFFFFu;
         },
         kUntouched},
        {"more than LZ4 can make of the bytes",
         [](ShaderProgramBlob& b) { b.decompressedLengths[0] = b.compressedLengths[0] * 255 + 1; }, kCleared},
        {"a length past what the codec takes", [](ShaderProgramBlob& b) { b.decompressedLengths[0] = 0xFFFFFFFFu; }, kCleared},
        {"a decode that comes out short", [](ShaderProgramBlob& b) { b.decompressedLengths[0] += 4; }, kCleared},
        {"bytes that do not decode", [](ShaderProgramBlob& b) { std::memset(b.compressedBlob.data(), 0xFF, b.compressedBlob.size()); }, kCleared},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        ShaderProgramBlob blob;
        blob.platforms = good.platforms;
        blob.offsets = good.offsets;
        blob.compressedLengths = good.compressedLengths;
        blob.decompressedLengths = good.decompressedLengths;
        blob.compressedBlob = good.compressedBlob;
        row.patch(blob);
        dynamic_array<uint8_t> programData{0xAB};
        LogCapture log;
        DecompressPlatformSlice(blob, row.index, programData);
        switch (row.outcome)
        {
        case kUntouched:
            EXPECT_EQ(Bytes(programData), std::vector<uint8_t>{0xAB});
            EXPECT_EQ(log.Count(), 0u);
            break;
        case kCleared:
            EXPECT_TRUE(programData.empty());
            EXPECT_EQ(log.Count(), 1u);
            break;
        case kDecoded:
            EXPECT_EQ(Bytes(programData), Bytes(slice));
            break;
        }
    }
}

TEST(ShaderSlices, EntriesInsideTheSliceOnly)
{
    dynamic_array<uint8_t> slice;
    dynamic_array<dynamic_array<uint8_t>> entries;
    for (uint8_t i = 0; i < 3; ++i)
        entries.emplace_back(dynamic_array<uint8_t>(size_t(i) + 1, i));
    BuildProgramSlice(entries, slice);
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    for (uint32_t i = 0; i < 3; ++i)
    {
        ASSERT_TRUE(FindProgramEntry(slice, i, data, size));
        EXPECT_EQ(size, i + 1);
        EXPECT_EQ(data[0], i);
    }
    EXPECT_FALSE(FindProgramEntry(slice, 3, data, size));
    EXPECT_FALSE(FindProgramEntry(slice, 0xFFFFFFFFu, data, size));
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(size, 0u);

    struct Row
    {
        const char* what;
        size_t at;
        uint32_t value;
        uint32_t index;
    };
    const Row rows[] = {
        {"a count past the directory", 0, 1000, 3},
        {"an offset past the slice", 4, 0x1000, 0},
        {"a length past the slice", 8, 0x1000, 0},
        {"an offset and length that wrap", 12, 0xFFFFFFF0u, 1},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        dynamic_array<uint8_t> bad = slice;
        std::memcpy(bad.data() + row.at, &row.value, 4);
        if (row.at == 12)
            std::memcpy(bad.data() + 16, &row.value, 4);
        EXPECT_FALSE(FindProgramEntry(bad, row.index, data, size));
    }
    EXPECT_FALSE(FindProgramEntry(dynamic_array<uint8_t>{1, 0}, 0, data, size));
}
} // namespace
