#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Misc/tests/ComponentTestClasses.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "serialize/tests/SerializeTestUtility.h"

namespace
{
// Objects of the walk are ids with a class; resolving one records it.
std::map<int32_t, const TypeRecord*>& Classes()
{
    static std::map<int32_t, const TypeRecord*> classes;
    return classes;
}
std::vector<int32_t>& Resolved()
{
    static std::vector<int32_t> resolved;
    return resolved;
}

class ResourceManagerTest : public EngineTest
{
protected:
    void SetUp() override
    {
        manager = NewObject<ResourceManager>();
        Classes().clear();
        Resolved().clear();
        ResourceManager::SetWalkHooks(
            [](int32_t id) -> const TypeRecord* {
                auto it = Classes().find(id);
                return it != Classes().end() ? it->second : nullptr;
            },
            [](int32_t id) -> Object* {
                Resolved().push_back(id);
                return nullptr;
            });
    }
    void TearDown() override
    {
        ResourceManager::SetWalkHooks(nullptr, nullptr);
        Object::DestroyAndFree(manager);
    }
    void Path(const char* path, int32_t id) { manager->m_Container.push_back(ResourcePathEntry{core::string(path), PPtr<Object>(id)}); }
    void Depends(int32_t id, std::vector<int32_t> dependencies)
    {
        ResourceManager_Dependency entry;
        entry.m_Object = PPtr<Object>(id);
        for (int32_t d : dependencies)
            entry.m_Dependencies.push_back(PPtr<Object>(d));
        manager->m_DependentAssets.push_back(entry);
    }
    std::vector<int32_t> Ids(ResourceManager::Range range)
    {
        std::vector<int32_t> ids;
        for (auto it = range.first; it != range.second; ++it)
            ids.push_back(it->second.GetInstanceID());
        return ids;
    }
    ResourceManager* manager = nullptr;
};

TEST_F(ResourceManagerTest, PathsAreLoweredBeforeTheLookupAndEqualKeysKeepTheirOrder)
{
    Path("textures/wood", 8);
    Path("Textures/Stone", 9);
    Path("audio/hit", 10);
    Path("textures/wood", 6);
    Path("textures/woodgrain", 7);
    manager->SortAfterRead();
    EXPECT_EQ(Ids(manager->GetPathRange("Textures/WOOD")), (std::vector<int32_t>{8, 6}));
    EXPECT_EQ(Ids(manager->GetPathRange("textures/stone")), std::vector<int32_t>{});
    EXPECT_EQ(Ids(manager->GetPathRange("Textures/Stone")), std::vector<int32_t>{});
    EXPECT_EQ(Ids(manager->GetAll()), (std::vector<int32_t>{9, 10, 8, 6, 7}));
}

TEST_F(ResourceManagerTest, ScriptsOfTheClosureLoadInTheFirstPassAndCyclesEnd)
{
    // 1 needs 2 (a script), 3; 3 needs 4 (a script), 1 (a cycle); 5 has no entry.
    Classes()[2] = TypeOf<MonoScript>();
    Classes()[4] = TypeOf<MonoScript>();
    Classes()[3] = TypeOf<FakeTexture2D>();
    Depends(3, {4, 1});
    Depends(1, {2, 3, 5});
    manager->SortAfterRead();
    manager->PreloadDependencies(1);
    EXPECT_EQ(Resolved(), (std::vector<int32_t>{2, 4, 2, 3, 4, 1, 5}));
    Resolved().clear();
    manager->PreloadDependencies(5);
    EXPECT_TRUE(Resolved().empty());
}

// The walk used to recurse per dependency.
TEST_F(ResourceManagerTest, ALongChainIsWalkedWithoutRecursion)
{
    constexpr int32_t kLength = 100000;
    for (int32_t id = 1; id < kLength; ++id)
        Depends(id, {id + 1});
    manager->SortAfterRead();
    manager->PreloadDependencies(1);
    ASSERT_EQ(Resolved().size(), static_cast<size_t>(kLength - 1));
    EXPECT_EQ(Resolved().back(), kLength);
}

TEST_F(ResourceManagerTest, AStreamRoundTripKeepsEntriesAndSortsDependencies)
{
    Path("b", 0);
    Path("a", 0);
    Depends(0, {});
    dynamic_array<uint8_t> bytes = WriteStream(*manager);
    ResourceManager* read = NewObject<ResourceManager>();
    ASSERT_TRUE(ReadStream(*read, bytes));
    ASSERT_EQ(read->m_Container.size(), 2u);
    EXPECT_EQ(read->m_Container[0].first, "a");
    EXPECT_EQ(read->m_DependentAssets.size(), 1u);
    EXPECT_TRUE(read->ExcludedFromReferenceWalk());
    Object::DestroyAndFree(read);
}
}
