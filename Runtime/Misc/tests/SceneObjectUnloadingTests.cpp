#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/SceneObjectUnloading.h"
#include "Runtime/Misc/tests/ComponentTestClasses.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Utilities/GlobalCallbacks.h"

namespace
{
std::vector<std::string>& ConsoleLines()
{
    static std::vector<std::string> lines;
    return lines;
}

bool RecordConsole(LogType, const char* format, va_list arguments)
{
    char buffer[256];
    vsnprintf(buffer, sizeof(buffer), format, arguments);
    ConsoleLines().push_back(buffer);
    return false;
}

int g_Unloaded = 0;
void OnObjectsUnloaded() { ++g_Unloaded; }

class SceneObjectUnloadingTest : public EngineTest
{
protected:
    void SetUp() override
    {
        ConsoleLines().clear();
        g_Unloaded = 0;
        m_PreviousHook = GetLogPrintHook();
        SetLogPrintHook(&RecordConsole);
        GetGlobalCallbacks().sceneObjectsUnloaded.Register(&OnObjectsUnloaded);
    }
    void TearDown() override
    {
        GetGlobalCallbacks().sceneObjectsUnloaded.Unregister(&OnObjectsUnloaded);
        SetLogPrintHook(m_PreviousHook);
        RuntimeSceneManager& scenes = GetSceneManager();
        while (scenes.GetSceneCount() != 0)
            scenes.RemoveScene(scenes.GetSceneAt(0));
        FlushDeletions();
    }
    static size_t UnloadTimeLines()
    {
        size_t count = 0;
        for (const std::string& line : ConsoleLines())
            count += line.rfind("UnloadTime: ", 0) == 0 && line.size() > 16 && line.compare(line.size() - 4, 4, " ms\n") == 0;
        return count;
    }
    LogPrintHook m_PreviousHook = nullptr;
};

TEST_F(SceneObjectUnloadingTest, DestroysSceneObjectsButKeptAndPersistentOnes)
{
    RuntimeSceneManager& scenes = GetSceneManager();
    BrumeScene* old = scenes.CreateAndActivateEmptyScene();
    BrumeScene* loading = scenes.AddNewScene(core::string("Assets/Next.brume"), core::string(), nullptr, 1);
    loading->SetLoadingState(BrumeScene::kLoading);

    GameObject* root = MakeGameObject("Root");
    GameObject* child = MakeGameObject("Child", root);
    GameObject* kept = MakeGameObject("Kept");
    kept->Object::SetHideFlags(4);
    GameObject* keptChild = MakeGameObject("KeptChild", kept);
    GameObject* asset = MakeGameObject("Asset");
    asset->SetIsPersistent(true);
    const int32_t rootId = root->GetInstanceID(), childId = child->GetInstanceID();
    const int32_t keptId = kept->GetInstanceID(), keptChildId = keptChild->GetInstanceID();
    const int32_t assetId = asset->GetInstanceID();
    const int32_t managerId = old->GetLevelGameManager(1);
    ASSERT_TRUE(IsLive(managerId));

    UnloadSceneObjects();
    EXPECT_FALSE(IsLive(rootId));
    EXPECT_FALSE(IsLive(childId));
    EXPECT_TRUE(IsLive(keptId));
    // A child of a kept root goes with nothing: its root was not destroyed.
    EXPECT_FALSE(IsLive(keptChildId));
    EXPECT_TRUE(IsLive(assetId));
    EXPECT_FALSE(IsLive(managerId));
    ASSERT_EQ(1u, scenes.GetSceneCount());
    EXPECT_EQ(loading, scenes.GetSceneAt(0));
    EXPECT_EQ(nullptr, scenes.GetActiveSceneRaw());
    EXPECT_EQ(1, g_Unloaded);
    EXPECT_EQ(1u, UnloadTimeLines());

    // Nothing left to destroy: the line is printed all the same.
    DestroyObjectImmediate(kept);
    asset->SetIsPersistent(false);
    DestroyObjectImmediate(asset);
    UnloadSceneObjects();
    EXPECT_EQ(2u, UnloadTimeLines());
}
} // namespace
