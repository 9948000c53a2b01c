#pragma once
// One frame's render nodes: what a visible renderer hands the render loop
// (matrices, bounds, sorting and lightmap values, materials, property
// sheets) and the hooks that draw and clean up its custom data, which lives
// in the queue's per-frame pages.
#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/PageAllocator.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/GfxDevice/Intersection.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Vector4f.h"

class BaseRenderer;
class RenderNodeQueue;
class RendererScene;
class ShaderPropertySheet;

typedef void (*RenderNodeDrawCallback)(const RenderNodeQueue& queue, int nodeIndex, uint32_t channelMask,
                                       int subsetIndex);
// One node and subset of a group drawn in one call.
struct RenderNodeSubset
{
    int32_t nodeIndex;
    int32_t subsetIndex;
};
typedef void (*RenderNodeBatchDrawCallback)(const RenderNodeQueue& queue, const RenderNodeSubset* subsets, int count,
                                            uint32_t channelMask);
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
    RenderNodeBatchDrawCallback drawBatched;
    RenderNodeCleanupCallback cleanup;
};

// The record a renderer type's preparation function works in: a run of
// visible entries (scene handles) from `position` to `end`, nodes written
// from `outputPosition` on. In the job phase AddNode and Allocate of the
// queue write at the output position and into the job's own pages.
struct RenderNodePrepareRecord
{
    RenderNodeQueue* queue = nullptr;
    RendererScene* scene = nullptr;
    const int32_t* visible = nullptr;
    size_t position = 0;
    size_t end = 0;
    int32_t outputPosition = 0;
    int jobIndex = 0;
    bool jobPhase = false;
    // Entry positions handed to the main thread.
    dynamic_array<uint32_t>* deferred = nullptr;
    PagedBuffer pages{};

    BaseRenderer* CurrentRenderer() const;
    int CurrentType() const;
};

// Each call handles the entries from the record's position while their
// renderer type is its own, and advances the position and output position.
typedef void (*RenderNodePrepareFunction)(RenderNodePrepareRecord& record);
typedef void* (*RenderNodeBeginFunction)(RenderNodeQueue& queue);
typedef void (*RenderNodeEndFunction)(void* data);

class RenderNodeQueue
{
public:
    static constexpr int kRendererTypeSlots = 16;
    // A type registers both prepare functions or neither; types without
    // them are prepared on the main thread through FillRenderNode.
    static void RegisterRendererType(int type, RenderNodePrepareFunction mainThread, RenderNodePrepareFunction job,
                                     RenderNodeBeginFunction begin, RenderNodeEndFunction end);
    // A job prepare function hands the current entry to the main-thread
    // phase and moves on.
    static void DeferToMainThread(RenderNodePrepareRecord& record);
    // A node for every visible renderer (scene handles), appended to the
    // queue: jobs prepare what their types allow, the main thread the rest.
    // Returns the number of nodes added.
    size_t PrepareNodes(RendererScene& scene, const int32_t* visible, size_t count);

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

    // Per-frame memory from a job's pages.
    static void* Allocate(PagedBuffer& pages, size_t size, size_t alignment);

private:
    void CompactJobOutput(const struct JobRange* ranges, int32_t* written, int count);

    dynamic_array<RenderNode> m_Nodes;
    PageAllocator m_PageAllocator;
    PagedBuffer m_Pages{};
};

// The part of a node every renderer fills the same way, and the node's
// counted references to the renderer's property sheets.
void FillCommonRenderNode(const BaseRenderer& renderer, RenderNode& node, float lodFade);
void SetRenderNodeSheets(RenderNodeQueue& queue, RenderNode& node, ShaderPropertySheet* const* sheets, int count);
