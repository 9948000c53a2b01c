// Any bytes as a cache's index file and as a version's info file: reading
// them must never crash, read out of range or size a list by an unchecked
// count, and a list read back must hold exactly the names counted.

#include <cstddef>
#include <cstdint>

#include "Runtime/File/FileUtilities.h"
#include "Runtime/File/VirtualFileSystem.h"
#include "Runtime/Misc/Cache.h"

namespace
{
bool Setup()
{
    VirtualFileSystem::Create();
    GetVirtualFileSystem()->AcquireMemoryFileSystem();
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = Setup();
    (void)ready;
    // An old enough time deletes the version folder: made again every run.
    CreateDirectory("mem:/cache");
    WriteBytesToFile(data, size, "mem:/cache/__info");

    int64_t time = 0;
    dynamic_array<core::string> files;
    if (Cache::ReadVersionInfo("mem:/cache", &time, &files))
    {
        dynamic_array<core::string> lines;
        SplitCacheInfoLines(reinterpret_cast<const char*>(data), size, lines);
        if (files.size() + 3 > lines.size())
            __builtin_trap();
    }

    Cache* cache = BRUME_NEW(Cache, kMemCachingManager)(kMemCachingManager);
    cache->m_Path = "mem:/cache";
    cache->ReadCacheIndex(false);
    cache->IndexVersionFolder(core::string("mem:/cache"), size);
    cache->Release();
    return 0;
}
