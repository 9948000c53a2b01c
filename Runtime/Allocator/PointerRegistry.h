#pragma once
// Records block addresses so an allocator can answer "is this pointer mine?"
// without reading the memory around it. One bit per 16-byte granule, in a
// four-level radix tree per 4 GiB region (same upper 32 address bits); any
// number of regions. Nodes come from the system heap, are created on demand
// and freed when their last block goes. Not thread-safe: the owner locks.
#include <cstddef>
#include <cstdint>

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
