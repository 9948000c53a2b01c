#include "Runtime/Dynamics/MeshCollider.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandlerRegistry.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Dynamics/MeshCooking.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Matrix3x3f.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Transform/Transform.h"
#include "platform/physicskit/PxPhysicsAPI.h"
#include "serialize/SafeReadTransfer.h"
#include "serialize/TransferKinds.h"

using namespace pxkit;

namespace
{
constexpr float kMinSkinWidth = 1e-20f;
constexpr float kMaxSkinWidth = 3.4028233e38f;

const char* const kConcaveTriggerText = "Triggers on concave MeshColliders are not supported";
const char* const kConcaveTriggerDeferredText =
    "Non-convex MeshCollider cannot be used as a trigger in Brume 5.\nIf you want to use this mesh as a trigger you "
    "have to make the MeshCollider convex.";
const char* const kNonKinematicText =
    "Non-convex MeshCollider with non-kinematic Rigidbody is no longer supported in Brume 5.\nIf you want to use a "
    "non-convex mesh either make the Rigidbody kinematic or remove the Rigidbody component.";

float ClampSkinWidth(float width)
{
    if (!(width >= kMinSkinWidth))
        return kMinSkinWidth;
    return std::min(width, kMaxSkinWidth);
}

void OnMeshDelete(Brume::Component* receiver, int, MessageData&)
{
    static_cast<MeshCollider*>(receiver)->Cleanup();
}

void OnMeshModified(Brume::Component* receiver, int, MessageData&)
{
    static_cast<MeshCollider*>(receiver)->MarkMeshModified();
}

void InitializeMeshCollider()
{
    MessageHandlerRegistry::RegisterHandler(&MeshCollider::s_TypeRecord, kDidModifyMeshDelete, OnMeshDelete, nullptr);
    MessageHandlerRegistry::RegisterHandler(&MeshCollider::s_TypeRecord, kDidModifyMesh, OnMeshModified, nullptr);
}

void ReleaseKitMesh(void* mesh, bool convex)
{
    if (mesh == nullptr)
        return;
    if (convex)
        static_cast<PxConvexMesh*>(mesh)->release();
    else
        static_cast<PxTriangleMesh*>(mesh)->release();
}
} // namespace

BRUME_IMPLEMENT_OBJECT_CLASS(MeshCollider, &Collider::s_TypeRecord, "MeshCollider", "", 64, false,
                             InitializeMeshCollider, nullptr, nullptr)

bool NeedsTransformBaking(uint32_t transformKind, const Matrix3x3f& scale)
{
    if (!(transformKind & kNonUniformScale))
        return false;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
        {
            const float v = scale.Get(row, column);
            if (row == column ? v < 0.0f : !(std::fabs(v) <= 0.01f))
                return true;
        }
    return false;
}

MeshCollider::MeshCollider(MemLabelId label, ObjectCreationMode mode) : Collider(label, mode)
{
    m_KinematicDependentNode.collider = this;
    m_ConcaveMessage.warning = false;
}

MeshCollider::~MeshCollider()
{
    if (PhysicsManager* manager = GetPhysicsManagerIfExists())
        manager->UnlinkDeferredMessage(m_ConcaveMessage);
}

Mesh* MeshCollider::GetSharedMesh() const
{
    return m_Mesh.Get();
}

bool MeshCollider::IsActiveAndEnabled() const
{
    return GetGameObjectPtr() != nullptr && GetGameObject().IsActiveInHierarchy() && m_Enabled;
}

// ------------------------------------------------------------ list nodes
void MeshCollider::LinkMeshUser(Mesh& mesh)
{
    if (m_MeshUserID == mesh.GetInstanceID())
        return;
    UnlinkNodes();
    mesh.AddObjectUser(this);
    m_MeshUserID = mesh.GetInstanceID();
}

void MeshCollider::UnlinkNodes()
{
    if (m_MeshUserID != 0)
    {
        Object* mesh = Object::FindObjectByInstanceId(m_MeshUserID);
        if (mesh != nullptr && mesh->Is<Mesh>())
            static_cast<Mesh*>(mesh)->RemoveObjectUser(this);
        m_MeshUserID = 0;
    }
    Rigidbody::DetachKinematicDependentCollider(m_KinematicDependentNode);
    if (PhysicsManager* manager = GetPhysicsManagerIfExists())
        manager->UnlinkDeferredMessage(m_ConcaveMessage);
}

// ------------------------------------------------------------ shape
void* MeshCollider::GetCurrentPrivateKitMesh() const
{
    if (m_Shape == nullptr || m_UsesSharedKitMesh)
        return nullptr;
    PxConvexMeshGeometry convex;
    if (m_Shape->getConvexMeshGeometry(convex))
        return convex.convexMesh;
    PxTriangleMeshGeometry triangles;
    if (m_Shape->getTriangleMeshGeometry(triangles))
        return triangles.triangleMesh;
    return nullptr;
}

void* MeshCollider::AcquireKitMesh(Vector3f& meshScale, bool& shared)
{
    Mesh* mesh = m_Mesh.Get();
    if (mesh == nullptr || mesh->GetVertexCount() == 0 || mesh->GetPrimitiveCount() == 0)
        return nullptr;
    const Transform& transform = *GetGameObject().QueryTransform();
    const uint32_t kind = transform.GetWorldTransformType();
    const Matrix3x3f scale = transform.GetWorldScaleMatrix();
    if (m_CookingOptions & kCookingOptionInflateConvexMesh)
        m_CookedSkinWidth = m_SkinWidth;
    const bool previousIsConvex = m_Shape != nullptr && m_Shape->getGeometryType() == PxGeometryType::eCONVEXMESH;
    void* previous = GetCurrentPrivateKitMesh();

    void* kitMesh = nullptr;
    if (m_CookingOptions != kDefaultCookingOptions || NeedsTransformBaking(kind, scale) ||
        mesh->GetCollisionMeshData().IsDirty())
    {
        if (!mesh->GetIsReadable())
        {
            LOG_ERROR_OBJ(GetInstanceID(),
                          "This MeshCollider (GameObject: '%s' Mesh: '%s') requires the mesh to be marked as readable "
                          "in order to be usable with the given transform.",
                          GetGameObject().GetName(), mesh->GetName());
            return nullptr;
        }
        kitMesh = CookKitMesh(mesh, m_Convex, m_CookingOptions, scale, static_cast<int32_t>(kind), m_SkinWidth);
        meshScale = Vector3f::one;
        shared = false;
    }
    else
    {
        kitMesh = m_Convex ? static_cast<void*>(mesh->GetSharedConvexMesh())
                           : static_cast<void*>(mesh->GetSharedTriangleMesh());
        meshScale = Vector3f(scale.Get(0, 0), scale.Get(1, 1), scale.Get(2, 2));
        shared = true;
    }
    if (previous != nullptr && kitMesh != nullptr)
        ReleaseKitMesh(previous, previousIsConvex);
    return kitMesh;
}

void MeshCollider::Create(Rigidbody* ignoreRigidbody)
{
    PhysicsManager* manager = GetPhysicsManagerIfExists();
    if (manager != nullptr)
        manager->SyncBatchQueries();
    if (m_Shape != nullptr)
        Cleanup();
    m_CreatedMeshID = m_Mesh.GetInstanceID();
    Vector3f meshScale;
    bool shared = false;
    void* kitMesh = AcquireKitMesh(meshScale, shared);
    if (kitMesh == nullptr)
        return;
    m_UsesSharedKitMesh = shared;
    LinkMeshUser(*m_Mesh.Get());
    CreateWithKitMesh(kitMesh, ignoreRigidbody, meshScale);
    // A private mesh that found no shape has no other holder.
    if (m_Shape == nullptr && !shared)
        ReleaseKitMesh(kitMesh, m_Convex);
    m_MeshModified = false;
}

void MeshCollider::CreateWithKitMesh(void* kitMesh, Rigidbody* ignoreRigidbody, const Vector3f& meshScale)
{
    if (kitMesh == nullptr)
        return;
    PhysicsManager* manager = GetPhysicsManagerIfExists();
    if (manager != nullptr)
    {
        manager->SyncBatchQueries();
        manager->UnlinkDeferredMessage(m_ConcaveMessage);
    }
    const PxMeshScale scale(PxVec3(meshScale.x, meshScale.y, meshScale.z));
    if (m_Convex)
    {
        CreateShape(PxConvexMeshGeometry(static_cast<PxConvexMesh*>(kitMesh), scale), ignoreRigidbody);
        return;
    }
    bool allowed = true;
    if (Rigidbody* body = FindNewAttachedRigidbody(ignoreRigidbody))
    {
        body->AttachKinematicDependentCollider(m_KinematicDependentNode);
        allowed = body->GetIsKinematic();
    }
    if (allowed && !m_IsTrigger)
    {
        CreateShape(PxTriangleMeshGeometry(static_cast<PxTriangleMesh*>(kitMesh), scale), ignoreRigidbody);
        return;
    }
    // Logged by the next step; no shape until the condition goes.
    m_ConcaveMessage.text = allowed ? kConcaveTriggerDeferredText : kNonKinematicText;
    m_ConcaveMessage.instanceID = GetInstanceID();
    if (manager != nullptr)
        manager->LinkDeferredMessage(m_ConcaveMessage);
}

void MeshCollider::ScaleChanged()
{
    if (m_Shape == nullptr)
        return;
    if (PhysicsManager* manager = GetPhysicsManagerIfExists())
        manager->SyncBatchQueries();
    Vector3f meshScale;
    bool shared = false;
    void* kitMesh = AcquireKitMesh(meshScale, shared);
    if (kitMesh == nullptr)
    {
        LOG_WARNING_OBJ(GetInstanceID(), "Setting scale failed, ignoring request. Please check all scaling axes are "
                                         "non-zero.");
        return;
    }
    // The shape takes its own reference; a private mesh keeps the cook's
    // until Cleanup or the next replacement releases it.
    m_UsesSharedKitMesh = shared;
    const PxVec3 scale(meshScale.x, meshScale.y, meshScale.z);
    if (m_Convex)
    {
        PxConvexMeshGeometry geometry;
        m_Shape->getConvexMeshGeometry(geometry);
        geometry.convexMesh = static_cast<PxConvexMesh*>(kitMesh);
        geometry.scale.scale = scale;
        m_Shape->setGeometry(geometry);
    }
    else
    {
        PxTriangleMeshGeometry geometry;
        m_Shape->getTriangleMeshGeometry(geometry);
        geometry.triangleMesh = static_cast<PxTriangleMesh*>(kitMesh);
        geometry.scale.scale = scale;
        m_Shape->setGeometry(geometry);
    }
    UpdateAttachedRigidbodyMass();
}

void MeshCollider::UpdateShapePose(bool updateMass)
{
    if (m_Shape == nullptr)
    {
        if (IsActiveAndEnabled())
            Create(nullptr);
        return;
    }
    UpdateShapePoseCommon(updateMass);
}

void MeshCollider::Cleanup()
{
    if (PhysicsManager* manager = GetPhysicsManagerIfExists())
        manager->SyncBatchQueries();
    UnlinkNodes();
    const bool convex = m_Shape != nullptr && m_Shape->getGeometryType() == PxGeometryType::eCONVEXMESH;
    void* privateMesh = GetCurrentPrivateKitMesh();
    Collider::Cleanup();
    ReleaseKitMesh(privateMesh, convex);
    m_MeshModified = false;
}

// ------------------------------------------------------------ settings
void MeshCollider::SetConvex(bool convex)
{
    if (PhysicsManager* manager = GetPhysicsManagerIfExists())
        manager->SyncBatchQueries();
    if (!convex && GetIsTrigger())
    {
        LOG_ERROR_OBJ(GetInstanceID(), "%s", kConcaveTriggerText);
        return;
    }
    m_Convex = convex;
    if (IsActiveAndEnabled())
        Create(nullptr);
}

void MeshCollider::SetSharedMesh(int32_t meshInstanceID)
{
    if (PhysicsManager* manager = GetPhysicsManagerIfExists())
        manager->SyncBatchQueries();
    if (meshInstanceID == m_CreatedMeshID && !m_MeshModified)
        return;
    m_Mesh.SetInstanceID(meshInstanceID);
    if (IsActiveAndEnabled())
        Create(nullptr);
}

void MeshCollider::SetSkinWidth(float width)
{
    if (PhysicsManager* manager = GetPhysicsManagerIfExists())
        manager->SyncBatchQueries();
    m_SkinWidth = ClampSkinWidth(width);
    if (m_Convex && (m_CookingOptions & kCookingOptionInflateConvexMesh) && m_SkinWidth != m_CookedSkinWidth &&
        IsActiveAndEnabled())
        Create(nullptr);
}

void MeshCollider::SetIsTrigger(bool trigger)
{
    if (trigger && !m_Convex)
    {
        LOG_ERROR_OBJ(GetInstanceID(), "%s", kConcaveTriggerText);
        return;
    }
    Collider::SetIsTrigger(trigger);
}

// ------------------------------------------------------------ life cycle
void MeshCollider::AfterLoad(AfterLoadMode mode)
{
    if (m_Shape != nullptr)
    {
        if (m_Convex != (m_Shape->getGeometryType() == PxGeometryType::eCONVEXMESH))
            SetConvex(m_Convex);
        if (m_Shape != nullptr)
        {
            SetSharedMesh(m_Mesh.GetInstanceID());
            SetSkinWidth(m_SkinWidth);
        }
    }
    Collider::AfterLoad(mode);
}

void MeshCollider::CheckConsistency()
{
    Collider::CheckConsistency();
    m_SkinWidth = ClampSkinWidth(m_SkinWidth);
}

void MeshCollider::ResetToDefaults()
{
    if (PhysicsManager* manager = GetPhysicsManagerIfExists())
        manager->SyncBatchQueries();
    if (GetGameObjectPtr() != nullptr && m_Mesh.GetInstanceID() == 0)
    {
        const MeshFilter* filter = GetGameObject().QueryComponent<MeshFilter>();
        const int32_t filterMesh = filter != nullptr ? filter->GetMeshID() : 0;
        if (filterMesh != 0)
        {
            m_Mesh.SetInstanceID(filterMesh);
            if (GetGameObject().IsActiveInHierarchy())
                Create(nullptr);
        }
    }
    m_Convex = false;
    m_CookingOptions = kDefaultCookingOptions;
    m_SkinWidth = 0.01f;
    m_MeshModified = true;
}

void MeshCollider::PrepareForDestroy()
{
    UnlinkNodes();
    Collider::PrepareForDestroy();
}

template<class TransferFunction>
void MeshCollider::Transfer(TransferFunction& transfer)
{
    Collider::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_Convex, "m_Convex");
    transfer.Align();
    bool readInflate = false;
    if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
        readInflate = transfer.IsStoredVersion(2);
    if (readInflate)
    {
        bool inflate = false;
        transfer.Transfer(inflate, "m_InflateMesh");
        if (inflate)
            m_CookingOptions |= kCookingOptionInflateConvexMesh;
    }
    else
        transfer.Transfer(m_CookingOptions, "m_CookingOptions", 0x800000);
    transfer.Align();
    transfer.Transfer(m_SkinWidth, "m_SkinWidth");
    transfer.Transfer(m_Mesh, "m_Mesh");
}
IMPLEMENT_OBJECT_SERIALIZE(MeshCollider)
