#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Misc/tests/EngineTestSuite.h"
#include "Runtime/Utilities/RuntimeInitCallbacks.h"
#include "serialize/tests/SerializeTestUtility.h"

namespace
{
Hash128 MakeHash(uint32_t a, uint32_t b)
{
    Hash128 hash;
    hash.u32[0] = a;
    hash.u32[1] = a;
    hash.u32[2] = b;
    hash.u32[3] = b;
    return hash;
}

// Stored layouts that leave fields out, read through their type trees.
struct WithoutShadowsAndVersion
{
    static const char* GetTypeString() { return "BuildSettings"; }
    core::string version{"2018.2.14v1"};
    bool hasSoftShadows = false;
    bool storeVersion = true;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(hasSoftShadows, "hasSoftShadows");
        transfer.Align();
        if (storeVersion)
            transfer.Transfer(version, "m_Version");
    }
};

class BuildSettingsTest : public EngineTestSuite<testing::Test>
{
protected:
    void SetUp() override
    {
        settings = MakeSettings();
        settings->m_Version = "2018.2.14v1";
    }
    void TearDown() override
    {
        for (BuildSettings* made : m_Made)
            Object::DestroyAndFree(made);
    }
    BuildSettings* MakeSettings()
    {
        Object* made = Object::Produce(&BuildSettings::s_TypeRecord, &BuildSettings::s_TypeRecord, 0, kMemBaseObject,
                                       kCreateObjectDefault);
        m_Made.push_back(static_cast<BuildSettings*>(made));
        return m_Made.back();
    }
    void ReadTolerantly(BuildSettings& into, WithoutShadowsAndVersion& layout)
    {
        dynamic_array<uint8_t> bytes = WriteStream(layout);
        TypeTree tree;
        MakeTypeTree(layout, "BuildSettings", tree);
        ASSERT_TRUE(SafeRead(into, "BuildSettings", tree, bytes));
    }

    BuildSettings* settings = nullptr;

private:
    std::vector<BuildSettings*> m_Made;
};

TEST_F(BuildSettingsTest, DefaultsAndLevelNames)
{
    BuildSettings* fresh = MakeSettings();
    EXPECT_STREQ("1.6.0", fresh->m_Version.c_str());
    EXPECT_TRUE(fresh->hasShadows && fresh->usesOnMouseEvents && fresh->isDebugBuild);
    EXPECT_FALSE(fresh->hasClusterRendering);
    for (const char* scene : {"Assets/A.brume", "Assets/B.brume", "Assets/C.brume"})
        settings->scenes.emplace_back(scene);
    settings->AfterLoad(kAfterLoadFromFile);
    ASSERT_EQ(3u, settings->levelNames.size());
    EXPECT_STREQ("level0", settings->levelNames[0].c_str());
    EXPECT_STREQ("level2", settings->levelNames[2].c_str());
    EXPECT_STREQ("Assets/B.brume", settings->GetScenePath(1).c_str());
    EXPECT_STREQ("", settings->GetScenePath(3).c_str());
    EXPECT_STREQ("", settings->GetScenePath(-1).c_str());
}

TEST_F(BuildSettingsTest, FindSceneBuildIndex)
{
    for (const char* scene : {"Assets/Scenes/Main.brume", "Assets/Other/Main.brume", "Levels/Extra.brume", "Assets/x.y/Dot"})
        settings->scenes.emplace_back(scene);
    struct Case
    {
        const char* name;
        int32_t index;
    };
    static const Case kCases[] = {
        {"main", 0},                        // bare name, any case
        {"MAIN", 0},
        {"Scenes/Main", 0},                 // short form
        {"Other/main", 1},
        {"assets/scenes/main.BRUME", 0},    // the stored path
        {"Levels/Extra", 2},                // outside Assets: only the extension goes
        {"Levels/Extra.brume", 2},
        {"Extra", 2},
        {"Dot", 3},                         // a dot in a folder is no extension
        {"Mai", -1},
        {"Scenes/Main.brume", -1},
        {"", -1},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(c.index, settings->FindSceneBuildIndex(c.name)) << c.name;
}

TEST_F(BuildSettingsTest, MakeFullScenePath)
{
    struct Case
    {
        const char* name;
        const char* path;
    };
    static const Case kCases[] = {
        {"Scenes/Main", "Assets/Scenes/Main.brume"},
        {"assets/Scenes/Main.BRUME", "assets/Scenes/Main.BRUME"},
        {"Assets", "Assets.brume"},
        {"AssetsMore/Main", "Assets/AssetsMore/Main.brume"},
        {"Main.brume", "Assets/Main.brume"},
    };
    for (const Case& c : kCases)
        EXPECT_STREQ(c.path, BuildSettings::MakeFullScenePath(c.name).c_str()) << c.name;
}

// Stored hash pairs out of key order, and a class id no type has: every
// lookup still finds what was stored, and the bytes survive a round trip.
TEST_F(BuildSettingsTest, HashMapsRoundTripAndLookUpWhateverTheStoredOrder)
{
    settings->scenes.emplace_back("Assets/Main.brume");
    settings->buildGUID.data[2] = 0xabcdef;
    settings->hasLocalLightShadows = false;
    settings->m_GraphicsAPIs.push_back(8);
    BuildSettingsClassHash known;
    known.type = &BuildSettings::s_TypeRecord;
    known.hash = MakeHash(7, 8);
    BuildSettingsClassHash unknown;
    unknown.type = &GlobalGameManager::s_TypeRecord;
    unknown.hash = MakeHash(9, 9);
    settings->runtimeClassHashes.push_back(unknown);
    settings->runtimeClassHashes.push_back(known);
    for (uint32_t key : {0x30u, 0x20u, 0x10u})
        settings->scriptHashes.push_back(BuildSettingsScriptHash{MakeHash(key, 1), MakeHash(key, 2)});

    dynamic_array<uint8_t> bytes = WriteStream(*settings);
    // The first stored class becomes one no type has.
    const int32_t storedId = GlobalGameManager::s_TypeRecord.classID;
    const int32_t missingId = 987654;
    uint8_t* at = std::search(bytes.begin(), bytes.end(), reinterpret_cast<const uint8_t*>(&storedId),
                              reinterpret_cast<const uint8_t*>(&storedId) + 4);
    ASSERT_NE(bytes.end(), at);
    std::memcpy(at, &missingId, 4);

    BuildSettings* read = MakeSettings();
    ASSERT_TRUE(ReadStream(*read, bytes));
    for (uint32_t key : {0x10u, 0x20u, 0x30u})
        EXPECT_TRUE(read->FindScriptHash(MakeHash(key, 1)) == MakeHash(key, 2)) << key;
    EXPECT_TRUE(read->FindScriptHash(MakeHash(0x40, 1)) == Hash128());
    EXPECT_TRUE(read->FindRuntimeClassHash(&BuildSettings::s_TypeRecord) == MakeHash(7, 8));
    EXPECT_TRUE(read->FindRuntimeClassHash(&GlobalGameManager::s_TypeRecord) == Hash128());
    EXPECT_EQ(2u, read->runtimeClassHashes.size());
    EXPECT_EQ(0xabcdefu, read->buildGUID.data[2]);
    EXPECT_FALSE(read->hasLocalLightShadows);
    ASSERT_EQ(1u, read->m_GraphicsAPIs.size());

    // Written back sorted, then stable.
    dynamic_array<uint8_t> once = WriteStream(*read);
    BuildSettings* again = MakeSettings();
    ASSERT_TRUE(ReadStream(*again, once));
    dynamic_array<uint8_t> twice = WriteStream(*again);
    EXPECT_EQ(once.size(), twice.size());
    EXPECT_TRUE(std::equal(once.begin(), once.end(), twice.begin(), twice.end()));

    // The same through the type tree.
    TypeTree tree;
    MakeTypeTree(*settings, "BuildSettings", tree);
    BuildSettings* tolerant = MakeSettings();
    ASSERT_TRUE(SafeRead(*tolerant, "BuildSettings", tree, bytes));
    EXPECT_TRUE(tolerant->FindScriptHash(MakeHash(0x20, 1)) == MakeHash(0x20, 2));
    EXPECT_TRUE(tolerant->FindRuntimeClassHash(&BuildSettings::s_TypeRecord) == MakeHash(7, 8));
    EXPECT_STREQ("Assets/Main.brume", tolerant->GetScenePath(0).c_str());
}

TEST_F(BuildSettingsTest, TolerantReadKeepsWhatTheRecordLacks)
{
    WithoutShadowsAndVersion layout;
    BuildSettings* read = MakeSettings();
    ReadTolerantly(*read, layout);
    EXPECT_TRUE(read->hasShadows);
    EXPECT_FALSE(read->hasSoftShadows);
    EXPECT_STREQ("2018.2.14v1", read->m_Version.c_str());
}

using BuildSettingsDeathTest = BuildSettingsTest;

TEST_F(BuildSettingsDeathTest, VersionCheck)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case
    {
        const char* version;
        bool passes;
    };
    for (const Case& c : {Case{"2018.2.14v1", true}, Case{"5.0.0a1", true}, Case{"4.7.2f1", false}, Case{"1.6.0", false}})
    {
        SCOPED_TRACE(c.version);
        settings->m_Version = c.version;
        dynamic_array<uint8_t> bytes = WriteStream(*settings);
        BuildSettings* read = MakeSettings();
        if (c.passes)
            EXPECT_TRUE(ReadStream(*read, bytes));
        else
            EXPECT_EXIT(ReadStream(*read, bytes), testing::ExitedWithCode(1), "");
    }
    // A record without a version keeps the default, which is too old.
    WithoutShadowsAndVersion layout;
    layout.storeVersion = false;
    BuildSettings* read = MakeSettings();
    EXPECT_EXIT(ReadTolerantly(*read, layout), testing::ExitedWithCode(1), "");
}
}
