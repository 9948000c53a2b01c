#pragma once
// Our physics kit: the object model the physics components call, run over
// Bullet (single precision). Bullet stays out of this header so callers
// compile without it.

#include <cstddef>
#include <cstdint>

namespace pxkit
{
struct PxVec3
{
    float x = 0.0f, y = 0.0f, z = 0.0f;
    PxVec3() = default;
    PxVec3(float ax, float ay, float az) : x(ax), y(ay), z(az) {}
};

struct PxQuat
{
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 1.0f;
    PxQuat() = default;
    PxQuat(float ax, float ay, float az, float aw) : x(ax), y(ay), z(az), w(aw) {}
};

struct PxTransform
{
    PxQuat q;
    PxVec3 p;
    PxTransform() = default;
    explicit PxTransform(const PxVec3& position) : p(position) {}
    PxTransform(const PxVec3& position, const PxQuat& rotation) : q(rotation), p(position) {}
};

// ------------------------------------------------------------ host services
struct PxErrorCode
{
    enum Enum
    {
        eNO_ERROR = 0,
        eDEBUG_INFO = 1,
        eDEBUG_WARNING = 2,
        eINVALID_PARAMETER = 4,
        eINVALID_OPERATION = 8,
        eOUT_OF_MEMORY = 16,
        eINTERNAL_ERROR = 32,
        eABORT = 64,
        ePERF_WARNING = 128,
    };
};

class PxErrorCallback
{
public:
    virtual ~PxErrorCallback() = default;
    virtual void reportError(PxErrorCode::Enum code, const char* message, const char* file, int line) = 0;
};

class PxAllocatorCallback
{
public:
    virtual ~PxAllocatorCallback() = default;
    virtual void* allocate(size_t size, const char* typeName, const char* file, int line) = 0;
    virtual void deallocate(void* ptr) = 0;
};

class PxFoundation
{
public:
    PxFoundation(PxAllocatorCallback& allocator, PxErrorCallback& errors) : m_Allocator(allocator), m_Errors(errors) {}
    PxAllocatorCallback& getAllocatorCallback() { return m_Allocator; }
    PxErrorCallback& getErrorCallback() { return m_Errors; }
    void release();

private:
    PxAllocatorCallback& m_Allocator;
    PxErrorCallback& m_Errors;
};

PxFoundation* PxCreateFoundation(PxAllocatorCallback& allocator, PxErrorCallback& errors);

// ------------------------------------------------------------ materials
struct PxCombineMode
{
    // Ordered by priority: of two materials, the higher mode is used.
    enum Enum
    {
        eAVERAGE = 0,
        eMIN = 1,
        eMULTIPLY = 2,
        eMAX = 3,
    };
};

class PxMaterial
{
public:
    void release();
    void setStaticFriction(float v) { m_StaticFriction = v; }
    float getStaticFriction() const { return m_StaticFriction; }
    void setDynamicFriction(float v) { m_DynamicFriction = v; }
    float getDynamicFriction() const { return m_DynamicFriction; }
    void setRestitution(float v) { m_Restitution = v; }
    float getRestitution() const { return m_Restitution; }
    void setFrictionCombineMode(PxCombineMode::Enum m) { m_FrictionCombine = m; }
    PxCombineMode::Enum getFrictionCombineMode() const { return m_FrictionCombine; }
    void setRestitutionCombineMode(PxCombineMode::Enum m) { m_RestitutionCombine = m; }
    PxCombineMode::Enum getRestitutionCombineMode() const { return m_RestitutionCombine; }

private:
    friend class PxPhysics;
    PxMaterial() = default;
    class PxPhysics* m_Physics = nullptr;
    float m_StaticFriction = 0.0f;
    float m_DynamicFriction = 0.0f;
    float m_Restitution = 0.0f;
    PxCombineMode::Enum m_FrictionCombine = PxCombineMode::eAVERAGE;
    PxCombineMode::Enum m_RestitutionCombine = PxCombineMode::eAVERAGE;
};

// Combines two material values the way the contact uses them.
float PxCombine(PxCombineMode::Enum a, PxCombineMode::Enum b, float v0, float v1);

// ------------------------------------------------------------ geometry
struct PxGeometryType
{
    enum Enum
    {
        eSPHERE,
        ePLANE,
        eCAPSULE,
        eBOX,
        eCONVEXMESH,
        eTRIANGLEMESH,
        eHEIGHTFIELD,
        eINVALID = -1,
    };
};

class PxGeometry
{
public:
    PxGeometryType::Enum getType() const { return m_Type; }

protected:
    explicit PxGeometry(PxGeometryType::Enum type) : m_Type(type) {}
    PxGeometryType::Enum m_Type;
};

class PxBoxGeometry : public PxGeometry
{
public:
    PxBoxGeometry() : PxGeometry(PxGeometryType::eBOX) {}
    PxBoxGeometry(float hx, float hy, float hz) : PxGeometry(PxGeometryType::eBOX), halfExtents(hx, hy, hz) {}
    explicit PxBoxGeometry(const PxVec3& h) : PxGeometry(PxGeometryType::eBOX), halfExtents(h) {}
    PxVec3 halfExtents;
};

class PxSphereGeometry : public PxGeometry
{
public:
    PxSphereGeometry() : PxGeometry(PxGeometryType::eSPHERE) {}
    explicit PxSphereGeometry(float r) : PxGeometry(PxGeometryType::eSPHERE), radius(r) {}
    float radius = 0.0f;
};

// A capsule along the shape's local x axis.
class PxCapsuleGeometry : public PxGeometry
{
public:
    PxCapsuleGeometry() : PxGeometry(PxGeometryType::eCAPSULE) {}
    PxCapsuleGeometry(float r, float hh) : PxGeometry(PxGeometryType::eCAPSULE), radius(r), halfHeight(hh) {}
    float radius = 0.0f;
    float halfHeight = 0.0f;
};

// ------------------------------------------------------------ shapes
struct PxFilterData
{
    uint32_t word0 = 0, word1 = 0, word2 = 0, word3 = 0;
    PxFilterData() = default;
    PxFilterData(uint32_t w0, uint32_t w1, uint32_t w2, uint32_t w3) : word0(w0), word1(w1), word2(w2), word3(w3) {}
};

struct PxShapeFlag
{
    enum Enum : uint8_t
    {
        eSIMULATION_SHAPE = 1 << 0,
        eSCENE_QUERY_SHAPE = 1 << 1,
        eTRIGGER_SHAPE = 1 << 2,
        eVISUALIZATION = 1 << 3,
    };
};
using PxShapeFlags = uint8_t;

class PxRigidActor;
struct PxShapeImpl;

class PxShape
{
public:
    PxGeometryType::Enum getGeometryType() const;
    bool getBoxGeometry(PxBoxGeometry& out) const;
    bool getSphereGeometry(PxSphereGeometry& out) const;
    bool getCapsuleGeometry(PxCapsuleGeometry& out) const;
    void setGeometry(const PxGeometry& geometry);

    void setLocalPose(const PxTransform& pose);
    PxTransform getLocalPose() const;

    void setSimulationFilterData(const PxFilterData& d) { m_SimulationFilter = d; }
    PxFilterData getSimulationFilterData() const { return m_SimulationFilter; }
    void setQueryFilterData(const PxFilterData& d) { m_QueryFilter = d; }
    PxFilterData getQueryFilterData() const { return m_QueryFilter; }

    void setFlags(PxShapeFlags flags) { m_Flags = flags; }
    void setFlag(PxShapeFlag::Enum flag, bool value) { m_Flags = value ? (m_Flags | flag) : (m_Flags & ~flag); }
    PxShapeFlags getFlags() const { return m_Flags; }

    void setMaterials(PxMaterial* const* materials, uint16_t count);
    PxMaterial* getMaterial() const { return m_Material; }

    PxRigidActor* getActor() const { return m_Actor; }
    void* userData = nullptr;

private:
    friend class PxRigidActor;
    friend struct PxKit;
    PxShape() = default;
    ~PxShape();
    PxRigidActor* m_Actor = nullptr;
    PxMaterial* m_Material = nullptr;
    PxShapeImpl* m_Impl = nullptr;
    PxFilterData m_SimulationFilter;
    PxFilterData m_QueryFilter;
    PxShapeFlags m_Flags = PxShapeFlag::eSIMULATION_SHAPE | PxShapeFlag::eSCENE_QUERY_SHAPE | PxShapeFlag::eVISUALIZATION;
};

// ------------------------------------------------------------ actors
struct PxActorImpl;
class PxScene;

struct PxActorType
{
    enum Enum
    {
        eRIGID_STATIC,
        eRIGID_DYNAMIC,
    };
};

class PxRigidActor
{
public:
    PxActorType::Enum getType() const { return m_Type; }
    // Releases the actor, its shapes, and removes it from its scene.
    void release();

    PxShape* createShape(const PxGeometry& geometry, PxMaterial& material, const PxTransform& localPose = PxTransform());
    // Detaches and frees one shape.
    void detachShape(PxShape& shape);
    uint32_t getNbShapes() const;
    uint32_t getShapes(PxShape** buffer, uint32_t bufferSize, uint32_t startIndex = 0) const;

    void setGlobalPose(const PxTransform& pose, bool autowake = true);
    PxTransform getGlobalPose() const;
    PxScene* getScene() const { return m_Scene; }

    void* userData = nullptr;

protected:
    friend class PxPhysics;
    friend class PxScene;
    friend class PxShape;
    friend struct PxKit;
    explicit PxRigidActor(PxActorType::Enum type);
    virtual ~PxRigidActor();
    PxActorType::Enum m_Type;
    PxScene* m_Scene = nullptr;
    PxActorImpl* m_Impl = nullptr;
};

class PxRigidStatic : public PxRigidActor
{
private:
    friend class PxPhysics;
    PxRigidStatic() : PxRigidActor(PxActorType::eRIGID_STATIC) {}
};

struct PxRigidBodyFlag
{
    enum Enum : uint8_t
    {
        eKINEMATIC = 1 << 0,
        eENABLE_CCD = 1 << 1,
    };
};

struct PxForceMode
{
    enum Enum
    {
        eFORCE,
        eIMPULSE,
        eVELOCITY_CHANGE,
        eACCELERATION,
    };
};

class PxRigidDynamic : public PxRigidActor
{
public:
    void setMass(float mass);
    float getMass() const { return m_Mass; }
    // A zero component makes rotation about that axis impossible.
    void setMassSpaceInertiaTensor(const PxVec3& inertia);
    PxVec3 getMassSpaceInertiaTensor() const { return m_Inertia; }

    void setLinearVelocity(const PxVec3& v, bool autowake = true);
    PxVec3 getLinearVelocity() const;
    void setAngularVelocity(const PxVec3& v, bool autowake = true);
    PxVec3 getAngularVelocity() const;
    void setLinearDamping(float d);
    void setAngularDamping(float d);

    void addForce(const PxVec3& force, PxForceMode::Enum mode = PxForceMode::eFORCE, bool autowake = true);
    void addTorque(const PxVec3& torque, PxForceMode::Enum mode = PxForceMode::eFORCE, bool autowake = true);

    void setRigidBodyFlag(PxRigidBodyFlag::Enum flag, bool value);
    uint8_t getRigidBodyFlags() const { return m_Flags; }
    // Moves a kinematic body to the target over the next step.
    void setKinematicTarget(const PxTransform& target);

    bool isSleeping() const;
    void wakeUp();
    void putToSleep();

private:
    friend class PxPhysics;
    friend class PxScene;
    friend class PxRigidActor;
    PxRigidDynamic() : PxRigidActor(PxActorType::eRIGID_DYNAMIC) {}
    void ApplyMassProperties();
    float m_Mass = 1.0f;
    PxVec3 m_Inertia{1.0f, 1.0f, 1.0f};
    uint8_t m_Flags = 0;
    bool m_HasTarget = false;
    PxTransform m_Target;
};

// ------------------------------------------------------------ queries
struct PxQueryFlag
{
    enum Enum : uint16_t
    {
        eSTATIC = 1 << 0,
        eDYNAMIC = 1 << 1,
        ePREFILTER = 1 << 2,
        ePOSTFILTER = 1 << 3,
    };
};

struct PxQueryFilterData
{
    PxFilterData data;
    uint16_t flags = PxQueryFlag::eSTATIC | PxQueryFlag::eDYNAMIC;
    PxQueryFilterData() = default;
    PxQueryFilterData(const PxFilterData& d, uint16_t f) : data(d), flags(f) {}
};

struct PxRaycastHit
{
    PxRigidActor* actor = nullptr;
    PxShape* shape = nullptr;
    PxVec3 position;
    PxVec3 normal;
    float distance = 0.0f;
    uint32_t faceIndex = 0;
};

struct PxRaycastBuffer
{
    bool hasBlock = false;
    PxRaycastHit block;
};

// ------------------------------------------------------------ scene
struct PxSceneDesc
{
    PxVec3 gravity;
};

struct PxSceneImpl;

class PxScene
{
public:
    void release();
    void addActor(PxRigidActor& actor);
    void removeActor(PxRigidActor& actor);
    uint32_t getNbActors() const;

    void setGravity(const PxVec3& g);
    PxVec3 getGravity() const;

    // One fixed step of elapsedTime; the results are visible after fetchResults.
    void simulate(float elapsedTime);
    bool fetchResults(bool block = true);

    // Closest hit along a unit direction. A zero, negative or non-finite
    // distance, or a non-finite or zero origin or direction, answers no hit.
    bool raycast(const PxVec3& origin, const PxVec3& unitDir, float distance, PxRaycastBuffer& hit,
                 const PxQueryFilterData& filter = PxQueryFilterData()) const;

private:
    friend class PxPhysics;
    friend class PxRigidActor;
    friend class PxRigidDynamic;
    friend struct PxKit;
    PxScene() = default;
    ~PxScene();
    PxSceneImpl* m_Impl = nullptr;
};

// ------------------------------------------------------------ physics
class PxPhysics
{
public:
    explicit PxPhysics(PxFoundation& foundation) : m_Foundation(foundation) {}
    void release();
    PxFoundation& getFoundation() { return m_Foundation; }

    PxScene* createScene(const PxSceneDesc& desc);
    PxRigidStatic* createRigidStatic(const PxTransform& pose);
    PxRigidDynamic* createRigidDynamic(const PxTransform& pose);
    PxMaterial* createMaterial(float staticFriction, float dynamicFriction, float restitution);
    void releaseMaterial(PxMaterial* material);
    uint32_t getNbMaterials() const { return m_MaterialCount; }

private:
    PxFoundation& m_Foundation;
    uint32_t m_MaterialCount = 0;
};

PxPhysics* PxCreatePhysics(PxFoundation& foundation);
} // namespace pxkit
