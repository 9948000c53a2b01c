#include "Runtime/Allocator/CombinedBlockLayout.h"

#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"

void CombinedBlockLayout::Init(Entry* storage, size_t storageCount)
{
    totalSize = 0;
    entryCount = 0;
    alignment = 4;
    entries = storage;
    capacity = storageCount;
}

int32_t CombinedBlockLayout::Append(uintptr_t slot, int32_t owner, size_t count, size_t elementSize, size_t align)
{
    BRUME_ASSERT(entryCount < capacity);
    uint64_t offset = (totalSize + align - 1) & ~(uint64_t(align) - 1);
    totalSize = offset + static_cast<uint64_t>(count) * elementSize;
    if (align > alignment)
        alignment = align;
    entries[entryCount] = Entry{slot, owner, offset, 0};
    return static_cast<int32_t>(entryCount++);
}

int32_t CombinedBlockLayout::AddArray(void** slot, size_t count, size_t elementSize, size_t align)
{
    return Append(reinterpret_cast<uintptr_t>(slot), -1, count, elementSize, align);
}

int32_t CombinedBlockLayout::AddArrayInOwner(int32_t owner, size_t slotOffset, size_t count, size_t elementSize, size_t align)
{
    return Append(slotOffset, owner, count, elementSize, align);
}

void CombinedBlockLayout::AlignTo64()
{
    totalSize = (totalSize + 63) & ~uint64_t(63);
    if (alignment < 64)
        alignment = 64;
}

void* CombinedBlockLayout::Allocate(MemLabelId label)
{
    char* block = static_cast<char*>(MemoryManagerAllocateWithLabel(static_cast<size_t>(totalSize), static_cast<size_t>(alignment), label,
                                                                    kAllocateOptionNone, "", __LINE__));
    if (block == nullptr)
        return nullptr;
    for (uint64_t i = 0; i < entryCount; ++i)
    {
        const Entry& e = entries[i];
        char* destination = block + e.offset;
        void** slot = e.owner < 0 ? reinterpret_cast<void**>(e.slot)
                                  : reinterpret_cast<void**>(block + entries[e.owner].offset + e.slot);
        if (e.carryBytes != 0)
            std::memcpy(destination, *slot, static_cast<size_t>(e.carryBytes));
        *slot = destination;
    }
    return block;
}
