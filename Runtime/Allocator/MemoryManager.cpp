// Provisional entry points over the system heap; the label-routing manager
// replaces them.
#include <cstdlib>
#include <cstring>
#include <malloc.h>

#include "Runtime/Allocator/MemoryMacros.h"

namespace
{
size_t EffectiveAlign(size_t align)
{
    return ((align - 1) | (kDefaultMemoryAlignment - 1)) + 1;
}
}

void* MemoryManagerAllocateWithLabel(size_t size, size_t align, MemLabelId, uint32_t, const char*, int)
{
    size_t a = EffectiveAlign(align);
    if (size == 0)
        size = 1;
    if (size > size_t(-1) - a)
        return nullptr;
    return std::aligned_alloc(a, (size + a - 1) & ~(a - 1));
}

void* MemoryManagerAllocateAligned(size_t size, MemLabelId label, size_t align, const char* file, int line)
{
    return MemoryManagerAllocateWithLabel(size, align, label, 0, file, line);
}

void* MemoryManagerCallocWithLabel(size_t count, size_t size, size_t align, MemLabelId label, uint32_t options, const char* file, int line)
{
    if (size != 0 && count > size_t(-1) / size)
        return nullptr;
    void* p = MemoryManagerAllocateWithLabel(count * size, align, label, options, file, line);
    if (p != nullptr)
        std::memset(p, 0, count * size);
    return p;
}

void* MemoryManagerReallocate(void* ptr, size_t size, size_t align, MemLabelId label, uint32_t options, const char* file, int line)
{
    if (ptr == nullptr)
        return MemoryManagerAllocateWithLabel(size, align, label, options, file, line);
    if (size == 0)
    {
        std::free(ptr);
        return nullptr;
    }
    void* fresh = MemoryManagerAllocateWithLabel(size, align, label, options, file, line);
    if (fresh == nullptr)
        return nullptr;
    size_t old = malloc_usable_size(ptr);
    std::memcpy(fresh, ptr, old < size ? old : size);
    std::free(ptr);
    return fresh;
}

void MemoryManagerFree(void* ptr, MemLabelId)
{
    std::free(ptr);
}

void MemoryManagerFreeNoThrow(void* ptr, MemLabelId label)
{
    MemoryManagerFree(ptr, label);
}

void* SystemCallocChecked(size_t count, size_t size)
{
    if (size != 0 && count > size_t(-1) / size)
        return nullptr;
    return std::calloc(count, size);
}

void* operator new(size_t size, MemLabelId label, size_t align, const char* file, int line) noexcept
{
    return MemoryManagerAllocateWithLabel(size, align, label, 0, file, line);
}

void operator delete(void* ptr, MemLabelId label, size_t, const char*, int) noexcept
{
    MemoryManagerFree(ptr, label);
}
