// Any bytes as a stored shader: a flag byte, a 32-bit length L, L bytes of
// description and then the program blob. The description is read as
// streamed and, by the running layout's type tree, in either byte order (the
// flag byte picks); every slice of the blob is decompressed and every entry
// looked up. Nothing may crash, hang or leak.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <algorithm>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/tests/ShaderTestForms.h"
#include "serialize/ConversionRegistry.h"
#include "serialize/tests/SerializeTestUtility.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InitializeMemory();
    RegisterConversions();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 5)
        return 0;
    LogCapture quiet;
    const bool swap = (data[0] & 1) != 0;
    uint32_t length = 0;
    std::memcpy(&length, data + 1, 4);
    const size_t split = 5 + std::min<size_t>(length, size - 5);
    dynamic_array<uint8_t> bytes;
    bytes.assign(data + 5, data + split);
    dynamic_array<uint8_t> blobBytes;
    blobBytes.assign(data + split, data + size);

    SerializedShader streamed;
    ReadStream(streamed, bytes);

    static TypeTree* tree = [] {
        TypeTree* made = new TypeTree;
        SerializedShader probe;
        MakeTypeTree(probe, "SerializedShader", *made);
        return made;
    }();
    SerializedShader tolerant;
    SafeRead(tolerant, "SerializedShader", *tree, bytes, swap ? TransferOptions::SwapEndianness : 0u);

    ShaderProgramBlob blob;
    StoredProgramBlob stored{&blob};
    if (ReadStream(stored, blobBytes))
    {
        for (uint32_t i = 0; i < 4; ++i)
        {
            dynamic_array<uint8_t> slice;
            DecompressPlatformSlice(blob, i, slice);
            const uint8_t* entry = nullptr;
            uint32_t entrySize = 0;
            for (uint32_t e = 0; e < 8; ++e)
                FindProgramEntry(slice, e, entry, entrySize);
        }
    }
    return 0;
}
