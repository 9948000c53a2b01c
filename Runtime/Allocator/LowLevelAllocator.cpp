#include "Runtime/Allocator/LowLevelAllocator.h"

#include <cstdlib>
#include <malloc.h>

namespace
{
void* SystemMalloc(size_t size)
{
    return malloc(size);
}
void* SystemRealloc(void* p, size_t size)
{
    return realloc(p, size);
}
void SystemFree(void* p)
{
    free(p);
}
size_t SystemUsableSize(void* p)
{
    return malloc_usable_size(p);
}
void* SystemCalloc(size_t count, size_t size)
{
    return calloc(count, size);
}
void* SystemAlignedMalloc(size_t align, size_t size)
{
    void* p = nullptr;
    return posix_memalign(&p, align, size) == 0 ? p : nullptr;
}

const LowLevelAllocatorFunctions kSystemFunctions = {
    &SystemMalloc, &SystemRealloc, &SystemFree, &SystemAlignedMalloc, &SystemUsableSize, &SystemCalloc,
};
}

const LowLevelAllocatorFunctions* g_LowLevelAllocatorFunctions = &kSystemFunctions;

const LowLevelAllocatorFunctions& GetSystemLowLevelAllocatorFunctions()
{
    return kSystemFunctions;
}

const LowLevelAllocatorFunctions* SetLowLevelAllocatorFunctions(const LowLevelAllocatorFunctions* functions)
{
    const LowLevelAllocatorFunctions* previous = g_LowLevelAllocatorFunctions;
    g_LowLevelAllocatorFunctions = functions != nullptr ? functions : &kSystemFunctions;
    return previous;
}
