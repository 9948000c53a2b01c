#include "Runtime/File/MemoryCacherReadBlocks.h"

MemoryCacherReadBlocks::MemoryCacherReadBlocks(uint8_t** blocks, uint64_t length, uint64_t blockSize)
    : m_Blocks(blocks), m_Length(length), m_BlockSize(blockSize)
{
}

bool MemoryCacherReadBlocks::ReadDirect(void* destination, uint64_t position, uint64_t size)
{
    return ReadFromCache(*this, destination, position, size);
}

void MemoryCacherReadBlocks::AcquireBlock(size_t block, uint8_t** start, uint8_t** end)
{
    uint64_t begin = uint64_t(block) * m_BlockSize;
    if (begin >= m_Length || begin / m_BlockSize != block)
    {
        // Past the end: nothing, rather than bytes of a block that is not there.
        *start = *end = nullptr;
        return;
    }
    uint64_t left = m_Length - begin;
    *start = m_Blocks[block];
    *end = *start + (left < m_BlockSize ? left : m_BlockSize);
}
