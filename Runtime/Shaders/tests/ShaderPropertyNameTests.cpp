#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "Runtime/Shaders/ShaderPropertyName.h"

namespace
{
// Resolved during static initialisation, before the registry exists.
ShaderPropertyName g_StaticName;
const bool g_Queued = (ShaderPropertyName::InitFromString(g_StaticName, "_QueuedBeforeStartup"), true);

TEST(ShaderPropertyName, RegistryIdentifiers)
{
    ASSERT_TRUE(g_Queued);
    ShaderPropertyName::InitializeRegistry();
    EXPECT_EQ(ShaderPropertyName::IdFromString(""), 0);
    EXPECT_EQ(g_StaticName.index, 1); // queued names come right after ""
    EXPECT_EQ(ShaderPropertyName::IdFromString("<noninit>"), -1);
    EXPECT_STREQ(ShaderPropertyName::GetName(-1), "<noninit>");

    const int32_t lower = ShaderPropertyName::IdFromString("_MainTexCase");
    const int32_t upper = ShaderPropertyName::IdFromString("_maintexcase");
    EXPECT_NE(lower, upper);
    EXPECT_EQ(ShaderPropertyName::IdFromString("_MainTexCase"), lower);
    EXPECT_STREQ(ShaderPropertyName::GetName(lower), "_MainTexCase");
    EXPECT_STREQ(ShaderPropertyName::GetName(0x3FFFFFF0), "<noninit>");
}

TEST(ShaderPropertyName, BuiltinsTakeNoSequentialNumber)
{
    const int32_t before = ShaderPropertyName::IdFromString("_BeforeBuiltins");
    const int32_t time = ShaderPropertyName::IdFromString("_Time");
    EXPECT_EQ(uint32_t(time), 0x40000000u + 74);
    EXPECT_EQ(ShaderPropertyName::IdFromString("_AfterBuiltins"), before + 1);
    EXPECT_STREQ(ShaderPropertyName::GetName(time), "_Time");
    int32_t found = 0;
    ShaderPropertyName::FindIdByNameHash(found, ShaderPropertyName::ComputeNameHash("_Time"));
    EXPECT_EQ(found, time);
    ShaderPropertyName::FindIdByNameHash(found, 0x0FFFFFFF);
    EXPECT_EQ(found, -1);

    EXPECT_EQ(uint32_t(ShaderPropertyName::IdFromString("glstate_light2_position")), 0x40000000u + 10);
    EXPECT_STREQ(ShaderPropertyName::GetName(int32_t(0x40000000u + 10)), "brume_LightPosition2");
    EXPECT_EQ(uint32_t(ShaderPropertyName::IdFromString("brume_WorldToShadow")), 0x80000000u + 6);
    EXPECT_EQ(uint32_t(ShaderPropertyName::IdFromString("bump")), 0xC0000000u + 7);
    EXPECT_STREQ(ShaderPropertyName::GetName(int32_t(0x40000000u + 120)), "<noninit>");
    EXPECT_STREQ(ShaderPropertyName::GetName(int32_t(0xC0000000u + 23)), "<noninit>");
}

TEST(ShaderPropertyName, ConcurrentResolutionGivesOneIdentifier)
{
    const int32_t first = ShaderPropertyName::IdFromString("_ConcurrentBase");
    std::vector<int32_t> ids(8);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&ids, t] { ids[t] = ShaderPropertyName::IdFromString("_ConcurrentName"); });
    for (std::thread& t : threads)
        t.join();
    for (int32_t id : ids)
        EXPECT_EQ(id, ids[0]);
    EXPECT_EQ(ids[0], first + 1);
    EXPECT_EQ(ShaderPropertyName::IdFromString("_ConcurrentNext"), first + 2);
}

TEST(ShaderPropertyNameDeathTest, PendingTableOverflowFailsLoudly)
{
    EXPECT_DEATH(
        {
            ShaderPropertyName::CleanupRegistry();
            static ShaderPropertyName slots[ShaderPropertyName::kMaxPendingNames + 1];
            for (ShaderPropertyName& s : slots)
                ShaderPropertyName::InitFromString(s, "_Pending");
        },
        "more than 500 names");
}
} // namespace
