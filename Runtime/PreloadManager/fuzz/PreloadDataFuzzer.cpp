// Any bytes as the stored data of a preload data object (the first object of
// a shared-assets file), read as a stream and through its own type tree.
// Nothing may crash, hang or leak.
#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/PreloadManager/PreloadData.h"
#include "serialize/tests/SerializeTestUtility.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InitializeMemory();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    LogCapture quiet;
    dynamic_array<uint8_t> bytes;
    bytes.assign(data, data + size);

    PreloadData streamed(kMemDefault, kCreateObjectDefault);
    ReadStream(streamed, bytes);

    PreloadData tolerant(kMemDefault, kCreateObjectDefault);
    TypeTree tree;
    MakeTypeTree(tolerant, "PreloadData", tree);
    SafeRead(tolerant, "PreloadData", tree, bytes);
    return 0;
}
