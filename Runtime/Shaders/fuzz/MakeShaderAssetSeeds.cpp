// Writes the seed corpora of the shader fuzz targets. shader_asset_fuzzer:
// the tests' shader description (after its length) followed by its program
// blob, once for each value of the byte-order byte. program_entry_fuzzer:
// the writer's entries of a program with every kind of record, in each
// layout version. Run by hand when a format changes:
//   make_shader_asset_seeds Runtime/Shaders/fuzz/corpus
#include <cstdio>
#include <cstring>
#include <string>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Shaders/PrismelProgramData.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/tests/ShaderTestForms.h"
#include "serialize/tests/SerializeTestUtility.h"
#include "tools/ShaderAssetWriter/ShaderAssetWriter.h"

namespace
{
bool WriteSeed(const std::string& path, const void* head, size_t headSize, const dynamic_array<uint8_t>& bytes)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    if (headSize != 0)
        std::fwrite(head, 1, headSize, file);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    return true;
}

SerializedSubProgram MakeSeedProgram()
{
    SerializedSubProgram s;
    s.m_GpuProgramType = 4;
    s.m_KeywordSet.Enable(ShaderKeywordRegistry::GetOrCreateIndex("SEED_ON"));
    s.m_ProgramCode = dynamic_array<uint8_t>{'v', 'o', 'i', 'd', ' '};
    s.m_Channels.m_Channels.push_back(ShaderBindChannel{0, 13});
    s.m_VectorParams.emplace_back().m_Name = "_Top";
    SerializedConstantBuffer& cb = s.m_ConstantBuffers.emplace_back();
    cb.m_Name = "CB";
    cb.m_Size = 64;
    cb.m_VectorParams.emplace_back().m_Name = "_Color";
    cb.m_MatrixParams.emplace_back().m_Name = "_Matrix";
    SerializedStructParameter& light = cb.m_StructParams.emplace_back();
    light.m_Name = "Light";
    light.m_VectorMembers.emplace_back().m_Name = "position";
    s.m_TextureParams.emplace_back().m_Name = "_MainTex";
    s.m_ConstantBufferBindings.emplace_back().m_Name = "CB";
    s.m_BufferParams.emplace_back().m_Name = "_Buffer";
    s.m_UAVParams.emplace_back().m_Name = "_Out";
    s.m_Samplers.push_back(SerializedSamplerParameter{1, 2});
    return s;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    InitializeMemory();
    SerializedShader form;
    BuildTestForm(form);
    ShaderProgramBlob blob;
    dynamic_array<uint8_t> slice;
    BuildTestBlob(blob, slice);
    dynamic_array<uint8_t> bytes = WriteStream(form);
    const uint32_t length = uint32_t(bytes.size());
    StoredProgramBlob seedBlob{&blob};
    dynamic_array<uint8_t> blobBytes = WriteStream(seedBlob);
    bytes.insert(bytes.end(), blobBytes.begin(), blobBytes.end());
    const std::string root = argv[1];
    int status = 0;
    for (uint8_t first : {0, 1})
    {
        uint8_t head[5] = {first};
        std::memcpy(head + 1, &length, 4);
        if (!WriteSeed(root + "/shader_asset_fuzzer/shader-" + std::to_string(first), head, 5, bytes))
            status = 1;
    }
    const SerializedSubProgram program = MakeSeedProgram();
    const uint32_t versions[] = {Prismel::kProgramDataFirstVersion, Prismel::kProgramDataStructsVersion,
                                 Prismel::kProgramDataMultisampleVersion, Prismel::kProgramDataSamplerVersion};
    for (uint32_t version : versions)
    {
        dynamic_array<uint8_t> entry;
        EncodeSubProgramEntry(program, version, entry);
        if (!WriteSeed(root + "/program_entry_fuzzer/entry-" + std::to_string(version), nullptr, 0, entry))
            status = 1;
    }
    return status;
}
