// Resources by path and type, scenes and their notifications, and the
// generic object and resource accessors.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/tests/ObjectModelTestEnvironment.h"
#include "Runtime/Export/ResourcesBindings.h"
#include "Runtime/Export/SceneManagerBindings.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/SceneManager/BrumeScene.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingClassLookup.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/tests/StoredHierarchy.h"
#include "platform/scripting-runtime/Routine.h"
#include "platform/scripting-runtime/ScriptBuilder.h"
#include "platform/scripting-runtime/ScriptRuntime.h"
#include "scripting-api/Core/AsyncOperation.h"
#include "scripting-api/Core/AttributeHelperEngine.h"
#include "scripting-api/Core/BrumeEvent.h"
#include "scripting-api/Core/GameObject.h"
#include "scripting-api/Core/MonoBehaviour.h"
#include "scripting-api/Core/PersistentListener.h"
#include "scripting-api/Core/Resources.h"
#include "scripting-api/Core/SceneManager.h"
#include "scripting-api/Core/TextAsset.h"
#include "scripting-api/Core/Transform.h"
#include "scripting-api/Core/tests/ScriptingApiTestFixture.h"
#include "scripting-api/Core/tests/TestSupport.h"
#include "serialize/PersistentManager.h"
#include "serialize/tests/SerializedFileTestUtility.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"

using namespace scriptapitests;
namespace BE = BrumeEngine;

namespace
{
// Destroys its own game object in Awake while armed.
class SelfDestroyer : public BE::MonoBehaviour
{
    BRUME_SCRIPT_CLASS(SelfDestroyer, BE::MonoBehaviour)
public:
    static inline bool armed = false;
    void Awake()
    {
        if (armed)
            BE::Object::DestroyImmediate(get_gameObject());
    }
};

// Listeners of the scene notifications record "name:handle[,handle or mode]".
class SceneListener : public sys::Object
{
    BRUME_SCRIPT_CLASS(SceneListener, sys::Object)
public:
    static std::vector<std::string>& Calls()
    {
        static std::vector<std::string> calls;
        return calls;
    }
    static void Loaded(BE::Scene scene, int32_t mode)
    {
        Calls().push_back("loaded:" + std::to_string(scene.m_Handle) + "," + std::to_string(mode));
    }
    static void Unloaded(BE::Scene scene) { Calls().push_back("unloaded:" + std::to_string(scene.m_Handle)); }
    static void Changed(BE::Scene previous, BE::Scene next)
    {
        Calls().push_back("changed:" + std::to_string(previous.m_Handle) + "," + std::to_string(next.m_Handle));
    }
};

// Attributes of the first-attribute query: a kind and a derived kind on a
// base class, another kind and the first kind on derived classes.
class MarkAttribute : public sys::Attribute
{
    BRUME_SCRIPT_CLASS(MarkAttribute, sys::Attribute)
};
class SubMarkAttribute : public MarkAttribute
{
    BRUME_SCRIPT_CLASS(SubMarkAttribute, MarkAttribute)
};
class OtherAttribute : public sys::Attribute
{
    BRUME_SCRIPT_CLASS(OtherAttribute, sys::Attribute)
};
class MarkedBase : public sys::Object
{
    BRUME_SCRIPT_CLASS(MarkedBase, sys::Object)
};
class InheritsMark : public MarkedBase
{
    BRUME_SCRIPT_CLASS(InheritsMark, MarkedBase)
};
class OwnMark : public MarkedBase
{
    BRUME_SCRIPT_CLASS(OwnMark, MarkedBase)
};

std::vector<std::string>& Heard()
{
    static std::vector<std::string> heard;
    return heard;
}

class SceneClickedEvent : public BrumeEngine::Events::BrumeEvent1<int32_t>
{
    BRUME_SCRIPT_CLASS(SceneClickedEvent, BrumeEngine::Events::BrumeEventBase)
};

// A component whose serialized event calls a method of its own.
class Clicker : public BE::MonoBehaviour
{
    BRUME_SCRIPT_CLASS(Clicker, BE::MonoBehaviour)
public:
    void Hear(int32_t v) { Heard().push_back(label + ":" + std::to_string(v)); }
    sys::Ref<SceneClickedEvent> onClick;
    std::string label = "fresh";
};

// Waits in a coroutine on what it is given, noting whether "Dugout" is
// loaded when it resumes.
class SceneWaiter : public BE::MonoBehaviour
{
    BRUME_SCRIPT_CLASS(SceneWaiter, BE::MonoBehaviour)
public:
    sys::Routine WaitFor(sys::Object* instruction)
    {
        Heard().push_back("begin");
        co_yield instruction;
        Heard().push_back(GetSceneManager().GetSceneByName("Dugout") != nullptr ? "end:loaded" : "end:missing");
    }
};

sys::String* S(const char* text)
{
    return sys::String::NewUTF8(text);
}

class ResourcesSceneTest : public testing::Test
{
protected:
    void SetUp() override
    {
        StartScriptingApi();
        if (!GameManagerTable::Has(kResourceManagerSlot))
            GameManagerTable::Set(kResourceManagerSlot, NewTestObject<ResourceManager>());
        resources = GetResourceManager();
        resources->m_Container.clear();
    }
    void TearDown() override
    {
        resources->m_Container.clear();
        sys::RuntimeCollectPending();
    }
    void File(const char* path, Object* object)
    {
        resources->m_Container.push_back(ResourcePathEntry{core::string(path), PPtr<Object>(object->GetInstanceID())});
        resources->SortAfterRead();
    }
    ResourceManager* resources = nullptr;
};
} // namespace

BRUME_SCRIPT_CLASS_IMPL(SceneClickedEvent, "Tests.dll", "", [](sys::ClassBuilder<SceneClickedEvent>& c) {
    c.Flags(sys::kClassSerializable);
})
BRUME_SCRIPT_CLASS_IMPL(Clicker, "Tests.dll", "", [](sys::ClassBuilder<Clicker>& c) {
    c.Method("Hear", &Clicker::Hear).Field("onClick", &Clicker::onClick);
})
BRUME_SCRIPT_CLASS_IMPL(SceneWaiter, "Tests.dll", "", [](sys::ClassBuilder<SceneWaiter>&) {})
BRUME_SCRIPT_CLASS_IMPL(SelfDestroyer, "Tests.dll", "", [](sys::ClassBuilder<SelfDestroyer>& c) {
    c.Method("Awake", &SelfDestroyer::Awake);
})
BRUME_SCRIPT_CLASS_IMPL(MarkAttribute, "Tests.dll", "", [](sys::ClassBuilder<MarkAttribute>&) {})
BRUME_SCRIPT_CLASS_IMPL(SubMarkAttribute, "Tests.dll", "", [](sys::ClassBuilder<SubMarkAttribute>&) {})
BRUME_SCRIPT_CLASS_IMPL(OtherAttribute, "Tests.dll", "", [](sys::ClassBuilder<OtherAttribute>&) {})
BRUME_SCRIPT_CLASS_IMPL(MarkedBase, "Tests.dll", "",
                        [](sys::ClassBuilder<MarkedBase>& c) { c.Attribute<SubMarkAttribute>(); })
BRUME_SCRIPT_CLASS_IMPL(InheritsMark, "Tests.dll", "",
                        [](sys::ClassBuilder<InheritsMark>& c) { c.Attribute<OtherAttribute>(); })
BRUME_SCRIPT_CLASS_IMPL(OwnMark, "Tests.dll", "", [](sys::ClassBuilder<OwnMark>& c) { c.Attribute<MarkAttribute>(); })
BRUME_SCRIPT_CLASS_IMPL(SceneListener, "Tests.dll", "", [](sys::ClassBuilder<SceneListener>& c) {
    c.Method("Loaded", &SceneListener::Loaded).Method("Unloaded", &SceneListener::Unloaded).Method("Changed",
                                                                                                  &SceneListener::Changed);
})

TEST_F(ResourcesSceneTest, LoadByPathAndType)
{
    GameObject* prefab = MakeGameObject("Prefab");
    GameObject* other = MakeGameObject("Other");
    File("ui/prefab", prefab);
    File("ui/other", other);
    File("misc/thing", other);

    // A prefab path asked for a component type gives the component.
    BE::Transform* transform = BE::Resources::Load<BE::Transform>(S("ui/prefab"));
    EXPECT_EQ(Wrap<BE::Transform>(prefab->QueryTransform()), transform);
    // Backslashes read as slashes; the untyped form asks for Object.
    EXPECT_EQ(Wrap<BE::Object>(prefab), BE::Resources::Load(S("ui\\prefab")));
    EXPECT_EQ(nullptr, BE::Resources::Load(S("ui/missing")));
    EXPECT_EQ(nullptr, BE::Resources::Load(nullptr, BE::TypeOfClass<BE::Object>()));

    // Argument checks, "path" before the type.
    static const struct
    {
        bool all, path, type;
        const char* parameter;
    } kRows[] = {{false, true, false, "systemTypeInstance"},
                 {true, false, false, "path"},
                 {true, true, false, "systemTypeInstance"}};
    for (const auto& row : kRows)
    {
        sys::String* path = row.path ? S("ui") : nullptr;
        sys::TypeObject* type = row.type ? BE::TypeOfClass<BE::Object>() : nullptr;
        const Raised raised = RaisedBy([&] {
            if (row.all)
                BE::Resources::LoadAll(path, type);
            else
                BE::Resources::Load(path, type);
        });
        EXPECT_EQ("ArgumentNullException", raised.className);
        EXPECT_EQ(row.parameter, raised.parameter);
    }

    // The folder holds "ui/other" and "ui/prefab" (key order), not "misc".
    sys::Array* all = BE::Resources::LoadAll<BE::GameObject>(S("UI/"));
    ASSERT_NE(nullptr, all);
    ASSERT_EQ(2u, all->Length());
    EXPECT_EQ(Wrap<BE::GameObject>(other), all->GetRef(0));
    EXPECT_EQ(Wrap<BE::GameObject>(prefab), all->GetRef(1));
    EXPECT_EQ(BE::GameObject::StaticClass(), all->ElementClass());

    // A foreign element stops the conversion; nothing is returned.
    sys::Ref<sys::Array> mixed(sys::Array::New(BE::Object::StaticClass(), 2));
    mixed->SetRef(0, Wrap<BE::GameObject>(prefab));
    mixed->SetRef(1, Wrap<BE::Transform>(prefab->QueryTransform()));
    sys::Array* converted = nullptr;
    const Raised raised = RaisedBy([&] { converted = BE::Resources::CastArray<BE::GameObject>(mixed.Get()); });
    EXPECT_EQ("InvalidCastException", raised.className);
    EXPECT_EQ("Unable to cast object of type 'Transform' to type 'GameObject'.", raised.message);
    EXPECT_EQ(nullptr, converted);
    EXPECT_EQ(nullptr, BE::Resources::CastArray<BE::GameObject>(nullptr));

    static const struct
    {
        const char* path;
        const char* folder;
        bool inside;
    } kFolders[] = {{"ui/a", "ui", true},     {"ui/a", "UI/", true}, {"uix/a", "ui", false}, {"ui", "ui", true},
                    {"u", "ui", false},       {"ui/a", "", true},    {"ui/a/b", "ui/a", true}};
    for (const auto& row : kFolders)
        EXPECT_EQ(row.inside, IsPathInFolder(row.path, row.folder)) << row.path << " in " << row.folder;
    DestroyTestGameObject(prefab);
    DestroyTestGameObject(other);
}

TEST_F(ResourcesSceneTest, InstantiateAndFind)
{
    GameObject* source = MakeGameObject("Source");
    BE::GameObject* wrapper = Wrap<BE::GameObject>(source);
    // A null source raises before anything is cloned.
    const Raised none = RaisedBy([] { BE::Object::Instantiate<BE::GameObject>(nullptr); });
    EXPECT_EQ("ArgumentException", none.className);

    BE::GameObject* clone = BE::Object::Instantiate(wrapper);
    ASSERT_NE(nullptr, clone);
    EXPECT_NE(wrapper, clone);
    BE::Transform* parent = wrapper->get_transform();
    BE::GameObject* child = BE::Object::Instantiate(wrapper, parent);
    EXPECT_EQ(parent, child->get_transform()->get_parent());
    EXPECT_NE(nullptr, BE::Object::FindObjectOfType<BE::GameObject>());
    sys::Array* found = BE::Object::FindObjectsOfType<BE::GameObject>();
    ASSERT_NE(nullptr, found);
    EXPECT_GE(found->Length(), 3u);

    // A clone destroyed by its own Awake.
    SelfDestroyer* script = wrapper->AddComponent<SelfDestroyer>();
    ASSERT_NE(nullptr, script);
    SelfDestroyer::armed = true;
    const Raised destroyed = RaisedBy([&] { BE::Object::Instantiate(wrapper); });
    SelfDestroyer::armed = false;
    EXPECT_EQ("BrumeException", destroyed.className);
    BE::Object::DestroyImmediate(clone);
    DestroyTestGameObject(source);
}

TEST_F(ResourcesSceneTest, SceneValuesAndRoots)
{
    BE::Scene a{5};
    BE::Scene b{5};
    BE::Scene c{6};
    EXPECT_TRUE(a == b);
    EXPECT_EQ(a.GetHashCode(), b.GetHashCode());
    EXPECT_FALSE(a == c);
    sys::Ref<sys::Object> boxedScene(sys::Box(b));
    sys::Ref<sys::Object> boxedInt(sys::Box(int32_t(5)));
    EXPECT_TRUE(a.Equals(boxedScene.Get()));
    EXPECT_FALSE(a.Equals(boxedInt.Get()));
    EXPECT_FALSE(a.Equals(nullptr));

    RuntimeSceneManager& scenes = GetSceneManager();
    BrumeScene* empty = scenes.CreateEmptyScene();
    BE::Scene emptyScene{empty->GetHandle()};
    EXPECT_TRUE(emptyScene.IsValid());
    EXPECT_TRUE(emptyScene.get_isLoaded());

    // An invalid scene raises and leaves the list cleared.
    sys::Ref<sys::List> list = sys::New<sys::List>();
    list->m_Items = sys::Array::New(BE::GameObject::StaticClass(), 1);
    GameObject* stale = MakeGameObject("Stale");
    list->m_Items->SetRef(0, Wrap<BE::GameObject>(stale));
    list->m_Size = 1;
    BE::Scene invalid{0};
    EXPECT_FALSE(invalid.IsValid());
    EXPECT_EQ(nullptr, invalid.get_name());
    EXPECT_EQ("ArgumentException", RaisedBy([&] { invalid.GetRootGameObjects(list.Get()); }).className);
    EXPECT_EQ(0, list->m_Size);
    EXPECT_EQ(nullptr, list->m_Items->GetRef(0));
    EXPECT_EQ("NullReferenceException", RaisedBy([&] { invalid.GetRootGameObjects(nullptr); }).className);
    DestroyTestGameObject(stale);

    // A scene without roots: no native call (one version step, not two).
    const int32_t version = list->m_Version;
    emptyScene.GetRootGameObjects(list.Get());
    EXPECT_EQ(0, list->m_Size);
    EXPECT_EQ(version + 1, list->m_Version);
    EXPECT_EQ(0u, emptyScene.GetRootGameObjects()->Length());

    // Roots into a list too short for them: the native side grows it.
    scenes.SetActiveScene(empty);
    GameObject* first = MakeGameObject("FirstRoot");
    GameObject* second = MakeGameObject("SecondRoot");
    ASSERT_EQ(2, emptyScene.get_rootCount());
    sys::Ref<sys::List> shortList = sys::New<sys::List>();
    shortList->m_Items = sys::Array::New(BE::GameObject::StaticClass(), 1);
    SceneBindings::GetRootGameObjects(emptyScene.m_Handle, shortList.Get());
    ASSERT_EQ(2, shortList->m_Size);
    EXPECT_GE(shortList->m_Items->Length(), 2u);
    EXPECT_EQ(Wrap<BE::GameObject>(second), shortList->m_Items->GetRef(1));
    sys::Array* roots = emptyScene.GetRootGameObjects();
    ASSERT_EQ(2u, roots->Length());
    EXPECT_EQ(Wrap<BE::GameObject>(first), roots->GetRef(0));
    EXPECT_EQ(emptyScene, BE::SceneManager::GetActiveScene());

    // DontDestroyOnLoad of a child: a warning, the object stays.
    GameObject* kid = MakeGameObject("Kid", first);
    {
        LogCapture log;
        BE::Object::DontDestroyOnLoad(Wrap<BE::GameObject>(kid));
        EXPECT_EQ(1u, log.Count("DontDestroyOnLoad only work for root GameObjects or components on root GameObjects."));
    }
    EXPECT_EQ(first->QueryTransform(), kid->QueryTransform()->GetParent());

    // Unloading: unknown scenes, and synchronously during physics callbacks.
    const Raised unknown = RaisedBy([] { BE::SceneManager::UnloadSceneAsync(S("NoSuchScene")); });
    EXPECT_EQ("ArgumentException", unknown.className);
    EXPECT_EQ("Scene to unload is invalid", unknown.message);
    const Raised byPath = RaisedBy([] { BE::SceneManager::UnloadSceneAsync(S("Scenes/NoSuchScene")); });
    EXPECT_EQ("Scene to unload is invalid", byPath.message);
    const uint32_t flags = ExchangeDisallowedCallFlags(kDisallowImmediateDestroy);
    bool success = true;
    const Raised physics = RaisedBy([&] { BE::SceneManager::UnloadSceneNameIndexInternal(S("x"), -1, true, &success); });
    ExchangeDisallowedCallFlags(flags);
    EXPECT_EQ("InvalidOperationException", physics.className);
    EXPECT_FALSE(success);

    DestroyTestGameObject(first);
    DestroyTestGameObject(second);
}

TEST_F(ResourcesSceneTest, NotificationsReachTheListeners)
{
    ScriptingClassPtr listener = SceneListener::StaticClass();
    SceneListener::Calls().clear();
    // No listeners: nothing happens.
    CoreScriptingClasses_Internal_SceneLoaded(nullptr, 3, 1);
    EXPECT_TRUE(SceneListener::Calls().empty());
    BE::SceneManager::sceneLoaded =
        sys::Delegate::Create(nullptr, ScriptingFindMethodByCount(listener, "Loaded", 2)).Get();
    BE::SceneManager::sceneUnloaded =
        sys::Delegate::Create(nullptr, ScriptingFindMethodByCount(listener, "Unloaded", 1)).Get();
    BE::SceneManager::activeSceneChanged =
        sys::Delegate::Create(nullptr, ScriptingFindMethodByCount(listener, "Changed", 2)).Get();
    CoreScriptingClasses_Internal_SceneLoaded(nullptr, 3, 1);
    CoreScriptingClasses_Internal_SceneUnloaded(nullptr, 4);
    CoreScriptingClasses_Internal_ActiveSceneChanged(nullptr, 5, 6);
    EXPECT_EQ((std::vector<std::string>{"loaded:3,1", "unloaded:4", "changed:5,6"}), SceneListener::Calls());
    BE::SceneManager::sceneLoaded = nullptr;
    BE::SceneManager::sceneUnloaded = nullptr;
    BE::SceneManager::activeSceneChanged = nullptr;
}

TEST_F(ResourcesSceneTest, FirstAttributeOfAKind)
{
    using Helper = BE::AttributeHelperEngine;
    // Inherited, and derived kinds count.
    sys::Object* inherited = Helper::FirstAttributeOf<MarkAttribute>(sys::TypeObject::For(InheritsMark::StaticClass()));
    ASSERT_NE(inherited, nullptr);
    EXPECT_EQ(inherited->GetClass(), SubMarkAttribute::StaticClass());
    // The class's own attribute comes before its base's.
    sys::Object* own = Helper::FirstAttributeOf<MarkAttribute>(sys::TypeObject::For(OwnMark::StaticClass()));
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->GetClass(), MarkAttribute::StaticClass());
    EXPECT_EQ(Helper::FirstAttributeOf<OtherAttribute>(sys::TypeObject::For(OwnMark::StaticClass())), nullptr);
    EXPECT_EQ(RaisedBy([] { Helper::FirstAttributeOf<MarkAttribute>(nullptr); }).className, "NullReferenceException");
}

// A build of one scene, "Assets/Scenes/Dugout.brume", whose file (written
// by the project's writer) holds the root game object "Bench".
class BuildSceneTest : public ResourcesSceneTest
{
protected:
    void SetUp() override
    {
        ResourcesSceneTest::SetUp();
        Heard().clear();
        SerializedFileWriter writer;
        WriteLevel(writer);
        if (HasFatalFailure())
            return;
        const std::string path = FreshPath("level0");
        ASSERT_TRUE(writer.WriteToFile(path.c_str()));
        GetPersistentManager()->SetPathRemap(core::string("level0"), core::string(path.c_str()));
        settings = NewTestObject<BuildSettings>();
        settings->scenes.emplace_back("Assets/Scenes/Dugout.brume");
        settings->RebuildLevelNames();
        GameManagerTable::Set(kBuildSettingsSlot, settings);
    }
    virtual void WriteLevel(SerializedFileWriter& writer)
    {
        using namespace storedhierarchy;
        StoredGameObject bench;
        bench.m_Name = "Bench";
        bench.m_Component.emplace_back().component = Local<ComponentRef>(2);
        StoredTransform transform;
        transform.m_GameObject = Local<GameObjectRef>(1);
        ASSERT_TRUE(AddStoredData(writer, 1, 1, "GameObject", bench));
        ASSERT_TRUE(AddStoredData(writer, 2, 4, "Transform", transform));
    }
    void TearDown() override
    {
        GetPreloadManager().CompleteAll();
        GameManagerTable::Set(kBuildSettingsSlot, nullptr);
        Object::DestroyAndFree(settings);
        ResourcesSceneTest::TearDown();
    }
    // Runs frames until `done` answers true; the loading thread may be slow to
    // get a core on a busy machine, so the bound is wall time, not turns.
    template <class Done, class Frame>
    static bool RunFramesUntil(Done done, Frame frame)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!done())
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            frame();
            std::this_thread::yield();
        }
        return true;
    }
    // Runs the loading queue until the scene's presence is as asked.
    static bool WaitForDugout(bool present)
    {
        return RunFramesUntil([&] { return (GetSceneManager().GetSceneByName("Dugout") != nullptr) == present; },
                              [] { GetPreloadManager().UpdatePreloading(); });
    }
    BuildSettings* settings = nullptr;
};

TEST_F(BuildSceneTest, LoadModesAndUnloadingByPath)
{
    RuntimeSceneManager& scenes = GetSceneManager();
    const int32_t previous = scenes.CreateAndActivateEmptyScene()->GetHandle();

    // Mode 1 loads beside the scenes there are.
    ASSERT_NE(nullptr, BE::SceneManager::LoadSceneAsync(S("Dugout"), static_cast<BE::LoadSceneMode>(1)));
    GetPreloadManager().CompleteAll();
    ASSERT_TRUE(WaitForDugout(true));
    EXPECT_NE(nullptr, scenes.GetSceneByHandle(previous));

    // A path with '/' names the scene by its path under Assets.
    ASSERT_NE(nullptr, BE::SceneManager::UnloadSceneAsync(S("Scenes/Dugout")));
    ASSERT_TRUE(WaitForDugout(false));
    EXPECT_NE(nullptr, scenes.GetSceneByHandle(previous));

    // Any other mode, 2 included, replaces the loaded scenes.
    ASSERT_NE(nullptr, BE::SceneManager::LoadSceneAsync(S("Dugout"), static_cast<BE::LoadSceneMode>(2)));
    GetPreloadManager().CompleteAll();
    ASSERT_TRUE(WaitForDugout(true));
    EXPECT_EQ(nullptr, scenes.GetSceneByHandle(previous));
    BrumeScene* dugout = scenes.GetSceneByName("Dugout");
    ASSERT_NE(nullptr, dugout);
    EXPECT_EQ(1, BE::Scene{dugout->GetHandle()}.get_rootCount());
}

TEST_F(BuildSceneTest, ACoroutineWaitsForTheSceneLoad)
{
    GetSceneManager().CreateAndActivateEmptyScene();
    sys::Ref<BE::GameObject> go = BE::GameObject::Create(S("Waiter"));
    SceneWaiter* waiter = go->AddComponent<SceneWaiter>();
    ASSERT_NE(nullptr, waiter);
    sys::Ref<BE::AsyncOperation> load =
        BE::SceneManager::LoadSceneAsync(S("Dugout"), static_cast<BE::LoadSceneMode>(1));
    ASSERT_NE(nullptr, load.Get());
    sys::Ref<sys::Object> routine = waiter->WaitFor(load.Get());
    ASSERT_NE(nullptr, waiter->StartCoroutine(routine.Get()));
    EXPECT_EQ((std::vector<std::string>{"begin"}), Heard());
    RunFramesUntil([] { return Heard().size() >= 2; },
                   [] {
                       GetPreloadManager().UpdatePreloading();
                       GetTimeManager().Update();
                       GetDelayedCallManager().Update(DelayedCallManager::kRunDynamicFrameRate);
                   });
    EXPECT_EQ((std::vector<std::string>{"begin", "end:loaded"}), Heard());
    EXPECT_TRUE(load->get_isDone());
    BE::Object::DestroyImmediate(go.Get());
}

// The level holds a game object with a Clicker whose event has one
// persistent listener on the Clicker itself, written from live objects by
// the project's writer.
class ListenerSceneTest : public BuildSceneTest
{
protected:
    void WriteLevel(SerializedFileWriter& writer) override
    {
        sys::Ref<BE::GameObject> go = BE::GameObject::Create(S("Clicker"));
        MonoScript* script = NewTestObject<MonoScript>();
        script->Init("", "Clicker", "", "Tests.dll");
        script->RebuildCache();
        auto* native = static_cast<::GameObject*>(go->GetCachedPtr());
        auto* behaviour = static_cast<::MonoBehaviour*>(go->AddComponent<Clicker>()->GetCachedPtr());
        behaviour->SetScript(script->GetInstanceID());
        Transform* transform = native->QueryComponent<Transform>();
        auto* clicker = static_cast<Clicker*>(behaviour->GetInstance());
        EXPECT_NE(nullptr, transform);
        EXPECT_NE(nullptr, clicker);
        if (transform != nullptr && clicker != nullptr)
        {
            clicker->label = "written";
            clicker->onClick = sys::New<SceneClickedEvent>();
            sys::Ref<BrumeEngine::Events::PersistentListener> record =
                sys::New<BrumeEngine::Events::PersistentListener>();
            record->m_Target = clicker;
            record->m_MethodName = S("Hear");
            record->m_Mode = BrumeEngine::Events::kListenerEventSignature;
            clicker->onClick->GetPersistentListeners()->Add(record.Get());

            writer.SetLocalIdentifier(native->GetInstanceID(), 1);
            writer.SetLocalIdentifier(transform->GetInstanceID(), 2);
            writer.SetLocalIdentifier(behaviour->GetInstanceID(), 3);
            writer.SetLocalIdentifier(script->GetInstanceID(), 9);
            EXPECT_GE(writer.AddObject(1, *native), 0);
            EXPECT_GE(writer.AddObject(2, *transform), 0);
            const int32_t type = writer.AddObject(3, *behaviour);
            EXPECT_GE(type, 0);
            if (type >= 0)
                writer.GetType(type).scriptTypeIndex = 0;
            writer.AddScriptType(0, 9);
            EXPECT_GE(writer.AddObject(9, *script), 0);
            clicker->onClick = nullptr; // the listener's target is the clicker: a cycle the runtime never frees
        }
        BE::Object::DestroyImmediate(go.Get());
        Object::DestroyAndFree(script);
    }
};

TEST_F(ListenerSceneTest, PersistentListenersOfALoadedSceneCallTheLoadedTarget)
{
    GetSceneManager().CreateAndActivateEmptyScene();
    LogCapture log;
    ASSERT_NE(nullptr, BE::SceneManager::LoadSceneAsync(S("Dugout"), static_cast<BE::LoadSceneMode>(1)));
    GetPreloadManager().CompleteAll();
    ASSERT_TRUE(WaitForDugout(true));
    BE::GameObject* go = BE::GameObject::Find(S("Clicker"));
    ASSERT_NE(nullptr, go);
    Clicker* clicker = go->GetComponent<Clicker>();
    ASSERT_NE(nullptr, clicker);
    EXPECT_EQ("fresh", clicker->label); // a new instance, not the written one
    ASSERT_NE(nullptr, clicker->onClick.Get());
    ASSERT_EQ(1, clicker->onClick->get_persistentListenerCount());
    clicker->label = "loaded";
    clicker->onClick->Invoke(7);
    EXPECT_EQ((std::vector<std::string>{"loaded:7"}), Heard());
    clicker->onClick = nullptr;
    EXPECT_EQ(0u, log.Count()) << (log.Count() != 0 ? log.Messages()[0] : "");
}

TEST_F(ResourcesSceneTest, TextAssetsGiveTheirTextAndEveryByte)
{
    TextAsset* native = NewTestObject<TextAsset>();
    const std::string bytes("{\"mode\":1}\0\xff", 12);
    native->SetScriptText(core::string(bytes.data(), bytes.size()));
    File("config/settings", native);
    BE::TextAsset* asset = BE::Resources::Load<BE::TextAsset>(S("config/settings"));
    ASSERT_NE(nullptr, asset);
    sys::Array* copy = asset->get_bytes();
    ASSERT_EQ(bytes.size(), copy->Length());
    EXPECT_EQ(0, std::memcmp(bytes.data(), copy->Data(), bytes.size()));
    // Each call gives a new array.
    EXPECT_NE(copy, asset->get_bytes());
    EXPECT_EQ(0u, ScriptingStringToCore(asset->get_text()).find("{\"mode\":1}"));
    // Only text assets load as one.
    File("config/other", MakeGameObject("NotText"));
    EXPECT_EQ(nullptr, BE::Resources::Load<BE::TextAsset>(S("config/other")));
    Object::DestroyAndFree(native);
}
