#pragma once

// A block cache over one file: two block buffers, so the next block can be
// read ahead (prefetch) while the current one is in use.

#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/File/CacheReaderBase.h"

class FileCacherRead : public CacheReaderBase
{
public:
    // The path is made absolute; the file's size is taken now.
    FileCacherRead(MemLabelId label, const char* path, uint64_t blockSize, bool prefetch);
    ~FileCacherRead() override;

    // False when the file does not hold the whole range or the read fails.
    bool ReadDirect(void* destination, uint64_t position, uint64_t size) override;
    // A block at or past the end of the file, or one whose read failed,
    // comes back empty.
    void AcquireBlock(size_t block, uint8_t** start, uint8_t** end) override;
    void ReleaseBlock(size_t block) override;
    uint64_t GetBlockSize() const override { return m_CacheBlockSize; }
    core::string GetSourceName() const override { return m_Path; }
    uint64_t GetLength() const override { return m_FileSize; }

private:
    struct Slot
    {
        uint8_t* buffer = nullptr;
        int64_t block = -1;
        bool locked = false;
        AsyncReadCommand request;
    };

    bool InProgress(const Slot& slot) const { return slot.request.status == AsyncReadCommand::kQueued; }
    // Points the slot's request at `block`; false when the block lies past
    // the end of the file.
    bool PrepareRequest(Slot& slot, size_t block);

    MemLabelId m_MemLabel;
    uint64_t m_CacheBlockSize;
    uint64_t m_FileSize;
    core::string m_Path;
    bool m_Prefetch;
    Slot m_Slots[2];
    AsyncReadCommand m_DirectRequest;
};
