#include "Runtime/Graphics/Mesh/SkinnedMeshRendererManager.h"

#include <algorithm>
#include <atomic>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/RendererUpdateManager.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchy.h"

namespace
{
SkinnedMeshRendererManager* g_Manager = nullptr;

// Renderers whose own transform changed, refreshed on the main thread after
// the jobs. Sized for every registered renderer: any of them can land here.
struct SkinnedUpdateContext : RendererUpdateContext
{
    SkinnedMeshRenderer** list = nullptr;
    std::atomic<int32_t> count{0};
    int32_t capacity = 0;
    bool pendingPass = false;
};

RendererUpdateContext* MakeContext(RendererScene& scene, MemLabelId label, int32_t capacity, bool pendingPass)
{
    SkinnedUpdateContext* context = BRUME_NEW(SkinnedUpdateContext, label)();
    context->sceneBounds = scene.GetBounds();
    context->capacity = std::max(capacity, 1);
    context->list = static_cast<SkinnedMeshRenderer**>(
        BRUME_MALLOC(label, sizeof(SkinnedMeshRenderer*) * size_t(context->capacity)));
    context->pendingPass = pendingPass;
    return context;
}

RendererUpdateContext* CreateBatchContext(RendererScene& scene, MemLabelId label)
{
    return MakeContext(scene, label, int32_t(SkinnedMeshRendererManager::Get().GetRegisteredCount()), true);
}

RendererUpdateContext* CreateSingleContext(RendererScene& scene, Renderer& renderer, MemLabelId label)
{
    SkinnedMeshRendererManager::Get().PrepareRenderer(static_cast<SkinnedMeshRenderer&>(renderer));
    return MakeContext(scene, label, 1, false);
}

void BatchJob(RendererUpdateContext* base, void*, const TransformAccess* transforms, const uint64_t*, int count)
{
    SkinnedUpdateContext& context = *static_cast<SkinnedUpdateContext*>(base);
    for (int i = 0; i < count; ++i)
    {
        Transform* transform = transforms[i].hierarchy->transforms[transforms[i].index];
        GameObject* go = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
        SkinnedMeshRenderer* renderer = go != nullptr ? go->QueryComponent<SkinnedMeshRenderer>() : nullptr;
        if (renderer == nullptr)
            continue;
        const int32_t at = context.count.fetch_add(1, std::memory_order_relaxed);
        if (at < context.capacity)
            context.list[at] = renderer;
    }
}

void Finish(RendererUpdateContext* base, MemLabelId label)
{
    SkinnedUpdateContext* context = static_cast<SkinnedUpdateContext*>(base);
    const int32_t count = std::min(context->count.load(std::memory_order_acquire), context->capacity);
    SkinnedMeshRendererManager& manager = SkinnedMeshRendererManager::Get();
    manager.UpdateRenderers(context->list, size_t(count), context->frame, true);
    if (context->pendingPass)
        manager.UpdatePendingRenderers(context->frame);
    BRUME_FREE(label, context->list);
    BRUME_DELETE(context, label);
}

void PrepareFrame(RendererScene&, int32_t)
{
    SkinnedMeshRendererManager::Get().PrepareDirtyRenderers();
    SkinnedMeshRendererManager::Get().MarkPendingUpdates();
}

SkinnedMeshRenderer* RendererOf(const TransformAccess& access)
{
    Transform* transform = access.hierarchy->transforms[access.index];
    GameObject* go = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
    return go != nullptr ? go->QueryComponent<SkinnedMeshRenderer>() : nullptr;
}

// The renderer's own transform moved to another hierarchy record or slot.
void OnRendererTransformMoved(const TransformAccess* transforms, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
        if (SkinnedMeshRenderer* renderer = RendererOf(transforms[i]))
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
// identity, every other node's parent comes before it.
struct SkinnedMeshRendererManager::PreparedData
{
    TransformHierarchy* hierarchy = nullptr;
    int32_t rendererSlot = -1;
    int32_t rootKey = 0; // game object of the lowest common ancestor of the root bone and the bones
    int32_t rendererKey = 0;
    bool hasBoundBones = false;
    dynamic_array<int32_t> nodeParents{kMemDefault};
    dynamic_array<int32_t> nodeSlots{kMemDefault};
    dynamic_array<int32_t> boneNodes{kMemDefault};
};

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

    auto* data = new PreparedData();
    data->hierarchy = h;
    data->rendererSlot = int32_t(self.index);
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
    const TransformHierarchy& h = *data->hierarchy;
    if (self.hierarchy != data->hierarchy || int32_t(self.index) != data->rendererSlot)
        return GetSkinMatricesSlow(renderer, out, count);
    dynamic_array<Matrix4x4f> world(kMemTempAlloc);
    world.resize_uninitialized(data->nodeSlots.size());
    world[0] = Matrix4x4f::identity;
    for (size_t k = 1; k < world.size(); ++k)
    {
        const TransformTRS& trs = h.localTRS[data->nodeSlots[k]];
        Matrix4x4f local;
        local.SetTRS(trs.position, trs.rotation, trs.scale);
        MultiplyMatrices4x4(world[size_t(data->nodeParents[k])], local, world[k]);
    }
    bool any = false;
    for (int i = 0; i < count; ++i)
    {
        out[i] = world[size_t(data->boneNodes[i])];
        any = any || data->boneNodes[i] != 0;
    }
    return any;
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
    if (!GetSkinMatrices(renderer, out, count))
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

void SkinnedMeshRendererManager::UpdateRenderers(SkinnedMeshRenderer* const* renderers, size_t count, int32_t frame,
                                                 bool ownTransformMoved)
{
    RendererScene* scene = GetRendererScenePtr();
    for (size_t i = 0; i < count; ++i)
    {
        SkinnedMeshRenderer& renderer = *renderers[i];
        const Matrix4x4f saved = renderer.GetTransformInfoRaw().worldMatrix;
        renderer.UpdateSkinnedTransformInfo();
        CommitRendererFrame(renderer, frame, saved);
        if (scene != nullptr && renderer.IsInScene())
            scene->GetBounds()[renderer.GetSceneHandle()] = renderer.GetTransformInfoRaw().worldAABB;
        // Refreshed because its own transform moved: the pending pass skips it.
        // (Dirty stays: it says the bone list is still to be prepared.)
        if (Entry* entry = Find(renderer))
            if (ownTransformMoved)
                entry->pending = false;
    }
}

void SkinnedMeshRendererManager::UpdatePendingRenderers(int32_t frame)
{
    dynamic_array<SkinnedMeshRenderer*> pending(kMemTempAlloc);
    for (Entry& entry : m_Entries)
        if (entry.renderer != nullptr && entry.pending)
        {
            entry.pending = false;
            pending.push_back(entry.renderer);
        }
    UpdateRenderers(pending.data(), pending.size(), frame, false);
}
