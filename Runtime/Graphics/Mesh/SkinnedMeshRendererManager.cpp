#include "Runtime/Graphics/Mesh/SkinnedMeshRendererManager.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <limits>
#include <new>

#include "Runtime/Allocator/CombinedBlockLayout.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/RendererUpdateManager.h"
#include "Runtime/Jobs/JobBatch.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchy.h"
#include "Runtime/Utilities/RuntimeInitCallbacks.h"

namespace
{
SkinnedMeshRendererManager* g_Manager = nullptr;

// Before the hierarchy dispatch (order -2) goes.
RuntimeInitCallbacks::StaticRegistration g_ManagerRegistration(
    nullptr, [](void*) { SkinnedMeshRendererManager::StaticDestroy(); }, -1);

constexpr int kJobBitsets = 16;

// One block: this record, then (with the pending pass) 16 bit sets of one
// "used" word and a word per 32 indices, then the slow list. Each job writes
// only its own bit set; the slow list is appended through the atomic count.
struct SkinnedUpdateContext : RendererUpdateContext
{
    uint32_t* bitsets[kJobBitsets] = {};
    uint32_t words = 0;
    SkinnedMeshRenderer** slowList = nullptr;
    std::atomic<int32_t> slowCount{0};
    int32_t capacity = 0;
    bool pendingPass = false;
};

RendererUpdateContext* MakeContext(RendererScene& scene, MemLabelId label, int32_t capacity, bool pendingPass)
{
    CombinedBlockLayout::Entry entries[3];
    CombinedBlockLayout layout;
    layout.Init(entries, 3);
    void* record = nullptr;
    void* bits = nullptr;
    void* list = nullptr;
    const uint32_t words = pendingPass ? SkinnedMeshRendererManager::Get().GetIndexWordCount() : 0;
    layout.AddArray(&record, 1, sizeof(SkinnedUpdateContext), alignof(SkinnedUpdateContext));
    if (pendingPass)
    {
        layout.AlignTo64();
        layout.AddArray(&bits, size_t(kJobBitsets) * (words + 1), sizeof(uint32_t), 4);
    }
    layout.AlignTo64();
    capacity = std::max(capacity, 1);
    layout.AddArray(&list, size_t(capacity), sizeof(SkinnedMeshRenderer*), alignof(SkinnedMeshRenderer*));
    if (layout.Allocate(label) == nullptr)
        return nullptr;
    auto* context = new (record) SkinnedUpdateContext();
    context->sceneBounds = scene.GetBounds();
    context->words = words;
    if (pendingPass)
        for (int j = 0; j < kJobBitsets; ++j)
        {
            context->bitsets[j] = static_cast<uint32_t*>(bits) + size_t(j) * (words + 1);
            context->bitsets[j][0] = 0;
        }
    context->slowList = static_cast<SkinnedMeshRenderer**>(list);
    context->capacity = capacity;
    context->pendingPass = pendingPass;
    return context;
}

// Every renderer in the scene can land on the slow list (unregistered and
// unprepared ones alike), not just the dirty ones.
RendererUpdateContext* CreateBatchContext(RendererScene& scene, MemLabelId label)
{
    SkinnedMeshRendererManager& manager = SkinnedMeshRendererManager::Get();
    manager.PrepareDirtyRenderers();
    const size_t capacity = std::max(scene.GetNodeCount(), manager.GetRegisteredCount());
    return MakeContext(scene, label, int32_t(capacity), true);
}

RendererUpdateContext* CreateSingleContext(RendererScene& scene, Renderer& renderer, MemLabelId label)
{
    SkinnedMeshRendererManager::Get().PrepareRenderer(static_cast<SkinnedMeshRenderer&>(renderer));
    return MakeContext(scene, label, 1, false);
}

SkinnedMeshRenderer* RendererAt(const TransformAccess& access)
{
    Transform* transform = access.hierarchy->transforms[access.index];
    GameObject* go = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
    return go != nullptr ? go->QueryComponent<SkinnedMeshRenderer>() : nullptr;
}

void BatchJob(RendererUpdateContext* base, int jobIndex, const TransformAccess* transforms, const uint64_t*, int count)
{
    SkinnedUpdateContext& context = *static_cast<SkinnedUpdateContext*>(base);
    SkinnedMeshRendererManager& manager = SkinnedMeshRendererManager::Get();
    uint32_t* bits = nullptr;
    if (context.pendingPass && jobIndex >= 0 && jobIndex < kJobBitsets)
    {
        bits = context.bitsets[jobIndex];
        if (bits[0] == 0)
        {
            bits[0] = 1;
            std::fill(bits + 1, bits + 1 + context.words, 0u);
        }
    }
    for (int i = 0; i < count; ++i)
    {
        SkinnedMeshRenderer* renderer = RendererAt(transforms[i]);
        if (renderer == nullptr)
            continue;
        if (!manager.UpdatePreparedRenderer(*renderer, context.frame, context.sceneBounds))
        {
            const int32_t at = context.slowCount.fetch_add(1, std::memory_order_relaxed);
            if (at < context.capacity)
                context.slowList[at] = renderer;
        }
        // Refreshed because its own transform moved: the pending pass skips it.
        const int32_t index = renderer->GetManagerIndex();
        if (bits != nullptr && index >= 0 && uint32_t(index) / 32 < context.words)
            bits[1 + index / 32] |= 1u << (index % 32);
    }
}

void Finish(RendererUpdateContext* base, MemLabelId label)
{
    SkinnedUpdateContext* context = static_cast<SkinnedUpdateContext*>(base);
    SkinnedMeshRendererManager& manager = SkinnedMeshRendererManager::Get();
    const int32_t count = std::min(context->slowCount.load(std::memory_order_acquire), context->capacity);
    manager.UpdateRenderersSlowPath(context->slowList, size_t(count), context->frame, context->sceneBounds);
    if (context->pendingPass)
    {
        const uint32_t words = context->words;
        dynamic_array<uint32_t> pending(kMemTempAlloc);
        pending.resize_initialized(std::max(manager.GetIndexWordCount(), words), 0u);
        manager.TakePendingBits(pending.data());
        for (const uint32_t* bits : context->bitsets)
            if (bits[0] != 0)
                for (uint32_t w = 0; w < words; ++w)
                    pending[w] &= ~bits[1 + w];
        manager.UpdatePendingRenderers(pending.data(), context->frame, context->sceneBounds);
    }
    context->~SkinnedUpdateContext();
    BRUME_FREE(label, context);
}

void PrepareFrame(RendererScene&, int32_t)
{
    SkinnedMeshRendererManager::Get().MarkPendingUpdates();
}

// The renderer's own transform moved to another hierarchy record or slot.
void OnRendererTransformMoved(const TransformAccess* transforms, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
        if (SkinnedMeshRenderer* renderer = RendererAt(transforms[i]))
            SkinnedMeshRendererManager::Get().MarkDirty(*renderer);
}

// Something changed the shape of the hierarchy under a prepared root.
void OnRootChanged(const TransformAccess* transforms, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        Transform* transform = transforms[i].hierarchy->transforms[transforms[i].index];
        GameObject* go = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
        if (go != nullptr)
            SkinnedMeshRendererManager::Get().InvalidateRoot(go->GetInstanceID());
    }
}

// The transform's current place, without waiting (dispatch callbacks run inside hierarchy changes).
bool CurrentSlot(int32_t gameObjectID, TransformAccess& out)
{
    Object* object = Object::FindObjectByInstanceId(gameObjectID);
    if (object == nullptr || !object->Is<GameObject>())
        return false;
    Transform* transform = static_cast<GameObject*>(object)->QueryTransform();
    if (transform == nullptr)
        return false;
    out = transform->GetHierarchySlotNoSync();
    return out.hierarchy != nullptr;
}

void SetInterest(int32_t gameObjectID, int32_t system, bool interested)
{
    TransformAccess access;
    if (system >= 0 && CurrentSlot(gameObjectID, access))
        TransformHierarchyChangeDispatch::SetSystemInterested(*access.hierarchy, int32_t(access.index), system,
                                                              interested);
}

void CommitRendererFrame(SkinnedMeshRenderer& renderer, int32_t frame, const Matrix4x4f& saved)
{
    if (renderer.GetLastTransformUpdateFrame() == frame)
        return;
    TransformInfo& info = renderer.GetTransformInfoRaw();
    info.prevWorldMatrix = renderer.GetLastTransformUpdateFrame() == -1 ? info.worldMatrix : saved;
    renderer.SwapSkinBuffersForMotion();
    renderer.SetLastTransformUpdateFrame(frame);
}
} // namespace

// A renderer's bones as a top-down list of hierarchy slots: node 0 is the
// identity, every other node's parent comes before it. With bounds from
// bones, the mesh's valid per-bone boxes and the nodes they follow.
struct SkinnedMeshRendererManager::PreparedData
{
    TransformHierarchy* hierarchy = nullptr;
    int32_t rendererSlot = -1;
    int32_t rootBoneSlot = -1;
    int32_t rootKey = 0; // game object of the lowest common ancestor of the root bone and the bones
    int32_t rendererKey = 0;
    bool hasBoundBones = false;
    bool rootUnscaled = false;     // drawn with the root bone's rotation and position only
    bool multiBoneWeights = false; // more than one bone per vertex
    bool boundsFromBones = false;
    AABB localBounds{Vector3f(0, 0, 0), Vector3f(0, 0, 0)};
    dynamic_array<int32_t> nodeParents{kMemDefault};
    dynamic_array<int32_t> nodeSlots{kMemDefault};
    dynamic_array<int32_t> boneNodes{kMemDefault};
    dynamic_array<int32_t> boundsNodes{kMemDefault};
    dynamic_array<AABB> boundsBoxes{kMemDefault};
};

namespace
{
using PreparedData = SkinnedMeshRendererManager::PreparedData;

// Node matrices in one forward pass over the hierarchy's local values, node 0 = base.
void ComputeNodeMatrices(const PreparedData& data, const Matrix4x4f& base, Matrix4x4f* world)
{
    const TransformHierarchy& h = *data.hierarchy;
    world[0] = base;
    for (size_t k = 1; k < data.nodeSlots.size(); ++k)
    {
        const TransformTRS& trs = h.localTRS[data.nodeSlots[k]];
        Matrix4x4f local;
        local.SetTRS(trs.position, trs.rotation, trs.scale);
        MultiplyMatrices4x4(world[size_t(data.nodeParents[k])], local, world[k]);
    }
}

// Room for the node matrices: on the stack when few.
struct NodeMatrices
{
    explicit NodeMatrices(size_t count) : heap(kMemTempJobAlloc)
    {
        if (count > kOnStack)
        {
            heap.resize_uninitialized(count);
            data = heap.data();
        }
    }
    static constexpr size_t kOnStack = 31;
    Matrix4x4f local[kOnStack];
    dynamic_array<Matrix4x4f> heap;
    Matrix4x4f* data = local;
};

// World matrix, transform type and bounds from the prepared nodes, as the
// renderer's own update computes them from its transforms.
void ComputeRendererTransformInfo(const PreparedData& data, TransformInfo& info)
{
    const TransformHierarchy& h = *data.hierarchy;
    const int32_t s = data.rootBoneSlot;
    Matrix4x4f full;
    LocalToWorldMatrix(h, s, full);
    const uint32_t kind = h.GetWorldScaleClass(s);
    Matrix4x4f carry; // what the world matrix leaves out of `full`
    bool carried = false;
    Matrix4x4f trInverse = Matrix4x4f::identity;
    if (kind != 0 && !data.rootUnscaled)
    {
        info.worldMatrix = full;
        info.transformType = kind;
    }
    else
    {
        Vector3f position;
        Quaternionf rotation;
        WorldPositionAndRotation(h, s, position, rotation);
        info.worldMatrix.SetTR(position, rotation);
        info.transformType = kind & 4;
        trInverse.SetTRInverse(position, rotation);
        if (kind != 0)
        {
            MultiplyMatrices4x4(trInverse, full, carry);
            carried = true;
        }
    }
    if (data.multiBoneWeights)
        info.transformType |= 2;

    if (data.boundsFromBones && !data.boundsBoxes.empty())
    {
        NodeMatrices nodes(data.nodeSlots.size());
        ComputeNodeMatrices(data, Matrix4x4f::identity, nodes.data);
        const float inf = std::numeric_limits<float>::infinity();
        Vector3f min(inf, inf, inf), max(-inf, -inf, -inf);
        for (size_t e = 0; e < data.boundsBoxes.size(); ++e)
        {
            const AABB box = BoxThroughMatrix(data.boundsBoxes[e], nodes.data[data.boundsNodes[e]]);
            const Vector3f lo = box.GetMin(), hi = box.GetMax();
            for (int k = 0; k < 3; ++k)
            {
                min[k] = std::min(min[k], lo[k]);
                max[k] = std::max(max[k], hi[k]);
            }
        }
        info.worldAABB = AABB((min + max) * 0.5f, (max - min) * 0.5f);
        // Into the space of the matrix the renderer is drawn with.
        info.localAABB = BoxThroughMatrix(info.worldAABB, trInverse);
        return;
    }
    // No valid per-bone box either: the stored bounds (an empty box has no centre).
    info.localAABB = carried ? BoxThroughMatrix(data.localBounds, carry) : data.localBounds;
    info.worldAABB = BoxThroughMatrix(data.localBounds, kind != 0 ? full : info.worldMatrix);
}
} // namespace

SkinnedMeshRendererManager::SkinnedMeshRendererManager()
{
    std::fill(std::begin(m_RootBuckets), std::end(m_RootBuckets), -1);
}

uint32_t SkinnedMeshRendererManager::RootBucket(int32_t rootKey)
{
    uint32_t a = uint32_t(rootKey);
    a = (a + 0x7ed55d16) + (a << 12);
    a = (a ^ 0xc761c23c) ^ (a >> 19);
    a = (a + 0x165667b1) + (a << 5);
    a = (a + 0xd3a2646c) ^ (a << 9);
    a = (a + 0xfd7046c5) + (a << 3);
    a = (a ^ 0xb55a4f09) ^ (a >> 16);
    return a & (kRootBuckets - 1);
}

bool SkinnedMeshRendererManager::BucketHasKey(uint32_t bucket, int32_t rootKey) const
{
    for (int32_t i = m_RootBuckets[bucket]; i != -1; i = m_Entries[i].nextInRoot)
        if (m_Entries[i].prepared != nullptr && m_Entries[i].prepared->rootKey == rootKey)
            return true;
    return false;
}

bool SkinnedMeshRendererManager::EnsureSystems()
{
    TransformHierarchyChangeDispatch* dispatch = TransformHierarchyChangeDispatch::GetInstance();
    if (dispatch == nullptr)
        return false;
    // A dispatch made anew (engine restarted) knows none of the old handles.
    if (dispatch != m_SystemsDispatch)
    {
        m_RendererSystem = dispatch->RegisterSystem("SkinnedMeshRendererManager::kHierarchySystemInvalidationRenderer",
                                                    1, OnRendererTransformMoved);
        m_RootSystem = dispatch->RegisterSystem("SkinnedMeshRendererManager::kHierarchySystemInvalidationRoot", 15,
                                                OnRootChanged);
        m_SystemsDispatch = dispatch;
    }
    return m_RendererSystem >= 0 && m_RootSystem >= 0;
}

void SkinnedMeshRendererManager::ReleasePrepared(int32_t index)
{
    Entry& entry = m_Entries[index];
    PreparedData* data = entry.prepared;
    if (data == nullptr)
        return;
    const uint32_t bucket = RootBucket(data->rootKey);
    for (int32_t* link = &m_RootBuckets[bucket]; *link != -1; link = &m_Entries[*link].nextInRoot)
        if (*link == index)
        {
            *link = entry.nextInRoot;
            break;
        }
    entry.nextInRoot = -1;
    entry.prepared = nullptr;
    if (!BucketHasKey(bucket, data->rootKey))
        SetInterest(data->rootKey, m_RootSystem, false);
    SetInterest(data->rendererKey, m_RendererSystem, false);
    delete data;
}

void SkinnedMeshRendererManager::Publish(int32_t index, PreparedData* data)
{
    const uint32_t bucket = RootBucket(data->rootKey);
    if (!BucketHasKey(bucket, data->rootKey))
        SetInterest(data->rootKey, m_RootSystem, true);
    TransformHierarchyChangeDispatch::SetSystemInterested(*data->hierarchy, data->rendererSlot, m_RendererSystem,
                                                          true);
    std::atomic_thread_fence(std::memory_order_seq_cst);
    m_Entries[index].prepared = data;
    std::atomic_thread_fence(std::memory_order_seq_cst);
    m_Entries[index].nextInRoot = m_RootBuckets[bucket];
    m_RootBuckets[bucket] = index;
    m_Entries[index].dirty = false;
}

bool SkinnedMeshRendererManager::PrepareFromBones(int32_t index)
{
    SkinnedMeshRenderer& renderer = *m_Entries[index].renderer;
    Transform* own = renderer.GetGameObject().QueryTransform();
    if (own == nullptr)
        return false;
    const TransformAccess self = own->GetHierarchySlot();
    TransformHierarchy* h = self.hierarchy;
    Transform& rootBone = renderer.ResolveRootBone();
    if (h == nullptr || rootBone.GetHierarchySlot().hierarchy != h)
        return false;
    const dynamic_array<PPtr<Transform>>& bones = renderer.GetBones();
    dynamic_array<int32_t> slots(kMemTempAlloc);
    slots.resize_uninitialized(bones.size());
    // The lowest common ancestor of the root bone and every bone.
    Transform* root = &rootBone;
    for (size_t j = 0; j < bones.size(); ++j)
    {
        Transform* bone = bones[j].Get();
        if (bone == nullptr)
        {
            slots[j] = -1;
            continue;
        }
        const TransformAccess access = bone->GetHierarchySlot();
        if (access.hierarchy != h)
            return false;
        slots[j] = int32_t(access.index);
        while (root != nullptr && !bone->IsDescendantOrSelf(root))
            root = root->GetParent();
        if (root == nullptr)
            return false;
    }

    // Bounds of renderers updated offscreen follow the mesh's per-bone boxes.
    const Mesh* mesh = renderer.GetCachedMesh();
    const bool skinned = mesh == nullptr || (mesh->GetAvailableChannels() & (1u << kVertexChannelBlendIndices)) != 0;
    const bool boundsFromBones = renderer.GetUpdateWhenOffscreen() && skinned;
    const dynamic_array<BoundsMinMax>* boxes = nullptr;
    if (renderer.GetUpdateWhenOffscreen())
    {
        if (mesh == nullptr)
            return false;
        if (skinned)
        {
            Mesh& writable = *renderer.GetCachedMesh();
            if (!writable.VerifyBoneIndices(uint32_t(bones.size())))
                return false;
            boxes = &writable.GetCachedBonesBounds();
            if (boxes->size() != bones.size())
                return false;
        }
    }

    auto* data = new PreparedData();
    data->hierarchy = h;
    data->rendererSlot = int32_t(self.index);
    data->rootBoneSlot = int32_t(rootBone.GetHierarchySlot().index);
    data->rootUnscaled = skinned;
    data->multiBoneWeights = renderer.GetBonesPerVertex(true) != 1;
    data->boundsFromBones = boundsFromBones;
    data->localBounds = renderer.GetStoredBounds();
    data->rendererKey = renderer.GetGameObject().GetInstanceID();
    data->rootKey = root->GetGameObjectPtr() != nullptr ? root->GetGameObjectPtr()->GetInstanceID() : 0;
    data->nodeParents.push_back(0);
    data->nodeSlots.push_back(0);
    dynamic_array<int32_t> slotToNode(kMemTempAlloc);
    slotToNode.resize_initialized(h->capacity, -1);
    dynamic_array<int32_t> walked(kMemTempAlloc);
    for (int32_t slot : slots)
    {
        if (slot < 0)
            continue;
        walked.clear();
        for (int32_t t = slot; t != -1 && slotToNode[t] < 0; t = h->parentIndices[t])
            walked.push_back(t);
        for (size_t k = walked.size(); k-- > 0;)
        {
            const int32_t t = walked[k];
            const int32_t parent = h->parentIndices[t];
            slotToNode[t] = int32_t(data->nodeSlots.size());
            data->nodeSlots.push_back(t);
            data->nodeParents.push_back(parent >= 0 && slotToNode[parent] >= 0 ? slotToNode[parent] : 0);
        }
    }
    data->boneNodes.resize_uninitialized(slots.size());
    for (size_t j = 0; j < slots.size(); ++j)
    {
        data->boneNodes[j] = slots[j] >= 0 ? slotToNode[slots[j]] : 0;
        data->hasBoundBones = data->hasBoundBones || slots[j] >= 0;
    }
    if (boxes != nullptr)
        for (size_t k = 0; k < boxes->size(); ++k)
            if (!(*boxes)[k].IsEmpty())
            {
                data->boundsNodes.push_back(data->boneNodes[k]);
                data->boundsBoxes.push_back(
                    AABB(((*boxes)[k].min + (*boxes)[k].max) * 0.5f, ((*boxes)[k].max - (*boxes)[k].min) * 0.5f));
            }
    Publish(index, data);
    return true;
}

void SkinnedMeshRendererManager::PrepareDirtyRenderers()
{
    if (!EnsureSystems())
        return;
    for (size_t i = 0; i < m_Entries.size(); ++i)
        PrepareIndex(int32_t(i));
}

void SkinnedMeshRendererManager::PrepareRenderer(SkinnedMeshRenderer& renderer)
{
    if (Find(renderer) != nullptr && EnsureSystems())
        PrepareIndex(renderer.GetManagerIndex());
}

void SkinnedMeshRendererManager::PrepareIndex(int32_t index)
{
    Entry& entry = m_Entries[index];
    if (entry.renderer == nullptr || !entry.dirty || entry.prepared != nullptr)
        return;
    SkinnedMeshRenderer& renderer = *entry.renderer;
    // The renderer recomputes its bounds itself first; bones driven by a
    // pose rather than transforms stay on the slow path. (Bounds of
    // renderers updated offscreen come from the same bone matrices.)
    const Mesh* mesh = renderer.GetCachedMesh();
    const bool posesOnly = renderer.GetBones().empty() && mesh != nullptr && !mesh->GetSharedData().m_BindPose.empty();
    if (renderer.IsStoredBoundsDirty() || posesOnly)
        return;
    PrepareFromBones(index);
}

void SkinnedMeshRendererManager::InvalidateRoot(int32_t rootID)
{
    const uint32_t bucket = RootBucket(rootID);
    int32_t* link = &m_RootBuckets[bucket];
    while (*link != -1)
    {
        const int32_t index = *link;
        Entry& entry = m_Entries[index];
        if (entry.prepared == nullptr || entry.prepared->rootKey != rootID)
        {
            link = &entry.nextInRoot;
            continue;
        }
        *link = entry.nextInRoot;
        entry.nextInRoot = -1;
        SetInterest(entry.prepared->rendererKey, m_RendererSystem, false);
        delete entry.prepared;
        entry.prepared = nullptr;
        entry.dirty = true;
    }
    SetInterest(rootID, m_RootSystem, false);
}

bool SkinnedMeshRendererManager::IsPrepared(const SkinnedMeshRenderer& renderer) const
{
    const Entry* entry = Find(renderer);
    return entry != nullptr && entry->prepared != nullptr && !entry->dirty;
}

dynamic_array<int32_t> SkinnedMeshRendererManager::GetPreparedNodeSlots(const SkinnedMeshRenderer& renderer) const
{
    dynamic_array<int32_t> slots(kMemTempAlloc);
    const Entry* entry = Find(renderer);
    if (entry != nullptr && entry->prepared != nullptr)
        slots = entry->prepared->nodeSlots;
    return slots;
}

SkinnedMeshRendererManager::~SkinnedMeshRendererManager()
{
    for (Entry& entry : m_Entries)
    {
        delete entry.prepared;
        entry.prepared = nullptr;
        if (entry.renderer != nullptr)
            entry.renderer->SetManagerIndex(-1);
    }
}

void SkinnedMeshRendererManager::StaticDestroy()
{
    if (g_Manager == nullptr)
        return;
    TransformHierarchyChangeDispatch* dispatch = TransformHierarchyChangeDispatch::GetInstance();
    if (dispatch != nullptr && dispatch == g_Manager->m_SystemsDispatch)
    {
        dispatch->UnregisterSystem(g_Manager->m_RendererSystem);
        dispatch->UnregisterSystem(g_Manager->m_RootSystem);
    }
    delete g_Manager;
    g_Manager = nullptr;
}

SkinnedMeshRendererManager& SkinnedMeshRendererManager::Get()
{
    if (g_Manager == nullptr)
        g_Manager = new SkinnedMeshRendererManager();
    return *g_Manager;
}

void SkinnedMeshRendererManager::StaticInitialize()
{
    Get();
    RendererUpdateManager& updates = GetRendererUpdateManager();
    updates.RegisterType(kRendererSkinnedMesh, 0, BatchJob, CreateBatchContext, CreateSingleContext, Finish);
    updates.SetFramePreparation(kRendererSkinnedMesh, PrepareFrame);
}

SkinnedMeshRendererManager::Entry* SkinnedMeshRendererManager::Find(const SkinnedMeshRenderer& renderer)
{
    const int32_t index = renderer.GetManagerIndex();
    return index >= 0 && size_t(index) < m_Entries.size() && m_Entries[index].renderer == &renderer ? &m_Entries[index]
                                                                                                    : nullptr;
}

const SkinnedMeshRendererManager::Entry* SkinnedMeshRendererManager::Find(const SkinnedMeshRenderer& renderer) const
{
    return const_cast<SkinnedMeshRendererManager*>(this)->Find(renderer);
}

void SkinnedMeshRendererManager::RecomputePerFrame(Entry& entry)
{
    entry.perFrame = entry.renderer->HasRootBone() || entry.visible || entry.updateWhenOffscreen;
}

void SkinnedMeshRendererManager::AddRenderer(SkinnedMeshRenderer& renderer)
{
    if (Find(renderer) != nullptr)
        return;
    int32_t index;
    // The index freed last is reused first.
    if (!m_FreeIndices.empty())
    {
        index = m_FreeIndices.back();
        m_FreeIndices.pop_back();
    }
    else
    {
        index = int32_t(m_Entries.size());
        m_Entries.push_back(Entry());
    }
    Entry& entry = m_Entries[index];
    entry = Entry();
    entry.renderer = &renderer;
    entry.updateWhenOffscreen = renderer.GetUpdateWhenOffscreen();
    renderer.SetManagerIndex(index);
    RecomputePerFrame(entry);
    ++m_RegisteredCount;
}

void SkinnedMeshRendererManager::RemoveRenderer(SkinnedMeshRenderer& renderer)
{
    Entry* entry = Find(renderer);
    if (entry == nullptr)
        return;
    ReleasePrepared(renderer.GetManagerIndex());
    *entry = Entry();
    entry->dirty = false;
    m_FreeIndices.push_back(renderer.GetManagerIndex());
    renderer.SetManagerIndex(-1);
    --m_RegisteredCount;
}

void SkinnedMeshRendererManager::SetVisible(SkinnedMeshRenderer& renderer, bool visible)
{
    if (Entry* entry = Find(renderer))
    {
        entry->visible = visible;
        RecomputePerFrame(*entry);
    }
}

void SkinnedMeshRendererManager::SetUpdateWhenOffscreen(SkinnedMeshRenderer& renderer, bool update)
{
    if (Entry* entry = Find(renderer))
    {
        entry->dirty = true;
        ReleasePrepared(renderer.GetManagerIndex());
        entry->updateWhenOffscreen = update;
        RecomputePerFrame(*entry);
    }
}

void SkinnedMeshRendererManager::RefreshRendererState(SkinnedMeshRenderer& renderer)
{
    SetUpdateWhenOffscreen(renderer, renderer.GetUpdateWhenOffscreen());
}

void SkinnedMeshRendererManager::MarkDirty(SkinnedMeshRenderer& renderer)
{
    if (Entry* entry = Find(renderer))
    {
        entry->dirty = true;
        ReleasePrepared(renderer.GetManagerIndex());
        RecomputePerFrame(*entry);
    }
}

void SkinnedMeshRendererManager::SetLocalAABB(SkinnedMeshRenderer& renderer, const AABB& bounds)
{
    Entry* entry = Find(renderer);
    if (entry != nullptr && !entry->dirty && entry->prepared != nullptr)
        entry->prepared->localBounds = bounds;
}

bool SkinnedMeshRendererManager::IsVisible(const SkinnedMeshRenderer& renderer) const
{
    const Entry* entry = Find(renderer);
    return entry != nullptr && entry->visible;
}

bool SkinnedMeshRendererManager::GetSkinMatrices(SkinnedMeshRenderer& renderer, Matrix4x4f* out, int count)
{
    const Entry* entry = Find(renderer);
    const PreparedData* data = entry != nullptr && !entry->dirty ? entry->prepared : nullptr;
    if (data == nullptr || count <= 0 || data->boneNodes.size() < size_t(count))
        return GetSkinMatricesSlow(renderer, out, count);
    // One forward pass over the nodes from the hierarchy's local values.
    Transform* own = renderer.GetGameObject().QueryTransform();
    const TransformAccess self = own->GetHierarchySlot(); // waits for the hierarchy's jobs
    if (self.hierarchy != data->hierarchy || int32_t(self.index) != data->rendererSlot)
        return GetSkinMatricesSlow(renderer, out, count);
    NodeMatrices world(data->nodeSlots.size());
    ComputeNodeMatrices(*data, Matrix4x4f::identity, world.data);
    for (int i = 0; i < count; ++i)
        out[i] = world.data[size_t(data->boneNodes[i])];
    return data->hasBoundBones;
}

bool SkinnedMeshRendererManager::GetSkinMatricesSlow(SkinnedMeshRenderer& renderer, Matrix4x4f* out, int count)
{
    const dynamic_array<PPtr<Transform>>& bones = renderer.GetBones();
    if (count <= 0 || bones.size() < size_t(count))
        return false;
    bool any = false;
    for (int i = 0; i < count; ++i)
    {
        Transform* bone = bones[i].Get();
        if (bone != nullptr)
        {
            bone->GetLocalToWorldMatrixInto(out[i]);
            any = true;
        }
        else
            out[i] = Matrix4x4f::identity;
    }
    return any;
}

bool SkinnedMeshRendererManager::GetSkinMatricesWithBindposes(SkinnedMeshRenderer& renderer, const Matrix4x4f& base,
                                                              const Matrix4x4f* bindposes, Matrix4x4f* out, int count)
{
    const Entry* entry = Find(renderer);
    const PreparedData* data = entry != nullptr && !entry->dirty ? entry->prepared : nullptr;
    if (data != nullptr && count > 0)
    {
        if (data->boneNodes.size() < size_t(count))
            return false;
        const TransformAccess self = renderer.GetGameObject().QueryTransform()->GetHierarchySlot();
        if (self.hierarchy == data->hierarchy && int32_t(self.index) == data->rendererSlot)
        {
            NodeMatrices world(data->nodeSlots.size());
            ComputeNodeMatrices(*data, base, world.data);
            for (int i = 0; i < count; ++i)
                MultiplyMatrices4x4(world.data[size_t(data->boneNodes[i])], bindposes[i], out[i]);
            return data->hasBoundBones;
        }
    }
    if (!GetSkinMatricesSlow(renderer, out, count))
        return false;
    for (int i = 0; i < count; ++i)
    {
        Matrix4x4f world;
        MultiplyMatrices4x4(base, out[i], world);
        MultiplyMatrices4x4(world, bindposes[i], out[i]);
    }
    return true;
}

void SkinnedMeshRendererManager::CollectRenderersForSkinning(bool withoutCloth,
                                                             dynamic_array<SkinnedMeshRenderer*>& out) const
{
    out.clear();
    // No cloth module exists: every renderer is one without cloth.
    if (!withoutCloth)
        return;
    for (const Entry& entry : m_Entries)
        if (entry.renderer != nullptr && (entry.visible || entry.updateWhenOffscreen))
            out.push_back(entry.renderer);
}

void SkinnedMeshRendererManager::MarkPendingUpdates()
{
    for (Entry& entry : m_Entries)
        if (entry.renderer != nullptr)
            entry.pending = entry.pending || entry.perFrame;
}

void SkinnedMeshRendererManager::UpdateRenderersSlowPath(SkinnedMeshRenderer* const* renderers, size_t count,
                                                         int32_t frame, AABB* sceneBounds)
{
    for (size_t i = 0; i < count; ++i)
    {
        SkinnedMeshRenderer& renderer = *renderers[i];
        const Matrix4x4f saved = renderer.GetTransformInfoRaw().worldMatrix;
        renderer.UpdateSkinnedTransformInfo();
        CommitRendererFrame(renderer, frame, saved);
        if (sceneBounds != nullptr && renderer.IsInScene())
            sceneBounds[renderer.GetSceneHandle()] = renderer.GetTransformInfoRaw().worldAABB;
    }
}

bool SkinnedMeshRendererManager::CanUpdateInJobs(const SkinnedMeshRenderer& renderer) const
{
    const Entry* entry = Find(renderer);
    return entry != nullptr && !entry->dirty && entry->prepared != nullptr;
}

bool SkinnedMeshRendererManager::UpdatePreparedRenderer(SkinnedMeshRenderer& renderer, int32_t frame,
                                                        AABB* sceneBounds)
{
    const Entry* entry = Find(renderer);
    if (entry == nullptr || entry->dirty || entry->prepared == nullptr)
        return false;
    TransformInfo& info = renderer.GetTransformInfoRaw();
    const Matrix4x4f saved = info.worldMatrix;
    ComputeRendererTransformInfo(*entry->prepared, info);
    if (sceneBounds != nullptr && renderer.IsInScene())
        sceneBounds[renderer.GetSceneHandle()] = info.worldAABB;
    CommitRendererFrame(renderer, frame, saved);
    return true;
}

void SkinnedMeshRendererManager::TakePendingBits(uint32_t* out)
{
    std::fill(out, out + GetIndexWordCount(), 0u);
    for (size_t i = 0; i < m_Entries.size(); ++i)
        if (m_Entries[i].renderer != nullptr && m_Entries[i].pending)
        {
            m_Entries[i].pending = false;
            out[i / 32] |= 1u << (i % 32);
        }
}

namespace
{
struct PendingBatch
{
    SkinnedMeshRendererManager* manager;
    SkinnedMeshRenderer* const* renderers;
    size_t count;
    int32_t frame;
    AABB* sceneBounds;
};

void UpdateRendererBatchJob(void* userData)
{
    const PendingBatch& batch = *static_cast<PendingBatch*>(userData);
    for (size_t i = 0; i < batch.count; ++i)
        batch.manager->UpdatePreparedRenderer(*batch.renderers[i], batch.frame, batch.sceneBounds);
}
} // namespace

void SkinnedMeshRendererManager::UpdatePendingRenderers(const uint32_t* marked, int32_t frame, AABB* sceneBounds)
{
    dynamic_array<SkinnedMeshRenderer*> slow(kMemTempAlloc);
    dynamic_array<SkinnedMeshRenderer*> fast(kMemTempAlloc);
    dynamic_array<TransformHierarchy*> hierarchies(kMemTempAlloc);
    for (size_t i = 0; i < m_Entries.size(); ++i)
    {
        const Entry& entry = m_Entries[i];
        if ((marked[i / 32] & (1u << (i % 32))) == 0 || entry.renderer == nullptr)
            continue;
        if (entry.dirty || entry.prepared == nullptr)
            slow.push_back(entry.renderer);
        else
        {
            fast.push_back(entry.renderer);
            hierarchies.push_back(entry.prepared->hierarchy);
        }
    }
    if (fast.empty() || !JobSystem::Exists())
    {
        for (SkinnedMeshRenderer* renderer : fast)
        {
            Transform* own = renderer->GetGameObject().QueryTransform();
            own->GetHierarchySlot(); // waits for the hierarchy's jobs
            UpdatePreparedRenderer(*renderer, frame, sceneBounds);
        }
        UpdateRenderersSlowPath(slow.data(), slow.size(), frame, sceneBounds);
        return;
    }

    // Grouped by hierarchy so that each batch waits for its hierarchies once
    // and no hierarchy is split between batches.
    dynamic_array<uint32_t> order(kMemTempAlloc);
    order.resize_uninitialized(fast.size());
    for (uint32_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        return std::less<TransformHierarchy*>()(hierarchies[a], hierarchies[b]);
    });
    dynamic_array<SkinnedMeshRenderer*> sorted(kMemTempAlloc);
    dynamic_array<TransformHierarchy*> sortedHierarchies(kMemTempAlloc);
    sorted.resize_uninitialized(fast.size());
    sortedHierarchies.resize_uninitialized(fast.size());
    for (size_t i = 0; i < order.size(); ++i)
    {
        sorted[i] = fast[order[i]];
        sortedHierarchies[i] = hierarchies[order[i]];
    }

    PendingBatch batches[kJobBitsets];
    JobCompletionHandle handles[kJobBitsets];
    int batchCount = 0;
    const size_t step = (sorted.size() + kJobBitsets - 1) / kJobBitsets;
    JobBatch jobs;
    jobs.Init();
    dynamic_array<JobCompletionHandle> fences(kMemTempAlloc);
    for (size_t begin = 0; begin < sorted.size() && batchCount < kJobBitsets;)
    {
        size_t end = std::min(sorted.size(), begin + step);
        while (end < sorted.size() && sortedHierarchies[end] == sortedHierarchies[end - 1])
            ++end;
        fences.clear();
        for (size_t i = begin; i < end; ++i)
            if (i == begin || sortedHierarchies[i] != sortedHierarchies[i - 1])
                fences.push_back(sortedHierarchies[i]->fence); // kept: this thread's readers still wait for writers
        JobCompletionHandle dependency;
        jobs.CombineDependencies(dependency, fences.data(), int(fences.size()));
        batches[batchCount] = PendingBatch{this, sorted.data() + begin, end - begin, frame, sceneBounds};
        jobs.ScheduleJob(handles[batchCount], UpdateRendererBatchJob, &batches[batchCount], dependency);
        ++batchCount;
        begin = end;
    }
    jobs.Kick();
    // The renderers without prepared data meanwhile, on this thread.
    UpdateRenderersSlowPath(slow.data(), slow.size(), frame, sceneBounds);
    JobCompletionHandle::WaitForAll(handles, batchCount);
}
