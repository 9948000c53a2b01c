#include "Runtime/Utilities/FixedBlockAllocator.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
constexpr uint32_t kMinElementSize = 8;
constexpr uint32_t kBlockGranularity = 4096;
}

FixedBlockAllocator::FixedBlockAllocator() : m_Blocks(kMemPoolAlloc) {}

FixedBlockAllocator::~FixedBlockAllocator()
{
    Destroy();
}

void FixedBlockAllocator::Init(MemLabelId label, int, const char*, uint32_t elementSize, uint32_t blockSize, uint32_t alignment)
{
    m_Label = label;
    m_Blocks.set_memory_label(label);
    m_ElementSize = elementSize < kMinElementSize ? kMinElementSize : elementSize;
    uint64_t rounded = (uint64_t(blockSize) + kBlockGranularity - 1) / kBlockGranularity * kBlockGranularity;
    m_BlockSize = static_cast<uint32_t>(rounded);
    m_ElementsPerBlock = m_ElementSize != 0 ? m_BlockSize / m_ElementSize : 0;
    m_Alignment = alignment;
    m_CanGrow = true;
}

void* FixedBlockAllocator::Allocate(size_t size)
{
    if (size > m_ElementSize)
    {
        LOG_ERROR("requested larger amount than block size! requested: %d, blocksize: %d", static_cast<int>(size),
                  static_cast<int>(m_ElementSize));
        return nullptr;
    }
    if (m_FreeList == nullptr)
        Grow();
    void* element = m_FreeList;
    if (element != nullptr)
        m_FreeList = *static_cast<void**>(element);
    return element;
}

void FixedBlockAllocator::Free(void* element)
{
    if (element == nullptr)
        return;
    *static_cast<void**>(element) = m_FreeList;
    m_FreeList = element;
}

void FixedBlockAllocator::Destroy()
{
    for (void* block : m_Blocks)
        BRUME_FREE(m_Label, block);
    m_Blocks.clear_dealloc();
    m_FreeList = nullptr;
}

void FixedBlockAllocator::Grow()
{
    if (!m_CanGrow || m_ElementsPerBlock == 0)
        return;
    char* block = static_cast<char*>(MemoryManagerAllocateWithLabel(m_BlockSize, m_Alignment, m_Label,
                                                                    kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
    if (block != nullptr)
    {
        m_Blocks.push_back(block);
        // Linked in address order so that allocations come out ascending.
        for (uint32_t i = 0; i + 1 < m_ElementsPerBlock; ++i)
            *reinterpret_cast<void**>(block + size_t(i) * m_ElementSize) = block + size_t(i + 1) * m_ElementSize;
        *reinterpret_cast<void**>(block + size_t(m_ElementsPerBlock - 1) * m_ElementSize) = m_FreeList;
        m_FreeList = block;
    }
    if (m_FreeList == nullptr)
        LOG_ERROR("out of memory!");
}
