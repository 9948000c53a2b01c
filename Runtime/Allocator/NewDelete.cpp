// The process-wide operator new and delete: every form goes through label 9
// (NewDelete). Linked into every executable by brume_executable.
#include <cstddef>
#include <new>

#include "Runtime/Allocator/MemoryManager.h"

namespace
{
void* NewWithLabel(size_t size, size_t align, const char* file)
{
    return MemoryManager::Get().Allocate(size, align < 16 ? 16 : align, kMemNewDelete, kAllocateOptionNone, file, 0);
}
// The manager has already written the out-of-memory report.
void* NewOrThrow(size_t size, size_t align, const char* file)
{
    if (size == 0)
        size = 4;
    void* p = NewWithLabel(size, align, file);
    if (p == nullptr)
        throw std::bad_alloc();
    return p;
}
void DeleteWithLabel(void* p)
{
    MemoryManagerFree(p, kMemNewDelete);
}
}

void* operator new(size_t size)
{
    return NewOrThrow(size, 16, "Overloaded New");
}
void* operator new[](size_t size)
{
    return NewOrThrow(size, 16, "Overloaded New[]");
}
void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    return NewWithLabel(size, 16, "Overloaded New");
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
    return NewWithLabel(size, 16, "Overloaded New[]");
}
void* operator new(size_t size, std::align_val_t align)
{
    return NewOrThrow(size, static_cast<size_t>(align), "Overloaded New");
}
void* operator new[](size_t size, std::align_val_t align)
{
    return NewOrThrow(size, static_cast<size_t>(align), "Overloaded New[]");
}
void* operator new(size_t size, std::align_val_t align, const std::nothrow_t&) noexcept
{
    return NewWithLabel(size, static_cast<size_t>(align), "Overloaded New");
}
void* operator new[](size_t size, std::align_val_t align, const std::nothrow_t&) noexcept
{
    return NewWithLabel(size, static_cast<size_t>(align), "Overloaded New[]");
}

void operator delete(void* p) noexcept
{
    DeleteWithLabel(p);
}
void operator delete[](void* p) noexcept
{
    DeleteWithLabel(p);
}
void operator delete(void* p, size_t) noexcept
{
    DeleteWithLabel(p);
}
void operator delete[](void* p, size_t) noexcept
{
    DeleteWithLabel(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    DeleteWithLabel(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    DeleteWithLabel(p);
}
void operator delete(void* p, std::align_val_t) noexcept
{
    DeleteWithLabel(p);
}
void operator delete[](void* p, std::align_val_t) noexcept
{
    DeleteWithLabel(p);
}
void operator delete(void* p, size_t, std::align_val_t) noexcept
{
    DeleteWithLabel(p);
}
void operator delete[](void* p, size_t, std::align_val_t) noexcept
{
    DeleteWithLabel(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept
{
    DeleteWithLabel(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept
{
    DeleteWithLabel(p);
}
