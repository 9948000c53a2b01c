#pragma once
// The 3D physics module's operations for the rest of the engine (meshes,
// particles, audio, cameras, the scripting bridge, primitive creation).
// Null while physics is not registered; callers then do nothing physical.
#include <cstdint>

#include "Runtime/Containers/ContainersFwd.h"
#include "Runtime/Math/Matrix3x3f.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector3f.h"

class Collider;
class GameObject;
class Mesh;
class Rigidbody;
struct CollisionRecord;
namespace Brume
{
class Component;
}

struct ColliderShapeInfo
{
    Collider* collider = nullptr;
    int32_t kind = 0; // 0 mesh, 1 box, 2 sphere, 3 capsule
    Vector3f centre = Vector3f::zero;
    Quaternionf rotation = Quaternionf::identity;
    Vector3f size = Vector3f::zero;
    Mesh* mesh = nullptr;
};

struct RigidbodyState
{
    Vector3f position = Vector3f::zero;
    Quaternionf rotation = Quaternionf::identity;
    Vector3f velocity = Vector3f::zero;
    Vector3f angularVelocity = Vector3f::zero;
};

class IPhysics
{
public:
    // Kit objects (meshes, height fields) are opaque here.
    typedef void* KitObject;

    virtual bool OverlapBox(const Vector3f& centre, const Vector3f& halfExtents, const Quaternionf& rotation,
                            int32_t layerMask, int32_t triggerInteraction, void* collector) = 0;
    virtual bool GetColliderShapeInfo(Collider* collider, ColliderShapeInfo& out) = 0;
    virtual void GetCollidersInChildren(GameObject& go, bool includeInactive, bool includeDisabled,
                                        dynamic_array<Collider*>& out) = 0;
    virtual void SetRigidbodyState(Rigidbody& body, const RigidbodyState& state) = 0;
    virtual void GetRigidbodyState(Rigidbody& body, RigidbodyState& out) = 0;
    virtual Vector3f GetRigidbodyVelocity(Rigidbody& body) = 0;
    virtual Vector3f GetGravity() = 0;
    virtual bool GetRigidbodyIsKinematic(Rigidbody& body) = 0;
    virtual void SetCapsuleColliderHeight(Brume::Component& capsule, float height) = 0;
    // The scripting bridge's "Collision" argument; null without a scripting runtime.
    virtual void* ConvertCollisionToScripting(CollisionRecord& record) = 0;
    virtual int32_t GetColliderMaterialID(Collider& collider) = 0;
    virtual int32_t GetMeshColliderMeshID(Collider& collider) = 0;
    // `scale` is the 3x3 scale-and-skew part of the world transform, baked
    // into the vertices unless `transformKind` is 0.
    virtual KitObject CookKitMesh(Mesh* mesh, bool convex, int32_t options, const Matrix3x3f& scale,
                                  int32_t transformKind, float skinWidth) = 0;
    virtual bool CookMeshToBytes(Mesh* mesh, bool convex, bool inflate, bool bigEndianTarget,
                                 dynamic_array<uint8_t>& out) = 0;
    virtual void EmptyOperation() = 0;
    virtual void ReleaseKitObject(KitObject object) = 0;
    virtual KitObject CreateHeightField(const void* description) = 0;
    virtual void ReleaseTriangleMesh(KitObject mesh) = 0;
    virtual void ReleaseConvexMesh(KitObject mesh) = 0;
    virtual KitObject CreateMeshFromCookedData(bool convex, const void* bytes, uint32_t length) = 0;
    virtual void DeleteBuffer(void* buffer) = 0;
    virtual void AutoSyncTransforms() = 0;
    virtual bool GetAutoSyncTransforms() = 0;
    virtual void SetAutoSyncTransforms(bool value) = 0;
};
