#include "Runtime/Allocator/PointerRegistry.h"

#include <cstdlib>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"

// Levels by address bits: root 25-31 (128 children), second 18-24 (128),
// third 13-17 (32), leaf words 9-12 (16 words) and bits 4-8 (32 bits).
namespace
{
struct Leaf
{
    uint32_t words[16];
    uint32_t count;
};
template<typename Child, int N>
struct Node
{
    Child* children[N];
    uint32_t count;
};
using Third = Node<Leaf, 32>;
using Second = Node<Third, 128>;
}

struct PointerRegistry::Root : Node<Second, 128>
{
};

namespace
{
struct Path
{
    uint32_t root, second, third, word, bit;
};
Path Split(uintptr_t a)
{
    return {static_cast<uint32_t>((a >> 25) & 127), static_cast<uint32_t>((a >> 18) & 127),
            static_cast<uint32_t>((a >> 13) & 31), static_cast<uint32_t>((a >> 9) & 15),
            static_cast<uint32_t>((a >> 4) & 31)};
}

template<typename T>
T* NewNode(size_t& bookkeeping)
{
    T* node = static_cast<T*>(SystemCallocChecked(1, sizeof(T)));
    if (node != nullptr)
        bookkeeping += sizeof(T);
    return node;
}
template<typename T>
void FreeNode(T* node, size_t& bookkeeping)
{
    bookkeeping -= sizeof(T);
    std::free(node);
}
}

PointerRegistry::~PointerRegistry()
{
    for (size_t r = 0; r < m_RegionCount; ++r)
    {
        Root* root = m_Regions[r].root;
        if (root == nullptr)
            continue;
        for (Second* second : root->children)
        {
            if (second == nullptr)
                continue;
            for (Third* third : second->children)
            {
                if (third == nullptr)
                    continue;
                for (Leaf* leaf : third->children)
                    std::free(leaf);
                std::free(third);
            }
            std::free(second);
        }
        std::free(root);
    }
    std::free(m_Regions);
}

PointerRegistry::Region* PointerRegistry::FindRegion(uint32_t high) const
{
    if (m_LastRegion < m_RegionCount && m_Regions[m_LastRegion].high == high)
        return &m_Regions[m_LastRegion];
    for (size_t r = 0; r < m_RegionCount; ++r)
    {
        if (m_Regions[r].high == high)
        {
            m_LastRegion = r;
            return &m_Regions[r];
        }
    }
    return nullptr;
}

PointerRegistry::Region* PointerRegistry::FindOrAddRegion(uint32_t high)
{
    if (Region* region = FindRegion(high))
        return region;
    // Reuse a region whose tree emptied before growing the table.
    for (size_t r = 0; r < m_RegionCount; ++r)
    {
        if (m_Regions[r].root == nullptr)
        {
            m_Regions[r].high = high;
            m_LastRegion = r;
            return &m_Regions[r];
        }
    }
    if (m_RegionCount == m_RegionCapacity)
    {
        size_t capacity = m_RegionCapacity == 0 ? 8 : m_RegionCapacity * 2;
        Region* grown = static_cast<Region*>(std::realloc(m_Regions, capacity * sizeof(Region)));
        if (grown == nullptr)
            return nullptr;
        m_Regions = grown;
        m_RegionCapacity = capacity;
    }
    m_Regions[m_RegionCount] = {high, nullptr};
    m_LastRegion = m_RegionCount;
    return &m_Regions[m_RegionCount++];
}

bool PointerRegistry::Register(const void* p)
{
    uintptr_t a = reinterpret_cast<uintptr_t>(p);
    Region* region = FindOrAddRegion(static_cast<uint32_t>(static_cast<uint64_t>(a) >> 32));
    if (region == nullptr)
        return false;
    Path path = Split(a);

    // Create the missing nodes first so a refusal leaves no half-made path
    // counted (empty new nodes are released again).
    bool newRoot = region->root == nullptr;
    Root* root = newRoot ? NewNode<Root>(m_BookkeepingBytes) : region->root;
    if (root == nullptr)
        return false;
    Second*& second = root->children[path.root];
    bool newSecond = second == nullptr;
    Second* s = newSecond ? NewNode<Second>(m_BookkeepingBytes) : second;
    Third* t = nullptr;
    Leaf* l = nullptr;
    bool newThird = false, newLeaf = false;
    if (s != nullptr)
    {
        newThird = s->children[path.second] == nullptr;
        t = newThird ? NewNode<Third>(m_BookkeepingBytes) : s->children[path.second];
        if (t != nullptr)
        {
            newLeaf = t->children[path.third] == nullptr;
            l = newLeaf ? NewNode<Leaf>(m_BookkeepingBytes) : t->children[path.third];
        }
    }
    if (l == nullptr)
    {
        if (newThird && t != nullptr)
            FreeNode(t, m_BookkeepingBytes);
        if (newSecond && s != nullptr)
            FreeNode(s, m_BookkeepingBytes);
        if (newRoot)
            FreeNode(root, m_BookkeepingBytes);
        return false;
    }
    region->root = root;
    second = s;
    s->children[path.second] = t;
    t->children[path.third] = l;

    uint32_t mask = 1u << path.bit;
    if (l->words[path.word] & mask)
        return true; // already recorded
    l->words[path.word] |= mask;
    ++l->count;
    ++t->count;
    ++s->count;
    ++root->count;
    return true;
}

bool PointerRegistry::Unregister(const void* p)
{
    uintptr_t a = reinterpret_cast<uintptr_t>(p);
    Region* region = FindRegion(static_cast<uint32_t>(static_cast<uint64_t>(a) >> 32));
    if (region == nullptr || region->root == nullptr)
        return false;
    Path path = Split(a);
    Root* root = region->root;
    Second* s = root->children[path.root];
    Third* t = s != nullptr ? s->children[path.second] : nullptr;
    Leaf* l = t != nullptr ? t->children[path.third] : nullptr;
    uint32_t mask = 1u << path.bit;
    if (l == nullptr || (l->words[path.word] & mask) == 0)
        return false;
    l->words[path.word] &= ~mask;
    if (--l->count == 0)
    {
        FreeNode(l, m_BookkeepingBytes);
        t->children[path.third] = nullptr;
    }
    if (--t->count == 0)
    {
        FreeNode(t, m_BookkeepingBytes);
        s->children[path.second] = nullptr;
    }
    if (--s->count == 0)
    {
        FreeNode(s, m_BookkeepingBytes);
        root->children[path.root] = nullptr;
    }
    if (--root->count == 0)
    {
        // The region keeps its key; its entry is reused by the next new one.
        FreeNode(root, m_BookkeepingBytes);
        region->root = nullptr;
    }
    return true;
}

bool PointerRegistry::Contains(const void* p) const
{
    uintptr_t a = reinterpret_cast<uintptr_t>(p);
    const Region* region = FindRegion(static_cast<uint32_t>(static_cast<uint64_t>(a) >> 32));
    if (region == nullptr || region->root == nullptr)
        return false;
    Path path = Split(a);
    const Second* s = region->root->children[path.root];
    const Third* t = s != nullptr ? s->children[path.second] : nullptr;
    const Leaf* l = t != nullptr ? t->children[path.third] : nullptr;
    return l != nullptr && (l->words[path.word] & (1u << path.bit)) != 0;
}

// Counters are written only under the shard's lock; relaxed loads and
// stores keep the unlocked readers well-defined without atomic read-modify-write.
bool ShardedPointerRegistry::Register(const void* p, size_t size)
{
    Shard& shard = ShardOf(p);
    ReadWriteSpinLock::AutoWriteLock lock(shard.lock);
    if (!shard.registry.Register(p))
        return false;
    size_t allocated = shard.allocated.load(std::memory_order_relaxed) + size;
    shard.allocated.store(allocated, std::memory_order_relaxed);
    if (allocated > shard.peak.load(std::memory_order_relaxed))
        shard.peak.store(allocated, std::memory_order_relaxed);
    shard.count.store(shard.count.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    shard.bookkeeping.store(shard.registry.GetBookkeepingBytes(), std::memory_order_relaxed);
    return true;
}

bool ShardedPointerRegistry::Unregister(const void* p, SizeFunction sizeOf)
{
    Shard& shard = ShardOf(p);
    ReadWriteSpinLock::AutoWriteLock lock(shard.lock);
    if (!shard.registry.Unregister(p))
        return false;
    size_t size = sizeOf != nullptr ? sizeOf(p) : 0;
    shard.allocated.store(shard.allocated.load(std::memory_order_relaxed) - size, std::memory_order_relaxed);
    shard.count.store(shard.count.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
    shard.bookkeeping.store(shard.registry.GetBookkeepingBytes(), std::memory_order_relaxed);
    return true;
}

bool ShardedPointerRegistry::Contains(const void* p)
{
    Shard& shard = ShardOf(p);
    ReadWriteSpinLock::AutoWriteLock lock(shard.lock);
    return shard.registry.Contains(p);
}

void ShardedPointerRegistry::Resize(const void* p, size_t oldSize, size_t newSize)
{
    Shard& shard = ShardOf(p);
    ReadWriteSpinLock::AutoWriteLock lock(shard.lock);
    size_t allocated = shard.allocated.load(std::memory_order_relaxed) - oldSize + newSize;
    shard.allocated.store(allocated, std::memory_order_relaxed);
    if (allocated > shard.peak.load(std::memory_order_relaxed))
        shard.peak.store(allocated, std::memory_order_relaxed);
}

size_t ShardedPointerRegistry::Sum(std::atomic<size_t> Shard::*counter) const
{
    size_t total = 0;
    for (const Shard& shard : m_Shards)
        total += (shard.*counter).load(std::memory_order_relaxed);
    return total;
}

size_t ShardedPointerRegistry::GetBookkeepingBytes() const
{
    return Sum(&Shard::bookkeeping);
}

size_t ShardedPointerRegistry::GetAllocatedBytes() const
{
    return Sum(&Shard::allocated);
}

size_t ShardedPointerRegistry::GetPeakAllocatedBytes() const
{
    return Sum(&Shard::peak);
}

int32_t ShardedPointerRegistry::GetCount() const
{
    int32_t total = 0;
    for (const Shard& shard : m_Shards)
        total += shard.count.load(std::memory_order_relaxed);
    return total;
}
