#pragma once
// A box of m_Size around m_Center, scaled by the transform.
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/PhysicsManager.h"

class BoxCollider : public Collider
{
public:
    BoxCollider(MemLabelId label, ObjectCreationMode mode);
    ~BoxCollider() override;

    void AfterLoad(AfterLoadMode mode) override;
    void PrepareForDestroy() override;
    void ResetToDefaults() override;
    void ResetDependentDefaults() override;
    void Create(Rigidbody* ignoreRigidbody) override;
    void Cleanup() override;
    void ScaleChanged() override;
    void UpdateShapePose(bool updateMass) override;
    ColliderPose GetGlobalPose(const Transform& transform) const override;
    void UpdateStaticActorPose() override;

    void SetSize(const Vector3f& size);
    const Vector3f& GetSize() const { return m_Size; }
    void SetCenter(const Vector3f& center);
    const Vector3f& GetCenter() const { return m_Center; }
    // Half extents under the transform's scale times extraScale; never
    // negative or below 2^-23.
    Vector3f GetScaledHalfExtents(const Vector3f& extraScale);
    Vector3f GetWorldCenter() const;

    DECLARE_OBJECT_SERIALIZE()
    BRUME_DECLARE_OBJECT_CLASS

private:
    Vector3f m_Size = Vector3f::one;
    Vector3f m_Center = Vector3f::zero;
    DeferredMessage m_NegativeScaleMessage;
    DeferredMessage m_StaticBatchMessage;
};
