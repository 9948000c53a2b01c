#include "Runtime/Dynamics/Rigidbody.h"

#include <algorithm>

#include <cmath>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandlerRegistry.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/ModuleMessages.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Transform/Transform.h"
#include "platform/physicskit/PxPhysicsAPI.h"
#include "serialize/SafeReadTransfer.h"
#include "serialize/TransferKinds.h"

using namespace pxkit;

namespace
{
struct RootMotion
{
    Vector3f deltaPosition;
    Quaternionf rotation;
    float gravityWeight;
    bool handled;
};

void OnAnimatorMoveBuiltin(Brume::Component* receiver, int, MessageData& data);

void InitializeRigidbody()
{
    MessageHandlerRegistry::RegisterHandler(&Rigidbody::s_TypeRecord, kAnimatorMoveBuiltin, OnAnimatorMoveBuiltin,
                                            &NonObjectTypes::RootMotionData);
}

PxVec3 ToKit(const Vector3f& v) { return PxVec3(v.x, v.y, v.z); }
PxQuat ToKit(const Quaternionf& q) { return PxQuat(q.x, q.y, q.z, q.w); }
Vector3f FromKit(const PxVec3& v) { return Vector3f(v.x, v.y, v.z); }
Quaternionf FromKit(const PxQuat& q) { return Quaternionf(q.x, q.y, q.z, q.w); }

// Two poses are the same when positions and rotations agree to 1e-5.
bool SamePose(const PxTransform& a, const PxTransform& b)
{
    const Vector3f d = FromKit(a.p) - FromKit(b.p);
    const Quaternionf qa = FromKit(a.q), qb = FromKit(b.q);
    const Quaternionf diff(qa.x - qb.x, qa.y - qb.y, qa.z - qb.z, qa.w - qb.w);
    const Quaternionf sum(qa.x + qb.x, qa.y + qb.y, qa.z + qb.z, qa.w + qb.w);
    return SqrMagnitude(d) <= 1e-10f && (Dot(diff, diff) <= 1e-10f || Dot(sum, sum) <= 1e-10f);
}

PxForceMode::Enum KitForceMode(int32_t mode)
{
    switch (mode)
    {
    case 1: return PxForceMode::eIMPULSE;
    case 2: return PxForceMode::eVELOCITY_CHANGE;
    case 5: return PxForceMode::eACCELERATION;
    default: return PxForceMode::eFORCE;
    }
}

PhysicsManager* Manager() { return GetPhysicsManagerIfExists(); }
} // namespace

BRUME_IMPLEMENT_OBJECT_CLASS(Rigidbody, &Brume::Component::s_TypeRecord, "Rigidbody", "", 54, false, InitializeRigidbody,
                             nullptr, nullptr)

bool IsUnitQuaternion(const Quaternionf& q)
{
    if (!std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z) || !std::isfinite(q.w))
        return false;
    return std::fabs(std::sqrt(Dot(q, q)) - 1.0f) < 0.01f;
}

Rigidbody::Rigidbody(MemLabelId label, ObjectCreationMode mode) : Brume::Component(label, mode) {}

Rigidbody::~Rigidbody()
{
    delete m_InterpolationInfo;
}

// ------------------------------------------------------------ actor
namespace
{
// The colliders whose shapes sit on the actor.
std::vector<Collider*> CollidersOf(PxRigidDynamic* actor)
{
    std::vector<Collider*> colliders;
    if (actor == nullptr)
        return colliders;
    std::vector<PxShape*> shapes(actor->getNbShapes());
    actor->getShapes(shapes.data(), static_cast<uint32_t>(shapes.size()));
    for (PxShape* s : shapes)
        if (s->userData != nullptr)
            colliders.push_back(static_cast<Collider*>(s->userData));
    return colliders;
}
} // namespace

void Rigidbody::Create(bool addToScene)
{
    PxPhysics* physics = GetPhysicsSDK();
    if (physics == nullptr)
        return;
    if (m_Actor != nullptr && m_InScene == addToScene)
        return;
    PhysicsManager* manager = Manager();
    PxRigidDynamic* actor = physics->createRigidDynamic(PxTransform());
    if (manager != nullptr)
    {
        actor->setSolverIterationCounts(static_cast<uint32_t>(manager->GetDefaultSolverIterations()),
                                        static_cast<uint32_t>(manager->GetDefaultSolverVelocityIterations()));
        actor->setSleepThreshold(manager->GetSleepThreshold());
    }
    actor->userData = this;
    actor->setRigidBodyFlag(PxRigidBodyFlag::eENABLE_CCD, m_CollisionDetection != 0);
    if (m_Actor == nullptr)
    {
        m_Actor = actor;
        m_InScene = addToScene;
        actor->setMassSpaceInertiaTensor(PxVec3(1, 1, 1));
        actor->setMass(m_Mass);
        actor->setLinearDamping(m_Drag);
        actor->setAngularDamping(m_AngularDrag);
        actor->setActorFlag(PxActorFlag::eDISABLE_GRAVITY, !m_UseGravity);
        actor->setRigidBodyFlag(PxRigidBodyFlag::eKINEMATIC, m_IsKinematic);
        m_AppliedCollisionDetection = m_CollisionDetection;
    }
    else
    {
        // Carry the old actor's state over to the new one.
        PxRigidDynamic* old = m_Actor;
        const PxTransform pose = old->getGlobalPose();
        const PxTransform cmass = old->getCMassLocalPose();
        const PxVec3 inertia = old->getMassSpaceInertiaTensor();
        const PxVec3 velocity = old->getLinearVelocity();
        const PxVec3 angular = old->getAngularVelocity();
        uint32_t positionIterations, velocityIterations;
        old->getSolverIterationCounts(positionIterations, velocityIterations);
        const float sleep = old->getSleepThreshold();
        const float maxAngular = old->getMaxAngularVelocity();
        const float maxDepenetration = old->getMaxDepenetrationVelocity();
        std::vector<Collider*> colliders = CollidersOf(old);
        ReleaseBody(true);
        m_Actor = actor;
        m_InScene = addToScene;
        actor->setGlobalPose(pose, false);
        actor->setRigidBodyFlag(PxRigidBodyFlag::eKINEMATIC, m_IsKinematic);
        for (Collider* c : colliders)
            if (c->GetGameObjectPtr() != nullptr && c->GetGameObject().IsActiveInHierarchy() && c->GetEnabled())
                c->Create(nullptr);
        if (!m_ImplicitTensor)
        {
            SetInertiaTensorRotation(FromKit(cmass.q));
            SetInertiaTensor(FromKit(inertia));
        }
        if (!m_ImplicitCom)
            SetCenterOfMass(FromKit(cmass.p));
        actor->setLinearVelocity(velocity, false);
        actor->setAngularVelocity(angular, false);
        actor->setSolverIterationCounts(positionIterations, velocityIterations);
        actor->setSleepThreshold(sleep);
        SetIsKinematic(m_IsKinematic);
        SetMass(m_Mass);
        SetDrag(m_Drag);
        SetAngularDrag(m_AngularDrag);
        SetUseGravity(m_UseGravity);
        SetCollisionDetectionMode(m_CollisionDetection);
        SetDetectCollisions(m_DetectCollisions);
        actor->setMaxAngularVelocity(maxAngular);
        actor->setMaxDepenetrationVelocity(maxDepenetration);
    }
    if (addToScene)
    {
        GetDynamicsScene()->addActor(*m_Actor);
        if (GetGameObjectPtr() != nullptr)
            OnMessageMaskChanged(GetGameObject().GetSupportedMessageMask());
    }
    UpdateInterpolationRegistration();
}

void Rigidbody::ReleaseBody(bool)
{
    PhysicsManager* manager = Manager();
    if (m_Actor != nullptr)
    {
        for (Collider* c : CollidersOf(m_Actor))
            c->Cleanup();
        if (m_InScene && m_Actor->getScene() != nullptr)
            m_Actor->getScene()->removeActor(*m_Actor, true);
        m_Actor->release();
        m_Actor = nullptr;
        if (m_InterpolationInfo != nullptr)
        {
            if (manager != nullptr)
                manager->RemoveInterpolationNode(m_InterpolationInfo);
            delete m_InterpolationInfo;
            m_InterpolationInfo = nullptr;
        }
        m_AppliedCollisionDetection = m_CollisionDetection;
        m_AppliedDetectCollisions = m_DetectCollisions;
    }
    if (manager != nullptr)
        manager->RemoveBodyFromDepthList(this);
    m_Depth = -1;
}

void Rigidbody::AfterLoad(AfterLoadMode mode)
{
    Brume::Component::AfterLoad(mode);
    PhysicsManager* manager = Manager();
    const bool active = GetGameObjectPtr() != nullptr && GetGameObject().IsActiveInHierarchy();
    if (manager != nullptr)
        manager->SetRigidbodyTransformInterest(this, active);
    Create(active);
    if (m_Actor == nullptr)
        return;
    if (!(mode & 1))
    {
        SetIsKinematic(m_IsKinematic);
        SetMass(m_Mass);
        SetDrag(m_Drag);
        SetAngularDrag(m_AngularDrag);
        SetUseGravity(m_UseGravity);
        SetCollisionDetectionMode(m_CollisionDetection);
        SetDetectCollisions(m_DetectCollisions);
    }
    UpdateInterpolationRegistration();
    if (active)
        UpdatePoseFromTransform();
    if (!m_IsKinematic)
        m_KinematicTargetFromTransform = false;
    if ((mode & kAfterLoadActivated) != 0 || (mode & kAfterLoadCreated) != 0)
    {
        // Colliders at and below the body move onto it.
        if (Transform* transform = GetGameObject().QueryTransform())
        {
            MessageData data;
            transform->BroadcastMessageToSubtree(kForceRecreateCollider, data);
        }
    }
    RegisterBodyOrder();
}

void Rigidbody::RegisterBodyOrder()
{
    PhysicsManager* manager = Manager();
    if (manager == nullptr)
        return;
    manager->RemoveBodyFromDepthList(this);
    m_Depth = -1;
    if (!m_InScene || GetGameObjectPtr() == nullptr)
        return;
    m_Depth = GetGameObject().QueryTransform()->GetDepth();
    manager->AddBodyToDepthList(m_Depth, this);
    if (m_Depth > PhysicsManager::kMaxDepth - 1)
        m_Depth = PhysicsManager::kMaxDepth - 1;
}

void Rigidbody::Deactivate(int mode)
{
    Brume::Component::Deactivate(mode);
    PhysicsManager* manager = Manager();
    if (manager != nullptr)
    {
        manager->RemoveTriggerPairsForRigidbody(this);
        manager->SetRigidbodyTransformInterest(this, false);
    }
    if (mode != 2)
        Create(false);
    if (manager != nullptr)
        manager->RemoveBodyFromDepthList(this);
    m_Depth = -1;
}

void Rigidbody::PrepareForDestroy()
{
    // The colliders move to another body above them or to actors of their own.
    std::vector<Collider*> colliders = CollidersOf(m_Actor);
    // Concave colliders kept off this body get their shapes elsewhere too.
    while (!m_KinematicDependentColliders.empty())
    {
        KinematicDependentLink* link = m_KinematicDependentColliders.back();
        if (std::find(colliders.begin(), colliders.end(), link->collider) == colliders.end())
            colliders.push_back(link->collider);
        DetachKinematicDependentCollider(*link);
    }
    ReleaseBody(false);
    for (Collider* c : colliders)
        if (c->GetGameObjectPtr() != nullptr && c->GetGameObject().IsActiveInHierarchy() && c->GetEnabled())
            c->Create(this);
    if (PhysicsManager* manager = Manager())
        manager->ForgetRigidbody(this);
    Brume::Component::PrepareForDestroy();
}

void Rigidbody::CheckConsistency()
{
    Brume::Component::CheckConsistency();
    if (!(m_Mass > kMinMass))
        m_Mass = kMinMass;
}

void Rigidbody::ResetToDefaults()
{
    if (m_Actor != nullptr)
    {
        SetMass(1.0f);
        SetAngularDrag(0.05f);
        SetDrag(0.0f);
        SetConstraints(0);
        SetIsKinematic(false);
        SetUseGravity(true);
        SetCollisionDetectionMode(0);
    }
    else
    {
        m_Mass = 1.0f;
        m_Drag = 0.0f;
        m_AngularDrag = 0.05f;
        m_Constraints = 0;
        m_CollisionDetection = m_AppliedCollisionDetection = 0;
        m_IsKinematic = false;
        m_UseGravity = true;
        m_DetectCollisions = m_AppliedDetectCollisions = true;
    }
    m_Interpolate = kInterpolateNone;
}

void Rigidbody::OnMessageMaskChanged(uint32_t mask)
{
    if (m_Actor == nullptr)
        return;
    const uint32_t report = ContactReportBitsForMask(mask);
    if (kTriggerStay.messageIndex >= 0 && kTriggerStay.messageIndex < 32 && (mask & (1u << kTriggerStay.messageIndex)))
        if (PhysicsManager* manager = Manager())
            manager->EnableTriggerStayForRigidbody(this);
    std::vector<PxShape*> shapes(m_Actor->getNbShapes());
    m_Actor->getShapes(shapes.data(), static_cast<uint32_t>(shapes.size()));
    for (PxShape* s : shapes)
    {
        PxFilterData d = s->getSimulationFilterData();
        d.word0 = report | (d.word0 & 0xFF);
        s->setSimulationFilterData(d);
    }
}

void Rigidbody::UpdateInterpolationRegistration()
{
    PhysicsManager* manager = Manager();
    if (m_Interpolate != kInterpolateNone && m_InScene && m_Actor != nullptr)
    {
        if (m_InterpolationInfo == nullptr)
        {
            m_InterpolationInfo = new InterpolationNode();
            m_InterpolationInfo->body = this;
            if (manager != nullptr)
                manager->AddInterpolationNode(m_InterpolationInfo);
        }
        return;
    }
    if (m_InterpolationInfo != nullptr)
    {
        if (manager != nullptr)
            manager->RemoveInterpolationNode(m_InterpolationInfo);
        delete m_InterpolationInfo;
        m_InterpolationInfo = nullptr;
    }
}

void Rigidbody::SetInterpolation(uint8_t interpolation)
{
    m_Interpolate = interpolation;
    UpdateInterpolationRegistration();
}

// ------------------------------------------------------------ mass
void Rigidbody::SetMass(float mass)
{
    // NaN fails every comparison: it is clamped like a mass below the minimum.
    m_Mass = !(mass >= kMinMass) ? kMinMass : (mass > kMaxMass ? kMaxMass : mass);
    if (m_Actor == nullptr)
        return;
    if (m_ImplicitTensor)
        UpdateMassDistribution();
    else
        m_Actor->setMass(m_Mass);
}

float Rigidbody::GetMass() const
{
    return m_Actor != nullptr ? m_Actor->getMass() : m_Mass;
}

void Rigidbody::UpdateMassDistribution()
{
    if (m_Actor == nullptr)
        return;
    if (m_Actor->getRigidBodyFlags() & PxRigidBodyFlag::eKINEMATIC)
    {
        m_Actor->setMass(m_Mass);
        return;
    }
    if (!m_ImplicitCom && !m_ImplicitTensor)
        return;
    std::vector<PxShape*> shapes(m_Actor->getNbShapes());
    m_Actor->getShapes(shapes.data(), static_cast<uint32_t>(shapes.size()));
    bool solid = false;
    for (PxShape* s : shapes)
        if (!(s->getFlags() & PxShapeFlag::eTRIGGER_SHAPE))
            solid = true;
    if (solid)
    {
        const PxTransform oldCmass = m_Actor->getCMassLocalPose();
        const PxVec3 oldInertia = m_Actor->getMassSpaceInertiaTensor();
        PxRigidBodyExt::setMassAndUpdateInertia(*m_Actor, m_Mass, m_ImplicitCom ? nullptr : &oldCmass.p);
        if (!m_ImplicitTensor)
        {
            PxTransform cmass = m_Actor->getCMassLocalPose();
            cmass.q = oldCmass.q;
            m_Actor->setCMassLocalPose(cmass);
            m_Actor->setMassSpaceInertiaTensor(oldInertia);
        }
    }
    else
    {
        if (m_ImplicitCom)
        {
            PxTransform cmass = m_Actor->getCMassLocalPose();
            cmass.p = PxVec3(0, 0, 0);
            m_Actor->setCMassLocalPose(cmass);
        }
        if (m_ImplicitTensor)
        {
            m_Actor->setMass(m_Mass);
            m_Actor->setMassSpaceInertiaTensor(PxVec3(1, 1, 1));
        }
    }
    if (m_Constraints != 0)
        ApplyConstraints();
}

void Rigidbody::SetCenterOfMass(const Vector3f& centre)
{
    if (m_Actor == nullptr)
        return;
    PxTransform cmass = m_Actor->getCMassLocalPose();
    cmass.p = ToKit(centre);
    m_Actor->setCMassLocalPose(cmass);
    m_ImplicitCom = false;
    UpdateMassDistribution();
}

Vector3f Rigidbody::GetCenterOfMass() const
{
    return m_Actor != nullptr ? FromKit(m_Actor->getCMassLocalPose().p) : Vector3f::zero;
}

void Rigidbody::SetInertiaTensor(const Vector3f& tensor)
{
    if (m_Actor == nullptr)
        return;
    m_ImplicitTensor = false;
    if (tensor.x > 1.1920929e-7f && tensor.y > 1.1920929e-7f && tensor.z > 1.1920929e-7f)
        m_Actor->setMassSpaceInertiaTensor(ToKit(tensor));
    else
        LOG_ERROR_OBJ(GetInstanceID(), "Inertia tensor must be larger then zero in all coordinates.");
}

Vector3f Rigidbody::GetInertiaTensor() const
{
    return m_Actor != nullptr ? FromKit(m_Actor->getMassSpaceInertiaTensor()) : Vector3f::one;
}

void Rigidbody::SetInertiaTensorRotation(const Quaternionf& rotation)
{
    if (m_Actor == nullptr)
        return;
    m_ImplicitTensor = false;
    PxTransform cmass = m_Actor->getCMassLocalPose();
    cmass.q = ToKit(rotation);
    m_Actor->setCMassLocalPose(cmass);
}

// ------------------------------------------------------------ settings
void Rigidbody::SetDrag(float drag)
{
    m_Drag = drag;
    if (m_Actor != nullptr)
        m_Actor->setLinearDamping(drag);
}

void Rigidbody::SetAngularDrag(float drag)
{
    m_AngularDrag = drag;
    if (m_Actor != nullptr)
        m_Actor->setAngularDamping(drag);
}

void Rigidbody::SetUseGravity(bool gravity)
{
    if (m_Actor != nullptr)
    {
        if (gravity && m_Actor->getActorFlag(PxActorFlag::eDISABLE_GRAVITY))
            WakeUp();
        m_Actor->setActorFlag(PxActorFlag::eDISABLE_GRAVITY, !gravity);
    }
    m_UseGravity = gravity;
}

void Rigidbody::SetSolverIterations(int32_t n)
{
    if (m_Actor == nullptr)
        return;
    uint32_t position, velocity;
    m_Actor->getSolverIterationCounts(position, velocity);
    m_Actor->setSolverIterationCounts(static_cast<uint32_t>(n <= 0 ? 1 : (n > 255 ? 255 : n)), velocity);
}

void Rigidbody::SetSolverVelocityIterations(int32_t n)
{
    if (m_Actor == nullptr)
        return;
    uint32_t position, velocity;
    m_Actor->getSolverIterationCounts(position, velocity);
    m_Actor->setSolverIterationCounts(position, static_cast<uint32_t>(n <= 0 ? 1 : (n > 255 ? 255 : n)));
}

void Rigidbody::SetConstraints(int32_t constraints)
{
    if (constraints == m_Constraints)
        return;
    if (m_Constraints & ~constraints)
        WakeUp();
    m_Constraints = constraints;
    UpdateMassDistribution();
}

void Rigidbody::AttachKinematicDependentCollider(KinematicDependentLink& link)
{
    if (link.body == this)
        return;
    DetachKinematicDependentCollider(link);
    link.body = this;
    m_KinematicDependentColliders.push_back(&link);
}

void Rigidbody::DetachKinematicDependentCollider(KinematicDependentLink& link)
{
    if (link.body == nullptr)
        return;
    std::vector<KinematicDependentLink*>& list = link.body->m_KinematicDependentColliders;
    list.erase(std::remove(list.begin(), list.end(), &link), list.end());
    link.body = nullptr;
}

void Rigidbody::SetIsKinematic(bool kinematic)
{
    m_IsKinematic = kinematic;
    if (m_Actor == nullptr)
        return;
    const bool current = (m_Actor->getRigidBodyFlags() & PxRigidBodyFlag::eKINEMATIC) != 0;
    if (current == kinematic)
        return;
    // Concave shapes may only live on kinematic bodies: they go before the
    // body turns dynamic and come back once it is kinematic.
    std::vector<Collider*> dependents;
    for (KinematicDependentLink* link : m_KinematicDependentColliders)
        dependents.push_back(link->collider);
    if (!kinematic && m_InScene)
        for (Collider* c : dependents)
            c->Create(nullptr);
    m_Actor->setRigidBodyFlag(PxRigidBodyFlag::eKINEMATIC, kinematic);
    if (kinematic && m_InScene)
        for (Collider* c : dependents)
            c->Create(nullptr);
    UpdateInterpolationRegistration();
    UpdateMassDistribution(); // ends by applying the constraints
    m_IsKinematic = (m_Actor->getRigidBodyFlags() & PxRigidBodyFlag::eKINEMATIC) != 0;
    m_KinematicTargetFromTransform = kinematic;
    if (!kinematic)
        WakeUp();
}

void Rigidbody::SetCollisionDetectionMode(int32_t mode)
{
    if (mode == m_AppliedCollisionDetection && mode == m_CollisionDetection)
        return;
    m_CollisionDetection = m_AppliedCollisionDetection = mode;
    if (m_Actor == nullptr)
        return;
    m_Actor->setRigidBodyFlag(PxRigidBodyFlag::eENABLE_CCD, mode != 0);
    for (Collider* c : CollidersOf(m_Actor))
        c->SetCollisionDetectionFilter(mode);
}

void Rigidbody::SetDetectCollisions(bool detect)
{
    if (detect == m_AppliedDetectCollisions && detect == m_DetectCollisions)
        return;
    m_DetectCollisions = m_AppliedDetectCollisions = detect;
    for (Collider* c : CollidersOf(m_Actor))
        c->SetDetectCollisionsFilter(!detect);
}

// ------------------------------------------------------------ motion
namespace
{
// `xBit` is the X flag of a frozen group; Y and Z follow it.
Vector3f WithoutFrozenAxes(Vector3f v, int32_t constraints, int32_t xBit)
{
    if (constraints & xBit)
        v.x = 0;
    if (constraints & (xBit << 1))
        v.y = 0;
    if (constraints & (xBit << 2))
        v.z = 0;
    return v;
}
} // namespace

void Rigidbody::SetVelocity(const Vector3f& velocity)
{
    if (m_Actor == nullptr)
        return;
    m_Actor->setLinearVelocity(ToKit(WithoutFrozenAxes(velocity, m_Constraints, kFreezePositionX)), true);
}

Vector3f Rigidbody::GetVelocity() const
{
    return m_Actor != nullptr ? FromKit(m_Actor->getLinearVelocity()) : Vector3f::zero;
}

void Rigidbody::SetAngularVelocity(const Vector3f& velocity)
{
    if (m_Actor == nullptr)
        return;
    m_Actor->setAngularVelocity(ToKit(WithoutFrozenAxes(velocity, m_Constraints, kFreezeRotationX)), true);
}

Vector3f Rigidbody::GetAngularVelocity() const
{
    return m_Actor != nullptr ? FromKit(m_Actor->getAngularVelocity()) : Vector3f::zero;
}

void Rigidbody::GetGlobalPose(Vector3f& position, Quaternionf& rotation) const
{
    if (m_Actor == nullptr)
    {
        position = Vector3f::zero;
        rotation = Quaternionf::identity;
        return;
    }
    const PxTransform pose = m_Actor->getGlobalPose();
    position = FromKit(pose.p);
    rotation = FromKit(pose.q);
}

Vector3f Rigidbody::GetPosition() const
{
    if (PhysicsManager* manager = Manager())
        manager->AutoSyncTransforms();
    Vector3f p;
    Quaternionf q;
    GetGlobalPose(p, q);
    return p;
}

Quaternionf Rigidbody::GetRotation() const
{
    if (PhysicsManager* manager = Manager())
        manager->AutoSyncTransforms();
    Vector3f p;
    Quaternionf q;
    GetGlobalPose(p, q);
    return q;
}

bool Rigidbody::IsSleeping() const
{
    return m_Actor == nullptr || m_Actor->isSleeping();
}

void Rigidbody::WakeUp()
{
    if (m_Actor != nullptr && m_InScene && !(m_Actor->getRigidBodyFlags() & PxRigidBodyFlag::eKINEMATIC) &&
        m_Actor->isSleeping())
        m_Actor->wakeUp();
}

void Rigidbody::Sleep()
{
    if (m_Actor != nullptr && m_InScene)
        m_Actor->putToSleep();
}

void Rigidbody::SetKinematicTarget(const Vector3f* position, const Quaternionf* rotation)
{
    if (!m_InScene)
        return;
    PxTransform target;
    if (!m_Actor->getKinematicTarget(target))
        target = m_Actor->getGlobalPose();
    if (position != nullptr)
        target.p = ToKit(*position);
    if (rotation != nullptr)
        target.q = ToKit(*rotation);
    m_Actor->setKinematicTarget(target);
}

void Rigidbody::Teleport(const Vector3f* position, const Quaternionf* rotation, bool apply, bool fromTransform)
{
    if (m_Actor == nullptr)
        return;
    PxTransform pose = m_Actor->getGlobalPose();
    if (position != nullptr)
        pose.p = ToKit(*position);
    if (rotation != nullptr)
        pose.q = ToKit(*rotation);
    if (m_IsKinematic)
    {
        SetKinematicTarget(position, rotation);
        m_KinematicTargetFromTransform = fromTransform;
    }
    else if (m_InterpolationInfo != nullptr)
        m_InterpolationInfo->skip = 1;
    if (apply)
        m_Actor->setGlobalPose(pose, true);
}

void Rigidbody::Move(const Vector3f* position, const Quaternionf* rotation)
{
    if (m_Actor == nullptr)
        return;
    if (m_IsKinematic)
    {
        // The kit moves the body there during the next step, pushing what it meets.
        SetKinematicTarget(position, rotation);
        m_KinematicTargetFromTransform = false;
        return;
    }
    PxTransform pose = m_Actor->getGlobalPose();
    if (position != nullptr)
        pose.p = ToKit(*position);
    if (rotation != nullptr)
        pose.q = ToKit(*rotation);
    m_Actor->setGlobalPose(pose, true);
}

void Rigidbody::SetPosition(const Vector3f& position, bool apply, bool fromTransform)
{
    Teleport(&position, nullptr, apply, fromTransform);
}

void Rigidbody::SetRotation(const Quaternionf& rotation, bool apply, bool fromTransform)
{
    if (!IsUnitQuaternion(rotation))
    {
        LOG_ERROR_OBJ(GetInstanceID(), "Rotation quaternions must be unit length.");
        return;
    }
    Teleport(nullptr, &rotation, apply, fromTransform);
}

void Rigidbody::MovePosition(const Vector3f& position)
{
    Move(&position, nullptr);
}

void Rigidbody::MoveRotation(const Quaternionf& rotation)
{
    if (!IsUnitQuaternion(rotation))
    {
        LOG_ERROR_OBJ(GetInstanceID(), "Rotation quaternions must be unit length.");
        return;
    }
    Move(nullptr, &rotation);
}

void Rigidbody::SyncFromTransform(bool applyPose)
{
    if (m_Actor == nullptr || GetGameObjectPtr() == nullptr)
        return;
    Vector3f p;
    Quaternionf q;
    GetGameObject().QueryTransform()->GetWorldPositionAndRotation(p, q);
    const PxTransform t(ToKit(p), ToKit(q));
    if (m_IsKinematic)
    {
        PxTransform current;
        if (!m_Actor->getKinematicTarget(current))
            current = m_Actor->getGlobalPose();
        if (!SamePose(current, t) && m_InScene)
            m_Actor->setKinematicTarget(t);
        m_KinematicTargetFromTransform = true;
    }
    else if (m_InterpolationInfo != nullptr)
        m_InterpolationInfo->skip = 1;
    if (applyPose && !SamePose(m_Actor->getGlobalPose(), t))
        m_Actor->setGlobalPose(t, true);
}

void Rigidbody::UpdatePoseFromTransform()
{
    if (m_Actor == nullptr || GetGameObjectPtr() == nullptr)
        return;
    Vector3f p;
    Quaternionf q;
    GetGameObject().QueryTransform()->GetWorldPositionAndRotation(p, q);
    const PxTransform t(ToKit(p), ToKit(q));
    if (m_IsKinematic)
    {
        if (m_InScene)
            m_Actor->setKinematicTarget(t);
        m_KinematicTargetFromTransform = true;
    }
    m_Actor->setGlobalPose(t, true);
}

void Rigidbody::ApplyConstraints()
{
    if (m_Actor == nullptr || GetGameObjectPtr() == nullptr)
        return;
    Vector3f tp;
    Quaternionf tq;
    GetGameObject().QueryTransform()->GetWorldPositionAndRotation(tp, tq);
    const PxTransform c = m_Actor->getCMassLocalPose();
    const PxTransform g = m_Actor->getGlobalPose();
    const Vector3f cp = FromKit(c.p);
    const Vector3f fromTransform = tp + RotateVectorByQuat(tq, cp);
    const Vector3f current = FromKit(g.p) + RotateVectorByQuat(FromKit(g.q), cp);
    Vector3f centre = current;
    Vector3f v = GetVelocity();
    const int32_t bits[3] = {kFreezePositionX, kFreezePositionY, kFreezePositionZ};
    for (int axis = 0; axis < 3; ++axis)
        if (m_Constraints & bits[axis])
        {
            (&centre.x)[axis] = (&fromTransform.x)[axis];
            (&v.x)[axis] = 0.0f;
        }
    const bool kinematic = (m_Actor->getRigidBodyFlags() & PxRigidBodyFlag::eKINEMATIC) != 0;
    if (!kinematic)
        m_Actor->setLinearVelocity(ToKit(v), false);
    if (m_Constraints & kFreezeRotation)
    {
        const Quaternionf massFrame = FromKit(g.q) * FromKit(c.q);
        Vector3f w = RotateVectorByQuat(Conjugate(massFrame), GetAngularVelocity());
        PxVec3 inertia = m_Actor->getMassSpaceInertiaTensor();
        bool changed = false;
        const int32_t rotationBits[3] = {kFreezeRotationX, kFreezeRotationY, kFreezeRotationZ};
        for (int axis = 0; axis < 3; ++axis)
        {
            float& component = axis == 0 ? inertia.x : (axis == 1 ? inertia.y : inertia.z);
            if ((m_Constraints & rotationBits[axis]) && component > 0.0f)
            {
                component = 0.0f;
                (&w.x)[axis] = 0.0f;
                changed = true;
            }
        }
        if (changed)
        {
            m_Actor->setMassSpaceInertiaTensor(inertia);
            if (!kinematic)
                m_Actor->setAngularVelocity(ToKit(RotateVectorByQuat(massFrame, w)), true);
        }
    }
    PxTransform pose = g;
    pose.p = ToKit(centre - RotateVectorByQuat(FromKit(g.q), cp));
    m_Actor->setGlobalPose(pose, false);
}

// ------------------------------------------------------------ forces
void Rigidbody::AddForce(const Vector3f& force, int32_t mode)
{
    if (!m_InScene || m_Actor == nullptr || (force.x == 0 && force.y == 0 && force.z == 0) ||
        (m_Actor->getRigidBodyFlags() & PxRigidBodyFlag::eKINEMATIC))
        return;
    PxForceMode::Enum kit = KitForceMode(mode);
    Vector3f f = force;
    // Velocity change and acceleration scale with the stored mass.
    if (kit == PxForceMode::eVELOCITY_CHANGE)
    {
        kit = PxForceMode::eIMPULSE;
        f = f * m_Mass;
    }
    else if (kit == PxForceMode::eACCELERATION)
    {
        kit = PxForceMode::eFORCE;
        f = f * m_Mass;
    }
    m_Actor->addForce(ToKit(f), kit, true);
}

void Rigidbody::AddRelativeForce(const Vector3f& force, int32_t mode)
{
    if (!m_InScene || m_Actor == nullptr || (force.x == 0 && force.y == 0 && force.z == 0) ||
        (m_Actor->getRigidBodyFlags() & PxRigidBodyFlag::eKINEMATIC))
        return;
    if (PhysicsManager* manager = Manager())
        manager->AutoSyncTransforms();
    const Quaternionf rotation = FromKit(m_Actor->getGlobalPose().q);
    AddForce(RotateVectorByQuat(rotation, force), mode);
}

void Rigidbody::AddTorque(const Vector3f& torque, int32_t mode)
{
    if (!m_InScene || m_Actor == nullptr || (torque.x == 0 && torque.y == 0 && torque.z == 0) ||
        (m_Actor->getRigidBodyFlags() & PxRigidBodyFlag::eKINEMATIC))
        return;
    m_Actor->addTorque(ToKit(torque), KitForceMode(mode), true);
}

void Rigidbody::AddRelativeTorque(const Vector3f& torque, int32_t mode)
{
    if (!m_InScene || m_Actor == nullptr)
        return;
    if (PhysicsManager* manager = Manager())
        manager->AutoSyncTransforms();
    AddTorque(RotateVectorByQuat(FromKit(m_Actor->getGlobalPose().q), torque), mode);
}

namespace
{
void OnAnimatorMoveBuiltin(Brume::Component* receiver, int, MessageData& data)
{
    Rigidbody& body = *static_cast<Rigidbody*>(receiver);
    RootMotion* motion = static_cast<RootMotion*>(data.data);
    if (motion == nullptr || motion->handled || body.GetActor() == nullptr)
        return;
    if (body.GetIsKinematic())
    {
        if (PhysicsManager* manager = GetPhysicsManagerIfExists())
            manager->AutoSyncTransforms();
        Vector3f p;
        Quaternionf q;
        body.GetGlobalPose(p, q);
        body.SetPosition(p + motion->deltaPosition, true, false);
        body.SetRotation(motion->rotation, true, false);
    }
    else
    {
        Vector3f p;
        Quaternionf r;
        body.GetGlobalPose(p, r);
        TimeManager* time = GetTimeManagerPtr();
        const float inverseDelta = time != nullptr ? time->GetInvDeltaTime() : 0.0f;
        const Vector3f a = RotateVectorByQuat(Conjugate(r), motion->deltaPosition * inverseDelta);
        const Vector3f current = RotateVectorByQuat(Conjugate(r), body.GetVelocity());
        const float w = motion->gravityWeight;
        const Vector3f local(a.x, w * current.y + (1.0f - w) * a.y, a.z);
        if (body.GetUseGravity())
            if (PhysicsManager* manager = GetPhysicsManagerIfExists())
                body.AddForce(manager->GetGravity() * (w - 1.0f), kForceModeForce);
        body.SetVelocity(RotateVectorByQuat(r, local));
        body.MoveRotation(motion->rotation);
    }
    motion->handled = true;
}
} // namespace

// ------------------------------------------------------------ serialization
template<class TransferFunction>
void Rigidbody::Transfer(TransferFunction& transfer)
{
    Brume::Component::Transfer(transfer);
    transfer.SetVersion(2);
    TRANSFER(m_Mass);
    TRANSFER(m_Drag);
    TRANSFER(m_AngularDrag);
    TRANSFER(m_UseGravity);
    TRANSFER(m_IsKinematic);
    TRANSFER(m_Interpolate);
    transfer.Align();
    if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
    {
        if (transfer.IsStoredVersion(1))
        {
            bool freezeRotation = false;
            transfer.Transfer(freezeRotation, "m_FreezeRotation");
            m_Constraints = freezeRotation ? kFreezeRotation : 0;
        }
        else
            transfer.Transfer(m_Constraints, "m_Constraints", 0xC00001);
    }
    else
        transfer.Transfer(m_Constraints, "m_Constraints", 0xC00001);
    transfer.Transfer(m_CollisionDetection, "m_CollisionDetection", 0x800000);
}
IMPLEMENT_OBJECT_SERIALIZE(Rigidbody)
