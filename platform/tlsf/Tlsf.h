#pragma once
// A two-level segregated-fit allocator over one caller-supplied memory pool:
// constant-time allocation and free, immediate coalescing. The heap allocator
// of the memory manager keeps one per pool. Not thread-safe: callers lock.
#include <cstddef>

namespace tlsf
{
struct Control;

// Places the allocator's control block and one pool inside [memory,
// memory + bytes). Null when the region is too small or too large (4 GiB).
Control* Create(void* memory, size_t bytes);
// Nothing to release: everything lives in the caller's region.
void Destroy(Control* control);

// Null when the pool has no room. `alignment` is a power of two.
void* AllocateAligned(Control* control, size_t alignment, size_t size);
void Free(Control* control, void* ptr);
// Resizes in place when the neighbouring space allows, else moves the block
// within the pool. Null (the old block untouched) when neither works.
void* ReallocateAligned(Control* control, void* ptr, size_t alignment, size_t size);

// Usable bytes of a block handed out by this allocator.
size_t BlockSize(const void* ptr);

// Verifies the free lists and bitmaps; false on any inconsistency.
bool Check(Control* control);
// Calls `visit` for every physical block of the pool, in address order.
using WalkCallback = void (*)(void* ptr, size_t size, bool used, void* user);
void WalkPool(Control* control, WalkCallback visit, void* user);

// Bookkeeping bytes taken by Create before the first block.
size_t ControlSize();
}
