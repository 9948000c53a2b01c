#include "Runtime/Graphics/RendererUpdateManager.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Utilities/RuntimeInitCallbacks.h"

namespace
{
RendererUpdateManager* g_Manager = nullptr;

void DestroyManager(void*)
{
    if (g_Manager != nullptr)
        BRUME_DELETE(g_Manager, kMemRenderer);
    g_Manager = nullptr;
}

// Before the transform dispatch (order -2) goes: the types unregister their systems.
RuntimeInitCallbacks::StaticRegistration g_ManagerRegistration(nullptr, DestroyManager, -1);

struct CollectCall
{
    RendererBatchJob job;
    RendererUpdateContext* context;
};

void CollectBatch(void* userData, int jobIndex, const TransformAccess* accesses, const uint64_t* changed, int count)
{
    CollectCall& call = *static_cast<CollectCall*>(userData);
    call.job(call.context, jobIndex, accesses, changed, count);
}
} // namespace

RendererUpdateManager* GetRendererUpdateManagerPtr()
{
    return g_Manager;
}

RendererUpdateManager& GetRendererUpdateManager()
{
    if (g_Manager == nullptr)
        g_Manager = BRUME_NEW(RendererUpdateManager, kMemRenderer)();
    return *g_Manager;
}

RendererUpdateContext* CreateDefaultRendererBatchContext(RendererScene& scene, MemLabelId label)
{
    RendererUpdateContext* context = BRUME_NEW(RendererUpdateContext, label)();
    context->sceneBounds = scene.GetBounds();
    return context;
}

RendererUpdateContext* CreateDefaultRendererSingleContext(RendererScene& scene, Renderer&, MemLabelId label)
{
    return CreateDefaultRendererBatchContext(scene, label);
}

void FinishDefaultRendererContext(RendererUpdateContext* context, MemLabelId label)
{
    BRUME_DELETE(context, label);
}

void UpdateRendererTransformInfo(RendererUpdateContext& context, BaseRenderer& renderer, const Matrix4x4f& world,
                                 uint32_t transformType)
{
    TransformInfo& info = renderer.GetTransformInfoRaw();
    info.transformType = transformType;
    if (renderer.GetLastTransformUpdateFrame() != context.frame)
    {
        // A renderer that just joined shows no motion in its first frame.
        info.prevWorldMatrix = renderer.GetLastTransformUpdateFrame() == -1 ? world : info.worldMatrix;
        renderer.SetLastTransformUpdateFrame(context.frame);
    }
    info.worldMatrix = world;
    info.worldAABB = BoxThroughMatrix(info.localAABB, world);
    if (context.sceneBounds != nullptr && renderer.IsInScene())
        context.sceneBounds[renderer.GetSceneHandle()] = info.worldAABB;
}

RendererUpdateManager::RendererUpdateManager() = default;

RendererUpdateManager::~RendererUpdateManager()
{
    if (TransformChangeDispatch* dispatch = TransformChangeDispatch::GetInstance())
        for (TypeEntry& entry : m_Types)
            if (entry.registered)
                dispatch->UnregisterSystem(entry.handle);
}

void RendererUpdateManager::RegisterType(int type, uint64_t extraMask, RendererBatchJob batchJob,
                                         RendererCreateBatchContext createBatchContext,
                                         RendererCreateSingleContext createSingleContext, RendererFinishContext finish)
{
    TypeEntry& entry = m_Types[type];
    entry.batchJob = batchJob;
    entry.createBatchContext = createBatchContext;
    entry.createSingleContext = createSingleContext;
    entry.finish = finish;
    TransformChangeDispatch* dispatch = TransformChangeDispatch::GetInstance();
    if (dispatch != nullptr && entry.handle == -1)
        entry.handle = dispatch->RegisterSystem(GetRendererTypeName(type),
                                                kTransformChangePosition | kTransformChangeRotation |
                                                    kTransformChangeScale | kTransformChangeRendererExtra);
    entry.interestMask = extraMask | (entry.handle != -1 ? uint64_t(1) << entry.handle : 0);
    entry.registered = true;
    m_CombinedMask = dispatch != nullptr ? dispatch->GetSystemsForKinds(kTransformChangeRendererExtra) : 0;
}

void RendererUpdateManager::PrepareFrame(RendererScene& scene)
{
    for (TypeEntry& entry : m_Types)
        if (entry.prepare != nullptr)
            entry.prepare(scene, m_CurrentFrame);
}

void RendererUpdateManager::RunType(RendererScene& scene, int type)
{
    TypeEntry& entry = m_Types[type];
    TransformChangeDispatch* dispatch = TransformChangeDispatch::GetInstance();
    // A type without a system of its own has nothing to collect.
    if (!entry.registered || entry.handle == -1 || dispatch == nullptr)
        return;
    RendererUpdateContext* context = entry.createBatchContext(scene, kMemTempAlloc);
    context->frame = m_CurrentFrame;
    context->interestBit = uint64_t(1) << entry.handle;
    CollectCall call{entry.batchJob, context};
    dispatch->CollectChanged(entry.interestMask, CollectBatch, &call, nullptr);
    entry.finish(context, kMemTempAlloc);
}

void RendererUpdateManager::UpdateAll(RendererScene& scene)
{
    for (int type = 0; type < kRendererTypeKinds; ++type)
        RunType(scene, type);
    if (m_LastSynchronizedFrame < m_CurrentFrame)
    {
        // Renderers updated last frame and not in this one stopped moving.
        scene.NotifyNodesWithValue(m_LastSynchronizedFrame);
        m_LastSynchronizedFrame = m_CurrentFrame;
        m_SynchronizedTypes = 0;
    }
}

void RendererUpdateManager::UpdateType(RendererScene& scene, int type)
{
    RunType(scene, type);
    if (m_LastSynchronizedFrame < m_CurrentFrame && !(m_SynchronizedTypes & (1u << type)))
    {
        scene.NotifyNodesWithValueAndType(m_LastSynchronizedFrame, type);
        m_SynchronizedTypes |= 1u << type;
    }
}

void RendererUpdateManager::MarkPending(Renderer& renderer, bool setInterest)
{
    const TypeEntry& entry = m_Types[renderer.GetRendererType()];
    TransformChangeDispatch* dispatch = TransformChangeDispatch::GetInstance();
    if (entry.handle == -1 || dispatch == nullptr || renderer.GetGameObjectPtr() == nullptr)
        return;
    Transform* transform = renderer.GetGameObject().QueryTransform();
    if (transform == nullptr)
        return;
    const TransformAccess a = transform->GetHierarchySlot();
    const int32_t slot = static_cast<int32_t>(a.index);
    if (setInterest)
        dispatch->SetSystemInterested(*a.hierarchy, slot, entry.handle, true);
    a.hierarchy->MarkChanged(slot, m_CombinedMask, 0);
    a.hierarchy->QueueChanges();
}

void RendererUpdateManager::AddRenderer(Renderer& renderer)
{
    MarkPending(renderer, true);
}

void RendererUpdateManager::MarkDirty(Renderer& renderer)
{
    MarkPending(renderer, false);
}

void RendererUpdateManager::RemoveRenderer(Renderer& renderer)
{
    const TypeEntry& entry = m_Types[renderer.GetRendererType()];
    TransformChangeDispatch* dispatch = TransformChangeDispatch::GetInstance();
    if (entry.handle == -1 || dispatch == nullptr || renderer.GetGameObjectPtr() == nullptr)
        return;
    if (Transform* transform = renderer.GetGameObject().QueryTransform())
    {
        const TransformAccess a = transform->GetHierarchySlot();
        dispatch->SetSystemInterested(*a.hierarchy, static_cast<int32_t>(a.index), entry.handle, false);
    }
}

bool RendererUpdateManager::IsUpToDate(Renderer& renderer) const
{
    const TypeEntry& entry = m_Types[renderer.GetRendererType()];
    TransformChangeDispatch* dispatch = TransformChangeDispatch::GetInstance();
    if (!entry.registered || entry.handle == -1 || dispatch == nullptr || renderer.GetGameObjectPtr() == nullptr)
        return false;
    Transform* transform = renderer.GetGameObject().QueryTransform();
    if (transform == nullptr)
        return false;
    const TransformAccess a = transform->GetHierarchySlot();
    const int32_t slot = static_cast<int32_t>(a.index);
    return dispatch->IsSystemInterested(*a.hierarchy, slot, entry.handle) &&
           (a.hierarchy->changedMask[slot] & entry.interestMask) == 0;
}

void RendererUpdateManager::UpdateRendererNow(Renderer& renderer)
{
    const TypeEntry& entry = m_Types[renderer.GetRendererType()];
    if (IsUpToDate(renderer) || entry.createSingleContext == nullptr || entry.handle == -1)
        return;
    Transform* transform = renderer.GetGameObjectPtr() != nullptr ? renderer.GetGameObject().QueryTransform() : nullptr;
    if (transform == nullptr)
        return;
    RendererScene& scene = GetRendererScene();
    RendererUpdateContext* context = entry.createSingleContext(scene, renderer, kMemTempAlloc);
    context->frame = m_CurrentFrame;
    context->interestBit = uint64_t(1) << entry.handle;
    if (!renderer.IsInScene())
        context->sceneBounds = nullptr;
    const TransformAccess a = transform->GetHierarchySlot();
    const uint64_t pending = a.hierarchy->changedMask[a.index] & entry.interestMask;
    a.hierarchy->changedMask[a.index] &= ~pending;
    const uint64_t changed = context->interestBit | pending;
    entry.batchJob(context, 0, &a, &changed, 1);
    entry.finish(context, kMemTempAlloc);
}
