#pragma once
// A capsule of m_Radius and full height m_Height along local axis
// m_Direction (0 x, 1 y, 2 z) around m_Center.
#include "Runtime/Dynamics/Collider.h"

class CapsuleCollider : public Collider
{
public:
    CapsuleCollider(MemLabelId label, ObjectCreationMode mode);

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
    void SetHeight(float height);
    float GetHeight() const { return m_Height; }
    void SetDirection(int direction);
    int GetDirection() const { return m_Direction; }
    void SetCenter(const Vector3f& center);
    const Vector3f& GetCenter() const { return m_Center; }
    // (radius, cylinder length), each at least 1e-5.
    void GetScaledRadiusAndLength(const Vector3f& extraScale, float& radius, float& length) const;
    // Turns the kit's x-axis capsule onto m_Direction.
    Quaternionf GetDirectionRotation() const;
    Vector3f GetWorldCenter() const;

    DECLARE_OBJECT_SERIALIZE()
    BRUME_DECLARE_OBJECT_CLASS

private:
    void ApplyGeometry();

    float m_Radius = 0.5f;
    float m_Height = 1.0f;
    int32_t m_Direction = 1;
    Vector3f m_Center = Vector3f::zero;
};
