#pragma once
// A block store over a growing byte array in memory, in blocks of 256 bytes
// ("MemoryStream"). The array grows geometrically below 1 GiB and in 256 MiB
// steps above, so long streams cost few reallocations.
#include <cstdint>

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/File/CacheWriterBase.h"

class MemoryCacheWriter : public CacheWriterBase
{
public:
    static constexpr uint64_t kBlockSize = 256;

    // `data` is borrowed; it ends up holding exactly the bytes written.
    explicit MemoryCacheWriter(dynamic_array<uint8_t>& data) : m_Data(data), m_LockCount(0) {}
    ~MemoryCacheWriter() override;

    // The array's size becomes the total and its storage is shrunk to fit.
    bool FinishWriting(uint64_t totalSize) override;
    void AcquireBlock(size_t block, uint8_t** start, uint8_t** end) override;
    void ReleaseBlock(size_t block) override;
    uint64_t GetBlockSize() const override { return kBlockSize; }
    core::string GetSourceName() const override;
    void* GetAddressOfMemory() override { return m_Data.data(); }

    int32_t GetLockCount() const { return m_LockCount; }

private:
    dynamic_array<uint8_t>& m_Data;
    int32_t m_LockCount;
};
