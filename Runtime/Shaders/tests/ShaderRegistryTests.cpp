// The tag and keyword registries: fixed identifiers, letter case, the
// keyword capacity, and two threads registering one new name.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderTags.h"

namespace
{
TEST(ShaderTags, FixedIdentifiersAndLetterCase)
{
    ShaderTags::Initialize();
    const struct
    {
        const char* name;
        int32_t id;
    } rows[] = {{"LIGHTMODE", 1}, {"LightMode", 1}, {"SHADOWCASTER", 2}, {"Vertex", 4}, {"VERTEX", 4},
                {"RenderType", 14}, {"RenderPipeline", 17}, {"ALWAYS", 18}, {"FORWARDBASE", 19},
                {"SRPDEFAULTUNLIT", 27}, {"", 0}};
    for (const auto& row : rows)
        EXPECT_EQ(ShaderTags::GetTagId(row.name), row.id) << row.name;
    EXPECT_EQ(ShaderTags::GetTagName(0), "");
    EXPECT_EQ(ShaderTags::GetTagName(1), "LIGHTMODE");
    EXPECT_EQ(ShaderTags::GetTagName(4), "Vertex");
    EXPECT_EQ(ShaderTags::GetTagName(0x7FFFFFF0), "<unknown tag>");
}

TEST(ShaderTags, PassTypeFromLightMode)
{
    ShaderTagMap tags;
    EXPECT_EQ(ShaderTags::PassTypeFromTags(ShaderTags::kPassForwardAdd, tags), ShaderTags::kPassForwardAdd);
    tags[ShaderTags::kLightMode] = ShaderTags::GetTagId("Vertex");
    EXPECT_EQ(ShaderTags::PassTypeFromTags(ShaderTags::kPassAlways, tags), ShaderTags::kPassVertex);
    tags[ShaderTags::kLightMode] = ShaderTags::GetTagId("ShadowCaster");
    EXPECT_EQ(ShaderTags::PassTypeFromTags(ShaderTags::kPassAlways, tags), ShaderTags::kPassShadowCaster);
    tags[ShaderTags::kLightMode] = ShaderTags::GetTagId("SomethingElse");
    EXPECT_EQ(ShaderTags::PassTypeFromTags(ShaderTags::kPassAlways, tags), ShaderTags::kPassNeverExecuted);
}

// Both threads get one identifier, and the registry holds the name once.
template<class Register, class Count>
void ExpectOneRegistration(Register registerName, Count count)
{
    for (int round = 0; round < 20; ++round)
    {
        const std::string name = "RaceName" + std::to_string(round);
        const size_t before = count();
        int32_t ids[2] = {-2, -2};
        std::thread a([&] { ids[0] = registerName(name.c_str()); });
        std::thread b([&] { ids[1] = registerName(name.c_str()); });
        a.join();
        b.join();
        EXPECT_EQ(ids[0], ids[1]);
        EXPECT_EQ(count(), before + 1);
    }
}

TEST(ShaderTags, TwoThreadsRegisterOneName)
{
    ShaderTags::Initialize();
    ExpectOneRegistration([](const char* name) { return ShaderTags::GetTagId(name); },
                          [] { return ShaderTags::GetCount(); });
}

TEST(ShaderKeywords, SetBits)
{
    ShaderKeywordSet set;
    for (int index : {0, 63, 64, 255})
        set.Enable(index);
    for (int index : {-1, 256, 1000})
        set.Enable(index); // outside the set: nothing
    EXPECT_EQ(set.Count(), 4);
    EXPECT_TRUE(set.IsEnabled(64));
    EXPECT_FALSE(set.IsEnabled(-1));
    set.Disable(-1);
    set.Disable(63);
    int seen[4] = {};
    int n = 0;
    set.ForEach([&](int index) { seen[n++] = index; });
    EXPECT_EQ(n, 3);
    EXPECT_EQ(seen[0], 0);
    EXPECT_EQ(seen[2], 255);
    ShaderKeywordSet other = set;
    EXPECT_TRUE(other == set);
    other.Enable(7);
    EXPECT_TRUE(other != set);
}

// Runs last among the keyword tests: it fills the registry.
TEST(ShaderKeywords, FixedIndicesCaseAndCapacity)
{
    ShaderKeywordRegistry::Cleanup();
    ShaderKeywordRegistry::Initialize();
    EXPECT_EQ(ShaderKeywordRegistry::GetOrCreateIndex("SPOT"), 0);
    EXPECT_EQ(ShaderKeywordRegistry::GetOrCreateIndex("_EMISSION"), 20);
    EXPECT_EQ(ShaderKeywordRegistry::GetOrCreateIndex("EDITOR_VISUALIZATION"), 32);
    EXPECT_EQ(ShaderKeywordRegistry::GetOrCreateIndex("MY_KEYWORD"), 33);
    EXPECT_EQ(ShaderKeywordRegistry::GetOrCreateIndex("my_keyword"), 34); // letter case matters
    EXPECT_STREQ(ShaderKeywordRegistry::GetName(33), "MY_KEYWORD");
    EXPECT_STREQ(ShaderKeywordRegistry::GetName(300), "");

    ExpectOneRegistration([](const char* name) { return ShaderKeywordRegistry::GetOrCreateIndex(name); },
                          [] { return size_t(ShaderKeywordRegistry::GetCount()); });

    LogCapture log;
    for (int i = ShaderKeywordRegistry::GetCount(); i < 256; ++i)
        EXPECT_EQ(ShaderKeywordRegistry::GetOrCreateIndex(("FILL_" + std::to_string(i)).c_str()), i);
    EXPECT_EQ(log.Count(), 0u); // the 256th name fits silently

    // The 257th is refused: no index, so no other keyword's bit.
    EXPECT_EQ(ShaderKeywordRegistry::GetOrCreateIndex("ONE_TOO_MANY"), -1);
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_EQ(log.Messages()[0].rfind("Maximum number (256) of shader keywords exceeded, keyword ONE_TOO_MANY will "
                                      "be ignored.\nYou will have to delete some shaders or make them use less "
                                      "keywords.\nKeywords used in project now: BRUME_HDR_ON",
                                      0),
              0u);
    EXPECT_EQ(ShaderKeywordRegistry::GetOrCreateIndex("ONE_TOO_MANY"), -1);
    EXPECT_EQ(ShaderKeywordRegistry::GetCount(), 256);
    ShaderKeywordSet set;
    set.Enable(ShaderKeywordRegistry::GetOrCreateIndex("ONE_TOO_MANY"));
    EXPECT_TRUE(set.IsEmpty());
    EXPECT_EQ(ShaderKeywordRegistry::GetOrCreateIndex("SPOT"), 0);
    ShaderKeywordRegistry::Cleanup();
}
} // namespace
