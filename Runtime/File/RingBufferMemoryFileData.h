#pragma once

// A bounded stream between one producer thread (writes at the end) and one
// consumer thread (reads, then releases what it has read). Blocks of 32 KiB
// are reused once released; with limited allocation at most maxBlocks exist.

#include <cstdint>

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/File/MemoryFileData.h"
#include "Runtime/Threads/PlatformSemaphore.h"

class RingBufferMemoryFileData : public MemoryFileData
{
public:
    static constexpr uint64_t kBlockSize = 32768;

    explicit RingBufferMemoryFileData(MemLabelId label);
    ~RingBufferMemoryFileData() override;

    bool LockData(void** out) override;
    void UnlockData(void*) override {}
    // Blocking: waits until the bytes arrive or the input ends.
    uint64_t ReadData(uint64_t position, uint64_t size, void* destination) override;
    // Appends (the position is ignored). Fewer bytes than offered are taken
    // when no block can be had and the stream does not block.
    uint64_t WriteData(uint64_t position, uint64_t size, const void* source) override;
    void SetDataSize(uint64_t) override {}
    // The bytes of completed blocks; the block being filled counts once the
    // input has ended.
    uint64_t DataSize() override;
    MemoryFileData* Clone() override { return nullptr; }

    // Consumer: every completed block wholly before `position` is freed for reuse.
    void ReleaseUpTo(uint64_t position);
    // Producer: no more input; the partly filled block becomes readable.
    void EndOfInput();
    // Switching blocking off wakes every waiter.
    void SetBlocking(bool blocking);
    void SetUnlimited(bool unlimited);
    void RaiseMaxBlocks(uint64_t maxBlocks);

private:
    uint8_t* TakeBlock();

    uint64_t m_AllocatedBlocks = 0;
    uint64_t m_MaxBlocks = 4;
    bool m_Unlimited = true;
    uint64_t m_Fill = 0;
    uint8_t* m_Current = nullptr; // the producer's block
    uint64_t m_Base = 0;          // stream offset of the first byte held
    uint64_t m_Available = 0;     // bytes in completed blocks from m_Base
    dynamic_array<uint8_t*> m_Completed; // oldest first
    Mutex m_CompletedMutex;
    dynamic_array<uint8_t*> m_Free;
    Mutex m_FreeMutex;
    bool m_EndOfInput = false;
    PlatformSemaphore m_BlockFreed;
    PlatformSemaphore m_DataAvailable;
    bool m_Blocking = false;
};
