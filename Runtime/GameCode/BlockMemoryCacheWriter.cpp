#include "Runtime/GameCode/BlockMemoryCacheWriter.h"

#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"

BlockMemoryCacheWriter::BlockMemoryCacheWriter(MemLabelId label)
    : m_Label(label), m_Size(0), m_LockCount(0), m_Blocks(label)
{
    m_Blocks.reserve(256);
}

BlockMemoryCacheWriter::~BlockMemoryCacheWriter()
{
    ResizeBlocks(0);
}

void BlockMemoryCacheWriter::ResizeBlocks(size_t count)
{
    while (m_Blocks.size() > count)
    {
        BRUME_FREE(m_Label, m_Blocks.back());
        m_Blocks.pop_back();
    }
    while (m_Blocks.size() < count)
        m_Blocks.push_back(static_cast<uint8_t*>(BRUME_MALLOC_ALIGNED(m_Label, kBlockSize, 16)));
}

bool BlockMemoryCacheWriter::FinishWriting(uint64_t totalSize)
{
    m_Size = totalSize;
    ResizeBlocks(static_cast<size_t>(totalSize / kBlockSize) + 1);
    return true;
}

void BlockMemoryCacheWriter::AcquireBlock(size_t block, uint8_t** start, uint8_t** end)
{
    if (m_Blocks.size() < block + 1)
        ResizeBlocks(block + 1);
    *start = m_Blocks[block];
    *end = *start + kBlockSize;
    ++m_LockCount;
}

void BlockMemoryCacheWriter::ReleaseBlock(size_t)
{
    --m_LockCount;
}

core::string BlockMemoryCacheWriter::GetSourceName() const
{
    return core::string("MemoryStream");
}

bool BlockMemoryCacheReader::ReadDirect(void* destination, uint64_t position, uint64_t size)
{
    return ReadFromCache(*this, destination, position, size);
}

void BlockMemoryCacheReader::AcquireBlock(size_t block, uint8_t** start, uint8_t** end)
{
    const uint64_t begin = uint64_t(block) * BlockMemoryCacheWriter::kBlockSize;
    const uint64_t length = m_Writer.GetFileLength();
    if (begin >= length || block >= m_Writer.GetBlockCount())
    {
        *start = *end = nullptr;
        return;
    }
    const uint64_t here = length - begin < BlockMemoryCacheWriter::kBlockSize ? length - begin : BlockMemoryCacheWriter::kBlockSize;
    *start = m_Writer.GetBlock(block);
    *end = *start + here;
}

core::string BlockMemoryCacheReader::GetSourceName() const
{
    return core::string("MemoryStream");
}
