#include "tools/ShaderAssetWriter/ShaderAssetWriter.h"

#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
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
