#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/data/TableReader.h"
#include "game/core/base/DownloadConfig.h"
#include "game/data/UiResourceTable.h"
#include "game/data/tests/TableTestHelpers.h"
#include "platform/scripting-runtime/ScriptRuntime.h"
#include "scripting-api/Core/GameObject.h"
#include "scripting-api/Core/tests/ScriptingApiTestFixture.h"
#include "scripting-api/Core/tests/TestSupport.h"

namespace BE = BrumeEngine;

namespace
{
std::vector<std::string> g_Loads;
sys::Object* g_Prefab = nullptr;

// The built-in resources hold one prefab, "Prefabs/Title/TitleMenu".
sys::Object* ResourcesLoadStandIn(sys::String* path, sys::Object*)
{
    const std::string text = scriptapitests::Text(path);
    g_Loads.push_back(text);
    return text == "Prefabs/Title/TitleMenu" ? g_Prefab : nullptr;
}

class UiResourceTableTest : public testing::Test
{
protected:
    void SetUp() override
    {
        scriptapitests::StartScriptingApi();
        game::DownloadConfig::Use(game::DownloadConfig());
        game::GameLogBuffer::get_Instance()->Clear();
        game::UiResourceTable::get_Instance()->Clear();
        const std::string text = "10,Title,TitleMenu\n"
                                 "11,Dialog,Confirm\n"
                                 "10,Other,Repeated\n";
        game::TableReader reader;
        ASSERT_TRUE(reader.OpenBytes(text.data(), text.size()));
        ASSERT_TRUE(game::UiResourceTable::get_Instance()->ParseRows(reader));
    }
    void TearDown() override
    {
        game::UiResourceTable::get_Instance()->Clear();
        game::GameLogBuffer::get_Instance()->Clear();
    }
};
} // namespace

TEST_F(UiResourceTableTest, RowsByIdAndMisses)
{
    EXPECT_EQ(game::UiResourceTable::get_Instance()->Count(), 2);
    EXPECT_EQ(gametest::ErrorTexts(), std::vector<std::string>{"UiResourceTable: 2 rows: repeated id 10"});
    game::GameLogBuffer::get_Instance()->Clear();

    const game::UiResourceRow* row = game::UiResourceTable::Get(10);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(std::string(row->folder.c_str()), "Title"); // the first row of an id stays
    EXPECT_EQ(std::string(row->prefabName.c_str()), "TitleMenu");
    EXPECT_TRUE(gametest::ErrorTexts().empty());

    EXPECT_EQ(game::UiResourceTable::Get(99), nullptr);
    EXPECT_EQ(gametest::ErrorTexts(), std::vector<std::string>{"UiResourceTable: 2 rows: no id 99"});
}

TEST_F(UiResourceTableTest, PrefabsLoadThroughTheResourceCache)
{
    sys::RuntimeAddInternalCall("BrumeEngine.Resources::Load(System.String,System.Type)",
                                reinterpret_cast<const void*>(&ResourcesLoadStandIn));
    sys::Ref<BE::GameObject> prefab = BE::GameObject::Create(sys::String::NewUTF8("TitleMenu"));
    g_Prefab = prefab.Get();
    game::GameLogBuffer::get_Instance()->Clear();

    EXPECT_EQ(game::UiResourceTable::LoadPrefab(10), prefab.Get());
    EXPECT_EQ(game::UiResourceTable::LoadPrefab(11), nullptr); // listed, not built in
    EXPECT_EQ(game::UiResourceTable::LoadPrefab(0), nullptr);
    EXPECT_EQ(game::UiResourceTable::LoadPrefab(-3), nullptr);
    EXPECT_EQ(game::UiResourceTable::LoadPrefab(12), nullptr);
    EXPECT_EQ(g_Loads, (std::vector<std::string>{"Prefabs/Title/TitleMenu", "Prefabs/Dialog/Confirm"}));
    // Only the unknown id is logged; ids of 0 or less name no prefab.
    EXPECT_EQ(gametest::ErrorTexts(), std::vector<std::string>{"UiResourceTable: 2 rows: no id 12"});

    g_Prefab = nullptr;
    BE::Object::DestroyImmediate(prefab.Get());
    sys::RuntimeCollectPending();
}
