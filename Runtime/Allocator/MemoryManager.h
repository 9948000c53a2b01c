#pragma once
// The process-wide memory manager: maps each memory label to an allocator,
// gives every engine thread its own temporary stack allocator, runs the
// allocators' per-frame maintenance and writes the out-of-memory report.
// Built lazily in static storage on first use, so static initialisers can
// allocate; until InitializeMemory runs (and after CleanupMemory) the fallback
// heap allocator serves every label.
//
// Engine code allocates through Runtime/Allocator/MemoryMacros.h; this header
// is for start-up, threads, the player loop and tests.
#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/MemoryMacros.h"

class BaseAllocator;

class MemoryManager
{
public:
    static MemoryManager& Get();

    void* Allocate(size_t size, size_t align, MemLabelId label, uint32_t options = kAllocateOptionNone, const char* file = "", int line = 0);
    void* Reallocate(void* ptr, size_t size, size_t align, MemLabelId label, uint32_t options = kAllocateOptionNone, const char* file = "", int line = 0);
    void Deallocate(void* ptr, MemLabelId label);

    BaseAllocator* GetAllocator(MemLabelId label);
    // The label's substitute (only TempAlloc has one: TempJobAlloc), else itself.
    MemLabelId RemapLabel(MemLabelId label) const;

    // Every engine thread on entry, with its temporary allocator size (main
    // thread 1 MiB, job workers 256 KiB, background workers 32 KiB, render and
    // loading threads 256 KiB, others 64 KiB); on the main thread the first
    // call also sets up the default allocators.
    static void ThreadInitialize(size_t stackSize);
    // Every engine thread on exit; on the main thread it is the shutdown.
    static void ThreadCleanup();
    // Once per frame (false); at shutdown with true before CleanupMemory.
    void FrameMaintenance(bool cleanup);

    // Around the unreferenced-asset collection; nothing to do here.
    void BeginCollectionHook() {}
    void EndCollectionHook() {}

    void ReportOutOfMemory(size_t size, size_t align, MemLabelId label, int line, const char* file);

    bool IsInitialized() const { return m_Initialized; }
    bool IsActive() const { return m_Active; }
    bool IsDebugMode() const { return m_DebugMode; }
    int GetAllocatorCount() const { return m_AllocatorCount; }
    BaseAllocator* GetAllocatorAt(int index) const { return m_Allocators[index]; }
    BaseAllocator* GetFallbackAllocator() const { return m_FallbackAllocator; }
    BaseAllocator* GetTempAllocator() const { return m_TempAllocator; }
    BaseAllocator* FindOwner(const void* ptr);

    static constexpr int kMaxAllocators = 16;

private:
    MemoryManager();
    void InitializeDefaultAllocators();
    void RegisterAllocator(BaseAllocator* allocator);
    BaseAllocator* PickAllocator(MemLabelId label) const;
    void FreeByOwner(void* ptr);
    template<typename T, typename... Args>
    T* NewInArena(Args&&... args);

    struct LabelEntry
    {
        BaseAllocator* allocator;
        MemLabelIdentifier substitute; // 0 = none
    };

    LabelEntry m_Labels[kMemLabelCount];
    BaseAllocator* m_Allocators[kMaxAllocators] = {};
    int m_AllocatorCount = 0;
    BaseAllocator* m_TempAllocator = nullptr;
    BaseAllocator* m_FallbackAllocator = nullptr;
    bool m_Initialized = false;
    bool m_Active = false;
    bool m_DebugMode = false;
};

// Engine start on the main thread: the default allocators and the main
// thread's 1 MiB temporary allocator (once).
void InitializeMemory();
// Engine shutdown on the main thread (ThreadCleanup on the existing manager).
void CleanupMemory();
