#include "Runtime/Dynamics/Collider.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/CoreMessages.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandlerRegistry.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/PhysicsQuery.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Interfaces/ModuleMessages.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "platform/physicskit/PxPhysicsAPI.h"
#include "serialize/TransferKinds.h"

using namespace pxkit;

MessageIdentifier kForceRecreateCollider("ForceRecreateCollider", MessageIdentifier::kNativeOnly);

namespace
{
constexpr uint32_t kMaxShapes = 262143;

void OnLayersChanged(Brume::Component* receiver, int, MessageData&)
{
    static_cast<Collider*>(receiver)->ApplyLayer();
}

void OnForceRecreate(Brume::Component* receiver, int, MessageData&)
{
    static_cast<Collider*>(receiver)->ForceRecreate();
}

void InitializeCollider()
{
    MessageHandlerRegistry::RegisterHandler(&Collider::s_TypeRecord, kLayersChanged, OnLayersChanged, nullptr);
    MessageHandlerRegistry::RegisterHandler(&Collider::s_TypeRecord, kForceRecreateCollider, OnForceRecreate, nullptr);
}

// The record itself is the inline member of the class.
const TypeRegistrationDescriptor g_ColliderDescriptor = {
    {&Brume::Component::s_TypeRecord, nullptr, "Collider", "", "Physics", 56, static_cast<int32_t>(sizeof(Collider)),
     kUndefinedRuntimeTypeIndex, 0, 1, 0, {0, 0}, nullptr, 0},
    &Collider::s_TypeRecord,
    InitializeCollider,
    nullptr,
    nullptr};
const ObjectClassRegistration g_ColliderRegistration(g_ColliderDescriptor);

bool IsConcave(const PxShape& shape)
{
    const PxGeometryType::Enum type = shape.getGeometryType();
    return type == PxGeometryType::eTRIANGLEMESH || type == PxGeometryType::eHEIGHTFIELD;
}

bool IsDynamicNonKinematic(const PxRigidActor& actor)
{
    return actor.getType() == PxActorType::eRIGID_DYNAMIC &&
           !(static_cast<const PxRigidDynamic&>(actor).getRigidBodyFlags() & PxRigidBodyFlag::eKINEMATIC);
}

bool Finite(const Vector3f& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool Finite(const Quaternionf& q)
{
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

PxTransform ToKit(const ColliderPose& pose)
{
    return PxTransform(PxVec3(pose.position.x, pose.position.y, pose.position.z),
                       PxQuat(pose.rotation.x, pose.rotation.y, pose.rotation.z, pose.rotation.w));
}
} // namespace

uint32_t ContactReportBitsForMask(uint32_t mask)
{
    const auto has = [mask](const MessageIdentifier& m) {
        return m.messageIndex >= 0 && m.messageIndex < 32 && (mask & (1u << m.messageIndex)) != 0;
    };
    if (has(kCollisionStay))
        return 0x21C00;
    if (has(kCollisionEnter) || has(kCollisionExit))
        return 0x21400;
    return 0;
}

Collider* Collider::FromFilterWords(uint32_t low, uint32_t high)
{
    return reinterpret_cast<Collider*>(static_cast<uintptr_t>((uint64_t(high) << 32) | low));
}

Collider::Collider(MemLabelId label, ObjectCreationMode mode) : Brume::Component(label, mode)
{
    PhysicsManager* manager = GetPhysicsManagerIfExists();
    m_ContactOffset = manager != nullptr ? manager->GetDefaultContactOffset() : 0.0f;
}

Collider::~Collider() = default;

// ------------------------------------------------------------ attachment
Rigidbody* Collider::FindNewAttachedRigidbody(Rigidbody* ignore) const
{
    GameObject* go = GetGameObjectPtr();
    if (go == nullptr)
        return nullptr;
    for (Transform* t = go->QueryTransform(); t != nullptr; t = t->GetParent())
    {
        GameObject* owner = t->GetGameObjectPtr();
        if (owner == nullptr || !owner->IsActiveInHierarchy())
            continue;
        Rigidbody* body = owner->QueryComponent<Rigidbody>();
        if (body != nullptr && body != ignore)
            return body;
    }
    return nullptr;
}

Rigidbody* Collider::GetAttachedRigidbody() const
{
    if (m_Shape == nullptr || m_Shape->getActor() == nullptr)
        return nullptr;
    return static_cast<Rigidbody*>(m_Shape->getActor()->userData);
}

PxMaterial* Collider::ChooseKitMaterial() const
{
    PhysicMaterial* material = m_Material.Get();
    if (material != nullptr && material->GetKitMaterial() != nullptr)
        return material->GetKitMaterial();
    return GetDefaultKitMaterial();
}

uint8_t Collider::ShapeFlagsFor(uint8_t flags, bool trigger, bool concave, bool dynamicNonKinematic)
{
    flags &= ~(PxShapeFlag::eSIMULATION_SHAPE | PxShapeFlag::eSCENE_QUERY_SHAPE | PxShapeFlag::eTRIGGER_SHAPE);
    if (trigger)
        return flags | PxShapeFlag::eTRIGGER_SHAPE | PxShapeFlag::eSCENE_QUERY_SHAPE;
    flags |= PxShapeFlag::eSCENE_QUERY_SHAPE;
    // The kit cannot simulate a concave shape on a moving, non-kinematic body.
    if (!(concave && dynamicNonKinematic))
        flags |= PxShapeFlag::eSIMULATION_SHAPE;
    return flags;
}

void Collider::CreateShape(const PxGeometry& geometry, Rigidbody* ignore)
{
    PxPhysics* physics = GetPhysicsSDK();
    if (physics == nullptr)
        return;
    Rigidbody* body = FindNewAttachedRigidbody(ignore);
    if (physics->getNbShapes() == kMaxShapes)
    {
        LOG_ERROR_OBJ(GetInstanceID(), "Could not create Collider. You cannot have more than 262143 Colliders enabled in "
                                       "total, including Tree Colliders. Try to disable some Colliders or merge adjacent "
                                       "Colliders together.");
        return;
    }
    if (body != nullptr)
    {
        if (body->GetActor() == nullptr)
            body->Create(true);
        if (body->GetActor() == nullptr)
        {
            LOG_ERROR_OBJ(GetInstanceID(), "Could not create actor. Maybe you are using too many colliders or rigidbodies "
                                           "in your scene?");
            return;
        }
        SetupShape(geometry, *body->GetActor(), body->GetCollisionDetectionMode(), !body->GetDetectCollisions());
        if (m_Shape == nullptr)
            return;
        ColliderPose relative;
        if (GetRelativePose(*body->GetGameObject().QueryTransform(), relative))
            m_Shape->setLocalPose(ToKit(relative));
        body->UpdateMassDistribution();
        return;
    }
    PxRigidStatic* actor = physics->createRigidStatic(PxTransform());
    if (actor == nullptr)
    {
        LOG_ERROR_OBJ(GetInstanceID(), "Could not create actor. Maybe you are using too many colliders or rigidbodies in "
                                       "your scene?");
        return;
    }
    actor->userData = nullptr;
    SetupShape(geometry, *actor, 0, false);
    if (m_Shape == nullptr)
    {
        actor->release();
        return;
    }
    UpdateStaticActorPose();
    GetDynamicsScene()->addActor(*actor);
    OnMessageMaskChanged(GetGameObject().GetSupportedMessageMask());
}

void Collider::SetupShape(const PxGeometry& geometry, PxRigidActor& actor, int mode, bool noCollisions)
{
    PxMaterial* material = ChooseKitMaterial();
    m_Shape = actor.createShape(geometry, *material);
    if (m_Shape == nullptr)
        return;
    m_Shape->userData = this;
    const uint8_t flags = ShapeFlagsFor(m_Shape->getFlags(), m_IsTrigger, IsConcave(*m_Shape), IsDynamicNonKinematic(actor));

    uint32_t mask = GetGameObject().GetSupportedMessageMask();
    Rigidbody* body = static_cast<Rigidbody*>(actor.userData);
    if (body != nullptr && body->GetGameObjectPtr() != nullptr)
        mask |= body->GetGameObject().GetSupportedMessageMask();
    const uint64_t address = reinterpret_cast<uintptr_t>(this);
    const uint32_t word0 = (GetGameObject().GetLayer() & 0xFF) | ContactReportBitsForMask(mask);
    const uint32_t word2 = (IsConcave(*m_Shape) ? 0x20u : 0u) | (actor.getType() == PxActorType::eRIGID_DYNAMIC ? 2u : 1u);
    m_Shape->setSimulationFilterData(PxFilterData(word0, static_cast<uint32_t>(address), word2, static_cast<uint32_t>(address >> 32)));
    m_Shape->setQueryFilterData(PxFilterData(word0, static_cast<uint32_t>(address), 0, static_cast<uint32_t>(address >> 32)));
    m_Shape->setFlags(flags);
    m_Shape->setRestOffset(0.0f);
    m_Shape->setContactOffset(m_ContactOffset);
    SetDetectCollisionsFilter(noCollisions);
    SetCollisionDetectionFilter(mode);
}

bool Collider::GetRelativePose(const Transform& bodyTransform, ColliderPose& out) const
{
    const ColliderPose own = GetGlobalPose(*GetGameObject().QueryTransform());
    Vector3f bodyPosition;
    Quaternionf bodyRotation;
    bodyTransform.GetWorldPositionAndRotation(bodyPosition, bodyRotation);
    const Quaternionf inverse = Conjugate(bodyRotation);
    out.rotation = inverse * own.rotation;
    out.position = RotateVectorByQuat(inverse, own.position - bodyPosition);
    if (!Finite(out.position) || !Finite(out.rotation))
    {
        core::string text("Infinity or NaN floating point numbers appear when calculating the transform matrix for a "
                          "Collider. ");
        text += GetSceneHierarchyPathText(const_cast<Collider*>(this));
        LOG_ERROR_OBJ(GetInstanceID(), "%s", text.c_str());
        return false;
    }
    return true;
}

void Collider::ApplyShapeLocalPose(const ColliderPose& pose)
{
    m_Shape->setLocalPose(ToKit(pose));
    PxRigidActor* actor = m_Shape->getActor();
    if (actor->getType() == PxActorType::eRIGID_DYNAMIC && actor->getScene() != nullptr && IsDynamicNonKinematic(*actor))
        static_cast<PxRigidDynamic*>(actor)->wakeUp();
}

ColliderPose Collider::GetGlobalPose(const Transform& transform) const
{
    ColliderPose pose;
    transform.GetWorldPositionAndRotation(pose.position, pose.rotation);
    return pose;
}

void Collider::UpdateStaticActorPose()
{
    if (m_Shape == nullptr)
        return;
    m_Shape->getActor()->setGlobalPose(ToKit(GetGlobalPose(*GetGameObject().QueryTransform())), true);
}

void Collider::UpdateShapePose(bool updateMass)
{
    UpdateShapePoseCommon(updateMass);
}

void Collider::UpdateShapePoseCommon(bool updateMass)
{
    if (m_Shape == nullptr)
        return;
    Rigidbody* body = GetAttachedRigidbody();
    if (body == nullptr)
    {
        UpdateStaticActorPose();
        return;
    }
    ColliderPose relative;
    if (GetRelativePose(*body->GetGameObject().QueryTransform(), relative))
        ApplyShapeLocalPose(relative);
    if (body->GetGameObjectPtr() != GetGameObjectPtr() || updateMass)
        UpdateAttachedRigidbodyMass();
}

void Collider::TransformChanged(bool moved, bool scaled, bool updateMass)
{
    if (scaled)
    {
        UpdateShapePose(updateMass);
        ScaleChanged();
    }
    else if (moved)
        UpdateShapePose(updateMass);
}

void Collider::UpdateAttachedRigidbodyMass()
{
    if (Rigidbody* body = GetAttachedRigidbody())
        body->UpdateMassDistribution();
}

// ------------------------------------------------------------ life cycle
void Collider::Cleanup()
{
    if (m_Shape == nullptr)
        return;
    PxRigidActor* actor = m_Shape->getActor();
    PxShape* shape = m_Shape;
    m_Shape = nullptr;
    if (actor->userData != nullptr)
    {
        Rigidbody* body = static_cast<Rigidbody*>(actor->userData);
        actor->detachShape(*shape);
        body->UpdateMassDistribution();
    }
    else
        actor->release();
}

void Collider::Recreate()
{
    if (m_Shape == nullptr)
        return;
    Cleanup();
    Create(nullptr);
}

void Collider::CreateIfNeeded()
{
    if (m_Shape == nullptr && GetGameObjectPtr() != nullptr && GetGameObject().IsActiveInHierarchy() && m_Enabled)
        Create(nullptr);
}

bool Collider::ReattachIfRigidbodyChanged()
{
    if (m_Shape == nullptr || GetAttachedRigidbody() == FindNewAttachedRigidbody(nullptr))
        return false;
    Recreate();
    return true;
}

void Collider::ForceRecreate()
{
    if (GetGameObjectPtr() != nullptr && GetGameObject().IsActiveInHierarchy() && m_Enabled)
        Create(nullptr);
}

void Collider::AfterLoad(AfterLoadMode mode)
{
    Brume::Component::AfterLoad(mode);
    PhysicsManager* manager = GetPhysicsManagerIfExists();
    if (GetGameObjectPtr() == nullptr || !GetGameObject().IsActiveInHierarchy() || !m_Enabled)
    {
        Cleanup();
        return;
    }
    if (manager != nullptr && !m_IsCounted)
    {
        manager->SetColliderTransformInterest(this, true);
        m_IsCounted = true;
    }
    if (m_Shape != nullptr)
    {
        if (SupportsMaterial())
            SetMaterial(m_Material);
        SetIsTrigger(m_IsTrigger);
    }
    CreateIfNeeded();
    UpdateAttachedRigidbodyMass();
}

void Collider::SetEnabled(bool enabled)
{
    if (enabled == m_Enabled)
        return;
    m_Enabled = enabled;
    PhysicsManager* manager = GetPhysicsManagerIfExists();
    GameObject* go = GetGameObjectPtr();
    if (go != nullptr && go->IsActiveInHierarchy() && enabled)
    {
        if (!m_IsCounted && manager != nullptr)
        {
            manager->SetColliderTransformInterest(this, true);
            m_IsCounted = true;
        }
    }
    else if (!enabled)
    {
        if (m_IsCounted && manager != nullptr)
            manager->SetColliderTransformInterest(this, false);
        m_IsCounted = false;
        if (manager != nullptr)
            manager->RemoveTriggerPairsForCollider(this);
    }
    Cleanup();
    CreateIfNeeded();
}

void Collider::Deactivate(int mode)
{
    Brume::Component::Deactivate(mode);
    PhysicsManager* manager = GetPhysicsManagerIfExists();
    if (m_IsCounted && manager != nullptr && GetGameObjectPtr() != nullptr)
        manager->SetColliderTransformInterest(this, false);
    m_IsCounted = false;
    if (manager != nullptr)
        manager->RemoveTriggerPairsForCollider(this);
    Cleanup();
}

void Collider::PrepareForDestroy()
{
    // Leave every ignore pair, both the ones this collider holds and the ones
    // held about it: a later collider at this address must not inherit them.
    for (Collider* other : m_IgnoredColliders)
        other->RemoveIgnoredBy(this);
    m_IgnoredColliders.clear();
    std::vector<Collider*> holders;
    holders.swap(m_IgnoredBy);
    for (Collider* holder : holders)
        holder->IgnoreCollision(this, false);
    if (PhysicsManager* manager = GetPhysicsManagerIfExists())
        manager->ForgetCollider(this);
    Cleanup();
    Brume::Component::PrepareForDestroy();
}

// ------------------------------------------------------------ settings
void Collider::SetIsTrigger(bool trigger)
{
    m_IsTrigger = trigger;
    if (m_Shape == nullptr)
        return;
    m_Shape->setFlags(
        ShapeFlagsFor(m_Shape->getFlags(), trigger, IsConcave(*m_Shape), IsDynamicNonKinematic(*m_Shape->getActor())));
    UpdateAttachedRigidbodyMass();
}

void Collider::SetMaterial(PPtr<PhysicMaterial> material)
{
    if (!SupportsMaterial())
        LOG_ERROR_OBJ(GetInstanceID(), "Setting the Material property is not supported for Colliders of type %s.",
                      GetTypeRecord()->className);
    m_Material = material;
    if (m_Shape == nullptr)
        return;
    PxMaterial* kit = ChooseKitMaterial();
    m_Shape->setMaterials(&kit, 1);
}

void Collider::IgnoreCollision(Collider* other, bool ignore)
{
    if (other == this || other == nullptr)
        return;
    if (m_Shape != nullptr)
        m_Shape->setSimulationFilterData(m_Shape->getSimulationFilterData());
    auto it = std::lower_bound(m_IgnoredColliders.begin(), m_IgnoredColliders.end(), other);
    const bool present = it != m_IgnoredColliders.end() && *it == other;
    if (ignore && !present)
    {
        m_IgnoredColliders.insert(it, other);
        other->m_IgnoredBy.push_back(this);
    }
    else if (!ignore && present)
    {
        m_IgnoredColliders.erase(it);
        other->RemoveIgnoredBy(this);
    }
}

void Collider::RemoveIgnoredBy(Collider* holder)
{
    auto it = std::find(m_IgnoredBy.begin(), m_IgnoredBy.end(), holder);
    if (it != m_IgnoredBy.end())
        m_IgnoredBy.erase(it);
}

bool Collider::IsCollisionIgnored(const Collider* other) const
{
    return std::binary_search(m_IgnoredColliders.begin(), m_IgnoredColliders.end(), const_cast<Collider*>(other));
}

ColliderBounds Collider::GetBounds() const
{
    ColliderBounds bounds;
    if (m_Shape == nullptr)
    {
        bounds.center = GetGameObject().QueryTransform()->GetWorldPosition();
        return bounds;
    }
    if (PhysicsManager* manager = GetPhysicsManagerIfExists())
        manager->AutoSyncTransforms();
    PxTransform actorPose = m_Shape->getActor()->getGlobalPose();
    const PxTransform local = m_Shape->getLocalPose();
    const Quaternionf ar(actorPose.q.x, actorPose.q.y, actorPose.q.z, actorPose.q.w);
    const Quaternionf lr(local.q.x, local.q.y, local.q.z, local.q.w);
    const Vector3f p = Vector3f(actorPose.p.x, actorPose.p.y, actorPose.p.z) +
                       RotateVectorByQuat(ar, Vector3f(local.p.x, local.p.y, local.p.z));
    const Quaternionf q = ar * lr;
    const PxTransform pose(PxVec3(p.x, p.y, p.z), PxQuat(q.x, q.y, q.z, q.w));
    PxVec3 min, max;
    PxBoxGeometry box;
    PxSphereGeometry sphere;
    PxCapsuleGeometry capsule;
    if (m_Shape->getBoxGeometry(box))
        PxGeometryQuery::getWorldBounds(box, pose, min, max, 1.0f);
    else if (m_Shape->getSphereGeometry(sphere))
        PxGeometryQuery::getWorldBounds(sphere, pose, min, max, 1.0f);
    else if (m_Shape->getCapsuleGeometry(capsule))
        PxGeometryQuery::getWorldBounds(capsule, pose, min, max, 1.0f);
    else
        min = max = pose.p;
    bounds.center = Vector3f((min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f, (min.z + max.z) * 0.5f);
    bounds.extent = Vector3f((max.x - min.x) * 0.5f, (max.y - min.y) * 0.5f, (max.z - min.z) * 0.5f);
    return bounds;
}

Vector3f Collider::ClosestPoint(const Vector3f& point)
{
    Vector3f position;
    Quaternionf rotation;
    GetGameObject().QueryTransform()->GetWorldPositionAndRotation(position, rotation);
    return GetPhysicsManager().GetPhysicsQuery().ClosestPoint(*this, position, rotation, point);
}

// ------------------------------------------------------------ filter words
void Collider::OnMessageMaskChanged(uint32_t mask)
{
    if (m_Shape == nullptr || m_Shape->getActor()->userData != nullptr)
        return; // bodies keep their own shapes' report bits
    if (kTriggerStay.messageIndex >= 0 && kTriggerStay.messageIndex < 32 && (mask & (1u << kTriggerStay.messageIndex)))
        if (PhysicsManager* manager = GetPhysicsManagerIfExists())
            manager->EnableTriggerStayForCollider(this);
    PxFilterData d = m_Shape->getSimulationFilterData();
    d.word0 = ContactReportBitsForMask(mask) | (d.word0 & 0xFF);
    m_Shape->setSimulationFilterData(d);
}

void Collider::ApplyLayer()
{
    if (m_Shape == nullptr)
        return;
    const uint64_t address = reinterpret_cast<uintptr_t>(this);
    const uint32_t layer = GetGameObject().GetLayer() & 0xFF;
    PxFilterData sim = m_Shape->getSimulationFilterData();
    PxFilterData query = m_Shape->getQueryFilterData();
    for (PxFilterData* d : {&sim, &query})
    {
        d->word0 = (d->word0 & ~0xFFu) | layer;
        d->word1 = static_cast<uint32_t>(address);
        d->word3 = static_cast<uint32_t>(address >> 32);
    }
    m_Shape->setSimulationFilterData(sim);
    m_Shape->setQueryFilterData(query);
}

void Collider::SetCollisionDetectionFilter(int mode)
{
    if (m_Shape == nullptr)
        return;
    PxFilterData d = m_Shape->getSimulationFilterData();
    d.word2 &= ~0xCu;
    d.word2 |= mode == 2 ? 0xCu : (mode == 1 ? 0x4u : 0u);
    m_Shape->setSimulationFilterData(d);
}

void Collider::SetDetectCollisionsFilter(bool noCollisions)
{
    if (m_Shape == nullptr)
        return;
    PxFilterData d = m_Shape->getSimulationFilterData();
    d.word2 = noCollisions ? (d.word2 | 0x10u) : (d.word2 & ~0x10u);
    m_Shape->setSimulationFilterData(d);
}

// ------------------------------------------------------------ serialization
template<class TransferFunction>
void Collider::Transfer(TransferFunction& transfer)
{
    Brume::Component::Transfer(transfer);
    if (SupportsMaterial())
        transfer.Transfer(m_Material, "m_Material");
    if (SupportsIsTrigger())
        transfer.Transfer(m_IsTrigger, "m_IsTrigger");
    transfer.Transfer(m_Enabled, "m_Enabled", 257);
    transfer.Align();
}
IMPLEMENT_OBJECT_SERIALIZE(Collider)
