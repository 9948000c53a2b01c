#include "Runtime/File/CacheReaderBase.h"

#include <cstring>

#include "Runtime/File/CacheWriterBase.h"
#include "Runtime/Logging/LogAssert.h"

void* CacheReaderBase::GetAddressOfMemory()
{
    LOG_ERROR("GetAddressOfMemory called on CacheReaderBase which does not support it");
    return nullptr;
}

void* CacheWriterBase::GetAddressOfMemory()
{
    LOG_ERROR("GetAddressOfMemory called on CacheWriterBase which does not support it");
    return nullptr;
}

bool ReadFromCache(CacheReaderBase& cache, void* destination, uint64_t position, uint64_t size)
{
    uint64_t end;
    if (size == 0)
        return true;
    if (__builtin_add_overflow(position, size, &end))
        return false;
    uint64_t blockSize = cache.GetBlockSize();
    uint8_t* out = static_cast<uint8_t*>(destination);
    for (uint64_t block = position / blockSize; block <= (end - 1) / blockSize; ++block)
    {
        uint64_t blockBegin = block * blockSize;
        uint64_t from = position > blockBegin ? position : blockBegin;
        uint64_t to = end < blockBegin + blockSize ? end : blockBegin + blockSize;
        uint8_t* start = nullptr;
        uint8_t* stop = nullptr;
        cache.AcquireBlock(size_t(block), &start, &stop);
        bool whole = uint64_t(stop - start) >= to - blockBegin;
        if (whole)
            memcpy(out + (from - position), start + (from - blockBegin), size_t(to - from));
        cache.ReleaseBlock(size_t(block));
        if (!whole)
            return false;
    }
    return true;
}
