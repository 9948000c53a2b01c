#pragma once
// Free-list allocator of equal-sized elements carved from page-sized blocks.
// No locking: an instance belongs to one owner and thread at a time.
#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Containers/dynamic_array.h"

class FixedBlockAllocator
{
public:
    FixedBlockAllocator();
    ~FixedBlockAllocator();
    FixedBlockAllocator(const FixedBlockAllocator&) = delete;
    FixedBlockAllocator& operator=(const FixedBlockAllocator&) = delete;

    // Element sizes below 8 are raised to 8 (a free element holds the link);
    // the block size is rounded up to a multiple of 4096. `flag` and `name`
    // are accepted for the callers' sake and not kept. No block is taken yet.
    void Init(MemLabelId label, int flag, const char* name, uint32_t elementSize, uint32_t blockSize, uint32_t alignment);

    // Null (after logging) when `size` is larger than an element or when a
    // new block cannot be had.
    void* Allocate(size_t size);
    void* Allocate() { return Allocate(m_ElementSize); }
    // Null is ignored; the element is not checked to belong here.
    void Free(void* element);
    // Frees every block; outstanding elements become invalid.
    void Destroy();

    uint32_t GetElementSize() const { return m_ElementSize; }
    uint32_t GetBlockSize() const { return m_BlockSize; }
    uint32_t GetElementsPerBlock() const { return m_ElementsPerBlock; }
    size_t GetBlockCount() const { return m_Blocks.size(); }

private:
    void Grow();

    uint32_t m_ElementSize = 0;
    uint32_t m_BlockSize = 0;
    uint32_t m_ElementsPerBlock = 0;
    dynamic_array<void*> m_Blocks;
    void* m_FreeList = nullptr;
    bool m_CanGrow = false;
    uint32_t m_Alignment = 16;
    MemLabelId m_Label = kMemPoolAlloc;
};
