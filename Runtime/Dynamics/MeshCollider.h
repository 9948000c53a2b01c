#pragma once
// A collision shape made from a Mesh: its convex hull or, on static and
// kinematic owners, the triangle mesh itself. Colliders with default cooking
// options under a plain scale share the mesh's cached kit meshes and differ
// only in the geometry's scale; any other collider cooks a private kit mesh
// with its world scale baked in.
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"

class Matrix3x3f;
class Mesh;

class MeshCollider : public Collider
{
public:
    MeshCollider(MemLabelId label, ObjectCreationMode mode);
    ~MeshCollider() override;

    void PrepareForDestroy() override;
    void AfterLoad(AfterLoadMode mode) override;
    void CheckConsistency() override;
    void ResetToDefaults() override;
    void SetIsTrigger(bool trigger) override;
    void Create(Rigidbody* ignoreRigidbody) override;
    void Cleanup() override;
    void ScaleChanged() override;
    void UpdateShapePose(bool updateMass) override;

    void SetConvex(bool convex);
    bool GetConvex() const { return m_Convex; }
    void SetSharedMesh(int32_t meshInstanceID);
    int32_t GetSharedMeshID() const { return m_Mesh.GetInstanceID(); }
    Mesh* GetSharedMesh() const;
    void SetSkinWidth(float width);
    float GetSkinWidth() const { return m_SkinWidth; }
    int32_t GetCookingOptions() const { return m_CookingOptions; }
    bool UsesSharedKitMesh() const { return m_UsesSharedKitMesh; }
    // The mesh announced a change: the shape is rebuilt at the next
    // SetSharedMesh or scale change.
    void MarkMeshModified() { m_MeshModified = true; }

    DECLARE_OBJECT_SERIALIZE()
    BRUME_DECLARE_OBJECT_CLASS

private:
    // The kit mesh for the current mesh, scale and options: the mesh's
    // shared one (scale in `meshScale`) or a private cook; null for none.
    void* AcquireKitMesh(Vector3f& meshScale, bool& shared);
    void* GetCurrentPrivateKitMesh() const;
    void CreateWithKitMesh(void* kitMesh, Rigidbody* ignoreRigidbody, const Vector3f& meshScale);
    bool IsActiveAndEnabled() const;
    void LinkMeshUser(Mesh& mesh);
    void UnlinkNodes();

    bool m_Convex = false;
    int32_t m_CookingOptions = 14;
    float m_SkinWidth = 0.01f;
    PPtr<Mesh> m_Mesh;

    bool m_UsesSharedKitMesh = false;
    int32_t m_CreatedMeshID = 0;
    int32_t m_MeshUserID = 0; // the mesh whose user list names this collider
    KinematicDependentLink m_KinematicDependentNode;
    DeferredMessage m_ConcaveMessage;
    bool m_MeshModified = true;
    float m_CookedSkinWidth = 0.0f;
};

// The kit scale of a transform needs baking into the vertices: a
// non-uniform scale with skew or a negative axis.
bool NeedsTransformBaking(uint32_t transformKind, const Matrix3x3f& scale);
