#pragma once
// The general-purpose allocator behind most labels. Blocks up to 8 KiB with
// the default alignment come from size classes (SmallBlocks.h: per-thread
// free lists, ownership from the span table); the others are system heap
// blocks with a small header (size and alignment padding) recorded in a
// pointer registry. Ownership is exact for any address either way.
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/PointerRegistry.h"
#include "Runtime/Allocator/SmallBlocks.h"

// Padded system block, shared with the heap allocator's large blocks: the
// system block is size + align + 7 bytes; the 8 bytes before the pointer hold
// (size << 1) | padded; when padded, the 32-bit padding length sits just below
// that header and the padding bytes before it are 0xAB.
namespace PaddedBlock
{
constexpr size_t kExtraBytes = 7;
constexpr unsigned char kPadFill = 0xAB;

inline size_t SystemSize(size_t size, size_t align)
{
    return size + align + kExtraBytes;
}
// Lays the header out in a system block; returns the user pointer.
void* Write(void* systemBlock, size_t size, size_t align);
size_t Size(const void* p);
size_t Padding(const void* p);
inline void* SystemBlock(void* p)
{
    return static_cast<char*>(p) - 8 - Padding(p);
}
}

template<typename LowLevel>
class BrumeDefaultAllocator : public BaseAllocator
{
public:
    explicit BrumeDefaultAllocator(const char* name);
    ~BrumeDefaultAllocator() override;

    void* Allocate(size_t size, size_t align) override;
    void* Reallocate(void* p, size_t size, size_t align) override;
    void Deallocate(void* p) override;
    // One registry visit: forgetting the block is the ownership test.
    bool TryDeallocate(void* p) override;
    bool Contains(const void* p) override;
    size_t GetPtrSize(const void* p) override;

    // allocated: bytes requested by live blocks; overhead: 23 per block plus
    // the registry's nodes; reserved: the system blocks' allocated + 23 per
    // block, plus the spans held for small blocks. The peak is kept per
    // registry shard and per thread, and summed (an upper bound).
    size_t GetAllocatedMemorySize() const override;
    size_t GetReservedMemorySize() const override;
    size_t GetPeakAllocatedMemorySize() const override;
    size_t GetAllocatorOverheadSize() const override;
    int32_t GetNumberOfAllocations() const override;

    // Bytes counted per block for its header and bookkeeping.
    static constexpr size_t kBlockOverhead = 23;

    // For the memory manager's entry points: small blocks without the
    // virtual calls.
    SmallBlocks::Pool& GetSmallPool() { return m_Small; }

private:
    static bool IsSmall(size_t size, size_t align)
    {
        return size <= SmallBlocks::kLargestSize && align <= SmallBlocks::kHeaderSize;
    }

    // Counters live in the sharded registry and the threads' heaps: threads
    // never meet on one allocator-wide lock or counter.
    ShardedPointerRegistry m_Registry;
    SmallBlocks::Pool m_Small;
};
