#pragma once
// Labelled allocation: the entry points of the memory manager and the macros
// engine code uses. Light on purpose: nearly every file includes it.
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Allocator/StackAllocator.h"

// Options word passed with every allocation.
enum AllocateOptions : uint32_t
{
    kAllocateOptionNone = 0,
    kAllocateOptionReturnNullIfOutOfMemory = 1 << 0, // no out-of-memory report, just null
};

// Every block is at least this aligned, whatever the caller asks for.
constexpr size_t kDefaultMemoryAlignment = 16;

// Null on failure; without kAllocateOptionReturnNullIfOutOfMemory the failure
// is reported (log entry) first. `file`/`line` only feed that report.
inline void* MemoryManagerAllocateWithLabel(size_t size, size_t align, MemLabelId label, uint32_t options, const char* file, int line);
void* MemoryManagerAllocateAligned(size_t size, MemLabelId label, size_t align, const char* file, int line);
// count x size bytes, zero-filled; an overflowing product fails as out of memory.
void* MemoryManagerCallocWithLabel(size_t count, size_t size, size_t align, MemLabelId label, uint32_t options, const char* file, int line);
// A failed reallocation returns null and leaves `ptr` valid. Size 0 frees.
void* MemoryManagerReallocate(void* ptr, size_t size, size_t align, MemLabelId label, uint32_t options, const char* file, int line);
// Null is ignored. Temporary labels (0-4) must be the label the block was
// allocated with; for other labels a wrong one only costs an ownership search.
inline void MemoryManagerFree(void* ptr, MemLabelId label);
void MemoryManagerFreeNoThrow(void* ptr, MemLabelId label);
// What the two inline entry points above do past the temporary label's
// common case (a block on the calling thread's stack).
void* MemoryManagerAllocateNotOnStack(size_t size, size_t align, MemLabelId label, uint32_t options, const char* file, int line);
void MemoryManagerFreeNotOnStack(void* ptr, MemLabelId label);

inline void* MemoryManagerAllocateWithLabel(size_t size, size_t align, MemLabelId label, uint32_t options, const char* file, int line)
{
    if (label.identifier == kMemTempAllocId)
        if (StackAllocator* stack = StackAllocator::CurrentOnThread())
            if (void* p = stack->AllocateInBlock(size != 0 ? size : 1, ((align - 1) | (kDefaultMemoryAlignment - 1)) + 1))
                return p;
    return MemoryManagerAllocateNotOnStack(size, align, label, options, file, line);
}

inline void MemoryManagerFree(void* ptr, MemLabelId label)
{
    if (label.identifier == kMemTempAllocId)
        if (StackAllocator* stack = StackAllocator::CurrentOnThread())
            if (stack->DeallocateInBlock(ptr))
                return;
    MemoryManagerFreeNotOnStack(ptr, label);
}

// Zero-filled system heap memory for allocator bookkeeping; null on overflow.
void* SystemCallocChecked(size_t count, size_t size);

#define BRUME_MALLOC(label, size) \
    MemoryManagerAllocateWithLabel((size), kDefaultMemoryAlignment, (label), kAllocateOptionNone, __FILE__, __LINE__)
#define BRUME_MALLOC_ALIGNED(label, size, align) \
    MemoryManagerAllocateWithLabel((size), (align), (label), kAllocateOptionNone, __FILE__, __LINE__)
// Returns null quietly when out of memory (for callers that have a fallback).
#define BRUME_MALLOC_NULL(label, size, align) \
    MemoryManagerAllocateWithLabel((size), (align), (label), kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__)
#define BRUME_CALLOC(label, count, size) \
    MemoryManagerCallocWithLabel((count), (size), kDefaultMemoryAlignment, (label), kAllocateOptionNone, __FILE__, __LINE__)
#define BRUME_REALLOC(label, ptr, size) \
    MemoryManagerReallocate((ptr), (size), kDefaultMemoryAlignment, (label), kAllocateOptionNone, __FILE__, __LINE__)
#define BRUME_REALLOC_ALIGNED(label, ptr, size, align) \
    MemoryManagerReallocate((ptr), (size), (align), (label), kAllocateOptionNone, __FILE__, __LINE__)
#define BRUME_FREE(label, ptr) MemoryManagerFree((ptr), (label))

// Object construction under a label:
//   Foo* foo = BRUME_NEW(Foo, kMemDefault)(arg1, arg2);
//   BRUME_DELETE(foo, kMemDefault);
// The allocation function is non-throwing, so an out-of-memory failure yields
// null (after the report) and no constructor runs.
void* operator new(size_t size, MemLabelId label, size_t align, const char* file, int line) noexcept;
// Only reached when a constructor started by BRUME_NEW throws.
void operator delete(void* ptr, MemLabelId label, size_t align, const char* file, int line) noexcept;

#define BRUME_NEW(T, label) new ((label), alignof(T), __FILE__, __LINE__) T
#define BRUME_NEW_ALIGNED(T, label, align) new ((label), (align), __FILE__, __LINE__) T
#define BRUME_DELETE(ptr, label) BrumeDeleteWithLabel((ptr), (label))

template<typename T>
inline void BrumeDeleteWithLabel(T* ptr, MemLabelId label)
{
    if (ptr == nullptr)
        return;
    // A base-class pointer may not be the start of the block.
    void* block;
    if constexpr (std::is_polymorphic_v<T>)
        block = const_cast<void*>(dynamic_cast<const volatile void*>(ptr));
    else
        block = const_cast<void*>(static_cast<const volatile void*>(ptr));
    ptr->~T();
    MemoryManagerFree(block, label);
}
