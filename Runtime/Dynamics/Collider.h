#pragma once
// The base of the components that give a game object a collision shape in
// the kit scene: on the actor of the nearest active rigidbody above it, or
// on a static actor of its own that follows its transform.
#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector3f.h"

namespace pxkit
{
class PxGeometry;
class PxShape;
class PxRigidActor;
class PxMaterial;
} // namespace pxkit

class PhysicMaterial;
class Rigidbody;
class Transform;
class MessageIdentifier;

// A position and rotation without scale.
struct ColliderPose
{
    Vector3f position = Vector3f::zero;
    Quaternionf rotation = Quaternionf::identity;
};

struct ColliderBounds
{
    Vector3f center = Vector3f::zero;
    Vector3f extent = Vector3f::zero;
};

class Collider : public Brume::Component
{
public:
    Collider(MemLabelId label, ObjectCreationMode mode);
    ~Collider() override;

    void AfterLoad(AfterLoadMode mode) override;
    void PrepareForDestroy() override;
    void OnMessageMaskChanged(uint32_t mask) override;
    void Deactivate(int mode) override;
    bool SupportsEnabled() const override { return true; }
    bool GetEnabled() const override { return m_Enabled; }
    void SetEnabled(bool enabled) override;

    virtual bool SupportsMaterial() const { return true; }
    virtual bool SupportsIsTrigger() const { return true; }
    virtual void SetIsTrigger(bool trigger);
    virtual bool GetIsTrigger() const { return m_IsTrigger; }
    virtual Rigidbody* GetAttachedRigidbody() const;
    virtual ColliderBounds GetBounds() const;
    virtual void Create(Rigidbody* ignoreRigidbody) = 0;
    virtual void Cleanup();
    virtual void Recreate();
    virtual void CreateIfNeeded();
    virtual bool ReattachIfRigidbodyChanged();
    virtual void ScaleChanged() {}
    virtual void UpdateShapePose(bool updateMass);
    virtual void TransformChanged(bool moved, bool scaled, bool updateMass);
    // The shape's world pose for a transform (no scale).
    virtual ColliderPose GetGlobalPose(const Transform& transform) const;
    virtual void UpdateStaticActorPose();

    pxkit::PxShape* GetShape() const { return m_Shape; }
    PPtr<PhysicMaterial> GetMaterial() const { return m_Material; }
    int32_t GetMaterialID() const { return m_Material.GetInstanceID(); }
    void SetMaterial(PPtr<PhysicMaterial> material);
    // This collider stops colliding with `other` (one side; call it on both
    // for a symmetric pair).
    void IgnoreCollision(Collider* other, bool ignore);
    bool IsCollisionIgnored(const Collider* other) const;
    Vector3f ClosestPoint(const Vector3f& point);
    Rigidbody* FindNewAttachedRigidbody(Rigidbody* ignore) const;
    void UpdateAttachedRigidbodyMass();
    // Helpers the rigidbody uses on every attached shape.
    void SetCollisionDetectionFilter(int mode);
    void SetDetectCollisionsFilter(bool noCollisions);
    void ApplyLayer();
    void ForceRecreate();
    // The collider whose address filter data words 1 and 3 carry.
    static Collider* FromFilterWords(uint32_t low, uint32_t high);

    DECLARE_OBJECT_SERIALIZE()
    // The record is inline so that modules below this one can name the
    // parameter type of the trigger messages without linking physics.
    const TypeRecord* GetTypeRecord() const override { return &s_TypeRecord; }
    static inline TypeRecord s_TypeRecord{};

protected:
    void CreateShape(const pxkit::PxGeometry& geometry, Rigidbody* ignore);
    bool GetRelativePose(const Transform& bodyTransform, ColliderPose& out) const;
    void ApplyShapeLocalPose(const ColliderPose& pose);
    // The common body of the subclasses' UpdateShapePose.
    void UpdateShapePoseCommon(bool updateMass);
    pxkit::PxMaterial* ChooseKitMaterial() const;

    pxkit::PxShape* m_Shape = nullptr;
    PPtr<PhysicMaterial> m_Material;
    bool m_IsTrigger = false;
    bool m_Enabled = true;
    float m_ContactOffset = 0.0f;

private:
    void SetupShape(const pxkit::PxGeometry& geometry, pxkit::PxRigidActor& actor, int mode, bool noCollisions);
    static uint8_t ShapeFlagsFor(uint8_t flags, bool trigger, bool concave, bool dynamicNonKinematic);

    void RemoveIgnoredBy(Collider* holder);

    std::vector<Collider*> m_IgnoredColliders; // sorted by address
    std::vector<Collider*> m_IgnoredBy;        // colliders whose sets name this one
    bool m_IsCounted = false;
};

extern MessageIdentifier kForceRecreateCollider; // "ForceRecreateCollider", no data

// The contact-report bits of filter word 0 for a message mask.
uint32_t ContactReportBitsForMask(uint32_t mask);
