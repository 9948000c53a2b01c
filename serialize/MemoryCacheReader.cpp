#include "serialize/MemoryCacheReader.h"

#include <cstring>

MemoryCacheReader::~MemoryCacheReader() = default;

bool MemoryCacheReader::ReadDirect(void* destination, uint64_t position, uint64_t size)
{
    uint64_t length = m_Data.size();
    if (position > length || size > length - position)
        return false;
    if (size > 0) // an empty array has no storage to copy from
        std::memcpy(destination, m_Data.data() + position, size);
    return true;
}

void MemoryCacheReader::AcquireBlock(size_t block, uint8_t** start, uint8_t** end)
{
    uint64_t begin = uint64_t(block) * kBlockSize;
    uint64_t length = m_Data.size();
    if (begin < length)
    {
        uint64_t here = length - begin < kBlockSize ? length - begin : kBlockSize;
        *start = const_cast<uint8_t*>(m_Data.data()) + begin;
        *end = *start + here;
    }
    else
        *start = *end = nullptr;
    ++m_LockCount;
}

void MemoryCacheReader::ReleaseBlock(size_t)
{
    --m_LockCount;
}

core::string MemoryCacheReader::GetSourceName() const
{
    return core::string("MemoryStream");
}
