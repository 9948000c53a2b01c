#pragma once

// A read view over memory blocks (for example those a memory cache writer
// filled): block i holds bytes [i x blockSize, (i + 1) x blockSize).

#include "Runtime/File/CacheReaderBase.h"

class MemoryCacherReadBlocks : public CacheReaderBase
{
public:
    // The block array is borrowed and must cover `length` bytes.
    MemoryCacherReadBlocks(uint8_t** blocks, uint64_t length, uint64_t blockSize);

    bool ReadDirect(void* destination, uint64_t position, uint64_t size) override;
    void AcquireBlock(size_t block, uint8_t** start, uint8_t** end) override;
    void ReleaseBlock(size_t) override {}
    uint64_t GetBlockSize() const override { return m_BlockSize; }
    core::string GetSourceName() const override { return core::string("none"); }
    uint64_t GetLength() const override { return m_Length; }
    void* GetAddressOfMemory() override { return m_Blocks != nullptr ? m_Blocks[0] : nullptr; }

private:
    uint8_t** m_Blocks;
    uint64_t m_Length;
    uint64_t m_BlockSize;
};
