#pragma once
// The system heap as the allocators reach it. The functions go through a
// replaceable table so tests can make the system refuse.
#include <cstddef>

struct LowLevelAllocatorFunctions
{
    void* (*malloc)(size_t size);
    void* (*realloc)(void* p, size_t size);
    void (*free)(void* p);
    void* (*alignedMalloc)(size_t align, size_t size); // align >= sizeof(void*)
    size_t (*usableSize)(void* p);
    void* (*calloc)(size_t count, size_t size); // the pointer registries' nodes
};

// The system's own functions.
const LowLevelAllocatorFunctions& GetSystemLowLevelAllocatorFunctions();
// Installs a table (null restores the system's); returns the previous one.
const LowLevelAllocatorFunctions* SetLowLevelAllocatorFunctions(const LowLevelAllocatorFunctions* functions);

extern const LowLevelAllocatorFunctions* g_LowLevelAllocatorFunctions;

struct LowLevelAllocator
{
    static void* Malloc(size_t size) { return g_LowLevelAllocatorFunctions->malloc(size); }
    static void* Realloc(void* p, size_t size) { return g_LowLevelAllocatorFunctions->realloc(p, size); }
    static void Free(void* p) { g_LowLevelAllocatorFunctions->free(p); }
    static void* AlignedMalloc(size_t align, size_t size) { return g_LowLevelAllocatorFunctions->alignedMalloc(align, size); }
    static size_t UsableSize(void* p) { return g_LowLevelAllocatorFunctions->usableSize(p); }
};
