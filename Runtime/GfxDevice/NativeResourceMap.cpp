#include "Runtime/GfxDevice/NativeResourceMap.h"

#include <new>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/IndexPool.h"

namespace
{
struct Block
{
    NativeResourceEntry entries[NativeResourceMap::kBlockSize];
};

// Readers on other threads load block pointers and entries with acquire; the
// writer publishes them with release.
Block* g_Blocks[NativeResourceMap::kBlockCount];
uint32_t g_MapFlags = 1;
Mutex g_WriteMutex; // one writer creates a block at a time

uint32_t g_FirstID = 11;
IndexPool* g_IndexPool = nullptr;

// Never destroyed: the allocator is torn down by a static destructor in
// another unit, which may run after this unit's statics are gone.
Mutex& AllocatorMutex()
{
    alignas(Mutex) static unsigned char s_Storage[sizeof(Mutex)];
    static Mutex* s_Mutex = new (s_Storage) Mutex();
    return *s_Mutex;
}
} // namespace

void NativeResourceMap::Init(uint32_t flags)
{
    g_MapFlags = flags;
    for (Block*& b : g_Blocks)
        __atomic_store_n(&b, nullptr, __ATOMIC_RELEASE);
}

NativeResourceEntry NativeResourceMap::GetResource(TextureID id)
{
    NativeResourceEntry result = {0, 0};
    if (id.m_ID > kMaxResourceID)
    {
        LOG_ERROR("Resource ID out of range in %s: %u (max is %u)", "GetResource", id.m_ID, kMaxResourceID);
        return result;
    }
    Block* block = __atomic_load_n(&g_Blocks[id.m_ID / kBlockSize], __ATOMIC_ACQUIRE);
    if (block == nullptr)
        return result;
    NativeResourceEntry& e = block->entries[id.m_ID % kBlockSize];
    result.target = __atomic_load_n(&e.target, __ATOMIC_ACQUIRE);
    result.resource = __atomic_load_n(&e.resource, __ATOMIC_ACQUIRE);
    return result;
}

void NativeResourceMap::UpdateResource(TextureID id, intptr_t resource, uint32_t target)
{
    if (id.m_ID > kMaxResourceID)
    {
        LOG_ERROR("Resource ID out of range in %s: %u (max is %u)", "UpdateResource", id.m_ID, kMaxResourceID);
        return;
    }
    Block*& slot = g_Blocks[id.m_ID / kBlockSize];
    Block* block = __atomic_load_n(&slot, __ATOMIC_ACQUIRE);
    if (block == nullptr)
    {
        Mutex::AutoLock lock(g_WriteMutex);
        block = __atomic_load_n(&slot, __ATOMIC_ACQUIRE);
        if (block == nullptr)
        {
            block = static_cast<Block*>(BRUME_MALLOC_ALIGNED(kMemGfxDevice, sizeof(Block), 16));
            for (NativeResourceEntry& e : block->entries)
                e = NativeResourceEntry{0, 0};
            __atomic_store_n(&slot, block, __ATOMIC_RELEASE);
        }
    }
    NativeResourceEntry& e = block->entries[id.m_ID % kBlockSize];
    __atomic_store_n(&e.target, target, __ATOMIC_RELEASE);
    __atomic_store_n(&e.resource, resource, __ATOMIC_RELEASE);
}

void NativeResourceMap::ReleaseAll()
{
    Mutex::AutoLock lock(g_WriteMutex);
    for (Block*& slot : g_Blocks)
    {
        Block* block = __atomic_exchange_n(&slot, nullptr, __ATOMIC_ACQ_REL);
        if (block != nullptr)
            BRUME_FREE(kMemGfxDevice, block);
    }
}

void NativeResourceMap::Destroy()
{
    if ((g_MapFlags & 1) == 0)
        ReleaseAll();
}

// ---------------------------------------------------------------- texture identifiers

void TextureIDAllocator::Init(uint32_t firstID, uint32_t configuration)
{
    Mutex::AutoLock lock(AllocatorMutex());
    // Runs in static initialisation, before the memory manager: the pool is
    // made on the first Alloc.
    (void)configuration;
    g_FirstID = firstID;
}

TextureID TextureIDAllocator::Alloc()
{
    Mutex::AutoLock lock(AllocatorMutex());
    if (g_IndexPool == nullptr)
        g_IndexPool = BRUME_NEW(IndexPool, kMemGfxDevice)(kMemGfxDevice);
    return TextureID(g_FirstID + g_IndexPool->Allocate());
}

void TextureIDAllocator::Free(TextureID id)
{
    if (id.m_ID == 0)
        return;
    Mutex::AutoLock lock(AllocatorMutex());
    if (g_IndexPool != nullptr && id.m_ID >= g_FirstID)
        g_IndexPool->Free(id.m_ID - g_FirstID);
}

void TextureIDAllocator::Reset()
{
    Mutex::AutoLock lock(AllocatorMutex());
    if (g_IndexPool != nullptr)
        g_IndexPool->Reset();
}

void TextureIDAllocator::Destroy()
{
    Mutex::AutoLock lock(AllocatorMutex());
    if (g_IndexPool != nullptr)
        BRUME_DELETE(g_IndexPool, kMemGfxDevice);
    g_IndexPool = nullptr;
}
