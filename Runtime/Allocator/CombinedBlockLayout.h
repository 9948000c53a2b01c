#pragma once
// Lays several arrays out in one labelled allocation and points each array's
// slot at its place in the block. A slot may itself live inside an earlier
// array of the same block (owner entry), so pointers between the arrays are
// patched too. The entry list is held by the caller.
#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"

struct CombinedBlockLayout
{
    struct Entry
    {
        // An address (owner -1), or an offset into the owner entry's array.
        uintptr_t slot;
        int32_t owner;
        uint64_t offset;     // of this array inside the block
        uint64_t carryBytes; // copied from where the slot points now; 0 = none
    };

    uint64_t totalSize;
    uint64_t entryCount;
    uint64_t alignment;
    Entry* entries;  // borrowed
    size_t capacity; // entries available

    void Init(Entry* storage, size_t storageCount);
    // Returns the new entry's index (its owner number for later entries).
    int32_t AddArray(void** slot, size_t count, size_t elementSize, size_t align);
    // A slot stored at `slotOffset` bytes into the array of entry `owner`.
    int32_t AddArrayInOwner(int32_t owner, size_t slotOffset, size_t count, size_t elementSize, size_t align);
    void AlignTo64();
    // The block (freed by the owner with the same label); every slot is set.
    void* Allocate(MemLabelId label);

private:
    int32_t Append(uintptr_t slot, int32_t owner, size_t count, size_t elementSize, size_t align);
};
