#pragma once
// The interface every allocator of the memory manager implements, with the
// statistics the out-of-memory report prints.
#include <cstddef>
#include <cstdint>

class BaseAllocator
{
public:
    explicit BaseAllocator(const char* name);
    virtual ~BaseAllocator();
    BaseAllocator(const BaseAllocator&) = delete;
    BaseAllocator& operator=(const BaseAllocator&) = delete;

    // Null when out of memory; `align` is a power of two.
    virtual void* Allocate(size_t size, size_t align) = 0;
    // Null on failure, the old block staying valid.
    virtual void* Reallocate(void* p, size_t size, size_t align) = 0;
    virtual void Deallocate(void* p) = 0;
    // Frees the block when it is this allocator's; answers whether it was.
    virtual bool TryDeallocate(void* p);
    virtual bool Contains(const void* p) = 0;
    virtual size_t GetPtrSize(const void* p) = 0;
    // Whether the allocator serves the calling thread.
    virtual bool IsAssigned() const { return true; }
    virtual bool CheckIntegrity() { return true; }

    virtual size_t GetAllocatedMemorySize() const { return m_AllocatedBytes; }
    virtual size_t GetReservedMemorySize() const { return m_ReservedBytes; }
    virtual size_t GetPeakAllocatedMemorySize() const { return m_PeakAllocatedBytes; }
    virtual size_t GetAllocatorOverheadSize() const { return m_OverheadBytes; }
    virtual int32_t GetNumberOfAllocations() const { return m_NumAllocations; }

    // Binds a per-thread allocator to the calling thread (the TLS router).
    virtual void ThreadInitialize(BaseAllocator* allocator);
    virtual void ThreadCleanup() {}
    virtual void FrameMaintenance(bool cleanup);

    const char* GetName() const { return m_Name; }
    uint32_t GetAllocatorIdentifier() const { return m_AllocatorIdentifier; }

protected:
    // A fresh block of this allocator receiving the old one's bytes (as many
    // as fit), then the old block freed. Null, the old block kept, when the
    // allocation fails; a null p just allocates.
    void* ReallocateByCopy(void* p, size_t size, size_t align);
    // Resizing without letting the system move a block (the moved address
    // could not always be recorded before the old block is gone): p itself
    // when `needed` bytes fit the block's `usable` ones, and the caller then
    // resizes it in place; otherwise ReallocateByCopy's answer. A much
    // smaller size is copied into a smaller block when one can be had.
    void* KeepInPlaceOrCopy(void* p, size_t size, size_t align, size_t needed, size_t usable);

    // Statistics helpers; callers hold whatever lock guards them.
    void AddAllocation(size_t allocated, size_t overhead, size_t reserved)
    {
        m_AllocatedBytes += allocated;
        m_OverheadBytes += overhead;
        m_ReservedBytes += reserved;
        ++m_NumAllocations;
        if (m_AllocatedBytes > m_PeakAllocatedBytes)
            m_PeakAllocatedBytes = m_AllocatedBytes;
    }
    void RemoveAllocation(size_t allocated, size_t overhead, size_t reserved)
    {
        m_AllocatedBytes -= allocated;
        m_OverheadBytes -= overhead;
        m_ReservedBytes -= reserved;
        --m_NumAllocations;
    }
    void UpdatePeak()
    {
        if (m_AllocatedBytes > m_PeakAllocatedBytes)
            m_PeakAllocatedBytes = m_AllocatedBytes;
    }

    const char* m_Name;
    uint32_t m_AllocatorIdentifier;
    int32_t m_NumAllocations = 0;
    size_t m_AllocatedBytes = 0;
    size_t m_ReservedBytes = 0;
    size_t m_PeakAllocatedBytes = 0;
    size_t m_OverheadBytes = 0;
};
