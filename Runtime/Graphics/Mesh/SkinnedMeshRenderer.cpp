#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandlerRegistry.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GeometryJobs.h"
#include "Runtime/GfxDevice/GpuSkinning.h"
#include "Runtime/Graphics/Mesh/AABBSerializeTraits.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Graphics/Mesh/SkinDeform.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRendererManager.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerLoopCallbacks.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/HandleAllocator.h"
#include "serialize/MathSerializeTraits.h"
#include "serialize/SerializedFieldRenames.h"
#include "serialize/TransferKinds.h"

namespace
{
constexpr int kBlendIndicesChannel = 13;
constexpr float kSignificantWeight = 0.0001f;

void OnMeshDeleted(Brume::Component* receiver, int, MessageData&)
{
    SkinnedMeshRenderer& r = *static_cast<SkinnedMeshRenderer*>(receiver);
    SkinnedMeshRendererManager::Get().MarkDirty(r);
    r.SetMesh(nullptr);
}

void OnMeshModified(Brume::Component* receiver, int, MessageData&)
{
    SkinnedMeshRenderer& r = *static_cast<SkinnedMeshRenderer*>(receiver);
    SkinnedMeshRendererManager::Get().MarkDirty(r);
}

void InitializeSkinnedMeshRendererClass()
{
    SkinnedMeshRendererManager::StaticInitialize();
    MessageHandlerRegistry::RegisterHandler(&SkinnedMeshRenderer::s_TypeRecord, kDidModifyMeshDelete, OnMeshDeleted,
                                            &Mesh::s_TypeRecord);
    MessageHandlerRegistry::RegisterHandler(&SkinnedMeshRenderer::s_TypeRecord, kDidModifyMesh, OnMeshModified,
                                            nullptr);
    GetPlayerLoopCallbacks().systems[kPostLateUpdate_UpdateAllSkinnedMeshes] = SkinAllVisibleRenderers;
}

void CleanupSkinnedMeshRendererClass()
{
    PlayerLoopFunction& slot = GetPlayerLoopCallbacks().systems[kPostLateUpdate_UpdateAllSkinnedMeshes];
    if (slot == SkinAllVisibleRenderers)
        slot = nullptr;
}

void PostInitializeSkinnedMeshRendererClass()
{
    SerializedFieldRenames::Add("SkinnedMeshRenderer", "m_LodMesh", "m_Mesh");
    SerializedFieldRenames::Add("SkinnedMeshRenderer", "m_Animation", "m_DisableAnimationWhenOffscreen");
}

bool HasBlendIndices(const Mesh& mesh)
{
    return (mesh.GetAvailableChannels() & (1u << kBlendIndicesChannel)) != 0;
}

AABB ToAABB(const Vector3f& min, const Vector3f& max)
{
    return AABB((min + max) * 0.5f, (max - min) * 0.5f);
}

// Bytes of the channels of `mask` (position, normal, tangent) as the kernels
// and the GPU capture lay them out: float 3/3/4 packed from offset 0 of
// stream 0. 0 when they are laid out any other way or there is no position.
uint32_t TransformPrefixSize(const ChannelInfoArray& channels, uint32_t mask)
{
    static const uint8_t kDimensions[3] = {3, 3, 4};
    uint32_t offset = 0;
    for (int c = 0; c < 3; ++c)
    {
        if ((mask & (1u << c)) == 0)
            continue;
        const ChannelInfo& info = channels.channels[c];
        if (info.stream != 0 || info.offset != offset || info.format != kVertexFormatFloat ||
            (info.dimension & 7) != kDimensions[c])
            return 0;
        offset += 4u * kDimensions[c];
    }
    return (mask & 1) != 0 ? offset : 0;
}

// CPU-skinned buffers on OpenGL ES follow the dynamic geometry's buffer mode.
uint32_t CpuSkinnedBufferMode()
{
    const GfxDeviceRenderer renderer = GetGfxDevice().GetRenderer();
    const bool gles = renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES3x ||
                      renderer == kGfxRendererOpenGLCore;
    return gles && GetGraphicsCaps().gles.presizedDynamicGeometry ? 2 : 1;
}

Matrix4x4f TRMatrix(const Vector3f& position, const Quaternionf& rotation)
{
    Matrix4x4f m;
    m.SetTR(position, rotation);
    return m;
}
} // namespace

BRUME_IMPLEMENT_OBJECT_CLASS(SkinnedMeshRenderer, &Renderer::s_TypeRecord, "SkinnedMeshRenderer", "", 137, false,
                             InitializeSkinnedMeshRendererClass, PostInitializeSkinnedMeshRendererClass,
                             CleanupSkinnedMeshRendererClass)

SkinnedMeshRenderer::SkinnedMeshRenderer(MemLabelId label, ObjectCreationMode mode)
    : Renderer(kRendererSkinnedMesh, label, mode), m_Bones(label), m_BlendShapeWeights(label),
      m_CPUSkinnedVertices(label)
{
}

SkinnedMeshRenderer::~SkinnedMeshRenderer() = default;

void SkinnedMeshRenderer::DeleteSkinBuffers()
{
    if (!IsGfxDevicePresent())
        return;
    WaitForPendingSkinning();
    GfxDevice& device = GetGfxDevice();
    for (GfxBuffer** buffer : {&m_SkinnedVertices, &m_PreviousSkinnedVertices})
        if (*buffer != nullptr)
        {
            device.DeleteBuffer(*buffer);
            *buffer = nullptr;
        }
    if (m_SkinPoseBuffer != nullptr)
        device.DeleteSkinPoseBuffer(m_SkinPoseBuffer);
    m_SkinPoseBuffer = nullptr;
}

void SkinnedMeshRenderer::PrepareForDestroy()
{
    if (m_CachedMesh != nullptr)
        m_CachedMesh->RemoveObjectUser(this);
    m_CachedMesh = nullptr;
    DeleteSkinBuffers();
    Renderer::PrepareForDestroy();
}

void SkinnedMeshRenderer::AfterLoad(AfterLoadMode mode)
{
    Renderer::AfterLoad(mode);
    RebindMesh();
    SkinnedMeshRendererManager::Get().MarkDirty(*this);
    SkinnedMeshRendererManager::Get().SetUpdateWhenOffscreen(*this, m_UpdateWhenOffscreen);
    if (m_PreviousSkinnedVertices != nullptr && IsGfxDevicePresent())
        GetGfxDevice().DeleteBuffer(m_PreviousSkinnedVertices);
    m_PreviousSkinnedVertices = nullptr;
}

void SkinnedMeshRenderer::ResetToDefaults()
{
    SkinnedMeshRendererManager::Get().MarkDirty(*this);
    m_Quality = 0;
    m_UpdateWhenOffscreen = false;
    m_SkinnedMotionVectors = true;
    m_AABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
}

void SkinnedMeshRenderer::BecameVisible()
{
    Renderer::BecameVisible();
    m_NeedsSkinning = true;
    if (m_UpdateWhenOffscreen || HasRootBone())
        MarkTransformInfoDirty();
    SkinnedMeshRendererManager::Get().SetVisible(*this, true);
}

void SkinnedMeshRenderer::BecameInvisible()
{
    Renderer::BecameInvisible();
    SkinnedMeshRendererManager::Get().SetVisible(*this, false);
}

void SkinnedMeshRenderer::OnAddedToScene()
{
    Renderer::OnAddedToScene();
    SkinnedMeshRendererManager::Get().AddRenderer(*this);
}

void SkinnedMeshRenderer::OnRemovedFromScene()
{
    Renderer::OnRemovedFromScene();
    SkinnedMeshRendererManager::Get().RemoveRenderer(*this);
}

void SkinnedMeshRenderer::CopyWorldMatrixToPrevious()
{
    Renderer::CopyWorldMatrixToPrevious();
    SwapSkinBuffersForMotion();
}

void SkinnedMeshRenderer::SwapSkinBuffersForMotion()
{
    if (m_SkinnedMotionVectors)
        std::swap(m_SkinnedVertices, m_PreviousSkinnedVertices);
}

int SkinnedMeshRenderer::FillRenderNode(RenderNodeQueue& queue, float lodFade)
{
    Mesh* mesh = m_CachedMesh;
    if (mesh == nullptr)
        return -1;
    if (mesh->GetDirtyFlags() & (Mesh::kVerticesDirty | Mesh::kIndicesDirty))
        mesh->UploadToDevice();
    if (m_NeedsSkinning || m_SkinnedVertices == nullptr)
        if (!SkinOneRenderer() || m_SkinnedVertices == nullptr)
            return -1;
    // The draw reads what a CPU skinning job is still writing.
    WaitForPendingSkinning();
    const int index = Renderer::FillRenderNode(queue, lodFade);
    RenderNode& node = queue.GetNode(index);
    node.meshID = int32_t(mesh->GetInternalMeshID());
    MeshNodeData* data = new (queue.Allocate(sizeof(MeshNodeData), alignof(MeshNodeData))) MeshNodeData();
    data->Init(*mesh, nullptr, GetInstanceID(), m_SkinnedVertices, m_PreviousSkinnedVertices);
    node.customData = data;
    node.drawSingle = DrawMeshRenderNode;
    node.cleanup = CleanupMeshRenderNode;
    if (m_SkinnedMotionVectors)
        node.flags |= 1u << 9;
    return index;
}

// ---------------------------------------------------------------- binding

Mesh* SkinnedMeshRenderer::GetMesh() const
{
    return m_Mesh.Get();
}

void SkinnedMeshRenderer::SetMesh(Mesh* mesh)
{
    SkinnedMeshRendererManager::Get().MarkDirty(*this);
    m_Mesh = PPtr<Mesh>(mesh);
    RebindMesh();
}

void SkinnedMeshRenderer::RebindMesh()
{
    Mesh* mesh = m_Mesh.Get();
    if (mesh == m_CachedMesh)
        return;
    WaitForPendingSkinning();
    if (m_CachedMesh != nullptr)
        m_CachedMesh->RemoveObjectUser(this);
    m_CachedMesh = mesh;
    MarkTransformInfoDirty();
    if (mesh != nullptr)
        mesh->AddObjectUser(this);
}

void SkinnedMeshRenderer::SetBones(const PPtr<Transform>* bones, size_t count)
{
    SkinnedMeshRendererManager::Get().MarkDirty(*this);
    m_Bones.assign(bones, bones + count);
}

void SkinnedMeshRenderer::SetRootBone(int32_t transformID)
{
    SkinnedMeshRendererManager::Get().MarkDirty(*this);
    m_RootBone = PPtr<Transform>(transformID);
}

void SkinnedMeshRenderer::SetUpdateWhenOffscreen(bool update)
{
    SkinnedMeshRendererManager::Get().SetUpdateWhenOffscreen(*this, update);
    m_UpdateWhenOffscreen = update;
}

Transform& SkinnedMeshRenderer::ResolveRootBone() const
{
    // Looked up without loading.
    Object* root = Object::FindObjectByInstanceId(m_RootBone.GetInstanceID());
    if (root != nullptr && root->Is<Transform>())
        return *static_cast<Transform*>(root);
    return *GetGameObject().QueryTransform();
}

int SkinnedMeshRenderer::GetBonesPerVertex(bool useQualitySettings) const
{
    const int meshMaximum =
        m_CachedMesh != nullptr ? m_CachedMesh->GetVertexData().GetChannels().channels[kBlendIndicesChannel].dimension & 7
                                : 0;
    int q = m_Quality;
    if (q == 0)
    {
        QualitySettings* quality = useQualitySettings ? GetQualitySettingsPtr() : nullptr;
        q = quality != nullptr ? quality->GetCurrent().blendWeights : 4;
    }
    return std::min(q, meshMaximum);
}

// ---------------------------------------------------------------- blend shapes

float SkinnedMeshRenderer::GetBlendWeight(int index) const
{
    const size_t channels = m_CachedMesh != nullptr ? m_CachedMesh->GetBlendShapeData().channels.size() : 0;
    return uint32_t(index) < std::min(m_BlendShapeWeights.size(), channels) ? m_BlendShapeWeights[index] : 0.0f;
}

void SkinnedMeshRenderer::SetBlendWeight(int index, float weight)
{
    const size_t channels = m_CachedMesh != nullptr ? m_CachedMesh->GetBlendShapeData().channels.size() : 0;
    // Compared unsigned: a negative index is out of bounds, not a write before the array.
    if (index < 0 || size_t(index) >= channels)
    {
        LOG_ERROR_OBJ(GetInstanceID(), "Array index (%d) is out of bounds (size=%d)", index, int(channels));
        return;
    }
    if (size_t(index) >= m_BlendShapeWeights.size())
        m_BlendShapeWeights.resize_initialized(channels, 0.0f);
    m_BlendShapeWeights[index] = weight;
}

int SkinnedMeshRenderer::CountSignificantBlendWeights() const
{
    const size_t channels = m_CachedMesh != nullptr ? m_CachedMesh->GetBlendShapeData().channels.size() : 0;
    for (size_t i = std::min(m_BlendShapeWeights.size(), channels); i-- > 0;)
        if (m_BlendShapeWeights[i] > kSignificantWeight)
            return int(i + 1);
    return 0;
}

// ---------------------------------------------------------------- bounds

bool SkinnedMeshRenderer::BoundsFromBoneMatrices(const Matrix4x4f* matrices, int count, Vector3f& min, Vector3f& max)
{
    if (m_CachedMesh == nullptr || count <= 0 || !m_CachedMesh->VerifyBoneIndices(uint32_t(count)))
        return false;
    const dynamic_array<BoundsMinMax>& boxes = m_CachedMesh->GetCachedBonesBounds();
    if (boxes.size() < size_t(count))
        return false;
    const float inf = std::numeric_limits<float>::infinity();
    min = Vector3f(inf, inf, inf);
    max = Vector3f(-inf, -inf, -inf);
    bool any = false;
    for (int i = 0; i < count; ++i)
    {
        if (boxes[i].IsEmpty())
            continue;
        const AABB b = BoxThroughMatrix(ToAABB(boxes[i].min, boxes[i].max), matrices[i]);
        const Vector3f lo = b.GetMin(), hi = b.GetMax();
        for (int k = 0; k < 3; ++k)
        {
            min[k] = std::min(min[k], lo[k]);
            max[k] = std::max(max[k], hi[k]);
        }
        any = true;
    }
    // No valid box: no bounds (an empty box has no centre).
    return any;
}

bool SkinnedMeshRenderer::ComputeBoneBoundsInRootSpace(Vector3f& min, Vector3f& max)
{
    if (m_CachedMesh == nullptr)
        return false;
    const int count = int(m_CachedMesh->GetSharedData().m_BindPose.size());
    if (count <= 0)
        return false;
    dynamic_array<Matrix4x4f> matrices(kMemTempAlloc);
    matrices.resize_uninitialized(size_t(count));
    if (!SkinnedMeshRendererManager::Get().GetSkinMatrices(*this, matrices.data(), count))
        return false;
    const Matrix4x4f toRoot = ResolveRootBone().GetWorldToLocalMatrix();
    for (Matrix4x4f& m : matrices)
    {
        Matrix4x4f local;
        MultiplyMatrices4x4(toRoot, m, local);
        m = local;
    }
    return BoundsFromBoneMatrices(matrices.data(), count, min, max);
}

void SkinnedMeshRenderer::UpdateSkinnedTransformInfo()
{
    Transform& root = ResolveRootBone();
    Vector3f position;
    Quaternionf rotation;
    root.GetWorldPositionAndRotation(position, rotation);
    const uint32_t t = root.GetWorldTransformType();
    const bool skinned = m_CachedMesh == nullptr || HasBlendIndices(*m_CachedMesh);
    const Matrix4x4f tr = TRMatrix(position, rotation);
    const Matrix4x4f full = root.GetLocalToWorldMatrix();
    TransformInfo& info = m_TransformInfo;
    bool scaled = false;
    if (skinned || t == 0)
    {
        info.transformType = t & 4;
        info.worldMatrix = tr;
        scaled = t != 0;
    }
    else
    {
        info.worldMatrix = full;
        info.transformType = t;
    }
    if (GetBonesPerVertex(true) != 1)
        info.transformType |= 2;

    Matrix4x4f trInverse;
    trInverse.SetTRInverse(position, rotation);
    if (m_UpdateWhenOffscreen && skinned && m_CachedMesh != nullptr)
    {
        const int count = int(m_CachedMesh->GetSharedData().m_BindPose.size());
        dynamic_array<Matrix4x4f> bones(kMemTempAlloc);
        bones.resize_uninitialized(size_t(std::max(count, 0)));
        Vector3f min, max;
        if (count > 0 && SkinnedMeshRendererManager::Get().GetSkinMatrices(*this, bones.data(), count) &&
            BoundsFromBoneMatrices(bones.data(), count, min, max))
        {
            info.worldAABB = ToAABB(min, max);
            info.localAABB = BoxThroughMatrix(info.worldAABB, trInverse);
            // Known now: the manager can prepare the renderer's bone list.
            m_AABB = info.localAABB;
            m_DirtyAABB = false;
            SkinnedMeshRendererManager::Get().SetLocalAABB(*this, m_AABB);
            return;
        }
    }
    if (m_DirtyAABB)
    {
        Vector3f min, max;
        bool computed = true;
        if (!skinned)
            m_AABB = m_CachedMesh->GetLocalAABB();
        else if (ComputeBoneBoundsInRootSpace(min, max))
            m_AABB = ToAABB(min, max);
        else
        {
            m_AABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
            computed = false;
        }
        if (computed)
            m_DirtyAABB = false;
        SkinnedMeshRendererManager::Get().SetLocalAABB(*this, m_AABB);
    }
    info.localAABB = m_AABB;
    if (t != 0)
    {
        info.worldAABB = BoxThroughMatrix(m_AABB, full);
        if (scaled)
        {
            Matrix4x4f carry;
            MultiplyMatrices4x4(trInverse, full, carry);
            info.localAABB = BoxThroughMatrix(m_AABB, carry);
        }
    }
    else
        info.worldAABB = BoxThroughMatrix(info.localAABB, tr);
}

// ---------------------------------------------------------------- skinning

bool SkinnedMeshRenderer::CheckBoneIndices()
{
    const int bindposes = int(m_CachedMesh->GetSharedData().m_BindPose.size());
    // Either path would read pose matrices past the array with a larger index.
    if (bindposes >= 1 && !m_CachedMesh->VerifyBoneIndices(uint32_t(bindposes)))
    {
        LOG_ERROR_OBJ(GetInstanceID(), "Bone weights do not match bones.");
        return false;
    }
    return true;
}

bool SkinnedMeshRenderer::ComputeSkinMatrices(Matrix4x4f* out, int count)
{
    if (m_CachedMesh == nullptr || count <= 0 ||
        size_t(count) > m_CachedMesh->GetSharedData().m_BindPose.size())
        return false;
    const Matrix4x4f base = ResolveRootBone().GetWorldToLocalMatrixNoScale();
    return SkinnedMeshRendererManager::Get().GetSkinMatricesWithBindposes(
        *this, base, m_CachedMesh->GetSharedData().m_BindPose.data(), out, count);
}

GfxBuffer* SkinnedMeshRenderer::EnsureSkinnedVertexBuffer(bool forGpu)
{
    if (m_CachedMesh == nullptr || !IsGfxDevicePresent())
        return nullptr;
    WaitForPendingSkinning();
    const VertexData& vd = m_CachedMesh->GetVertexData();
    GfxBufferDesc desc;
    desc.stride = vd.GetStream(0).stride;
    desc.size = uint64_t(vd.GetVertexCount()) * desc.stride;
    desc.target = kGfxBufferTargetVertex;
    // The GPU path writes through transform feedback; the CPU one through mapping.
    desc.mode = forGpu ? 3 : CpuSkinnedBufferMode();
    GfxDevice& device = GetGfxDevice();
    if (m_SkinnedVertices != nullptr)
    {
        const GfxBufferDesc& old = m_SkinnedVertices->GetDesc();
        if (old.size == desc.size && old.stride == desc.stride && old.mode == desc.mode && old.target == desc.target)
            return m_SkinnedVertices;
        device.DeleteBuffer(m_SkinnedVertices);
        m_SkinnedVertices = nullptr;
    }
    if (desc.size != 0)
        m_SkinnedVertices = device.CreateBuffer(desc);
    return m_SkinnedVertices;
}

SkinDeformRecord* SkinnedMeshRenderer::PrepareDeformRecord(bool allocateOutput)
{
    Mesh* mesh = m_CachedMesh;
    if (mesh == nullptr || mesh->GetSubMeshCount() == 0 || mesh->GetVertexData().GetDataPtr() == nullptr ||
        mesh->GetVertexCount() == 0)
        return nullptr;
    const SharedMeshData& shared = mesh->GetSharedData();
    const int bindposes = int(shared.m_BindPose.size());
    const int blendCount = CountSignificantBlendWeights();
    if (!CheckBoneIndices())
        return nullptr;
    const VertexData& vd = mesh->GetVertexData();
    const bool hasNormals = (vd.GetChannelMask() & 2) != 0;
    const bool hasTangents = (vd.GetChannelMask() & 4) != 0;
    const VertexStream& stream0 = vd.GetStream(0);
    // The kernels read position[, normal[, tangent]] floats from the start of
    // each stream-0 vertex and copy the rest of its bytes: any other layout
    // would be read out of place. Other channels may follow or live in other
    // streams (a skinned mesh keeps them in stream 1).
    const uint32_t needed = TransformPrefixSize(vd.GetChannels(), vd.GetChannelMask() & 7);
    if (needed == 0 || stream0.stride < needed)
    {
        LOG_ERROR_OBJ(GetInstanceID(), "The mesh's vertex layout cannot be skinned on the CPU.");
        return nullptr;
    }
    const bool skinned = bindposes >= 1 && HasBlendIndices(*mesh);
    const int boneCount = skinned ? bindposes : 0;
    m_CurrentChannels = vd.GetChannelMask();

    SkinDeformRecord* record = SkinDeformRecord::Create(boneCount, blendCount);
    record->boneCount = boneCount;
    record->vertexCount = mesh->GetVertexCount();
    record->bonesPerVertex = 0;
    record->influences = nullptr;
    record->poses[0] = Matrix4x4f::identity;
    if (skinned)
    {
        int bones = GetBonesPerVertex(true);
        bones = bones >= 4 ? 4 : bones >= 2 ? 2 : 1;
        record->bonesPerVertex = bones;
        record->influences = mesh->GetSkin(bones);
        if (record->influences == nullptr || !ComputeSkinMatrices(record->poses, boneCount))
        {
            SkinDeformRecord::Release(record);
            return nullptr;
        }
    }
    if (blendCount > 0)
    {
        std::memcpy(record->blendShapeWeights, m_BlendShapeWeights.data(), sizeof(float) * size_t(blendCount));
        record->blendShapeCount = blendCount;
        record->blendShapes = &mesh->GetBlendShapeData();
    }
    record->inVertices = vd.GetDataPtr() + stream0.offset;
    record->vertexStride = stream0.stride;
    record->hasNormals = hasNormals;
    record->hasTangents = hasTangents;
    if (allocateOutput)
    {
        m_CPUSkinnedVertices.resize_uninitialized(size_t(record->vertexCount) * stream0.stride);
        record->outVertices = m_CPUSkinnedVertices.data();
    }
    return record;
}

namespace
{
// Skin fences: 24-bit slots of the device's geometry-job fences with an
// 8-bit generation, reused once waited on.
HandleAllocator& SkinFences()
{
    static HandleAllocator* fences = [] {
        auto* table = new HandleAllocator();
        table->Init(kMemRenderer);
        return table;
    }();
    return *fences;
}

// What the device's buffer fill hands the job: the mapped range first, then
// the record to deform into it.
struct SkinFillJob
{
    GeometryJobOutput output;
    SkinDeformRecord* record;
};

void RunSkinFillJob(void* data)
{
    SkinFillJob* job = static_cast<SkinFillJob*>(data);
    SkinDeformRecord* record = job->record;
    void* mapped = job->output.vertexData;
    BRUME_FREE(kMemTempJobAlloc, job);
    // A range that could not be mapped is not written.
    record->mappedOutput = mapped;
    record->outVertices = static_cast<uint8_t*>(mapped);
    SkinDeformRecord::RunJob(record);
}
} // namespace

void SkinnedMeshRenderer::WaitForPendingSkinning()
{
    if (m_PendingSkinFence == 0)
        return;
    if (IsGfxDevicePresent())
        GetGfxDevice().PutGeometryJobFence(m_PendingSkinFence);
    SkinFences().Free(m_PendingSkinFence);
    m_PendingSkinFence = 0;
}

void SkinOnDevice(SkinDeformRecord* const* records, SkinnedMeshRenderer* const* renderers, size_t count)
{
    if (count == 0 || !IsGfxDevicePresent())
        return;
    GfxDevice& device = GetGfxDevice();
    dynamic_array<GeometryBufferJobEntry> requests(kMemTempAlloc);
    requests.reserve(count);
    // Renderers whose write must end at once.
    dynamic_array<SkinnedMeshRenderer*> waitNow(kMemTempAlloc);
    for (size_t i = 0; i < count; ++i)
    {
        SkinnedMeshRenderer& renderer = *renderers[i];
        SkinDeformRecord* record = records[i];
        // The previous write into this renderer's buffers ends first.
        renderer.WaitForPendingSkinning();
        GfxBuffer* buffer = renderer.EnsureSkinnedVertexBuffer(false);
        const uint64_t size = buffer != nullptr ? buffer->GetDesc().size : 0;
        const uint32_t fence = buffer != nullptr && size <= 0xFFFFFFFFu ? SkinFences().Allocate() : 0;
        if (fence == 0)
        {
            SkinDeformRecord::Release(record);
            continue;
        }
        // The job reads the mesh's shared data through its own reference, so
        // the mesh may change meanwhile.
        record->sharedMesh = renderer.GetCachedMesh()->AcquireSharedMeshData();
        record->releaseAfterJob = true;
        record->outVertices = nullptr;
        auto* job = static_cast<SkinFillJob*>(BRUME_MALLOC_ALIGNED(kMemTempJobAlloc, sizeof(SkinFillJob), 16));
        std::memset(job, 0, sizeof(*job));
        job->record = record;
        requests.push_back(GeometryBufferJobEntry{fence, &job->output, buffer, 0, uint32_t(size), nullptr, 0, 0});
        // Blend shapes are read from the mesh itself, not its shared data:
        // that write ends before anything else can change the mesh.
        if (record->blendShapeCount > 0)
            waitNow.push_back(&renderer);
        renderer.m_PendingSkinFence = fence;
        renderer.m_NeedsSkinning = false;
    }
    if (requests.empty())
        return;
    device.ScheduleGeometryJobs(RunSkinFillJob, requests.data(), int(requests.size()));
    for (SkinnedMeshRenderer* renderer : waitNow)
        renderer->WaitForPendingSkinning();
}

bool SkinnedMeshRenderer::SkinOnCPU()
{
    SkinDeformRecord* record = PrepareDeformRecord(false);
    if (record == nullptr)
        return false;
    SkinnedMeshRenderer* self = this;
    SkinOnDevice(&record, &self, 1);
    return m_PendingSkinFence != 0;
}

bool IsGpuSkinningEnabled()
{
    const PlayerSettings* settings = TryGetPlayerSettings();
    return settings != nullptr && settings->gpuSkinning && (GetGraphicsCaps().skinningCaps & 1) != 0;
}

bool SkinnedMeshRenderer::ShouldUseGpuSkinning() const
{
    const Mesh* mesh = m_CachedMesh;
    if (mesh == nullptr || mesh->GetSharedData().m_BindPose.empty() || !HasBlendIndices(*mesh) ||
        CountSignificantBlendWeights() != 0)
        return false;
    // The capture writes position[, normal][, tangent] packed: a stream 0
    // laid out otherwise would be drawn from the wrong bytes.
    const VertexData& vd = mesh->GetVertexData();
    const uint32_t stride = TransformPrefixSize(vd.GetChannels(), vd.GetChannelMask() & 7);
    if (stride == 0 || stride != vd.GetStream(0).stride)
        return false;
    // The program reads the mesh's own bone streams: integer indices, and a
    // weight for each index it reads.
    const ChannelInfo& indices = vd.GetChannels().channels[kVertexChannelBlendIndices];
    const ChannelInfo& weights = vd.GetChannels().channels[kVertexChannelBlendWeights];
    const bool integerIndices = indices.format >= kVertexFormatUInt8 && indices.format <= kVertexFormatSInt32;
    const bool scalarWeights = weights.format <= kVertexFormatSNorm16;
    return integerIndices && (GetBonesPerVertex(true) < 2 || (scalarWeights && (weights.dimension & 7) >= (indices.dimension & 7)));
}

bool SkinnedMeshRenderer::SkinOnGpu(const Matrix4x4f* poses, int count, bool lastOfFrame)
{
    Mesh* mesh = m_CachedMesh;
    if (mesh == nullptr || !IsGfxDevicePresent() || mesh->GetVertexCount() == 0 || !CheckBoneIndices())
        return false;
    GfxDevice& device = GetGfxDevice();
    if (mesh->GetDirtyFlags() & (Mesh::kVerticesDirty | Mesh::kIndicesDirty))
        mesh->UploadToDevice();
    const SharedMeshRenderingData& rendering = mesh->GetRenderingData();
    const VertexData& vd = mesh->GetVertexData();
    const uint32_t channels = vd.GetChannelMask() & 7;
    // What was uploaded must still be the layout the capture writes.
    if (rendering.m_VertexFormat == nullptr || rendering.m_VertexBuffers[0] == nullptr ||
        TransformPrefixSize(rendering.m_VertexFormat->GetChannels(), channels) != rendering.m_VertexStrides[0])
        return false;
    int bones = GetBonesPerVertex(true);
    bones = bones >= 4 ? 4 : bones >= 2 ? 2 : 1;
    const uint32_t vertexCount = mesh->GetVertexCount();

    if (m_SkinPoseBuffer == nullptr)
        m_SkinPoseBuffer = device.CreateSkinPoseBuffer();
    if (m_SkinPoseBuffer == nullptr)
    {
        LOG_ERROR_OBJ(GetInstanceID(), "Failed to create GPU skin pose buffer!");
        return false;
    }
    GfxBuffer* destination = EnsureSkinnedVertexBuffer(true);
    if (destination == nullptr)
        return false;

    // The device drops its reference to the job record once the pose is uploaded.
    auto* job = BRUME_NEW(SkinPoseJobData, kMemTempAlloc)();
    job->matrices = poses->m_Data;
    job->boneCount = uint32_t(count);
    job->label = kMemTempAlloc;
    device.UpdateSkinPoseBuffer(m_SkinPoseBuffer, job);

    // The program's inputs from the uploaded streams: position, normal and
    // tangent, then the mesh's bone indices in slot 5 and weights in slot 6,
    // `bones` components of each.
    const ChannelInfoArray& uploaded = rendering.m_VertexFormat->GetChannels();
    ChannelInfoArray inputs;
    std::memset(&inputs, 0, sizeof(inputs));
    for (int c = 0; c < 3; ++c)
        if (channels & (1u << c))
            inputs.channels[c] = uploaded.channels[c];
    inputs.channels[5] = uploaded.channels[kVertexChannelBlendIndices];
    inputs.channels[5].dimension = uint8_t(bones);
    if (bones >= 2)
    {
        inputs.channels[6] = uploaded.channels[kVertexChannelBlendWeights];
        inputs.channels[6].dimension = uint8_t(bones);
    }
    VertexStreamSource streams[kVertexStreamCount] = {};
    int streamCount = 0;
    for (int c : {5, 6})
        if ((inputs.channels[c].dimension & 7) != 0)
        {
            const int stream = inputs.channels[c].stream;
            if (stream >= kVertexStreamCount || rendering.m_VertexBuffers[stream] == nullptr)
                return false;
            streamCount = std::max(streamCount, stream + 1);
        }
    for (int s = 0; s < streamCount; ++s)
        streams[s] = VertexStreamSource{rendering.m_VertexBuffers[s], rendering.m_VertexStrides[s]};
    SkinOnGPUArgs args;
    args.streams = streams;
    args.streamCount = streamCount;
    args.vertexCount = int(vertexCount);
    args.bonesPerVertex = bones;
    args.declaration = device.GetVertexDeclaration(inputs);
    args.channels = channels;
    args.flush = lastOfFrame;
    if (args.declaration == nullptr)
        return false;
    device.SkinOnGPU(&args, m_SkinPoseBuffer, destination);
    m_CurrentChannels = vd.GetChannelMask();
    m_NeedsSkinning = false;
    return true;
}

namespace
{
bool SkinOnGpuNow(SkinnedMeshRenderer& renderer, bool lastOfFrame)
{
    const int count = int(renderer.GetCachedMesh()->GetSharedData().m_BindPose.size());
    dynamic_array<Matrix4x4f> poses(kMemTempAlloc);
    poses.resize_uninitialized(size_t(count));
    return renderer.ComputeSkinMatrices(poses.data(), count) && renderer.SkinOnGpu(poses.data(), count, lastOfFrame);
}
} // namespace

bool SkinnedMeshRenderer::SkinOneRenderer()
{
    if (IsGpuSkinningEnabled() && ShouldUseGpuSkinning())
        return SkinOnGpuNow(*this, true);
    return SkinOnCPU();
}

void SkinRenderers(SkinnedMeshRenderer* const* renderers, size_t count)
{
    const bool gpu = IsGpuSkinningEnabled();
    dynamic_array<SkinnedMeshRenderer*> onGpu(kMemTempAlloc);
    for (size_t i = 0; i < count; ++i)
    {
        if (gpu && renderers[i]->ShouldUseGpuSkinning())
            onGpu.push_back(renderers[i]);
        else
            renderers[i]->SkinOnCPU();
    }
    // The last one runs the device's queued skinning; one that fails leaves
    // the others as they are, so the queue is run once more after it.
    bool flushed = true;
    for (size_t i = 0; i < onGpu.size(); ++i)
    {
        const bool last = i + 1 == onGpu.size();
        const bool skinned = SkinOnGpuNow(*onGpu[i], last);
        flushed = last && skinned;
    }
    if (!flushed && !onGpu.empty() && IsGfxDevicePresent())
    {
        SkinOnGPUArgs flushOnly;
        flushOnly.flush = true;
        GetGfxDevice().SkinOnGPU(&flushOnly, nullptr, nullptr);
    }
}

void SkinAllVisibleRenderers()
{
    if (!PlayerFrameIsRegularStep() || !IsGfxDevicePresent())
        return;
    dynamic_array<SkinnedMeshRenderer*> renderers(kMemTempAlloc);
    SkinnedMeshRendererManager::Get().CollectRenderersForSkinning(true, renderers);
    SkinRenderers(renderers.data(), renderers.size());
}

// ---------------------------------------------------------------- stored form

template<class TransferFunction>
void SkinnedMeshRenderer::Transfer(TransferFunction& transfer)
{
    Renderer::Transfer(transfer);
    transfer.SetVersion(kClassVersion);
    transfer.Transfer(m_Quality, "m_Quality", 0x800000);
    transfer.Transfer(m_UpdateWhenOffscreen, "m_UpdateWhenOffscreen");
    transfer.Transfer(m_SkinnedMotionVectors, "m_SkinnedMotionVectors");
    transfer.Align();
    transfer.Transfer(m_Mesh, "m_Mesh");
    transfer.Transfer(m_Bones, "m_Bones", 1);
    transfer.Align();
    transfer.Transfer(m_BlendShapeWeights, "m_BlendShapeWeights");
    transfer.Transfer(m_RootBone, "m_RootBone");
    transfer.Transfer(m_AABB, "m_AABB");
    transfer.Transfer(m_DirtyAABB, "m_DirtyAABB", 1);
    transfer.Align();
}
IMPLEMENT_OBJECT_SERIALIZE(SkinnedMeshRenderer)
