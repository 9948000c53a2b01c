#include "Runtime/Allocator/DebugAllocator.h"

#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

namespace
{
// 16 bytes just before the pointer.
struct DebugHeader
{
    uint64_t size;
    uint16_t offset;     // from the mapping start to the pointer
    uint16_t extraBytes; // mapping length - size
    uint32_t magic;
};
static_assert(sizeof(DebugHeader) == 16, "debug header is 16 bytes");

DebugHeader ReadDebugHeader(const void* p)
{
    DebugHeader h;
    std::memcpy(&h, static_cast<const char*>(p) - sizeof(DebugHeader), sizeof(h));
    return h;
}
}

DebugAllocator::DebugAllocator(const char* name) : BaseAllocator(name), m_PageSize(static_cast<size_t>(sysconf(_SC_PAGESIZE)))
{
    // Start handing out addresses where the system maps fresh pages.
    void* probe = mmap(nullptr, m_PageSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    uintptr_t hint = probe != MAP_FAILED ? reinterpret_cast<uintptr_t>(probe) + m_PageSize : 0;
    if (probe != MAP_FAILED)
        munmap(probe, m_PageSize);
    m_NextAddress.store(hint, std::memory_order_relaxed);
}

DebugAllocator::~DebugAllocator() = default;

void* DebugAllocator::MapBlock(size_t total)
{
    size_t granule = m_PageSize;
    for (int attempt = 0; attempt <= 32; ++attempt)
    {
        size_t step = total + (m_PageSize << attempt) - m_PageSize;
        step = (step + granule - 1) & ~(granule - 1);
        uintptr_t wanted = m_NextAddress.fetch_add(step, std::memory_order_relaxed);
        void* mapped = mmap(reinterpret_cast<void*>(wanted), total, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED)
            continue;
        if (reinterpret_cast<uintptr_t>(mapped) + granule >= wanted)
            return mapped;
        munmap(mapped, total);
    }
    return nullptr;
}

void* DebugAllocator::Allocate(size_t size, size_t align)
{
    if (size > SIZE_MAX / 2 || align > SIZE_MAX / 4)
        return nullptr;
    size_t total = (size + align + 2 * m_PageSize + 15) & ~(m_PageSize - 1);
    char* mapping = static_cast<char*>(MapBlock(total));
    if (mapping == nullptr)
        return nullptr;
    char* guard = mapping + total - m_PageSize;
    uintptr_t p = (reinterpret_cast<uintptr_t>(guard) - size) & ~(uintptr_t(align) - 1);
    char* ptr = reinterpret_cast<char*>(p);

    size_t offset = static_cast<size_t>(ptr - mapping);
    if (offset > 0xFFFF || total - size > 0xFFFF) // only with huge alignments
    {
        munmap(mapping, total);
        return nullptr;
    }
    DebugHeader header{size, static_cast<uint16_t>(offset), static_cast<uint16_t>(total - size), kMagic};
    std::memcpy(ptr - sizeof(DebugHeader), &header, sizeof(header));

    if (m_ProtectionMode == kGuardNoAccess)
    {
        mprotect(guard, m_PageSize, PROT_NONE);
        madvise(guard, m_PageSize, MADV_DONTNEED);
    }
    else if (m_ProtectionMode == kGuardReadOnly)
        mprotect(guard, m_PageSize, PROT_READ);

    Mutex::AutoLock lock(m_Mutex);
    if (!m_Registry.Register(ptr))
    {
        munmap(mapping, total);
        return nullptr;
    }
    AddAllocation(size, total - size, total);
    return ptr;
}

void* DebugAllocator::Reallocate(void* p, size_t size, size_t align)
{
    return ReallocateByCopy(p, size, align);
}

void DebugAllocator::Deallocate(void* p)
{
    if (p == nullptr)
        return;
    DebugHeader header = ReadDebugHeader(p);
    size_t total = header.size + header.extraBytes;
    {
        Mutex::AutoLock lock(m_Mutex);
        m_Registry.Unregister(p);
        RemoveAllocation(header.size, total - header.size, total);
    }
    munmap(static_cast<char*>(p) - header.offset, total);
}

bool DebugAllocator::Contains(const void* p)
{
    if (p == nullptr)
        return false;
    Mutex::AutoLock lock(m_Mutex);
    return m_Registry.Contains(p);
}

size_t DebugAllocator::GetPtrSize(const void* p)
{
    return static_cast<size_t>(ReadDebugHeader(p).size);
}
