// The kit over Bullet. Every actor is one btRigidBody holding a compound of
// its shapes, so the compound's child index is the shape's index in the
// actor's list and each child shape points back at its PxShape.

#include "platform/physicskit/PxPhysicsAPI.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace pxkit
{
struct PxShapeImpl
{
    PxGeometryType::Enum type = PxGeometryType::eINVALID;
    PxVec3 box;
    float radius = 0.0f;
    float halfHeight = 0.0f;
    PxTransform localPose;
    std::unique_ptr<btCollisionShape> shape;
};

struct PxActorImpl
{
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;
    std::vector<PxShape*> shapes;
};

struct PxSceneImpl
{
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    std::vector<PxRigidActor*> actors;
};

namespace
{
btVector3 ToBt(const PxVec3& v) { return btVector3(v.x, v.y, v.z); }
PxVec3 ToPx(const btVector3& v) { return PxVec3(v.x(), v.y(), v.z()); }
btTransform ToBt(const PxTransform& t) { return btTransform(btQuaternion(t.q.x, t.q.y, t.q.z, t.q.w), ToBt(t.p)); }
PxTransform ToPx(const btTransform& t)
{
    const btQuaternion q = t.getRotation();
    return PxTransform(ToPx(t.getOrigin()), PxQuat(q.x(), q.y(), q.z(), q.w()));
}
bool Finite(const PxVec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

std::unique_ptr<btCollisionShape> MakeShape(const PxShapeImpl& s)
{
    switch (s.type)
    {
    case PxGeometryType::eBOX:
        return std::make_unique<btBoxShape>(ToBt(s.box));
    case PxGeometryType::eSPHERE:
        return std::make_unique<btSphereShape>(s.radius);
    case PxGeometryType::eCAPSULE:
        return std::make_unique<btCapsuleShapeX>(s.radius, 2.0f * s.halfHeight);
    default:
        return nullptr;
    }
}

PxShape* ShapeOf(const btCollisionObjectWrapper* w)
{
    for (; w; w = w->m_parent)
        if (void* p = w->getCollisionShape()->getUserPointer())
            return static_cast<PxShape*>(p);
    return nullptr;
}

// Friction and bounce of a contact come from the two shapes' materials.
bool CombineMaterials(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                      const btCollisionObjectWrapper* w1, int, int)
{
    const PxShape* s0 = ShapeOf(w0);
    const PxShape* s1 = ShapeOf(w1);
    const PxMaterial* m0 = s0 ? s0->getMaterial() : nullptr;
    const PxMaterial* m1 = s1 ? s1->getMaterial() : nullptr;
    if (!m0 || !m1)
        return false;
    cp.m_combinedFriction = PxCombine(m0->getFrictionCombineMode(), m1->getFrictionCombineMode(),
                                      m0->getDynamicFriction(), m1->getDynamicFriction());
    cp.m_combinedRestitution = PxCombine(m0->getRestitutionCombineMode(), m1->getRestitutionCombineMode(),
                                         m0->getRestitution(), m1->getRestitution());
    return false;
}
} // namespace

struct PxKit
{
    static void Rebuild(PxRigidActor& actor)
    {
        PxActorImpl& a = *actor.m_Impl;
        auto compound = std::make_unique<btCompoundShape>(false, static_cast<int>(a.shapes.size()));
        for (PxShape* shape : a.shapes)
            compound->addChildShape(ToBt(shape->m_Impl->localPose), shape->m_Impl->shape.get());
        const bool inWorld = actor.m_Scene != nullptr;
        if (inWorld)
            actor.m_Scene->m_Impl->world.removeRigidBody(a.body.get());
        a.body->setCollisionShape(compound.get());
        a.compound = std::move(compound);
        if (inWorld)
            actor.m_Scene->m_Impl->world.addRigidBody(a.body.get());
    }

    static void SetGeometry(PxShape& shape, const PxGeometry& g)
    {
        PxShapeImpl& s = *shape.m_Impl;
        s.type = g.getType();
        switch (s.type)
        {
        case PxGeometryType::eBOX: s.box = static_cast<const PxBoxGeometry&>(g).halfExtents; break;
        case PxGeometryType::eSPHERE: s.radius = static_cast<const PxSphereGeometry&>(g).radius; break;
        case PxGeometryType::eCAPSULE:
            s.radius = static_cast<const PxCapsuleGeometry&>(g).radius;
            s.halfHeight = static_cast<const PxCapsuleGeometry&>(g).halfHeight;
            break;
        default: break;
        }
        s.shape = MakeShape(s);
        if (s.shape)
            s.shape->setUserPointer(&shape);
    }
};

// ------------------------------------------------------------ foundation
PxFoundation* PxCreateFoundation(PxAllocatorCallback& allocator, PxErrorCallback& errors)
{
    return new PxFoundation(allocator, errors);
}

void PxFoundation::release() { delete this; }

PxPhysics* PxCreatePhysics(PxFoundation& foundation)
{
    gContactAddedCallback = &CombineMaterials;
    return new PxPhysics(foundation);
}

void PxPhysics::release() { delete this; }

// ------------------------------------------------------------ materials
float PxCombine(PxCombineMode::Enum a, PxCombineMode::Enum b, float v0, float v1)
{
    switch (std::max(a, b))
    {
    case PxCombineMode::eMIN: return std::min(v0, v1);
    case PxCombineMode::eMULTIPLY: return v0 * v1;
    case PxCombineMode::eMAX: return std::max(v0, v1);
    default: return 0.5f * (v0 + v1);
    }
}

PxMaterial* PxPhysics::createMaterial(float staticFriction, float dynamicFriction, float restitution)
{
    auto* m = new PxMaterial();
    m->m_Physics = this;
    m->m_StaticFriction = staticFriction;
    m->m_DynamicFriction = dynamicFriction;
    m->m_Restitution = restitution;
    ++m_MaterialCount;
    return m;
}

void PxPhysics::releaseMaterial(PxMaterial* material)
{
    if (!material)
        return;
    --m_MaterialCount;
    delete material;
}

void PxMaterial::release() { m_Physics->releaseMaterial(this); }

// ------------------------------------------------------------ shapes
PxShape::~PxShape() { delete m_Impl; }

PxGeometryType::Enum PxShape::getGeometryType() const { return m_Impl->type; }

bool PxShape::getBoxGeometry(PxBoxGeometry& out) const
{
    if (m_Impl->type != PxGeometryType::eBOX)
        return false;
    out = PxBoxGeometry(m_Impl->box);
    return true;
}

bool PxShape::getSphereGeometry(PxSphereGeometry& out) const
{
    if (m_Impl->type != PxGeometryType::eSPHERE)
        return false;
    out = PxSphereGeometry(m_Impl->radius);
    return true;
}

bool PxShape::getCapsuleGeometry(PxCapsuleGeometry& out) const
{
    if (m_Impl->type != PxGeometryType::eCAPSULE)
        return false;
    out = PxCapsuleGeometry(m_Impl->radius, m_Impl->halfHeight);
    return true;
}

void PxShape::setGeometry(const PxGeometry& geometry)
{
    PxKit::SetGeometry(*this, geometry);
    PxKit::Rebuild(*m_Actor);
}

void PxShape::setLocalPose(const PxTransform& pose)
{
    m_Impl->localPose = pose;
    PxKit::Rebuild(*m_Actor);
}

PxTransform PxShape::getLocalPose() const { return m_Impl->localPose; }

void PxShape::setMaterials(PxMaterial* const* materials, uint16_t count)
{
    if (count > 0 && materials[0])
        m_Material = materials[0];
}

// ------------------------------------------------------------ actors
PxRigidActor::PxRigidActor(PxActorType::Enum type) : m_Type(type), m_Impl(new PxActorImpl())
{
    m_Impl->compound = std::make_unique<btCompoundShape>(false, 0);
    btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, m_Impl->compound.get());
    m_Impl->body = std::make_unique<btRigidBody>(info);
    m_Impl->body->setUserPointer(this);
    m_Impl->body->setCollisionFlags(m_Impl->body->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
}

PxRigidActor::~PxRigidActor()
{
    for (PxShape* shape : m_Impl->shapes)
        delete shape;
    delete m_Impl;
}

void PxRigidActor::release()
{
    if (m_Scene)
        m_Scene->removeActor(*this);
    delete this;
}

PxShape* PxRigidActor::createShape(const PxGeometry& geometry, PxMaterial& material, const PxTransform& localPose)
{
    auto* shape = new PxShape();
    shape->m_Impl = new PxShapeImpl();
    shape->m_Actor = this;
    shape->m_Material = &material;
    shape->m_Impl->localPose = localPose;
    PxKit::SetGeometry(*shape, geometry);
    if (!shape->m_Impl->shape)
    {
        delete shape;
        return nullptr;
    }
    m_Impl->shapes.push_back(shape);
    PxKit::Rebuild(*this);
    if (m_Type == PxActorType::eRIGID_DYNAMIC)
        static_cast<PxRigidDynamic*>(this)->ApplyMassProperties();
    return shape;
}

void PxRigidActor::detachShape(PxShape& shape)
{
    auto& shapes = m_Impl->shapes;
    auto it = std::find(shapes.begin(), shapes.end(), &shape);
    if (it == shapes.end())
        return;
    shapes.erase(it);
    PxKit::Rebuild(*this);
    delete &shape;
}

uint32_t PxRigidActor::getNbShapes() const { return static_cast<uint32_t>(m_Impl->shapes.size()); }

uint32_t PxRigidActor::getShapes(PxShape** buffer, uint32_t bufferSize, uint32_t startIndex) const
{
    uint32_t n = 0;
    for (size_t i = startIndex; i < m_Impl->shapes.size() && n < bufferSize; ++i)
        buffer[n++] = m_Impl->shapes[i];
    return n;
}

void PxRigidActor::setGlobalPose(const PxTransform& pose, bool autowake)
{
    btRigidBody& body = *m_Impl->body;
    body.setWorldTransform(ToBt(pose));
    body.setInterpolationWorldTransform(body.getWorldTransform());
    if (m_Scene)
        m_Scene->m_Impl->world.updateSingleAabb(&body);
    if (autowake && m_Type == PxActorType::eRIGID_DYNAMIC)
        body.activate();
}

PxTransform PxRigidActor::getGlobalPose() const { return ToPx(m_Impl->body->getWorldTransform()); }

// ------------------------------------------------------------ dynamic bodies
void PxRigidDynamic::ApplyMassProperties()
{
    btRigidBody& body = *m_Impl->body;
    const bool kinematic = (m_Flags & PxRigidBodyFlag::eKINEMATIC) != 0;
    const bool wasStatic = body.isStaticObject();
    if (kinematic)
    {
        body.setMassProps(0.0f, btVector3(0, 0, 0));
        body.setCollisionFlags(body.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        body.forceActivationState(DISABLE_DEACTIVATION);
    }
    else
    {
        // Bullet's zero inertia component is already a locked axis.
        body.setCollisionFlags(body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        body.setMassProps(m_Mass, ToBt(m_Inertia));
        if (body.getActivationState() == DISABLE_DEACTIVATION)
            body.forceActivationState(ACTIVE_TAG);
    }
    body.updateInertiaTensor();
    if (m_Scene && wasStatic != body.isStaticObject())
    {
        // The world keeps moving bodies in their own list, chosen when added.
        m_Scene->m_Impl->world.removeRigidBody(&body);
        m_Scene->m_Impl->world.addRigidBody(&body);
    }
}

void PxRigidDynamic::setMass(float mass)
{
    m_Mass = mass;
    ApplyMassProperties();
}

void PxRigidDynamic::setMassSpaceInertiaTensor(const PxVec3& inertia)
{
    m_Inertia = inertia;
    ApplyMassProperties();
}

void PxRigidDynamic::setLinearVelocity(const PxVec3& v, bool autowake)
{
    m_Impl->body->setLinearVelocity(ToBt(v));
    if (autowake)
        m_Impl->body->activate();
}

PxVec3 PxRigidDynamic::getLinearVelocity() const { return ToPx(m_Impl->body->getLinearVelocity()); }

void PxRigidDynamic::setAngularVelocity(const PxVec3& v, bool autowake)
{
    m_Impl->body->setAngularVelocity(ToBt(v));
    if (autowake)
        m_Impl->body->activate();
}

PxVec3 PxRigidDynamic::getAngularVelocity() const { return ToPx(m_Impl->body->getAngularVelocity()); }

void PxRigidDynamic::setLinearDamping(float d)
{
    m_Impl->body->setDamping(d, m_Impl->body->getAngularDamping());
}

void PxRigidDynamic::setAngularDamping(float d)
{
    m_Impl->body->setDamping(m_Impl->body->getLinearDamping(), d);
}

void PxRigidDynamic::addForce(const PxVec3& force, PxForceMode::Enum mode, bool autowake)
{
    btRigidBody& body = *m_Impl->body;
    if (body.isStaticOrKinematicObject())
        return;
    const btVector3 f = ToBt(force);
    switch (mode)
    {
    case PxForceMode::eFORCE: body.applyCentralForce(f); break;
    case PxForceMode::eIMPULSE: body.applyCentralImpulse(f); break;
    case PxForceMode::eVELOCITY_CHANGE: body.setLinearVelocity(body.getLinearVelocity() + f); break;
    case PxForceMode::eACCELERATION: body.applyCentralForce(f * m_Mass); break;
    }
    if (autowake)
        body.activate();
}

void PxRigidDynamic::addTorque(const PxVec3& torque, PxForceMode::Enum mode, bool autowake)
{
    btRigidBody& body = *m_Impl->body;
    if (body.isStaticOrKinematicObject())
        return;
    const btVector3 t = ToBt(torque);
    // Acceleration and velocity change act through the inertia tensor, so
    // locked axes stay locked.
    const btMatrix3x3 basis = body.getWorldTransform().getBasis();
    const btMatrix3x3 inertiaWorld = basis.scaled(ToBt(m_Inertia)) * basis.transpose();
    switch (mode)
    {
    case PxForceMode::eFORCE: body.applyTorque(t); break;
    case PxForceMode::eIMPULSE: body.applyTorqueImpulse(t); break;
    case PxForceMode::eVELOCITY_CHANGE: body.applyTorqueImpulse(inertiaWorld * t); break;
    case PxForceMode::eACCELERATION: body.applyTorque(inertiaWorld * t); break;
    }
    if (autowake)
        body.activate();
}

void PxRigidDynamic::setRigidBodyFlag(PxRigidBodyFlag::Enum flag, bool value)
{
    m_Flags = value ? (m_Flags | flag) : (m_Flags & ~flag);
    if (flag == PxRigidBodyFlag::eKINEMATIC)
    {
        m_HasTarget = false;
        ApplyMassProperties();
    }
    else if (flag == PxRigidBodyFlag::eENABLE_CCD)
    {
        // Swept-sphere CCD sized from the body's bounds.
        btRigidBody& body = *m_Impl->body;
        btVector3 center;
        btScalar radius = 0;
        body.getCollisionShape()->getBoundingSphere(center, radius);
        body.setCcdMotionThreshold(value ? radius * 0.5f : 0.0f);
        body.setCcdSweptSphereRadius(value ? radius * 0.2f : 0.0f);
    }
}

void PxRigidDynamic::setKinematicTarget(const PxTransform& target)
{
    if (!(m_Flags & PxRigidBodyFlag::eKINEMATIC))
        return;
    m_Target = target;
    m_HasTarget = true;
}

bool PxRigidDynamic::isSleeping() const
{
    const int state = m_Impl->body->getActivationState();
    return state == ISLAND_SLEEPING || state == DISABLE_SIMULATION;
}

void PxRigidDynamic::wakeUp() { m_Impl->body->activate(true); }

void PxRigidDynamic::putToSleep()
{
    btRigidBody& body = *m_Impl->body;
    if (body.isStaticOrKinematicObject())
        return;
    body.setLinearVelocity(btVector3(0, 0, 0));
    body.setAngularVelocity(btVector3(0, 0, 0));
    body.setActivationState(ISLAND_SLEEPING);
}

// ------------------------------------------------------------ scene
PxScene* PxPhysics::createScene(const PxSceneDesc& desc)
{
    auto* scene = new PxScene();
    scene->m_Impl = new PxSceneImpl();
    scene->setGravity(desc.gravity);
    return scene;
}

PxRigidStatic* PxPhysics::createRigidStatic(const PxTransform& pose)
{
    auto* actor = new PxRigidStatic();
    actor->setGlobalPose(pose);
    return actor;
}

PxRigidDynamic* PxPhysics::createRigidDynamic(const PxTransform& pose)
{
    auto* actor = new PxRigidDynamic();
    actor->ApplyMassProperties();
    actor->setGlobalPose(pose);
    return actor;
}

PxScene::~PxScene()
{
    for (PxRigidActor* actor : m_Impl->actors)
    {
        m_Impl->world.removeRigidBody(actor->m_Impl->body.get());
        actor->m_Scene = nullptr;
    }
    delete m_Impl;
}

void PxScene::release() { delete this; }

void PxScene::addActor(PxRigidActor& actor)
{
    if (actor.m_Scene)
        return;
    actor.m_Scene = this;
    m_Impl->actors.push_back(&actor);
    m_Impl->world.addRigidBody(actor.m_Impl->body.get());
}

void PxScene::removeActor(PxRigidActor& actor)
{
    if (actor.m_Scene != this)
        return;
    m_Impl->world.removeRigidBody(actor.m_Impl->body.get());
    auto& actors = m_Impl->actors;
    actors.erase(std::find(actors.begin(), actors.end(), &actor));
    actor.m_Scene = nullptr;
}

uint32_t PxScene::getNbActors() const { return static_cast<uint32_t>(m_Impl->actors.size()); }

void PxScene::setGravity(const PxVec3& g) { m_Impl->world.setGravity(ToBt(g)); }

PxVec3 PxScene::getGravity() const { return ToPx(m_Impl->world.getGravity()); }

void PxScene::simulate(float elapsedTime)
{
    if (!(elapsedTime > 0.0f) || !std::isfinite(elapsedTime))
        return;
    for (PxRigidActor* actor : m_Impl->actors)
    {
        if (actor->m_Type != PxActorType::eRIGID_DYNAMIC)
            continue;
        auto* dynamic = static_cast<PxRigidDynamic*>(actor);
        if (!dynamic->m_HasTarget)
            continue;
        // Bullet derives a kinematic body's velocity from its move this step.
        actor->m_Impl->body->setWorldTransform(ToBt(dynamic->m_Target));
        dynamic->m_HasTarget = false;
    }
    // No substeps: one step of exactly the given time.
    m_Impl->world.stepSimulation(elapsedTime, 0);
}

bool PxScene::fetchResults(bool) { return true; }

namespace
{
struct RayCallback : btCollisionWorld::ClosestRayResultCallback
{
    RayCallback(const btVector3& from, const btVector3& to, const PxQueryFilterData& f)
        : ClosestRayResultCallback(from, to), filter(f)
    {
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        const auto* actor = static_cast<const PxRigidActor*>(object->getUserPointer());
        const bool isStatic = actor->getType() == PxActorType::eRIGID_STATIC;
        return (filter.flags & (isStatic ? PxQueryFlag::eSTATIC : PxQueryFlag::eDYNAMIC)) != 0;
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override
    {
        const auto* actor = static_cast<PxRigidActor*>(result.m_collisionObject->getUserPointer());
        PxShape* shapeHit = nullptr;
        const int child = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : 0;
        PxShape* shapes[1];
        if (child >= 0 && actor->getShapes(shapes, 1, static_cast<uint32_t>(child)) == 1)
            shapeHit = shapes[0];
        if (!shapeHit || !(shapeHit->getFlags() & PxShapeFlag::eSCENE_QUERY_SHAPE))
            return m_closestHitFraction;
        if (filter.data.word0 != 0 && (filter.data.word0 & shapeHit->getQueryFilterData().word0) == 0)
            return m_closestHitFraction;
        shape = shapeHit;
        return ClosestRayResultCallback::addSingleResult(result, normalInWorldSpace);
    }

    PxQueryFilterData filter;
    PxShape* shape = nullptr;
};
} // namespace

bool PxScene::raycast(const PxVec3& origin, const PxVec3& unitDir, float distance, PxRaycastBuffer& hit,
                      const PxQueryFilterData& filter) const
{
    hit = PxRaycastBuffer();
    if (!Finite(origin) || !Finite(unitDir) || !std::isfinite(distance) || !(distance > 0.0f))
        return false;
    const btVector3 dir = ToBt(unitDir);
    if (!(dir.length2() > 0.0f))
        return false;
    const btVector3 from = ToBt(origin);
    const btVector3 to = from + dir * distance;
    RayCallback callback(from, to, filter);
    m_Impl->world.rayTest(from, to, callback);
    if (!callback.hasHit() || !callback.shape)
        return false;
    hit.hasBlock = true;
    hit.block.actor = callback.shape->getActor();
    hit.block.shape = callback.shape;
    hit.block.position = ToPx(callback.m_hitPointWorld);
    hit.block.normal = ToPx(callback.m_hitNormalWorld.normalized());
    hit.block.distance = callback.m_closestHitFraction * distance * dir.length();
    return true;
}
} // namespace pxkit
