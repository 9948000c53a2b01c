#include "Runtime/Dynamics/PhysicsModule.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/CapsuleCollider.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/PhysicsQuery.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/SphereCollider.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Interfaces/IRaycast.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "platform/physicskit/PxPhysicsAPI.h"

namespace
{
class PhysicsModule : public IPhysics
{
public:
    bool OverlapBox(const Vector3f& centre, const Vector3f& halfExtents, const Quaternionf& rotation, int32_t layerMask,
                    int32_t triggerInteraction, void* collector) override
    {
        GetPhysicsManager().GetPhysicsQuery().OverlapBox(centre, halfExtents, rotation, layerMask,
                                                         static_cast<QueryTriggerInteraction>(triggerInteraction),
                                                         static_cast<IOverlapCollector*>(collector));
        return true;
    }

    bool GetColliderShapeInfo(Collider* collider, ColliderShapeInfo& out) override
    {
        if (collider == nullptr || collider->GetGameObjectPtr() == nullptr)
            return false;
        const Transform& t = *collider->GetGameObject().QueryTransform();
        if (collider->Is<BoxCollider>())
        {
            auto* box = static_cast<BoxCollider*>(collider);
            out.kind = 1;
            out.centre = box->GetWorldCenter();
            out.rotation = t.GetWorldRotation();
            out.size = box->GetScaledHalfExtents(Vector3f::one) * 2.0f;
        }
        else if (collider->Is<SphereCollider>())
        {
            auto* sphere = static_cast<SphereCollider*>(collider);
            const Vector3f s = t.GetWorldScaleApprox();
            const float d = 2.0f * std::fabs(sphere->GetRadius()) *
                            std::max(std::fabs(s.x), std::max(std::fabs(s.y), std::fabs(s.z)));
            out.kind = 2;
            out.centre = sphere->GetWorldCenter();
            out.rotation = t.GetWorldRotation();
            out.size = Vector3f(d, d, d);
        }
        else if (collider->Is<CapsuleCollider>())
        {
            auto* capsule = static_cast<CapsuleCollider*>(collider);
            float r, l;
            capsule->GetScaledRadiusAndLength(Vector3f::one, r, l);
            out.kind = 3;
            out.centre = capsule->GetWorldCenter();
            out.size = Vector3f(2.0f * r, l + 2.0f * r, 2.0f * r);
            // Local y is the capsule's axis.
            Quaternionf turn = Quaternionf::identity;
            if (capsule->GetDirection() == 0)
                turn = Quaternionf(0.0f, 0.0f, -0.70710677f, 0.70710677f);
            else if (capsule->GetDirection() == 2)
                turn = Quaternionf(0.70710677f, 0.0f, 0.0f, 0.70710677f);
            out.rotation = t.GetWorldRotation() * turn;
        }
        else
            return false;
        out.mesh = nullptr;
        out.collider = collider;
        return true;
    }

    void GetCollidersInChildren(GameObject& go, bool includeInactive, bool includeDisabled,
                                dynamic_array<Collider*>& out) override
    {
        dynamic_array<Brume::Component*> found(kMemTempAlloc);
        GetComponentsInHierarchy(go, includeInactive, &Collider::s_TypeRecord, found);
        for (Brume::Component* c : found)
            out.push_back(static_cast<Collider*>(c));
        if (includeDisabled)
            return;
        for (size_t i = 0; i < out.size();)
        {
            if (out[i]->GetEnabled())
            {
                ++i;
                continue;
            }
            out[i] = out.back();
            out.pop_back();
        }
    }

    void SetRigidbodyState(Rigidbody& body, const RigidbodyState& state) override
    {
        body.SetPosition(state.position, true, false);
        body.SetRotation(state.rotation, true, false);
        body.SetVelocity(state.velocity);
        body.SetAngularVelocity(state.angularVelocity);
    }

    void GetRigidbodyState(Rigidbody& body, RigidbodyState& out) override
    {
        out.position = body.GetPosition();
        out.rotation = body.GetRotation();
        out.velocity = body.GetVelocity();
        out.angularVelocity = body.GetAngularVelocity();
    }

    Vector3f GetRigidbodyVelocity(Rigidbody& body) override { return body.GetVelocity(); }
    Vector3f GetGravity() override { return GetPhysicsManager().GetGravity(); }
    bool GetRigidbodyIsKinematic(Rigidbody& body) override { return body.GetIsKinematic(); }

    void SetCapsuleColliderHeight(Brume::Component& capsule, float height) override
    {
        if (capsule.Is<CapsuleCollider>())
            static_cast<CapsuleCollider&>(capsule).SetHeight(height);
    }

    // No scripting objects exist in this build of the bridge.
    void* ConvertCollisionToScripting(CollisionRecord&) override { return nullptr; }
    int32_t GetColliderMaterialID(Collider& collider) override { return collider.GetMaterialID(); }
    // Mesh colliders, cooking and height fields need the mesh module.
    int32_t GetMeshColliderMeshID(Collider&) override { return 0; }
    KitObject CookKitMesh(Mesh*, bool, int32_t, const Vector3f&, int32_t, float) override { return nullptr; }
    bool CookMeshToBytes(Mesh*, int32_t, int32_t, dynamic_array<uint8_t>&) override { return false; }
    void EmptyOperation() override {}
    void ReleaseKitObject(KitObject) override {}
    KitObject CreateHeightField(const void*) override { return nullptr; }
    void ReleaseTriangleMesh(KitObject) override {}
    void ReleaseConvexMesh(KitObject) override {}
    // Without bytes there is nothing to read (not a buffer of garbage).
    KitObject CreateMeshFromCookedData(bool, const void*, uint32_t) override { return nullptr; }
    void DeleteBuffer(void* buffer) override { ::operator delete(buffer); }
    void AutoSyncTransforms() override { GetPhysicsManager().AutoSyncTransforms(); }
    bool GetAutoSyncTransforms() override { return GetPhysicsManager().GetAutoSyncTransforms(); }
    void SetAutoSyncTransforms(bool value) override { GetPhysicsManager().SetAutoSyncTransforms(value); }
};

class PhysXRaycast : public IRaycast
{
public:
    void CollideParticles(const float step[4], const dynamic_array<ParticleCollisionQuad>& quads, int32_t particleCount,
                          const ParticleCollisionParams& params, dynamic_array<ParticleCollisionHit>& hits,
                          dynamic_array<ParticleColliderForce>& forces) override;
    void ApplyParticleForces(const dynamic_array<ParticleColliderForce>& forces) override;
    void FindParticlesInColliders(dynamic_array<ParticleTriggerQuad>& quads, Collider* const* colliders,
                                  int32_t colliderCount) override;

    bool Raycast(const Ray& ray, int32_t layerMask, int32_t triggerInteraction, RaycastHit& hit,
                 float maxDistance) override
    {
        return GetPhysicsManager().GetPhysicsQuery().Raycast(ray, maxDistance, hit, layerMask,
                                                             static_cast<QueryTriggerInteraction>(triggerInteraction));
    }

    void RaycastAll(const Ray& ray, int32_t layerMask, int32_t triggerInteraction, dynamic_array<RaycastHit>& hits,
                    float maxDistance) override
    {
        dynamic_array<RaycastHit> found = GetPhysicsManager().GetPhysicsQuery().RaycastAll(
            ray, maxDistance, layerMask, static_cast<QueryTriggerInteraction>(triggerInteraction));
        for (const RaycastHit& h : found)
            hits.push_back(h);
    }

    GameObject* GetHitGameObject(const RaycastHit& hit) override
    {
        Object* object = Object::FindObjectByInstanceId(hit.collider);
        if (object == nullptr || !object->Is<Collider>())
            return nullptr;
        Collider* collider = static_cast<Collider*>(object);
        if (Rigidbody* body = collider->GetAttachedRigidbody())
            return body->GetGameObjectPtr();
        return collider->GetGameObjectPtr();
    }
};

void PhysXRaycast::CollideParticles(const float*, const dynamic_array<ParticleCollisionQuad>&, int32_t,
                                    const ParticleCollisionParams&, dynamic_array<ParticleCollisionHit>&,
                                    dynamic_array<ParticleColliderForce>&)
{
}

void PhysXRaycast::ApplyParticleForces(const dynamic_array<ParticleColliderForce>&) {}

void PhysXRaycast::FindParticlesInColliders(dynamic_array<ParticleTriggerQuad>&, Collider* const*, int32_t) {}
} // namespace

void RegisterPhysicsModule()
{
    if (ModuleInterfaces::GetPhysics() == nullptr)
        ModuleInterfaces::SetPhysics(new PhysicsModule());
}

void UnregisterPhysicsModule()
{
    delete static_cast<PhysicsModule*>(ModuleInterfaces::GetPhysics());
    ModuleInterfaces::SetPhysics(nullptr);
}

void CreateRaycastInterface()
{
    if (ModuleInterfaces::GetRaycast() == nullptr)
        ModuleInterfaces::SetRaycast(new PhysXRaycast());
}

void DestroyRaycastInterface()
{
    delete ModuleInterfaces::GetRaycast();
    ModuleInterfaces::SetRaycast(nullptr);
}
