#pragma once
// The base of every drawable scene component: materials, shadow, motion
// vector, probe, lightmap and sorting settings, the static-batch range and
// the transform information. It joins and leaves the renderer scene with its
// game object, keeps its scene node in step and delivers the visibility
// messages.
#include <cstdint>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Containers/dynamic_array.h"

class Material;
class Transform;
class RenderNodeQueue;
struct SceneNode;
class GameObject;
class MessageIdentifier;

extern MessageIdentifier kBecameVisible;   // "OnBecameVisible", also to scripts
extern MessageIdentifier kBecameInvisible; // "OnBecameInvisible", also to scripts
extern MessageIdentifier kWillRenderObject; // "OnWillRenderObject", also to scripts

// Event codes the renderer sends its object event listeners.
enum RendererEvent : int
{
    kRendererBecameVisibleEvent = 0,
    kRendererBecameInvisibleEvent = 1,
};

class Renderer : public Brume::Component, public BaseRenderer
{
public:
    Renderer(RendererType type, MemLabelId label, ObjectCreationMode mode);
    ~Renderer() override;

    void AfterLoad(AfterLoadMode mode) override;
    void CheckConsistency() override;
    void ResetDependentDefaults() override;
    void OnMessageMaskChanged(uint32_t mask) override;
    void Deactivate(int mode) override;
    bool SupportsEnabled() const override { return true; }
    bool GetEnabled() const override { return m_Enabled; }
    void SetEnabled(bool enabled) override;

    // BaseRenderer.
    int GetLayer() const override;
    int GetMaterialCount() const override { return static_cast<int>(m_Materials.size()); }
    int32_t GetMaterialID(int index) const override { return m_Materials[index].GetInstanceID(); }
    void RefreshSceneState() override;
    void RemoveFromScene() override;
    void BecameVisible() override;
    void BecameInvisible() override;

    // Adds and fills this renderer's node for the frame; its index, or -1
    // when the renderer adds none.
    int FillRenderNode(RenderNodeQueue& queue, float lodFade) override;
    virtual void OnAddedToScene() {}
    virtual void OnRemovedFromScene() {}
    virtual void SetRenderingAllowed(bool allowed);
    virtual void UpdateSortingKey();

    // Scene membership.
    void UpdateSceneMembership();
    void AddToScene();
    bool IsVisibleInScene() const { return IsInScene() && (m_Flags & kVisibleBit) != 0; }
    bool GetRenderingAllowed() const { return m_RenderingAllowed; }

    // Materials.
    void SetMaterialCount(int count);
    void SetMaterialID(int32_t id, int index) { m_Materials[index] = PPtr<Material>(id); }
    ShaderPropertySheet* GetWritableCustomProperties();
    // Takes a copy of the sheet's properties unless its content is what the
    // renderer already has.
    void SetCustomProperties(const ShaderPropertySheet& sheet);
    void ReleaseCustomProperties();
    void ReleaseAllPropertySheets();

    // Settings.
    int GetShadowCastingMode() const { return int(GetFlagBits(kShadowCastingShift, 3)); }
    void SetShadowCastingMode(int mode);
    bool GetReceiveShadows() const { return (m_Flags & kReceiveShadowsBit) != 0; }
    void SetReceiveShadows(bool receive) { SetFlagBits(8, 1, receive ? 1 : 0); }
    int GetMotionVectors() const { return int(GetFlagBits(kMotionVectorsShift, 3)); }
    int GetLightProbeUsage() const { return int(GetFlagBits(kLightProbeShift, 7)); }
    void SetLightProbeUsage(int usage) { SetFlagBits(kLightProbeShift, 7, uint32_t(usage)); }
    int GetReflectionProbeUsage() const { return int(GetFlagBits(kReflectionProbeShift, 3)); }
    void SetReflectionProbeUsage(int usage) { SetFlagBits(kReflectionProbeShift, 3, uint32_t(usage)); }
    bool GetDynamicOccludee() const { return (m_Flags & kDynamicOccludeeBit) != 0; }
    // -1 is none; 65536 and above are refused with an error (stored as none).
    void SetLightmapIndex(int value, int which);
    void SetLightmapScaleOffset(const Vector4f& value, int which);
    int16_t GetSortingOrder() const { return m_SortingOrder; }
    void SetSortingOrder(int16_t order);
    int16_t GetSortingLayer() const { return m_SortingLayer; }
    void SetSortingLayer(int16_t value);
    uint32_t GetSortingLayerUniqueID() const;
    // Sorting-group membership forgotten (the parent hierarchy changed).
    void ResetSortingGroups();

    // Static batching.
    void SetStaticBatchInfo(uint16_t firstSubMesh, uint16_t subMeshCount);
    void ClearStaticBatchInfo();
    bool IsStaticBatched() const { return m_StaticBatchInfo.subMeshCount != 0; }
    void SetStaticBatchRoot(int32_t transformID) { m_StaticBatchRoot = PPtr<Transform>(transformID); }
    int32_t GetStaticBatchRootID() const { return m_StaticBatchRoot.GetInstanceID(); }
    // The game object's transform, or for a statically batched renderer its
    // static batch root (the identity root when that does not resolve).
    Transform& GetRenderTransform() const;
    Matrix4x4f GetRenderWorldMatrix() const;
    static Transform& GetIdentityTransform();

    // Transform information, brought up to date first.
    void MarkTransformInfoDirty();
    void UpdateTransformInfo();
    const TransformInfo& GetTransformInfo();
    AABB GetWorldAABB();
    AABB GetLocalAABB();
    int32_t GetProbeAnchorID() const { return m_ProbeAnchor.GetInstanceID(); }

    // The number of this game object's renderers in the scene (tests).
    static int32_t GetParentHierarchyCount(int32_t gameObjectID);
    static int32_t GetParentHierarchySystem();

    DECLARE_OBJECT_SERIALIZE()
    BRUME_DECLARE_OBJECT_CLASS

protected:
    // The node this renderer owns in the scene; the caller checks IsInScene.
    SceneNode& GetSceneNode() const;
    void WriteNodeFlags();

    dynamic_array<PPtr<Material>> m_Materials;
    dynamic_array<ShaderPropertySheet*> m_PerMaterialProperties;
    PPtr<Transform> m_StaticBatchRoot;
    int32_t m_LightProbeHint = -1;
    PPtr<Transform> m_ProbeAnchor;
    int32_t m_RegisteredProbeAnchor = 0;
    PPtr<GameObject> m_LightProbeVolumeOverride;
    int32_t m_TextureStreamingIndex = -1;
    bool m_Enabled = true;
    bool m_RenderingAllowed = true;
    int32_t m_SortingLayerID = 0;
    int16_t m_SortingOrder = 0;
    int16_t m_SortingLayer = 0;
};

// False when any of the six floats is an infinity or NaN.
bool IsFiniteAABB(const Vector3f& center, const Vector3f& extent);
