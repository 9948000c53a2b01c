#include <gtest/gtest.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "Classes/KeyboardDelegate.h"
#include "PlatformDependent/iPhonePlayer/TouchTracking.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/MessageHandlerRegistry.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/BaseClasses/tests/ObjectModelTestEnvironment.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/SceneObjectUnloading.h"
#include "Runtime/PreloadManager/LoadSceneOperation.h"
#include "Runtime/PreloadManager/PreloadData.h"
#include "Runtime/PreloadManager/UnloadSceneOperation.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/tests/StoredHierarchy.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "serialize/PersistentManager.h"
#include "serialize/tests/SerializedFileTestUtility.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"

// A component of the test scenes: records when it is awakened (and whether
// its transform had joined a scene by then) and the level-loaded message.
class SceneProbe : public Brume::Component
{
public:
    explicit SceneProbe(MemLabelId label, ObjectCreationMode mode) : Brume::Component(label, mode) {}
    void AfterLoad(AfterLoadMode mode) override;
    BRUME_DECLARE_OBJECT_CLASS
};

namespace
{
using namespace storedhierarchy;

std::vector<std::string>& Events()
{
    static std::vector<std::string> events;
    return events;
}

void OnLevelWasLoaded(Brume::Component* receiver, int, MessageData& data)
{
    Events().push_back(std::string("level loaded ") + receiver->GetName() + " " +
                       std::to_string(*static_cast<int32_t*>(data.data)));
}

void InitSceneProbe()
{
    MessageHandlerRegistry::RegisterHandler(&SceneProbe::s_TypeRecord, kLevelWasLoaded, &OnLevelWasLoaded,
                                            &NonObjectTypes::Int);
}
} // namespace

BRUME_IMPLEMENT_OBJECT_CLASS(SceneProbe, &Brume::Component::s_TypeRecord, "SceneProbe", "", 90100, false, InitSceneProbe,
                             nullptr, nullptr)

void SceneProbe::AfterLoad(AfterLoadMode mode)
{
    Transform* top = GetGameObjectPtr() != nullptr ? GetGameObjectPtr()->QueryTransform() : nullptr;
    while (top != nullptr && top->GetParent() != nullptr)
        top = top->GetParent();
    Events().push_back(std::string("awake ") + GetName() + " " + std::to_string(mode) +
                       (top != nullptr && top->GetScene() != nullptr ? " in scene" : ""));
}

namespace
{
struct StoredProbe
{
    static const char* GetTypeString() { return "SceneProbe"; }
    GameObjectRef m_GameObject;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_GameObject);
    }
};

struct StoredPreloadData
{
    static const char* GetTypeString() { return "PreloadData"; }
    core::string m_Name;
    dynamic_array<FileRef> m_Assets{kMemTempAlloc};
    dynamic_array<core::string> m_Dependencies{kMemTempAlloc};
    bool m_ExplicitDataLayout = true;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Name);
        TRANSFER(m_Assets);
        TRANSFER(m_Dependencies);
        TRANSFER(m_ExplicitDataLayout);
    }
};

const char* const kSceneFile = "mem:/scenes/level0";
const char* const kAssetsFile = "mem:/scenes/sharedassets0.assets";

// "level0": Root (probe) with a child Child (probe), a global manager that a
// scene load leaves alone, and the scene's render settings. Its shared
// assets: the preload list (local id 1) naming asset 2, and assets 2 and 3.
void WriteSceneFiles()
{
    static bool written = false;
    if (written)
        return;
    written = true;
    SerializedFileWriter scene;
    StoredGameObject root, child;
    root.m_Name = "Root";
    child.m_Name = "Child";
    root.m_Component.emplace_back().component = Local<ComponentRef>(2);
    root.m_Component.emplace_back().component = Local<ComponentRef>(3);
    child.m_Component.emplace_back().component = Local<ComponentRef>(5);
    child.m_Component.emplace_back().component = Local<ComponentRef>(6);
    StoredTransform rootTransform, childTransform;
    rootTransform.m_GameObject = Local<GameObjectRef>(1);
    rootTransform.m_Children.push_back(Local<TransformRef>(5));
    childTransform.m_GameObject = Local<GameObjectRef>(4);
    childTransform.m_Father = Local<TransformRef>(2);
    StoredProbe rootProbe, childProbe;
    rootProbe.m_GameObject = Local<GameObjectRef>(1);
    childProbe.m_GameObject = Local<GameObjectRef>(4);
    ASSERT_TRUE(AddStoredData(scene, 1, 1, "GameObject", root));
    ASSERT_TRUE(AddStoredData(scene, 2, 4, "Transform", rootTransform));
    ASSERT_TRUE(AddStoredData(scene, 3, 90100, "SceneProbe", rootProbe));
    ASSERT_TRUE(AddStoredData(scene, 4, 1, "GameObject", child));
    ASSERT_TRUE(AddStoredData(scene, 5, 4, "Transform", childTransform));
    ASSERT_TRUE(AddStoredData(scene, 6, 90100, "SceneProbe", childProbe));
    ASSERT_NE(-1, scene.AddObjectOfClass(7, &TestSettingsManager::s_TypeRecord));
    ASSERT_NE(-1, scene.AddObjectOfClass(8, &RenderSettings::s_TypeRecord));
    ASSERT_TRUE(scene.WriteToFile(kSceneFile));

    SerializedFileWriter assets;
    StoredPreloadData preload;
    preload.m_Assets.push_back(FileRef{0, 2});
    ASSERT_TRUE(AddStoredData(assets, 1, 150, "PreloadData", preload));
    ASSERT_NE(-1, assets.AddObjectOfClass(2, &TestObject::s_TypeRecord));
    ASSERT_NE(-1, assets.AddObjectOfClass(3, &TestObject::s_TypeRecord));
    ASSERT_TRUE(assets.WriteToFile(kAssetsFile));
    // The build's names of the two files.
    GetPersistentManager()->SetPathRemap(core::string("level0"), core::string(kSceneFile));
    GetPersistentManager()->SetPathRemap(core::string("sharedassets0.assets"), core::string(kAssetsFile));
}

// The shell's keyboard: only losing focus matters here.
class FakeKeyboard : public KeyboardDelegate
{
public:
    void setKeyboardParams(const KeyboardParams&) override {}
    void show() override {}
    void textInputLostFocus() override { Events().push_back("keyboard lost focus"); }
    void setText(const char*) override {}
    const char* getText() const override { return ""; }
    bool active() const override { return true; }
    int status() const override { return 0; }
    void setCharacterLimit(int) override {}
    void querySelection(int& start, int& length) const override { start = length = 0; }
    void assignSelection(int, int) override {}
};

bool RecordConsole(LogType, const char* format, va_list arguments)
{
    char buffer[512];
    vsnprintf(buffer, sizeof(buffer), format, arguments);
    const std::string line = buffer;
    if (line.rfind("UnloadTime: ", 0) == 0)
        Events().push_back("unload time");
    else if (line.rfind("Unloading ", 0) == 0)
        Events().push_back("release files");
    return false;
}

void OnSceneIntegrated(int, const void*, int mode) { Events().push_back("integrated " + std::to_string(mode)); }
void OnSceneAwakened(int, const void*, int mode) { Events().push_back("awakened " + std::to_string(mode)); }
void OnCollect(GenericSlowGarbageCollector&) { Events().push_back("collect"); }
void OnTiming(const SceneLoadTiming& timing, const char* name)
{
    const bool ordered = timing.performMs >= 0 && timing.mainThreadMs >= 0 && timing.timeSlicedMs >= 0 &&
                         timing.totalMs >= timing.performMs;
    Events().push_back("timing " + std::to_string(timing.buildIndex) + " " + name + (ordered ? "" : " out of order"));
}

GameObject* FindGameObject(const char* name)
{
    dynamic_array<Object*> all(kMemTempAlloc);
    Object::FindAllObjectsOfType(TypeOf<GameObject>(), all);
    for (Object* object : all)
        if (std::string(object->GetName()) == name)
            return static_cast<GameObject*>(object);
    return nullptr;
}

size_t CountOf(const TypeRecord* type)
{
    dynamic_array<Object*> all(kMemTempAlloc);
    Object::FindAllObjectsOfType(type, all);
    return all.size();
}

// Runs frames until the operation is done, at most `frames`.
void RunFrames(AsyncOperation& operation, int frames = 100000)
{
    for (int i = 0; i < frames && !operation.IsDone(); ++i)
    {
        GetPreloadManager().UpdatePreloading();
        std::this_thread::yield();
    }
}

class SceneLoadTest : public testing::Test
{
protected:
    void SetUp() override
    {
        WriteSceneFiles();
        Events().clear();
        m_PreviousHook = GetLogPrintHook();
        SetLogPrintHook(&RecordConsole);
        GlobalCallbacks& callbacks = GetGlobalCallbacks();
        callbacks.sceneIntegrated.Register(&OnSceneIntegrated);
        callbacks.sceneLoaded.Register(&OnSceneAwakened);
        callbacks.unloadingUnusedAssets.Register(&OnCollect);
    }
    void TearDown() override
    {
        GetPreloadManager().CompleteAll();
        GlobalCallbacks& callbacks = GetGlobalCallbacks();
        callbacks.sceneIntegrated.Unregister(&OnSceneIntegrated);
        callbacks.sceneLoaded.Unregister(&OnSceneAwakened);
        callbacks.unloadingUnusedAssets.Unregister(&OnCollect);
        // Everything the test made or loaded goes.
        UnloadSceneObjects();
        for (int slot = kOcclusionCullingSettingsSlot; slot <= kNavMeshSettingsSlot; ++slot)
            GameManagerTable::Set(slot, nullptr);
        SetLogPrintHook(m_PreviousHook);
    }
    static BrumeScene* Previous()
    {
        BrumeScene* previous = GetSceneManager().CreateAndActivateEmptyScene();
        CreateGameObjectWithComponents("Old", "Transform", nullptr);
        GameObject* keeper = CreateGameObjectWithComponents("Keeper", "Transform", nullptr);
        EXPECT_TRUE(GetSceneManager().DontDestroyOnLoad(keeper));
        return previous;
    }
    LogPrintHook m_PreviousHook = nullptr;
};

// Every mode, synchronously and through frames with activation held back.
TEST_F(SceneLoadTest, LoadsInEveryMode)
{
    for (int32_t mode = 0; mode <= 2; ++mode)
        for (bool frames : {false, true})
        {
            SCOPED_TRACE("mode " + std::to_string(mode) + (frames ? " through frames" : " at once"));
            RuntimeSceneManager& scenes = GetSceneManager();
            BrumeScene* previous = Previous();
            GameObject* keeper = FindGameObject("Keeper");
            const int32_t oldId = FindGameObject("Old")->GetInstanceID();
            const int32_t keeperId = keeper->GetInstanceID();
            GameManager* previousRender = GameManagerTable::GetByIndex(kRenderSettingsSlot);
            const Touch touch;
            SetPublishedTouches(&touch, 1);
            FakeKeyboard keyboard;
            KeyboardDelegate::SetInstance(&keyboard);
            Events().clear();

            BrumeScene* scene = nullptr;
            LoadSceneOperation* operation = scenes.LoadSceneAsync(core::string("Assets/Level.brume"), core::string("level0"),
                                                                  core::string("sharedassets0.assets"), nullptr, 0, mode,
                                                                  false, &scene);
            EXPECT_EQ(BrumeScene::kLoading, scene->GetLoadingState());
            if (frames)
            {
                operation->SetAllowSceneActivation(false);
                while (operation->GetState() != PreloadManagerOperation::kPerformed)
                    RunFrames(*operation, 1);
                RunFrames(*operation, 5);
                EXPECT_FALSE(operation->IsDone());
                EXPECT_FLOAT_EQ(0.9f, operation->GetProgress());
                EXPECT_EQ(BrumeScene::kLoading, scene->GetLoadingState());
                operation->SetAllowSceneActivation(true);
                RunFrames(*operation);
            }
            else
                GetPreloadManager().CompleteAll();
            ASSERT_TRUE(operation->IsDone());
            EXPECT_FLOAT_EQ(1.0f, operation->GetProgress());
            GetPreloadManager().CompleteAll();
            operation->Release();
            KeyboardDelegate::SetInstance(nullptr);

            EXPECT_EQ(BrumeScene::kLoaded, scene->GetLoadingState());
            EXPECT_EQ(0u, CountOf(&TestSettingsManager::s_TypeRecord));
            GameObject* root = FindGameObject("Root");
            ASSERT_NE(nullptr, root);
            EXPECT_EQ(scene, root->QueryTransform()->GetScene());
            ASSERT_EQ(1u, root->QueryTransform()->GetChildrenCount());
            EXPECT_FALSE(root->IsPersistent());
            EXPECT_EQ(keeperId, keeper->GetInstanceID());
            EXPECT_EQ(&scenes.GetDontDestroyOnLoadScene(), keeper->QueryTransform()->GetScene());
            EXPECT_EQ(0u, keeper->GetHideFlags());

            // The loaded render settings; the other level managers made.
            GameManager* render = RuntimeSceneManager::GetSceneLevelGameManager(*scene, kRenderSettingsSlot);
            ASSERT_NE(nullptr, render);
            EXPECT_FALSE(render->IsPersistent());
            GameManager* navigation = RuntimeSceneManager::GetSceneLevelGameManager(*scene, kNavMeshSettingsSlot);
            ASSERT_NE(nullptr, navigation);
            EXPECT_STREQ("NavMeshSettings", navigation->GetName());

            // A replacing load forgets the touches of the scenes it replaces.
            EXPECT_EQ(mode == 1 ? 1 : 0, GetTouchCount());
            std::vector<std::string> expected;
            if (mode == 1)
            {
                EXPECT_NE(nullptr, PPtr<Object>::Resolve(oldId));
                EXPECT_EQ(previous, scenes.GetActiveSceneRaw());
                EXPECT_EQ(previousRender, GameManagerTable::GetByIndex(kRenderSettingsSlot));
                expected = {"integrated 1", "awake Root 3 in scene", "awake Child 3 in scene", "awakened 1"};
            }
            else
            {
                EXPECT_EQ(nullptr, PPtr<Object>::Resolve(oldId));
                EXPECT_EQ(scene, scenes.GetActiveSceneRaw());
                EXPECT_EQ(render, GameManagerTable::GetByIndex(kRenderSettingsSlot));
                const std::string m = std::to_string(mode);
                expected = {"keyboard lost focus", "unload time", "integrated " + m, "awake Root 3 in scene", "awake Child 3 in scene",
                            "awakened " + m};
                if (mode == 0)
                    expected.push_back("collect");
            }
            // The loading thread releases files whenever it performs the
            // unused-asset unload; the level-loaded messages go in the order
            // of the game objects.
            std::vector<std::string> events, levelLoaded;
            size_t released = 0;
            for (const std::string& event : Events())
                if (event == "release files")
                    ++released;
                else if (event.rfind("level loaded", 0) == 0)
                    levelLoaded.push_back(event);
                else
                    events.push_back(event);
            std::sort(levelLoaded.begin(), levelLoaded.end());
            EXPECT_EQ(mode == 0 ? 1u : 0u, released);
            if (mode == 0)
                EXPECT_EQ((std::vector<std::string>{"level loaded Child 0", "level loaded Root 0"}), levelLoaded);
            else
                EXPECT_TRUE(levelLoaded.empty());
            EXPECT_EQ(expected, events);

            // Clean slate: the next case starts without scenes or objects
            // (the keeper too: nothing marks it now).
            UnloadSceneObjects();
        }
}

// A build of three scenes, the first of which is the test scene.
class BuildSceneLoadTest : public SceneLoadTest
{
protected:
    void SetUp() override
    {
        SceneLoadTest::SetUp();
        m_Settings = NewTestObject<BuildSettings>();
        for (const char* path : {"Assets/Scenes/Main.brume", "Assets/Other.brume", "Assets/Third.brume"})
            m_Settings->scenes.emplace_back(path);
        m_Settings->RebuildLevelNames();
        GameManagerTable::Set(kBuildSettingsSlot, m_Settings);
    }
    void TearDown() override
    {
        SceneLoadTest::TearDown();
        Object::DestroyAndFree(m_Settings);
    }
    BuildSettings* m_Settings = nullptr;
};

TEST_F(BuildSceneLoadTest, UnknownScenesAreRefusedWithTheirReason)
{
    struct Case
    {
        const char* name;
        int32_t buildIndex;
        const char* error;
    };
    static const Case kCases[] = {
        {"", 7,
         "Scene with build index: 7 couldn't be loaded because it has not been added to the build settings.\nTo add a "
         "scene to the build settings use the menu File->Build Settings..."},
        {"", -2, "Cannot load scene: Invalid scene name (empty string) and invalid build index -2"},
        {"", -1, "Cannot load scene: Invalid scene name (empty string) and invalid build index -1"},
        {nullptr, -1, "Cannot load scene: Invalid scene name (empty string) and invalid build index -1"},
        {"Nowhere", -1,
         "Scene 'Nowhere' couldn't be loaded because it has not been added to the build settings or the AssetBundle "
         "has not been loaded.\nTo add a scene to the build settings use the menu File->Build Settings..."},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.error);
        LogCapture log;
        EXPECT_EQ(nullptr, GetSceneManager().LoadSceneByNameOrIndex(c.name, c.buildIndex, false, false));
        EXPECT_EQ(1u, log.Count(c.error));
        EXPECT_EQ(1u, log.Count());
        EXPECT_EQ(0u, GetSceneManager().GetSceneCount());
    }
}

TEST_F(BuildSceneLoadTest, LoadsByNameAndUnloadsThroughAnOperation)
{
    RuntimeSceneManager& scenes = GetSceneManager();
    BrumeScene* previous = Previous();
    GetSceneLoadTimingCallbacks().Register(&OnTiming);
    LoadSceneOperation* operation = scenes.LoadSceneByNameOrIndex("main", -1, true, false);
    ASSERT_NE(nullptr, operation);
    // Dropped before it completes: the scene lists keep the record alive.
    operation->Release();
    GetPreloadManager().CompleteAll();

    GetSceneLoadTimingCallbacks().Unregister(&OnTiming);
    EXPECT_EQ(1, std::count(Events().begin(), Events().end(), "timing 0 Main"));
    BrumeScene* main = scenes.GetSceneByName("main");
    ASSERT_NE(nullptr, main);
    EXPECT_STREQ("Assets/Scenes/Main.brume", main->GetPath().c_str());
    EXPECT_STREQ("sharedassets0.assets", main->GetAssetPath().c_str());
    EXPECT_EQ(0, main->GetBuildIndex());
    EXPECT_TRUE(main->IsLoaded());
    EXPECT_EQ(previous, scenes.GetActiveSceneRaw());
    GameObject* root = FindGameObject("Root");
    ASSERT_NE(nullptr, root);
    const int32_t rootId = root->GetInstanceID();

    UnloadSceneOperation* unload = scenes.UnloadSceneAsync(main);
    ASSERT_NE(nullptr, unload);
    EXPECT_EQ(BrumeScene::kUnloading, main->GetLoadingState());
    EXPECT_EQ(nullptr, scenes.UnloadSceneAsync(main));
    RunFrames(*unload);
    ASSERT_TRUE(unload->IsDone());
    unload->Release();
    EXPECT_EQ(nullptr, PPtr<Object>::Resolve(rootId));
    EXPECT_EQ(nullptr, scenes.GetSceneByName("main"));
    EXPECT_EQ(1u, scenes.GetSceneCount());

    LogCapture log;
    EXPECT_EQ(nullptr, scenes.UnloadSceneAsync(previous));
    EXPECT_EQ(1u, log.Count());
}

// A scene file that cannot be read: its error is logged and an empty scene
// loads all the same.
TEST_F(SceneLoadTest, AnUnreadableSceneFileLoadsAnEmptyScene)
{
    struct Case
    {
        uint8_t fill; // 0: version 0; 0x5a: a version far above ours
        const char* error;
    };
    static const Case kCases[] = {
        {0, "Unknown error occurred while loading 'mem:/scenes/broken-0'."},
        {0x5a, "Failed to load 'mem:/scenes/broken-90' because its serialized file version is higher than what this "
               "version of Brume supports."},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.error);
        const std::string path = "mem:/scenes/broken-" + std::to_string(c.fill);
        dynamic_array<uint8_t> garbage(kMemTempAlloc);
        garbage.resize(64, c.fill);
        ASSERT_TRUE(WriteFile(path, garbage));
        Events().clear();
        LogCapture log;
        BrumeScene* scene = GetSceneManager().LoadScene(core::string("Assets/Broken.brume"), core::string(path.c_str()),
                                                        core::string(), nullptr, -1, 1);
        EXPECT_EQ(1u, log.Count(c.error));
        EXPECT_TRUE(scene->IsLoaded());
        EXPECT_EQ(0u, scene->GetRootCount());
        EXPECT_NE(nullptr, RuntimeSceneManager::GetSceneLevelGameManager(*scene, kRenderSettingsSlot));
        EXPECT_EQ((std::vector<std::string>{"integrated 1", "awakened 1"}), Events());
    }
}
} // namespace
