#pragma once
// Draws a mesh deformed by bones and blend shapes: binds its mesh, bones and
// root bone, keeps its bounds following the bones, and owns the vertex
// buffers skinning writes into each frame.
#include <cstdint>

#include "Runtime/Graphics/Renderer.h"

class Mesh;
class GfxBuffer;
struct SkinDeformRecord;

class SkinnedMeshRenderer : public Renderer
{
public:
    static constexpr int kClassVersion = 2;

    SkinnedMeshRenderer(MemLabelId label, ObjectCreationMode mode);
    ~SkinnedMeshRenderer() override;

    void PrepareForDestroy() override;
    void AfterLoad(AfterLoadMode mode) override;
    void ResetToDefaults() override;
    void BecameVisible() override;
    void BecameInvisible() override;
    void OnAddedToScene() override;
    void OnRemovedFromScene() override;
    void CopyWorldMatrixToPrevious() override;
    // Skins first when needed; the node draws the skinned vertices as stream 0.
    int FillRenderNode(RenderNodeQueue& queue, float lodFade) override;

    Mesh* GetMesh() const;
    Mesh* GetCachedMesh() const { return m_CachedMesh; }
    void SetMesh(Mesh* mesh);
    const dynamic_array<PPtr<Transform>>& GetBones() const { return m_Bones; }
    void SetBones(const PPtr<Transform>* bones, size_t count);
    void SetRootBone(int32_t transformID);
    int GetQuality() const { return m_Quality; }
    void SetQuality(int quality) { m_Quality = quality; }
    bool GetUpdateWhenOffscreen() const { return m_UpdateWhenOffscreen; }
    void SetUpdateWhenOffscreen(bool update);
    bool GetSkinnedMotionVectors() const { return m_SkinnedMotionVectors; }
    void SetSkinnedMotionVectors(bool on) { m_SkinnedMotionVectors = on; }

    // m_RootBone when it is a live transform, else the renderer's own.
    Transform& ResolveRootBone() const;
    bool HasRootBone() const { return m_RootBone.GetInstanceID() != 0; }
    // min(quality or the quality level's or 4, the mesh's bone-index dimension).
    int GetBonesPerVertex(bool useQualitySettings) const;
    float GetBlendWeight(int index) const;
    // Refused (error, nothing changed) for an index outside the mesh's channels.
    void SetBlendWeight(int index, float weight);
    // One past the last weight above 0.0001.
    int CountSignificantBlendWeights() const;

    // World matrix, transform type and bounds from the root bone and bones.
    void UpdateSkinnedTransformInfo();
    bool ComputeBoneBoundsInRootSpace(Vector3f& min, Vector3f& max);
    const AABB& GetStoredBounds() const { return m_AABB; }
    bool IsStoredBoundsDirty() const { return m_DirtyAABB; }

    // Skinning output.
    GfxBuffer* GetSkinnedVertexBuffer() const { return m_SkinnedVertices; }
    GfxBuffer* GetPreviousSkinnedVertexBuffer() const { return m_PreviousSkinnedVertices; }
    const dynamic_array<uint8_t>& GetCPUSkinnedVertices() const { return m_CPUSkinnedVertices; }
    // Skins on the CPU: a job writes the skinned vertices straight into the
    // mapped skinned vertex buffer; false (after an error where one is due)
    // when the renderer cannot be skinned.
    bool SkinOnCPU();
    // The record the CPU job consumes (null when the renderer cannot be
    // skinned); with allocateOutput its output is the CPU copy.
    SkinDeformRecord* PrepareDeformRecord(bool allocateOutput);
    // Waits for the CPU skinning job still writing the skinned vertex buffer
    // and ends its write; done before drawing or re-describing the buffer.
    void WaitForPendingSkinning();
    bool HasPendingSkinning() const { return m_PendingSkinFence != 0; }
    // A mesh with bind poses and bone indices, no significant blend weight
    // and a stream 0 the GPU capture writes as it is laid out.
    bool ShouldUseGpuSkinning() const;
    // Skins this renderer alone, on the GPU when it and the device allow.
    bool SkinOneRenderer();
    // root (no scale) × bone i × bind pose i; false when the bones cannot give them.
    bool ComputeSkinMatrices(Matrix4x4f* out, int count);
    // Transform-feedback skinning of the uploaded mesh into the skinned
    // vertex buffer; `lastOfFrame` runs the device's queued skinning.
    bool SkinOnGpu(const Matrix4x4f* poses, int count, bool lastOfFrame);
    // The skinned vertex buffer for the mesh's vertex count and stream-0
    // stride, kept while its description stays the same.
    GfxBuffer* EnsureSkinnedVertexBuffer(bool forGpu);
    bool NeedsSkinning() const { return m_NeedsSkinning; }
    // With skinned motion vectors the current and previous buffers trade places.
    void SwapSkinBuffersForMotion();

    int32_t GetManagerIndex() const { return m_ManagerIndex; }
    void SetManagerIndex(int32_t index) { m_ManagerIndex = index; }

    DECLARE_OBJECT_SERIALIZE()
    BRUME_DECLARE_OBJECT_CLASS

private:
    void RebindMesh();
    void DeleteSkinBuffers();
    bool CheckBoneIndices();
    bool BoundsFromBoneMatrices(const Matrix4x4f* matrices, int count, Vector3f& min, Vector3f& max);

    PPtr<Mesh> m_Mesh;
    Mesh* m_CachedMesh = nullptr;
    dynamic_array<PPtr<Transform>> m_Bones;
    PPtr<Transform> m_RootBone;
    dynamic_array<float> m_BlendShapeWeights;
    AABB m_AABB{Vector3f(0, 0, 0), Vector3f(0, 0, 0)};
    int32_t m_Quality = 0;
    bool m_UpdateWhenOffscreen = false;
    bool m_SkinnedMotionVectors = true;
    bool m_DirtyAABB = true;
    bool m_NeedsSkinning = false;
    GfxBuffer* m_SkinnedVertices = nullptr;
    GfxBuffer* m_PreviousSkinnedVertices = nullptr;
    dynamic_array<uint8_t> m_CPUSkinnedVertices;
    // GPU skinning: the device's pose buffer.
    void* m_SkinPoseBuffer = nullptr;
    // The device fence of a CPU skinning write still in flight (0: none).
    uint32_t m_PendingSkinFence = 0;
    friend void SkinOnDevice(SkinDeformRecord* const* records, SkinnedMeshRenderer* const* renderers,
                             size_t count);
    uint32_t m_CurrentChannels = 0;
    int32_t m_ManagerIndex = -1;
};

// "PostLateUpdate/UpdateAllSkinnedMeshes": skins every registered renderer
// that is visible or updates when offscreen.
void SkinAllVisibleRenderers();
// CPU skinning through the device's asynchronous buffer fill: each record's
// job writes into its renderer's mapped skinned vertex buffer.
void SkinOnDevice(SkinDeformRecord* const* records, SkinnedMeshRenderer* const* renderers, size_t count);
// The batch behind it: renderers the GPU can skin go there, the others to the CPU.
void SkinRenderers(SkinnedMeshRenderer* const* renderers, size_t count);
// The player setting and the device's transform-feedback skinning.
bool IsGpuSkinningEnabled();
