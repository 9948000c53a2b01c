// The memory manager as the engine sets it up (the test main calls
// InitializeMemory): label routing, alignment, temporary labels, failures and
// the global new/delete.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Allocator/TLSAllocator.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Utilities/CommandLine.h"

namespace
{
MemoryManager& MM()
{
    return MemoryManager::Get();
}

std::string OwnerName(const void* p)
{
    BaseAllocator* owner = MM().FindOwner(p);
    return owner != nullptr ? owner->GetName() : "(none)";
}

// Made by a static initialiser, before the test main initialises memory.
void* s_EarlyBlock = MemoryManagerAllocateWithLabel(48, 16, kMemDefault, kAllocateOptionNone, "", __LINE__);

// Requests of a terabyte or more fail in the "system"; smaller ones pass
// through, so the log and the test framework keep working meanwhile.
constexpr size_t kRefusedSize = size_t(1) << 40;
void* RefusingMalloc(size_t size)
{
    return size >= kRefusedSize ? nullptr : GetSystemLowLevelAllocatorFunctions().malloc(size);
}
void* RefusingRealloc(void* p, size_t size)
{
    return size >= kRefusedSize ? nullptr : GetSystemLowLevelAllocatorFunctions().realloc(p, size);
}
void* RefusingAlignedMalloc(size_t align, size_t size)
{
    return size >= kRefusedSize ? nullptr : GetSystemLowLevelAllocatorFunctions().alignedMalloc(align, size);
}
const LowLevelAllocatorFunctions kRefusingFunctions = {&RefusingMalloc, &RefusingRealloc, GetSystemLowLevelAllocatorFunctions().free,
                                                        &RefusingAlignedMalloc, GetSystemLowLevelAllocatorFunctions().usableSize,
                                                        GetSystemLowLevelAllocatorFunctions().calloc};

struct RefuseHugeRequests
{
    RefuseHugeRequests() : previous(SetLowLevelAllocatorFunctions(&kRefusingFunctions)) {}
    ~RefuseHugeRequests() { SetLowLevelAllocatorFunctions(previous); }
    const LowLevelAllocatorFunctions* previous;
};

TEST(MemoryManager, RegistersTheDefaultAllocatorsInOrder)
{
    ASSERT_TRUE(MM().IsActive());
    ASSERT_FALSE(MM().IsDebugMode());
    std::vector<std::string> names;
    for (int i = 0; i < MM().GetAllocatorCount(); ++i)
        names.push_back(MM().GetAllocatorAt(i)->GetName());
    EXPECT_EQ(names, (std::vector<std::string>{"ALLOC_DEFAULT", "ALLOC_TEMP_JOB", "ALLOC_TEMP_BACKGROUND_JOB", "IOS new_delete",
                                               "ALLOC_GAMEOBJECT", "ALLOC_GFX", "ALLOC_PROFILER", "ALLOC_TEMP_THREAD"}));
}

// Every label reaches its allocator, the block is owned there and freed
// under the same label.
TEST(MemoryManager, RoutesLabelsToTheirAllocators)
{
    static const struct
    {
        uint32_t label;
        const char* allocator;
    } kCases[] = {
        // temporary labels
        {0, "ALLOC_DEFAULT"},
        {1, "ALLOC_TEMP_THREAD"},
        {2, "ALLOC_TEMP_JOB"},
        {3, "ALLOC_DEFAULT"},
        {4, "ALLOC_TEMP_BACKGROUND_JOB"},
        // the default and its special cases
        {6, "ALLOC_DEFAULT"},
        {9, "IOS new_delete"},
        {51, "ALLOC_GAMEOBJECT"},
        {130, "ALLOC_FALLBACK"},
        // graphics: 14-18 and 20, but not 19 (particles)
        {14, "ALLOC_GFX"},
        {18, "ALLOC_GFX"},
        {19, "ALLOC_DEFAULT"},
        {20, "ALLOC_GFX"},
        // profiler
        {58, "ALLOC_PROFILER"},
        {60, "ALLOC_PROFILER"},
        {61, "ALLOC_DEFAULT"},
        // a label outside the fixed range
        {400, "ALLOC_DEFAULT"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << "label " << c.label);
        MemLabelId label{static_cast<MemLabelIdentifier>(c.label)};
        EXPECT_STREQ(MM().GetAllocator(label)->GetName(), c.allocator);
        void* p = MemoryManagerAllocateWithLabel(40, 16, label, kAllocateOptionNone, "", __LINE__);
        ASSERT_NE(p, nullptr);
        std::memset(p, 0xCD, 40);
        EXPECT_EQ(OwnerName(p), c.allocator);
        MemoryManagerFree(p, label);
    }
}

TEST(MemoryManager, EveryBlockIsAtLeastSixteenByteAligned)
{
    const size_t sizes[] = {0, 1, 15, 17, 100, 4096, 300000};
    const size_t aligns[] = {1, 4, 8, 16, 32, 64, 256};
    const MemLabelId labels[] = {kMemDefault, kMemTempAlloc, kMemTempJobAlloc, kMemNewDelete, kMemBootstrap};
    for (MemLabelId label : labels)
        for (size_t size : sizes)
            for (size_t align : aligns)
            {
                SCOPED_TRACE(testing::Message() << GetMemLabelName(label) << " size " << size << " align " << align);
                char* p = static_cast<char*>(MemoryManagerAllocateWithLabel(size, align, label, kAllocateOptionNone, "", __LINE__));
                ASSERT_NE(p, nullptr);
                size_t want = align < 16 ? 16 : align;
                EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % want, 0u);
                p[size == 0 ? 0 : size - 1] = 1; // size 0 still gives a byte
                MemoryManagerFree(p, label);
            }
}

TEST(MemoryManager, BlockFreedUnderAnotherRegularLabelReachesItsOwner)
{
    BaseAllocator* gameObject = MM().GetAllocator(kMemBaseObject);
    int32_t before = gameObject->GetNumberOfAllocations();
    void* p = BRUME_MALLOC(kMemBaseObject, 64);
    EXPECT_EQ(gameObject->GetNumberOfAllocations(), before + 1);
    BRUME_FREE(kMemTexture, p); // the graphics allocator does not own it
    EXPECT_EQ(gameObject->GetNumberOfAllocations(), before);
}

// Small blocks through the entry points count in the statistics of the
// allocator the label names, however they are served.
TEST(MemoryManager, SmallBlocksOfTheEntryPointsCountInTheirAllocator)
{
    const uint32_t labels[] = {6, 14, 51, 58, 400};
    for (uint32_t id : labels)
    {
        SCOPED_TRACE(testing::Message() << "label " << id);
        MemLabelId label{static_cast<MemLabelIdentifier>(id)};
        BaseAllocator* owner = MM().GetAllocator(label);
        const size_t bytes = owner->GetAllocatedMemorySize();
        const int32_t count = owner->GetNumberOfAllocations();
        void* blocks[3];
        for (void*& p : blocks)
            p = BRUME_MALLOC(label, 24);
        EXPECT_EQ(owner->GetAllocatedMemorySize(), bytes + 72);
        EXPECT_EQ(owner->GetNumberOfAllocations(), count + 3);
        EXPECT_GE(owner->GetPeakAllocatedMemorySize(), bytes + 72);
        for (void* p : blocks)
            BRUME_FREE(label, p);
        EXPECT_EQ(owner->GetAllocatedMemorySize(), bytes);
        EXPECT_EQ(owner->GetNumberOfAllocations(), count);
    }
}

TEST(MemoryManager, BlockFromAStaticInitialiserComesFromTheFallbackAndFreesLater)
{
    ASSERT_NE(s_EarlyBlock, nullptr);
    EXPECT_EQ(OwnerName(s_EarlyBlock), "ALLOC_FALLBACK");
    BaseAllocator* fallback = MM().GetFallbackAllocator();
    int32_t before = fallback->GetNumberOfAllocations();
    BRUME_FREE(kMemDefault, s_EarlyBlock);
    EXPECT_EQ(fallback->GetNumberOfAllocations(), before - 1);
    s_EarlyBlock = nullptr;
}

TEST(MemoryManager, RemapLabelSubstitutesOnlyTempAlloc)
{
    EXPECT_EQ(MM().RemapLabel(kMemTempAlloc), kMemTempJobAlloc);
    EXPECT_EQ(MM().RemapLabel(kMemDefault), kMemDefault);
    EXPECT_EQ(MM().RemapLabel(kMemTempJobAlloc), kMemTempJobAlloc);
    EXPECT_EQ(MM().RemapLabel(MemLabelId{static_cast<MemLabelIdentifier>(300)}).identifier, 300u);
}

// ----------------------------------------------------------------------------
// Temporary labels
// ----------------------------------------------------------------------------

TEST(MemoryManagerTemp, MainThreadStackOverflowsToTheJobLabelAndFreesUnderTempAlloc)
{
    auto* temp = static_cast<TLSAllocator<StackAllocator>*>(MM().GetTempAllocator());
    StackAllocator* stack = temp->GetCurrentAllocator();
    ASSERT_NE(stack, nullptr);
    ASSERT_TRUE(stack->IsEmpty());
    EXPECT_EQ(stack->GetFallbackLabel(), kMemTempJobAlloc);

    void* big = BRUME_MALLOC(kMemTempAlloc, 900 * 1024);
    void* more = BRUME_MALLOC(kMemTempAlloc, 200 * 1024); // does not fit any more
    void* huge = BRUME_MALLOC(kMemTempAlloc, 3 * 1024 * 1024); // above a job block: overflow label
    EXPECT_TRUE(stack->InBlock(big));
    EXPECT_EQ(OwnerName(more), "ALLOC_TEMP_JOB");
    EXPECT_FALSE(stack->InBlock(huge));
    // Freed in any order under the label they were allocated with.
    BRUME_FREE(kMemTempAlloc, huge);
    BRUME_FREE(kMemTempAlloc, big);
    BRUME_FREE(kMemTempAlloc, more);
    EXPECT_TRUE(stack->IsEmpty());
    EXPECT_EQ(stack->GetAllocatedMemorySize(), 0u);
}

TEST(MemoryManagerTemp, TempAllocatorStatisticsSumItsThreads)
{
    // The out-of-memory report prints used and peak side by side; the peak
    // of the per-thread router stayed 0 whatever its threads held.
    BaseAllocator* temp = MM().GetTempAllocator();
    void* p = BRUME_MALLOC(kMemTempAlloc, 1000);
    EXPECT_GE(temp->GetAllocatedMemorySize(), 1000u);
    EXPECT_GE(temp->GetPeakAllocatedMemorySize(), temp->GetAllocatedMemorySize());
    BRUME_FREE(kMemTempAlloc, p);
}

TEST(MemoryManagerTemp, ThreadWithoutStackUsesTheOverflowLabel)
{
    std::string owner;
    bool freed = false;
    std::thread t([&] {
        void* p = BRUME_MALLOC(kMemTempAlloc, 100);
        owner = OwnerName(p);
        BaseAllocator* overflow = MM().GetAllocator(kMemTempOverflow);
        int32_t before = overflow->GetNumberOfAllocations();
        BRUME_FREE(kMemTempAlloc, p);
        freed = overflow->GetNumberOfAllocations() == before - 1;
    });
    t.join();
    EXPECT_EQ(owner, "ALLOC_DEFAULT");
    EXPECT_TRUE(freed);
}

TEST(MemoryManagerTemp, EngineThreadGetsItsOwnStackWithTheOverflowFallback)
{
    bool ok = false;
    std::thread t([&] {
        MemoryManager::ThreadInitialize(64 * 1024);
        auto* temp = static_cast<TLSAllocator<StackAllocator>*>(MM().GetTempAllocator());
        StackAllocator* stack = temp->GetCurrentAllocator();
        void* small = BRUME_MALLOC(kMemTempAlloc, 1000);
        void* large = BRUME_MALLOC(kMemTempAlloc, 100 * 1024);
        ok = stack != nullptr && stack->GetFallbackLabel() == kMemTempOverflow && stack->InBlock(small) &&
             OwnerName(large) == "ALLOC_DEFAULT";
        BRUME_FREE(kMemTempAlloc, large);
        BRUME_FREE(kMemTempAlloc, small);
        MemoryManager::ThreadCleanup();
        ok = ok && temp->GetCurrentAllocator() == nullptr;
    });
    t.join();
    EXPECT_TRUE(ok);
}

TEST(MemoryManagerTemp, JobLabelsFreeDirectlyUnderTheirOwnLabel)
{
    for (MemLabelId label : {kMemTempJobAlloc, kMemTempBackgroundJobAlloc, kMemTempOverflow, kMemTempLabels})
    {
        SCOPED_TRACE(GetMemLabelName(label));
        LogCapture log;
        BaseAllocator* a = MM().GetAllocator(label);
        size_t before = a->GetAllocatedMemorySize();
        void* p = BRUME_MALLOC(label, 1000);
        EXPECT_GT(a->GetAllocatedMemorySize(), before);
        BRUME_FREE(label, p);
        EXPECT_EQ(a->GetAllocatedMemorySize(), before);
        EXPECT_EQ(log.Count(), 0u);
    }
}

// A TLS router serves any number of threads but lists only 128.
TEST(MemoryManagerTemp, ThreadsBeyondTheTableStillGetTemporaryMemory)
{
    constexpr int kThreads = 130;
    constexpr size_t kStack = 4096;
    auto* temp = MM().GetTempAllocator();
    size_t reservedBefore = temp->GetReservedMemorySize(); // the main thread's stack
    std::atomic<int> ready{0}, served{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&] {
            MemoryManager::ThreadInitialize(kStack);
            void* p = BRUME_MALLOC(kMemTempAlloc, 64);
            if (p != nullptr)
                served.fetch_add(1);
            ready.fetch_add(1);
            while (!go.load())
                std::this_thread::yield();
            BRUME_FREE(kMemTempAlloc, p);
            MemoryManager::ThreadCleanup();
        });
    while (ready.load() < kThreads)
        std::this_thread::yield();
    size_t listed = (temp->GetReservedMemorySize() - reservedBefore) / kStack;
    go.store(true);
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(served.load(), kThreads);
    EXPECT_EQ(listed, 127u); // 128 slots, one taken by the main thread
    EXPECT_EQ(temp->GetReservedMemorySize(), reservedBefore);
}

// ----------------------------------------------------------------------------
// Failures
// ----------------------------------------------------------------------------

TEST(MemoryManagerFailure, SizeOverflowIsAnErrorOrAQuietWarning)
{
    static const struct
    {
        uint32_t options;
        uint32_t mode;
    } kCases[] = {{kAllocateOptionNone, 0x11}, {kAllocateOptionReturnNullIfOutOfMemory, 0x200}};
    for (const auto& c : kCases)
    {
        LogCapture log;
        EXPECT_EQ(MemoryManagerAllocateWithLabel(SIZE_MAX - 100, 16, kMemDefault, c.options, "", 1), nullptr);
        ASSERT_EQ(log.Count(), 1u);
        EXPECT_EQ(log.Records()[0].message, "Overflow in memory allocator.");
        EXPECT_EQ(log.Records()[0].mode, c.mode);
    }
}

TEST(MemoryManagerFailure, CallocProductOverflowFailsAsOutOfMemory)
{
    LogCapture log;
    EXPECT_EQ(MemoryManagerCallocWithLabel(SIZE_MAX / 4 + 1, 8, 16, kMemDefault, kAllocateOptionNone, "calloc.cpp", 7), nullptr);
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_EQ(log.Records()[0].message.rfind("Could not allocate memory: System out of memory!\n", 0), 0u);
    EXPECT_EQ(log.Records()[0].mode, 0x8011u);

    LogCapture quiet;
    EXPECT_EQ(MemoryManagerCallocWithLabel(SIZE_MAX / 4 + 1, 8, 16, kMemDefault, kAllocateOptionReturnNullIfOutOfMemory, "", 0), nullptr);
    EXPECT_EQ(quiet.Count(), 0u);

    // The product that fits is zero-filled.
    unsigned char* p = static_cast<unsigned char*>(BRUME_CALLOC(kMemDefault, 10, 7));
    for (int i = 0; i < 70; ++i)
        ASSERT_EQ(p[i], 0);
    BRUME_FREE(kMemDefault, p);
}

TEST(MemoryManagerFailure, OutOfMemoryReportNamesTheRequestAndEveryAllocator)
{
    RefuseHugeRequests refuse;
    LogCapture log;
    EXPECT_EQ(MemoryManagerAllocateWithLabel(kRefusedSize, 32, kMemTexture, kAllocateOptionNone, "Texture.cpp", 42), nullptr);
    ASSERT_EQ(log.Count(), 1u);
    const std::string& text = log.Records()[0].message;
    EXPECT_EQ(text.rfind("Could not allocate memory: System out of memory!\nTrying to allocate: 1099511627776B with 32 alignment. "
                         "MemoryLabel: Texture\nAllocation happened at: Line:42 in Texture.cpp\nMemory overview\n\n",
                         0),
              0u)
        << text;
    EXPECT_NE(text.find("[ ALLOC_DEFAULT ] used: "), std::string::npos);
    EXPECT_NE(text.find("[ ALLOC_TEMP_THREAD ] used: "), std::string::npos);
    EXPECT_EQ(log.Records()[0].mode, 0x8011u);
}

// A reallocation that the system refuses leaves the old block valid and owned.
TEST(MemoryManagerFailure, FailedReallocationKeepsTheOldBlock)
{
    RefuseHugeRequests refuse;
    for (MemLabelId label : {kMemDefault, kMemNewDelete, kMemTempAlloc, kMemTempJobAlloc})
    {
        SCOPED_TRACE(GetMemLabelName(label));
        char* p = static_cast<char*>(BRUME_MALLOC(label, 64));
        std::memset(p, 0x5A, 64);
        BaseAllocator* owner = MM().FindOwner(p);
        EXPECT_EQ(MemoryManagerReallocate(p, kRefusedSize, 16, label, kAllocateOptionReturnNullIfOutOfMemory, "", 0), nullptr);
        EXPECT_EQ(MM().FindOwner(p), owner);
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ(p[i], 0x5A);
        // Still usable: it grows for real afterwards.
        p = static_cast<char*>(BRUME_REALLOC(label, p, 5000));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p[63], 0x5A);
        BRUME_FREE(label, p);
    }
}

TEST(MemoryManagerFailure, ReallocationAcrossLabelsMovesTheBlock)
{
    char* p = static_cast<char*>(BRUME_MALLOC(kMemBaseObject, 32));
    std::memcpy(p, "0123456789abcdef0123456789abcde", 32);
    char* q = static_cast<char*>(BRUME_REALLOC(kMemTexture, p, 64));
    EXPECT_EQ(OwnerName(q), "ALLOC_GFX");
    EXPECT_EQ(std::memcmp(q, "0123456789abcdef0123456789abcde", 32), 0);
    EXPECT_EQ(MM().FindOwner(p), nullptr);
    BRUME_FREE(kMemTexture, q);
}

// ----------------------------------------------------------------------------
// Global new and delete
// ----------------------------------------------------------------------------

struct alignas(64) Wide
{
    char bytes[64];
};

TEST(GlobalNewDelete, EveryFormGoesThroughLabelNine)
{
    int* one = new int(5);
    int* many = new int[100];
    Wide* wide = new Wide;
    int* quiet = new (std::nothrow) int(1);
    std::string* text = new std::string(200, 'x');
    for (const void* p : {static_cast<const void*>(one), static_cast<const void*>(many), static_cast<const void*>(wide),
                          static_cast<const void*>(quiet), static_cast<const void*>(text->data())})
        EXPECT_EQ(OwnerName(p), "IOS new_delete");
    EXPECT_EQ(reinterpret_cast<uintptr_t>(wide) % 64, 0u);
    delete one;
    delete[] many;
    delete wide;
    delete quiet;
    delete text;
}

TEST(GlobalNewDelete, SizeZeroGivesDistinctAlignedBlocks)
{
    void* a = ::operator new(0);
    void* b = ::operator new(0);
    EXPECT_NE(a, b);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 16, 0u);
    std::memset(a, 1, 4); // at least 4 bytes
    ::operator delete(a);
    ::operator delete(b);
}

TEST(GlobalNewDelete, FailureIsReportedThenThrown)
{
    RefuseHugeRequests refuse;
    LogCapture log;
    EXPECT_THROW(static_cast<void>(::operator new(kRefusedSize)), std::bad_alloc);
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_NE(log.Records()[0].message.find("MemoryLabel: NewDelete\nAllocation happened at: Line:0 in Overloaded New\n"), std::string::npos);
    EXPECT_EQ(::operator new(kRefusedSize, std::nothrow), nullptr);
}

// ----------------------------------------------------------------------------
// Start-up modes and shutdown, each in a child process of its own
// ----------------------------------------------------------------------------

void RestartMemory(std::vector<const char*> arguments)
{
    CleanupMemory();
    static std::vector<const char*> keep;
    keep = arguments;
    InitCommandLine(static_cast<int>(keep.size()), keep.data());
    InitializeMemory();
}

TEST(MemoryManagerDeathTest, DebugAllocatorFlagRoutesEveryLabelToIt)
{
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_EXIT(
        {
            RestartMemory({"test", "-debugallocator", "0"});
            bool ok = MM().IsDebugMode() && MM().GetAllocatorCount() == 2 &&
                      std::string(MM().GetAllocatorAt(0)->GetName()) == "ALLOC_DEBUG" &&
                      std::string(MM().GetAllocatorAt(1)->GetName()) == "ALLOC_TEMP_THREAD";
            for (MemLabelId label : {kMemDefault, kMemTempAlloc, kMemTempJobAlloc, kMemNewDelete, kMemTexture})
            {
                char* p = static_cast<char*>(BRUME_MALLOC(label, 128));
                ok = ok && OwnerName(p) == "ALLOC_DEBUG";
                p[128] = 1; // mode 0: the guard page right after the block stays writable
                BRUME_FREE(label, p);
            }
            std::_Exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST(MemoryManagerDeathTest, DebugAllocatorFlagAloneGuardsTheEnd)
{
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_DEATH(
        {
            RestartMemory({"test", "-debugallocator"});
            // A multiple of the alignment ends exactly at the guard page.
            char* p = static_cast<char*>(BRUME_MALLOC(kMemDefault, 128));
            p[127] = 1;
            p[128] = 1;
        },
        "");
}

TEST(MemoryManagerDeathTest, AfterShutdownTheFallbackServesAndOldBlocksAreLeftAlone)
{
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_EXIT(
        {
            void* old = BRUME_MALLOC(kMemDefault, 100);
            CleanupMemory();
            bool ok = !MM().IsActive() && MM().GetAllocatorCount() == 0;
            BRUME_FREE(kMemDefault, old); // its allocator is gone: nothing happens
            void* later = BRUME_MALLOC(kMemDefault, 100);
            ok = ok && OwnerName(later) == "ALLOC_FALLBACK";
            BRUME_FREE(kMemDefault, later);
            // A later start builds the allocators again.
            InitializeMemory();
            void* again = BRUME_MALLOC(kMemDefault, 100);
            ok = ok && MM().IsActive() && OwnerName(again) == "ALLOC_DEFAULT";
            BRUME_FREE(kMemDefault, again);
            std::_Exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

// Shutdown takes the temporary router with it while another thread still has
// a stack bound: that thread's requests then go where a thread without a
// stack goes, never into the released block, and a later start gives it a
// stack again.
TEST(MemoryManagerDeathTest, AThreadOutlivingItsStacksRouterTakesTheStacklessPaths)
{
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_EXIT(
        {
            std::atomic<int> phase{0};
            bool ok = true;
            std::thread t([&] {
                MemoryManager::ThreadInitialize(16 * 1024);
                StackAllocator* old = StackAllocator::CurrentOnThread();
                void* before = BRUME_MALLOC(kMemTempAlloc, 100);
                ok = old != nullptr && old->InBlock(before);
                phase = 1;
                while (phase.load() != 2)
                    std::this_thread::yield();
                // The router went and came back: this thread is not in the new one.
                ok = ok && old->IsRetired() && !MM().GetTempAllocator()->IsAssigned();
                void* after = BRUME_MALLOC(kMemTempAlloc, 100);
                ok = ok && !old->InBlock(after) && OwnerName(after) == "ALLOC_DEFAULT";
                BRUME_FREE(kMemTempAlloc, after);
                MemoryManager::ThreadInitialize(16 * 1024);
                StackAllocator* fresh = StackAllocator::CurrentOnThread();
                void* again = BRUME_MALLOC(kMemTempAlloc, 100);
                ok = ok && fresh != nullptr && !fresh->IsRetired() && fresh->InBlock(again);
                BRUME_FREE(kMemTempAlloc, again);
                MemoryManager::ThreadCleanup();
                ok = ok && StackAllocator::CurrentOnThread() == nullptr;
            });
            while (phase.load() != 1)
                std::this_thread::yield();
            CleanupMemory();
            InitializeMemory();
            phase = 2;
            t.join();
            std::_Exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}
}
