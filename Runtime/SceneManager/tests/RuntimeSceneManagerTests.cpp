#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Modules/AI/NavMeshSettings.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/OcclusionCullingSettings.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/hash_set.h"
#include "Runtime/File/VirtualFileSystem.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/RuntimeInitCallbacks.h"
#include "serialize/AfterLoadQueue.h"

namespace
{
class SceneEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        VirtualFileSystem::Create();
        GetVirtualFileSystem()->AcquireMemoryFileSystem();
        RuntimeInitCallbacks::RunInit();
        InitializeEngine();
    }
    void TearDown() override
    {
        CleanupEngine();
        RuntimeInitCallbacks::RunCleanup();
        GetVirtualFileSystem()->ReleaseMemoryFileSystem();
        VirtualFileSystem::Destroy();
    }
};

testing::Environment* const g_Environment = testing::AddGlobalTestEnvironment(new SceneEnvironment);

std::vector<std::string>& Events()
{
    static std::vector<std::string> events;
    return events;
}
void OnActiveChanged(int previous, int next) { Events().push_back("active " + std::to_string(previous) + " " + std::to_string(next)); }
void OnUnloaded(int handle) { Events().push_back("unloaded " + std::to_string(handle)); }
void OnMerged(int source, int destination) { Events().push_back("merged " + std::to_string(source) + " " + std::to_string(destination)); }

// Every test leaves the manager without scenes, so tests do not see each other's.
class SceneManagerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Events().clear();
        GlobalCallbacks& callbacks = GetGlobalCallbacks();
        callbacks.activeSceneChanged.Register(&OnActiveChanged);
        callbacks.sceneUnloaded.Register(&OnUnloaded);
        callbacks.scenesMerged.Register(&OnMerged);
    }
    void TearDown() override
    {
        GlobalCallbacks& callbacks = GetGlobalCallbacks();
        callbacks.activeSceneChanged.Unregister(&OnActiveChanged);
        callbacks.sceneUnloaded.Unregister(&OnUnloaded);
        callbacks.scenesMerged.Unregister(&OnMerged);
        while (scenes.GetSceneCount() != 0)
            scenes.RemoveScene(scenes.GetSceneAt(0));
    }
    BrumeScene* Loaded(const char* path, int32_t buildIndex)
    {
        BrumeScene* scene = scenes.AddNewScene(core::string(path), core::string(), nullptr, buildIndex);
        scene->SetLoadingState(BrumeScene::kLoaded);
        return scene;
    }
    static GameObject* RootIn(BrumeScene& scene, const char* name)
    {
        GameObject* go = CreateGameObjectWithComponents(name, "Transform", nullptr);
        Transform& t = *go->QueryTransform();
        RuntimeSceneManager::RemoveRoot(t);
        GetSceneManager().AddRoot(scene, t);
        return go;
    }
    static std::string H(const BrumeScene* scene) { return std::to_string(scene->GetHandle()); }

    RuntimeSceneManager& scenes = GetSceneManager();
};

TEST_F(SceneManagerTest, Queries)
{
    BrumeScene* main = Loaded("Assets/Scenes/Main.brume", 0);
    BrumeScene* other = Loaded("Assets/Other.brume", 3);
    EXPECT_STREQ("Main", main->GetName().c_str());
    EXPECT_EQ(main, scenes.GetSceneByName("main"));
    EXPECT_EQ(main, scenes.GetSceneByName("assets/scenes/main"));
    EXPECT_EQ(nullptr, scenes.GetSceneByName("Mai"));
    EXPECT_EQ(main, scenes.GetSceneByPath("Assets/Scenes/Main.brume"));
    EXPECT_EQ(nullptr, scenes.GetSceneByPath("assets/scenes/main.brume"));
    EXPECT_EQ(other, scenes.GetSceneByBuildIndex(3));
    EXPECT_EQ(other, scenes.GetSceneByHandle(other->GetHandle()));

    // Handles come from the run-time id counter: negative, apart from objects.
    EXPECT_LT(main->GetHandle(), 0);
    EXPECT_NE(main->GetHandle(), other->GetHandle());

    BrumeScene& keep = scenes.GetDontDestroyOnLoadScene();
    EXPECT_STREQ("DontDestroyOnLoad", keep.GetName().c_str());
    EXPECT_TRUE(keep.IsLoaded());
    EXPECT_EQ(&keep, scenes.GetSceneByHandle(keep.GetHandle()));
    EXPECT_EQ(nullptr, scenes.GetSceneByHandle(12345));

    other->SetLoadingState(BrumeScene::kNotLoaded);
    dynamic_array<BrumeScene*> loaded;
    scenes.GetLoadedScenes(loaded);
    ASSERT_EQ(1u, loaded.size());
    EXPECT_EQ(main, loaded[0]);
}

TEST_F(SceneManagerTest, UnloadRules)
{
    LogCapture log;
    BrumeScene* only = Loaded("Assets/Only.brume", 2);
    EXPECT_FALSE(scenes.UnloadScene(only));
    EXPECT_EQ(1u, log.Count("Unloading the last loaded scene Assets/Only.brume(build index: 2), is not supported. "
                            "Please use SceneManager.LoadScene()/EditorSceneManager.OpenScene() to switch to "
                            "another scene."));
    log.Clear();

    BrumeScene* loading = scenes.AddNewScene(core::string("Assets/L.brume"), core::string(), nullptr, -1);
    loading->SetLoadingState(BrumeScene::kLoading);
    EXPECT_FALSE(scenes.CanUnloadScene(loading));
    loading->SetLoadingState(BrumeScene::kUnloading);
    EXPECT_FALSE(scenes.CanUnloadScene(loading));
    loading->SetLoadingState(BrumeScene::kNotLoaded);
    EXPECT_TRUE(scenes.CanUnloadScene(loading));
    EXPECT_FALSE(scenes.CanUnloadScene(&scenes.GetDontDestroyOnLoadScene()));
    EXPECT_EQ(0u, log.Count());

    Loaded("Assets/Second.brume", 3);
    EXPECT_TRUE(scenes.CanUnloadScene(only));
}

TEST_F(SceneManagerTest, UnloadingTheActiveSceneSwitchesFirst)
{
    BrumeScene* first = Loaded("Assets/A.brume", 0);
    BrumeScene* second = Loaded("Assets/B.brume", 1);
    ASSERT_TRUE(scenes.SetActiveScene(first));
    EXPECT_FALSE(scenes.SetActiveScene(first));
    GameObject* go = RootIn(*first, "Doomed");
    const int32_t id = go->GetInstanceID();
    const std::string a = H(first), b = H(second);
    Events().clear();

    ASSERT_TRUE(scenes.UnloadScene(first));
    EXPECT_EQ((std::vector<std::string>{"active " + a + " " + b, "unloaded " + a}), Events());
    EXPECT_EQ(second, scenes.GetSceneForNewRoots());
    EXPECT_EQ(nullptr, PPtr<Object>::Resolve(id));
    EXPECT_EQ(1u, scenes.GetSceneCount());
}

TEST_F(SceneManagerTest, DontDestroyOnLoad)
{
    LogCapture log;
    BrumeScene* scene = Loaded("Assets/A.brume", 0);
    GameObject* root = RootIn(*scene, "Keeper");
    GameObject* child = CreateGameObjectWithComponents("Child", "Transform", nullptr);
    ASSERT_TRUE(child->QueryTransform()->ChangeParent(root->QueryTransform(), Transform::kLocalPositionStays));

    EXPECT_FALSE(scenes.DontDestroyOnLoad(child->QueryTransform()));
    EXPECT_EQ(1u, log.Count("DontDestroyOnLoad only work for root GameObjects or components on root GameObjects."));
    EXPECT_FALSE(scenes.DontDestroyOnLoad(nullptr));

    // Through a component of the root: the whole object moves.
    ASSERT_TRUE(scenes.DontDestroyOnLoad(root->QueryTransform()));
    BrumeScene& keep = scenes.GetDontDestroyOnLoadScene();
    EXPECT_EQ(&keep, root->QueryTransform()->GetScene());
    EXPECT_EQ(0u, scene->GetRootCount());
    core::hash_set<int32_t> kept;
    scenes.CollectDontDestroyOnLoadObjects(kept);
    EXPECT_EQ(1u, kept.count(root->GetInstanceID()));
    EXPECT_EQ(1u, kept.count(child->GetInstanceID()));
    EXPECT_EQ(1u, kept.count(child->QueryTransform()->GetInstanceID()));

    scenes.UnloadAllScenes();
    EXPECT_EQ(0u, scenes.GetSceneCount());
    EXPECT_EQ(nullptr, scenes.GetSceneForNewRoots());
    EXPECT_EQ(&keep, root->QueryTransform()->GetScene());
    DestroyObjectImmediate(root);
    EXPECT_EQ(0u, keep.GetRootCount());
}

TEST_F(SceneManagerTest, MergingIntoItselfChangesNothing)
{
    BrumeScene* a = Loaded("Assets/A.brume", 0);
    BrumeScene* b = Loaded("Assets/B.brume", 1);
    GameObject* g1 = RootIn(*a, "One");
    GameObject* g2 = RootIn(*a, "Two");
    Events().clear();

    scenes.MergeScenes(a, a);
    EXPECT_TRUE(Events().empty());
    EXPECT_EQ(2u, a->GetRootCount());
    EXPECT_TRUE(a->IsLoaded());

    const std::string ha = H(a), hb = H(b);
    scenes.MergeScenes(a, b);
    EXPECT_EQ((std::vector<std::string>{"merged " + ha + " " + hb, "unloaded " + ha}), Events());
    ASSERT_EQ(2u, b->GetRootCount());
    EXPECT_EQ(g1->QueryTransform(), b->GetRoot(0));
    EXPECT_EQ(g2->QueryTransform(), b->GetRoot(1));
    EXPECT_EQ(1u, scenes.GetSceneCount());
    DestroyObjectImmediate(g1);
    DestroyObjectImmediate(g2);
}

TEST_F(SceneManagerTest, UnloadEndsWhenARootCannotBeDestroyed)
{
    BrumeScene* a = Loaded("Assets/A.brume", 0);
    Loaded("Assets/B.brume", 1);
    // A root transform with no game object: nothing can destroy it.
    Transform* bare = static_cast<Transform*>(
        Object::Produce(TypeOf<Transform>(), TypeOf<Transform>(), 0, kMemBaseObject, kCreateObjectDefault));
    scenes.AddRoot(*a, *bare);
    GameObject* go = RootIn(*a, "Normal");
    const int32_t id = go->GetInstanceID();

    ASSERT_TRUE(scenes.UnloadScene(a));
    EXPECT_EQ(nullptr, bare->GetScene());
    EXPECT_FALSE(bare->GetSceneRootNode().IsInList());
    EXPECT_EQ(nullptr, PPtr<Object>::Resolve(id));
    Object::DestroyAndFree(bare);
}

TEST_F(SceneManagerTest, LevelManagers)
{
    // An empty scene gets four default managers named after their classes.
    BrumeScene* first = scenes.CreateAndActivateEmptyScene();
    static const char* const kNames[] = {"OcclusionCullingSettings", "RenderSettings", "LightmapSettings",
                                         "NavMeshSettings"};
    for (int slot = 23; slot <= 26; ++slot)
    {
        SCOPED_TRACE(slot);
        GameManager* manager = RuntimeSceneManager::GetSceneLevelGameManager(*first, slot);
        ASSERT_NE(nullptr, manager);
        EXPECT_STREQ(kNames[slot - 23], manager->GetName());
        EXPECT_EQ(manager, GameManagerTable::GetByIndex(slot));
    }
    EXPECT_EQ(nullptr, RuntimeSceneManager::GetSceneLevelGameManager(*first, 22));
    EXPECT_EQ(nullptr, RuntimeSceneManager::GetSceneLevelGameManager(*first, 27));

    // Loaded managers are taken from group 0; a second of a class is
    // reported and not used; the missing classes get defaults.
    LogCapture log;
    Object* render1 = Object::Produce(TypeOf<RenderSettings>(), TypeOf<RenderSettings>(), 0, kMemBaseObject, kCreateObjectDefault);
    Object* render2 = Object::Produce(TypeOf<RenderSettings>(), TypeOf<RenderSettings>(), 0, kMemBaseObject, kCreateObjectDefault);
    Object* lightmaps = Object::Produce(TypeOf<LightmapSettings>(), TypeOf<LightmapSettings>(), 0, kMemBaseObject, kCreateObjectDefault);
    AfterLoadQueue loaded(kMemTempAlloc);
    loaded.Add(render1);
    loaded.Add(render2);
    loaded.Add(lightmaps);
    BrumeScene* second = Loaded("Assets/Second.brume", 1);
    scenes.FindSceneLevelManagers(*second, &loaded);
    EXPECT_EQ(1u, log.Count("Multiple managers are loaded of type: RenderSettings"));
    EXPECT_EQ(1u, log.Count());
    EXPECT_EQ(render1->GetInstanceID(), second->GetLevelGameManager(1));
    EXPECT_EQ(lightmaps->GetInstanceID(), second->GetLevelGameManager(2));
    EXPECT_NE(0, second->GetLevelGameManager(0));
    EXPECT_NE(0, second->GetLevelGameManager(3));

    // Making it active installs its managers; unloading the first destroys
    // the first's.
    GameManager* oldRender = GameManagerTable::GetByIndex(24);
    const int32_t oldRenderId = oldRender->GetInstanceID();
    ASSERT_TRUE(scenes.SetActiveScene(second));
    EXPECT_EQ(render1, GameManagerTable::GetByIndex(24));
    EXPECT_EQ(lightmaps, GameManagerTable::GetByIndex(25));
    ASSERT_TRUE(scenes.UnloadScene(first));
    EXPECT_EQ(nullptr, PPtr<Object>::Resolve(oldRenderId));
    Object::DestroyAndFree(render2);
}

// The list, the pending list and the load operation each hold a reference;
// whichever drops last frees the record once (the sanitizers check).
TEST_F(SceneManagerTest, SceneRecordsOutliveEveryHolder)
{
    for (int order = 0; order < 2; ++order)
    {
        BrumeScene* scene = scenes.AddNewScene(core::string("Assets/P.brume"), core::string(), nullptr, 4);
        scene->SetLoadingState(BrumeScene::kLoading);
        scene->AddRef(); // the operation's
        scenes.AddPendingLoad(scene);
        EXPECT_EQ(3, scene->GetRefCount());
        if (order == 0)
        {
            scenes.UnloadAllScenes(); // a loading scene is kept
            ASSERT_EQ(1u, scenes.GetSceneCount());
            scenes.BeginIntegration(scene);
            EXPECT_EQ(scene, scenes.GetIntegratingScene());
            scenes.EndIntegration(scene, 0);
            EXPECT_TRUE(scene->IsLoaded());
            EXPECT_EQ(scene, scenes.GetSceneForNewRoots());
            EXPECT_EQ(0u, scenes.GetPendingLoadCount());
            EXPECT_EQ(nullptr, scenes.GetIntegratingScene());
            scenes.UnloadAllScenes();
            EXPECT_EQ(1, scene->GetRefCount());
            scene->Release();
        }
        else
        {
            scene->Release(); // the operation goes first
            scenes.UnloadPendingScenes();
            EXPECT_EQ(0u, scenes.GetSceneCount());
            EXPECT_EQ(0u, scenes.GetPendingLoadCount());
        }
    }
}
} // namespace
