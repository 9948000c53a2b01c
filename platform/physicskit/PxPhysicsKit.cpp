// The kit over Bullet. Every actor is one btRigidBody holding a compound of
// its shapes, so the compound's child index is the shape's index in the
// actor's list and each child shape points back at its PxShape.

#include "platform/physicskit/PxPhysicsAPI.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <LinearMath/btConvexHullComputer.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace pxkit
{
struct PxMeshImpl
{
    bool convex = false;
    std::vector<PxVec3> vertices;
    std::vector<uint32_t> triangles;
    std::vector<uint32_t> remap;
    std::unique_ptr<btTriangleIndexVertexArray> array;
    std::unique_ptr<btBvhTriangleMeshShape> bvh;
};

struct PxShapeImpl
{
    PxGeometryType::Enum type = PxGeometryType::eINVALID;
    PxVec3 box;
    float radius = 0.0f;
    float halfHeight = 0.0f;
    PxBaseMesh* mesh = nullptr; // one reference held while the shape uses it
    PxVec3 meshScale{1.0f, 1.0f, 1.0f};
    PxTransform localPose;
    std::unique_ptr<btCollisionShape> shape;
};

struct PxActorImpl
{
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;
    std::vector<PxShape*> shapes;
};

// Bullet's tree grows by insertion: colliders added one after another along a
// line nest into a chain that every ray walks (a stadium ring of boxes made a
// ray cost about four times what it does balanced). The first ray after
// proxies came or went rebuilds the tree balanced.
struct QueryBroadphase : btDbvtBroadphase
{
    bool reshaped = false;

    btBroadphaseProxy* createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType, void* userPtr,
                                   int collisionFilterGroup, int collisionFilterMask, btDispatcher* dispatcher) override
    {
        reshaped = true;
        return btDbvtBroadphase::createProxy(aabbMin, aabbMax, shapeType, userPtr, collisionFilterGroup,
                                             collisionFilterMask, dispatcher);
    }
    void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override
    {
        reshaped = true;
        btDbvtBroadphase::destroyProxy(proxy, dispatcher);
    }
    void PrepareQuery()
    {
        if (!reshaped)
            return;
        optimize();
        reshaped = false;
    }
};

struct PxSceneImpl
{
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    QueryBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    std::vector<PxRigidActor*> actors;
    PxSimulationFilterShader filterShader = nullptr;
    PxCpuDispatcher* cpuDispatcher = nullptr;

    // The step as a task: runs it, then hands the completion task on.
    struct StepTask : PxBaseTask
    {
        PxScene* scene = nullptr;
        PxCpuDispatcher* cpu = nullptr;
        float elapsed = 0.0f;
        PxBaseTask* completion = nullptr;
        void run() override;
        void release() override
        {
            PxBaseTask* next = completion;
            completion = nullptr;
            if (next != nullptr)
                cpu->submitTask(*next);
        }
        const char* getName() const override { return "Simulate"; }
    } stepTask;

    // Pair state across steps, keyed by the two shapes (first the lower address).
    struct PairKeyHash
    {
        size_t operator()(const std::pair<PxShape*, PxShape*>& k) const
        {
            return std::hash<const void*>()(k.first) * 31u ^ std::hash<const void*>()(k.second);
        }
    };
    using PairKey = std::pair<PxShape*, PxShape*>;
    // Pair flags the filter gave this step's and earlier touching pairs.
    std::unordered_map<PairKey, PxPairFlags, PairKeyHash> pairFlags;
    // Touching pairs of the last step, in report order.
    std::vector<PairKey> touching;
    // Trigger candidates of this step (trigger shape, other shape) and the
    // pairs overlapping after the last step.
    std::unordered_map<PairKey, PxPairFlags, PairKeyHash> triggerCandidates;
    std::vector<PairKey> triggerOverlaps;

    // Events recorded by the step, delivered by fetchResults.
    struct ContactEvent
    {
        PxContactPairHeader header;
        PxContactPair pair;
        size_t firstPoint = 0;
    };
    std::vector<ContactEvent> contactEvents;
    std::vector<PxContactPairPoint> contactPoints;
    std::vector<PxTriggerPair> triggerEvents;

    // Forgets every pair that names the shape (it is going away).
    void ForgetShape(PxShape* shape)
    {
        auto names = [shape](const PairKey& k) { return k.first == shape || k.second == shape; };
        touching.erase(std::remove_if(touching.begin(), touching.end(), names), touching.end());
        triggerOverlaps.erase(std::remove_if(triggerOverlaps.begin(), triggerOverlaps.end(), names),
                              triggerOverlaps.end());
        for (auto it = pairFlags.begin(); it != pairFlags.end();)
            it = names(it->first) ? pairFlags.erase(it) : std::next(it);
        for (auto it = triggerCandidates.begin(); it != triggerCandidates.end();)
            it = names(it->first) ? triggerCandidates.erase(it) : std::next(it);
    }
};

namespace
{
std::atomic<uint32_t> g_ShapeCount{0};
// The scene whose step is running (the pair callback has no context of its own).
thread_local PxSceneImpl* t_SteppingScene = nullptr;

btVector3 ToBt(const PxVec3& v) { return btVector3(v.x, v.y, v.z); }
PxVec3 ToPx(const btVector3& v) { return PxVec3(v.x(), v.y(), v.z()); }
btTransform ToBt(const PxTransform& t) { return btTransform(btQuaternion(t.q.x, t.q.y, t.q.z, t.q.w), ToBt(t.p)); }
PxTransform ToPx(const btTransform& t)
{
    const btQuaternion q = t.getRotation();
    return PxTransform(ToPx(t.getOrigin()), PxQuat(q.x(), q.y(), q.z(), q.w()));
}
bool Finite(const PxVec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
PxVec3 Add(const PxVec3& a, const PxVec3& b) { return PxVec3(a.x + b.x, a.y + b.y, a.z + b.z); }

btBvhTriangleMeshShape* PxKitMeshBvh(const PxBaseMesh& mesh);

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
    case PxGeometryType::eTRIANGLEMESH:
        return std::make_unique<btScaledBvhTriangleMeshShape>(PxKitMeshBvh(*s.mesh), ToBt(s.meshScale));
    case PxGeometryType::eCONVEXMESH:
    {
        const PxBaseMesh& mesh = *s.mesh;
        auto hull = std::make_unique<btConvexHullShape>(&mesh.getVertices()->x, static_cast<int>(mesh.getNbVertices()),
                                                        static_cast<int>(sizeof(PxVec3)));
        hull->setLocalScaling(ToBt(s.meshScale));
        return hull;
    }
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
    // Bullet's body frame is the centre-of-mass frame.
    static btTransform CMass(const PxRigidActor& actor)
    {
        if (actor.m_Type != PxActorType::eRIGID_DYNAMIC)
            return btTransform::getIdentity();
        return ToBt(static_cast<const PxRigidDynamic&>(actor).m_CMass);
    }
    static PxShape* ChildShape(const btCollisionObject* object, int child)
    {
        const auto* actor = static_cast<const PxRigidActor*>(object->getUserPointer());
        if (!actor || actor->m_Impl->shapes.empty())
            return nullptr;
        // A mesh child reports its triangle in place of the child index.
        if (actor->m_Impl->shapes.size() == 1)
            return actor->m_Impl->shapes[0];
        if (child < 0 || static_cast<size_t>(child) >= actor->m_Impl->shapes.size())
            return nullptr;
        return actor->m_Impl->shapes[static_cast<size_t>(child)];
    }
    static btTransform ShapeWorld(const PxShape& shape)
    {
        const PxRigidActor& actor = *shape.m_Actor;
        return actor.m_Impl->body->getWorldTransform() * CMass(actor).inverse() * ToBt(shape.m_Impl->localPose);
    }
    static btCollisionShape* BtShape(const PxShape& shape) { return shape.m_Impl->shape.get(); }
    static const PxShapeImpl* ShapeImpl(const PxShape& shape) { return shape.m_Impl; }
    static const btRigidBody* Body(const PxRigidActor& actor) { return actor.m_Impl->body.get(); }
    static const PxMeshImpl* MeshImpl(const PxBaseMesh& mesh) { return mesh.m_Impl; }
    static void ForgetShape(PxShape& shape)
    {
        if (shape.m_Actor && shape.m_Actor->m_Scene)
            shape.m_Actor->m_Scene->m_Impl->ForgetShape(&shape);
    }

    static bool FilterChildPair(const btCollisionShape* child0, const btCollisionShape* child1);
    static bool FilterShapes(PxShape* s0, PxShape* s1);
    static void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info);
    static void RecordEvents(PxScene& scene);
    static void Step(PxScene& scene, float elapsedTime);
    static bool ShapesOverlap(const PxSceneImpl& scene, const PxShape& a, const PxShape& b);

    static bool IsIdentity(const btTransform& t)
    {
        const btMatrix3x3& b = t.getBasis();
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                if (std::fabs(b[r][c] - (r == c ? 1.0f : 0.0f)) > 1e-6f)
                    return false;
        return t.getOrigin().length2() <= 1e-12f;
    }

    static void Rebuild(PxRigidActor& actor)
    {
        PxActorImpl& a = *actor.m_Impl;
        auto compound = std::make_unique<btCompoundShape>(false, static_cast<int>(a.shapes.size()));
        const btTransform toMass = CMass(actor).inverse();
        for (PxShape* shape : a.shapes)
            compound->addChildShape(toMass * ToBt(shape->m_Impl->localPose), shape->m_Impl->shape.get());
        const bool inWorld = actor.m_Scene != nullptr;
        if (inWorld)
            actor.m_Scene->m_Impl->world.removeRigidBody(a.body.get());
        // One shape at the body frame goes in without the compound: Bullet
        // collides it directly, which is much cheaper (filtered in the near
        // callback instead of the child-pair callback).
        const bool single = a.shapes.size() == 1 && a.shapes[0]->m_Impl->shape &&
                            IsIdentity(toMass * ToBt(a.shapes[0]->m_Impl->localPose));
        a.body->setCollisionShape(single ? a.shapes[0]->m_Impl->shape.get() : compound.get());
        a.compound = std::move(compound);
        if (inWorld)
            actor.m_Scene->m_Impl->world.addRigidBody(a.body.get());
    }

    static void ReleaseShapeMesh(PxShapeImpl& s)
    {
        if (s.mesh != nullptr)
            s.mesh->release();
        s.mesh = nullptr;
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
        case PxGeometryType::eTRIANGLEMESH:
        case PxGeometryType::eCONVEXMESH:
        {
            PxBaseMesh* mesh = s.type == PxGeometryType::eTRIANGLEMESH
                                   ? static_cast<PxBaseMesh*>(static_cast<const PxTriangleMeshGeometry&>(g).triangleMesh)
                                   : static_cast<PxBaseMesh*>(static_cast<const PxConvexMeshGeometry&>(g).convexMesh);
            const PxMeshScale& scale = s.type == PxGeometryType::eTRIANGLEMESH
                                           ? static_cast<const PxTriangleMeshGeometry&>(g).scale
                                           : static_cast<const PxConvexMeshGeometry&>(g).scale;
            if (mesh != nullptr)
                mesh->acquireReference();
            // The shape built below may still point at the old mesh's tree.
            std::unique_ptr<btCollisionShape> old = std::move(s.shape);
            ReleaseShapeMesh(s);
            s.mesh = mesh;
            s.meshScale = scale.scale;
            if (mesh == nullptr || mesh->m_Impl->convex != (s.type == PxGeometryType::eCONVEXMESH))
            {
                ReleaseShapeMesh(s);
                s.type = PxGeometryType::eINVALID;
            }
            break;
        }
        default: break;
        }
        if (s.type != PxGeometryType::eTRIANGLEMESH && s.type != PxGeometryType::eCONVEXMESH)
            ReleaseShapeMesh(s);
        s.shape = MakeShape(s);
        if (s.shape)
            s.shape->setUserPointer(&shape);
    }
};

// ------------------------------------------------------------ foundation
namespace
{
PxFoundation* g_Foundation = nullptr;

void ReportError(PxErrorCode::Enum code, const char* message)
{
    if (g_Foundation != nullptr)
        g_Foundation->getErrorCallback().reportError(code, message, __FILE__, __LINE__);
}
} // namespace

PxFoundation* PxCreateFoundation(PxAllocatorCallback& allocator, PxErrorCallback& errors)
{
    g_Foundation = new PxFoundation(allocator, errors);
    return g_Foundation;
}

void PxFoundation::release()
{
    if (g_Foundation == this)
        g_Foundation = nullptr;
    delete this;
}

PxPhysics* PxCreatePhysics(PxFoundation& foundation)
{
    gContactAddedCallback = &CombineMaterials;
    gCompoundChildShapePairCallback = &PxKit::FilterChildPair;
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
PxShape::~PxShape()
{
    --g_ShapeCount;
    m_Impl->shape.reset();
    PxKit::ReleaseShapeMesh(*m_Impl);
    delete m_Impl;
}

bool PxShape::getTriangleMeshGeometry(PxTriangleMeshGeometry& out) const
{
    if (m_Impl->type != PxGeometryType::eTRIANGLEMESH)
        return false;
    out = PxTriangleMeshGeometry(static_cast<PxTriangleMesh*>(m_Impl->mesh), PxMeshScale(m_Impl->meshScale));
    return true;
}

bool PxShape::getConvexMeshGeometry(PxConvexMeshGeometry& out) const
{
    if (m_Impl->type != PxGeometryType::eCONVEXMESH)
        return false;
    out = PxConvexMeshGeometry(static_cast<PxConvexMesh*>(m_Impl->mesh), PxMeshScale(m_Impl->meshScale));
    return true;
}

uint32_t PxPhysics::getNbShapes() const { return g_ShapeCount.load(); }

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
    {
        PxKit::ForgetShape(*shape);
        delete shape;
    }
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
    ++g_ShapeCount;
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
    PxKit::ForgetShape(shape);
    PxKit::Rebuild(*this);
    if (m_Type == PxActorType::eRIGID_DYNAMIC)
        static_cast<PxRigidDynamic*>(this)->ApplyMassProperties();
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
    body.setWorldTransform(ToBt(pose) * PxKit::CMass(*this));
    body.setInterpolationWorldTransform(body.getWorldTransform());
    if (m_Scene)
        m_Scene->m_Impl->world.updateSingleAabb(&body);
    if (autowake && m_Type == PxActorType::eRIGID_DYNAMIC)
        body.activate();
}

PxTransform PxRigidActor::getGlobalPose() const
{
    return ToPx(m_Impl->body->getWorldTransform() * PxKit::CMass(*this).inverse());
}

void PxRigidActor::setActorFlag(PxActorFlag::Enum flag, bool value)
{
    m_ActorFlags = value ? (m_ActorFlags | flag) : (m_ActorFlags & ~flag);
    if (flag != PxActorFlag::eDISABLE_GRAVITY)
        return;
    btRigidBody& body = *m_Impl->body;
    if (value)
    {
        body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(btVector3(0, 0, 0));
    }
    else
    {
        body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        if (m_Scene)
            body.setGravity(m_Scene->m_Impl->world.getGravity());
    }
}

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
    scene->m_Impl->filterShader = desc.filterShader;
    scene->m_Impl->dispatcher.setNearCallback(&PxKit::NearCallback);
    scene->m_Impl->cpuDispatcher = desc.cpuDispatcher;
    scene->m_Impl->stepTask.scene = scene;
    scene->m_Impl->stepTask.cpu = desc.cpuDispatcher;
    scene->m_Callback = desc.simulationEventCallback;
    scene->m_Flags = desc.flags;
    scene->m_BroadPhase = desc.broadPhaseType;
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

void PxScene::removeActor(PxRigidActor& actor, bool)
{
    if (actor.m_Scene != this)
        return;
    for (PxShape* shape : actor.m_Impl->shapes)
        m_Impl->ForgetShape(shape);
    m_Impl->world.removeRigidBody(actor.m_Impl->body.get());
    auto& actors = m_Impl->actors;
    actors.erase(std::find(actors.begin(), actors.end(), &actor));
    actor.m_Scene = nullptr;
}

uint32_t PxScene::getNbActors() const { return static_cast<uint32_t>(m_Impl->actors.size()); }

void PxScene::setGravity(const PxVec3& g) { m_Impl->world.setGravity(ToBt(g)); }

PxVec3 PxScene::getGravity() const { return ToPx(m_Impl->world.getGravity()); }

void PxScene::simulate(float elapsedTime, PxBaseTask* completionTask)
{
    if (!(elapsedTime > 0.0f) || !std::isfinite(elapsedTime))
    {
        // Nothing to step, but whoever waits for the completion is released.
        if (completionTask != nullptr)
        {
            completionTask->run();
            completionTask->release();
        }
        return;
    }
    if (m_Impl->cpuDispatcher != nullptr)
    {
        m_Impl->stepTask.elapsed = elapsedTime;
        m_Impl->stepTask.completion = completionTask;
        m_Impl->cpuDispatcher->submitTask(m_Impl->stepTask);
        return;
    }
    PxKit::Step(*this, elapsedTime);
    if (completionTask != nullptr)
    {
        completionTask->run();
        completionTask->release();
    }
}

void PxSceneImpl::StepTask::run()
{
    PxKit::Step(*scene, elapsed);
}

void PxKit::Step(PxScene& scene, float elapsedTime)
{
    PxSceneImpl* m_Impl = scene.m_Impl;
    for (PxRigidActor* actor : m_Impl->actors)
    {
        if (actor->m_Type != PxActorType::eRIGID_DYNAMIC)
            continue;
        auto* dynamic = static_cast<PxRigidDynamic*>(actor);
        if (!dynamic->m_HasTarget)
            continue;
        // Bullet derives a kinematic body's velocity from its move this step.
        actor->m_Impl->body->setWorldTransform(ToBt(dynamic->m_Target) * PxKit::CMass(*actor));
        dynamic->m_HasTarget = false;
    }
    // No substeps: one step of exactly the given time.
    t_SteppingScene = m_Impl;
    m_Impl->world.stepSimulation(elapsedTime, 0);
    t_SteppingScene = nullptr;
    PxKit::RecordEvents(scene);
}

// ------------------------------------------------------------ dynamic body extras
void PxRigidDynamic::setCMassLocalPose(const PxTransform& pose)
{
    // Keep the actor where it is while its body frame moves.
    const PxTransform global = getGlobalPose();
    m_CMass = pose;
    PxKit::Rebuild(*this);
    btRigidBody& body = *m_Impl->body;
    body.setWorldTransform(ToBt(global) * ToBt(m_CMass));
    body.setInterpolationWorldTransform(body.getWorldTransform());
}

void PxRigidDynamic::setSleepThreshold(float threshold)
{
    m_SleepThreshold = threshold;
    // The threshold is kinetic energy per unit mass; Bullet wants speeds.
    const float speed = std::sqrt(2.0f * std::max(threshold, 0.0f));
    m_Impl->body->setSleepingThresholds(speed, speed);
}

void PxRigidDynamic::setSolverIterationCounts(uint32_t position, uint32_t velocity)
{
    m_PositionIterations = position;
    m_VelocityIterations = velocity;
}

void PxRigidDynamic::getSolverIterationCounts(uint32_t& position, uint32_t& velocity) const
{
    position = m_PositionIterations;
    velocity = m_VelocityIterations;
}

bool PxRigidDynamic::getKinematicTarget(PxTransform& target) const
{
    if (!m_HasTarget)
        return false;
    target = m_Target;
    return true;
}

namespace
{
float Volume(const PxShapeImpl& s)
{
    switch (s.type)
    {
    case PxGeometryType::eBOX: return 8.0f * s.box.x * s.box.y * s.box.z;
    case PxGeometryType::eSPHERE: return 4.18879f * s.radius * s.radius * s.radius;
    case PxGeometryType::eCAPSULE:
        return 4.18879f * s.radius * s.radius * s.radius + 3.14159265f * s.radius * s.radius * 2.0f * s.halfHeight;
    default: return 0.0f;
    }
}
} // namespace

bool PxRigidBodyExt::setMassAndUpdateInertia(PxRigidDynamic& body, float mass, const PxVec3* massLocalPose)
{
    const uint32_t total = body.getNbShapes();
    std::vector<PxShape*> all(total);
    body.getShapes(all.data(), total);
    // Uniform density over the simulation shapes.
    float volume = 0.0f;
    btVector3 centre(0, 0, 0);
    for (PxShape* s : all)
    {
        if (!(s->getFlags() & PxShapeFlag::eSIMULATION_SHAPE))
            continue;
        const float v = Volume(*PxKit::ShapeImpl(*s));
        volume += v;
        centre += ToBt(s->getLocalPose().p) * v;
    }
    if (!(volume > 0.0f))
        return false;
    centre /= volume;
    if (massLocalPose)
        centre = ToBt(*massLocalPose);
    btVector3 inertia(0, 0, 0);
    for (PxShape* s : all)
    {
        if (!(s->getFlags() & PxShapeFlag::eSIMULATION_SHAPE))
            continue;
        const PxShapeImpl& impl = *PxKit::ShapeImpl(*s);
        const float m = mass * Volume(impl) / volume;
        btVector3 local(0, 0, 0);
        impl.shape->calculateLocalInertia(m, local);
        // Rotated into the actor frame (diagonal part), then moved to the centre.
        const btMatrix3x3 basis = ToBt(impl.localPose).getBasis();
        const btMatrix3x3 world = basis.scaled(local) * basis.transpose();
        const btVector3 d = ToBt(impl.localPose.p) - centre;
        inertia += btVector3(world[0][0] + m * (d.y() * d.y() + d.z() * d.z()),
                             world[1][1] + m * (d.x() * d.x() + d.z() * d.z()),
                             world[2][2] + m * (d.x() * d.x() + d.y() * d.y()));
    }
    body.setMass(mass);
    PxTransform pose = body.getCMassLocalPose();
    pose.p = ToPx(centre);
    pose.q = PxQuat();
    body.setCMassLocalPose(pose);
    body.setMassSpaceInertiaTensor(ToPx(inertia));
    return true;
}

void PxRigidBodyExt::addForceAtPos(PxRigidDynamic& body, const PxVec3& force, const PxVec3& pos, PxForceMode::Enum mode,
                                   bool wakeup)
{
    const btTransform t = ToBt(body.getGlobalPose());
    const btVector3 centre = t * ToBt(body.getCMassLocalPose().p);
    body.addForce(force, mode, wakeup);
    body.addTorque(ToPx((ToBt(pos) - centre).cross(ToBt(force))), mode, wakeup);
}

void PxRigidBodyExt::addLocalForceAtLocalPos(PxRigidDynamic& body, const PxVec3& force, const PxVec3& pos,
                                             PxForceMode::Enum mode, bool wakeup)
{
    const PxTransform pose = body.getGlobalPose();
    const btTransform t = ToBt(pose);
    const btVector3 worldForce = t.getBasis() * ToBt(force);
    const btVector3 worldPos = t * ToBt(pos);
    const btVector3 centre = t * ToBt(body.getCMassLocalPose().p);
    body.addForce(ToPx(worldForce), mode, wakeup);
    body.addTorque(ToPx((worldPos - centre).cross(worldForce)), mode, wakeup);
}

// ------------------------------------------------------------ pair filtering and events
bool PxKit::FilterChildPair(const btCollisionShape* child0, const btCollisionShape* child1)
{
    return FilterShapes(static_cast<PxShape*>(child0->getUserPointer()), static_cast<PxShape*>(child1->getUserPointer()));
}

void PxKit::NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info)
{
    const auto* o0 = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    const auto* o1 = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    // Compounds filter their children in the child-pair callback.
    if (!o0->getCollisionShape()->isCompound() && !o1->getCollisionShape()->isCompound() &&
        !FilterShapes(static_cast<PxShape*>(o0->getCollisionShape()->getUserPointer()),
                      static_cast<PxShape*>(o1->getCollisionShape()->getUserPointer())))
        return;
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

bool PxKit::FilterShapes(PxShape* s0, PxShape* s1)
{
    PxSceneImpl* scene = t_SteppingScene;
    if (!scene || !s0 || !s1)
        return true;
    const bool trigger0 = (s0->m_Flags & PxShapeFlag::eTRIGGER_SHAPE) != 0;
    const bool trigger1 = (s1->m_Flags & PxShapeFlag::eTRIGGER_SHAPE) != 0;
    if (trigger0 && trigger1)
        return false;
    if (!trigger0 && !trigger1 &&
        (!(s0->m_Flags & PxShapeFlag::eSIMULATION_SHAPE) || !(s1->m_Flags & PxShapeFlag::eSIMULATION_SHAPE)))
        return false;
    const auto attributes = [](const PxShape* s) {
        return ((s->m_Flags & PxShapeFlag::eTRIGGER_SHAPE) ? 1u : 0u) |
               (s->m_Actor->m_Type == PxActorType::eRIGID_DYNAMIC ? 2u : 0u);
    };
    PxPairFlags flags = trigger0 || trigger1 ? PxPairFlags(PxPairFlag::eTRIGGER_DEFAULT)
                                             : PxPairFlags(PxPairFlag::eCONTACT_DEFAULT);
    if (scene->filterShader)
    {
        flags = 0;
        const PxFilterFlags result =
            scene->filterShader(attributes(s0), s0->m_SimulationFilter, attributes(s1), s1->m_SimulationFilter, flags);
        if (result & (PxFilterFlag::eKILL | PxFilterFlag::eSUPPRESS))
            return false;
    }
    if (trigger0 || trigger1)
    {
        const PxSceneImpl::PairKey key = trigger0 ? PxSceneImpl::PairKey(s0, s1) : PxSceneImpl::PairKey(s1, s0);
        scene->triggerCandidates[key] = flags;
        return false;
    }
    // Only pairs that report anything are tracked across steps.
    constexpr PxPairFlags kNotify =
        PxPairFlag::eNOTIFY_TOUCH_FOUND | PxPairFlag::eNOTIFY_TOUCH_PERSISTS | PxPairFlag::eNOTIFY_TOUCH_LOST;
    const PxSceneImpl::PairKey key = s0 < s1 ? PxSceneImpl::PairKey(s0, s1) : PxSceneImpl::PairKey(s1, s0);
    if (flags & kNotify)
        scene->pairFlags[key] = flags;
    else if (!scene->pairFlags.empty())
        scene->pairFlags.erase(key);
    return (flags & PxPairFlag::eSOLVE_CONTACT) != 0;
}

namespace
{
struct OverlapResult : btCollisionWorld::ContactResultCallback
{
    bool overlapping = false;
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper*, int, int) override
    {
        if (cp.getDistance() <= 0.0f)
            overlapping = true;
        return 0;
    }
};

bool ObjectsOverlap(const btCollisionWorld& world, btCollisionShape* shapeA, const btTransform& poseA,
                    btCollisionShape* shapeB, const btTransform& poseB)
{
    btCollisionObject a;
    a.setCollisionShape(shapeA);
    a.setWorldTransform(poseA);
    btCollisionObject b;
    b.setCollisionShape(shapeB);
    b.setWorldTransform(poseB);
    OverlapResult result;
    const_cast<btCollisionWorld&>(world).contactPairTest(&a, &b, result);
    return result.overlapping;
}

bool Resting(const PxRigidActor& actor)
{
    const btRigidBody& body = *PxKit::Body(actor);
    return body.isStaticObject() || !body.isActive();
}
} // namespace

bool PxKit::ShapesOverlap(const PxSceneImpl& scene, const PxShape& a, const PxShape& b)
{
    return ObjectsOverlap(scene.world, BtShape(a), ShapeWorld(a), BtShape(b), ShapeWorld(b));
}

void PxKit::RecordEvents(PxScene& px)
{
    PxSceneImpl& scene = *px.m_Impl;
    scene.contactEvents.clear();
    scene.contactPoints.clear();
    scene.triggerEvents.clear();

    // Contacts: the reporting shape pairs touching now, from the manifolds.
    std::vector<PxSceneImpl::PairKey> now;
    const bool trackContacts = !scene.pairFlags.empty() || !scene.touching.empty();
    std::unordered_set<PxSceneImpl::PairKey, PxSceneImpl::PairKeyHash> nowSet;
    std::unordered_set<PxSceneImpl::PairKey, PxSceneImpl::PairKeyHash> before(scene.touching.begin(),
                                                                              scene.touching.end());
    btDispatcher& dispatcher = scene.dispatcher;
    const int manifolds = trackContacts ? dispatcher.getNumManifolds() : 0;
    for (int i = 0; i < manifolds; ++i)
    {
        btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        if (m->getNumContacts() == 0)
            continue;
        const btManifoldPoint& first = m->getContactPoint(0);
        PxShape* s0 = ChildShape(m->getBody0(), first.m_index0);
        PxShape* s1 = ChildShape(m->getBody1(), first.m_index1);
        if (!s0 || !s1)
            continue;
        const PxSceneImpl::PairKey key = s0 < s1 ? PxSceneImpl::PairKey(s0, s1) : PxSceneImpl::PairKey(s1, s0);
        auto flagsIt = scene.pairFlags.find(key);
        if (flagsIt == scene.pairFlags.end())
            continue; // reports nothing
        if (!nowSet.insert(key).second)
            continue;
        now.push_back(key);
        const PxPairFlags flags = flagsIt->second;
        const PxPairFlags event =
            before.count(key) ? PxPairFlags(PxPairFlag::eNOTIFY_TOUCH_PERSISTS) : PxPairFlags(PxPairFlag::eNOTIFY_TOUCH_FOUND);
        if (!(flags & event))
            continue;
        PxSceneImpl::ContactEvent e;
        e.header.actors[0] = s0->m_Actor;
        e.header.actors[1] = s1->m_Actor;
        e.pair.shapes[0] = s0;
        e.pair.shapes[1] = s1;
        e.pair.events = event;
        e.firstPoint = scene.contactPoints.size();
        if (flags & PxPairFlag::eNOTIFY_CONTACT_POINTS)
        {
            e.pair.flags |= PxContactPairFlag::eINTERNAL_HAS_IMPULSES;
            for (int c = 0; c < m->getNumContacts(); ++c)
            {
                const btManifoldPoint& cp = m->getContactPoint(c);
                PxContactPairPoint point;
                point.position = ToPx(cp.getPositionWorldOnB());
                point.normal = ToPx(cp.m_normalWorldOnB);
                point.separation = cp.getDistance();
                point.impulse = ToPx(cp.m_normalWorldOnB * cp.getAppliedImpulse());
                scene.contactPoints.push_back(point);
            }
            e.pair.contactCount = static_cast<uint16_t>(scene.contactPoints.size() - e.firstPoint);
        }
        scene.contactEvents.push_back(e);
    }
    for (const PxSceneImpl::PairKey& key : scene.touching)
    {
        if (nowSet.count(key))
            continue;
        auto flagsIt = scene.pairFlags.find(key);
        if (flagsIt != scene.pairFlags.end())
        {
            if (flagsIt->second & PxPairFlag::eNOTIFY_TOUCH_LOST)
            {
                PxSceneImpl::ContactEvent e;
                e.header.actors[0] = key.first->m_Actor;
                e.header.actors[1] = key.second->m_Actor;
                e.pair.shapes[0] = key.first;
                e.pair.shapes[1] = key.second;
                e.pair.events = PxPairFlag::eNOTIFY_TOUCH_LOST;
                e.firstPoint = scene.contactPoints.size();
                scene.contactEvents.push_back(e);
            }
            scene.pairFlags.erase(flagsIt);
        }
    }
    scene.touching.swap(now);

    // Triggers: candidates of this step and last step's overlaps, tested exactly.
    std::vector<PxSceneImpl::PairKey> overlaps;
    std::unordered_set<PxSceneImpl::PairKey, PxSceneImpl::PairKeyHash> wasOverlapping(scene.triggerOverlaps.begin(),
                                                                                     scene.triggerOverlaps.end());
    std::vector<PxSceneImpl::PairKey> candidates;
    for (const auto& entry : scene.triggerCandidates)
        candidates.push_back(entry.first);
    // Report order must not depend on hashing.
    std::sort(candidates.begin(), candidates.end(), [](const PxSceneImpl::PairKey& a, const PxSceneImpl::PairKey& b) {
        return std::make_pair(a.first->m_Actor->m_Impl->body.get(), a.second->m_Actor->m_Impl->body.get()) <
               std::make_pair(b.first->m_Actor->m_Impl->body.get(), b.second->m_Actor->m_Impl->body.get());
    });
    std::unordered_set<PxSceneImpl::PairKey, PxSceneImpl::PairKeyHash> tested;
    for (const PxSceneImpl::PairKey& key : candidates)
    {
        tested.insert(key);
        if (!ShapesOverlap(scene, *key.first, *key.second))
            continue;
        overlaps.push_back(key);
        const PxPairFlags flags = scene.triggerCandidates[key];
        if (!wasOverlapping.count(key) && (flags & PxPairFlag::eNOTIFY_TOUCH_FOUND))
        {
            PxTriggerPair pair;
            pair.triggerShape = key.first;
            pair.triggerActor = key.first->m_Actor;
            pair.otherShape = key.second;
            pair.otherActor = key.second->m_Actor;
            pair.status = PxPairFlag::eNOTIFY_TOUCH_FOUND;
            scene.triggerEvents.push_back(pair);
        }
    }
    const size_t overlappingCandidates = overlaps.size();
    for (const PxSceneImpl::PairKey& key : scene.triggerOverlaps)
    {
        if (std::find(overlaps.begin(), overlaps.begin() + overlappingCandidates, key) !=
            overlaps.begin() + overlappingCandidates)
            continue;
        // Pairs whose bodies rest are not visited by the step: still overlapping.
        if (!tested.count(key) && ((Resting(*key.first->m_Actor) && Resting(*key.second->m_Actor)) ||
                                   ShapesOverlap(scene, *key.first, *key.second)))
        {
            overlaps.push_back(key);
            continue;
        }
        PxTriggerPair pair;
        pair.triggerShape = key.first;
        pair.triggerActor = key.first->m_Actor;
        pair.otherShape = key.second;
        pair.otherActor = key.second->m_Actor;
        pair.status = PxPairFlag::eNOTIFY_TOUCH_LOST;
        scene.triggerEvents.push_back(pair);
    }
    for (const PxSceneImpl::PairKey& key : candidates)
        if (std::find(overlaps.begin(), overlaps.end(), key) == overlaps.end())
            scene.triggerCandidates.erase(key);
    scene.triggerOverlaps.swap(overlaps);
    scene.triggerCandidates.clear();
}

uint32_t PxContactPair::extractContacts(PxContactPairPoint* buffer, uint32_t capacity) const
{
    const uint32_t n = std::min<uint32_t>(contactCount, capacity);
    for (uint32_t i = 0; i < n; ++i)
        buffer[i] = points[i];
    return n;
}

bool PxScene::fetchResults(bool)
{
    PxSceneImpl& scene = *m_Impl;
    if (!m_Callback)
        return true;
    // The callback may change the scene: deliver from copies.
    std::vector<PxSceneImpl::ContactEvent> contacts;
    contacts.swap(scene.contactEvents);
    std::vector<PxContactPairPoint> points;
    points.swap(scene.contactPoints);
    std::vector<PxTriggerPair> triggers;
    triggers.swap(scene.triggerEvents);
    for (PxSceneImpl::ContactEvent& e : contacts)
    {
        e.pair.points = points.data() + e.firstPoint;
        m_Callback->onContact(e.header, &e.pair, 1);
    }
    if (!triggers.empty())
        m_Callback->onTrigger(triggers.data(), static_cast<uint32_t>(triggers.size()));
    return true;
}

uint32_t PxScene::getNbActors(uint16_t typeFlags) const
{
    uint32_t n = 0;
    for (const PxRigidActor* actor : m_Impl->actors)
    {
        const bool isStatic = actor->getType() == PxActorType::eRIGID_STATIC;
        if (typeFlags & (isStatic ? PxActorTypeFlag::eRIGID_STATIC : PxActorTypeFlag::eRIGID_DYNAMIC))
            ++n;
    }
    return n;
}

// ------------------------------------------------------------ queries
namespace
{
template<class Hit>
struct Candidate
{
    Hit hit;
    PxQueryHitType::Enum type;
};

// Applies the filter stages to a found hit: what it becomes.
PxQueryHitType::Enum Classify(const PxQueryFilterData& filter, PxQueryFilterCallback* call, const PxQueryHit& hit,
                              PxHitFlags& hitFlags, bool& pre)
{
    const bool isStatic = hit.actor->getType() == PxActorType::eRIGID_STATIC;
    if (!(filter.flags & (isStatic ? PxQueryFlag::eSTATIC : PxQueryFlag::eDYNAMIC)))
        return PxQueryHitType::eNONE;
    if (!(hit.shape->getFlags() & PxShapeFlag::eSCENE_QUERY_SHAPE))
        return PxQueryHitType::eNONE;
    if (filter.data.word0 != 0 && (filter.data.word0 & hit.shape->getQueryFilterData().word0) == 0)
        return PxQueryHitType::eNONE;
    PxQueryHitType::Enum type = PxQueryHitType::eBLOCK;
    if (call && (filter.flags & PxQueryFlag::ePREFILTER))
    {
        type = call->preFilter(filter.data, hit.shape, hit.actor, hitFlags);
        pre = true;
    }
    if (type != PxQueryHitType::eNONE && call && (filter.flags & PxQueryFlag::ePOSTFILTER))
        type = call->postFilter(filter.data, hit);
    if (filter.flags & PxQueryFlag::eNO_BLOCK && type == PxQueryHitType::eBLOCK)
        type = PxQueryHitType::eTOUCH;
    return type;
}

// Hands the touches `keep` accepts to the callback in batches of its buffer;
// true when there was any.
template<class Hit, class Keep>
bool DeliverTouches(const std::vector<Candidate<Hit>>& found, PxHitCallback<Hit>& out, Keep keep)
{
    out.nbTouches = 0;
    bool touched = false;
    for (const Candidate<Hit>& c : found)
    {
        if (c.type != PxQueryHitType::eTOUCH || !keep(c.hit) || out.maxNbTouches == 0)
            continue;
        touched = true;
        out.touches[out.nbTouches++] = c.hit;
        if (out.nbTouches == out.maxNbTouches)
        {
            if (!out.processTouches(out.touches, out.nbTouches))
                return true;
            out.nbTouches = 0;
        }
    }
    if (out.nbTouches > 0)
        out.processTouches(out.touches, out.nbTouches);
    out.finalizeQuery();
    return touched;
}

// Hands the hits to the callback: the nearest block, and the touches nearer
// than it, in batches of the touch buffer.
template<class Hit>
bool Deliver(std::vector<Candidate<Hit>>& found, PxHitCallback<Hit>& out, bool anyHit)
{
    std::stable_sort(found.begin(), found.end(),
                     [](const Candidate<Hit>& a, const Candidate<Hit>& b) { return a.hit.distance < b.hit.distance; });
    float blockDistance = 3.4028235e38f;
    for (const Candidate<Hit>& c : found)
        if (c.type == PxQueryHitType::eBLOCK)
        {
            out.block = c.hit;
            out.hasBlock = true;
            blockDistance = c.hit.distance;
            break;
        }
    if (anyHit && out.hasBlock)
        return true;
    const bool touched = DeliverTouches(found, out, [blockDistance](const Hit& h) { return h.distance <= blockDistance; });
    return out.hasBlock || touched;
}

struct AllRayHits : btCollisionWorld::RayResultCallback
{
    struct Found
    {
        const btCollisionObject* object;
        int child;
        int triangle;
        float fraction;
        btVector3 normal;
    };
    std::vector<Found> hits;
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override
    {
        Found f;
        f.object = r.m_collisionObject;
        f.child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : 0;
        f.triangle = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        f.fraction = r.m_hitFraction;
        f.normal = normalInWorldSpace ? r.m_hitNormalLocal
                                      : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        hits.push_back(f);
        return m_closestHitFraction; // keep looking: every hit is wanted
    }
};

struct AllSweepHits : btCollisionWorld::ConvexResultCallback
{
    struct Found
    {
        const btCollisionObject* object;
        int child;
        float fraction;
        btVector3 normal;
        btVector3 point;
    };
    std::vector<Found> hits;
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override
    {
        Found f;
        f.object = r.m_hitCollisionObject;
        f.child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : 0;
        f.fraction = r.m_hitFraction;
        f.normal = normalInWorldSpace ? r.m_hitNormalLocal
                                      : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        f.point = r.m_hitPointLocal; // world space despite its name
        hits.push_back(f);
        return m_closestHitFraction;
    }
};

std::unique_ptr<btConvexShape> MakeQueryShape(const PxGeometry& g)
{
    switch (g.getType())
    {
    case PxGeometryType::eBOX:
    {
        auto box = std::make_unique<btBoxShape>(ToBt(static_cast<const PxBoxGeometry&>(g).halfExtents));
        return box;
    }
    case PxGeometryType::eSPHERE:
        return std::make_unique<btSphereShape>(static_cast<const PxSphereGeometry&>(g).radius);
    case PxGeometryType::eCAPSULE:
    {
        const auto& c = static_cast<const PxCapsuleGeometry&>(g);
        return std::make_unique<btCapsuleShapeX>(c.radius, 2.0f * c.halfHeight);
    }
    default: return nullptr;
    }
}

// Bullet works in single precision along the whole ray: longer rays and
// sweeps are cut here, well beyond any scene.
constexpr float kMaxQueryLength = 1e6f;

bool ValidRay(const PxVec3& origin, const PxVec3& dir, float distance)
{
    return Finite(origin) && Finite(dir) && std::isfinite(distance) && distance > 0.0f &&
           dir.x * dir.x + dir.y * dir.y + dir.z * dir.z > 0.0f;
}
} // namespace

bool PxScene::raycast(const PxVec3& origin, const PxVec3& unitDir, float distance, PxRaycastCallback& out,
                      PxHitFlags hitFlags, const PxQueryFilterData& filter, PxQueryFilterCallback* filterCall) const
{
    out.hasBlock = false;
    out.nbTouches = 0;
    if (!ValidRay(origin, unitDir, distance))
        return false;
    distance = std::min(distance, kMaxQueryLength);
    const btVector3 dir = ToBt(unitDir);
    const btVector3 from = ToBt(origin);
    const btVector3 to = from + dir * distance;
    m_Impl->broadphase.PrepareQuery();
    AllRayHits callback;
    if (!(hitFlags & PxHitFlag::eMESH_BOTH_SIDES))
        callback.m_flags |= btTriangleRaycastCallback::kF_FilterBackfaces;
    m_Impl->world.rayTest(from, to, callback);
    std::vector<Candidate<PxRaycastHit>> found;
    const float length = distance * dir.length();
    for (const AllRayHits::Found& f : callback.hits)
    {
        PxRaycastHit hit;
        hit.actor = static_cast<PxRigidActor*>(f.object->getUserPointer());
        hit.shape = PxKit::ChildShape(f.object, f.child);
        if (!hit.actor || !hit.shape)
            continue;
        hit.distance = f.fraction * length;
        hit.position = ToPx(from.lerp(to, f.fraction));
        hit.normal = ToPx(f.normal.length2() > 0 ? f.normal.normalized() : f.normal);
        const PxGeometryType::Enum type = hit.shape->getGeometryType();
        if (type == PxGeometryType::eTRIANGLEMESH || type == PxGeometryType::eHEIGHTFIELD)
            hit.faceIndex = static_cast<uint32_t>(f.triangle);
        // A mesh hit has no barycentric coordinates here; they stay 0.
        PxHitFlags flags = hitFlags;
        bool pre = false;
        const PxQueryHitType::Enum kind = Classify(filter, filterCall, hit, flags, pre);
        if (kind != PxQueryHitType::eNONE)
            found.push_back({hit, kind});
    }
    return Deliver(found, out, (filter.flags & PxQueryFlag::eANY_HIT) != 0);
}

bool PxScene::sweep(const PxGeometry& geometry, const PxTransform& pose, const PxVec3& unitDir, float distance,
                    PxSweepCallback& out, PxHitFlags hitFlags, const PxQueryFilterData& filter,
                    PxQueryFilterCallback* filterCall, float) const
{
    out.hasBlock = false;
    out.nbTouches = 0;
    if (!ValidRay(pose.p, unitDir, distance))
        return false;
    distance = std::min(distance, kMaxQueryLength);
    std::unique_ptr<btConvexShape> shape = MakeQueryShape(geometry);
    if (!shape)
        return false;
    const btTransform start = ToBt(pose);
    btTransform end = start;
    end.setOrigin(start.getOrigin() + ToBt(unitDir) * distance);
    AllSweepHits callback;
    m_Impl->world.convexSweepTest(shape.get(), start, end, callback, 0.0f);
    std::vector<Candidate<PxSweepHit>> found;
    const float length = distance * ToBt(unitDir).length();
    for (const AllSweepHits::Found& f : callback.hits)
    {
        PxSweepHit hit;
        hit.actor = static_cast<PxRigidActor*>(f.object->getUserPointer());
        hit.shape = PxKit::ChildShape(f.object, f.child);
        if (!hit.actor || !hit.shape)
            continue;
        hit.distance = f.fraction * length;
        hit.position = ToPx(f.point);
        hit.normal = ToPx(f.normal.length2() > 0 ? f.normal.normalized() : f.normal);
        PxHitFlags flags = hitFlags;
        bool pre = false;
        const PxQueryHitType::Enum kind = Classify(filter, filterCall, hit, flags, pre);
        if (kind != PxQueryHitType::eNONE)
            found.push_back({hit, kind});
    }
    return Deliver(found, out, (filter.flags & PxQueryFlag::eANY_HIT) != 0);
}

bool PxScene::overlap(const PxGeometry& geometry, const PxTransform& pose, PxOverlapCallback& out,
                      const PxQueryFilterData& filter, PxQueryFilterCallback* filterCall) const
{
    out.hasBlock = false;
    out.nbTouches = 0;
    if (!Finite(pose.p))
        return false;
    std::unique_ptr<btConvexShape> shape = MakeQueryShape(geometry);
    if (!shape)
        return false;
    const btTransform at = ToBt(pose);
    btVector3 min, max;
    shape->getAabb(at, min, max);
    std::vector<Candidate<PxOverlapHit>> found;
    for (PxRigidActor* actor : m_Impl->actors)
    {
        btVector3 amin, amax;
        btRigidBody& body = *actor->m_Impl->body;
        body.getCollisionShape()->getAabb(body.getWorldTransform(), amin, amax);
        if (!TestAabbAgainstAabb2(min, max, amin, amax))
            continue;
        for (PxShape* s : actor->m_Impl->shapes)
        {
            if (!ObjectsOverlap(m_Impl->world, shape.get(), at, PxKit::BtShape(*s), PxKit::ShapeWorld(*s)))
                continue;
            PxOverlapHit hit;
            hit.actor = actor;
            hit.shape = s;
            PxHitFlags flags = 0;
            bool pre = false;
            const PxQueryHitType::Enum kind = Classify(filter, filterCall, hit, flags, pre);
            if (kind != PxQueryHitType::eNONE)
                found.push_back({hit, kind});
        }
    }
    // Overlaps have no distance: the first block, and every touch in actor order.
    for (const auto& c : found)
        if (c.type == PxQueryHitType::eBLOCK)
        {
            out.block = c.hit;
            out.hasBlock = true;
            if (filter.flags & PxQueryFlag::eANY_HIT)
                return true;
            break;
        }
    const bool touched = DeliverTouches(found, out, [](const PxOverlapHit&) { return true; });
    return out.hasBlock || touched;
}

// ------------------------------------------------------------ geometry queries
float PxGeometryQuery::pointDistance(const PxVec3& point, const PxGeometry& geometry, const PxTransform& pose,
                                     PxVec3* closestPoint)
{
    const btTransform t = ToBt(pose);
    const btVector3 local = t.invXform(ToBt(point));
    btVector3 nearest;
    switch (geometry.getType())
    {
    case PxGeometryType::eBOX:
    {
        const btVector3 h = ToBt(static_cast<const PxBoxGeometry&>(geometry).halfExtents);
        nearest = btVector3(btClamped(local.x(), -h.x(), h.x()), btClamped(local.y(), -h.y(), h.y()),
                            btClamped(local.z(), -h.z(), h.z()));
        break;
    }
    case PxGeometryType::eSPHERE:
    {
        const float r = static_cast<const PxSphereGeometry&>(geometry).radius;
        const float len = local.length();
        nearest = len <= r ? local : local * (r / len);
        break;
    }
    case PxGeometryType::eCAPSULE:
    {
        const auto& c = static_cast<const PxCapsuleGeometry&>(geometry);
        const btVector3 axis(btClamped(local.x(), -c.halfHeight, c.halfHeight), 0, 0);
        const btVector3 d = local - axis;
        const float len = d.length();
        nearest = len <= c.radius ? local : axis + d * (c.radius / len);
        break;
    }
    default: return -1.0f;
    }
    const float distance2 = (local - nearest).length2();
    if (closestPoint)
        *closestPoint = ToPx(t * nearest);
    return distance2;
}

bool PxGeometryQuery::sweep(const PxVec3& unitDir, float distance, const PxSphereGeometry& sphere, const PxTransform& pose0,
                            const PxGeometry& geometry, const PxTransform& pose1, PxSweepHit& hit, PxHitFlags flags,
                            float)
{
    hit = PxSweepHit();
    if (!Finite(pose0.p) || !Finite(pose1.p) || !Finite(unitDir) || !std::isfinite(distance) ||
        !std::isfinite(sphere.radius))
        return false;
    const float r = sphere.radius;
    // Already touching at the start.
    PxVec3 closest;
    const float d2 = pointDistance(pose0.p, geometry, pose1, &closest);
    if (d2 >= 0.0f && d2 <= r * r)
    {
        hit.position = closest;
        hit.distance = 0.0f;
        hit.normal = PxVec3(-unitDir.x, -unitDir.y, -unitDir.z);
        if (flags & PxHitFlag::eMTD)
        {
            const btVector3 away = ToBt(pose0.p) - ToBt(d2 > 0.0f ? closest : pose1.p);
            const float length = away.length();
            hit.normal = length > 1e-5f ? ToPx(-away / length) : PxVec3(0, 0, -1);
            hit.distance = d2 > 0.0f ? std::sqrt(d2) - r : -r;
        }
        return true;
    }
    if (!(distance > 0.0f))
        return false;
    distance = std::min(distance, kMaxQueryLength);
    std::unique_ptr<btCollisionShape> target;
    if (geometry.getType() == PxGeometryType::eTRIANGLEMESH)
    {
        const auto& g = static_cast<const PxTriangleMeshGeometry&>(geometry);
        if (g.triangleMesh == nullptr)
            return false;
        target = std::make_unique<btScaledBvhTriangleMeshShape>(PxKitMeshBvh(*g.triangleMesh), ToBt(g.scale.scale));
    }
    else if (geometry.getType() == PxGeometryType::eCONVEXMESH)
    {
        const auto& g = static_cast<const PxConvexMeshGeometry&>(geometry);
        if (g.convexMesh == nullptr)
            return false;
        auto hull = std::make_unique<btConvexHullShape>(&g.convexMesh->getVertices()->x,
                                                        static_cast<int>(g.convexMesh->getNbVertices()),
                                                        static_cast<int>(sizeof(PxVec3)));
        hull->setLocalScaling(ToBt(g.scale.scale));
        target = std::move(hull);
    }
    else
    {
        std::unique_ptr<btConvexShape> convex = MakeQueryShape(geometry);
        if (!convex)
            return false;
        if (geometry.getType() == PxGeometryType::eBOX)
            convex->setMargin(0.0f);
        target = std::move(convex);
    }
    btSphereShape cast(r);
    const btTransform from(btQuaternion::getIdentity(), ToBt(pose0.p));
    const btTransform to(btQuaternion::getIdentity(), ToBt(pose0.p) + ToBt(unitDir) * distance);
    btCollisionObject object;
    object.setCollisionShape(target.get());
    object.setWorldTransform(ToBt(pose1));
    btCollisionWorld::ClosestConvexResultCallback result(from.getOrigin(), to.getOrigin());
    btCollisionWorld::objectQuerySingle(&cast, from, to, &object, target.get(), ToBt(pose1), result, 0.0f);
    if (!result.hasHit())
        return false;
    hit.distance = result.m_closestHitFraction * distance;
    hit.position = ToPx(result.m_hitPointWorld);
    const btVector3 n = result.m_hitNormalWorld;
    hit.normal = ToPx(n.length2() > 0 ? n.normalized() : n);
    return true;
}

void PxGeometryQuery::getWorldBounds(const PxGeometry& geometry, const PxTransform& pose, PxVec3& min, PxVec3& max,
                                     float inflation)
{
    std::unique_ptr<btConvexShape> shape = MakeQueryShape(geometry);
    btVector3 lo(pose.p.x, pose.p.y, pose.p.z), hi = lo;
    const PxBaseMesh* mesh = nullptr;
    PxVec3 scale(1, 1, 1);
    if (geometry.getType() == PxGeometryType::eTRIANGLEMESH)
    {
        mesh = static_cast<const PxTriangleMeshGeometry&>(geometry).triangleMesh;
        scale = static_cast<const PxTriangleMeshGeometry&>(geometry).scale.scale;
    }
    else if (geometry.getType() == PxGeometryType::eCONVEXMESH)
    {
        mesh = static_cast<const PxConvexMeshGeometry&>(geometry).convexMesh;
        scale = static_cast<const PxConvexMeshGeometry&>(geometry).scale.scale;
    }
    if (mesh != nullptr && mesh->getNbVertices() > 0)
    {
        const btTransform t = ToBt(pose);
        lo = hi = t * (ToBt(mesh->getVertices()[0]) * ToBt(scale));
        for (uint32_t i = 1; i < mesh->getNbVertices(); ++i)
        {
            const btVector3 v = t * (ToBt(mesh->getVertices()[i]) * ToBt(scale));
            lo.setMin(v);
            hi.setMax(v);
        }
    }
    else if (shape)
    {
        if (geometry.getType() == PxGeometryType::eBOX)
            shape->setMargin(0.0f);
        shape->getAabb(ToBt(pose), lo, hi);
    }
    const btVector3 centre = (lo + hi) * 0.5f;
    const btVector3 extent = (hi - lo) * 0.5f * inflation;
    min = ToPx(centre - extent);
    max = ToPx(centre + extent);
}
// ------------------------------------------------------------ meshes and cooking
namespace
{
// Cooked bytes: "BPXM", version, kind (0 triangles, 1 convex), vertex count,
// triangle count, then the vertices (3 floats each), the triangles (3
// indices each) and the source index of each triangle. Words are
// little-endian, or all big-endian for a big-endian target: the version word
// tells a reader which.
const char kCookedMagic[4] = {'B', 'P', 'X', 'M'};
constexpr uint32_t kCookedVersion = 1;
constexpr uint32_t kBigEndianTarget = 2;
// Far beyond any collision mesh; bounds what a reader may be asked to allocate.
constexpr uint32_t kMaxCookedCount = 1u << 24;
std::mutex g_CookingLock;

uint32_t SwapWord(uint32_t v)
{
    return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}

// Every 4-byte word of the range, in place.
void SwapWords(void* data, size_t bytes)
{
    auto* p = static_cast<uint8_t*>(data);
    for (size_t i = 0; i + 4 <= bytes; i += 4)
    {
        uint32_t w;
        std::memcpy(&w, p + i, 4);
        w = SwapWord(w);
        std::memcpy(p + i, &w, 4);
    }
}

bool ValidDesc(const PxMeshDesc& desc, bool convex)
{
    if (desc.points == nullptr || desc.pointCount == 0 || desc.pointCount > kMaxCookedCount)
        return false;
    if (!convex && (desc.triangles == nullptr || desc.triangleCount == 0 || desc.triangleCount > kMaxCookedCount))
        return false;
    for (uint32_t i = 0; i < desc.pointCount; ++i)
        if (!Finite(desc.points[i]))
            return false;
    if (!convex)
        for (uint64_t i = 0; i < uint64_t(desc.triangleCount) * 3; ++i)
            if (desc.triangles[i] >= desc.pointCount)
                return false;
    return true;
}

std::unique_ptr<PxMeshImpl> MakeMesh(bool convex, std::vector<PxVec3> vertices, std::vector<uint32_t> triangles,
                                     std::vector<uint32_t> remap)
{
    auto impl = std::make_unique<PxMeshImpl>();
    impl->convex = convex;
    impl->vertices = std::move(vertices);
    impl->triangles = std::move(triangles);
    impl->remap = std::move(remap);
    if (!convex)
    {
        btIndexedMesh part;
        part.m_numTriangles = static_cast<int>(impl->triangles.size() / 3);
        part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(impl->triangles.data());
        part.m_triangleIndexStride = 3 * sizeof(uint32_t);
        part.m_numVertices = static_cast<int>(impl->vertices.size());
        part.m_vertexBase = reinterpret_cast<const unsigned char*>(impl->vertices.data());
        part.m_vertexStride = sizeof(PxVec3);
        part.m_indexType = PHY_INTEGER;
        part.m_vertexType = PHY_FLOAT;
        impl->array = std::make_unique<btTriangleIndexVertexArray>();
        impl->array->addIndexedMesh(part, PHY_INTEGER);
        impl->bvh = std::make_unique<btBvhTriangleMeshShape>(impl->array.get(), true, true);
    }
    return impl;
}

void Put(std::vector<uint8_t>& out, const void* data, size_t n)
{
    const auto* p = static_cast<const uint8_t*>(data);
    out.insert(out.end(), p, p + n);
}

// Triangles as cooked: the winding reversed when asked, and (unless
// cleaning is off) triangles without area dropped; remap keeps each kept
// triangle's source index.
void CookTriangles(const PxMeshDesc& desc, bool clean, std::vector<uint32_t>& triangles, std::vector<uint32_t>& remap)
{
    const bool flip = (desc.flags & PxMeshFlag::eFLIPNORMALS) != 0;
    for (uint32_t t = 0; t < desc.triangleCount; ++t)
    {
        const uint32_t* tri = desc.triangles + size_t(t) * 3;
        if (clean)
        {
            const btVector3 a = ToBt(desc.points[tri[0]]), b = ToBt(desc.points[tri[1]]), c = ToBt(desc.points[tri[2]]);
            if (tri[0] == tri[1] || tri[1] == tri[2] || tri[0] == tri[2] || (b - a).cross(c - a).length2() == 0.0f)
                continue;
        }
        triangles.insert(triangles.end(), {tri[0], flip ? tri[2] : tri[1], flip ? tri[1] : tri[2]});
        remap.push_back(t);
    }
}

// The hull's points (all of them unless eCOMPUTE_CONVEX), pushed out from
// their centre by the skin width when inflating. Empty for a hull without
// volume or with more points than the limit.
std::vector<PxVec3> CookHull(const PxMeshDesc& desc, float skinWidth)
{
    std::vector<PxVec3> points(desc.points, desc.points + desc.pointCount);
    btConvexHullComputer hull;
    const float volume = hull.compute(&desc.points[0].x, sizeof(PxVec3), static_cast<int>(desc.pointCount), 0.0f, 0.0f);
    if (volume < 0.0f || hull.faces.size() < 4 || hull.vertices.size() < 4)
        return {};
    if (desc.flags & PxConvexFlag::eCOMPUTE_CONVEX)
    {
        points.clear();
        for (int i = 0; i < hull.vertices.size(); ++i)
            points.push_back(ToPx(hull.vertices[i]));
    }
    if (desc.vertexLimit != 0 && hull.vertices.size() > static_cast<int>(desc.vertexLimit))
        return {};
    if (desc.flags & PxConvexFlag::eINFLATE_CONVEX)
    {
        btVector3 centre(0, 0, 0);
        for (const PxVec3& p : points)
            centre += ToBt(p);
        centre /= static_cast<float>(points.size());
        for (PxVec3& p : points)
        {
            const btVector3 d = ToBt(p) - centre;
            if (d.length2() > 0.0f)
                p = ToPx(ToBt(p) + d.normalized() * skinWidth);
        }
    }
    return points;
}

bool Cook(const PxMeshDesc& desc, bool convex, const PxCookingParams& params, PxOutputStream& out)
{
    std::lock_guard<std::mutex> lock(g_CookingLock);
    if (!ValidDesc(desc, convex))
    {
        ReportError(PxErrorCode::eINVALID_PARAMETER, "cooking: empty mesh, non-finite point or index out of range");
        return false;
    }
    std::vector<PxVec3> points;
    std::vector<uint32_t> triangles, remap;
    if (convex)
    {
        points = CookHull(desc, params.skinWidth);
        if (points.empty())
        {
            ReportError(PxErrorCode::eINVALID_PARAMETER, "cooking: the hull is flat or has too many points");
            return false;
        }
    }
    else
    {
        points.assign(desc.points, desc.points + desc.pointCount);
        CookTriangles(desc, (params.meshPreprocessParams & PxMeshPreprocessingFlag::eDISABLE_CLEAN_MESH) == 0, triangles,
                      remap);
        if (triangles.empty())
        {
            ReportError(PxErrorCode::eINVALID_PARAMETER, "cooking: no triangle with an area");
            return false;
        }
    }
    const uint32_t triangleCount = static_cast<uint32_t>(triangles.size() / 3);
    std::vector<uint8_t> bytes;
    Put(bytes, kCookedMagic, 4);
    const uint32_t header[4] = {kCookedVersion, convex ? 1u : 0u, static_cast<uint32_t>(points.size()), triangleCount};
    Put(bytes, header, sizeof(header));
    Put(bytes, points.data(), sizeof(PxVec3) * points.size());
    Put(bytes, triangles.data(), sizeof(uint32_t) * triangles.size());
    Put(bytes, remap.data(), sizeof(uint32_t) * remap.size());
    if (params.targetPlatform == kBigEndianTarget)
        SwapWords(bytes.data() + 4, bytes.size() - 4);
    return out.write(bytes.data(), static_cast<uint32_t>(bytes.size())) == bytes.size();
}

bool ReadExactly(PxInputStream& in, void* destination, uint64_t count)
{
    return count <= 0xFFFFFFFFu && in.read(destination, static_cast<uint32_t>(count)) == count;
}

// Reads `count` elements in chunks: the stream cannot say how many bytes it
// holds, so memory grows only with what actually arrives.
template<class T>
bool ReadArray(PxInputStream& in, std::vector<T>& out, uint64_t count, bool swap)
{
    constexpr uint64_t kChunk = 16384;
    out.clear();
    while (out.size() < count)
    {
        const size_t at = out.size();
        const uint64_t n = std::min<uint64_t>(kChunk, count - at);
        out.resize(at + static_cast<size_t>(n));
        if (!ReadExactly(in, out.data() + at, n * sizeof(T)))
            return false;
    }
    if (swap)
        SwapWords(out.data(), out.size() * sizeof(T));
    return true;
}

// Every count is checked against the limit before anything is allocated;
// the stream itself reports short reads.
std::unique_ptr<PxMeshImpl> ReadCooked(PxInputStream& in, bool convex)
{
    char magic[4];
    uint32_t header[4];
    if (!ReadExactly(in, magic, 4) || std::memcmp(magic, kCookedMagic, 4) != 0 || !ReadExactly(in, header, sizeof(header)))
    {
        ReportError(PxErrorCode::eINVALID_PARAMETER, "cooked mesh: not a cooked mesh");
        return nullptr;
    }
    const bool swap = header[0] == SwapWord(kCookedVersion);
    if (swap)
        SwapWords(header, sizeof(header));
    const uint32_t version = header[0], kind = header[1], vertexCount = header[2], triangleCount = header[3];
    if (version != kCookedVersion || kind != (convex ? 1u : 0u) || vertexCount == 0 || vertexCount > kMaxCookedCount ||
        triangleCount > kMaxCookedCount || (!convex && triangleCount == 0) || (convex && triangleCount != 0))
    {
        ReportError(PxErrorCode::eINVALID_PARAMETER, "cooked mesh: unsupported version, kind or counts");
        return nullptr;
    }
    std::vector<PxVec3> vertices;
    if (!ReadArray(in, vertices, vertexCount, swap))
    {
        ReportError(PxErrorCode::eINVALID_PARAMETER, "cooked mesh: truncated vertices");
        return nullptr;
    }
    for (const PxVec3& v : vertices)
        if (!Finite(v))
        {
            ReportError(PxErrorCode::eINVALID_PARAMETER, "cooked mesh: non-finite vertex");
            return nullptr;
        }
    std::vector<uint32_t> triangles;
    std::vector<uint32_t> remap;
    if (triangleCount > 0 &&
        (!ReadArray(in, triangles, uint64_t(triangleCount) * 3, swap) || !ReadArray(in, remap, triangleCount, swap)))
    {
        ReportError(PxErrorCode::eINVALID_PARAMETER, "cooked mesh: truncated triangles");
        return nullptr;
    }
    for (uint32_t index : triangles)
        if (index >= vertexCount)
        {
            ReportError(PxErrorCode::eINVALID_PARAMETER, "cooked mesh: triangle index out of range");
            return nullptr;
        }
    return MakeMesh(convex, std::move(vertices), std::move(triangles), std::move(remap));
}
} // namespace

namespace
{
btBvhTriangleMeshShape* PxKitMeshBvh(const PxBaseMesh& mesh)
{
    return PxKit::MeshImpl(mesh)->bvh.get();
}
} // namespace

PxBaseMesh::~PxBaseMesh() { delete m_Impl; }

void PxBaseMesh::acquireReference() { ++m_References; }

void PxBaseMesh::release()
{
    if (--m_References == 0)
        delete this;
}

uint32_t PxBaseMesh::getNbVertices() const { return static_cast<uint32_t>(m_Impl->vertices.size()); }
const PxVec3* PxBaseMesh::getVertices() const { return m_Impl->vertices.data(); }
uint32_t PxBaseMesh::getNbTriangles() const { return static_cast<uint32_t>(m_Impl->triangles.size() / 3); }
const uint32_t* PxBaseMesh::getTriangles() const { return m_Impl->triangles.data(); }
const uint32_t* PxBaseMesh::getTrianglesRemap() const { return m_Impl->remap.data(); }

PxCooking* PxCreateCooking(PxFoundation& foundation, const PxCookingParams& params)
{
    return new PxCooking(foundation, params);
}

bool PxCooking::cookTriangleMesh(const PxMeshDesc& desc, PxOutputStream& out) const
{
    return Cook(desc, false, m_Params, out);
}

bool PxCooking::cookConvexMesh(const PxMeshDesc& desc, PxOutputStream& out) const
{
    return Cook(desc, true, m_Params, out);
}

namespace
{
struct VectorStream : PxOutputStream, PxInputStream
{
    std::vector<uint8_t> bytes;
    size_t at = 0;
    uint32_t write(const void* data, uint32_t count) override
    {
        Put(bytes, data, count);
        return count;
    }
    uint32_t read(void* destination, uint32_t count) override
    {
        const size_t n = std::min<size_t>(count, bytes.size() - at);
        std::memcpy(destination, bytes.data() + at, n);
        at += n;
        return static_cast<uint32_t>(n);
    }
};
} // namespace

PxTriangleMesh* PxCooking::createTriangleMesh(const PxMeshDesc& desc) const
{
    VectorStream stream;
    if (!cookTriangleMesh(desc, stream))
        return nullptr;
    std::unique_ptr<PxMeshImpl> impl = ReadCooked(stream, false);
    return impl ? new PxTriangleMesh(impl.release()) : nullptr;
}

PxConvexMesh* PxCooking::createConvexMesh(const PxMeshDesc& desc) const
{
    VectorStream stream;
    if (!cookConvexMesh(desc, stream))
        return nullptr;
    std::unique_ptr<PxMeshImpl> impl = ReadCooked(stream, true);
    return impl ? new PxConvexMesh(impl.release()) : nullptr;
}

PxTriangleMesh* PxPhysics::createTriangleMesh(PxInputStream& stream)
{
    std::unique_ptr<PxMeshImpl> impl = ReadCooked(stream, false);
    return impl ? new PxTriangleMesh(impl.release()) : nullptr;
}

PxConvexMesh* PxPhysics::createConvexMesh(PxInputStream& stream)
{
    std::unique_ptr<PxMeshImpl> impl = ReadCooked(stream, true);
    return impl ? new PxConvexMesh(impl.release()) : nullptr;
}
} // namespace pxkit
