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

// ------------------------------------------------------------ meshes
struct PxMeshImpl;

// A triangle mesh or convex hull, shared by the shapes that use it
// (reference counted: released when its owner and every shape let go).
class PxCooking;

class PxBaseMesh
{
public:
    void release();
    void acquireReference();
    uint32_t getReferenceCount() const { return m_References; }
    uint32_t getNbVertices() const;
    const PxVec3* getVertices() const;
    uint32_t getNbTriangles() const;
    // Three indices per triangle.
    const uint32_t* getTriangles() const;
    // Index in the source mesh of each triangle.
    const uint32_t* getTrianglesRemap() const;

protected:
    friend struct PxKit;
    friend class PxPhysics;
    explicit PxBaseMesh(PxMeshImpl* impl) : m_Impl(impl) {}
    ~PxBaseMesh();
    PxMeshImpl* m_Impl;
    uint32_t m_References = 1;
};

class PxTriangleMesh : public PxBaseMesh
{
    friend class PxPhysics;
    friend class PxCooking;
    using PxBaseMesh::PxBaseMesh;
};

class PxConvexMesh : public PxBaseMesh
{
    friend class PxPhysics;
    friend class PxCooking;
    using PxBaseMesh::PxBaseMesh;
};

// Per-axis scale of a mesh shape.
struct PxMeshScale
{
    PxVec3 scale{1.0f, 1.0f, 1.0f};
    PxMeshScale() = default;
    explicit PxMeshScale(const PxVec3& s) : scale(s) {}
};

class PxTriangleMeshGeometry : public PxGeometry
{
public:
    PxTriangleMeshGeometry() : PxGeometry(PxGeometryType::eTRIANGLEMESH) {}
    explicit PxTriangleMeshGeometry(PxTriangleMesh* mesh, const PxMeshScale& s = PxMeshScale())
        : PxGeometry(PxGeometryType::eTRIANGLEMESH), scale(s), triangleMesh(mesh)
    {
    }
    PxMeshScale scale;
    PxTriangleMesh* triangleMesh = nullptr;
};

class PxConvexMeshGeometry : public PxGeometry
{
public:
    PxConvexMeshGeometry() : PxGeometry(PxGeometryType::eCONVEXMESH) {}
    explicit PxConvexMeshGeometry(PxConvexMesh* mesh, const PxMeshScale& s = PxMeshScale())
        : PxGeometry(PxGeometryType::eCONVEXMESH), scale(s), convexMesh(mesh)
    {
    }
    PxMeshScale scale;
    PxConvexMesh* convexMesh = nullptr;
};

struct PxMeshFlag
{
    enum Enum
    {
        eFLIPNORMALS = 1 << 1, // each triangle's winding is reversed
    };
};

struct PxConvexFlag
{
    enum Enum
    {
        eCOMPUTE_CONVEX = 1 << 0, // keep only the points on the hull
        eINFLATE_CONVEX = 1 << 3, // push the hull out by the cooking skin width
    };
};

// What cooking takes: points and, for triangle meshes, three indices per
// triangle; flags are PxMeshFlag bits for triangle meshes, PxConvexFlag bits
// for hulls.
struct PxMeshDesc
{
    const PxVec3* points = nullptr;
    uint32_t pointCount = 0;
    const uint32_t* triangles = nullptr;
    uint32_t triangleCount = 0;
    uint32_t flags = 0;
    uint32_t vertexLimit = 256; // hulls with more points on them are refused
};

struct PxMeshPreprocessingFlag
{
    enum Enum
    {
        eDISABLE_CLEAN_MESH = 8, // keep degenerate triangles
    };
};

struct PxMeshCookingHint
{
    enum Enum
    {
        eSIM_PERFORMANCE = 0,
        eCOOKING_PERFORMANCE = 1,
    };
};

struct PxTolerancesScale
{
    float length = 1.0f;
    float mass = 1000.0f;
    float speed = 10.0f;
};

// Cooking settings. Our cooked format has no platform variants besides the
// byte order (target 2 writes big-endian words); the hint, tolerances and
// trade-off are kept for callers that set them but change nothing here.
struct PxCookingParams
{
    uint32_t targetPlatform = 0;
    float skinWidth = 0.025f;
    float areaTestEpsilon = 0.06f;
    bool suppressTriangleMeshRemapTable = false;
    bool buildTriangleAdjacencies = false;
    PxTolerancesScale scale;
    uint32_t meshPreprocessParams = 0;
    PxMeshCookingHint::Enum meshCookingHint = PxMeshCookingHint::eSIM_PERFORMANCE;
    float meshWeldTolerance = 0.0f;
    float meshSizePerformanceTradeOff = 0.55f;
};

// Byte streams for cooked meshes.
class PxOutputStream
{
public:
    virtual ~PxOutputStream() = default;
    virtual uint32_t write(const void* data, uint32_t count) = 0;
};

class PxInputStream
{
public:
    virtual ~PxInputStream() = default;
    // Returns the bytes copied; fewer at the end.
    virtual uint32_t read(void* destination, uint32_t count) = 0;
};

struct PxCookingResult
{
    enum Enum
    {
        eSUCCESS,
        eFAILURE,
    };
};

// Turns mesh data into our cooked bytes (a small format of our own, read
// back by PxPhysics::createTriangleMesh / createConvexMesh). Thread-safe:
// one lock serialises cooking.
class PxCooking
{
public:
    void release() { delete this; }
    const PxCookingParams& getParams() const { return m_Params; }
    void setParams(const PxCookingParams& params) { m_Params = params; }
    // False (with a kit error) for empty data, non-finite points, indices
    // past the points, a mesh that cleaning leaves empty or a flat hull.
    bool cookTriangleMesh(const PxMeshDesc& desc, PxOutputStream& out) const;
    bool cookConvexMesh(const PxMeshDesc& desc, PxOutputStream& out) const;
    PxTriangleMesh* createTriangleMesh(const PxMeshDesc& desc) const;
    PxConvexMesh* createConvexMesh(const PxMeshDesc& desc) const;

private:
    friend PxCooking* PxCreateCooking(class PxFoundation& foundation, const PxCookingParams& params);
    PxCooking(class PxFoundation& foundation, const PxCookingParams& params) : m_Foundation(foundation), m_Params(params)
    {
    }
    class PxFoundation& m_Foundation;
    PxCookingParams m_Params;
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
    bool getTriangleMeshGeometry(PxTriangleMeshGeometry& out) const;
    bool getConvexMeshGeometry(PxConvexMeshGeometry& out) const;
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

    void setContactOffset(float v) { m_ContactOffset = v; }
    float getContactOffset() const { return m_ContactOffset; }
    void setRestOffset(float v) { m_RestOffset = v; }
    float getRestOffset() const { return m_RestOffset; }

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
    float m_ContactOffset = 0.02f;
    float m_RestOffset = 0.0f;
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

struct PxActorFlag
{
    enum Enum : uint8_t
    {
        eDISABLE_GRAVITY = 1 << 1,
    };
};

class PxRigidActor
{
public:
    PxActorType::Enum getType() const { return m_Type; }
    void setActorFlag(PxActorFlag::Enum flag, bool value);
    bool getActorFlag(PxActorFlag::Enum flag) const { return (m_ActorFlags & flag) != 0; }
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
    uint8_t m_ActorFlags = 0;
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
    // False when no target is pending.
    bool getKinematicTarget(PxTransform& target) const;

    // The centre of mass and the frame of the inertia tensor, in actor space.
    void setCMassLocalPose(const PxTransform& pose);
    PxTransform getCMassLocalPose() const { return m_CMass; }

    void setSleepThreshold(float threshold);
    float getSleepThreshold() const { return m_SleepThreshold; }
    // Stored for callers; Bullet's solver iterations are per world.
    void setSolverIterationCounts(uint32_t position, uint32_t velocity = 1);
    void getSolverIterationCounts(uint32_t& position, uint32_t& velocity) const;
    void setMaxAngularVelocity(float v) { m_MaxAngularVelocity = v; }
    float getMaxAngularVelocity() const { return m_MaxAngularVelocity; }
    void setMaxDepenetrationVelocity(float v) { m_MaxDepenetration = v; }
    float getMaxDepenetrationVelocity() const { return m_MaxDepenetration; }

    bool isSleeping() const;
    void wakeUp();
    void putToSleep();

private:
    friend class PxPhysics;
    friend class PxScene;
    friend class PxRigidActor;
    friend struct PxKit;
    PxRigidDynamic() : PxRigidActor(PxActorType::eRIGID_DYNAMIC) {}
    void ApplyMassProperties();
    PxTransform m_CMass;
    float m_SleepThreshold = 0.005f;
    uint32_t m_PositionIterations = 4;
    uint32_t m_VelocityIterations = 1;
    float m_MaxAngularVelocity = 7.0f;
    float m_MaxDepenetration = 1e32f;
    float m_Mass = 1.0f;
    PxVec3 m_Inertia{1.0f, 1.0f, 1.0f};
    uint8_t m_Flags = 0;
    bool m_HasTarget = false;
    PxTransform m_Target;
};

// ------------------------------------------------------------ mass helpers
struct PxRigidBodyExt
{
    // Mass, centre of mass and a diagonal inertia from the simulation shapes
    // (uniform density). A given centre replaces the computed one.
    static bool setMassAndUpdateInertia(PxRigidDynamic& body, float mass, const PxVec3* massLocalPose = nullptr);
    // A world force at a world point.
    static void addForceAtPos(PxRigidDynamic& body, const PxVec3& force, const PxVec3& pos,
                              PxForceMode::Enum mode = PxForceMode::eFORCE, bool wakeup = true);
    // A force in the body's frame at a point of the body's frame.
    static void addLocalForceAtLocalPos(PxRigidDynamic& body, const PxVec3& force, const PxVec3& pos,
                                        PxForceMode::Enum mode = PxForceMode::eFORCE, bool wakeup = true);
};

// ------------------------------------------------------------ pair filtering
struct PxPairFlag
{
    enum Enum : uint16_t
    {
        eSOLVE_CONTACT = 1 << 0,
        eMODIFY_CONTACTS = 1 << 1,
        eNOTIFY_TOUCH_FOUND = 1 << 2,
        eNOTIFY_TOUCH_PERSISTS = 1 << 3,
        eNOTIFY_TOUCH_LOST = 1 << 4,
        eNOTIFY_TOUCH_CCD = 1 << 5,
        eNOTIFY_CONTACT_POINTS = 1 << 9,
        eDETECT_DISCRETE_CONTACT = 1 << 10,
        eDETECT_CCD_CONTACT = 1 << 11,
        eCONTACT_DEFAULT = eSOLVE_CONTACT | eDETECT_DISCRETE_CONTACT,
        eTRIGGER_DEFAULT = eNOTIFY_TOUCH_FOUND | eNOTIFY_TOUCH_LOST | eDETECT_DISCRETE_CONTACT,
    };
};
using PxPairFlags = uint16_t;

struct PxFilterFlag
{
    enum Enum : uint16_t
    {
        eDEFAULT = 0,
        eKILL = 1 << 0,
        eSUPPRESS = 1 << 1,
    };
};
using PxFilterFlags = uint16_t;

// Bit 0: the shape is a trigger; bit 1: its actor is dynamic.
using PxFilterObjectAttributes = uint32_t;
inline bool PxFilterObjectIsTrigger(PxFilterObjectAttributes a) { return (a & 1u) != 0; }

// Decides, for every pair of shapes whose bounds meet, whether they interact
// and which events they report. Called during the step, on the stepping thread.
typedef PxFilterFlags (*PxSimulationFilterShader)(PxFilterObjectAttributes attributes0, PxFilterData filterData0,
                                                  PxFilterObjectAttributes attributes1, PxFilterData filterData1,
                                                  PxPairFlags& pairFlags);

// ------------------------------------------------------------ simulation events
struct PxContactPairPoint
{
    PxVec3 position;
    float separation = 0.0f;
    // From the second shape towards the first.
    PxVec3 normal;
    PxVec3 impulse;
};

struct PxContactPairFlag
{
    enum Enum : uint16_t
    {
        eREMOVED_SHAPE_0 = 1 << 0,
        eREMOVED_SHAPE_1 = 1 << 1,
        eINTERNAL_HAS_IMPULSES = 1 << 2,
    };
};

struct PxContactPair
{
    PxShape* shapes[2] = {nullptr, nullptr};
    uint16_t contactCount = 0;
    PxPairFlags events = 0;
    uint16_t flags = 0;
    const PxContactPairPoint* points = nullptr; // kit-owned until the callback returns
    // Copies up to `capacity` points; returns how many.
    uint32_t extractContacts(PxContactPairPoint* buffer, uint32_t capacity) const;
};

struct PxContactPairHeaderFlag
{
    enum Enum : uint16_t
    {
        eREMOVED_ACTOR_0 = 1 << 0,
        eREMOVED_ACTOR_1 = 1 << 1,
    };
};

struct PxContactPairHeader
{
    PxRigidActor* actors[2] = {nullptr, nullptr};
    uint16_t flags = 0;
};

struct PxTriggerPairFlag
{
    enum Enum : uint8_t
    {
        eREMOVED_SHAPE_TRIGGER = 1 << 0,
        eREMOVED_SHAPE_OTHER = 1 << 1,
    };
};

struct PxTriggerPair
{
    PxShape* triggerShape = nullptr;
    PxRigidActor* triggerActor = nullptr;
    PxShape* otherShape = nullptr;
    PxRigidActor* otherActor = nullptr;
    PxPairFlag::Enum status = PxPairFlag::eNOTIFY_TOUCH_FOUND; // found or lost
    uint8_t flags = 0;
};

struct PxConstraintInfo
{
    void* externalReference = nullptr;
};

class PxSimulationEventCallback
{
public:
    virtual void onConstraintBreak(PxConstraintInfo* constraints, uint32_t count) = 0;
    virtual void onWake(PxRigidActor** actors, uint32_t count) = 0;
    virtual void onSleep(PxRigidActor** actors, uint32_t count) = 0;
    virtual void onContact(const PxContactPairHeader& header, const PxContactPair* pairs, uint32_t count) = 0;
    virtual void onTrigger(PxTriggerPair* pairs, uint32_t count) = 0;
    virtual void onAdvance() = 0;
    virtual ~PxSimulationEventCallback() = default;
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
        eANY_HIT = 1 << 4,
        eNO_BLOCK = 1 << 5,
    };
};

struct PxQueryHitType
{
    enum Enum
    {
        eNONE = 0,
        eTOUCH = 1,
        eBLOCK = 2,
    };
};

struct PxHitFlag
{
    enum Enum : uint16_t
    {
        ePOSITION = 1 << 0,
        eNORMAL = 1 << 1,
        eDISTANCE = 1 << 2,
        eUV = 1 << 3,
        eMESH_BOTH_SIDES = 1 << 5,
        eMTD = 1 << 9,
        eDEFAULT = ePOSITION | eNORMAL | eDISTANCE,
    };
};
using PxHitFlags = uint16_t;

struct PxQueryFilterData
{
    PxFilterData data;
    uint16_t flags = PxQueryFlag::eSTATIC | PxQueryFlag::eDYNAMIC;
    PxQueryFilterData() = default;
    PxQueryFilterData(const PxFilterData& d, uint16_t f) : data(d), flags(f) {}
    explicit PxQueryFilterData(uint16_t f) : flags(f) {}
};

struct PxQueryHit
{
    PxRigidActor* actor = nullptr;
    PxShape* shape = nullptr;
    uint32_t faceIndex = 0xFFFFFFFFu;
};

struct PxLocationHit : PxQueryHit
{
    PxVec3 position;
    PxVec3 normal;
    float distance = 3.4028235e38f;
};

struct PxRaycastHit : PxLocationHit
{
    float u = 0.0f, v = 0.0f;
};
using PxSweepHit = PxLocationHit;
using PxOverlapHit = PxQueryHit;

// Decides per candidate shape (pre) and per found hit (post).
class PxQueryFilterCallback
{
public:
    virtual PxQueryHitType::Enum preFilter(const PxFilterData& filterData, const PxShape* shape,
                                           const PxRigidActor* actor, PxHitFlags& queryFlags) = 0;
    virtual PxQueryHitType::Enum postFilter(const PxFilterData& filterData, const PxQueryHit& hit) = 0;
    virtual ~PxQueryFilterCallback() = default;
};

// Receives the hits of a query: the nearest blocking hit, and touches in
// batches of the touch buffer's size.
template<class Hit>
struct PxHitCallback
{
    Hit block;
    bool hasBlock = false;
    Hit* touches = nullptr;
    uint32_t maxNbTouches = 0;
    uint32_t nbTouches = 0;
    PxHitCallback(Hit* touchBuffer, uint32_t touchCapacity) : touches(touchBuffer), maxNbTouches(touchCapacity) {}
    virtual ~PxHitCallback() = default;
    // A full touch buffer or the query's end; false stops the query.
    virtual bool processTouches(const Hit* buffer, uint32_t count) = 0;
    virtual void finalizeQuery() {}
    bool hasAnyHits() const { return hasBlock || nbTouches > 0; }
};

template<class Hit>
struct PxHitBuffer : PxHitCallback<Hit>
{
    explicit PxHitBuffer(Hit* touchBuffer = nullptr, uint32_t touchCapacity = 0)
        : PxHitCallback<Hit>(touchBuffer, touchCapacity)
    {
    }
    bool processTouches(const Hit*, uint32_t) override { return false; }
    uint32_t getNbTouches() const { return this->nbTouches; }
    const Hit& getTouch(uint32_t i) const { return this->touches[i]; }
};

using PxRaycastCallback = PxHitCallback<PxRaycastHit>;
using PxSweepCallback = PxHitCallback<PxSweepHit>;
using PxOverlapCallback = PxHitCallback<PxOverlapHit>;
using PxRaycastBuffer = PxHitBuffer<PxRaycastHit>;
using PxSweepBuffer = PxHitBuffer<PxSweepHit>;
using PxOverlapBuffer = PxHitBuffer<PxOverlapHit>;

struct PxGeometryQuery
{
    // Squared distance from the point to the geometry at the pose, with the
    // closest point; 0 inside or on it, -1 for a geometry it cannot measure.
    static float pointDistance(const PxVec3& point, const PxGeometry& geometry, const PxTransform& pose,
                               PxVec3* closestPoint = nullptr);
    // World bounds (min, max) of the geometry at the pose, scaled by inflation.
    static void getWorldBounds(const PxGeometry& geometry, const PxTransform& pose, PxVec3& min, PxVec3& max,
                               float inflation = 1.01f);
    // Sweeps a sphere along a unit direction against one geometry. With
    // eMTD, a sphere that starts overlapping a box, sphere or capsule
    // reports a negative distance (the depth) and, as normal, the direction
    // that moves the geometry out of the sphere; otherwise an overlap at the
    // start reports distance 0.
    static bool sweep(const PxVec3& unitDir, float distance, const PxSphereGeometry& sphere, const PxTransform& pose0,
                      const PxGeometry& geometry, const PxTransform& pose1, PxSweepHit& hit,
                      PxHitFlags flags = PxHitFlag::eDEFAULT, float inflation = 0.0f);
};

// ------------------------------------------------------------ tasks
// A unit of kit work the host runs: run, then release (which hands the
// task's continuation on).
class PxBaseTask
{
public:
    virtual ~PxBaseTask() = default;
    virtual void run() = 0;
    virtual void release() = 0;
    virtual const char* getName() const = 0;
};

// The host's task runner.
class PxCpuDispatcher
{
public:
    virtual ~PxCpuDispatcher() = default;
    virtual void submitTask(PxBaseTask& task) = 0;
    virtual uint32_t getWorkerCount() const = 0;
};

// ------------------------------------------------------------ scene
struct PxSceneFlag
{
    enum Enum : uint32_t
    {
        eENABLE_CCD = 1 << 1,
        eADAPTIVE_FORCE = 1 << 3,
        eENABLE_KINEMATIC_STATIC_PAIRS = 1 << 4,
        eENABLE_KINEMATIC_PAIRS = 1 << 5,
        eENABLE_PCM = 1 << 9,
    };
};
using PxSceneFlags = uint32_t;

struct PxBroadPhaseType
{
    enum Enum
    {
        eSAP,
        eMBP,
    };
};

struct PxActorTypeFlag
{
    enum Enum : uint16_t
    {
        eRIGID_STATIC = 1 << 0,
        eRIGID_DYNAMIC = 1 << 1,
    };
};

struct PxSceneDesc
{
    PxVec3 gravity;
    PxSimulationFilterShader filterShader = nullptr;
    PxSimulationEventCallback* simulationEventCallback = nullptr;
    // Runs the step as a task; without one the step runs in simulate.
    PxCpuDispatcher* cpuDispatcher = nullptr;
    PxSceneFlags flags = 0;
    PxBroadPhaseType::Enum broadPhaseType = PxBroadPhaseType::eSAP;
};

struct PxSceneImpl;

class PxScene
{
public:
    void release();
    void addActor(PxRigidActor& actor);
    void removeActor(PxRigidActor& actor, bool wakeOnLostTouch = true);
    uint32_t getNbActors() const;
    uint32_t getNbActors(uint16_t typeFlags) const;

    void setGravity(const PxVec3& g);
    PxVec3 getGravity() const;
    void setBounceThresholdVelocity(float v) { m_BounceThreshold = v; }
    float getBounceThresholdVelocity() const { return m_BounceThreshold; }
    PxSceneFlags getFlags() const { return m_Flags; }
    PxBroadPhaseType::Enum getBroadPhaseType() const { return m_BroadPhase; }

    void setSimulationEventCallback(PxSimulationEventCallback* callback) { m_Callback = callback; }
    PxSimulationEventCallback* getSimulationEventCallback() const { return m_Callback; }

    // One fixed step of elapsedTime; the results, and the simulation
    // events, come with fetchResults. A zero, negative or non-finite time
    // does nothing. With a dispatcher the step runs as a task and the
    // completion task, if any, is submitted after it; fetchResults must wait
    // for that completion first.
    void simulate(float elapsedTime, PxBaseTask* completionTask = nullptr);
    bool fetchResults(bool block = true);

    // Rays along a unit direction. A zero, negative or non-finite distance,
    // or a non-finite or zero origin or direction, answers no hit. The
    // filter callback is used for the stages the filter flags name.
    bool raycast(const PxVec3& origin, const PxVec3& unitDir, float distance, PxRaycastCallback& hits,
                 PxHitFlags hitFlags = PxHitFlag::eDEFAULT, const PxQueryFilterData& filter = PxQueryFilterData(),
                 PxQueryFilterCallback* filterCall = nullptr) const;
    // A convex geometry (box, sphere, capsule) swept along a unit direction.
    bool sweep(const PxGeometry& geometry, const PxTransform& pose, const PxVec3& unitDir, float distance,
               PxSweepCallback& hits, PxHitFlags hitFlags = PxHitFlag::eDEFAULT,
               const PxQueryFilterData& filter = PxQueryFilterData(), PxQueryFilterCallback* filterCall = nullptr,
               float inflation = 0.0f) const;
    // Shapes overlapping a convex geometry at a pose.
    bool overlap(const PxGeometry& geometry, const PxTransform& pose, PxOverlapCallback& hits,
                 const PxQueryFilterData& filter = PxQueryFilterData(), PxQueryFilterCallback* filterCall = nullptr) const;

private:
    friend class PxPhysics;
    friend class PxRigidActor;
    friend class PxRigidDynamic;
    friend class PxShape;
    friend struct PxKit;
    PxScene() = default;
    ~PxScene();
    PxSceneImpl* m_Impl = nullptr;
    PxSimulationEventCallback* m_Callback = nullptr;
    float m_BounceThreshold = 2.0f;
    PxSceneFlags m_Flags = 0;
    PxBroadPhaseType::Enum m_BroadPhase = PxBroadPhaseType::eSAP;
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
    // Reads cooked bytes; null (with a kit error) for anything malformed.
    PxTriangleMesh* createTriangleMesh(PxInputStream& stream);
    PxConvexMesh* createConvexMesh(PxInputStream& stream);
    // Shapes alive in every actor of this kit.
    uint32_t getNbShapes() const;

private:
    PxFoundation& m_Foundation;
    uint32_t m_MaterialCount = 0;
};

PxPhysics* PxCreatePhysics(PxFoundation& foundation);
PxCooking* PxCreateCooking(PxFoundation& foundation, const PxCookingParams& params = PxCookingParams());
} // namespace pxkit
