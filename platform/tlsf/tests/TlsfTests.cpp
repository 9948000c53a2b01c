#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "platform/tlsf/Tlsf.h"

namespace
{
struct Pool
{
    explicit Pool(size_t bytes) : memory(bytes), control(tlsf::Create(memory.data(), bytes)) {}
    std::vector<unsigned char> memory;
    tlsf::Control* control;
};

struct WalkTotals
{
    size_t used = 0;
    size_t free = 0;
    size_t blocks = 0;
};
void Tally(void*, size_t size, bool used, void* user)
{
    WalkTotals* t = static_cast<WalkTotals*>(user);
    (used ? t->used : t->free) += size;
    ++t->blocks;
}
WalkTotals Walk(tlsf::Control* c)
{
    WalkTotals t;
    tlsf::WalkPool(c, Tally, &t);
    return t;
}

TEST(Tlsf, RejectsRegionsTooSmall)
{
    std::vector<unsigned char> tiny(tlsf::ControlSize());
    EXPECT_EQ(tlsf::Create(tiny.data(), tiny.size()), nullptr);
}

TEST(Tlsf, AlignmentAndSizesAcrossRequests)
{
    Pool pool(1 << 20);
    ASSERT_NE(pool.control, nullptr);
    for (size_t align : {size_t(8), size_t(16), size_t(64), size_t(4096)})
    {
        for (size_t size : {size_t(1), size_t(24), size_t(100), size_t(4000), size_t(70000)})
        {
            SCOPED_TRACE(testing::Message() << "align " << align << " size " << size);
            void* p = tlsf::AllocateAligned(pool.control, align, size);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % align, 0u);
            EXPECT_GE(tlsf::BlockSize(p), size);
            std::memset(p, 0x5A, size);
            EXPECT_TRUE(tlsf::Check(pool.control));
            tlsf::Free(pool.control, p);
            EXPECT_TRUE(tlsf::Check(pool.control));
        }
    }
    // Everything freed: one free block again.
    WalkTotals t = Walk(pool.control);
    EXPECT_EQ(t.blocks, 1u);
    EXPECT_EQ(t.used, 0u);
}

TEST(Tlsf, ExhaustionAnswersNullAndFreeingRestoresRoom)
{
    Pool pool(64 * 1024);
    std::vector<void*> blocks;
    while (void* p = tlsf::AllocateAligned(pool.control, 16, 1000))
        blocks.push_back(p);
    EXPECT_GT(blocks.size(), 50u);
    EXPECT_EQ(tlsf::AllocateAligned(pool.control, 16, 1000), nullptr);
    EXPECT_EQ(tlsf::AllocateAligned(pool.control, 16, size_t(1) << 40), nullptr);
    for (void* p : blocks)
        tlsf::Free(pool.control, p);
    EXPECT_TRUE(tlsf::Check(pool.control));
    EXPECT_NE(tlsf::AllocateAligned(pool.control, 16, 32 * 1024), nullptr);
}

TEST(Tlsf, ReallocateGrowsInPlaceAndKeepsContents)
{
    Pool pool(1 << 20);
    char* a = static_cast<char*>(tlsf::AllocateAligned(pool.control, 16, 100));
    std::memset(a, 7, 100);
    // Nothing after it: growth stays in place.
    char* b = static_cast<char*>(tlsf::ReallocateAligned(pool.control, a, 16, 5000));
    EXPECT_EQ(a, b);
    EXPECT_GE(tlsf::BlockSize(b), 5000u);
    // A neighbour blocks in-place growth: the block moves, contents kept.
    void* wall = tlsf::AllocateAligned(pool.control, 16, 64);
    char* c = static_cast<char*>(tlsf::ReallocateAligned(pool.control, b, 16, 20000));
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c, b);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(c[i], 7);
    // Shrinking stays in place; an impossible size fails and keeps the block.
    EXPECT_EQ(tlsf::ReallocateAligned(pool.control, c, 16, 50), c);
    EXPECT_EQ(tlsf::ReallocateAligned(pool.control, c, 16, 4u << 20), nullptr);
    EXPECT_EQ(c[49], 7);
    EXPECT_TRUE(tlsf::Check(pool.control));
    tlsf::Free(pool.control, c);
    tlsf::Free(pool.control, wall);
    EXPECT_EQ(Walk(pool.control).blocks, 1u);
}

// Random allocate/free/reallocate with patterns: catches overlapping blocks and
// broken coalescing.
TEST(Tlsf, RandomStressKeepsBlocksDisjoint)
{
    Pool pool(4 << 20);
    std::mt19937 rng(12345);
    struct Live
    {
        unsigned char* p;
        size_t size;
        unsigned char tag;
    };
    std::vector<Live> live;
    for (int step = 0; step < 20000; ++step)
    {
        int op = rng() % 3;
        if (op == 0 || live.empty())
        {
            size_t size = 1 + rng() % (rng() % 8 == 0 ? 20000 : 300);
            size_t align = size_t(8) << (rng() % 5);
            auto* p = static_cast<unsigned char*>(tlsf::AllocateAligned(pool.control, align, size));
            if (p == nullptr)
                continue;
            ASSERT_EQ(reinterpret_cast<uintptr_t>(p) % align, 0u);
            unsigned char tag = static_cast<unsigned char>(step);
            std::memset(p, tag, size);
            live.push_back({p, size, tag});
        }
        else
        {
            size_t i = rng() % live.size();
            for (size_t k = 0; k < live[i].size; ++k)
                ASSERT_EQ(live[i].p[k], live[i].tag) << "block overwritten at step " << step;
            if (op == 1)
            {
                tlsf::Free(pool.control, live[i].p);
                live[i] = live.back();
                live.pop_back();
            }
            else
            {
                size_t size = 1 + rng() % 2000;
                auto* p = static_cast<unsigned char*>(tlsf::ReallocateAligned(pool.control, live[i].p, 16, size));
                if (p == nullptr)
                    continue;
                size_t kept = size < live[i].size ? size : live[i].size;
                for (size_t k = 0; k < kept; ++k)
                    ASSERT_EQ(p[k], live[i].tag);
                std::memset(p, live[i].tag, size);
                live[i].p = p;
                live[i].size = size;
            }
        }
        if (step % 1000 == 0)
        {
            ASSERT_TRUE(tlsf::Check(pool.control));
        }
    }
    for (const Live& l : live)
        tlsf::Free(pool.control, l.p);
    EXPECT_TRUE(tlsf::Check(pool.control));
    EXPECT_EQ(Walk(pool.control).blocks, 1u);
}
}
