#include "Runtime/Graphics/Mesh/MeshRenderer.h"

#include <algorithm>
#include <atomic>
#include <limits>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandlerRegistry.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/RendererUpdateManager.h"
#include "Runtime/Transform/Transform.h"
#include "serialize/TransferKinds.h"

namespace
{
std::atomic<int32_t> g_MeshRenderersInScene{0};

// The batch context: renderers whose static-batch root lies in another
// hierarchy are left to the serial finish step.
struct MeshRendererUpdateContext : RendererUpdateContext
{
    MeshRenderer** deferred = nullptr;
    std::atomic<int32_t> deferredCount{0};
    int32_t capacity = 0;
};

RendererUpdateContext* CreateContext(RendererScene& scene, MemLabelId label, int32_t capacity)
{
    MeshRendererUpdateContext* context = BRUME_NEW(MeshRendererUpdateContext, label)();
    context->sceneBounds = scene.GetBounds();
    context->capacity = std::max(capacity, 1);
    context->deferred = static_cast<MeshRenderer**>(
        BRUME_MALLOC(label, sizeof(MeshRenderer*) * static_cast<size_t>(context->capacity)));
    return context;
}

RendererUpdateContext* CreateBatchContext(RendererScene& scene, MemLabelId label)
{
    return CreateContext(scene, label, g_MeshRenderersInScene.load(std::memory_order_relaxed));
}

RendererUpdateContext* CreateSingleContext(RendererScene& scene, Renderer&, MemLabelId label)
{
    return CreateContext(scene, label, 1);
}

void UpdateFromTransform(RendererUpdateContext& context, MeshRenderer& renderer, const TransformHierarchy& h,
                         int32_t slot)
{
    Matrix4x4f world;
    LocalToWorldMatrix(h, slot, world);
    UpdateRendererTransformInfo(context, renderer, world, h.GetWorldScaleClass(slot));
}

void BatchJob(RendererUpdateContext* base, int, const TransformAccess* transforms, const uint64_t*, int count)
{
    MeshRendererUpdateContext& context = *static_cast<MeshRendererUpdateContext*>(base);
    for (int i = 0; i < count; ++i)
    {
        const TransformAccess& a = transforms[i];
        Transform* transform = a.hierarchy->transforms[a.index];
        GameObject* go = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
        MeshRenderer* renderer = go != nullptr ? go->QueryComponent<MeshRenderer>() : nullptr;
        if (renderer == nullptr)
            continue;
        if (!renderer->IsStaticBatched())
        {
            UpdateFromTransform(context, *renderer, *a.hierarchy, static_cast<int32_t>(a.index));
            continue;
        }
        // The registry lookup is safe off the main thread; loading is not.
        Object* root = Object::FindObjectByInstanceId(renderer->GetStaticBatchRootID());
        Transform* rootTransform = root != nullptr && root->Is<Transform>() ? static_cast<Transform*>(root) : nullptr;
        if (rootTransform != nullptr && rootTransform->GetHierarchy() == a.hierarchy)
        {
            UpdateFromTransform(context, *renderer, *a.hierarchy, static_cast<int32_t>(rootTransform->GetHierarchyIndex()));
            continue;
        }
        const int32_t at = context.deferredCount.fetch_add(1, std::memory_order_relaxed);
        if (at < context.capacity)
            context.deferred[at] = renderer;
    }
}

void Finish(RendererUpdateContext* base, MemLabelId label)
{
    MeshRendererUpdateContext* context = static_cast<MeshRendererUpdateContext*>(base);
    const int32_t count = std::min(context->deferredCount.load(std::memory_order_acquire), context->capacity);
    for (int32_t i = 0; i < count; ++i)
    {
        MeshRenderer& renderer = *context->deferred[i];
        Transform& transform = renderer.GetRenderTransform();
        UpdateRendererTransformInfo(*context, renderer, transform.GetLocalToWorldMatrix(),
                                    transform.GetWorldTransformType());
    }
    BRUME_FREE(label, context->deferred);
    BRUME_DELETE(context, label);
}

} // namespace

void DrawMeshRenderNode(const RenderNodeQueue& queue, int nodeIndex, uint32_t channelMask, int subset)
{
    const RenderNodeSubset one{nodeIndex, subset};
    DrawMeshRenderNodes(queue, &one, 1, channelMask);
}

void DrawMeshRenderNodes(const RenderNodeQueue& queue, const RenderNodeSubset* subsets, int count,
                         uint32_t channelMask)
{
    GfxDevice& device = GetGfxDevice();
    MeshDrawBuffers buffers;
    const MeshNodeData* built = nullptr;
    bool drawable = false;
    for (int i = 0; i < count; ++i)
    {
        const RenderNode& node = queue.GetNode(subsets[i].nodeIndex);
        const MeshNodeData& data = *static_cast<const MeshNodeData*>(node.customData);
        if (built == nullptr || !data.SameStreams(*built))
        {
            built = &data;
            drawable = MeshDrawBuffers::BuildForNode(buffers, device, data, channelMask, 0, false);
        }
        DrawBuffersRange range;
        if (!drawable ||
            !MeshDrawBuffers::GetSubMeshRange(range, device, *data.meshData, node.firstSubMesh + subsets[i].subsetIndex))
            continue;
        device.SetWorldMatrixAndType(node.worldMatrix, node.transformType);
        device.DrawBuffers(buffers.indexBuffer, data.meshData->GetIndexSize(), buffers.streams, buffers.streamCount,
                           &range, 1, buffers.declaration);
    }
}

void CleanupMeshRenderNode(RenderNodeQueue& queue, int nodeIndex)
{
    RenderNode& node = queue.GetNode(nodeIndex);
    if (node.customData != nullptr)
        static_cast<MeshNodeData*>(node.customData)->Release();
    node.customData = nullptr;
}

namespace
{
void OnMeshBoundsChanged(Brume::Component* receiver, int, MessageData&)
{
    static_cast<MeshRenderer*>(receiver)->RefreshLocalBounds();
}

void OnMeshDeleted(Brume::Component* receiver, int, MessageData&)
{
    MeshRenderer& renderer = *static_cast<MeshRenderer*>(receiver);
    renderer.ForgetCachedMeshes();
    renderer.RefreshLocalBounds();
}

// A run of mesh renderers of the visible list into nodes. Jobs never upload:
// a mesh with pending changes goes to the main thread.
void PrepareMeshNodes(RenderNodePrepareRecord& record, bool job)
{
    while (record.position < record.end && record.CurrentType() == kRendererMesh)
    {
        MeshRenderer& renderer = *static_cast<MeshRenderer*>(record.CurrentRenderer());
        const SceneNode& sceneNode = record.scene->GetNode(record.visible[record.position]);
        Mesh* mesh = renderer.GetCachedMesh();
        if (mesh == nullptr || (sceneNode.lodIndexAndFlags & SceneNode::kRemovalPendingBit) != 0)
        {
            ++record.position;
            continue;
        }
        const uint32_t pending = Mesh::kVerticesDirty | Mesh::kIndicesDirty;
        const Mesh* additional = renderer.IsStaticBatched() ? nullptr : renderer.GetCachedAdditionalMesh();
        if (job && ((mesh->GetDirtyFlags() & pending) != 0 ||
                    (additional != nullptr && (additional->GetDirtyFlags() & pending) != 0)))
        {
            RenderNodeQueue::DeferToMainThread(record);
            continue;
        }
        const int node = renderer.PrepareRenderNode(*record.queue, 0.0f);
        if (node >= 0)
            record.outputPosition = node + 1;
        ++record.position;
    }
}

void PrepareMeshNodesOnMainThread(RenderNodePrepareRecord& record)
{
    PrepareMeshNodes(record, false);
}

void PrepareMeshNodesInJob(RenderNodePrepareRecord& record)
{
    PrepareMeshNodes(record, true);
}

void InitializeMeshRendererClass()
{
    RenderNodeQueue::RegisterRendererType(kRendererMesh, PrepareMeshNodesOnMainThread, PrepareMeshNodesInJob, nullptr,
                                          nullptr);
    MessageHandlerRegistry::RegisterHandler(&MeshRenderer::s_TypeRecord, kDidModifyMeshBounds, OnMeshBoundsChanged,
                                            nullptr);
    MessageHandlerRegistry::RegisterHandler(&MeshRenderer::s_TypeRecord, kDidModifyMeshDelete, OnMeshDeleted,
                                            &Mesh::s_TypeRecord);
    MessageHandlerRegistry::RegisterHandler(&MeshRenderer::s_TypeRecord, kDidModifyMesh, OnMeshBoundsChanged, nullptr);
    GetRendererUpdateManager().RegisterType(kRendererMesh, 0, BatchJob, CreateBatchContext, CreateSingleContext,
                                            Finish);
}
} // namespace

void MeshNodeData::Init(const Mesh& mesh, const Mesh* additional, int32_t renderer, GfxBuffer* stream0,
                        GfxBuffer* extra)
{
    meshData = mesh.AcquireSharedMeshData();
    renderingData = mesh.AcquireRenderingData();
    additionalMeshData = additional != nullptr ? additional->AcquireSharedMeshData() : nullptr;
    additionalRenderingData = additional != nullptr ? additional->AcquireRenderingData() : nullptr;
    rendererID = renderer;
    stream0Replacement = stream0;
    extraStream = extra;
}

void MeshNodeData::Release()
{
    for (SharedMeshData** data : {&meshData, &additionalMeshData})
        if (*data != nullptr)
        {
            (*data)->Release();
            *data = nullptr;
        }
    for (SharedMeshRenderingData** data : {&renderingData, &additionalRenderingData})
        if (*data != nullptr)
        {
            (*data)->Release();
            *data = nullptr;
        }
}

bool MeshNodeData::SameStreams(const MeshNodeData& other) const
{
    return meshData == other.meshData && renderingData == other.renderingData &&
           additionalMeshData == other.additionalMeshData &&
           additionalRenderingData == other.additionalRenderingData &&
           stream0Replacement == other.stream0Replacement;
}

BRUME_IMPLEMENT_OBJECT_CLASS(MeshRenderer, &Renderer::s_TypeRecord, "MeshRenderer", "", 23, false,
                             InitializeMeshRendererClass, nullptr, nullptr)

int32_t MeshRenderer::GetCountInScene()
{
    return g_MeshRenderersInScene.load(std::memory_order_relaxed);
}

MeshRenderer::MeshRenderer(MemLabelId label, ObjectCreationMode mode) : Renderer(kRendererMesh, label, mode)
{
    RefreshLocalBounds();
}

MeshRenderer::~MeshRenderer() = default;

void MeshRenderer::PrepareForDestroy()
{
    SetCachedMesh(nullptr);
    SetCachedAdditionalMesh(nullptr);
    Renderer::PrepareForDestroy();
}

void MeshRenderer::AfterLoad(AfterLoadMode mode)
{
    Renderer::AfterLoad(mode);
    RefreshCachedMeshes();
}

void MeshRenderer::OnAddedToScene()
{
    Renderer::OnAddedToScene();
    g_MeshRenderersInScene.fetch_add(1, std::memory_order_relaxed);
}

void MeshRenderer::OnRemovedFromScene()
{
    g_MeshRenderersInScene.fetch_sub(1, std::memory_order_relaxed);
    Renderer::OnRemovedFromScene();
}

int32_t MeshRenderer::GetStaticBatchMeshID() const
{
    return m_CachedMesh != nullptr && m_StaticBatchInfo.subMeshCount != 0 ? m_CachedMesh->GetInstanceID() : 0;
}

int MeshRenderer::FillRenderNode(RenderNodeQueue& queue, float lodFade)
{
    return AddMeshNode(queue, lodFade, m_CachedAdditionalMesh);
}

int MeshRenderer::PrepareRenderNode(RenderNodeQueue& queue, float lodFade)
{
    const bool batched = IsStaticBatched();
    const int index = AddMeshNode(queue, lodFade, batched ? nullptr : m_CachedAdditionalMesh);
    if (index >= 0)
        queue.GetNode(index).flags = (m_IsTree ? 0u : 1u) | (batched ? 0u : 2u);
    return index;
}

int MeshRenderer::AddMeshNode(RenderNodeQueue& queue, float lodFade, const Mesh* additional)
{
    if (m_CachedMesh == nullptr)
        return -1;
    const uint32_t pending = Mesh::kVerticesDirty | Mesh::kIndicesDirty;
    if (m_CachedMesh->GetDirtyFlags() & pending)
        m_CachedMesh->UploadToDevice();
    if (additional != nullptr && (additional->GetDirtyFlags() & pending) != 0)
        m_CachedAdditionalMesh->UploadToDevice();
    const int index = Renderer::FillRenderNode(queue, lodFade);
    RenderNode& node = queue.GetNode(index);
    node.meshID = int32_t(m_CachedMesh->GetInternalMeshID());
    MeshNodeData* data = new (queue.Allocate(sizeof(MeshNodeData), alignof(MeshNodeData))) MeshNodeData();
    data->Init(*m_CachedMesh, additional, GetInstanceID(), nullptr, nullptr);
    node.customData = data;
    node.drawSingle = DrawMeshRenderNode;
    node.drawBatched = DrawMeshRenderNodes;
    node.cleanup = CleanupMeshRenderNode;
    return index;
}

void MeshRenderer::SetMeshReference(int32_t meshID)
{
    m_MeshReference = meshID;
    RefreshCachedMeshes();
}

void MeshRenderer::SetAdditionalVertexStreams(int32_t meshID)
{
    m_AdditionalVertexStreams = PPtr<Mesh>(meshID);
    RefreshCachedMeshes();
}

// One mesh may be both: its user list holds the renderer once, and keeps it
// while either link still names it.
void MeshRenderer::SetCachedMesh(Mesh* mesh)
{
    if (mesh == m_CachedMesh)
        return;
    if (m_CachedMesh != nullptr && m_CachedMesh != m_CachedAdditionalMesh)
        m_CachedMesh->RemoveObjectUser(this);
    m_CachedMesh = mesh;
    if (mesh != nullptr)
        mesh->AddObjectUser(this);
}

void MeshRenderer::SetCachedAdditionalMesh(Mesh* mesh)
{
    if (mesh == m_CachedAdditionalMesh)
        return;
    if (m_CachedAdditionalMesh != nullptr && m_CachedAdditionalMesh != m_CachedMesh)
        m_CachedAdditionalMesh->RemoveObjectUser(this);
    m_CachedAdditionalMesh = mesh;
    if (mesh != nullptr)
        mesh->AddObjectUser(this);
}

void MeshRenderer::ForgetCachedMeshes()
{
    m_CachedMesh = nullptr;
    m_CachedAdditionalMesh = nullptr;
}

void MeshRenderer::RefreshCachedMeshes()
{
    Mesh* mesh = PPtr<Mesh>(m_MeshReference).Get();
    if (mesh != m_CachedMesh)
    {
        if (m_CachedMesh != nullptr)
            ClearStaticBatchInfo();
        SetCachedMesh(mesh);
    }
    SetCachedAdditionalMesh(m_AdditionalVertexStreams.Get());
    RefreshLocalBounds();
}

void MeshRenderer::RefreshLocalBounds()
{
    AABB bounds(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    if (m_CachedMesh != nullptr)
    {
        bounds = m_CachedMesh->GetLocalAABB();
        // Only the submeshes of the static-batch range that the mesh has.
        const size_t first = m_StaticBatchInfo.firstSubMesh;
        const size_t end = std::min<size_t>(first + m_StaticBatchInfo.subMeshCount, m_CachedMesh->GetSubMeshCount());
        if (m_StaticBatchInfo.subMeshCount == 1 && first < end)
            bounds = m_CachedMesh->GetSubMesh(first).localAABB;
        else if (m_StaticBatchInfo.subMeshCount > 1 && first < end)
        {
            const float inf = std::numeric_limits<float>::infinity();
            Vector3f lo(inf, inf, inf), hi(-inf, -inf, -inf);
            for (size_t i = first; i < end; ++i)
            {
                const AABB& b = m_CachedMesh->GetSubMesh(i).localAABB;
                const Vector3f bmin = b.GetMin(), bmax = b.GetMax();
                for (int k = 0; k < 3; ++k)
                {
                    lo[k] = std::min(lo[k], bmin[k]);
                    hi[k] = std::max(hi[k], bmax[k]);
                }
            }
            bounds = AABB((lo + hi) * 0.5f, (hi - lo) * 0.5f);
        }
    }
    m_TransformInfo.localAABB = bounds;
    MarkTransformInfoDirty();
}

template<class TransferFunction>
void MeshRenderer::Transfer(TransferFunction& transfer)
{
    Renderer::Transfer(transfer);
    transfer.Transfer(m_AdditionalVertexStreams, "m_AdditionalVertexStreams", 0x1);
}
IMPLEMENT_OBJECT_SERIALIZE(MeshRenderer)
