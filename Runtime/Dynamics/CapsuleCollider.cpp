#include "Runtime/Dynamics/CapsuleCollider.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/RendererSeams.h"
#include "Runtime/Transform/Transform.h"
#include "platform/physicskit/PxPhysicsAPI.h"
#include "serialize/MathSerializeTraits.h"
#include "serialize/TransferKinds.h"

using namespace pxkit;

BRUME_IMPLEMENT_OBJECT_CLASS(CapsuleCollider, &Collider::s_TypeRecord, "CapsuleCollider", "", 136, false, nullptr,
                             nullptr, nullptr)

CapsuleCollider::CapsuleCollider(MemLabelId label, ObjectCreationMode mode) : Collider(label, mode) {}

void CapsuleCollider::GetScaledRadiusAndLength(const Vector3f& extraScale, float& radius, float& length) const
{
    const Vector3f s = Scale(GetGameObject().QueryTransform()->GetWorldScaleApprox(), extraScale);
    const float axes[3] = {s.x, s.y, s.z};
    // A direction outside 0-2 would index past the scale: it means x, as in
    // the rotation.
    const int d = m_Direction >= 0 && m_Direction <= 2 ? m_Direction : 0;
    const float a = std::fabs(axes[d]);
    const float b = std::max(std::fabs(axes[(d + 1) % 3]), std::fabs(axes[(d + 2) % 3]));
    const float r = m_Radius * b;
    length = std::max(std::fabs(m_Height * a), 1e-5f) - 2.0f * r;
    length = std::max(length, 1e-5f);
    radius = std::max(r, 1e-5f);
}

Quaternionf CapsuleCollider::GetDirectionRotation() const
{
    if (m_Direction == 2)
        return Quaternionf(0.0f, 0.70710677f, 0.0f, 0.70710677f);
    if (m_Direction == 1)
        return Quaternionf(0.0f, 0.0f, -0.70710677f, 0.70710677f);
    return Quaternionf::identity;
}

Vector3f CapsuleCollider::GetWorldCenter() const
{
    return GetGameObject().QueryTransform()->PointToWorld(m_Center);
}

void CapsuleCollider::Create(Rigidbody* ignoreRigidbody)
{
    if (m_Shape != nullptr)
        Cleanup();
    float radius, length;
    GetScaledRadiusAndLength(Vector3f::one, radius, length);
    CreateShape(PxCapsuleGeometry(radius, length * 0.5f), ignoreRigidbody);
}

void CapsuleCollider::ApplyGeometry()
{
    if (m_Shape == nullptr)
        return;
    float radius, length;
    GetScaledRadiusAndLength(Vector3f::one, radius, length);
    m_Shape->setGeometry(PxCapsuleGeometry(radius, length * 0.5f));
    UpdateAttachedRigidbodyMass();
}

void CapsuleCollider::ScaleChanged()
{
    ApplyGeometry();
}

void CapsuleCollider::UpdateShapePose(bool updateMass)
{
    UpdateShapePoseCommon(updateMass);
}

ColliderPose CapsuleCollider::GetGlobalPose(const Transform& transform) const
{
    ColliderPose pose;
    pose.position = transform.PointToWorld(m_Center);
    pose.rotation = transform.GetWorldRotation() * GetDirectionRotation();
    return pose;
}

void CapsuleCollider::UpdateStaticActorPose()
{
    Collider::UpdateStaticActorPose();
}

void CapsuleCollider::SetRadius(float radius)
{
    m_Radius = radius;
    ApplyGeometry();
}

void CapsuleCollider::SetHeight(float height)
{
    m_Height = height;
    ApplyGeometry();
}

void CapsuleCollider::SetDirection(int direction)
{
    m_Direction = direction;
    UpdateShapePose(true);
}

void CapsuleCollider::SetCenter(const Vector3f& center)
{
    m_Center = center;
    if (m_Shape != nullptr)
        UpdateShapePose(true);
}

void CapsuleCollider::AfterLoad(AfterLoadMode mode)
{
    if (m_Shape != nullptr)
    {
        SetRadius(m_Radius);
        SetHeight(m_Height);
        SetCenter(m_Center);
        SetDirection(m_Direction);
    }
    Collider::AfterLoad(mode);
}

void CapsuleCollider::ResetToDefaults()
{
    m_Radius = 0.5f;
    m_Height = 1.0f;
    m_Direction = 1;
    m_Center = Vector3f::zero;
}

void CapsuleCollider::ResetDependentDefaults()
{
    Vector3f center = Vector3f::zero, extent;
    float radius = 0.5f, height = 1.0f;
    if (GetGameObjectPtr() != nullptr && CalculateLocalRendererBounds(GetGameObject(), center, extent))
    {
        radius = std::max(extent.x, extent.z);
        height = 2.0f * extent.y;
    }
    else
        center = Vector3f::zero;
    SetRadius(radius);
    SetHeight(height);
    SetCenter(center);
    SetDirection(1);
}

template<class TransferFunction>
void CapsuleCollider::Transfer(TransferFunction& transfer)
{
    Collider::Transfer(transfer);
    transfer.SetVersion(1);
    transfer.Transfer(m_Radius, "m_Radius");
    transfer.Transfer(m_Height, "m_Height");
    transfer.Transfer(m_Direction, "m_Direction", 0x800000);
    transfer.Transfer(m_Center, "m_Center", 0x200000);
}
IMPLEMENT_OBJECT_SERIALIZE(CapsuleCollider)
