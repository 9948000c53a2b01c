#pragma once
// The component that moves a game object under the simulation: one dynamic
// kit actor carrying the shapes of the colliders below it. Freeze
// constraints are enforced here, not by the kit.
#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector3f.h"

namespace pxkit
{
class PxRigidDynamic;
}

class Collider;
class Rigidbody;

// A non-convex mesh collider's entry in its body's list of colliders that
// re-create their shapes when the body's kinematic state changes.
struct KinematicDependentLink
{
    Rigidbody* body = nullptr;
    Collider* collider = nullptr;
};

enum ForceMode : int32_t
{
    kForceModeForce = 0,
    kForceModeImpulse = 1,
    kForceModeVelocityChange = 2,
    kForceModeAcceleration = 5,
};

enum RigidbodyConstraints : int32_t
{
    kFreezePositionX = 2,
    kFreezePositionY = 4,
    kFreezePositionZ = 8,
    kFreezeRotationX = 16,
    kFreezeRotationY = 32,
    kFreezeRotationZ = 64,
    kFreezeRotation = 112,
};

enum RigidbodyInterpolation : uint8_t
{
    kInterpolateNone = 0,
    kInterpolate = 1,
    kExtrapolate = 2,
};

// Kept for bodies that interpolate or extrapolate between steps.
struct InterpolationNode
{
    Vector3f previousPosition = Vector3f::zero;
    Quaternionf previousRotation = Quaternionf::identity;
    class Rigidbody* body = nullptr;
    uint32_t skip = 1; // leave the transform alone until the next step
};

class Rigidbody : public Brume::Component
{
public:
    static constexpr float kMinMass = 1e-7f;
    static constexpr float kMaxMass = 1e9f;

    Rigidbody(MemLabelId label, ObjectCreationMode mode);
    ~Rigidbody() override;

    void AfterLoad(AfterLoadMode mode) override;
    void PrepareForDestroy() override;
    void CheckConsistency() override;
    void ResetToDefaults() override;
    void OnMessageMaskChanged(uint32_t mask) override;
    void Deactivate(int mode) override;

    void Create(bool addToScene);
    void ReleaseBody(bool recreateColliders);
    pxkit::PxRigidDynamic* GetActor() const { return m_Actor; }
    bool IsInScene() const { return m_InScene; }

    void SetMass(float mass);
    float GetMass() const;
    void SetDrag(float drag);
    float GetDrag() const { return m_Drag; }
    void SetAngularDrag(float drag);
    float GetAngularDrag() const { return m_AngularDrag; }
    void SetUseGravity(bool gravity);
    bool GetUseGravity() const { return m_UseGravity; }
    void SetIsKinematic(bool kinematic);
    // Links the collider's entry (moving it from another body).
    void AttachKinematicDependentCollider(KinematicDependentLink& link);
    static void DetachKinematicDependentCollider(KinematicDependentLink& link);
    bool GetIsKinematic() const { return m_IsKinematic; }
    void SetConstraints(int32_t constraints);
    int32_t GetConstraints() const { return m_Constraints; }
    void SetCollisionDetectionMode(int32_t mode);
    int32_t GetCollisionDetectionMode() const { return m_CollisionDetection; }
    void SetDetectCollisions(bool detect);
    bool GetDetectCollisions() const { return m_DetectCollisions; }
    void SetInterpolation(uint8_t interpolation);
    uint8_t GetInterpolation() const { return m_Interpolate; }
    void SetCenterOfMass(const Vector3f& centre);
    Vector3f GetCenterOfMass() const;
    void SetInertiaTensor(const Vector3f& tensor);
    Vector3f GetInertiaTensor() const;
    void SetInertiaTensorRotation(const Quaternionf& rotation);
    void SetSolverIterations(int32_t n);
    void SetSolverVelocityIterations(int32_t n);

    void SetVelocity(const Vector3f& velocity);
    Vector3f GetVelocity() const;
    void SetAngularVelocity(const Vector3f& velocity);
    Vector3f GetAngularVelocity() const;
    Vector3f GetPosition() const;
    Quaternionf GetRotation() const;
    void GetGlobalPose(Vector3f& position, Quaternionf& rotation) const;
    void SetPosition(const Vector3f& position, bool apply, bool fromTransform);
    void SetRotation(const Quaternionf& rotation, bool apply, bool fromTransform);
    void MovePosition(const Vector3f& position);
    void MoveRotation(const Quaternionf& rotation);
    void AddForce(const Vector3f& force, int32_t mode);
    void AddRelativeForce(const Vector3f& force, int32_t mode);
    void AddTorque(const Vector3f& torque, int32_t mode);
    void AddRelativeTorque(const Vector3f& torque, int32_t mode);
    bool IsSleeping() const;
    void WakeUp();
    void Sleep();

    void UpdateMassDistribution();
    void ApplyConstraints();
    void SyncFromTransform(bool applyPose);
    void UpdatePoseFromTransform();
    void UpdateInterpolationRegistration();
    void RegisterBodyOrder();
    bool GetKinematicTargetFromTransform() const { return m_KinematicTargetFromTransform; }
    InterpolationNode* GetInterpolationNode() const { return m_InterpolationInfo; }
    int GetDepth() const { return m_Depth; }

    DECLARE_OBJECT_SERIALIZE()
    BRUME_DECLARE_OBJECT_CLASS

private:
    // Null leaves that part of the pose as it is.
    void SetKinematicTarget(const Vector3f* position, const Quaternionf* rotation);
    void Teleport(const Vector3f* position, const Quaternionf* rotation, bool apply, bool fromTransform);
    void Move(const Vector3f* position, const Quaternionf* rotation);

    float m_Mass = 1.0f;
    float m_Drag = 0.0f;
    float m_AngularDrag = 0.05f;
    bool m_UseGravity = true;
    bool m_IsKinematic = false;
    uint8_t m_Interpolate = kInterpolateNone;
    int32_t m_Constraints = 0;
    int32_t m_CollisionDetection = 0;

    pxkit::PxRigidDynamic* m_Actor = nullptr;
    bool m_InScene = false;
    bool m_ImplicitTensor = true;
    bool m_ImplicitCom = true;
    int32_t m_AppliedCollisionDetection = 0;
    bool m_DetectCollisions = true;
    bool m_AppliedDetectCollisions = true;
    bool m_KinematicTargetFromTransform = false;
    InterpolationNode* m_InterpolationInfo = nullptr;
    int m_Depth = -1; // the depth list holding the body, -1 for none
    std::vector<KinematicDependentLink*> m_KinematicDependentColliders;
};

// True for finite quaternions whose length is within 0.01 of 1.
bool IsUnitQuaternion(const Quaternionf& q);
