#pragma once
// 24-bit indices with an 8-bit generation per slot: a handle names a slot and
// the generation it was handed out with, so a stale handle is detected after
// the slot has been reused.
#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Containers/dynamic_array.h"

class HandleAllocator
{
public:
    static constexpr uint32_t kIndexMask = 0xFFFFFF;
    static constexpr uint32_t kGenerationShift = 24;

    HandleAllocator() : m_Slots(kMemDefault) {}

    // Slot 0 is reserved and never handed out.
    void Init(MemLabelId label);
    // (generation << 24) | position; 0 (never a valid handle) before Init,
    // after Destroy or once every 24-bit position is taken.
    uint32_t Allocate();
    uint32_t AllocateIndex() { return Allocate() & kIndexMask; }
    void Free(uint32_t handle) { FreeIndex(handle & kIndexMask); }
    // Positions that are not slots (0 included) are ignored.
    void FreeIndex(uint32_t position);
    bool IsValid(uint32_t handle) const;
    // Every used slot from 1 upward goes back on the free list, so later
    // allocations take the highest positions first.
    void FreeAll();
    void Destroy();

    size_t GetSlotCount() const { return m_Slots.size(); }

private:
    dynamic_array<uint32_t> m_Slots;
    uint32_t m_FreeHead = 1;
};
