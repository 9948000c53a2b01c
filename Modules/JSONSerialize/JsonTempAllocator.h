#pragma once
// The allocator RapidJSON's documents, parsers and writers of the JSON
// transfers run on: 16-byte-aligned blocks of the temporary label, each freed
// on its own (no pool), so a document gives its memory back value by value.
#include <cstddef>

class JsonTempAllocator
{
public:
    // RapidJSON frees values one by one only when this is set.
    static const bool kNeedFree = true;

    // Null for size 0.
    void* Malloc(size_t size);
    // Size 0 frees and returns null; `originalSize` is not needed.
    void* Realloc(void* originalPtr, size_t originalSize, size_t newSize);
    static void Free(void* ptr);
};
