#pragma once
// The flat list of every renderer that takes part in culling: one node, one
// world box and one visibility byte per renderer at the renderer's scene
// handle, so culling jobs walk arrays instead of components. Changes that
// arrive while culling or visibility notification runs are deferred.
// Without occlusion data every node is dynamic (no static slots).
#include <cstdint>

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/GfxDevice/Intersection.h"

class BaseRenderer;

struct SceneNode
{
    // Bits of lodIndexAndFlags.
    static constexpr uint32_t kLodGroupIndexMask = 0x0FFFFFFF;
    static constexpr uint32_t kWillRenderObjectBit = 1u << 28;
    static constexpr uint32_t kRemovalPendingBit = 1u << 29; // culling rejects the node
    static constexpr uint32_t kShadowCastingShift = 30;
    static constexpr uint64_t kDefaultSceneCullingMask = 0x8000000000000000ull;

    uint64_t sceneCullingMask = kDefaultSceneCullingMask;
    BaseRenderer* renderer = nullptr;
    int32_t value = 0;
    int32_t staticIndex = -1;
    uint32_t lodIndexAndFlags = 0;
    int32_t layer = 0;
    uint16_t lodSourceSlot = 0;
    uint8_t lodMask = 0;
    uint16_t dynamicOccludee = 0;
};

class RendererScene
{
public:
    // Bits of the visibility bytes.
    static constexpr uint8_t kVisibleNow = 1;
    static constexpr uint8_t kVisibleBefore = 2;
    static constexpr uint8_t kVisibleNotified = 4;

    RendererScene();
    ~RendererScene();

    // The node's handle, or -1 while culling runs (the renderer's
    // RefreshSceneState runs again when the deferred changes are applied).
    int32_t AddRenderer(BaseRenderer* renderer);
    int32_t AppendNode(BaseRenderer* renderer, int32_t value);
    // The renderer that was at the handle; an out-of-range handle logs
    // "Invalid SceneHandle" and gives null. The last node moves into a
    // vacated slot.
    BaseRenderer* RemoveRenderer(int32_t handle);
    void CancelPendingAdd(BaseRenderer* renderer);
    void SetCullingInProgress(bool culling);
    bool IsCullingInProgress() const { return m_CullingCounter != 0; }

    int32_t GetStaticCount() const { return 0; }
    size_t GetNodeCount() const { return m_Nodes.size(); }
    SceneNode& GetNode(int32_t handle) { return m_Nodes[handle]; }
    const SceneNode* GetNodes() const { return m_Nodes.data(); }
    AABB* GetBounds() { return m_Bounds.data(); }
    const uint8_t* GetVisibility() const { return m_Visibility.data(); }

    void BeginCameraRender() { ApplyPendingChanges(); }
    void ApplyPendingChanges();
    // After a culling pass: the visible nodes (dynamic indices relative to
    // the static count).
    void InvokeBecameVisible(const int32_t* visibleStatic, size_t staticCount, const int32_t* visibleDynamic,
                             size_t dynamicCount);
    // Once per frame: nodes visible last frame and not now become invisible.
    void InvokeBecameInvisible();
    // Every renderer leaves the scene (teardown).
    void RemoveAll();
    // The renderers whose last transform-update frame is `value` (and of the
    // type, for the second) copy their world matrix to the previous one.
    void NotifyNodesWithValue(int32_t value);
    void NotifyNodesWithValueAndType(int32_t value, int rendererType);

private:
    struct PendingAdd
    {
        BaseRenderer* renderer;
        uint8_t add;
    };
    void RemoveNow(int32_t handle);

    dynamic_array<SceneNode> m_Nodes;
    dynamic_array<AABB> m_Bounds;
    dynamic_array<uint8_t> m_Visibility;
    dynamic_array<PendingAdd> m_PendingAdds;
    dynamic_array<int32_t> m_PendingRemovals;
    int32_t m_CullingCounter = 0;
    int32_t m_NotifyCounter = 0;
};

// The process-wide scene: made at runtime start, gone at shutdown.
RendererScene& GetRendererScene();
RendererScene* GetRendererScenePtr();
