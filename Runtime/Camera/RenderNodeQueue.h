#pragma once
// One frame's render nodes: what a visible renderer hands the render loop
// (matrices, bounds, sorting and lightmap values, materials, property
// sheets) and the hooks that draw and clean up its custom data, which lives
// in the queue's per-frame pages.
#include <cstddef>
#include <cstdint>

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/GfxDevice/Intersection.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Vector4f.h"

class BaseRenderer;
class RenderNodeQueue;
class ShaderPropertySheet;

typedef void (*RenderNodeDrawCallback)(const RenderNodeQueue& queue, int nodeIndex, uint32_t channelMask,
                                       int subsetIndex);
typedef void (*RenderNodeCleanupCallback)(RenderNodeQueue& queue, int nodeIndex);

struct RenderNode
{
    Matrix4x4f worldMatrix;
    Matrix4x4f prevWorldMatrix;
    AABB worldAABB;
    uint32_t transformType;
    uint16_t firstSubMesh;
    uint16_t subMeshCount;
    uint64_t sortingValue;
    Vector4f lightmapScaleOffset;
    Vector4f realtimeLightmapScaleOffset;
    uint16_t lightmapIndex;
    uint16_t realtimeLightmapIndex;
    uint32_t rendererFlags;
    uint32_t renderingLayerMask;
    int32_t layer;
    float lodFade;
    uint8_t lodMask;
    int32_t meshID;
    uint32_t flags;
    int32_t rendererID;
    const BaseRenderer* renderer;
    // Material instance ids and one counted sheet per material (or one for all).
    int32_t* materials;
    int32_t materialCount;
    ShaderPropertySheet** sheets;
    int32_t sheetCount;
    void* customData;
    RenderNodeDrawCallback drawSingle;
    RenderNodeCleanupCallback cleanup;
};

class RenderNodeQueue
{
public:
    static constexpr size_t kPageSize = 32768;

    RenderNodeQueue();
    ~RenderNodeQueue();
    RenderNodeQueue(const RenderNodeQueue&) = delete;
    RenderNodeQueue& operator=(const RenderNodeQueue&) = delete;

    // A zeroed node; its index.
    int AddNode();
    RenderNode& GetNode(int index) { return m_Nodes[index]; }
    const RenderNode& GetNode(int index) const { return m_Nodes[index]; }
    size_t GetNodeCount() const { return m_Nodes.size(); }
    // Per-frame memory, freed by Cleanup; a fresh page when the current one is full.
    void* Allocate(size_t size, size_t alignment = 16);
    // Runs every node's clean-up hook, releases their sheets and frees the pages.
    void Cleanup();

private:
    dynamic_array<RenderNode> m_Nodes;
    dynamic_array<uint8_t*> m_Pages;
    size_t m_PageUsed = kPageSize;
};

// The part of a node every renderer fills the same way, and the node's
// counted references to the renderer's property sheets.
void FillCommonRenderNode(const BaseRenderer& renderer, RenderNode& node, float lodFade);
void SetRenderNodeSheets(RenderNodeQueue& queue, RenderNode& node, ShaderPropertySheet* const* sheets, int count);
