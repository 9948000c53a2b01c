#pragma once
// Draws the mesh its game object's mesh filter names with the renderer's
// materials: caches the mesh (and an optional mesh of additional vertex
// streams), keeps its local bounds in step with it and recomputes its
// transform information in batch jobs when its transform moves.
#include "Runtime/Graphics/Renderer.h"

class Mesh;
class GfxBuffer;
struct SharedMeshData;
struct SharedMeshRenderingData;

// What one render node of a mesh draw holds: counted references to the
// mesh's geometry and device buffers, so the node outlives main-thread edits.
struct MeshNodeData
{
    SharedMeshData* meshData = nullptr;
    SharedMeshData* additionalMeshData = nullptr;
    SharedMeshRenderingData* renderingData = nullptr;
    SharedMeshRenderingData* additionalRenderingData = nullptr;
    int32_t rendererID = 0;
    // Drawn in place of the mesh's stream 0 (skinned vertices).
    GfxBuffer* stream0Replacement = nullptr;
    // Laid out like stream 0; its first three floats are texture coordinate 4.
    GfxBuffer* extraStream = nullptr;

    void Init(const Mesh& mesh, const Mesh* additional, int32_t renderer, GfxBuffer* stream0, GfxBuffer* extra);
    void Release();
    // Whether a draw of the other record binds the same streams.
    bool SameStreams(const MeshNodeData& other) const;
};

class RenderNodeQueue;
struct RenderNodeSubset;
// The draw and clean-up hooks of every mesh render node: the node's submesh
// with the node's streams (a replaced stream 0 included). The batched form
// draws a group of nodes, building the streams and declaration once for
// each run of nodes that bind the same ones.
void DrawMeshRenderNode(const RenderNodeQueue& queue, int nodeIndex, uint32_t channelMask, int subset);
void DrawMeshRenderNodes(const RenderNodeQueue& queue, const RenderNodeSubset* subsets, int count,
                         uint32_t channelMask);
void CleanupMeshRenderNode(RenderNodeQueue& queue, int nodeIndex);

class MeshRenderer : public Renderer
{
public:
    MeshRenderer(MemLabelId label, ObjectCreationMode mode);
    ~MeshRenderer() override;

    void PrepareForDestroy() override;
    void AfterLoad(AfterLoadMode mode) override;
    void OnAddedToScene() override;
    void OnRemovedFromScene() override;
    int32_t GetStaticBatchMeshID() const override;
    int FillRenderNode(RenderNodeQueue& queue, float lodFade) override;
    // The node the render-node preparation makes: as FillRenderNode, with the
    // node's flag word set and no additional streams when statically batched.
    int PrepareRenderNode(RenderNodeQueue& queue, float lodFade);

    int32_t GetMeshReference() const { return m_MeshReference; }
    void SetMeshReference(int32_t meshID);
    Mesh* GetCachedMesh() const { return m_CachedMesh; }
    Mesh* GetCachedAdditionalMesh() const { return m_CachedAdditionalMesh; }
    int32_t GetAdditionalVertexStreamsID() const { return m_AdditionalVertexStreams.GetInstanceID(); }
    void SetAdditionalVertexStreams(int32_t meshID);
    void RefreshCachedMeshes();
    void RefreshLocalBounds();
    // Set by a tree component on the same game object.
    void SetIsTree(bool tree) { m_IsTree = tree; }
    bool IsTree() const { return m_IsTree; }
    // Forgets both meshes without touching their user lists (the mesh is going).
    void ForgetCachedMeshes();

    static int32_t GetCountInScene();

    DECLARE_OBJECT_SERIALIZE()
    BRUME_DECLARE_OBJECT_CLASS

private:
    int AddMeshNode(RenderNodeQueue& queue, float lodFade, const Mesh* additional);
    void SetCachedMesh(Mesh* mesh);
    void SetCachedAdditionalMesh(Mesh* mesh);

    Mesh* m_CachedMesh = nullptr;
    Mesh* m_CachedAdditionalMesh = nullptr;
    bool m_IsTree = false;
    int32_t m_MeshReference = 0;
    PPtr<Mesh> m_AdditionalVertexStreams;
};
