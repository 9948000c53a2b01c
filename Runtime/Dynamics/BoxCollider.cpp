#include "Runtime/Dynamics/BoxCollider.h"

#include <cmath>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/RendererSeams.h"
#include "Runtime/Transform/Transform.h"
#include "platform/physicskit/PxPhysicsAPI.h"
#include "serialize/MathSerializeTraits.h"
#include "serialize/SafeReadTransfer.h"
#include "serialize/TransferKinds.h"

using namespace pxkit;

BRUME_IMPLEMENT_OBJECT_CLASS(BoxCollider, &Collider::s_TypeRecord, "BoxCollider", "", 65, false, nullptr, nullptr, nullptr)

namespace
{
constexpr float kMinHalfExtent = 1.1920929e-7f; // 2^-23
const char* const kNegativeScaleText =
    "BoxColliders does not support negative scale or size.\nThe effective box size has been forced positive and is "
    "likely to give unexpected collision geometry.\nIf you absolutely need to use negative scaling you can use the "
    "convex MeshCollider.";
const char* const kStaticBatchText =
    "BoxColliders created at Runtime does not work well with Statically Combined meshes.\nStatically Combined meshes "
    "cannot be expected to have the same size as the original Mesh.\nPlease either add the BoxColliders in the Editor or "
    "avoid setting the GameObject to Static.";
} // namespace

BoxCollider::BoxCollider(MemLabelId label, ObjectCreationMode mode) : Collider(label, mode)
{
    m_NegativeScaleMessage.text = kNegativeScaleText;
    m_StaticBatchMessage.text = kStaticBatchText;
}

BoxCollider::~BoxCollider()
{
    if (PhysicsManager* manager = GetPhysicsManagerIfExists())
    {
        manager->UnlinkDeferredMessage(m_NegativeScaleMessage);
        manager->UnlinkDeferredMessage(m_StaticBatchMessage);
    }
}

Vector3f BoxCollider::GetScaledHalfExtents(const Vector3f& extraScale)
{
    const Vector3f s = Scale(GetGameObject().QueryTransform()->GetWorldScaleApprox(), extraScale);
    const Vector3f h(m_Size.x * s.x * 0.5f, m_Size.y * s.y * 0.5f, m_Size.z * s.z * 0.5f);
    PhysicsManager* manager = GetPhysicsManagerIfExists();
    if (manager != nullptr)
    {
        manager->UnlinkDeferredMessage(m_NegativeScaleMessage);
        if ((h.x < 0.0f || h.y < 0.0f || h.z < 0.0f) && m_Shape != nullptr)
        {
            m_NegativeScaleMessage.instanceID = GetInstanceID();
            m_NegativeScaleMessage.warning = true;
            manager->LinkDeferredMessage(m_NegativeScaleMessage);
        }
    }
    return Vector3f(std::max(std::fabs(h.x), kMinHalfExtent), std::max(std::fabs(h.y), kMinHalfExtent),
                    std::max(std::fabs(h.z), kMinHalfExtent));
}

Vector3f BoxCollider::GetWorldCenter() const
{
    return GetGameObject().QueryTransform()->PointToWorld(m_Center);
}

void BoxCollider::Create(Rigidbody* ignoreRigidbody)
{
    if (m_Shape != nullptr)
        Cleanup();
    const Vector3f h = GetScaledHalfExtents(Vector3f::one);
    CreateShape(PxBoxGeometry(h.x, h.y, h.z), ignoreRigidbody);
}

void BoxCollider::Cleanup()
{
    if (PhysicsManager* manager = GetPhysicsManagerIfExists())
    {
        manager->UnlinkDeferredMessage(m_NegativeScaleMessage);
        manager->UnlinkDeferredMessage(m_StaticBatchMessage);
    }
    Collider::Cleanup();
}

void BoxCollider::PrepareForDestroy()
{
    if (PhysicsManager* manager = GetPhysicsManagerIfExists())
    {
        manager->UnlinkDeferredMessage(m_NegativeScaleMessage);
        manager->UnlinkDeferredMessage(m_StaticBatchMessage);
    }
    Collider::PrepareForDestroy();
}

void BoxCollider::ScaleChanged()
{
    if (m_Shape == nullptr)
        return;
    const Vector3f h = GetScaledHalfExtents(Vector3f::one);
    m_Shape->setGeometry(PxBoxGeometry(h.x, h.y, h.z));
    UpdateAttachedRigidbodyMass();
}

void BoxCollider::UpdateShapePose(bool updateMass)
{
    UpdateShapePoseCommon(updateMass);
}

ColliderPose BoxCollider::GetGlobalPose(const Transform& transform) const
{
    ColliderPose pose;
    pose.position = transform.PointToWorld(m_Center);
    pose.rotation = transform.GetWorldRotation();
    return pose;
}

void BoxCollider::UpdateStaticActorPose()
{
    Collider::UpdateStaticActorPose();
}

void BoxCollider::SetSize(const Vector3f& size)
{
    m_Size = size;
    if (m_Shape == nullptr)
        return;
    const Vector3f h = GetScaledHalfExtents(Vector3f::one);
    m_Shape->setGeometry(PxBoxGeometry(h.x, h.y, h.z));
    UpdateAttachedRigidbodyMass();
}

void BoxCollider::SetCenter(const Vector3f& center)
{
    m_Center = center;
    if (m_Shape != nullptr)
        UpdateShapePose(true);
}

void BoxCollider::AfterLoad(AfterLoadMode mode)
{
    if (m_Shape != nullptr)
    {
        SetSize(m_Size);
        SetCenter(m_Center);
    }
    Collider::AfterLoad(mode);
}

void BoxCollider::ResetToDefaults()
{
    m_Size = Vector3f::one;
    m_Center = Vector3f::zero;
}

void BoxCollider::ResetDependentDefaults()
{
    Vector3f center, extent;
    if (GetGameObjectPtr() != nullptr && CalculateLocalRendererBounds(GetGameObject(), center, extent))
    {
        SetSize(extent * 2.0f);
        SetCenter(center);
        PhysicsManager* manager = GetPhysicsManagerIfExists();
        if (manager != nullptr)
        {
            manager->UnlinkDeferredMessage(m_StaticBatchMessage);
            if (GetStaticBatchMeshID(GetGameObject()) != 0 && m_Shape != nullptr)
            {
                m_StaticBatchMessage.instanceID = GetInstanceID();
                manager->LinkDeferredMessage(m_StaticBatchMessage);
            }
        }
        return;
    }
    SetSize(Vector3f::one);
    SetCenter(Vector3f::zero);
}

template<class TransferFunction>
void BoxCollider::Transfer(TransferFunction& transfer)
{
    Collider::Transfer(transfer);
    transfer.SetVersion(2);
    if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
    {
        if (!transfer.IsStoredVersion(2))
        {
            Vector3f extents = m_Size * 0.5f;
            transfer.Transfer(extents, "m_Extents", 0x200000);
            if (transfer.DidReadLastField())
                m_Size = extents * 2.0f;
            transfer.Transfer(m_Center, "m_Center", 0x200000);
            return;
        }
    }
    transfer.Transfer(m_Size, "m_Size", 0x200000);
    transfer.Transfer(m_Center, "m_Center", 0x200000);
}
IMPLEMENT_OBJECT_SERIALIZE(BoxCollider)
