// The scripting Object: identity and the null rule, names, cloning and the
// object calls.
#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/tests/ObjectModelTestEnvironment.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/tests/StoredHierarchy.h"
#include "platform/scripting-runtime/ScriptBuilder.h"
#include "platform/scripting-runtime/ScriptRuntime.h"
#include "scripting-api/Core/GameObject.h"
#include "scripting-api/Core/Object.h"
#include "scripting-api/Core/ScriptableObject.h"
#include "scripting-api/Core/Transform.h"
#include "scripting-api/Core/tests/ScriptingApiTestFixture.h"
#include "scripting-api/Core/tests/TestSupport.h"
#include "serialize/PersistentManager.h"
#include "serialize/tests/SerializedFileTestUtility.h"

using namespace scriptapitests;
using ScriptObject = BrumeEngine::Object;

namespace
{
// A scriptable class of the tests' own image.
class TestSettings : public BrumeEngine::ScriptableObject
{
    BRUME_SCRIPT_CLASS(TestSettings, BrumeEngine::ScriptableObject)
};

class ObjectTest : public testing::Test
{
protected:
    void SetUp() override { StartScriptingApi(); }
    void TearDown() override { sys::RuntimeCollectPending(); }

    // The wrapper of a game object that is destroyed at once.
    sys::Ref<ScriptObject> Destroyed(const char* name)
    {
        GameObject* go = MakeGameObject(name);
        sys::Ref<ScriptObject> wrapper(Wrap<ScriptObject>(go));
        DestroyTestGameObject(go);
        return wrapper;
    }
};
} // namespace

BRUME_SCRIPT_CLASS_IMPL(TestSettings, "Tests.dll", "", [](sys::ClassBuilder<TestSettings>&) {})

TEST_F(ObjectTest, EqualityTreatsDestroyedAsNull)
{
    GameObject* go = MakeGameObject("Live");
    ScriptObject* live = Wrap<ScriptObject>(go);
    sys::Ref<ScriptObject> dead = Destroyed("Dead");
    sys::Ref<ScriptObject> otherDead = Destroyed("OtherDead");
    static const struct
    {
        int lhs, rhs; // 0 null, 1 live, 2 dead, 3 other dead
        bool same;
    } kRows[] = {
        {0, 0, true}, {1, 0, false}, {0, 1, false}, {2, 0, true}, {0, 2, true},
        {2, 2, true}, {1, 1, true},  {2, 3, false}, {1, 2, false},
    };
    ScriptObject* objects[] = {nullptr, live, dead.Get(), otherDead.Get()};
    for (const auto& row : kRows)
    {
        SCOPED_TRACE(testing::Message() << row.lhs << " vs " << row.rhs);
        EXPECT_EQ(row.same, ScriptObject::AreSame(objects[row.lhs], objects[row.rhs]));
        EXPECT_EQ(!row.same, ScriptObject::AreDifferent(objects[row.lhs], objects[row.rhs]));
    }
    EXPECT_TRUE(ScriptObject::IsAlive(live));
    EXPECT_FALSE(ScriptObject::IsAlive(dead.Get()));
    EXPECT_FALSE(ScriptObject::IsAlive(nullptr));
    // Equals: a string is never equal; null equals only a destroyed object.
    EXPECT_FALSE(live->Equals(sys::String::NewUTF8("Live")));
    EXPECT_FALSE(live->Equals(nullptr));
    EXPECT_TRUE(dead->Equals(nullptr));
    EXPECT_FALSE(dead->Equals(otherDead.Get()));
    EXPECT_EQ("NullReferenceException", RaisedBy([] { ScriptObject::HasLiveNativeObject(nullptr); }).className);
    DestroyTestGameObject(go);
}

TEST_F(ObjectTest, InstanceIdReadsTheNativeObject)
{
    ScriptObject::s_InstanceIdByteOffset.store(-1);
    sys::Ref<ScriptObject> unbound = sys::New<ScriptObject>();
    EXPECT_EQ(0, unbound->GetInstanceID());
    EXPECT_EQ(-1, ScriptObject::s_InstanceIdByteOffset.load());
    GameObject* go = MakeGameObject("Identified");
    EXPECT_EQ(go->GetInstanceID(), Wrap<ScriptObject>(go)->GetInstanceID());
    EXPECT_EQ(8, ScriptObject::s_InstanceIdByteOffset.load());
    EXPECT_EQ(Wrap<ScriptObject>(go), ScriptObject::FindObjectFromInstanceID(go->GetInstanceID()));
    EXPECT_EQ(nullptr, ScriptObject::FindObjectFromInstanceID(0));
    DestroyTestGameObject(go);
}

TEST_F(ObjectTest, FindObjectFromInstanceIDLoadsFromAWrittenFile)
{
    using namespace storedhierarchy;
    SerializedFileWriter writer;
    StoredGameObject stored;
    stored.m_Name = "FromFile";
    stored.m_Component.emplace_back().component = Local<ComponentRef>(2);
    StoredTransform transform;
    transform.m_GameObject = Local<GameObjectRef>(1);
    ASSERT_TRUE(AddStoredData(writer, 1, 1, "GameObject", stored));
    ASSERT_TRUE(AddStoredData(writer, 2, 4, "Transform", transform));
    const std::string path = FreshPath("lookup.assets");
    ASSERT_TRUE(writer.WriteToFile(path.c_str()));

    PersistentManager& files = *GetPersistentManager();
    const int32_t id = files.InstanceIdForPathAndLocalId(core::string(path.c_str()), 1);
    ASSERT_NE(0, id);
    ASSERT_EQ(nullptr, ObjectRegistry::Get()->Find(id));
    // The lookup loads the object and answers its wrapper.
    ScriptObject* found = ScriptObject::FindObjectFromInstanceID(id);
    ASSERT_NE(nullptr, found);
    EXPECT_EQ(BrumeEngine::GameObject::StaticClass(), found->GetClass());
    EXPECT_EQ("FromFile", Text(found->get_name()));
    EXPECT_NE(nullptr, ObjectRegistry::Get()->Find(id));
    // An id of the file that holds no object there answers null.
    EXPECT_EQ(nullptr, ScriptObject::FindObjectFromInstanceID(
                           files.InstanceIdForPathAndLocalId(core::string(path.c_str()), 7)));
    ScriptObject::DestroyImmediate(found, true);
}

TEST_F(ObjectTest, NamesAndText)
{
    GameObject* go = MakeGameObject("Before");
    ScriptObject* wrapper = Wrap<ScriptObject>(go);
    EXPECT_EQ("Before", Text(wrapper->get_name()));
    wrapper->set_name(sys::String::NewUTF8("After"));
    EXPECT_STREQ("After", go->GetName());
    EXPECT_EQ("After (BrumeEngine.GameObject)", Text(wrapper->ToString()));
    sys::Ref<ScriptObject> dead = Destroyed("Gone");
    EXPECT_EQ("null", Text(dead->ToString()));
    EXPECT_EQ("NullReferenceException", RaisedBy([&] { dead->get_name(); }).className);
    DestroyTestGameObject(go);
}

TEST_F(ObjectTest, InstantiateChecks)
{
    const Raised nullSource = RaisedBy([] { ScriptObject::Instantiate(nullptr); });
    EXPECT_EQ("ArgumentException", nullSource.className);
    EXPECT_EQ("ArgumentException",
              RaisedBy([] { ScriptObject::Instantiate(nullptr, BrumeEngine::Vector3(), BrumeEngine::Quaternion()); }).className);
    sys::Ref<BrumeEngine::ScriptableObject> scriptable = sys::New<BrumeEngine::ScriptableObject>();
    const Raised withPose = RaisedBy(
        [&] { ScriptObject::Instantiate(scriptable.Get(), BrumeEngine::Vector3(), BrumeEngine::Quaternion::get_identity()); });
    EXPECT_EQ("ArgumentException", withPose.className);
    // A destroyed source passes the null test; the engine then refuses it.
    sys::Ref<ScriptObject> dead = Destroyed("DeadSource");
    EXPECT_EQ("NullReferenceException", RaisedBy([&] { ScriptObject::Instantiate(dead.Get()); }).className);

    GameObject* source = MakeGameObject("Source");
    GameObject* parent = MakeGameObject("Parent");
    source->QueryTransform()->SetLocalPosition(Vector3f(1, 2, 3));
    ScriptObject* clone = ScriptObject::Instantiate(Wrap<ScriptObject>(source));
    ASSERT_NE(nullptr, clone);
    GameObject* copy = static_cast<GameObject*>(clone->GetCachedPtr());
    EXPECT_STREQ("Source(Clone)", copy->GetName());

    // A destroyed parent clones without one.
    sys::Ref<BrumeEngine::Transform> deadParent;
    {
        GameObject* doomed = MakeGameObject("Doomed");
        deadParent = Wrap<BrumeEngine::Transform>(doomed->QueryTransform());
        DestroyTestGameObject(doomed);
    }
    ScriptObject* rootClone = ScriptObject::Instantiate(Wrap<ScriptObject>(source), deadParent.Get(), true);
    GameObject* rootCopy = static_cast<GameObject*>(rootClone->GetCachedPtr());
    EXPECT_EQ(nullptr, rootCopy->QueryTransform()->GetParent());
    ScriptObject* childClone = ScriptObject::Instantiate(Wrap<ScriptObject>(source), Wrap<BrumeEngine::Transform>(parent->QueryTransform()), false);
    GameObject* childCopy = static_cast<GameObject*>(childClone->GetCachedPtr());
    EXPECT_EQ(parent->QueryTransform(), childCopy->QueryTransform()->GetParent());

    const BrumeEngine::Quaternion turn = BrumeEngine::Quaternion::Euler(0, 90, 0);
    ScriptObject* placed = ScriptObject::Instantiate(Wrap<ScriptObject>(source), BrumeEngine::Vector3(5, 0, 0), turn);
    Transform* placedTransform = static_cast<GameObject*>(placed->GetCachedPtr())->QueryTransform();
    EXPECT_EQ(Vector3f(5, 0, 0), placedTransform->GetWorldPosition());
    GameObject* placedCopy = static_cast<GameObject*>(placed->GetCachedPtr());
    // The parented copy goes with its parent.
    for (GameObject* go : {rootCopy, copy, placedCopy, source, parent})
        DestroyTestGameObject(go);
}

TEST_F(ObjectTest, DontDestroyOnLoadOnAChildWarns)
{
    GameObject* root = MakeGameObject("Root");
    GameObject* child = MakeGameObject("Child", root);
    {
        LogCapture log;
        ScriptObject::DontDestroyOnLoad(Wrap<ScriptObject>(child));
        EXPECT_EQ(1u, log.Count("DontDestroyOnLoad only work for root GameObjects or components on root GameObjects."));
    }
    EXPECT_EQ("NullReferenceException", RaisedBy([] { ScriptObject::DontDestroyOnLoad(nullptr); }).className);
    DestroyTestGameObject(root);
}

TEST_F(ObjectTest, FindAndDestroy)
{
    sys::TypeObject* settingsType = sys::TypeObject::For(TestSettings::StaticClass());
    EXPECT_EQ(nullptr, ScriptObject::FindObjectOfType(settingsType));
    GameObject* go = MakeGameObject("Findable");
    sys::Ref<sys::Array> transforms(
        ScriptObject::FindObjectsOfType(sys::TypeObject::For(BrumeEngine::Transform::StaticClass())));
    ASSERT_NE(nullptr, transforms.Get());
    bool found = false;
    for (uintptr_t i = 0; i < transforms->Length(); ++i)
        found = found || transforms->GetRef(i) == WrapperOf(go->QueryTransform());
    EXPECT_TRUE(found);

    // Destroy never destroys inside the call; null is ignored.
    EXPECT_EQ("", RaisedBy([] { ScriptObject::Destroy(nullptr); }).className);
    ScriptObject* wrapper = Wrap<ScriptObject>(go);
    sys::Ref<ScriptObject> keep(wrapper);
    ScriptObject::Destroy(wrapper, 0.0f);
    EXPECT_TRUE(ScriptObject::IsAlive(wrapper));
    ScriptObject::DestroyImmediate(wrapper);
    EXPECT_FALSE(ScriptObject::IsAlive(wrapper));
    EXPECT_EQ("", RaisedBy([] { ScriptObject::DestroyImmediate(nullptr); }).className);
}

TEST_F(ObjectTest, ScriptableObjectsHaveANativeTwin)
{
    TestSettings* settings = BrumeEngine::ScriptableObject::CreateInstance<TestSettings>();
    ASSERT_NE(nullptr, settings);
    sys::Ref<TestSettings> keep(settings);
    EXPECT_TRUE(ScriptObject::IsAlive(settings));
    EXPECT_EQ(TestSettings::StaticClass(), settings->GetClass());
    EXPECT_EQ(settings, ScriptObject::FindObjectOfType(sys::TypeObject::For(TestSettings::StaticClass())));
    EXPECT_EQ(nullptr, BrumeEngine::ScriptableObject::CreateInstance(nullptr));

    // Made with new, the scripting constructor binds it and warns.
    sys::Ref<TestSettings> made = sys::New<TestSettings>();
    {
        LogCapture log;
        made->ctor();
        EXPECT_EQ(1u, log.Count("TestSettings must be instantiated using the ScriptableObject.CreateInstance method "
                                "instead of new TestSettings."));
    }
    EXPECT_TRUE(ScriptObject::IsAlive(made.Get()));
    ScriptObject::DestroyImmediate(made.Get());
    ScriptObject::DestroyImmediate(settings);
    EXPECT_FALSE(ScriptObject::IsAlive(settings));
}
