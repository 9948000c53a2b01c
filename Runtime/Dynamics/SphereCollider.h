#pragma once
// A sphere of m_Radius around m_Center; the largest scale axis scales it.
#include "Runtime/Dynamics/Collider.h"

class SphereCollider : public Collider
{
public:
    SphereCollider(MemLabelId label, ObjectCreationMode mode);

    void AfterLoad(AfterLoadMode mode) override;
    void ResetToDefaults() override;
    void ResetDependentDefaults() override;
    void Create(Rigidbody* ignoreRigidbody) override;
    void ScaleChanged() override;
    void UpdateShapePose(bool updateMass) override;
    ColliderPose GetGlobalPose(const Transform& transform) const override;
    void UpdateStaticActorPose() override;

    void SetRadius(float radius);
    float GetRadius() const { return m_Radius; }
    void SetCenter(const Vector3f& center);
    const Vector3f& GetCenter() const { return m_Center; }
    float GetScaledRadius(const Vector3f& extraScale) const;
    Vector3f GetWorldCenter() const;

    DECLARE_OBJECT_SERIALIZE()
    BRUME_DECLARE_OBJECT_CLASS

private:
    float m_Radius = 0.5f;
    Vector3f m_Center = Vector3f::zero;
};
