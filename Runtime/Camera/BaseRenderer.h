#pragma once
// The renderer-side interface that culling, the renderer scene and the
// render-node queue see of every drawable: transform information, sorting,
// lightmap and flag words packed so culling reads them without the
// component, and the operations the scene calls back.
#include <cstdint>

#include "Runtime/GfxDevice/Intersection.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Vector4f.h"

class ShaderPropertySheet;

enum RendererType : uint32_t
{
    kRendererUnknown = 0,
    kRendererMesh = 1,
    kRendererSkinnedMesh = 2,
    kRendererSprite = 3,
    kRendererTilemap = 4,
    kRendererParticle = 5,
    kRendererTrail = 6,
    kRendererLine = 7,
    kRendererParticleSystem = 8,
    kRendererBillboard = 9,
    kRendererSpriteMask = 10,
    kRendererSpriteShape = 11,
    kRendererIntermediate = 12,
};
constexpr int kRendererTypeKinds = 13;
// Also the names of the renderer types' transform-change systems.
const char* GetRendererTypeName(int type);

struct StaticBatchInfo
{
    uint16_t firstSubMesh = 0;
    uint16_t subMeshCount = 0; // 0: not statically batched
};

struct TransformInfo
{
    Matrix4x4f worldMatrix = Matrix4x4f::identity;
    Matrix4x4f prevWorldMatrix = Matrix4x4f::identity;
    AABB worldAABB{Vector3f(0, 0, 0), Vector3f(0, 0, 0)};
    AABB localAABB{Vector3f(0, 0, 0), Vector3f(0, 0, 0)};
    uint32_t transformType = 0;
};

class RenderNodeQueue;
class BaseRenderer
{
public:
    // Flags word.
    static constexpr uint32_t kTypeMask = 0x3f;
    static constexpr uint32_t kShadowCastingShift = 6;
    static constexpr uint32_t kReceiveShadowsBit = 1u << 8;
    static constexpr uint32_t kMotionVectorsShift = 10;
    static constexpr uint32_t kVisibleBit = 1u << 12;
    static constexpr uint32_t kReflectionProbeShift = 13;
    static constexpr uint32_t kLightProbeShift = 15;
    static constexpr uint32_t kDynamicOccludeeBit = 1u << 18;
    static constexpr uint32_t kDefaultSortingKey = 0x80008000u;
    static constexpr uint32_t kNoSortingGroup = 0xFFFFF;
    static constexpr uint16_t kNoLightmap = 0xFFFF;

    explicit BaseRenderer(RendererType type);
    virtual ~BaseRenderer();
    BaseRenderer(const BaseRenderer&) = delete;
    BaseRenderer& operator=(const BaseRenderer&) = delete;

    RendererType GetRendererType() const { return static_cast<RendererType>(m_Flags & kTypeMask); }

    // Adds the renderer's node to the queue; its index, or -1 for none.
    virtual int FillRenderNode(RenderNodeQueue& queue, float lodFade)
    {
        (void)queue;
        (void)lodFade;
        return -1;
    }
    virtual int GetLayer() const = 0;
    virtual int GetMaterialCount() const = 0;
    virtual int32_t GetMaterialID(int index) const = 0;
    virtual int32_t GetStaticBatchMeshID() const { return 0; }
    virtual int GetSortingEntryCount() const { return 1; }
    virtual uint32_t GetSortingGroupID(int) const { return m_SortingGroupWord >> 12; }
    virtual void SetSortingGroupID(uint32_t id, int)
    {
        m_SortingGroupWord = (m_SortingGroupWord & 0xFFFu) | ((id & kNoSortingGroup) << 12);
    }
    virtual uint32_t GetSortingGroupOrder(int) const { return m_SortingGroupWord & 0xFFFu; }
    virtual void SetSortingGroupOrder(uint32_t order, int)
    {
        m_SortingGroupWord = (m_SortingGroupWord & ~0xFFFu) | (order & 0xFFFu);
    }
    // Sorting key in the low half, sorting-group word in the high half.
    virtual uint64_t GetSortingValue(int) const { return (uint64_t(m_SortingGroupWord) << 32) | m_SortingKey; }
    virtual void SetSortingValue(uint64_t value, int)
    {
        m_SortingKey = static_cast<uint32_t>(value);
        m_SortingGroupWord = static_cast<uint32_t>(value >> 32);
    }

    // What the renderer scene calls.
    // Joins the scene again after a deferred addition (and every other
    // state refresh of the renderer).
    virtual void RefreshSceneState() = 0;
    // Leaves the scene (scene teardown).
    virtual void RemoveFromScene() = 0;
    virtual void BecameVisible() = 0;
    virtual void BecameInvisible() = 0;
    virtual void CopyWorldMatrixToPrevious() { m_TransformInfo.prevWorldMatrix = m_TransformInfo.worldMatrix; }

    int32_t GetSceneHandle() const { return m_SceneHandle; }
    void SetSceneHandle(int32_t handle) { m_SceneHandle = handle; }
    bool IsInScene() const { return m_SceneHandle != -1; }
    int32_t GetLastTransformUpdateFrame() const { return m_LastTransformUpdateFrame; }
    void SetLastTransformUpdateFrame(int32_t frame) { m_LastTransformUpdateFrame = frame; }

    // The transform information as is (the renderer's accessors update it first).
    TransformInfo& GetTransformInfoRaw() { return m_TransformInfo; }
    const StaticBatchInfo& GetStaticBatchInfo() const { return m_StaticBatchInfo; }
    uint32_t GetSortingKey() const { return m_SortingKey; }
    uint32_t GetFlags() const { return m_Flags; }
    uint16_t GetLightmapIndex(int which) const { return which == 0 ? m_LightmapIndex : m_RealtimeLightmapIndex; }
    const Vector4f& GetLightmapScaleOffset(int which) const
    {
        return which == 0 ? m_LightmapScaleOffset : m_RealtimeLightmapScaleOffset;
    }
    uint32_t GetRenderingLayerMask() const { return m_RenderingLayerMask; }
    void SetRenderingLayerMask(uint32_t mask) { m_RenderingLayerMask = mask; }
    ShaderPropertySheet* GetCustomProperties() const { return m_CustomProperties; }

protected:
    uint32_t GetFlagBits(uint32_t shift, uint32_t mask) const { return (m_Flags >> shift) & mask; }
    void SetFlagBits(uint32_t shift, uint32_t mask, uint32_t value)
    {
        m_Flags = (m_Flags & ~(mask << shift)) | ((value & mask) << shift);
    }

    TransformInfo m_TransformInfo;
    StaticBatchInfo m_StaticBatchInfo;
    uint32_t m_SortingKey = kDefaultSortingKey;
    uint32_t m_SortingGroupWord = kNoSortingGroup << 12;
    Vector4f m_LightmapScaleOffset{1, 1, 0, 0};
    Vector4f m_RealtimeLightmapScaleOffset{1, 1, 0, 0};
    uint16_t m_LightmapIndex = kNoLightmap;
    uint16_t m_RealtimeLightmapIndex = kNoLightmap;
    uint32_t m_Flags;
    uint32_t m_RenderingLayerMask = 0xFFFFFFFFu;
    ShaderPropertySheet* m_CustomProperties = nullptr;
    int32_t m_SceneHandle = -1;
    int32_t m_LastTransformUpdateFrame = -1;
};
