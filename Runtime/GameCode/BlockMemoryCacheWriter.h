#pragma once
// An in-memory block store of 256-byte blocks, each allocated on its own, that
// an object is streamed into and read back from (object cloning). The blocks
// stay between writes, so copying many objects reuses them.
#include <cstdint>

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/File/CacheReaderBase.h"
#include "Runtime/File/CacheWriterBase.h"

class BlockMemoryCacheWriter : public CacheWriterBase
{
public:
    static constexpr uint64_t kBlockSize = 256;

    explicit BlockMemoryCacheWriter(MemLabelId label);
    ~BlockMemoryCacheWriter() override;

    // Records the size and keeps exactly size / 256 + 1 blocks.
    bool FinishWriting(uint64_t totalSize) override;
    // Grows to block + 1 blocks first.
    void AcquireBlock(size_t block, uint8_t** start, uint8_t** end) override;
    void ReleaseBlock(size_t block) override;
    uint64_t GetBlockSize() const override { return kBlockSize; }
    core::string GetSourceName() const override;

    uint64_t GetFileLength() const { return m_Size; }
    int32_t GetLockCount() const { return m_LockCount; }
    uint8_t* GetBlock(size_t block) const { return m_Blocks[block]; }
    size_t GetBlockCount() const { return m_Blocks.size(); }

private:
    void ResizeBlocks(size_t count);

    MemLabelId m_Label;
    uint64_t m_Size;
    int32_t m_LockCount;
    dynamic_array<uint8_t*> m_Blocks;
};

// Reads back what was last written into a BlockMemoryCacheWriter (borrowed).
class BlockMemoryCacheReader : public CacheReaderBase
{
public:
    explicit BlockMemoryCacheReader(const BlockMemoryCacheWriter& writer) : m_Writer(writer) {}

    bool ReadDirect(void* destination, uint64_t position, uint64_t size) override;
    void AcquireBlock(size_t block, uint8_t** start, uint8_t** end) override;
    void ReleaseBlock(size_t) override {}
    uint64_t GetBlockSize() const override { return BlockMemoryCacheWriter::kBlockSize; }
    core::string GetSourceName() const override;
    uint64_t GetLength() const override { return m_Writer.GetFileLength(); }

private:
    const BlockMemoryCacheWriter& m_Writer;
};
