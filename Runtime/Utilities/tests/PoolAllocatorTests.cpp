#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Utilities/FixedBlockAllocator.h"
#include "Runtime/Utilities/HandleAllocator.h"
#include "Runtime/Utilities/IndexPool.h"

namespace
{
TEST(FixedBlockAllocator, SizesAreRaisedAndRounded)
{
    FixedBlockAllocator pool;
    pool.Init(kMemDefault, 0, "test", 3, 5000, 16);
    EXPECT_EQ(8u, pool.GetElementSize());
    EXPECT_EQ(8192u, pool.GetBlockSize());
    EXPECT_EQ(1024u, pool.GetElementsPerBlock());
    EXPECT_EQ(0u, pool.GetBlockCount());
}

TEST(FixedBlockAllocator, HandsOutElementsInAddressOrderAndReusesFreed)
{
    FixedBlockAllocator pool;
    pool.Init(kMemDefault, 0, "MemPoolAlloc", 32, 0x8000, 16);
    char* a = static_cast<char*>(pool.Allocate());
    char* b = static_cast<char*>(pool.Allocate());
    EXPECT_EQ(a + 32, b);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(a) % 16);
    pool.Free(a);
    EXPECT_EQ(a, pool.Allocate());
    pool.Free(nullptr);

    // Past one block a second one is taken.
    std::vector<void*> taken;
    for (uint32_t i = 0; i < pool.GetElementsPerBlock(); ++i)
        taken.push_back(pool.Allocate());
    EXPECT_EQ(2u, pool.GetBlockCount());
    pool.Destroy();
    EXPECT_EQ(0u, pool.GetBlockCount());
}

TEST(FixedBlockAllocator, OversizedRequestIsRefused)
{
    FixedBlockAllocator pool;
    pool.Init(kMemDefault, 0, "test", 8, 4096, 16);
    LogCapture log;
    EXPECT_EQ(nullptr, pool.Allocate(16));
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ("requested larger amount than block size! requested: 16, blocksize: 8", log.Records()[0].message);
}

TEST(HandleAllocator, GenerationsDetectReuse)
{
    HandleAllocator handles;
    handles.Init(kMemDefault);
    uint32_t first = handles.Allocate();
    EXPECT_EQ((1u << 24) | 1u, first);
    EXPECT_TRUE(handles.IsValid(first));
    handles.Free(first);
    EXPECT_FALSE(handles.IsValid(first));
    uint32_t again = handles.Allocate();
    EXPECT_EQ((2u << 24) | 1u, again);
    EXPECT_FALSE(handles.IsValid(first));
    EXPECT_TRUE(handles.IsValid(again));
    EXPECT_FALSE(handles.IsValid(0));

    // FreeAll: the highest positions come back first.
    uint32_t second = handles.Allocate();
    EXPECT_EQ(2u, second & HandleAllocator::kIndexMask);
    handles.FreeAll();
    EXPECT_EQ(2u, handles.AllocateIndex());
    EXPECT_EQ(1u, handles.AllocateIndex());
    EXPECT_EQ(3u, handles.AllocateIndex());

    // Generations wrap at 256.
    HandleAllocator wrap;
    wrap.Init(kMemDefault);
    for (int i = 0; i < 255; ++i)
        wrap.Free(wrap.Allocate());
    EXPECT_EQ(1u, wrap.Allocate()); // generation 0 again
    wrap.Destroy();
    handles.Destroy();
}

// Without slots there is nothing to hand out: the free head named a slot past
// the end and was read and written there.
TEST(HandleAllocator, RefusesBeforeInitAndAfterDestroy)
{
    HandleAllocator handles;
    EXPECT_EQ(0u, handles.Allocate());
    EXPECT_EQ(0u, handles.AllocateIndex());
    handles.Free(1u << 24 | 1u);
    EXPECT_EQ(0u, handles.GetSlotCount());

    handles.Init(kMemDefault);
    const uint32_t handle = handles.Allocate();
    EXPECT_TRUE(handles.IsValid(handle));
    handles.FreeIndex(7); // not a slot
    EXPECT_TRUE(handles.IsValid(handle));
    handles.Destroy();
    EXPECT_EQ(0u, handles.Allocate());
    EXPECT_FALSE(handles.IsValid(handle));
}

TEST(IndexPool, ReuseOrderFollowsTheDelay)
{
    struct Case
    {
        uint32_t delay;
        uint32_t expected;
    };
    // Three freed indices wait: with delay 2 the oldest is taken, with 0
    // the newest.
    static const Case kCases[] = {{2, 5}, {0, 7}, {3, 8}};
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.delay);
        IndexPool pool(kMemDefault, c.delay);
        for (int i = 0; i < 8; ++i)
            pool.Allocate();
        pool.Free(5);
        pool.Free(6);
        pool.Free(7);
        EXPECT_EQ(c.expected, pool.Allocate());
    }
}

TEST(IndexPool, ColumnsFollowAllocationAndGrowth)
{
    IndexPool pool(kMemDefault, 0);
    IndexPool::BitColumn visible(pool, true);
    IndexPool::BitColumn hidden(pool, false);
    IndexPool::ValueColumn<int32_t> values(pool, 42, -1);

    std::vector<uint32_t> indices;
    for (int i = 0; i < 40; ++i)
        indices.push_back(pool.Allocate());
    EXPECT_EQ(64u, pool.GetCapacity());
    EXPECT_EQ(40u, visible.GetSetCount());
    EXPECT_EQ(0u, hidden.GetSetCount());
    EXPECT_TRUE(visible.Get(39));
    EXPECT_EQ(42, values[39]);

    hidden.Set(3, true);
    pool.Free(3);
    EXPECT_FALSE(visible.Get(3));
    EXPECT_FALSE(hidden.Get(3));
    EXPECT_EQ(39u, visible.GetSetCount());
    EXPECT_EQ(0u, hidden.GetSetCount());
    EXPECT_EQ(-1, values[3]);

    EXPECT_EQ(3u, pool.Allocate());
    EXPECT_EQ(42, values[3]);
    EXPECT_TRUE(visible.Get(3));
}
}
