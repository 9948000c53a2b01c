#pragma once
// The 3D physics module's ray queries and particle collision batches, for
// modules that must not depend on physics (cameras, particles). Null while
// physics is not running.
#include <cstdint>

#include "Runtime/Containers/ContainersFwd.h"
// Header-only records of the physics module: the interface passes them by value.
#include "Runtime/Dynamics/RaycastHit.h"

class Collider;
class GameObject;
class Rigidbody;

// Four particles side by side: indices, previous x/y/z, current x/y/z, radii.
struct ParticleCollisionQuad
{
    int32_t indices[4];
    float previousX[4], previousY[4], previousZ[4];
    float currentX[4], currentY[4], currentZ[4];
    float radius[4];
};

struct ParticleTriggerQuad : ParticleCollisionQuad
{
    int32_t inside[4]; // written: 1 inside, 0 outside
};

struct ParticleCollisionParams
{
    int32_t collidesWith;
    int32_t maxCollisionShapes;
    float colliderForce;
    bool collidesWithDynamic;
    bool multiplyColliderForceByParticleSize;
    bool multiplyColliderForceByParticleSpeed;
    bool multiplyColliderForceByCollisionAngle;
};

struct ParticleCollisionHit
{
    int32_t particleIndex;
    float start[3];
    float direction[3];
    float normal[3];
    float point[3];
    int32_t colliderInstanceID;
    int32_t bodyInstanceID;
};

struct ParticleColliderForce
{
    float force[3];
    float point[3];
    Rigidbody* body;
};

class IRaycast
{
public:
    IRaycast() = default;
    IRaycast(const IRaycast&) = delete;
    IRaycast& operator=(const IRaycast&) = delete;
    virtual ~IRaycast() = default;

    // `step` is four lanes of the same step length.
    virtual void CollideParticles(const float step[4], const dynamic_array<ParticleCollisionQuad>& quads,
                                  int32_t particleCount, const ParticleCollisionParams& params,
                                  dynamic_array<ParticleCollisionHit>& hits,
                                  dynamic_array<ParticleColliderForce>& forces) = 0;
    virtual void ApplyParticleForces(const dynamic_array<ParticleColliderForce>& forces) = 0;
    virtual void FindParticlesInColliders(dynamic_array<ParticleTriggerQuad>& quads, Collider* const* colliders,
                                          int32_t colliderCount) = 0;
    virtual bool Raycast(const Ray& ray, int32_t layerMask, int32_t triggerInteraction, RaycastHit& hit,
                         float maxDistance) = 0;
    virtual void RaycastAll(const Ray& ray, int32_t layerMask, int32_t triggerInteraction,
                            dynamic_array<RaycastHit>& hits, float maxDistance) = 0;
    // The game object of the hit collider's rigidbody, else of the collider;
    // null when the collider is gone.
    virtual GameObject* GetHitGameObject(const RaycastHit& hit) = 0;
};
