// The allocator classes on their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "Runtime/Allocator/AddressSanitizer.h"
#include "Runtime/Allocator/BrumeDefaultAllocator.h"
#include "Runtime/Allocator/DebugAllocator.h"
#include "Runtime/Allocator/DynamicHeapAllocator.h"
#include "Runtime/Allocator/IphoneNewLabelAllocator.h"
#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/PointerRegistry.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Allocator/ThreadsafeLinearAllocator.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
using DefaultAllocator = BrumeDefaultAllocator<LowLevelAllocator>;
using HeapAllocator = DynamicHeapAllocator<LowLevelAllocator>;

// ----------------------------------------------------------------------------
// Pointer registry: ownership for any address
// ----------------------------------------------------------------------------

// Addresses spread over many 4 GiB windows (nothing is dereferenced): a
// five-window limit would lose the later ones and let another allocator
// claim or free them.
TEST(PointerRegistry, AnswersForAddressesInAnyNumberOfWindows)
{
    PointerRegistry registry;
    std::vector<const void*> recorded;
    for (uint64_t window = 0; window < 12; ++window)
        for (uint64_t offset : {uint64_t(0x10), uint64_t(0x12345670), uint64_t(0xFFFFFFF0)})
            recorded.push_back(reinterpret_cast<const void*>((uint64_t(0x7f00) + window * 3) << 32 | offset));
    recorded.push_back(reinterpret_cast<const void*>(uintptr_t(0x5000)));
    for (const void* p : recorded)
        ASSERT_TRUE(registry.Register(p));
    for (const void* p : recorded)
    {
        EXPECT_TRUE(registry.Contains(p));
        // The neighbouring granule and the same offset in a foreign window are not ours.
        EXPECT_FALSE(registry.Contains(static_cast<const char*>(p) + 16));
        EXPECT_FALSE(registry.Contains(reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(p) ^ (uintptr_t(1) << 33))));
    }
    for (const void* p : recorded)
        ASSERT_TRUE(registry.Unregister(p));
    for (const void* p : recorded)
        EXPECT_FALSE(registry.Contains(p));
    EXPECT_FALSE(registry.Unregister(recorded[0]));
    // Every tree node went back.
    EXPECT_EQ(registry.GetRegionCount(), 13u);
    EXPECT_EQ(registry.GetBookkeepingBytes(), 0u);
}

// ----------------------------------------------------------------------------
// Default allocator
// ----------------------------------------------------------------------------

// The system hands out the address the test chose, so the padding is known.
alignas(4096) unsigned char s_FakeHeap[8192];
size_t s_FakeOffset = 0;
void* FakeMalloc(size_t)
{
    return s_FakeHeap + s_FakeOffset;
}
void FakeFree(void*)
{
}
const LowLevelAllocatorFunctions kFakeHeapFunctions = {&FakeMalloc, GetSystemLowLevelAllocatorFunctions().realloc, &FakeFree,
                                                       GetSystemLowLevelAllocatorFunctions().alignedMalloc,
                                                       GetSystemLowLevelAllocatorFunctions().usableSize,
                                                       GetSystemLowLevelAllocatorFunctions().calloc};

TEST(BrumeDefaultAllocator, BlockHeaderAndPadding)
{
    static const struct
    {
        size_t systemOffset; // of the system block within a 4096-aligned area
        size_t size, align;
        size_t pad;
    } kCases[] = {
        {8, 10000, 16, 0},   // B + 8 already 16-aligned
        {0, 10000, 16, 8},   // B + 8 needs 8 bytes of padding
        {24, 10000, 64, 32}, // B + 8 = 32: 32 more to reach 64
        {56, 10000, 64, 0},  // B + 8 = 64
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << "offset " << c.systemOffset << " align " << c.align);
        DefaultAllocator allocator("test");
        s_FakeOffset = c.systemOffset;
        std::memset(s_FakeHeap, 0, sizeof(s_FakeHeap));
        const LowLevelAllocatorFunctions* previous = SetLowLevelAllocatorFunctions(&kFakeHeapFunctions);
        unsigned char* p = static_cast<unsigned char*>(allocator.Allocate(c.size, c.align));
        SetLowLevelAllocatorFunctions(previous);

        unsigned char* base = s_FakeHeap + c.systemOffset;
        ASSERT_EQ(p, base + c.pad + 8);
        uint64_t header;
        std::memcpy(&header, p - 8, 8);
        EXPECT_EQ(header, (c.size << 1) | (c.pad > 0 ? 1 : 0));
        EXPECT_EQ(allocator.GetPtrSize(p), c.size);
        if (c.pad > 0)
        {
            uint32_t storedPad;
            std::memcpy(&storedPad, p - 12, 4);
            EXPECT_EQ(storedPad, c.pad);
            for (size_t i = 0; i + 4 < c.pad; ++i)
                EXPECT_EQ(base[i], 0xAB);
        }
        EXPECT_EQ(allocator.GetAllocatedMemorySize(), c.size);
        EXPECT_TRUE(allocator.Contains(p));
        SetLowLevelAllocatorFunctions(&kFakeHeapFunctions);
        allocator.Deallocate(p);
        SetLowLevelAllocatorFunctions(previous);
        EXPECT_FALSE(allocator.Contains(p));
    }
}

TEST(BrumeDefaultAllocator, StatisticsAndBookkeepingReturnToZero)
{
    DefaultAllocator allocator("test");
    int local = 0;
    EXPECT_FALSE(allocator.Contains(&local));
    EXPECT_EQ(allocator.GetAllocatorOverheadSize(), 0u); // the lookup made no nodes

    std::vector<void*> blocks;
    for (size_t size : {size_t(1), size_t(100), size_t(5000), size_t(200000), size_t(3000000)})
        blocks.push_back(allocator.Allocate(size, 16));
    EXPECT_EQ(allocator.GetNumberOfAllocations(), 5);
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), 1u + 100 + 5000 + 200000 + 3000000);
    EXPECT_EQ(allocator.GetPeakAllocatedMemorySize(), allocator.GetAllocatedMemorySize());
    EXPECT_GT(allocator.GetAllocatorOverheadSize(), 5 * DefaultAllocator::kBlockOverhead);

    // Another allocator of the same kind never claims these blocks.
    DefaultAllocator other("other");
    for (void* p : blocks)
    {
        EXPECT_TRUE(allocator.Contains(p));
        EXPECT_FALSE(other.Contains(p));
        EXPECT_FALSE(other.TryDeallocate(p));
    }
    allocator.Deallocate(nullptr);
    for (void* p : blocks)
        allocator.Deallocate(p);
    EXPECT_EQ(allocator.GetNumberOfAllocations(), 0);
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), 0u);
    EXPECT_EQ(allocator.GetAllocatorOverheadSize(), 0u);

    void* fromNull = allocator.Reallocate(nullptr, 10, 16);
    EXPECT_TRUE(allocator.Contains(fromNull));
    allocator.Deallocate(fromNull);
}

TEST(BrumeDefaultAllocator, ReallocateKeepsContentsWhenThePaddingChanges)
{
    DefaultAllocator allocator("test");
    unsigned char* p = static_cast<unsigned char*>(allocator.Allocate(64, 16));
    for (int i = 0; i < 64; ++i)
        p[i] = static_cast<unsigned char>(i);
    for (size_t align : {size_t(128), size_t(16), size_t(256)})
    {
        p = static_cast<unsigned char*>(allocator.Reallocate(p, 64 + align, align));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % align, 0u);
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ(p[i], i);
        EXPECT_TRUE(allocator.Contains(p));
    }
    allocator.Deallocate(p);
    EXPECT_EQ(allocator.GetAllocatorOverheadSize(), 0u);
}

TEST(BrumeDefaultAllocator, ResizesInPlaceWhenTheSystemBlockHasRoom)
{
    DefaultAllocator allocator("test");
    char* p = static_cast<char*>(allocator.Allocate(1000, 16));
    std::memset(p, 7, 1000);
    EXPECT_EQ(allocator.Reallocate(p, 990, 16), p);
    EXPECT_EQ(allocator.GetPtrSize(p), 990u);
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), 990u);
    EXPECT_GE(allocator.GetPeakAllocatedMemorySize(), 1000u);

    // Far smaller: the rest goes back with a smaller block.
    char* small = static_cast<char*>(allocator.Reallocate(p, 10, 16));
    EXPECT_NE(small, p);
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), 10u);
    char* large = static_cast<char*>(allocator.Reallocate(small, 100000, 16));
    ASSERT_NE(large, nullptr);
    EXPECT_EQ(large[9], 7);
    EXPECT_EQ(allocator.GetNumberOfAllocations(), 1);
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), 100000u);
    EXPECT_TRUE(allocator.Contains(large));
    EXPECT_FALSE(allocator.Contains(p));
    allocator.Deallocate(large);
    EXPECT_EQ(allocator.GetAllocatorOverheadSize(), 0u);
}

// Small blocks come from size classes: ownership is still exact for any
// address, and a freed block is nobody's.
TEST(BrumeDefaultAllocator, SmallBlockOwnershipIsExact)
{
    DefaultAllocator allocator("test");
    DefaultAllocator other("other");
    std::vector<char*> blocks;
    for (size_t size : {size_t(1), size_t(16), size_t(17), size_t(240), size_t(1000), size_t(4096), size_t(8176)})
    {
        char* p = static_cast<char*>(allocator.Allocate(size, 16));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
        EXPECT_EQ(allocator.GetPtrSize(p), size);
        std::memset(p, 0x33, size);
        blocks.push_back(p);
    }
    for (char* p : blocks)
    {
        EXPECT_TRUE(allocator.Contains(p));
        EXPECT_FALSE(other.Contains(p));
        EXPECT_FALSE(other.TryDeallocate(p));
        // Inside a block, its header, its slot's start: none is a block.
        for (const char* inside : {p + 1, p + 8, p - 8, p - 16})
            EXPECT_FALSE(allocator.Contains(inside));
    }
    EXPECT_EQ(allocator.GetNumberOfAllocations(), 7);
    for (char* p : blocks)
        EXPECT_TRUE(allocator.TryDeallocate(p));
    for (char* p : blocks)
    {
        EXPECT_FALSE(allocator.Contains(p));
        EXPECT_FALSE(allocator.TryDeallocate(p)); // a second free is refused
    }
    EXPECT_EQ(allocator.GetNumberOfAllocations(), 0);
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), 0u);
    EXPECT_EQ(allocator.GetAllocatorOverheadSize(), 0u);
}

// Blocks freed on other threads than made them, and threads that end while
// their free lists hold blocks: the totals come back to zero and every
// block is exactly once in use.
TEST(BrumeDefaultAllocator, SmallBlocksMoveBetweenThreads)
{
    DefaultAllocator allocator("test");
    constexpr int kThreads = 4;
    constexpr int kBlocks = 3000;
    std::vector<std::vector<char*>> made(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kBlocks; ++i)
            {
                const size_t size = size_t(1 + (i * 37 + t * 11) % 700);
                char* p = static_cast<char*>(allocator.Allocate(size, 16));
                std::memset(p, t, size);
                made[t].push_back(p);
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    threads.clear();
    EXPECT_EQ(allocator.GetNumberOfAllocations(), kThreads * kBlocks);
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            // Each thread frees its neighbour's blocks, checking their bytes.
            for (char* p : made[(t + 1) % kThreads])
            {
                ASSERT_EQ(p[0], char((t + 1) % kThreads));
                ASSERT_TRUE(allocator.TryDeallocate(p));
            }
            // And allocates again from what its lists now hold.
            for (int i = 0; i < 100; ++i)
                allocator.Deallocate(allocator.Allocate(48, 16));
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(allocator.GetNumberOfAllocations(), 0);
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), 0u);
    EXPECT_GE(allocator.GetPeakAllocatedMemorySize(), size_t(kThreads) * kBlocks);
}

#if BRUME_ADDRESS_SANITIZER
// The sanitizer still sees small blocks: their slack and freed blocks are
// poisoned.
TEST(BrumeDefaultAllocatorDeathTest, SanitizerSeesSmallBlocks)
{
    DefaultAllocator allocator("test");
    volatile char* p = static_cast<char*>(allocator.Allocate(20, 16));
    p[19] = 1;
    EXPECT_DEATH(p[20] = 1, "use-after-poison");
    allocator.Deallocate(const_cast<char*>(p));
    EXPECT_DEATH((void)p[0], "use-after-poison");
}
#endif

// A block still in use when its allocator goes stays readable and is never
// handed out again; nobody claims it.
TEST(BrumeDefaultAllocator, BlockOutlivingItsAllocatorIsLeftAlone)
{
    char* kept;
    {
        DefaultAllocator gone("gone");
        kept = static_cast<char*>(gone.Allocate(100, 16));
        std::memcpy(kept, "still here", 11);
    }
    EXPECT_STREQ(kept, "still here");
    DefaultAllocator next("next");
    EXPECT_FALSE(next.Contains(kept));
    EXPECT_EQ(MemoryManager::Get().FindOwner(kept), nullptr);
    std::vector<void*> blocks;
    for (int i = 0; i < 2000; ++i)
    {
        blocks.push_back(next.Allocate(100, 16));
        EXPECT_NE(blocks.back(), kept);
    }
    for (void* p : blocks)
        next.Deallocate(p);
    EXPECT_STREQ(kept, "still here");
}

// A system that refuses the registry's nodes, serves blocks of 1 MiB and more
// from an area no recorded block shares tree nodes with, and refuses 4 MiB.
alignas(1 << 16) unsigned char s_FarArea[2 << 20];
constexpr size_t kFarSize = 1 << 20;
constexpr size_t kFarRefusedSize = 4 << 20;
bool InFarArea(const void* p)
{
    return p >= s_FarArea && p < s_FarArea + sizeof(s_FarArea);
}
void* FarMalloc(size_t size)
{
    if (size >= kFarRefusedSize)
        return nullptr;
    return size >= kFarSize ? s_FarArea : GetSystemLowLevelAllocatorFunctions().malloc(size);
}
void* FarRealloc(void* p, size_t size)
{
    if (size < kFarSize)
        return GetSystemLowLevelAllocatorFunctions().realloc(p, size);
    void* moved = FarMalloc(size);
    if (moved != nullptr)
    {
        std::memcpy(moved, p, GetSystemLowLevelAllocatorFunctions().usableSize(p));
        GetSystemLowLevelAllocatorFunctions().free(p);
    }
    return moved;
}
void FarFree(void* p)
{
    if (!InFarArea(p))
        GetSystemLowLevelAllocatorFunctions().free(p);
}
size_t FarUsableSize(void* p)
{
    return InFarArea(p) ? sizeof(s_FarArea) : GetSystemLowLevelAllocatorFunctions().usableSize(p);
}
void* RefusingCalloc(size_t, size_t)
{
    return nullptr;
}
const LowLevelAllocatorFunctions kNoBookkeepingFunctions = {&FarMalloc, &FarRealloc, &FarFree,
                                                            GetSystemLowLevelAllocatorFunctions().alignedMalloc,
                                                            &FarUsableSize, &RefusingCalloc};

// Growing a block when its new place cannot be recorded, or when the system
// has no memory and the registry none for the old block again: the caller
// keeps the old block, whole and owned.
template<typename Allocator>
void ExpectRefusedGrowthKeepsTheBlock(size_t requested)
{
    Allocator allocator("test");
    char* p = static_cast<char*>(allocator.Allocate(64, 16));
    std::memset(p, 0x5A, 64);
    const int32_t count = allocator.GetNumberOfAllocations(); // 0 where none are kept
    const LowLevelAllocatorFunctions* previous = SetLowLevelAllocatorFunctions(&kNoBookkeepingFunctions);
    void* grown = allocator.Reallocate(p, requested, 16);
    SetLowLevelAllocatorFunctions(previous);
    EXPECT_EQ(grown, nullptr);
    EXPECT_TRUE(allocator.Contains(p));
    EXPECT_EQ(allocator.GetNumberOfAllocations(), count);
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(p[i], 0x5A);
    allocator.Deallocate(p);
    EXPECT_FALSE(allocator.Contains(p));
}

TEST(Reallocation, RefusedGrowthKeepsTheOldBlock)
{
    for (size_t requested : {kFarSize, kFarRefusedSize})
    {
        SCOPED_TRACE(requested);
        ExpectRefusedGrowthKeepsTheBlock<DefaultAllocator>(requested);
        ExpectRefusedGrowthKeepsTheBlock<IphoneNewLabelAllocator>(requested);
    }
}

// ----------------------------------------------------------------------------
// Heap allocator over TLSF pools
// ----------------------------------------------------------------------------

TEST(DynamicHeapAllocator, RequestRounding)
{
    static const struct
    {
        size_t size, align, rounded;
    } kCases[] = {
        {1, 16, 16}, {40, 16, 48}, {33, 16, 48}, {64, 16, 64}, {100, 16, 112},
        // above 32 bytes: a multiple of the largest power of two <= size / 32
        {2000, 16, 2016}, {4097, 16, 4224}, {100000, 16, 100352},
        // alignment first
        {40, 64, 64},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(HeapAllocator::RoundedRequestSize(c.size, c.align), c.rounded) << c.size << " at " << c.align;
    EXPECT_EQ(HeapAllocator::RoundedRequestSize(SIZE_MAX - 8, 16), 0u);
}

TEST(DynamicHeapAllocator, SmallRequestsUsePoolsLargeOnesTheSystem)
{
    HeapAllocator heap(size_t(1) << 20, 0, true, "heap");
    void* large = heap.Allocate(256 * 1024, 16);
    EXPECT_EQ(heap.GetPoolCount(), 0u); // a quarter of the pool or more: a system block
    EXPECT_TRUE(heap.Contains(large));
    EXPECT_EQ(heap.GetPtrSize(large), 256u * 1024);

    void* small = heap.Allocate(255 * 1024, 16);
    EXPECT_EQ(heap.GetPoolCount(), 1u);
    void* tiny = heap.Allocate(40, 16);
    EXPECT_EQ(heap.GetPoolCount(), 1u);
    EXPECT_EQ(heap.GetPtrSize(tiny), 48u);
    EXPECT_EQ(heap.GetAllocatedMemorySize(), 256u * 1024 + heap.GetPtrSize(small) + 48);
    EXPECT_TRUE(heap.CheckIntegrity());

    heap.Deallocate(small);
    EXPECT_EQ(heap.GetPoolCount(), 1u);
    heap.Deallocate(tiny); // the pool's last block: the pool goes back
    EXPECT_EQ(heap.GetPoolCount(), 0u);
    heap.Deallocate(large);
    EXPECT_EQ(heap.GetAllocatedMemorySize(), 0u);
    EXPECT_EQ(heap.GetReservedMemorySize(), 0u);
    EXPECT_EQ(heap.GetNumberOfAllocations(), 0);
    int local;
    EXPECT_FALSE(heap.TryDeallocate(&local));
}

TEST(DynamicHeapAllocator, ReallocateInPoolAndAcrossToLargeKeepsContents)
{
    HeapAllocator heap(size_t(1) << 20, 0, true, "heap");
    char* p = static_cast<char*>(heap.Allocate(100, 16));
    std::memset(p, 3, 100);
    p = static_cast<char*>(heap.Reallocate(p, 5000, 16)); // stays in the pool
    EXPECT_EQ(heap.GetPoolCount(), 1u);
    p = static_cast<char*>(heap.Reallocate(p, 600 * 1024, 16)); // the pool still has room
    EXPECT_EQ(heap.GetPoolCount(), 1u);
    p = static_cast<char*>(heap.Reallocate(p, 2 * 1024 * 1024, 16)); // no pool can: a large block
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(heap.GetPoolCount(), 0u);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(p[i], 3);
    EXPECT_EQ(heap.Reallocate(p, 0, 16), nullptr);
    EXPECT_EQ(heap.GetNumberOfAllocations(), 0);
}

// ----------------------------------------------------------------------------
// Debug allocator
// ----------------------------------------------------------------------------

TEST(DebugAllocatorDeathTest, GuardPageAfterTheBlock)
{
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    DebugAllocator debug("debug");
    char* p = static_cast<char*>(debug.Allocate(256, 16));
    p[0] = 1;
    p[255] = 1;
    EXPECT_DEATH(p[256] = 1, "");
    EXPECT_DEATH(static_cast<void>(*static_cast<volatile char*>(p + 256)), "");
    debug.Deallocate(p);

    debug.SetProtectionMode(DebugAllocator::kGuardReadOnly);
    p = static_cast<char*>(debug.Allocate(256, 16));
    EXPECT_EQ(*static_cast<volatile char*>(p + 256), 0); // reading the guard is allowed
    EXPECT_DEATH(p[256] = 1, "");
    debug.Deallocate(p);

    debug.SetProtectionMode(DebugAllocator::kGuardUnprotected);
    p = static_cast<char*>(debug.Allocate(256, 16));
    p[256] = 1;
    debug.Deallocate(p);
}

TEST(DebugAllocator, OwnershipNeverReadsOutsideItsBlocks)
{
    DebugAllocator debug("debug");
    void* own = debug.Allocate(4096, 16); // a page-aligned pointer of its own
    EXPECT_EQ(reinterpret_cast<uintptr_t>(own) % 4096, 0u);
    EXPECT_TRUE(debug.Contains(own));
    EXPECT_EQ(debug.GetPtrSize(own), 4096u);

    // A foreign page with nothing mapped before it: reading the word before
    // the pointer would fault.
    size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    char* area = static_cast<char*>(mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(area, MAP_FAILED);
    munmap(area, page);
    EXPECT_FALSE(debug.Contains(area + page));
    EXPECT_FALSE(debug.Contains(nullptr));
    munmap(area + page, page);

    debug.Deallocate(own);
    EXPECT_FALSE(debug.Contains(own));
    EXPECT_EQ(debug.GetNumberOfAllocations(), 0);
    EXPECT_EQ(debug.GetReservedMemorySize(), 0u);
}

// ----------------------------------------------------------------------------
// Stack allocator
// ----------------------------------------------------------------------------

TEST(StackAllocator, SpaceReturnsOnlyWhenEverythingAboveIsFreed)
{
    StackAllocator stack(4096, kMemDefault, "stack");
    char* a = static_cast<char*>(stack.Allocate(100, 16));
    char* b = static_cast<char*>(stack.Allocate(100, 16));
    char* c = static_cast<char*>(stack.Allocate(100, 16));
    ASSERT_TRUE(stack.InBlock(a) && stack.InBlock(b) && stack.InBlock(c));
    EXPECT_LT(a, b);
    EXPECT_LT(b, c);

    stack.Deallocate(b); // below the top: only marked
    char* d = static_cast<char*>(stack.Allocate(100, 16));
    EXPECT_GT(d, c) << "b's space is not free while c lives";
    stack.Deallocate(d);
    stack.Deallocate(c); // pops c and the freed b
    EXPECT_EQ(stack.Allocate(100, 16), b);
    EXPECT_EQ(stack.GetNumberOfAllocations(), 2);
}

TEST(StackAllocator, PopsFreedBlocksBelowTheTop)
{
    StackAllocator stack(4096, kMemDefault, "stack");
    char* a = static_cast<char*>(stack.Allocate(100, 16));
    char* b = static_cast<char*>(stack.Allocate(100, 16));
    char* c = static_cast<char*>(stack.Allocate(100, 16));
    stack.Deallocate(a);
    stack.Deallocate(b);
    EXPECT_FALSE(stack.IsEmpty());
    stack.Deallocate(c); // pops c, b and a
    EXPECT_TRUE(stack.IsEmpty());
    EXPECT_EQ(stack.Allocate(100, 16), a); // the space is back
    EXPECT_EQ(stack.GetNumberOfAllocations(), 1);
    EXPECT_EQ(stack.GetAllocatedMemorySize(), 100u);
}

TEST(StackAllocator, TooLargeRequestsGoToTheFallbackLabel)
{
    StackAllocator stack(4096, kMemDefault, "stack");
    BaseAllocator* fallback = MemoryManager::Get().GetAllocator(kMemDefault);
    void* big = stack.Allocate(10000, 16);
    EXPECT_FALSE(stack.InBlock(big));
    EXPECT_TRUE(fallback->Contains(big));
    EXPECT_TRUE(stack.Contains(big));
    EXPECT_EQ(stack.GetPtrSize(big), 10000u);
    stack.Deallocate(big);
    EXPECT_FALSE(fallback->Contains(big));
    EXPECT_TRUE(stack.IsEmpty());
}

TEST(StackAllocator, ReallocateGrowsTheTopInPlace)
{
    StackAllocator stack(4096, kMemDefault, "stack");
    char* a = static_cast<char*>(stack.Allocate(100, 16));
    char* b = static_cast<char*>(stack.Allocate(100, 16));
    std::memset(a, 1, 100);
    EXPECT_EQ(stack.Reallocate(b, 1000, 16), b); // the top grows where it is
    EXPECT_EQ(stack.Reallocate(a, 50, 16), a);   // shrinking works anywhere
    char* moved = static_cast<char*>(stack.Reallocate(a, 200, 16)); // a is not the top
    EXPECT_NE(moved, a);
    EXPECT_EQ(moved[49], 1);
    char* outside = static_cast<char*>(stack.Reallocate(moved, 8000, 16)); // beyond the block
    EXPECT_FALSE(stack.InBlock(outside));
    EXPECT_EQ(outside[49], 1);
    stack.Deallocate(outside);
    stack.Deallocate(b);
    EXPECT_TRUE(stack.IsEmpty());
}

// The statistics are worked out from running totals in the block headers: a
// long random mix of allocations, frees at and below the top, and resizes in
// place and by copy must keep them equal to what a plain list of the live
// blocks says, and every block its own bytes.
TEST(StackAllocator, StatisticsFollowTheLiveBlocksThroughARandomMix)
{
    StackAllocator stack(32 * 1024, kMemDefault, "stack");
    struct Live
    {
        unsigned char* p;
        size_t size;
        unsigned char fill;
    };
    std::vector<Live> live;
    std::mt19937 rng(1234);
    size_t peak = 0;
    auto inBlockBytes = [&] {
        size_t bytes = 0;
        for (const Live& l : live)
            bytes += stack.InBlock(l.p) ? l.size : 0;
        return bytes;
    };
    auto intact = [](const Live& l, size_t n) {
        for (size_t i = 0; i < n; ++i)
            if (l.p[i] != l.fill)
                return false;
        return true;
    };
    for (int step = 0; step < 20000; ++step)
    {
        SCOPED_TRACE(step);
        unsigned op = rng() % 10;
        if (live.empty() || op < 4)
        {
            size_t size = 1 + rng() % 700;
            size_t align = size_t(16) << (rng() % 3);
            auto* p = static_cast<unsigned char*>(stack.Allocate(size, align));
            ASSERT_NE(p, nullptr);
            ASSERT_EQ(reinterpret_cast<uintptr_t>(p) % align, 0u);
            Live l{p, size, static_cast<unsigned char>(rng())};
            std::memset(p, l.fill, size);
            live.push_back(l);
        }
        else if (op < 8)
        {
            // Mostly the top, as real use does; sometimes a block below it.
            size_t i = op == 7 ? rng() % live.size() : live.size() - 1;
            ASSERT_TRUE(intact(live[i], live[i].size));
            stack.Deallocate(live[i].p);
            live.erase(live.begin() + static_cast<std::ptrdiff_t>(i));
        }
        else
        {
            size_t i = rng() % live.size();
            Live& l = live[i];
            size_t size = 1 + rng() % 900;
            size_t before = inBlockBytes();
            auto* q = static_cast<unsigned char*>(stack.Reallocate(l.p, size, 16));
            ASSERT_NE(q, nullptr);
            // A copy holds both blocks for a moment.
            if (q != l.p && stack.InBlock(q))
                peak = std::max(peak, before + size);
            Live moved{q, size, l.fill};
            ASSERT_TRUE(intact(moved, std::min(size, l.size)));
            moved.fill = static_cast<unsigned char>(rng());
            std::memset(q, moved.fill, size);
            l = moved;
        }
        size_t bytes = inBlockBytes();
        int32_t count = 0;
        for (const Live& l : live)
            count += stack.InBlock(l.p) ? 1 : 0;
        peak = std::max(peak, bytes);
        ASSERT_EQ(stack.GetAllocatedMemorySize(), bytes);
        ASSERT_EQ(stack.GetNumberOfAllocations(), count);
        ASSERT_EQ(stack.GetAllocatorOverheadSize(), size_t(count) * StackAllocator::kHeaderSize);
        ASSERT_EQ(stack.GetPeakAllocatedMemorySize(), peak);
    }
    while (!live.empty())
    {
        stack.Deallocate(live.back().p);
        live.pop_back();
    }
    EXPECT_TRUE(stack.IsEmpty());
    EXPECT_EQ(stack.GetAllocatedMemorySize(), 0u);
    EXPECT_EQ(stack.GetNumberOfAllocations(), 0);
}

// Freeing an over-aligned top gives back its padding too: the same request
// lands in the same place however often it repeats.
TEST(StackAllocator, RepeatedAlignedBlocksAtTheTopDoNotCreepUp)
{
    StackAllocator stack(4096, kMemDefault, "stack");
    void* below = stack.Allocate(40, 16);
    void* first = stack.Allocate(100, 256);
    ASSERT_TRUE(stack.InBlock(first));
    stack.Deallocate(first);
    for (int i = 0; i < 1000; ++i)
    {
        void* again = stack.Allocate(100, 256);
        ASSERT_EQ(again, first) << i;
        stack.Deallocate(again);
    }
    stack.Deallocate(below);
    EXPECT_TRUE(stack.IsEmpty());
}

// ----------------------------------------------------------------------------
// Linear job allocator
// ----------------------------------------------------------------------------

const char kFramesOld[] = "Internal: JobTempAlloc has allocations that are more than 4 frames old - this is not allowed and likely a leak";
const char kRemaining[] = "Internal: There are remaining Allocations on the JobTempAlloc. This is a leak, and will impact performance";

TEST(ThreadsafeLinearAllocator, WarnsOnceAboutMemoryHeldFourFrames)
{
    ThreadsafeLinearAllocator linear(64 * 1024, 4, true, "linear");
    LogCapture log;
    void* held = linear.Allocate(100, 16);
    void* shortLived = linear.Allocate(100, 16);
    linear.Deallocate(shortLived);
    for (int frame = 1; frame <= 3; ++frame)
    {
        linear.FrameMaintenance(false);
        EXPECT_EQ(log.Count(kFramesOld), 0u) << "frame " << frame;
    }
    linear.FrameMaintenance(false); // the slot of `held` comes round again
    EXPECT_EQ(log.Count(kFramesOld), 1u);
    ASSERT_EQ(log.Count(), 2u);
    EXPECT_EQ(log.Records()[0].mode, 0x40200u);
    for (int frame = 0; frame < 4; ++frame)
        linear.FrameMaintenance(false);
    EXPECT_EQ(log.Count(kFramesOld), 1u) << "reported once";

    linear.FrameMaintenance(true);
    EXPECT_EQ(log.Count(kRemaining), 1u);
    linear.Deallocate(held); // freeing it late is still correct
    EXPECT_EQ(linear.GetAllocatedMemorySize(), 0u);
    linear.FrameMaintenance(true);
    EXPECT_EQ(log.Count(kRemaining), 1u);
}

TEST(ThreadsafeLinearAllocator, QuietAllocatorDoesNotWarn)
{
    ThreadsafeLinearAllocator linear(64 * 1024, 4, false, "quiet");
    LogCapture log;
    void* held = linear.Allocate(100, 16);
    for (int frame = 0; frame < 8; ++frame)
        linear.FrameMaintenance(false);
    EXPECT_EQ(log.Count(), 0u);
    linear.Deallocate(held);
}

TEST(ThreadsafeLinearAllocator, DoubleFreeIsReported)
{
    ThreadsafeLinearAllocator linear(64 * 1024, 4, true, "linear");
    LogCapture log;
    void* p = linear.Allocate(100, 16);
    linear.Deallocate(p);
    EXPECT_EQ(log.Count(), 0u);
    linear.Deallocate(p);
    EXPECT_EQ(log.Count("Invalid memory pointer was detected in ThreadsafeLinearAllocator::Deallocate!"), 1u);
}

TEST(ThreadsafeLinearAllocator, BlocksRecycleAndOverflowGoesToLabelThree)
{
    ThreadsafeLinearAllocator linear(4096, 2, true, "linear");
    BaseAllocator* overflow = MemoryManager::Get().GetAllocator(kMemTempOverflow);
    int32_t overflowBefore = overflow->GetNumberOfAllocations();
    std::vector<void*> blocks;
    for (int i = 0; i < 8; ++i) // three fit in each of the two 4 KiB blocks
    {
        blocks.push_back(linear.Allocate(1000, 16));
        std::memset(blocks.back(), i, 1000);
    }
    EXPECT_EQ(linear.GetBlockCount(), 2);
    EXPECT_EQ(linear.GetOverflowCount(), 2);
    EXPECT_EQ(overflow->GetNumberOfAllocations(), overflowBefore + 2);
    void* large = linear.Allocate(10000, 16); // larger than a block
    std::memset(large, 1, 10000);
    EXPECT_EQ(linear.GetOverflowCount(), 3);
    for (void* p : blocks)
        linear.Deallocate(p);
    linear.Deallocate(large);
    EXPECT_EQ(linear.GetOverflowCount(), 0);
    EXPECT_EQ(overflow->GetNumberOfAllocations(), overflowBefore);
    EXPECT_EQ(linear.GetAllocatedMemorySize(), 0u);
    // Emptied blocks serve again; no new block, no overflow.
    void* again = linear.Allocate(1000, 16);
    EXPECT_TRUE(linear.Contains(again));
    EXPECT_EQ(linear.GetBlockCount(), 2);
    EXPECT_EQ(linear.GetOverflowCount(), 0);
    linear.Deallocate(again);
}

TEST(ThreadsafeLinearAllocator, ReallocateInPlaceWhenShrinking)
{
    ThreadsafeLinearAllocator linear(64 * 1024, 4, true, "linear");
    char* p = static_cast<char*>(linear.Allocate(100, 16));
    std::memset(p, 9, 100);
    EXPECT_EQ(linear.Reallocate(p, 50, 16), p);
    char* q = static_cast<char*>(linear.Reallocate(p, 400, 16));
    EXPECT_NE(q, p);
    EXPECT_EQ(q[49], 9);
    EXPECT_EQ(linear.GetPtrSize(q), 400u);
    linear.Deallocate(q);
}

// ----------------------------------------------------------------------------
// New/delete allocator
// ----------------------------------------------------------------------------

TEST(IphoneNewLabelAllocator, OwnsExactlyItsOwnBlocks)
{
    IphoneNewLabelAllocator allocator("IOS new_delete");
    DefaultAllocator other("other");
    void* mine = allocator.Allocate(100, 16);
    void* theirs = other.Allocate(100, 16); // a system block, but not at a system block start
    int local = 0;
    EXPECT_TRUE(allocator.Contains(mine));
    EXPECT_GE(allocator.GetPtrSize(mine), 100u);
    EXPECT_FALSE(allocator.Contains(theirs));
    EXPECT_FALSE(allocator.Contains(&local));
    EXPECT_FALSE(allocator.Contains(nullptr));
    EXPECT_FALSE(allocator.TryDeallocate(theirs));

    std::memset(mine, 4, 100);
    // Alignment the system malloc gives anyway: the system realloc.
    char* resized = static_cast<char*>(allocator.Reallocate(mine, 3000, 16));
    ASSERT_NE(resized, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(resized) % 16, 0u);
    EXPECT_TRUE(allocator.Contains(resized));
    EXPECT_EQ(resized[99], 4);
    mine = resized;
    char* grown = static_cast<char*>(allocator.Reallocate(mine, 5000, 64));
    EXPECT_NE(static_cast<void*>(grown), mine); // stricter alignments always move
    EXPECT_EQ(reinterpret_cast<uintptr_t>(grown) % 64, 0u);
    EXPECT_FALSE(allocator.Contains(mine));
    EXPECT_TRUE(allocator.Contains(grown));
    EXPECT_EQ(grown[99], 4);
    allocator.Deallocate(grown);
    EXPECT_FALSE(allocator.Contains(grown));
    other.Deallocate(theirs);
}
}
