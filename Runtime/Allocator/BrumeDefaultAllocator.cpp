#include "Runtime/Allocator/BrumeDefaultAllocator.h"

#include <cstdint>
#include <cstring>

#include "Runtime/Allocator/LowLevelAllocator.h"

namespace PaddedBlock
{
void* Write(void* systemBlock, size_t size, size_t align)
{
    uintptr_t base = reinterpret_cast<uintptr_t>(systemBlock);
    size_t pad = (align - 1) & (0 - (base + 8));
    unsigned char* header = reinterpret_cast<unsigned char*>(base + pad);
    uint64_t word = (static_cast<uint64_t>(size) << 1) | (pad > 0 ? 1u : 0u);
    std::memcpy(header, &word, sizeof(word));
    if (pad > 0)
    {
        std::memset(systemBlock, kPadFill, pad - 4);
        uint32_t pad32 = static_cast<uint32_t>(pad);
        std::memcpy(header - 4, &pad32, sizeof(pad32));
    }
    return header + 8;
}

size_t Size(const void* p)
{
    uint64_t word;
    std::memcpy(&word, static_cast<const char*>(p) - 8, sizeof(word));
    return static_cast<size_t>(word >> 1);
}

size_t Padding(const void* p)
{
    uint64_t word;
    std::memcpy(&word, static_cast<const char*>(p) - 8, sizeof(word));
    if ((word & 1) == 0)
        return 0;
    uint32_t pad;
    std::memcpy(&pad, static_cast<const char*>(p) - 12, sizeof(pad));
    return pad;
}
}

template<typename LowLevel>
BrumeDefaultAllocator<LowLevel>::BrumeDefaultAllocator(const char* name)
    : BaseAllocator(name), m_Small(GetAllocatorIdentifier())
{
}

template<typename LowLevel>
BrumeDefaultAllocator<LowLevel>::~BrumeDefaultAllocator() = default;

template<typename LowLevel>
size_t BrumeDefaultAllocator<LowLevel>::GetAllocatedMemorySize() const
{
    return m_Registry.GetAllocatedBytes() + m_Small.GetAllocatedBytes();
}

template<typename LowLevel>
size_t BrumeDefaultAllocator<LowLevel>::GetPeakAllocatedMemorySize() const
{
    return m_Registry.GetPeakAllocatedBytes() + m_Small.GetPeakAllocatedBytes();
}

template<typename LowLevel>
int32_t BrumeDefaultAllocator<LowLevel>::GetNumberOfAllocations() const
{
    return m_Registry.GetCount() + m_Small.GetCount();
}

template<typename LowLevel>
size_t BrumeDefaultAllocator<LowLevel>::GetReservedMemorySize() const
{
    return m_Registry.GetAllocatedBytes() + static_cast<size_t>(m_Registry.GetCount()) * kBlockOverhead +
           m_Small.GetSpanBytes();
}

template<typename LowLevel>
size_t BrumeDefaultAllocator<LowLevel>::GetAllocatorOverheadSize() const
{
    return static_cast<size_t>(GetNumberOfAllocations()) * kBlockOverhead + m_Registry.GetBookkeepingBytes();
}

template<typename LowLevel>
void* BrumeDefaultAllocator<LowLevel>::Allocate(size_t size, size_t align)
{
    // Without a small block (no address range, or out of memory) the system
    // may still have one.
    if (IsSmall(size, align))
        if (void* p = m_Small.Allocate(size))
            return p;
    void* block = LowLevel::Malloc(PaddedBlock::SystemSize(size, align));
    if (block == nullptr)
        return nullptr;
    void* p = PaddedBlock::Write(block, size, align);
    if (!m_Registry.Register(p, size))
    {
        LowLevel::Free(block);
        return nullptr;
    }
    return p;
}

template<typename LowLevel>
void BrumeDefaultAllocator<LowLevel>::Deallocate(void* p)
{
    if (p == nullptr)
        return;
    if (SmallBlocks::InRange(p))
    {
        m_Small.Deallocate(p);
        return;
    }
    void* block = PaddedBlock::SystemBlock(p);
    m_Registry.Unregister(p, &PaddedBlock::Size);
    LowLevel::Free(block);
}

template<typename LowLevel>
bool BrumeDefaultAllocator<LowLevel>::TryDeallocate(void* p)
{
    if (SmallBlocks::InRange(p))
        return m_Small.TryDeallocate(p);
    if (p == nullptr || !m_Registry.Unregister(p, &PaddedBlock::Size))
        return false;
    LowLevel::Free(PaddedBlock::SystemBlock(p));
    return true;
}

template<typename LowLevel>
void* BrumeDefaultAllocator<LowLevel>::Reallocate(void* p, size_t size, size_t align)
{
    if (p == nullptr)
        return Allocate(size, align);
    if (SmallBlocks::InRange(p))
    {
        // Resized in its slot while it keeps at least half of it.
        if (align > SmallBlocks::kHeaderSize)
            return ReallocateByCopy(p, size, align);
        const size_t old = PaddedBlock::Size(p);
        void* resized = KeepInPlaceOrCopy(p, size, align, size, SmallBlocks::Pool::UsableSize(p));
        if (resized == p)
            m_Small.Resized(p, old, size);
        return resized;
    }
    size_t oldPad = PaddedBlock::Padding(p);
    void* block = static_cast<char*>(p) - 8 - oldPad;
    size_t newPad = (align - 1) & (0 - (reinterpret_cast<uintptr_t>(block) + 8));
    if (newPad != oldPad)
        return ReallocateByCopy(p, size, align);
    size_t needed = oldPad + 8 + size;
    if (needed < size)
        return nullptr; // no block holds it
    void* resized = KeepInPlaceOrCopy(p, size, align, needed, LowLevel::UsableSize(block));
    if (resized == p)
    {
        m_Registry.Resize(p, PaddedBlock::Size(p), size);
        PaddedBlock::Write(block, size, align);
    }
    return resized;
}

template<typename LowLevel>
bool BrumeDefaultAllocator<LowLevel>::Contains(const void* p)
{
    return SmallBlocks::InRange(p) ? m_Small.Contains(p) : m_Registry.Contains(p);
}

template<typename LowLevel>
size_t BrumeDefaultAllocator<LowLevel>::GetPtrSize(const void* p)
{
    return PaddedBlock::Size(p);
}

template class BrumeDefaultAllocator<LowLevelAllocator>;
