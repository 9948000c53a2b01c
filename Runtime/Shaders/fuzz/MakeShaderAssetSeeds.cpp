// Writes the seed corpus of shader_asset_fuzzer: the tests' shader
// description (after its length) followed by its program blob, once for each
// value of the byte-order byte. Run by hand when the format changes:
//   make_shader_asset_seeds Runtime/Shaders/fuzz/corpus/shader_asset_fuzzer
#include <cstdio>
#include <string>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Shaders/tests/ShaderTestForms.h"
#include "serialize/tests/SerializeTestUtility.h"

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
    int status = 0;
    for (uint8_t first : {0, 1})
    {
        const std::string path = std::string(argv[1]) + "/shader-" + std::to_string(first);
        FILE* file = std::fopen(path.c_str(), "wb");
        if (file == nullptr)
        {
            status = 1;
            continue;
        }
        std::fwrite(&first, 1, 1, file);
        std::fwrite(&length, 4, 1, file);
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
    return status;
}
