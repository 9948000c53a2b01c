#include "Runtime/Dynamics/tests/PhysicsTestFixture.h"

#include "Runtime/BaseClasses/MessageHandlerRegistry.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/File/VirtualFileSystem.h"
#include "Runtime/Interfaces/ModuleMessages.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Utilities/RuntimeInitCallbacks.h"

namespace
{
void Record(Brume::Component* receiver, int messageIndex, MessageData& data)
{
    PhysicsProbe& probe = *static_cast<PhysicsProbe*>(receiver);
    ProbeEvent e;
    e.receiver = receiver->GetGameObject().GetName();
    e.message = MessageHandlerRegistry::GetMessage(messageIndex).name;
    if (data.type == &Collider::s_TypeRecord)
        e.other = static_cast<Collider*>(data.data)->GetGameObject().GetName();
    else if (data.type == &NonObjectTypes::Collision)
    {
        const CollisionRecord& r = *static_cast<CollisionRecord*>(data.data);
        e.side = r.receivingSide;
        Collider* other = r.collider[1 - r.receivingSide];
        e.other = other != nullptr ? other->GetGameObject().GetName() : "";
    }
    PhysicsProbe::Events().push_back(e);
    if (probe.onMessage != nullptr)
        probe.onMessage(probe, e.message, data);
}

void InitializeProbe()
{
    for (const MessageIdentifier* m :
         {&kTriggerEnter, &kTriggerExit, &kTriggerStay, &kCollisionEnter, &kCollisionExit, &kCollisionStay,
          &kDidVelocityChange})
        MessageHandlerRegistry::RegisterHandler(&PhysicsProbe::s_TypeRecord, *m, Record, nullptr);
}

PhysicsManager* g_Manager = nullptr;
} // namespace

BRUME_IMPLEMENT_OBJECT_CLASS(PhysicsProbe, &Brume::Component::s_TypeRecord, "PhysicsProbe", "", 93100, false,
                             InitializeProbe, nullptr, nullptr)

std::vector<ProbeEvent>& PhysicsProbe::Events()
{
    static std::vector<ProbeEvent> events;
    return events;
}

void PhysicsProbe::Implement(std::initializer_list<const MessageIdentifier*> messages)
{
    for (const MessageIdentifier* m : messages)
        mask |= 1u << m->messageIndex;
    GetGameObject().UpdateMessageMask();
}

void PhysicsTest::SetUpTestSuite()
{
    if (g_Manager != nullptr)
        return;
    VirtualFileSystem::Create();
    GetVirtualFileSystem()->AcquireMemoryFileSystem();
    RuntimeInitCallbacks::RunInit();
    InitializeEngine();
    InitializeEngineGraphics();
    g_Manager = static_cast<PhysicsManager*>(Object::Produce(TypeOf<PhysicsManager>(), TypeOf<PhysicsManager>(), 0,
                                                             kMemBaseObject, kCreateObjectDefault));
    GameManagerTable::Set(kPhysicsManagerSlot, g_Manager);
    g_Manager->AfterLoad(kAfterLoadDefault);
}

void PhysicsTest::TearDownTestSuite()
{
    // The engine stays up for the process: other suites of this binary share it.
}

void PhysicsTest::SetUp()
{
    PhysicsProbe::Events().clear();
    Manager().ResetToDefaults();
    Manager().SetGravity(Vector3f(0.0f, -9.81f, 0.0f));
}

void PhysicsTest::TearDown()
{
    for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
        if (Object::FindObjectByInstanceId(it->first) == it->second)
        {
            Transform* t = it->second->QueryTransform();
            if (t == nullptr || t->GetParent() == nullptr)
                DestroyObjectImmediate(it->second);
        }
    m_Objects.clear();
    // Nothing is left in the scene for the next test.
    Manager().RecreateSceneIfEmpty();
}

GameObject* PhysicsTest::Make(const char* name, const Vector3f& position, GameObject* parent)
{
    GameObject* go = CreateGameObjectWithComponents(name, "Transform", nullptr);
    if (parent != nullptr)
        go->QueryTransform()->ChangeParent(parent->QueryTransform(), Transform::kLocalPositionStays);
    go->QueryTransform()->SetWorldPosition(position);
    m_Objects.emplace_back(go->GetInstanceID(), go);
    return go;
}

GameObject* PhysicsTest::Floor()
{
    GameObject* floor = Make("Floor", Vector3f(0, -0.5f, 0));
    Add<BoxCollider>(*floor)->SetSize(Vector3f(100, 1, 100));
    return floor;
}

void PhysicsTest::Step(int steps, float dt)
{
    for (int i = 0; i < steps; ++i)
        Manager().Simulate(dt);
}
