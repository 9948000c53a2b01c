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

RendererUpdateContext* CreateSingleContext(RendererScene& scene, Renderer&, MemLabelId label)
{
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
    SkinnedMeshRendererManager::Get().MarkPendingUpdates();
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
        if (Entry* entry = Find(renderer))
        {
            entry->dirty = false;
            // Refreshed because its own transform moved: the pending pass skips it.
            if (ownTransformMoved)
                entry->pending = false;
        }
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
