#pragma once
// Records block addresses so an allocator can answer "is this pointer mine?"
// without reading the memory around it. One bit per 16-byte granule, in a
// four-level radix tree per 4 GiB region (same upper 32 address bits); any
// number of regions. Nodes come from the system heap, are created on demand
// and freed when their last block goes. Not thread-safe: the owner locks.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Runtime/Threads/ReadWriteSpinLock.h"

class PointerRegistry
{
public:
    PointerRegistry() = default;
    ~PointerRegistry();
    PointerRegistry(const PointerRegistry&) = delete;
    PointerRegistry& operator=(const PointerRegistry&) = delete;

    // False when the system refused memory for a node (nothing recorded).
    bool Register(const void* p);
    // False when p was not recorded.
    bool Unregister(const void* p);
    bool Contains(const void* p) const;

    // Bytes of tree nodes currently held (the small window table aside).
    size_t GetBookkeepingBytes() const { return m_BookkeepingBytes; }
    size_t GetRegionCount() const { return m_RegionCount; }

    struct Root;

private:
    struct Region
    {
        uint32_t high;
        Root* root;
    };
    Region* FindRegion(uint32_t high) const;
    Region* FindOrAddRegion(uint32_t high);

    Region* m_Regions = nullptr;
    size_t m_RegionCount = 0;
    size_t m_RegionCapacity = 0;
    mutable size_t m_LastRegion = 0;
    size_t m_BookkeepingBytes = 0;
};

// A PointerRegistry split by address into independently locked shards, so
// threads allocating in different heap regions rarely meet on one lock. Each
// shard also keeps the statistics of its blocks (written under its lock, so
// threads never share a counter). Thread-safe. The shard locks spin: a
// section is short, and taking and releasing such a lock costs one atomic
// read-modify-write where a semaphore-backed lock costs two, on every
// allocation and every free.
class ShardedPointerRegistry
{
public:
    static constexpr int kShards = 16;
    using SizeFunction = size_t (*)(const void* p);

    bool Register(const void* p, size_t size);
    // `sizeOf` (may be null: sizes not counted) is only called for a pointer
    // found in the registry, so it may read the block's own header.
    bool Unregister(const void* p, SizeFunction sizeOf);
    bool Contains(const void* p);
    // A recorded block changed size where it is.
    void Resize(const void* p, size_t oldSize, size_t newSize);

    size_t GetBookkeepingBytes() const;
    size_t GetAllocatedBytes() const;
    // Sum of the shards' peaks: an upper bound of the true peak.
    size_t GetPeakAllocatedBytes() const;
    int32_t GetCount() const;

private:
    struct alignas(64) Shard
    {
        ReadWriteSpinLock lock; // taken exclusively
        PointerRegistry registry;
        std::atomic<size_t> allocated{0};
        std::atomic<size_t> peak{0};
        std::atomic<size_t> bookkeeping{0};
        std::atomic<int32_t> count{0};
    };
    // One counter summed over the shards.
    size_t Sum(std::atomic<size_t> Shard::*counter) const;
    Shard& ShardOf(const void* p)
    {
        // Blocks of one 64 KiB span share tree nodes; bits 26 and up tell the
        // per-thread heap arenas apart.
        uintptr_t a = reinterpret_cast<uintptr_t>(p);
        return m_Shards[((a >> 16) ^ (a >> 26)) & (kShards - 1)];
    }

    Shard m_Shards[kShards];
};
