// Brings the engine core up once for the object-model tests: runtime
// start-up callbacks (registries), then the engine start steps.
#include <gtest/gtest.h>

#include "Runtime/BaseClasses/tests/ObjectModelTestEnvironment.h"

#include "Runtime/BaseClasses/CoreMessages.h"
#include "Runtime/BaseClasses/MessageHandlerRegistry.h"
#include "Runtime/File/VirtualFileSystem.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/RuntimeInitCallbacks.h"
#include "platform/scripting-runtime/ScriptBuilder.h"

namespace
{
class ObjectModelEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        // As the player starts: files first (test files live under mem:/).
        VirtualFileSystem::Create();
        GetVirtualFileSystem()->AcquireMemoryFileSystem();
        RuntimeInitCallbacks::RunInit();
        InitializeEngine();
        InitializeEngineGraphics();
    }
    void TearDown() override
    {
        CleanupEngine();
        RuntimeInitCallbacks::RunCleanup();
        GetVirtualFileSystem()->ReleaseMemoryFileSystem();
        VirtualFileSystem::Destroy();
    }
};

testing::Environment* const g_Environment = testing::AddGlobalTestEnvironment(new ObjectModelEnvironment);

std::string Label(Brume::Component* c)
{
    if (TestComponent* t = dynamic_cast<TestComponent*>(c))
        return t->label;
    if (TestScriptComponent* s = dynamic_cast<TestScriptComponent*>(c))
        return s->label;
    return c->GetClassName();
}

void OnPing(Brume::Component* receiver, int, MessageData&)
{
    TestCallLog().push_back(Label(receiver) + ":Ping");
}

void OnLayers(Brume::Component* receiver, int, MessageData&)
{
    TestCallLog().push_back(Label(receiver) + ":LayersChanged");
}

void OnDestroyer(Brume::Component* receiver, int, MessageData&)
{
    TestCallLog().push_back(Label(receiver) + ":Destroyer");
    DestroyTestGameObject(receiver->GetGameObjectPtr());
}

void OnRemoved(Brume::Component* receiver, int, MessageData& data)
{
    TestCallLog().push_back(Label(receiver) + ":Removed(" + Label(static_cast<Brume::Component*>(data.data)) + ")");
}

void OnScriptFallback(Brume::Component* receiver, int messageIndex, MessageData&)
{
    TestCallLog().push_back(Label(receiver) + ":Fallback(" + MessageHandlerRegistry::GetMessage(messageIndex).name + ")");
}

bool CanHandleScript(Brume::Component* receiver, int, MessageData&)
{
    return static_cast<TestScriptComponent*>(receiver)->acceptsScriptMessages;
}

void OnMismatch(Brume::Component*, int, MessageData&)
{
    TestCallLog().push_back("mismatch handler called");
}

void InitTestComponent()
{
    MessageHandlerRegistry::RegisterHandler(&TestComponent::s_TypeRecord, kTestPing, OnPing, nullptr);
    MessageHandlerRegistry::RegisterHandler(&TestComponent::s_TypeRecord, kTestDestroyer, OnDestroyer, nullptr);
    MessageHandlerRegistry::RegisterHandler(&TestComponent::s_TypeRecord, kLayersChanged, OnLayers, nullptr);
    MessageHandlerRegistry::RegisterHandler(&TestComponent::s_TypeRecord, kDidRemoveComponent, OnRemoved,
                                            &Brume::Component::s_TypeRecord);
}

void InitTestScriptComponent()
{
    MessageHandlerRegistry::RegisterFallback(&TestScriptComponent::s_TypeRecord, OnScriptFallback, CanHandleScript);
}

void InitTestMismatchComponent()
{
    MessageHandlerRegistry::RegisterHandler(&TestMismatchComponent::s_TypeRecord, kTestIntMessage, OnMismatch,
                                            &NonObjectTypes::Float);
}
}

MessageIdentifier kTestPing("TestPing", MessageIdentifier::kNativeOnly);
MessageIdentifier kTestScriptCall("TestScriptCall", MessageIdentifier::kScriptMessage);
MessageIdentifier kTestNativeOnly("TestNativeOnly", MessageIdentifier::kNativeOnly);
MessageIdentifier kTestIntMessage("TestIntMessage", MessageIdentifier::kNativeOnly, &NonObjectTypes::Int);
MessageIdentifier kTestDestroyer("TestDestroyer", MessageIdentifier::kNativeOnly);

std::vector<std::string>& TestCallLog()
{
    static std::vector<std::string> log;
    return log;
}

TestObject::~TestObject() = default;

void TestComponent::AfterLoad(AfterLoadMode mode)
{
    TestCallLog().push_back(label + ":AfterLoad(" + std::to_string(mode) + ")");
}

void TestComponent::Deactivate(int mode)
{
    TestCallLog().push_back(label + ":Deactivate(" + std::to_string(mode) + ")");
}

GameObject* MakeTestGameObject(const char* name, GameObject* parent, const char* label, bool active)
{
    GameObject* go = NewTestObject<GameObject>();
    go->SetName(name);
    Transform* transform = NewTestObject<Transform>();
    go->AddComponentInternal(transform);
    if (parent != nullptr)
        transform->ChangeParent(parent->QueryTransform(), Transform::kLocalPositionStays);
    if (label != nullptr)
    {
        TestComponent* component = NewTestObject<TestComponent>();
        component->label = label;
        go->AddComponentInternal(component);
    }
    if (active)
        go->Activate();
    return go;
}

void DestroyTestGameObject(GameObject* go)
{
    if (go == nullptr)
        return;
    go->Deactivate(0);
    go->BeginDestroy();
    if (Transform* transform = go->QueryTransform())
        while (transform->GetChildrenCount() != 0)
        {
            GameObject* child = transform->GetChild(0).GetGameObjectPtr();
            transform->GetChild(0).ChangeParent(nullptr, Transform::kLocalPositionStays);
            DestroyTestGameObject(child);
        }
    while (go->GetComponentCount() != 0)
    {
        Brume::Component* c = go->GetComponentAtIndex(go->GetComponentCount() - 1);
        go->RemoveComponentAtIndex(go->GetComponentCount() - 1);
        Object::DestroyAndFree(c);
    }
    Object::DestroyAndFree(go);
}

BRUME_IMPLEMENT_OBJECT_CLASS(TestObject, &EditorExtension::s_TypeRecord, "TestObject", "", 90001, false, nullptr, nullptr, nullptr)
BRUME_IMPLEMENT_OBJECT_CLASS(TestObjectChild, &TestObject::s_TypeRecord, "TestObjectChild", "", 90002, false, nullptr, nullptr, nullptr)
BRUME_IMPLEMENT_OBJECT_CLASS(TestSettingsManager, &GlobalGameManager::s_TypeRecord, "TestSettingsManager", "", 90003, false, nullptr, nullptr, nullptr)
BRUME_IMPLEMENT_OBJECT_CLASS(TestComponent, &Brume::Component::s_TypeRecord, "TestComponent", "", 90010, false, InitTestComponent, nullptr, nullptr)
BRUME_IMPLEMENT_OBJECT_CLASS(TestDerivedComponent, &TestComponent::s_TypeRecord, "TestDerivedComponent", "", 90011, false, nullptr, nullptr, nullptr)
BRUME_IMPLEMENT_OBJECT_CLASS(TestScriptComponent, &Brume::Component::s_TypeRecord, "TestScriptComponent", "", 90012, false, InitTestScriptComponent, nullptr, nullptr)
BRUME_IMPLEMENT_OBJECT_CLASS(TestMismatchComponent, &Brume::Component::s_TypeRecord, "TestMismatchComponent", "", 90013, false, InitTestMismatchComponent, nullptr, nullptr)

BRUME_SCRIPT_CLASS_IMPL(TestWrapper, "ObjectModelTests.dll", "Tests", [](sys::ClassBuilder<TestWrapper>& c) {
    c.Field("m_CachedPtr", &TestWrapper::m_CachedPtr);
})
