// Archive header, block table and directory parsing on arbitrary bytes: every
// kind of signature, the legacy directory of a stream, and the block lookup
// over what was accepted.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/File/Archive/ArchiveStorageFormat.h"
#include "Runtime/Logging/LogSystem.h"

namespace
{
// Unknown codecs are logged; keep the console for the fuzzer's own output.
bool Quiet(LogType, const char*, va_list)
{
    return false;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InitializeMemory();
    SetLogPrintHook(Quiet);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ArchiveMemoryInput input(data, size);
    ArchiveLayout header;
    ReadArchiveHeaderFields(input, 0, header);

    ArchiveLayout layout;
    if (ReadArchiveLayout(input, 0, kMemFile, layout) == kArchiveReadSuccess)
    {
        const uint64_t total = layout.GetUncompressedSize();
        for (const ArchiveNode& node : layout.nodes)
        {
            // Accepted nodes lie inside the data.
            if (node.offset > total || node.size > total - node.offset)
                abort();
            layout.FindBlock(node.offset);
        }
        layout.FindBlock(total);
        if (layout.largestBlockEstimate > kArchiveMaxBlockSize)
            abort();
    }

    dynamic_array<ArchiveNode> nodes(kMemFile);
    ParseLegacyDirectory(data, size, size, nodes);
    return 0;
}
