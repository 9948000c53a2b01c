#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/tests/ObjectModelTestEnvironment.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Containers/basic_string.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/RuntimeInitializeOnLoadManager.h"
#include "Runtime/PreloadManager/PreloadData.h"
#include "serialize/PersistentManager.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"

// A manager under the class name the table expects, whose real class lives
// in a module this test does not link.
#define TEST_MANAGER(Name)                                  \
    class Name : public GlobalGameManager                    \
    {                                                        \
    public:                                                  \
        using GlobalGameManager::GlobalGameManager;          \
        BRUME_DECLARE_OBJECT_CLASS                           \
    };
TEST_MANAGER(AudioManager)
#undef TEST_MANAGER

BRUME_IMPLEMENT_OBJECT_CLASS(AudioManager, &GlobalGameManager::s_TypeRecord, "AudioManager", "", 11, false, nullptr, nullptr, nullptr)

namespace
{
const char kFailureTail[] = ").\r\nMost likely data file is corrupted, or built with mismatching\r\neditor and platform support versions.";

class ManagerTable : public testing::Test
{
protected:
    void TearDown() override
    {
        // Loaded managers, stored or refused; destroying one empties its slot.
        dynamic_array<Object*> managers(kMemTempAlloc);
        Object::FindAllObjectsOfType(&GameManager::s_TypeRecord, managers);
        for (Object* m : managers)
            Object::DestroyAndFree(m);
        for (int slot = 0; slot < kManagerSlotCount; ++slot)
            EXPECT_FALSE(GameManagerTable::Has(slot)) << slot;
    }
    // Adds an object of the class to the file (written again as it grows;
    // files are opened only when loading starts).
    void Store(const char* file, int64_t localId, const TypeRecord* type)
    {
        std::vector<std::pair<int64_t, const TypeRecord*>>& objects = m_Files[file];
        objects.emplace_back(localId, type);
        SerializedFileWriter writer;
        writer.SetTypeTrees(false);
        for (const auto& object : objects)
        {
            if (object.second != &BuildSettings::s_TypeRecord)
            {
                writer.AddObjectOfClass(object.first, object.second);
                continue;
            }
            // Default build settings carry a version too old to be read.
            BuildSettings* settings = NewTestObject<BuildSettings>();
            settings->m_Version = "2018.2.14v1";
            writer.AddObject(object.first, *settings);
            Object::DestroyAndFree(settings);
        }
        ASSERT_TRUE(writer.WriteToFile(file));
    }
    // The six managers of the no-graphics step, local id = slot + 1.
    void StoreNoGraphicsManagers(const char* file)
    {
        Store(file, 1, &PlayerSettings::s_TypeRecord);
        Store(file, 2, &InputManager::s_TypeRecord);
        Store(file, 11, &BuildSettings::s_TypeRecord);
        Store(file, 7, &GraphicsSettings::s_TypeRecord);
        Store(file, 12, &QualitySettings::s_TypeRecord);
        Store(file, 17, &RuntimeInitializeOnLoadManager::s_TypeRecord);
    }
    static int32_t IdOf(const char* file, int64_t localId)
    {
        return GetPersistentManager()->InstanceIdForPathAndLocalId(core::string(file), localId);
    }

    std::map<std::string, std::vector<std::pair<int64_t, const TypeRecord*>>> m_Files;
};

TEST_F(ManagerTable, ExpectedTypesComeFromClassNames)
{
    const GameManagerTable& table = GameManagerTable::Get();
    EXPECT_EQ(&TimeManager::s_TypeRecord, table.expectedTypes[kTimeManagerSlot]);
    EXPECT_EQ(&PlayerSettings::s_TypeRecord, table.expectedTypes[kPlayerSettingsSlot]);
    EXPECT_EQ(nullptr, table.expectedTypes[kClusterInputManagerSlot]);
    EXPECT_EQ(nullptr, table.expectedTypes[kStreamingManagerSlot]);
    EXPECT_STREQ("MonoManager", GameManagerTable::GetSlotClassName(kScriptingManagerSlot));
}

TEST_F(ManagerTable, NoGraphicsLoadStopsAtTheFirstMissingManager)
{
    Store("mem:/gm-missing", 1, &PlayerSettings::s_TypeRecord);
    Store("mem:/gm-missing", 2, &InputManager::s_TypeRecord);
    core::string error = GameManagerTable::LoadNoGraphicsManagers("mem:/gm-missing");
    EXPECT_EQ(std::string("Failed to load BuildSettings (internal index #10") + kFailureTail, error.c_str());
    EXPECT_TRUE(GameManagerTable::Get().managers[kPlayerSettingsSlot]->Is<PlayerSettings>());
    EXPECT_TRUE(GameManagerTable::Has(kInputManagerSlot));
    EXPECT_FALSE(GameManagerTable::Has(kBuildSettingsSlot));
    EXPECT_FALSE(GameManagerTable::Has(kGraphicsSettingsSlot));
}

TEST_F(ManagerTable, NoGraphicsLoadRefusesAManagerOfAnotherClass)
{
    Store("mem:/gm-wrong", 1, &PlayerSettings::s_TypeRecord);
    Store("mem:/gm-wrong", 2, &TimeManager::s_TypeRecord);
    core::string error = GameManagerTable::LoadNoGraphicsManagers("mem:/gm-wrong");
    EXPECT_EQ(std::string("Failed to load InputManager (internal index #1") + kFailureTail, error.c_str());
    EXPECT_FALSE(GameManagerTable::Has(kInputManagerSlot));
}

TEST_F(ManagerTable, NoGraphicsLoadFillsItsSixSlots)
{
    StoreNoGraphicsManagers("mem:/gm-good");
    EXPECT_STREQ("", GameManagerTable::LoadNoGraphicsManagers("mem:/gm-good").c_str());
    for (int slot : {0, 1, 10, 6, 11, 16})
        EXPECT_TRUE(GameManagerTable::GetByIndex(slot)->IsDerivedFrom(GameManagerTable::Get().expectedTypes[slot])) << slot;
    EXPECT_STREQ("BuildSettings", GameManagerTable::GetByIndex(kBuildSettingsSlot)->GetName());
}

TEST_F(ManagerTable, GraphicsLoadRefusesAManagerOfAnotherClass)
{
    // A bad file puts an audio manager where the time manager belongs: the
    // slot must not hold it, or typed getters would cast it.
    Store("mem:/gm-gfx-wrong", 8, &AudioManager::s_TypeRecord);
    Store("mem:/gm-gfx-wrong.assets", 1, &PreloadData::s_TypeRecord);
    core::string error = GameManagerTable::LoadGraphicsManagers("mem:/gm-gfx-wrong", "mem:/gm-gfx-wrong.assets", ~0u);
    EXPECT_EQ(std::string("Failed to load TimeManager (internal index #7") + kFailureTail, error.c_str());
    EXPECT_FALSE(GameManagerTable::Has(kTimeManagerSlot));
}

TEST_F(ManagerTable, GraphicsLoadNeedsPreloadData)
{
    Store("mem:/gm-gfx-nopreload", 8, &TimeManager::s_TypeRecord);
    Store("mem:/gm-gfx-nopreload.assets", 1, &TestObject::s_TypeRecord);
    EXPECT_STREQ("PreloadData is missing. It should always be there.",
                 GameManagerTable::LoadGraphicsManagers("mem:/gm-gfx-nopreload", "mem:/gm-gfx-nopreload.assets", ~0u).c_str());
    // A missing manager leaves its slot empty; a present one is stored.
    EXPECT_TRUE(GameManagerTable::Has(kTimeManagerSlot));
    EXPECT_FALSE(GameManagerTable::Has(kAudioManagerSlot));
    Object::DestroyAndFree(ObjectRegistry::Get()->Find(IdOf("mem:/gm-gfx-nopreload.assets", 1)));
}

TEST_F(ManagerTable, GraphicsLoadHonoursTheMaskAndLoadsThePreloadAssets)
{
    Store("mem:/gm-gfx", 8, &TimeManager::s_TypeRecord);
    Store("mem:/gm-gfx", 4, &AudioManager::s_TypeRecord);
    Store("mem:/gm-gfx", 16, &TestSettingsManager::s_TypeRecord); // slot 15: no class, never loaded
    Store("mem:/gm-gfx.assets", 1, &PreloadData::s_TypeRecord);
    Store("mem:/gm-gfx.assets", 2, &TestObject::s_TypeRecord);
    int32_t preloadId = IdOf("mem:/gm-gfx.assets", 1);
    int32_t assetId = IdOf("mem:/gm-gfx.assets", 2);
    int32_t slot15Id = IdOf("mem:/gm-gfx", 16);

    uint32_t mask = ~0u & ~(1u << kAudioManagerSlot);
    EXPECT_STREQ("", GameManagerTable::LoadGraphicsManagers("mem:/gm-gfx", "mem:/gm-gfx.assets", mask).c_str());
    EXPECT_TRUE(GameManagerTable::Has(kTimeManagerSlot));
    EXPECT_FALSE(GameManagerTable::Has(kAudioManagerSlot));
    EXPECT_EQ(nullptr, ObjectRegistry::Get()->Find(slot15Id));
    EXPECT_NE(nullptr, ObjectRegistry::Get()->Find(assetId));
    Object::DestroyAndFree(ObjectRegistry::Get()->Find(assetId));
    Object::DestroyAndFree(ObjectRegistry::Get()->Find(preloadId));
}

TEST_F(ManagerTable, DestroyingAManagerEmptiesOnlyItsSlot)
{
    TimeManager* time = NewTestObject<TimeManager>();
    InputManager* input = NewTestObject<InputManager>();
    GameManagerTable::Set(kTimeManagerSlot, time);
    GameManagerTable::Set(kInputManagerSlot, input);
    Object::DestroyAndFree(time);
    EXPECT_FALSE(GameManagerTable::Has(kTimeManagerSlot));
    EXPECT_EQ(input, GameManagerTable::GetByIndex(kInputManagerSlot));
}
}
