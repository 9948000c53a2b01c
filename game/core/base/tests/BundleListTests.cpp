#include <gtest/gtest.h>

#include <string>

#include "game/core/base/BundleList.h"
#include "platform/scripting-runtime/ScriptCorlib.h"
#include "scripting-api/Core/StringFormatter.h"
#include "scripting-api/Core/tests/ScriptingApiTestFixture.h"

namespace
{
const char* const kList = R"({
  "name": "main",
  "bundles": [
    {"url": "https://cdn.test/b/ui", "name": "ui", "size": 1200, "crc": 11, "hash": "00112233445566778899aabbccddeeff",
     "number2": 1, "category": 1, "dependencies": ["shared"]},
    {"url": "https://cdn.test/b/shared", "name": "shared", "size": 800, "crc": 22, "hash": "ffeeddccbbaa99887766554433221100",
     "category": 2},
    {"url": "https://cdn.test/b/ui2", "name": "ui", "size": 5, "crc": 33, "hash": "", "category": 3},
    {"url": "https://cdn.test/b/none", "name": "", "crc": 44, "category": 9}
  ]
})";

std::string Text(sys::String* s)
{
    return s != nullptr ? BrumeEngine::ToUTF8(s) : std::string("<null>");
}

class BundleListTest : public testing::Test
{
protected:
    void SetUp() override { scriptapitests::StartScriptingApi(); }
};
} // namespace

TEST_F(BundleListTest, LookupsByIndexNameCrcAndHash)
{
    sys::Ref<game::BundleList> list = game::BundleList::Parse(kList);
    ASSERT_EQ(list->Count(), 4);
    EXPECT_EQ(list->Get(-1), nullptr);
    EXPECT_EQ(list->Get(4), nullptr);
    game::BundleInfo* ui = list->Get(0);
    ASSERT_NE(ui, nullptr);
    EXPECT_EQ(Text(ui->url.Get()), "https://cdn.test/b/ui");
    EXPECT_EQ(ui->number1, 1200);
    EXPECT_TRUE(ui->HasNumber2());
    EXPECT_TRUE(ui->HasDependencies());
    EXPECT_EQ(Text(ui->DependencyAt(0)), "shared");
    EXPECT_EQ(Text(ui->FileName()), "ui.bundle");
    EXPECT_EQ(Text(list->Get(3)->FileName()), "");
    EXPECT_FALSE(list->Get(1)->HasDependencies());

    // The first of two entries of one name; names are case-sensitive.
    EXPECT_EQ(list->FindByName("ui"), ui);
    EXPECT_EQ(list->FindByName("UI"), nullptr);
    EXPECT_EQ(list->FindByName("missing"), nullptr);
    EXPECT_EQ(list->FindByCrc(22), list->Get(1));
    EXPECT_EQ(list->FindByHash(list->Get(1)->GetHash()), list->Get(1));
    EXPECT_EQ(list->FindByCrc(99), nullptr);

    // An empty list answers like a missing one.
    sys::Ref<game::BundleList> empty = game::BundleList::Parse(R"({"name": "x"})");
    EXPECT_EQ(empty->Count(), 0);
    EXPECT_EQ(empty->Get(0), nullptr);
}

TEST_F(BundleListTest, MalformedListsRaise)
{
    for (const char* text : {"", "{", "[1, 2]", "{\"bundles\": [ {\"name\": \"a\" }"})
        EXPECT_THROW(game::BundleList::Parse(text), sys::ScriptException) << text;
}
