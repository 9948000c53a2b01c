// Game objects, components and behaviours: the bound calls (native side and
// scripting side), the generic component accessors and the debug log calls.
#include <gtest/gtest.h>

#include <thread>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/tests/ObjectModelTestEnvironment.h"
#include "Runtime/Export/ComponentBindings.h"
#include "Runtime/Export/DebugBindings.h"
#include "Runtime/Export/GameObjectBindings.h"
#include "Runtime/Export/MonoBehaviourBindings.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Transform/Transform.h"
#include "platform/scripting-runtime/ScriptBuilder.h"
#include "platform/scripting-runtime/ScriptRuntime.h"
#include "scripting-api/Core/GameObject.h"
#include "scripting-api/Core/MonoBehaviour.h"
#include "scripting-api/Core/Transform.h"
#include "scripting-api/Core/tests/ScriptingApiTestFixture.h"
#include "scripting-api/Core/tests/TestSupport.h"

using namespace scriptapitests;
namespace BE = BrumeEngine;

namespace
{
// A game script of the tests' own image.
class Mover : public BE::MonoBehaviour
{
    BRUME_SCRIPT_CLASS(Mover, BE::MonoBehaviour)
};
// Added by one test only: no script asset exists for it before.
class Fielder : public BE::MonoBehaviour
{
    BRUME_SCRIPT_CLASS(Fielder, BE::MonoBehaviour)
};
// Another one, never asked for by the queries.
class Spinner : public BE::MonoBehaviour
{
    BRUME_SCRIPT_CLASS(Spinner, BE::MonoBehaviour)
};

sys::String* S(const char* text)
{
    return sys::String::NewUTF8(text);
}

class GameObjectTest : public testing::Test
{
protected:
    void SetUp() override { StartScriptingApi(); }
    void TearDown() override { sys::RuntimeCollectPending(); }
};
} // namespace

BRUME_SCRIPT_CLASS_IMPL(Mover, "Tests.dll", "", [](sys::ClassBuilder<Mover>&) {})
BRUME_SCRIPT_CLASS_IMPL(Fielder, "Tests.dll", "", [](sys::ClassBuilder<Fielder>&) {})
BRUME_SCRIPT_CLASS_IMPL(Spinner, "Tests.dll", "", [](sys::ClassBuilder<Spinner>&) {})

TEST_F(GameObjectTest, ScriptsCreateFindActivateAndLayer)
{
    sys::Ref<BE::GameObject> go = BE::GameObject::Create(S("Pitcher"));
    ASSERT_TRUE(BE::Object::IsAlive(go.Get()));
    ::GameObject* native = static_cast<::GameObject*>(go->m_CachedPtr);
    EXPECT_STREQ("Pitcher", native->GetName());
    EXPECT_EQ(go.Get(), BE::GameObject::Find(S("Pitcher")));
    EXPECT_EQ(go.Get(), go->get_transform()->get_gameObject());
    EXPECT_EQ(go.Get(), go->get_gameObject());
    // "" and "/" find nothing.
    EXPECT_EQ(nullptr, BE::GameObject::Find(S("")));
    EXPECT_EQ(nullptr, BE::GameObject::Find(S("/")));

    go->SetActive(false);
    EXPECT_FALSE(go->get_activeSelf());
    EXPECT_EQ(nullptr, BE::GameObject::Find(S("Pitcher")));
    go->SetActive(true);
    EXPECT_TRUE(go->get_activeInHierarchy());

    // Layers: 31 is the last one; 32 is refused and logged.
    go->set_layer(31);
    EXPECT_EQ(31, go->get_layer());
    {
        LogCapture log;
        go->set_layer(32);
        EXPECT_EQ(1u, log.Count("A game object can only be in one layer. The layer needs to be in the range [0...31]"));
    }
    EXPECT_EQ(31, go->get_layer());

    // The unnamed form.
    sys::Ref<BE::GameObject> unnamed = sys::New<BE::GameObject>();
    unnamed->ctor();
    EXPECT_STREQ("New Game Object", static_cast<::GameObject*>(unnamed->m_CachedPtr)->GetName());
    BE::Object::DestroyImmediate(unnamed.Get());
    BE::Object::DestroyImmediate(go.Get());
    EXPECT_FALSE(BE::Object::IsAlive(go.Get()));
    // A destroyed receiver raises before anything changes; get_gameObject
    // makes no call.
    EXPECT_EQ("NullReferenceException", RaisedBy([&] { go->SetActive(true); }).className);
    EXPECT_EQ(go.Get(), go->get_gameObject());
}

TEST_F(GameObjectTest, ComponentListConstructor)
{
    sys::Ref<sys::Array> types(sys::Array::New(sys::TypeObject::StaticClass(), 1));
    types->SetRef(0, BE::TypeOfClass<Mover>());
    sys::Ref<BE::GameObject> go = BE::GameObject::Create(S("Listed"), types.Get());
    EXPECT_NE(nullptr, go->GetComponent<Mover>());

    sys::Ref<sys::Array> none(sys::Array::New(sys::TypeObject::StaticClass(), 0));
    sys::Ref<BE::GameObject> plain = BE::GameObject::Create(S("Plain"), none.Get());
    EXPECT_EQ(1u, static_cast<::GameObject*>(plain->m_CachedPtr)->GetComponentCount());

    // A null array raises after the object was made; it stays.
    sys::Ref<BE::GameObject> raw = sys::New<BE::GameObject>();
    EXPECT_EQ("NullReferenceException", RaisedBy([&] { raw->ctor(S("Orphan"), nullptr); }).className);
    EXPECT_TRUE(BE::Object::IsAlive(raw.Get()));
    for (BE::GameObject* each : {go.Get(), plain.Get(), raw.Get()})
        BE::Object::DestroyImmediate(each);
}

TEST_F(GameObjectTest, AddComponentByType)
{
    sys::Ref<BE::GameObject> go = BE::GameObject::Create(S("Adder"));
    ::GameObject* native = static_cast<::GameObject*>(go->m_CachedPtr);
    LogCapture log;
    // MonoBehaviour itself: refused with the error.
    EXPECT_EQ(nullptr, go->AddComponent(BE::TypeOfClass<BE::MonoBehaviour>()));
    EXPECT_EQ(1u, log.Count("AddComponent with MonoBehaviour is not allowed. Create a class that derives from "
                            "MonoBehaviour and add it instead."));
    // Neither a script nor an engine class: the warning names it.
    EXPECT_EQ(nullptr, go->AddComponent(sys::TypeObject::For(sys::String::StaticClass())));
    EXPECT_EQ(1u, log.Count("AddComponent asking for \"String\" which is not a Brume engine type."));
    EXPECT_EQ(nullptr, go->AddComponent(static_cast<sys::TypeObject*>(nullptr)));
    EXPECT_EQ(1u, log.Count("AddComponent asking for invalid type"));
    EXPECT_EQ(1u, native->GetComponentCount());

    // A script class without a script asset gets one first.
    ASSERT_EQ(nullptr, FindMonoScriptByClassName("Fielder"));
    Fielder* fielder = go->AddComponent<Fielder>();
    ASSERT_NE(nullptr, fielder);
    EXPECT_NE(nullptr, FindMonoScriptByClassName("Fielder"));
    EXPECT_TRUE(BE::MonoBehaviour::IsObjectMonoBehaviour(fielder));
    EXPECT_EQ("Fielder", Text(fielder->GetScriptClassName()));
    // A result that is no T gives null, not an exception.
    EXPECT_EQ(nullptr, (sys::As<Spinner>(go->AddComponent(BE::TypeOfClass<Mover>()))));
    BE::Object::DestroyImmediate(go.Get());
}

TEST_F(GameObjectTest, ComponentsAndBehaviours)
{
    sys::Ref<BE::GameObject> go = BE::GameObject::Create(S("Owner"));
    Mover* mover = go->AddComponent<Mover>();
    ASSERT_NE(nullptr, mover);
    EXPECT_EQ(go.Get(), mover->get_gameObject());
    EXPECT_EQ(go->get_transform(), mover->get_transform());
    EXPECT_EQ(mover, mover->GetComponent<Mover>());
    EXPECT_EQ(go->get_transform(), mover->GetComponent<BE::Transform>());
    EXPECT_EQ(nullptr, mover->GetComponent<Spinner>());
    EXPECT_EQ(mover, go->GetComponent(S("Mover")));
    EXPECT_EQ(nullptr, go->GetComponent(S("Nothing")));

    EXPECT_TRUE(mover->get_enabled());
    EXPECT_TRUE(mover->get_isActiveAndEnabled());
    mover->set_enabled(false);
    EXPECT_FALSE(mover->get_enabled());
    EXPECT_FALSE(mover->get_isActiveAndEnabled());
    mover->set_enabled(true);
    go->SetActive(false);
    EXPECT_TRUE(mover->get_enabled());
    EXPECT_FALSE(mover->get_isActiveAndEnabled());

    // Transform and destroyed objects.
    EXPECT_FALSE(BE::MonoBehaviour::IsObjectMonoBehaviour(go->get_transform()));
    sys::Ref<Mover> keep(mover);
    BE::Object::DestroyImmediate(go.Get());
    EXPECT_EQ("NullReferenceException", RaisedBy([&] { BE::MonoBehaviour::IsObjectMonoBehaviour(keep.Get()); }).className);
}

TEST_F(GameObjectTest, DetachedComponent)
{
    ::Transform* loose = NewTestObject<::Transform>();
    sys::Ref<BE::Component> wrapper(Wrap<BE::Component>(loose));
    const Raised raised = RaisedBy([&] { wrapper->get_transform(); });
    EXPECT_EQ("BrumeException", raised.className);
    EXPECT_EQ("The component is not attached to any game object!", raised.message);
    EXPECT_EQ(nullptr, wrapper->get_gameObject());
    // The fast path stores null before it raises.
    void* slots[2] = {reinterpret_cast<void*>(1), nullptr};
    EXPECT_EQ("NullReferenceException", RaisedBy([&] {
                  Component_GetComponentFastPath(wrapper.Get(), BE::TypeOfClass<BE::Transform>(),
                                                 reinterpret_cast<intptr_t>(&slots[1]));
              }).className);
    EXPECT_EQ(nullptr, slots[0]);
    EXPECT_EQ("NullReferenceException", RaisedBy([&] { wrapper->GetComponent<BE::Transform>(); }).className);
    Object::DestroyAndFree(loose);
}

TEST_F(GameObjectTest, GenericAccessorsPassTheirFlags)
{
    // root (Mover) -> child (Mover, inactive) -> grandchild (Mover)
    sys::Ref<BE::GameObject> root = BE::GameObject::Create(S("Root"));
    sys::Ref<BE::GameObject> child = BE::GameObject::Create(S("Child"));
    sys::Ref<BE::GameObject> grandchild = BE::GameObject::Create(S("Grandchild"));
    child->get_transform()->SetParent(root->get_transform());
    grandchild->get_transform()->SetParent(child->get_transform());
    Mover* top = root->AddComponent<Mover>();
    Mover* middle = child->AddComponent<Mover>();
    Mover* bottom = grandchild->AddComponent<Mover>();
    child->SetActive(false);

    auto length = [](sys::Array* array) { return array != nullptr ? static_cast<int>(array->Length()) : -1; };
    EXPECT_EQ(1, length(root->GetComponents<Mover>()));
    EXPECT_EQ(1, length(root->GetComponentsInChildren<Mover>()));
    EXPECT_EQ(3, length(root->GetComponentsInChildren<Mover>(true)));
    EXPECT_EQ(3, length(top->GetComponentsInChildren<Mover>(true)));
    EXPECT_EQ(Mover::StaticClass(), root->GetComponents<Mover>()->ElementClass());
    EXPECT_EQ(nullptr, root->GetComponentInChildren<Spinner>(true));
    EXPECT_EQ(top, root->GetComponentInChildren<Mover>(true));
    EXPECT_EQ(middle, child->GetComponentInChildren<Mover>(true));
    EXPECT_EQ(nullptr, root->GetComponentInChildren<Spinner>());
    EXPECT_EQ(top, bottom->GetComponentInParent<Mover>());

    // Lists are filled, not replaced; the upward walk and the include flag.
    sys::Ref<sys::List> list = sys::New<sys::List>();
    grandchild->GetComponentsInParent<Mover>(true, list.Get());
    EXPECT_EQ(3, list->m_Size);
    EXPECT_EQ(bottom, list->m_Items->GetRef(0));
    grandchild->GetComponentsInParent<Mover>(false, list.Get());
    EXPECT_EQ(1, list->m_Size);
    const int32_t version = list->m_Version;
    bottom->GetComponents<BE::Component>(list.Get());
    EXPECT_EQ(2, list->m_Size); // transform and script
    EXPECT_EQ(version + 1, list->m_Version);
    root->GetComponentsInChildren<Mover>(true, list.Get());
    EXPECT_EQ(3, list->m_Size);

    // A null type raises what the query stored.
    const Raised raised = RaisedBy([&] { root->GetComponent(static_cast<sys::TypeObject*>(nullptr)); });
    EXPECT_EQ("ArgumentException", raised.className);
    EXPECT_EQ("Type cannot be null.", raised.message);
    // Null receivers raise NullReferenceException.
    EXPECT_EQ("NullReferenceException",
              RaisedBy([] { BE::GameObject::GetComponent<Mover>(static_cast<BE::GameObject*>(nullptr)); }).className);
    EXPECT_EQ("NullReferenceException",
              RaisedBy([] { BE::Component::GetComponent<Mover>(static_cast<BE::Component*>(nullptr)); }).className);
    BE::Object::DestroyImmediate(root.Get());
}

TEST_F(GameObjectTest, InternalLogModesAndContext)
{
    static const struct
    {
        int32_t type;
        uint32_t mode;
    } kRows[] = {{0, 0x4100}, {1, 0x204000}, {2, 0x4200}, {3, 0x4400}, {4, 0x24000}, {7, 0x204000}, {-1, 0x204000}};
    for (const auto& row : kRows)
        EXPECT_EQ(row.mode, ScriptLogTypeToMode(row.type)) << row.type;

    sys::Ref<BE::GameObject> go = BE::GameObject::Create(S("Context"));
    const int32_t id = go->GetInstanceID();
    LogCapture log;
    DebugLogHandler_Internal_Log(7, S("seven"), go.Get());
    std::thread worker([&] { DebugLogHandler_Internal_Log(3, S("worker"), go.Get()); });
    worker.join();
    ASSERT_EQ(2u, log.Records().size());
    EXPECT_EQ(0x204000u, log.Records()[0].mode);
    EXPECT_EQ(id, log.Records()[0].instanceID);
    EXPECT_EQ(LogType::Assert, log.Records()[0].type);
    EXPECT_EQ("worker", log.Records()[1].message);
    EXPECT_EQ(0, log.Records()[1].instanceID);
    BE::Object::DestroyImmediate(go.Get());
}
