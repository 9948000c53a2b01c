#include "Modules/JSONSerialize/JsonTempAllocator.h"

#include "Runtime/Allocator/MemoryMacros.h"

namespace
{
constexpr size_t kJsonBlockAlignment = 16;
}

void* JsonTempAllocator::Malloc(size_t size)
{
    if (size == 0)
        return nullptr;
    return BRUME_MALLOC_ALIGNED(kMemTempAlloc, size, kJsonBlockAlignment);
}

void* JsonTempAllocator::Realloc(void* originalPtr, size_t /*originalSize*/, size_t newSize)
{
    if (newSize == 0)
    {
        Free(originalPtr);
        return nullptr;
    }
    return BRUME_REALLOC_ALIGNED(kMemTempAlloc, originalPtr, newSize, kJsonBlockAlignment);
}

void JsonTempAllocator::Free(void* ptr)
{
    BRUME_FREE(kMemTempAlloc, ptr);
}
