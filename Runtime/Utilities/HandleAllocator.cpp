#include "Runtime/Utilities/HandleAllocator.h"

namespace
{
constexpr uint32_t kGenerationMask = 0xFF000000u;
}

void HandleAllocator::Init(MemLabelId label)
{
    m_Slots.clear_dealloc();
    m_Slots.set_memory_label(label);
    m_Slots.push_back(kIndexMask);
    m_FreeHead = 1;
}

uint32_t HandleAllocator::Allocate()
{
    // Before Init or after Destroy there are no slots (the free head is not
    // one of them), and past 24 bits positions no longer fit a handle.
    uint32_t p = m_FreeHead;
    if (m_Slots.empty() || p > m_Slots.size() || p > kIndexMask)
        return 0;
    if (p == m_Slots.size())
        m_Slots.push_back(p + 1);
    uint32_t slot = m_Slots[p];
    m_FreeHead = slot & kIndexMask;
    uint32_t generation = ((slot >> kGenerationShift) + 1) & 0xFF;
    uint32_t handle = (generation << kGenerationShift) | p;
    m_Slots[p] = handle;
    return handle;
}

void HandleAllocator::FreeIndex(uint32_t position)
{
    if (position == 0 || position >= m_Slots.size())
        return;
    m_Slots[position] = (m_Slots[position] & kGenerationMask) | (m_FreeHead & kIndexMask);
    m_FreeHead = position;
}

bool HandleAllocator::IsValid(uint32_t handle) const
{
    uint32_t position = handle & kIndexMask;
    return position != 0 && position < m_Slots.size() && m_Slots[position] == handle;
}

void HandleAllocator::FreeAll()
{
    for (uint32_t p = 1; p < m_Slots.size(); ++p)
    {
        if ((m_Slots[p] & kIndexMask) == p)
            FreeIndex(p);
    }
}

void HandleAllocator::Destroy()
{
    m_Slots.clear_dealloc();
    m_FreeHead = uint32_t(-1);
}
