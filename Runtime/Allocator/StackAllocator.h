#pragma once
// A thread's temporary allocator: one block used as a stack. Freeing the top
// block pops it and every freed block below it; a block freed out of order
// gets its space back once everything above it is gone. Requests that do not
// fit go to the allocator of the fallback label. Used by one thread only.
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryLabels.h"

class StackAllocator : public BaseAllocator
{
public:
    StackAllocator(size_t blockSize, MemLabelId fallbackLabel, const char* name);
    ~StackAllocator() override;

    void* Allocate(size_t size, size_t align) override;
    void* Reallocate(void* p, size_t size, size_t align) override;
    void Deallocate(void* p) override;
    bool TryDeallocate(void* p) override;
    bool Contains(const void* p) override;
    size_t GetPtrSize(const void* p) override;

    bool InBlock(const void* p) const { return p >= m_Block && p < m_Block + m_BlockSize; }
    bool IsEmpty() const { return m_Top == nullptr; }
    MemLabelId GetFallbackLabel() const { return m_FallbackLabel; }
    size_t GetBlockSize() const { return m_BlockSize; }

    static constexpr size_t kHeaderSize = 16;

private:
    char* TopEnd() const;
    void Pop();

    char* m_Block;
    size_t m_BlockSize;
    MemLabelId m_FallbackLabel;
    char* m_Top = nullptr; // most recent block still on the stack
};
