#pragma once
// A block cache over a byte array in memory, in blocks of 256 bytes ("MemoryStream").
#include <cstdint>

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/File/CacheReaderBase.h"

class MemoryCacheReader : public CacheReaderBase
{
public:
    static constexpr uint64_t kBlockSize = 256;

    // `data` is borrowed.
    explicit MemoryCacheReader(const dynamic_array<uint8_t>& data) : m_Data(data), m_LockCount(0) {}
    ~MemoryCacheReader() override;

    bool ReadDirect(void* destination, uint64_t position, uint64_t size) override;
    // Block n covers [256 n, 256 n + 256) clipped to the array; past the end
    // it is empty.
    void AcquireBlock(size_t block, uint8_t** start, uint8_t** end) override;
    void ReleaseBlock(size_t block) override;
    uint64_t GetBlockSize() const override { return kBlockSize; }
    core::string GetSourceName() const override;
    uint64_t GetLength() const override { return m_Data.size(); }
    void* GetAddressOfMemory() override { return const_cast<uint8_t*>(m_Data.data()); }

    int32_t GetLockCount() const { return m_LockCount; }

private:
    const dynamic_array<uint8_t>& m_Data;
    int32_t m_LockCount;
};
