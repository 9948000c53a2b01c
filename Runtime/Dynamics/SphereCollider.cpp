#include "Runtime/Dynamics/SphereCollider.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/RendererSeams.h"
#include "Runtime/Transform/Transform.h"
#include "platform/physicskit/PxPhysicsAPI.h"
#include "serialize/MathSerializeTraits.h"
#include "serialize/TransferKinds.h"

using namespace pxkit;

BRUME_IMPLEMENT_OBJECT_CLASS(SphereCollider, &Collider::s_TypeRecord, "SphereCollider", "", 135, false, nullptr, nullptr,
                             nullptr)

SphereCollider::SphereCollider(MemLabelId label, ObjectCreationMode mode) : Collider(label, mode) {}

float SphereCollider::GetScaledRadius(const Vector3f& extraScale) const
{
    const Vector3f s = Scale(GetGameObject().QueryTransform()->GetWorldScaleApprox(), extraScale);
    const float r = m_Radius * std::max(std::fabs(s.x), std::max(std::fabs(s.y), std::fabs(s.z)));
    return std::max(std::fabs(r), 1e-5f);
}

Vector3f SphereCollider::GetWorldCenter() const
{
    return GetGameObject().QueryTransform()->PointToWorld(m_Center);
}

void SphereCollider::Create(Rigidbody* ignoreRigidbody)
{
    if (m_Shape != nullptr)
        Cleanup();
    CreateShape(PxSphereGeometry(GetScaledRadius(Vector3f::one)), ignoreRigidbody);
}

void SphereCollider::ScaleChanged()
{
    if (m_Shape == nullptr)
        return;
    m_Shape->setGeometry(PxSphereGeometry(GetScaledRadius(Vector3f::one)));
    UpdateAttachedRigidbodyMass();
}

void SphereCollider::UpdateShapePose(bool updateMass)
{
    UpdateShapePoseCommon(updateMass);
}

ColliderPose SphereCollider::GetGlobalPose(const Transform& transform) const
{
    ColliderPose pose;
    pose.position = transform.PointToWorld(m_Center);
    pose.rotation = transform.GetWorldRotation();
    return pose;
}

void SphereCollider::UpdateStaticActorPose()
{
    Collider::UpdateStaticActorPose();
}

void SphereCollider::SetRadius(float radius)
{
    m_Radius = radius;
    if (m_Shape == nullptr)
        return;
    m_Shape->setGeometry(PxSphereGeometry(GetScaledRadius(Vector3f::one)));
    UpdateAttachedRigidbodyMass();
}

void SphereCollider::SetCenter(const Vector3f& center)
{
    m_Center = center;
    if (m_Shape != nullptr)
        UpdateShapePose(true);
}

void SphereCollider::AfterLoad(AfterLoadMode mode)
{
    if (m_Shape != nullptr)
    {
        SetRadius(m_Radius);
        SetCenter(m_Center);
    }
    Collider::AfterLoad(mode);
}

void SphereCollider::ResetToDefaults()
{
    m_Radius = 0.5f;
    m_Center = Vector3f::zero;
}

void SphereCollider::ResetDependentDefaults()
{
    Vector3f center = Vector3f::zero, extent;
    float radius = 0.5f;
    if (GetGameObjectPtr() != nullptr && CalculateLocalRendererBounds(GetGameObject(), center, extent))
        radius = std::max(extent.x, std::max(extent.y, extent.z));
    else
        center = Vector3f::zero;
    SetRadius(radius);
    SetCenter(center);
}

template<class TransferFunction>
void SphereCollider::Transfer(TransferFunction& transfer)
{
    Collider::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Radius, "m_Radius");
    transfer.Transfer(m_Center, "m_Center", 0x200000);
}
IMPLEMENT_OBJECT_SERIALIZE(SphereCollider)
