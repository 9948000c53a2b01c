#include "serialize/MemoryCacheWriter.h"

namespace
{
constexpr uint64_t kGeometricLimit = uint64_t(1) << 30; // 1 GiB
constexpr uint64_t kLargeStep = uint64_t(256) << 20;    // 256 MiB
} // namespace

MemoryCacheWriter::~MemoryCacheWriter() = default;

bool MemoryCacheWriter::FinishWriting(uint64_t totalSize)
{
    m_Data.resize_uninitialized(static_cast<size_t>(totalSize));
    m_Data.shrink_to_fit();
    return true;
}

void MemoryCacheWriter::AcquireBlock(size_t block, uint8_t** start, uint8_t** end)
{
    uint64_t needed = uint64_t(block) * kBlockSize + kBlockSize;
    uint64_t size = m_Data.size();
    if (size < kGeometricLimit)
    {
        if (m_Data.capacity() < needed)
        {
            uint64_t doubled = uint64_t(m_Data.capacity()) * 2;
            m_Data.reserve(static_cast<size_t>(doubled > needed ? doubled : needed));
        }
        size = needed;
    }
    else
    {
        // The next 256 MiB step above the block's end.
        size = (needed + kLargeStep) / kLargeStep * kLargeStep;
        m_Data.reserve(static_cast<size_t>(size));
    }
    // Bytes beyond a smaller size stay in the storage for a writer that moves on again.
    m_Data.resize_uninitialized(static_cast<size_t>(size));
    *start = m_Data.data() + uint64_t(block) * kBlockSize;
    *end = *start + kBlockSize;
    ++m_LockCount;
}

void MemoryCacheWriter::ReleaseBlock(size_t)
{
    --m_LockCount;
}

core::string MemoryCacheWriter::GetSourceName() const
{
    return core::string("MemoryStream");
}
