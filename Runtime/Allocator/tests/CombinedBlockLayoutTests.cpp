#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "Runtime/Allocator/CombinedBlockLayout.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/PageAllocator.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
TEST(CombinedBlockLayout, ArraysAreAlignedInOrderInOneBlock)
{
    CombinedBlockLayout::Entry entries[3];
    CombinedBlockLayout layout;
    layout.Init(entries, 3);
    void* a = nullptr;
    void* b = nullptr;
    void* c = nullptr;
    layout.AddArray(&a, 3, 1, 4);  // 3 bytes at 0
    layout.AddArray(&b, 2, 24, 16); // 48 bytes at 16
    layout.AddArray(&c, 5, 2, 8);  // 10 bytes at 64
    EXPECT_EQ(entries[0].offset, 0u);
    EXPECT_EQ(entries[1].offset, 16u);
    EXPECT_EQ(entries[2].offset, 64u);
    EXPECT_EQ(layout.totalSize, 74u);
    EXPECT_EQ(layout.alignment, 16u);

    char* block = static_cast<char*>(layout.Allocate(kMemRenderer));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(a, block);
    EXPECT_EQ(b, block + 16);
    EXPECT_EQ(c, block + 64);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % 16, 0u);
    EXPECT_EQ(MemoryManager::Get().FindOwner(block), MemoryManager::Get().GetAllocator(kMemRenderer));
    BRUME_FREE(kMemRenderer, block);
}

TEST(CombinedBlockLayout, SlotsInsideAnEarlierArrayAreFilledInTheNewBlock)
{
    struct Header
    {
        int32_t count;
        float* values;
        int16_t* indices;
    };
    CombinedBlockLayout::Entry entries[3];
    CombinedBlockLayout layout;
    layout.Init(entries, 3);
    Header* header = nullptr;
    int32_t owner = layout.AddArray(reinterpret_cast<void**>(&header), 1, sizeof(Header), alignof(Header));
    layout.AddArrayInOwner(owner, offsetof(Header, values), 10, sizeof(float), 4);
    layout.AddArrayInOwner(owner, offsetof(Header, indices), 7, sizeof(int16_t), 2);
    layout.AlignTo64();
    EXPECT_EQ(layout.totalSize % 64, 0u);
    EXPECT_EQ(layout.alignment, 64u);

    char* block = static_cast<char*>(layout.Allocate(kMemDefault));
    ASSERT_EQ(static_cast<void*>(header), block);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 64, 0u);
    EXPECT_EQ(reinterpret_cast<char*>(header->values), block + entries[1].offset);
    EXPECT_EQ(reinterpret_cast<char*>(header->indices), block + entries[2].offset);
    header->values[9] = 1.0f;
    header->indices[6] = 7;
    BRUME_FREE(kMemDefault, block);
}

TEST(CombinedBlockLayout, CarriesOverBytesFromTheArraysPreviousStorage)
{
    CombinedBlockLayout::Entry entries[1];
    CombinedBlockLayout layout;
    layout.Init(entries, 1);
    static const int32_t kOld[4] = {10, 20, 30, 40};
    int32_t* values = const_cast<int32_t*>(kOld);
    layout.AddArray(reinterpret_cast<void**>(&values), 8, sizeof(int32_t), 4);
    entries[0].carryBytes = sizeof(kOld);
    void* block = layout.Allocate(kMemDefault);
    ASSERT_EQ(static_cast<void*>(values), block);
    EXPECT_EQ(values[0], 10);
    EXPECT_EQ(values[3], 40);
    BRUME_FREE(kMemDefault, block);
}

TEST(PageAllocator, PageLimitCountsEveryRequest)
{
    PageAllocator pages;
    pages.Init("RenderNodeQueue", kMemTempJobAlloc);
    LogCapture log;
    for (uint32_t i = 0; i < PageAllocator::kMaxPages; ++i)
        ASSERT_NE(pages.AllocatePage(16), nullptr);
    EXPECT_EQ(log.Count(), 0u);
    EXPECT_EQ(pages.AllocatePage(16), nullptr);
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_EQ(log.Records()[0].message, "RenderNodeQueue Page Allocator out of memory. Maximum allowed memory: 256.0 MB");
    EXPECT_EQ(log.Records()[0].mode, 0x11u);
    pages.FreeAllPages();
    EXPECT_EQ(pages.GetPageCount(), 0u);
    void* page = pages.AllocatePage(64);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(page) % 64, 0u);
}

TEST(PagedBuffer, StartsWithAThirtyTwoKiBPageAndMovesOn)
{
    PageAllocator pages;
    pages.Init("buffer", kMemDefault);
    PagedBuffer buffer;
    buffer.Init(&pages);
    EXPECT_NE(buffer.page, nullptr);
    EXPECT_EQ(buffer.capacity, 0x8000u);
    EXPECT_EQ(buffer.used, 0u);
    buffer.used = 100;
    buffer.NextPage(0x10000);
    EXPECT_EQ(buffer.used, 0u);
    EXPECT_EQ(buffer.capacity, 0x10000u);
    EXPECT_EQ(pages.GetPageCount(), 2u);
    buffer.Clear();
    EXPECT_EQ(buffer.page, nullptr);
    EXPECT_EQ(buffer.allocator, nullptr);
}
}
