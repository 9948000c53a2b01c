#pragma once
// Fixed-size pages for per-frame linear buffers. At most 8192 pages may be
// requested over the allocator's life (failed requests count too).
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"

class PageAllocator
{
public:
    static constexpr uint32_t kMaxPages = 8192;

    PageAllocator() = default;
    ~PageAllocator();
    PageAllocator(const PageAllocator&) = delete;
    PageAllocator& operator=(const PageAllocator&) = delete;

    void Init(const char* name, MemLabelId label);
    // Null (after an error log) once the page limit is reached. Thread-safe.
    void* AllocatePage(size_t size);
    // Frees every page handed out and resets the count.
    void FreeAllPages();

    uint32_t GetPageCount() const { return m_PageCount.load(); }

private:
    MemLabelId m_Label = kMemDefault;
    const char* m_Name = "";
    void* m_Pages[kMaxPages] = {};
    std::atomic<uint32_t> m_PageCount{0};
};

// A per-frame linear buffer over pages from a PageAllocator; one thread at a time.
struct PagedBuffer
{
    static constexpr uint32_t kFirstPageSize = 0x8000;

    char* page;
    uint32_t used;
    uint32_t capacity;
    PageAllocator* allocator; // borrowed

    void Init(PageAllocator* pageAllocator);
    void Clear();
    void NextPage(uint32_t size);
};
