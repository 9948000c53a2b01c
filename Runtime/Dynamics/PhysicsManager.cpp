#include "Runtime/Dynamics/PhysicsManager.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <type_traits>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/MeshCollider.h"
#include "Runtime/Dynamics/MeshCooking.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/PhysicsKitGlue.h"
#include "Runtime/Dynamics/PhysicsModule.h"
#include "Runtime/Dynamics/PhysicsQuery.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/ModuleMessages.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/PlayerLoopCallbacks.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/LogMessageOnce.h"
#include "platform/physicskit/PxPhysicsAPI.h"
#include "serialize/MathSerializeTraits.h"
#include "serialize/SafeReadTransfer.h"
#include "serialize/SerializedFieldRenames.h"
#include "serialize/TransferKinds.h"

using namespace pxkit;

BRUME_IMPLEMENT_OBJECT_CLASS(PhysicsManager, &GlobalGameManager::s_TypeRecord, "PhysicsManager", "", 55, false,
                             PhysicsManager::InitializeClass, nullptr, PhysicsManager::CleanupClass)

namespace
{
struct KitState
{
    PxFoundation* foundation = nullptr;
    PxPhysics* physics = nullptr;
    PxScene* scene = nullptr;
    PxMaterial* sceneMaterial = nullptr;
    PxCooking* cooking = nullptr;
    PxSimulationEventCallback* receiver = nullptr;
    bool started = false;
    // Change systems: bodies moved or turned, bodies animated, colliders
    // rescaled, colliders moved or turned.
    int32_t bodyT = -1, bodyR = -1, bodyAnimation = -1, colliderS = -1, colliderTR = -1;
};
KitState g_Kit;

uint64_t Bit(int32_t handle) { return handle < 0 ? 0 : uint64_t(1) << handle; }

// Transforms the colliders of a game object (or its body) keep registered.
std::map<int32_t, int> g_ColliderInterest;

bool WantsMessage(GameObject* go, const MessageIdentifier& message)
{
    if (go == nullptr || message.messageIndex < 0)
        return false;
    if (message.options & MessageIdentifier::kTrackedMessage)
        return message.messageIndex < 32 && (go->GetSupportedMessageMask() & (1u << message.messageIndex)) != 0;
    return go->WillHandleMessage(message);
}

void Send(GameObject* go, const MessageIdentifier& message, const TypeRecord* type, void* data)
{
    if (go == nullptr)
        return;
    MessageData d;
    d.type = type;
    d.data = data;
    go->SendMessageToComponents(message, d);
}

Vector3f ToVector(const PxVec3& v) { return Vector3f(v.x, v.y, v.z); }

Vector3f ActorVelocity(PxRigidActor* actor)
{
    if (actor == nullptr || actor->getType() != PxActorType::eRIGID_DYNAMIC)
        return Vector3f::zero;
    return ToVector(static_cast<PxRigidDynamic*>(actor)->getLinearVelocity());
}

// Keeps pair events and trigger pairs until the step turns them into messages.
class SimulationCallbackReceiver : public PxSimulationEventCallback
{
public:
    explicit SimulationCallbackReceiver(PhysicsManager& manager) : m_Manager(manager) {}
    void onConstraintBreak(PxConstraintInfo*, uint32_t) override {}
    void onWake(PxRigidActor**, uint32_t) override {}
    void onSleep(PxRigidActor**, uint32_t) override {}
    void onContact(const PxContactPairHeader& header, const PxContactPair* pairs, uint32_t count) override
    {
        if ((header.flags & (PxContactPairHeaderFlag::eREMOVED_ACTOR_0 | PxContactPairHeaderFlag::eREMOVED_ACTOR_1)) ||
            count == 0)
            return;
        Rigidbody* body0 = static_cast<Rigidbody*>(header.actors[0]->userData);
        Rigidbody* body1 = static_cast<Rigidbody*>(header.actors[1]->userData);
        for (uint32_t i = 0; i < count; ++i)
        {
            const PxContactPair& pair = pairs[i];
            if (pair.flags & (PxContactPairFlag::eREMOVED_SHAPE_0 | PxContactPairFlag::eREMOVED_SHAPE_1))
                continue;
            std::vector<CollisionRecord>& records = m_Manager.GetCollisionRecords();
            records.emplace_back();
            CollisionRecord& record = records.back();
            record.events = pair.events;
            record.body[0] = body0;
            record.body[1] = body1;
            record.collider[0] = static_cast<Collider*>(pair.shapes[0]->userData);
            record.collider[1] = static_cast<Collider*>(pair.shapes[1]->userData);
            if (pair.contactCount > 0)
            {
                std::vector<PxContactPairPoint> points(pair.contactCount);
                const uint32_t n = pair.extractContacts(points.data(), pair.contactCount);
                for (uint32_t p = 0; p < n; ++p)
                {
                    record.contacts.push_back({record.collider[0], record.collider[1], ToVector(points[p].position),
                                               ToVector(points[p].normal), points[p].separation});
                    if (pair.flags & PxContactPairFlag::eINTERNAL_HAS_IMPULSES)
                        record.impulse += ToVector(points[p].impulse);
                }
            }
            record.relativeVelocity = ActorVelocity(header.actors[0]) - ActorVelocity(header.actors[1]);
        }
    }
    void onTrigger(PxTriggerPair* pairs, uint32_t count) override
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            const PxTriggerPair& pair = pairs[i];
            if (pair.flags & (PxTriggerPairFlag::eREMOVED_SHAPE_TRIGGER | PxTriggerPairFlag::eREMOVED_SHAPE_OTHER))
                continue;
            m_Manager.GetTriggerRecords().push_back({static_cast<int32_t>(pair.status),
                                                      static_cast<Collider*>(pair.triggerShape->userData),
                                                      static_cast<Collider*>(pair.otherShape->userData)});
        }
    }
    void onAdvance() override {}

private:
    PhysicsManager& m_Manager;
};

void InstallReceiver(PhysicsManager* manager)
{
    if (g_Kit.scene == nullptr)
        return;
    g_Kit.scene->setSimulationEventCallback(nullptr);
    delete g_Kit.receiver;
    g_Kit.receiver = manager != nullptr ? new SimulationCallbackReceiver(*manager) : nullptr;
    g_Kit.scene->setSimulationEventCallback(g_Kit.receiver);
}

void CreateDynamicsScene(bool adaptiveForce, bool pcm, int broadphase, int contactPairs)
{
    PxSceneDesc desc;
    desc.gravity = PxVec3(0, -9.81f, 0);
    desc.filterShader = PhysicsFilterShader;
    desc.cpuDispatcher = &GetPhysxJobDispatcher();
    desc.flags = PxSceneFlag::eENABLE_CCD;
    if (adaptiveForce)
        desc.flags |= PxSceneFlag::eADAPTIVE_FORCE;
    if (contactPairs & 1)
        desc.flags |= PxSceneFlag::eENABLE_KINEMATIC_PAIRS;
    if (contactPairs & 2)
        desc.flags |= PxSceneFlag::eENABLE_KINEMATIC_STATIC_PAIRS;
    if (pcm)
        desc.flags |= PxSceneFlag::eENABLE_PCM;
    desc.broadPhaseType = broadphase == 1 ? PxBroadPhaseType::eMBP : PxBroadPhaseType::eSAP;
    g_Kit.scene = g_Kit.physics->createScene(desc);
    g_Kit.scene->setGravity(PxVec3(0, -9.81f, 0));
    if (g_Kit.sceneMaterial != nullptr)
    {
        g_Kit.sceneMaterial->setStaticFriction(1.0f);
        g_Kit.sceneMaterial->setDynamicFriction(1.0f);
        g_Kit.sceneMaterial->setRestitution(0.01f);
    }
    else
        g_Kit.sceneMaterial = g_Kit.physics->createMaterial(1.0f, 1.0f, 0.01f);
}

void ReleaseDynamicsScene()
{
    if (g_Kit.scene != nullptr)
        g_Kit.scene->release();
    g_Kit.scene = nullptr;
}

void RunFixedUpdate()
{
    PhysicsManager* manager = GetPhysicsManagerIfExists();
    if (manager == nullptr)
        return;
    if (IsWorldPlaying())
        manager->FixedUpdate();
    else
        manager->SyncTransforms();
}

void RunInterpolation()
{
    PhysicsManager* manager = GetPhysicsManagerIfExists();
    if (manager != nullptr && IsWorldPlaying())
        manager->InterpolateBodies();
}

void RunResetInterpolation()
{
    PhysicsManager* manager = GetPhysicsManagerIfExists();
    TimeManager* time = GetTimeManagerPtr();
    if (manager != nullptr && time != nullptr && IsWorldPlaying() && time->IsFixedStepDue())
        manager->ResetInterpolatedTransformPosition();
}

void ClearPendingChanges()
{
    TransformChangeDispatch* dispatch = TransformChangeDispatch::GetInstance();
    if (dispatch == nullptr)
        return;
    const uint64_t mask = Bit(g_Kit.bodyT) | Bit(g_Kit.bodyR) | Bit(g_Kit.colliderS) | Bit(g_Kit.colliderTR);
    if (mask == 0)
        return;
    dynamic_array<TransformAccess> discard(kMemTempAlloc);
    dispatch->GetChangedTransforms(mask, discard);
}

Transform* TransformOf(const TransformAccess& access) { return access.hierarchy->transforms[access.index]; }

// A scene load, once the previous scene's objects are gone: an empty scene
// is made again with the stored settings.
void OnSceneObjectsUnloaded()
{
    if (PhysicsManager* manager = GetPhysicsManagerIfExists())
        manager->RecreateSceneIfEmpty();
}
} // namespace

// ------------------------------------------------------------ module
PxScene* GetDynamicsScene() { return g_Kit.scene; }
PxPhysics* GetPhysicsSDK() { return g_Kit.physics; }
PxMaterial* GetDefaultKitMaterial() { return g_Kit.sceneMaterial; }
PxCooking* GetKitCooking() { return g_Kit.cooking; }

PhysicsManager& GetPhysicsManager()
{
    return *static_cast<PhysicsManager*>(GameManagerTable::GetByIndex(kPhysicsManagerSlot));
}

PhysicsManager* GetPhysicsManagerIfExists()
{
    GameManager* m = GameManagerTable::GetByIndex(kPhysicsManagerSlot);
    return m != nullptr && m->Is<PhysicsManager>() ? static_cast<PhysicsManager*>(m) : nullptr;
}

void PhysicsManager::InitializeClass()
{
    SerializedFieldRenames::Add("PhysicsManager", "m_BounceTreshold", "m_BounceThreshold");
    SerializedFieldRenames::Add("PhysicsManager", "m_SolverIterationCount", "m_DefaultSolverIterations");
    SerializedFieldRenames::Add("PhysicsManager", "m_SolverVelocityIterationCount", "m_DefaultSolverVelocityIterations");
    SerializedFieldRenames::Add("PhysicsManager", "m_SolverVelocityIterations", "m_DefaultSolverVelocityIterations");
    CreateRaycastInterface();
    RegisterPhysicsModule();

    g_Kit.foundation = PxCreateFoundation(GetNovodexAllocator(), GetErrorStream());
    if (g_Kit.foundation == nullptr)
    {
        LOG_ERROR("Couldn't load physics");
        return;
    }
    g_Kit.physics = PxCreatePhysics(*g_Kit.foundation);
    if (g_Kit.physics == nullptr)
    {
        LOG_ERROR("Couldn't load physics");
        return;
    }
    g_Kit.cooking = PxCreateCooking(*g_Kit.foundation, MakeFastCookerParams());
    CreateDynamicsScene(false, true, 0, 0);

    if (TransformChangeDispatch* dispatch = TransformChangeDispatch::GetInstance())
    {
        g_Kit.colliderS = dispatch->RegisterSystem("gColliderChangeHandle_S", kTransformChangeScale);
        g_Kit.colliderTR =
            dispatch->RegisterSystem("gColliderChangeHandle_TR", kTransformChangePosition | kTransformChangeRotation);
        g_Kit.bodyT = dispatch->RegisterSystem("gBodyChangeHandleT", kTransformChangePosition);
        g_Kit.bodyR = dispatch->RegisterSystem("gBodyChangeHandleR", kTransformChangeRotation);
        g_Kit.bodyAnimation = dispatch->RegisterSystem("gBodyPhysicsAnimationHandle", kTransformChangeAnimation);
    }
    PlayerLoopFunction* systems = GetPlayerLoopCallbacks().systems;
    systems[kFixedUpdate_PhysicsFixedUpdate] = RunFixedUpdate;
    systems[kPreUpdate_PhysicsUpdate] = RunInterpolation;
    systems[kEarlyUpdate_PhysicsResetInterpolatedTransformPosition] = RunResetInterpolation;
    if (!GetGlobalCallbacks().sceneObjectsUnloaded.Contains(&OnSceneObjectsUnloaded))
        GetGlobalCallbacks().sceneObjectsUnloaded.Register(&OnSceneObjectsUnloaded);
    g_Kit.started = true;
}

void PhysicsManager::CleanupClass()
{
    g_Kit.started = false;
    DestroyRaycastInterface();
    UnregisterPhysicsModule();
    PlayerLoopFunction* systems = GetPlayerLoopCallbacks().systems;
    systems[kFixedUpdate_PhysicsFixedUpdate] = nullptr;
    systems[kPreUpdate_PhysicsUpdate] = nullptr;
    systems[kEarlyUpdate_PhysicsResetInterpolatedTransformPosition] = nullptr;
    GetGlobalCallbacks().sceneObjectsUnloaded.Unregister(&OnSceneObjectsUnloaded);
    if (TransformChangeDispatch* dispatch = TransformChangeDispatch::GetInstance())
        for (int32_t* handle : {&g_Kit.colliderS, &g_Kit.colliderTR, &g_Kit.bodyT, &g_Kit.bodyR, &g_Kit.bodyAnimation})
            dispatch->UnregisterSystem(*handle);
    g_ColliderInterest.clear();
    if (g_Kit.physics == nullptr)
    {
        if (g_Kit.foundation != nullptr)
            g_Kit.foundation->release();
        g_Kit.foundation = nullptr;
        return;
    }
    dynamic_array<Object*> materials(kMemTempAlloc);
    Object::FindAllObjectsOfType(&PhysicMaterial::s_TypeRecord, materials);
    for (Object* m : materials)
        static_cast<PhysicMaterial*>(m)->ReleaseKitMaterial();
    InstallReceiver(nullptr);
    ReleaseDynamicsScene();
    if (g_Kit.cooking != nullptr)
        g_Kit.cooking->release();
    g_Kit.cooking = nullptr;
    if (g_Kit.sceneMaterial != nullptr)
        g_Kit.sceneMaterial->release();
    g_Kit.sceneMaterial = nullptr;
    g_Kit.physics->release();
    g_Kit.physics = nullptr;
    g_Kit.foundation->release();
    g_Kit.foundation = nullptr;
}

void PhysicsManager::RecreateSceneIfEmpty()
{
    if (g_Kit.physics == nullptr)
        return;
    m_StayMap.clear();
    m_StayRemovals.clear();
    m_EnterOnlyMap.clear();
    m_EnterOnlyRemovals.clear();
    g_Kit.scene->fetchResults(true);
    if (g_Kit.scene->getNbActors(PxActorTypeFlag::eRIGID_DYNAMIC) != 0 ||
        g_Kit.scene->getNbActors(PxActorTypeFlag::eRIGID_STATIC) != 0)
        return;
    dynamic_array<Object*> materials(kMemTempAlloc);
    Object::FindAllObjectsOfType(&PhysicMaterial::s_TypeRecord, materials);
    for (Object* m : materials)
        static_cast<PhysicMaterial*>(m)->ReleaseKitMaterial();
    InstallReceiver(nullptr);
    ReleaseDynamicsScene();
    CreateDynamicsScene(m_EnableAdaptiveForce, true, m_BroadphaseType, m_ContactPairsMode);
    InstallReceiver(this);
    for (Object* m : materials)
        m->AfterLoad(kAfterLoadDefault);
    AfterLoad(kAfterLoadDefault);
}

// ------------------------------------------------------------ settings
PhysicsManager::PhysicsManager(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_LayerCollisionMatrix(kMemPhysics), m_Query(new PhysicsQuery())
{
    SetDefaults();
    if (g_Kit.physics != nullptr)
    {
        ApplyDefaultMaterial();
        InstallReceiver(this);
    }
}

PhysicsManager::~PhysicsManager()
{
    delete m_Query;
}

void PhysicsManager::SetDefaults()
{
    m_Gravity = Vector3f(0.0f, -9.81f, 0.0f);
    m_SleepThreshold = 0.005f;
    m_DefaultContactOffset = 0.01f;
    m_BounceThreshold = 2.0f;
    m_QueriesHitTriggers = true;
    m_EnableAdaptiveForce = false;
    m_DefaultMaterial = PPtr<PhysicMaterial>();
    m_DefaultSolverIterations = 6;
    m_DefaultSolverVelocityIterations = 1;
    m_LayerCollisionMatrix.clear();
    m_LayerCollisionMatrix.resize_initialized(32, 0xFFFFFFFFu);
    m_ContactsGeneration = 1;
    m_QueriesHitBackfaces = false;
    m_AutoSimulation = true;
    m_LastStepTime = 0;
    m_LastStepDuration = 0;
    m_AutoSyncTransforms = true;
    m_Simulating = false;
    m_ClothInterCollisionDistance = 0.0f;
    m_ClothInterCollisionStiffness = 0.0f;
    m_ClothInterCollisionSettingsToggle = false;
    m_ContactPairsMode = 0;
    m_BroadphaseType = 0;
    m_WorldBounds = PhysicsAABB();
    m_WorldSubdivisions = 8;
}

void PhysicsManager::ResetToDefaults()
{
    if (g_Kit.physics == nullptr)
        return;
    SetDefaults();
    ApplyDefaultMaterial();
    m_StayMap.clear();
    m_StayRemovals.clear();
    m_EnterOnlyMap.clear();
    m_EnterOnlyRemovals.clear();
}

void PhysicsManager::AfterLoad(AfterLoadMode mode)
{
    GlobalGameManager::AfterLoad(mode);
    if (g_Kit.scene != nullptr)
    {
        g_Kit.scene->setGravity(PxVec3(m_Gravity.x, m_Gravity.y, m_Gravity.z));
        g_Kit.scene->setBounceThresholdVelocity(m_BounceThreshold);
    }
    if (GameManagerTable::GetByIndex(kPhysicsManagerSlot) != nullptr)
        ApplyDefaultMaterial();
}

void PhysicsManager::SetGravity(const Vector3f& gravity)
{
    m_Gravity = gravity;
    if (g_Kit.scene != nullptr)
        g_Kit.scene->setGravity(PxVec3(gravity.x, gravity.y, gravity.z));
}

void PhysicsManager::PrepareForDestroy()
{
    for (std::vector<Rigidbody*>& list : m_DepthLists)
        list.clear();
    for (DeferredMessage* m : m_DeferredMessages)
        m->linked = false;
    m_DeferredMessages.clear();
    if (g_Kit.receiver != nullptr)
        InstallReceiver(nullptr);
    GlobalGameManager::PrepareForDestroy();
}

void PhysicsManager::ApplyDefaultMaterial()
{
    m_DefaultMaterialObject = m_DefaultMaterial.Get();
    PxMaterial* kit = GetDefaultKitMaterial();
    if (kit == nullptr)
        return;
    if (m_DefaultMaterialObject != nullptr)
        m_DefaultMaterialObject->ApplyToKitMaterial(kit);
    else
    {
        kit->setDynamicFriction(0.6f);
        kit->setStaticFriction(0.6f);
        kit->setRestitution(0.0f);
    }
}

void PhysicsManager::SetDefaultContactOffset(float offset)
{
    if (g_Kit.physics == nullptr)
        return;
    if (!(offset > 0.0f))
    {
        LOG_ERROR("The default contact offset must be greater than zero");
        return;
    }
    m_DefaultContactOffset = offset;
}

bool PhysicsManager::GetIgnoreLayerCollision(int layer1, int layer2) const
{
    if (layer1 < 0 || layer1 > 31 || layer2 < 0 || layer2 > 31)
    {
        LOG_ERROR("layer numbers must be between 0 and %d", 31);
        return false;
    }
    return (m_LayerCollisionMatrix[layer1] & (1u << layer2)) == 0;
}

void PhysicsManager::IgnoreLayerCollision(int layer1, int layer2, bool ignore)
{
    if (layer1 < 0 || layer1 > 31 || layer2 < 0 || layer2 > 31)
    {
        LOG_ERROR("layer numbers must be between 0 and %d", 31);
        return;
    }
    for (int i = 0; i < 2; ++i)
    {
        const int a = i == 0 ? layer1 : layer2, b = i == 0 ? layer2 : layer1;
        if (ignore)
            m_LayerCollisionMatrix[a] &= ~(1u << b);
        else
            m_LayerCollisionMatrix[a] |= 1u << b;
    }
}

bool PhysicsManager::IsPairIgnoredByFilterData(const PxFilterData& a, const PxFilterData& b)
{
    const Collider* ca = Collider::FromFilterWords(a.word1, a.word3);
    const Collider* cb = Collider::FromFilterWords(b.word1, b.word3);
    if (ca == nullptr || cb == nullptr)
        return false;
    // The kit hands the two shapes in either order.
    return ca->IsCollisionIgnored(cb) || cb->IsCollisionIgnored(ca);
}

// ------------------------------------------------------------ serialization
namespace
{
// Whether the field just transferred was in the data (always, except for
// the tolerant reader).
template<class TransferFunction>
bool LastFieldPresent(TransferFunction& transfer)
{
    if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
        return transfer.DidReadLastField();
    else
        return true;
}

int32_t ClampIterations(int32_t n) { return n <= 0 ? 1 : (n >= 256 ? 255 : n); }
} // namespace

template<class TransferFunction>
void PhysicsAABB::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Center, "m_Center", 0x200000);
    transfer.Transfer(m_Extent, "m_Extent", 0x200000);
}

template<class TransferFunction>
void PhysicsManager::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    transfer.SetVersion(7);
    constexpr bool reading = TransferFunction::IsReading();
    const bool running = g_Kit.physics != nullptr;
    transfer.Transfer(m_Gravity, "m_Gravity", 0x200000);
    transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial");
    transfer.Transfer(m_BounceThreshold, "m_BounceThreshold");

    float sleep = m_SleepThreshold;
    transfer.Transfer(sleep, "m_SleepThreshold");
    if (reading && LastFieldPresent(transfer) && running)
        m_SleepThreshold = sleep;
    float offset = m_DefaultContactOffset;
    transfer.Transfer(offset, "m_DefaultContactOffset");
    if (reading && LastFieldPresent(transfer))
        SetDefaultContactOffset(offset);
    int32_t iterations = m_DefaultSolverIterations;
    transfer.Transfer(iterations, "m_DefaultSolverIterations");
    if (reading && LastFieldPresent(transfer) && running)
        m_DefaultSolverIterations = ClampIterations(iterations);
    int32_t velocityIterations = m_DefaultSolverVelocityIterations;
    transfer.Transfer(velocityIterations, "m_DefaultSolverVelocityIterations");
    if (reading && LastFieldPresent(transfer) && running)
        m_DefaultSolverVelocityIterations = ClampIterations(velocityIterations);
    bool backfaces = m_QueriesHitBackfaces;
    transfer.Transfer(backfaces, "m_QueriesHitBackfaces");
    if (reading && LastFieldPresent(transfer))
        m_QueriesHitBackfaces = backfaces;

    if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
    {
        if (transfer.IsStoredVersion(1))
            transfer.Transfer(m_QueriesHitTriggers, "m_RaycastsHitTriggers");
        else
            transfer.Transfer(m_QueriesHitTriggers, "m_QueriesHitTriggers");
    }
    else
        transfer.Transfer(m_QueriesHitTriggers, "m_QueriesHitTriggers");
    transfer.Transfer(m_EnableAdaptiveForce, "m_EnableAdaptiveForce");
    transfer.Align();
    transfer.Transfer(m_ClothInterCollisionDistance, "m_ClothInterCollisionDistance");
    transfer.Transfer(m_ClothInterCollisionStiffness, "m_ClothInterCollisionStiffness");
    if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
    {
        if (transfer.IsStoredVersion(3))
        {
            bool pcm = false;
            transfer.Transfer(pcm, "m_EnablePCM");
            m_ContactsGeneration = transfer.DidReadLastField() && pcm ? 1 : 0;
        }
        else
            transfer.Transfer(m_ContactsGeneration, "m_ContactsGeneration");
    }
    else
        transfer.Transfer(m_ContactsGeneration, "m_ContactsGeneration");
    transfer.Align();
    transfer.Transfer(m_LayerCollisionMatrix, "m_LayerCollisionMatrix", 1);
    transfer.Align();
    if (reading)
    {
        // A short stored matrix would be read past its end: the missing
        // layers collide with everything.
        if (m_LayerCollisionMatrix.size() < 32)
            m_LayerCollisionMatrix.resize_initialized(32, 0xFFFFFFFFu);
        else if (m_LayerCollisionMatrix.size() > 32)
            m_LayerCollisionMatrix.resize_uninitialized(32);
    }
    transfer.Transfer(m_AutoSimulation, "m_AutoSimulation");
    transfer.Transfer(m_AutoSyncTransforms, "m_AutoSyncTransforms");
    transfer.Transfer(m_ClothInterCollisionSettingsToggle, "m_ClothInterCollisionSettingsToggle", 0x800000);
    transfer.Align();
    transfer.Transfer(m_ContactPairsMode, "m_ContactPairsMode");
    transfer.Transfer(m_BroadphaseType, "m_BroadphaseType");
    transfer.Transfer(m_WorldBounds, "m_WorldBounds");
    transfer.Transfer(m_WorldSubdivisions, "m_WorldSubdivisions");
}
IMPLEMENT_OBJECT_SERIALIZE(PhysicsManager)

// ------------------------------------------------------------ transform sync
void PhysicsManager::SetColliderTransformInterest(Collider* collider, bool interested)
{
    GameObject* go = collider->GetGameObjectPtr();
    TransformChangeDispatch* dispatch = TransformChangeDispatch::GetInstance();
    Transform* transform = go != nullptr ? go->QueryTransform() : nullptr;
    if (transform == nullptr)
        return;
    const int32_t key = go->GetInstanceID();
    if (interested)
    {
        if (g_ColliderInterest[key]++ != 0)
            return;
    }
    else
    {
        auto it = g_ColliderInterest.find(key);
        if (it == g_ColliderInterest.end() || --it->second > 0)
            return;
        g_ColliderInterest.erase(it);
    }
    if (dispatch == nullptr)
        return;
    TransformAccess a = transform->GetHierarchySlot();
    for (int32_t handle : {g_Kit.colliderS, g_Kit.colliderTR})
        if (handle >= 0 && dispatch->IsSystemInterested(*a.hierarchy, static_cast<int32_t>(a.index), handle) != interested)
            dispatch->SetSystemInterested(*a.hierarchy, static_cast<int32_t>(a.index), handle, interested);
}

void PhysicsManager::SetRigidbodyTransformInterest(Rigidbody* body, bool interested)
{
    GameObject* go = body->GetGameObjectPtr();
    TransformChangeDispatch* dispatch = TransformChangeDispatch::GetInstance();
    Transform* transform = go != nullptr ? go->QueryTransform() : nullptr;
    if (transform == nullptr || dispatch == nullptr)
        return;
    TransformAccess a = transform->GetHierarchySlot();
    for (int32_t handle : {g_Kit.bodyT, g_Kit.bodyR, g_Kit.bodyAnimation})
        if (handle >= 0 && dispatch->IsSystemInterested(*a.hierarchy, static_cast<int32_t>(a.index), handle) != interested)
            dispatch->SetSystemInterested(*a.hierarchy, static_cast<int32_t>(a.index), handle, interested);
}

void PhysicsManager::SyncTransforms()
{
    TransformChangeDispatch* dispatch = TransformChangeDispatch::GetInstance();
    if (dispatch == nullptr || g_Kit.physics == nullptr)
        return;
    const uint64_t tBit = Bit(g_Kit.bodyT), rBit = Bit(g_Kit.bodyR), animBit = Bit(g_Kit.bodyAnimation);
    const uint64_t bodyMask = tBit | rBit | animBit;
    if (bodyMask != 0)
    {
        dynamic_array<TransformAccess> changed(kMemTempAlloc);
        dynamic_array<uint64_t> masks(kMemTempAlloc);
        dispatch->GetChangedTransformsAndMasks(bodyMask, changed, masks);
        for (size_t i = 0; i < changed.size(); ++i)
        {
            Transform* t = TransformOf(changed[i]);
            GameObject* go = t != nullptr ? t->GetGameObjectPtr() : nullptr;
            Rigidbody* body = go != nullptr ? go->QueryComponent<Rigidbody>() : nullptr;
            if (body == nullptr)
                continue;
            const uint64_t m = masks[i];
            const bool apply = (m & (tBit | rBit)) != 0 || !body->GetIsKinematic();
            const bool moved = (m & tBit) != 0, turned = (m & rBit) != 0;
            if (moved && turned)
                body->SyncFromTransform(apply);
            else if (moved)
                body->SetPosition(t->GetWorldPosition(), apply, true);
            else if (turned)
                body->SetRotation(t->GetWorldRotation(), apply, true);
            else if (body->GetIsKinematic())
                body->SyncFromTransform(false); // animation drives the kinematic target only
        }
    }
    const uint64_t sBit = Bit(g_Kit.colliderS), trBit = Bit(g_Kit.colliderTR);
    if ((sBit | trBit) != 0)
    {
        dynamic_array<TransformAccess> changed(kMemTempAlloc);
        dynamic_array<uint64_t> masks(kMemTempAlloc);
        dispatch->GetChangedTransformsAndMasks(sBit | trBit, changed, masks);
        for (size_t i = 0; i < changed.size(); ++i)
        {
            Transform* t = TransformOf(changed[i]);
            GameObject* go = t != nullptr ? t->GetGameObjectPtr() : nullptr;
            if (go == nullptr)
                continue;
            for (size_t c = 0; c < go->GetComponentCount(); ++c)
            {
                Brume::Component* component = go->GetComponentAtIndex(c);
                if (component->Is<Collider>())
                    static_cast<Collider*>(component)->TransformChanged((masks[i] & trBit) != 0, (masks[i] & sBit) != 0,
                                                                        false);
            }
        }
    }
}

void PhysicsManager::AutoSyncTransforms()
{
    if (m_AutoSyncTransforms)
        SyncTransforms();
}

// ------------------------------------------------------------ ordering
void PhysicsManager::AddBodyToDepthList(int depth, Rigidbody* body)
{
    RemoveBodyFromDepthList(body);
    if (depth >= kMaxDepth - 1)
    {
        LOG_ERROR_OBJ(body->GetInstanceID(),
                      "Too deep hierarchy to perform rigidbody ordering. Nested rigidbodies might look strange");
        depth = kMaxDepth - 1;
    }
    m_DepthLists[depth].push_back(body);
}

void PhysicsManager::RemoveBodyFromDepthList(Rigidbody* body)
{
    for (std::vector<Rigidbody*>& list : m_DepthLists)
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i] == body)
            {
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
                return;
            }
}

// ------------------------------------------------------------ deferred messages
void PhysicsManager::LinkDeferredMessage(DeferredMessage& message)
{
    if (message.linked)
        return;
    message.linked = true;
    m_DeferredMessages.push_back(&message);
}

void PhysicsManager::UnlinkDeferredMessage(DeferredMessage& message)
{
    if (!message.linked)
        return;
    message.linked = false;
    for (size_t i = 0; i < m_DeferredMessages.size(); ++i)
        if (m_DeferredMessages[i] == &message)
        {
            m_DeferredMessages.erase(m_DeferredMessages.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
}

void PhysicsManager::LogDeferredMessages()
{
    for (DeferredMessage* m : m_DeferredMessages)
    {
        core::string text(m->text);
        Object* object = Object::FindObjectByInstanceId(m->instanceID);
        const core::string path = GetSceneHierarchyPathText(object); // "Scene hierarchy path \"...\"" or empty
        if (!path.empty())
        {
            text += " ";
            text += path;
        }
        if (object != nullptr && object->Is<MeshCollider>())
            if (Mesh* mesh = static_cast<MeshCollider*>(object)->GetSharedMesh())
            {
                text += ", ";
                text += DescribeMeshAssetPath(mesh);
                text += " Mesh name \"";
                text += mesh->GetName();
                text += "\"";
            }
        LogMessageOnce(text.c_str(), m->warning ? LogMode::kWarning : LogMode::kError, m->instanceID);
        m->linked = false;
    }
    m_DeferredMessages.clear();
}

// ------------------------------------------------------------ the step
void PhysicsManager::FixedUpdate()
{
    if (!m_AutoSimulation)
        return;
    TimeManager* time = GetTimeManagerPtr();
    Simulate(time != nullptr ? time->GetFixedDeltaTime() : 0.02f);
}

void PhysicsManager::Simulate(float step)
{
    // A NaN step is no more a step than a negative one.
    if (!(step > 0.0f) || !std::isfinite(step))
    {
        LOG_WARNING("Physics.Simulate(...) was called with a negative time. This is not supported therefore the "
                    "simulation was not run.");
        return;
    }
    if (m_Simulating)
    {
        LOG_WARNING("Physics.Simulate(...) was called from a physics callback. This is not supported as it can cause "
                    "many side effects therefore the simulation was not run.");
        return;
    }
    LogDeferredMessages();
    if (g_Kit.physics == nullptr)
        return;
    SyncTransforms();
    SyncBatchQueries();
    if (g_Kit.scene->getNbActors(PxActorTypeFlag::eRIGID_STATIC | PxActorTypeFlag::eRIGID_DYNAMIC) == 0)
        return;
    CaptureInterpolation();
    m_Simulating = true;
    TimeManager* time = GetTimeManagerPtr();
    m_LastStepTime = time != nullptr ? time->GetFixedTime() : 0.0;
    m_LastStepDuration = step;
    RunKitStep(*g_Kit.scene, step);
    WriteBackPoses();
    ClearPendingChanges();
    ProcessCallbacks();
    PurgeRemovedTriggerPairs();
    m_Simulating = false;
}

void PhysicsManager::WriteBackPoses()
{
    for (std::vector<Rigidbody*>& list : m_DepthLists)
        for (size_t i = 0; i < list.size(); ++i)
        {
            Rigidbody* body = list[i];
            PxRigidDynamic* actor = body->GetActor();
            if (actor == nullptr)
                continue;
            if (body->GetIsKinematic() && body->GetKinematicTargetFromTransform())
            {
                body->SyncFromTransform(true);
                continue;
            }
            if (actor->isSleeping())
                continue;
            if (body->GetConstraints() != 0)
                body->ApplyConstraints();
            const PxTransform pose = actor->getGlobalPose();
            Transform* transform = body->GetGameObject().QueryTransform();
            transform->SetWorldPositionAndRotation(Vector3f(pose.p.x, pose.p.y, pose.p.z),
                                                   Quaternionf(pose.q.x, pose.q.y, pose.q.z, pose.q.w));
            if (WantsMessage(body->GetGameObjectPtr(), kDidVelocityChange))
            {
                Vector3f velocity = ToVector(actor->getLinearVelocity());
                Send(body->GetGameObjectPtr(), kDidVelocityChange, &NonObjectTypes::Vector3f, &velocity);
            }
        }
}

// ------------------------------------------------------------ messages
void PhysicsManager::ProcessCallbacks()
{
    const uint32_t old = ExchangeDisallowedCallFlags(GetDisallowedCallFlags() | kDisallowImmediateDestroy);
    ProcessTriggerEvents();
    SendTriggerStayMessages();
    SendCollisionMessages();
    ExchangeDisallowedCallFlags(old);
}

void PhysicsManager::MarkRemoved(TriggerMap& map, std::vector<TriggerPairKey>& removals, const TriggerPairKey& key)
{
    auto it = map.find(key);
    if (it == map.end() || it->second.removed)
        return;
    it->second.removed = true;
    removals.push_back(key);
}

namespace
{
GameObject* BodyOrColliderObject(Collider* c)
{
    Rigidbody* body = c->GetAttachedRigidbody();
    return body != nullptr ? body->GetGameObjectPtr() : c->GetGameObjectPtr();
}
} // namespace

void PhysicsManager::ProcessTriggerEvents()
{
    std::vector<TriggerRecord> records;
    records.swap(m_TriggerRecords);
    for (const TriggerRecord& r : records)
    {
        if (r.trigger == nullptr || r.other == nullptr)
            continue;
        const TriggerPairKey key{r.trigger->GetShape(), r.other->GetShape()};
        if (key.trigger == nullptr || key.other == nullptr)
            continue;
        if (r.status == PxPairFlag::eNOTIFY_TOUCH_LOST)
        {
            MarkRemoved(m_StayMap, m_StayRemovals, key);
            MarkRemoved(m_EnterOnlyMap, m_EnterOnlyRemovals, key);
            SendTriggerMessage(r.trigger, r.other, kTriggerExit);
        }
        else if (r.status == PxPairFlag::eNOTIFY_TOUCH_FOUND)
        {
            const bool stay = WantsMessage(r.trigger->GetGameObjectPtr(), kTriggerStay) ||
                              WantsMessage(r.other->GetGameObjectPtr(), kTriggerStay) ||
                              WantsMessage(BodyOrColliderObject(r.other), kTriggerStay) ||
                              WantsMessage(BodyOrColliderObject(r.trigger), kTriggerStay);
            TriggerPair& pair = (stay ? m_StayMap : m_EnterOnlyMap)[key];
            pair = TriggerPair{false, r.trigger, r.other};
            SendTriggerMessage(r.trigger, r.other, kTriggerEnter);
        }
    }
}

void PhysicsManager::SendTriggerMessage(Collider* trigger, Collider* other, const MessageIdentifier& message)
{
    GameObject* otherBody = BodyOrColliderObject(other);
    GameObject* triggerBody = BodyOrColliderObject(trigger);
    Send(trigger->GetGameObjectPtr(), message, &Collider::s_TypeRecord, other);
    Send(otherBody, message, &Collider::s_TypeRecord, trigger);
    if (otherBody != other->GetGameObjectPtr() && other->GetIsTrigger())
        Send(other->GetGameObjectPtr(), message, &Collider::s_TypeRecord, trigger);
    if (triggerBody != trigger->GetGameObjectPtr())
        Send(triggerBody, message, &Collider::s_TypeRecord, other);
}

void PhysicsManager::SendTriggerStayMessages()
{
    // Entries whose colliders changed shape are dropped; a message may add
    // or remove entries, so walk a copy of the keys.
    std::vector<TriggerPairKey> keys;
    for (const auto& entry : m_StayMap)
        if (!entry.second.removed)
            keys.push_back(entry.first);
    for (const TriggerPairKey& key : keys)
    {
        auto it = m_StayMap.find(key);
        if (it == m_StayMap.end() || it->second.removed)
            continue;
        TriggerPair pair = it->second;
        if (pair.trigger != nullptr && pair.other != nullptr && pair.trigger->GetShape() == key.trigger &&
            pair.other->GetShape() == key.other)
            SendTriggerMessage(pair.trigger, pair.other, kTriggerStay);
        else
            MarkRemoved(m_StayMap, m_StayRemovals, key);
    }
}

void PhysicsManager::SendCollisionMessages()
{
    std::vector<CollisionRecord> records;
    records.swap(m_CollisionRecords);
    static const struct
    {
        uint32_t event;
        const MessageIdentifier* message;
    } kOrder[] = {{PxPairFlag::eNOTIFY_TOUCH_FOUND, &kCollisionEnter},
                  {PxPairFlag::eNOTIFY_TOUCH_LOST, &kCollisionExit},
                  {PxPairFlag::eNOTIFY_TOUCH_PERSISTS, &kCollisionStay}};
    for (CollisionRecord& record : records)
        for (const auto& e : kOrder)
        {
            if (!(record.events & e.event))
                continue;
            for (uint8_t side = 0; side < 2; ++side)
            {
                // A side destroyed by an earlier message of this step is forgotten.
                if (record.collider[side] == nullptr)
                    continue;
                record.receivingSide = side;
                GameObject* go = record.body[side] != nullptr ? record.body[side]->GetGameObjectPtr()
                                                              : record.collider[side]->GetGameObjectPtr();
                Send(go, *e.message, &NonObjectTypes::Collision, &record);
            }
        }
}

void PhysicsManager::PurgeRemovedTriggerPairs()
{
    for (const TriggerPairKey& key : m_StayRemovals)
    {
        auto it = m_StayMap.find(key);
        if (it != m_StayMap.end() && it->second.removed)
            m_StayMap.erase(it);
    }
    m_StayRemovals.clear();
    for (const TriggerPairKey& key : m_EnterOnlyRemovals)
    {
        auto it = m_EnterOnlyMap.find(key);
        if (it != m_EnterOnlyMap.end() && it->second.removed)
            m_EnterOnlyMap.erase(it);
    }
    m_EnterOnlyRemovals.clear();
}

void PhysicsManager::EnableTriggerStayForCollider(Collider* collider)
{
    for (const auto& entry : m_EnterOnlyMap)
        if (!entry.second.removed && entry.second.trigger && entry.second.other &&
            (entry.second.trigger == collider || entry.second.other == collider))
            m_StayMap[entry.first] = TriggerPair{false, entry.second.trigger, entry.second.other};
}

void PhysicsManager::EnableTriggerStayForRigidbody(Rigidbody* body)
{
    for (const auto& entry : m_EnterOnlyMap)
        if (!entry.second.removed && entry.second.trigger && entry.second.other &&
            (entry.second.trigger->GetAttachedRigidbody() == body || entry.second.other->GetAttachedRigidbody() == body))
            m_StayMap[entry.first] = TriggerPair{false, entry.second.trigger, entry.second.other};
}

void PhysicsManager::RemoveTriggerPairsForCollider(Collider* collider)
{
    for (TriggerMap* map : {&m_StayMap, &m_EnterOnlyMap})
        for (auto& entry : *map)
            if (!entry.second.removed && (entry.second.trigger == collider || entry.second.other == collider))
                MarkRemoved(*map, map == &m_StayMap ? m_StayRemovals : m_EnterOnlyRemovals, entry.first);
}

void PhysicsManager::RemoveTriggerPairsForRigidbody(Rigidbody* body)
{
    for (TriggerMap* map : {&m_StayMap, &m_EnterOnlyMap})
        for (auto& entry : *map)
            if (!entry.second.removed && entry.second.trigger && entry.second.other &&
                (entry.second.trigger->GetAttachedRigidbody() == body ||
                 entry.second.other->GetAttachedRigidbody() == body))
                MarkRemoved(*map, map == &m_StayMap ? m_StayRemovals : m_EnterOnlyRemovals, entry.first);
}

void PhysicsManager::ForgetCollider(Collider* collider)
{
    for (TriggerRecord& r : m_TriggerRecords)
        if (r.trigger == collider || r.other == collider)
            r.trigger = r.other = nullptr;
    for (CollisionRecord& r : m_CollisionRecords)
    {
        for (int side = 0; side < 2; ++side)
            if (r.collider[side] == collider)
                r.collider[side] = nullptr;
        for (CollisionContact& c : r.contacts)
        {
            if (c.thisCollider == collider)
                c.thisCollider = nullptr;
            if (c.otherCollider == collider)
                c.otherCollider = nullptr;
        }
    }
    for (TriggerMap* map : {&m_StayMap, &m_EnterOnlyMap})
        for (auto& entry : *map)
        {
            if (entry.second.trigger == collider || entry.second.other == collider)
            {
                MarkRemoved(*map, map == &m_StayMap ? m_StayRemovals : m_EnterOnlyRemovals, entry.first);
                entry.second.trigger = entry.second.other = nullptr;
            }
        }
}

void PhysicsManager::ForgetRigidbody(Rigidbody* body)
{
    for (CollisionRecord& r : m_CollisionRecords)
        for (int side = 0; side < 2; ++side)
            if (r.body[side] == body)
                r.body[side] = nullptr;
    RemoveBodyFromDepthList(body);
}

// ------------------------------------------------------------ interpolation
void PhysicsManager::AddInterpolationNode(InterpolationNode* node)
{
    m_Interpolation.push_back(node);
}

void PhysicsManager::RemoveInterpolationNode(InterpolationNode* node)
{
    for (size_t i = 0; i < m_Interpolation.size(); ++i)
        if (m_Interpolation[i] == node)
        {
            m_Interpolation.erase(m_Interpolation.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
}

void PhysicsManager::CaptureInterpolation()
{
    for (InterpolationNode* node : m_Interpolation)
    {
        node->skip = 0;
        if (node->body->GetInterpolation() != kInterpolate)
            continue;
        node->body->GetGlobalPose(node->previousPosition, node->previousRotation);
    }
}

void PhysicsManager::InterpolateBody(InterpolationNode& node, float t, float elapsed)
{
    Rigidbody& body = *node.body;
    if (node.skip != 0 || body.GetActor() == nullptr || body.IsSleeping())
        return;
    Vector3f p;
    Quaternionf q;
    body.GetGlobalPose(p, q);
    Vector3f position;
    Quaternionf rotation;
    if (body.GetInterpolation() == kExtrapolate)
    {
        position = p + body.GetVelocity() * elapsed;
        const Vector3f w = body.GetAngularVelocity();
        const float speed = Magnitude(w);
        Quaternionf d = Quaternionf::identity;
        if (speed > 1e-5f)
        {
            const float half = speed * elapsed * 0.5f;
            const Vector3f axis = w / speed * std::sin(half);
            d = Quaternionf(axis.x, axis.y, axis.z, std::cos(half));
            const float len = std::sqrt(Dot(d, d));
            d = len < 1e-5f ? Quaternionf::identity : Quaternionf(d.x / len, d.y / len, d.z / len, d.w / len);
        }
        rotation = d * q;
    }
    else if (body.GetInterpolation() == kInterpolate)
    {
        position = p * t + node.previousPosition * (1.0f - t);
        rotation = Slerp(node.previousRotation, q, t);
    }
    else
        return;
    if (Transform* transform = body.GetGameObject().QueryTransform())
        transform->SetWorldPositionAndRotation(position, rotation);
}

void PhysicsManager::InterpolateBodies()
{
    if (m_Interpolation.empty())
        return;
    SyncTransforms();
    TimeManager* time = GetTimeManagerPtr();
    const float elapsed = time != nullptr ? static_cast<float>(time->GetCurTime() - m_LastStepTime) : 0.0f;
    float t = m_LastStepDuration > 0.0f ? elapsed / m_LastStepDuration : 1.0f;
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    // Parents first, so children are placed under their parents' new poses.
    std::vector<InterpolationNode*> order(m_Interpolation);
    std::stable_sort(order.begin(), order.end(), [](const InterpolationNode* a, const InterpolationNode* b) {
        return a->body->GetDepth() < b->body->GetDepth();
    });
    for (InterpolationNode* node : order)
        InterpolateBody(*node, t, elapsed);
    ClearPendingChanges();
}

void PhysicsManager::ResetInterpolatedTransformPosition()
{
    if (m_Interpolation.empty())
        return;
    SyncTransforms();
    for (InterpolationNode* node : m_Interpolation)
    {
        Rigidbody& body = *node->body;
        if (body.GetActor() == nullptr || body.IsSleeping())
            continue;
        Vector3f p;
        Quaternionf q;
        body.GetGlobalPose(p, q);
        if (Transform* transform = body.GetGameObject().QueryTransform())
            transform->SetWorldPositionAndRotation(p, q);
    }
    ClearPendingChanges();
}
