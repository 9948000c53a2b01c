#pragma once
// Debug allocator: every block gets its own page mapping and ends right before
// a guard page, so an overrun faults at once. Chosen for every label by the
// launch flag "-debugallocator" (value 0 no guard, 1 read-only guard, anything
// else an inaccessible guard).
#include <atomic>

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/PointerRegistry.h"
#include "Runtime/Threads/Mutex.h"

class DebugAllocator : public BaseAllocator
{
public:
    enum ProtectionMode
    {
        kGuardUnprotected = 0,
        kGuardReadOnly = 1,
        kGuardNoAccess = 2,
    };

    explicit DebugAllocator(const char* name);
    ~DebugAllocator() override;

    void SetProtectionMode(int mode) { m_ProtectionMode = mode; }
    int GetProtectionMode() const { return m_ProtectionMode; }

    void* Allocate(size_t size, size_t align) override;
    void* Reallocate(void* p, size_t size, size_t align) override;
    void Deallocate(void* p) override;
    // Answers from the allocator's own records: never reads memory around p.
    bool Contains(const void* p) override;
    size_t GetPtrSize(const void* p) override;

    static constexpr uint32_t kMagic = 0x0D09F00D;

private:
    void* MapBlock(size_t total);

    size_t m_PageSize;
    std::atomic<uintptr_t> m_NextAddress;
    int m_ProtectionMode = kGuardNoAccess;
    Mutex m_Mutex;
    PointerRegistry m_Registry;
};
