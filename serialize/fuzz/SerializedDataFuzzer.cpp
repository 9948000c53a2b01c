// Any bytes as a stored type tree followed by an object's data: the tree is
// read in the form the first byte picks (blob or recursive, either byte
// order), then the data is read by name through it and, separately, as a
// stream. Nothing may crash, hang or leak.
#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogCapture.h"
#include "serialize/ConversionRegistry.h"
#include "serialize/tests/SerializeTestUtility.h"
#include "serialize/tests/TransferTestClasses.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InitializeMemory();
    RegisterConversions();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const bool swap = (data[0] & 1) != 0;
    const int32_t version = (data[0] & 2) != 0 ? 17 : 11;
    LogCapture quiet;

    TypeTree tree;
    const uint8_t* cursor = data + 1;
    const uint8_t* end = data + size;
    if (tree.ReadFromFile(cursor, end, version, swap))
    {
        dynamic_array<uint8_t> objectBytes;
        objectBytes.assign(cursor, end);
        TestData read;
        SafeRead(read, "TestData", tree, objectBytes, swap ? TransferOptions::SwapEndianness : 0u);
    }

    dynamic_array<uint8_t> stream;
    stream.assign(data + 1, end);
    TestData streamed;
    ReadStream(streamed, stream);
    return 0;
}
