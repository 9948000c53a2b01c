#pragma once

// The bytes behind memory files: a reference-counted store that several
// MemoryFile objects may share, each with its own position. Every store
// guards its contents with its own lock.

#include <cstdint>

#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/ThreadSharedObject.h"

class MemoryFileData : public ThreadSharedObject
{
public:
    explicit MemoryFileData(MemLabelId label) : ThreadSharedObject(label) {}

    // Contiguous bytes; the store stays locked (no other operation of it on
    // this thread) until UnlockData with the same pointer.
    virtual bool LockData(void** out) = 0;
    virtual void UnlockData(void* data) = 0;
    // Bytes copied; nothing beyond the data size.
    virtual uint64_t ReadData(uint64_t position, uint64_t size, void* destination) = 0;
    // Bytes stored.
    virtual uint64_t WriteData(uint64_t position, uint64_t size, const void* source) = 0;
    virtual void SetDataSize(uint64_t size) = 0;
    virtual uint64_t DataSize() = 0;
    // A new store with one reference, or null when the kind cannot copy.
    virtual MemoryFileData* Clone() = 0;
};

// One contiguous buffer, possibly the caller's (then never reallocated:
// writes are clipped to its capacity).
class SingleBlockMemoryFileData : public MemoryFileData
{
public:
    // With a buffer: refers to it without copying, and frees it (under the
    // label) only when takeOwnership. With a length and no buffer: reserves
    // that many bytes, size 0.
    SingleBlockMemoryFileData(MemLabelId label, void* buffer, uint64_t length, bool takeOwnership);
    ~SingleBlockMemoryFileData() override;

    bool LockData(void** out) override;
    void UnlockData(void* data) override;
    uint64_t ReadData(uint64_t position, uint64_t size, void* destination) override;
    uint64_t WriteData(uint64_t position, uint64_t size, const void* source) override;
    void SetDataSize(uint64_t size) override;
    uint64_t DataSize() override;
    MemoryFileData* Clone() override;

private:
    // Grows an owned buffer (a foreign one is copied out first); false when
    // memory runs out.
    bool Reserve(uint64_t capacity);

    Mutex m_Mutex;
    uint8_t* m_Data = nullptr;
    uint64_t m_Size = 0;
    uint64_t m_Capacity = 0;
    bool m_Owned = true;
};

// Fixed-size blocks that never move; ranges never written cost nothing and
// read as zeros.
class MultiBlocksMemoryFileData : public MemoryFileData
{
public:
    static constexpr uint64_t kDefaultBlockSize = 8192;

    MultiBlocksMemoryFileData(MemLabelId label, uint64_t blockSize = kDefaultBlockSize);
    ~MultiBlocksMemoryFileData() override;

    // With more than one block the bytes are copied into one new buffer,
    // freed again by UnlockData.
    bool LockData(void** out) override;
    void UnlockData(void* data) override;
    uint64_t ReadData(uint64_t position, uint64_t size, void* destination) override;
    uint64_t WriteData(uint64_t position, uint64_t size, const void* source) override;
    void SetDataSize(uint64_t size) override;
    uint64_t DataSize() override;
    MemoryFileData* Clone() override;

    uint64_t GetBlockSize() const { return m_BlockSize; }

private:
    bool ResizeTable(uint64_t count);
    void FreeBlocksFrom(uint64_t first);

    Mutex m_Mutex;
    uint64_t m_BlockSize;
    uint8_t** m_Blocks = nullptr; // null entry: never written
    uint64_t m_BlockCount = 0;
    uint64_t m_TableCapacity = 0;
    uint64_t m_Size = 0;
};
