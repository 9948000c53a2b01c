#include "tools/ShaderAssetWriter/ShaderAssetWriter.h"

#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Shaders/PrismelProgramData.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Utilities/Compression/Compression.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"

void BuildProgramSlice(const dynamic_array<dynamic_array<uint8_t>>& entries, dynamic_array<uint8_t>& slice)
{
    const uint32_t count = uint32_t(entries.size());
    slice.clear();
    slice.resize_initialized(4 + 8 * size_t(count), 0);
    std::memcpy(slice.data(), &count, 4);
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint32_t offset = uint32_t(slice.size());
        const uint32_t length = uint32_t(entries[i].size());
        std::memcpy(slice.data() + 4 + 8 * i, &offset, 4);
        std::memcpy(slice.data() + 8 + 8 * i, &length, 4);
        slice.insert(slice.end(), entries[i].begin(), entries[i].end());
    }
}

bool AddCompressedSlice(ShaderProgramBlob& blob, uint32_t platform, const dynamic_array<uint8_t>& slice)
{
    ICompressor* compressor = CreateCompressor(kCompressionLZ4, kMemTempAlloc);
    if (compressor == nullptr)
        return false;
    dynamic_array<uint8_t> compressed(kMemTempAlloc);
    compressed.resize_uninitialized(compressor->GetMaxCompressedSize(slice.size()));
    uint64_t size = compressed.size();
    const bool ok = compressor->Compress(slice.data(), slice.size(), compressed.data(), &size);
    BRUME_DELETE(compressor, kMemTempAlloc);
    if (!ok)
        return false;
    blob.platforms.push_back(platform);
    blob.offsets.push_back(uint32_t(blob.compressedBlob.size()));
    blob.compressedLengths.push_back(uint32_t(size));
    blob.decompressedLengths.push_back(uint32_t(slice.size()));
    blob.compressedBlob.insert(blob.compressedBlob.end(), compressed.begin(), compressed.begin() + size);
    return true;
}

int32_t AddShaderObject(SerializedFileWriter& file, int64_t pathID, Shader& shader, const ShaderProgramBlob& blob)
{
    shader.SetProgramsForWriting(&blob);
    const int32_t type = file.AddObject(pathID, shader);
    shader.SetProgramsForWriting(nullptr);
    return type;
}

void ProgramEntryWriter::U32(uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        m_Out.push_back(uint8_t(value >> (8 * i)));
}

void ProgramEntryWriter::Bytes(const void* bytes, uint32_t length)
{
    U32(length);
    const uint8_t* first = static_cast<const uint8_t*>(bytes);
    m_Out.insert(m_Out.end(), first, first + length);
    while (m_Out.size() % 4 != 0)
        m_Out.push_back(0);
}

void ProgramEntryWriter::String(const char* text)
{
    Bytes(text, uint32_t(std::strlen(text)));
}

namespace
{
void WriteValues(ProgramEntryWriter& w, const SerializedVectorParameter& v)
{
    w.U32(uint32_t(v.m_Type));
    w.U32(1);
    w.U32(uint32_t(v.m_Dim));
    w.U32(0);
    w.U32(uint32_t(v.m_ArraySize));
    w.U32(uint32_t(v.m_Index));
}

void WriteValues(ProgramEntryWriter& w, const SerializedMatrixParameter& m)
{
    w.U32(uint32_t(m.m_Type));
    w.U32(uint32_t(m.m_RowCount));
    w.U32(4);
    w.U32(1);
    w.U32(uint32_t(m.m_ArraySize));
    w.U32(uint32_t(m.m_Index));
}

void WriteParameters(ProgramEntryWriter& w, const dynamic_array<SerializedVectorParameter>& vectors,
                     const dynamic_array<SerializedMatrixParameter>& matrices)
{
    w.U32(uint32_t(vectors.size() + matrices.size()));
    for (const SerializedVectorParameter& v : vectors)
    {
        w.String(v.m_Name.c_str());
        WriteValues(w, v);
    }
    for (const SerializedMatrixParameter& m : matrices)
    {
        w.String(m.m_Name.c_str());
        WriteValues(w, m);
    }
}

void WriteBinding(ProgramEntryWriter& w, const char* name, uint32_t kind, int32_t x, int32_t y)
{
    w.String(name);
    w.U32(kind);
    w.U32(uint32_t(x));
    w.U32(uint32_t(y));
}
} // namespace

void EncodeSubProgramEntry(const SerializedSubProgram& sub, uint32_t version, dynamic_array<uint8_t>& entry)
{
    entry.clear();
    ProgramEntryWriter w(entry);
    w.U32(version);
    w.U32(uint32_t(sub.m_GpuProgramType));
    for (int i = 0; i < 4; ++i)
        w.U32(0);
    w.U32(uint32_t(sub.m_KeywordSet.Count()));
    sub.m_KeywordSet.ForEach([&w](int index) { w.String(ShaderKeywordRegistry::GetName(index)); });
    w.Bytes(sub.m_ProgramCode.data(), uint32_t(sub.m_ProgramCode.size()));
    w.U32(uint32_t(sub.m_Channels.m_SourceMap));
    w.U32(uint32_t(sub.m_Channels.m_Channels.size()));
    for (const ShaderBindChannel& c : sub.m_Channels.m_Channels)
    {
        w.U32(uint32_t(c.source));
        w.U32(uint32_t(c.target));
    }

    const bool structs = version >= Prismel::kProgramDataStructsVersion;
    w.U32(uint32_t(sub.m_ConstantBuffers.size() + 1));
    w.String("");
    w.U32(0);
    WriteParameters(w, sub.m_VectorParams, sub.m_MatrixParams);
    if (structs)
        w.U32(0);
    for (const SerializedConstantBuffer& cb : sub.m_ConstantBuffers)
    {
        w.String(cb.m_Name.c_str());
        w.U32(uint32_t(cb.m_Size));
        WriteParameters(w, cb.m_VectorParams, cb.m_MatrixParams);
        if (!structs)
            continue;
        w.U32(uint32_t(cb.m_StructParams.size()));
        for (const SerializedStructParameter& s : cb.m_StructParams)
        {
            w.String(s.m_Name.c_str());
            w.U32(uint32_t(s.m_Index));
            w.U32(uint32_t(s.m_ArraySize));
            w.U32(uint32_t(s.m_StructSize));
            WriteParameters(w, s.m_VectorMembers, s.m_MatrixMembers);
        }
    }

    w.U32(uint32_t(sub.m_TextureParams.size() + sub.m_ConstantBufferBindings.size() + sub.m_BufferParams.size() +
                   sub.m_UAVParams.size() + sub.m_Samplers.size()));
    for (const SerializedTextureParameter& t : sub.m_TextureParams)
    {
        if (version >= Prismel::kProgramDataSamplerVersion)
        {
            WriteBinding(w, t.m_Name.c_str(), 0, t.m_Index, t.m_SamplerIndex);
            w.U32((uint32_t(t.m_Dim) & 0x7F) << 1 | (t.m_MultiSampled ? 1u : 0u));
        }
        else
        {
            WriteBinding(w, t.m_Name.c_str(), 0, t.m_Index, t.m_Dim);
            if (version >= Prismel::kProgramDataMultisampleVersion)
                w.U32(t.m_MultiSampled ? 1u : 0u);
        }
    }
    for (const SerializedBufferBinding& b : sub.m_ConstantBufferBindings)
        WriteBinding(w, b.m_Name.c_str(), 1, b.m_Index, 0);
    for (const SerializedBufferBinding& b : sub.m_BufferParams)
        WriteBinding(w, b.m_Name.c_str(), 2, b.m_Index, 0);
    for (const SerializedUAVParameter& u : sub.m_UAVParams)
        WriteBinding(w, u.m_Name.c_str(), 3, u.m_Index, u.m_OriginalIndex);
    for (const SerializedSamplerParameter& s : sub.m_Samplers)
        WriteBinding(w, "", 4, s.bindPoint, int32_t(s.sampler));
}
