#include "Runtime/Allocator/PageAllocator.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/StringUtility.h"

PageAllocator::~PageAllocator()
{
    FreeAllPages();
}

void PageAllocator::Init(const char* name, MemLabelId label)
{
    m_Name = name;
    m_Label = label;
}

void* PageAllocator::AllocatePage(size_t size)
{
    uint32_t index = m_PageCount.fetch_add(1);
    if (index >= kMaxPages)
    {
        core::string limit = FormatBytes(int64_t(kMaxPages) * 32 * 1024);
        LOG_WITH_MODE(0x11, 0, "%s Page Allocator out of memory. Maximum allowed memory: %s", m_Name, limit.c_str());
        return nullptr;
    }
    void* page = MemoryManagerAllocateWithLabel(size, 64, m_Label, kAllocateOptionNone, "", __LINE__);
    m_Pages[index] = page;
    return page;
}

void PageAllocator::FreeAllPages()
{
    uint32_t count = m_PageCount.load();
    if (count > kMaxPages)
        count = kMaxPages;
    for (uint32_t i = 0; i < count; ++i)
    {
        MemoryManagerFree(m_Pages[i], m_Label);
        m_Pages[i] = nullptr;
    }
    m_PageCount.store(0);
}

void PagedBuffer::Init(PageAllocator* pageAllocator)
{
    allocator = pageAllocator;
    used = 0;
    page = static_cast<char*>(pageAllocator->AllocatePage(kFirstPageSize));
    capacity = kFirstPageSize;
}

void PagedBuffer::Clear()
{
    page = nullptr;
    used = 0;
    capacity = 0;
    allocator = nullptr;
}

void PagedBuffer::NextPage(uint32_t size)
{
    used = 0;
    page = static_cast<char*>(allocator->AllocatePage(size));
    capacity = size;
}
