#include "Runtime/Camera/RendererScene.h"

#include <algorithm>
#include <atomic>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/RuntimeInitCallbacks.h"

namespace
{
std::atomic<RendererScene*> g_RendererScene{nullptr};

void CreateRendererScene(void*)
{
    GetRendererScene();
}

void DestroyRendererScene(void*)
{
    RendererScene* scene = g_RendererScene.exchange(nullptr, std::memory_order_acq_rel);
    if (scene == nullptr)
        return;
    scene->RemoveAll();
    BRUME_DELETE(scene, kMemRenderer);
}

RuntimeInitCallbacks::StaticRegistration g_RendererSceneRegistration(CreateRendererScene, DestroyRendererScene, 0);

// Raises the culling counter for the span of a notification, so renderers
// that join or leave the scene from their messages are deferred.
struct NotificationScope
{
    explicit NotificationScope(RendererScene& s) : scene(s) { scene.SetCullingInProgress(true); }
    ~NotificationScope() { scene.SetCullingInProgress(false); }
    RendererScene& scene;
};
} // namespace

RendererScene* GetRendererScenePtr()
{
    return g_RendererScene.load(std::memory_order_acquire);
}

RendererScene& GetRendererScene()
{
    RendererScene* scene = g_RendererScene.load(std::memory_order_acquire);
    if (scene == nullptr)
    {
        RendererScene* made = BRUME_NEW(RendererScene, kMemRenderer)();
        if (g_RendererScene.compare_exchange_strong(scene, made, std::memory_order_acq_rel))
            scene = made;
        else
            BRUME_DELETE(made, kMemRenderer);
    }
    return *scene;
}

RendererScene::RendererScene()
    : m_Nodes(kMemRenderer), m_Bounds(kMemRenderer), m_Visibility(kMemRenderer), m_PendingAdds(kMemRenderer),
      m_PendingRemovals(kMemRenderer)
{
}

RendererScene::~RendererScene() = default;

int32_t RendererScene::AppendNode(BaseRenderer* renderer, int32_t value)
{
    SceneNode node;
    node.renderer = renderer;
    node.value = value;
    m_Nodes.push_back(node);
    m_Bounds.push_back(AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0)));
    m_Visibility.push_back(0);
    return static_cast<int32_t>(m_Nodes.size() - 1);
}

int32_t RendererScene::AddRenderer(BaseRenderer* renderer)
{
    if (m_CullingCounter == 0)
        return AppendNode(renderer, 0);

    PendingAdd* entry = nullptr;
    for (size_t i = m_PendingAdds.size(); i-- > 0;)
        if (m_PendingAdds[i].renderer == renderer)
        {
            entry = &m_PendingAdds[i];
            break;
        }
    if (entry == nullptr)
    {
        m_PendingAdds.push_back(PendingAdd{renderer, 1});
        entry = &m_PendingAdds.back();
    }
    entry->renderer = renderer;
    entry->add = 1;
    // Removed earlier in this pass: join only after that removal is applied.
    for (int32_t h : m_PendingRemovals)
        if (m_Nodes[h].renderer == renderer)
            entry->add = 0;
    return -1;
}

BaseRenderer* RendererScene::RemoveRenderer(int32_t handle)
{
    if (handle < 0 || static_cast<size_t>(handle) >= m_Nodes.size())
    {
        LOG_ERROR("Invalid SceneHandle");
        return nullptr;
    }
    BaseRenderer* renderer = m_Nodes[handle].renderer;
    if (m_CullingCounter != 0)
    {
        m_Nodes[handle].lodIndexAndFlags |= SceneNode::kRemovalPendingBit;
        if (std::find(m_PendingRemovals.begin(), m_PendingRemovals.end(), handle) == m_PendingRemovals.end())
            m_PendingRemovals.push_back(handle);
        return renderer;
    }
    RemoveNow(handle);
    return renderer;
}

void RendererScene::RemoveNow(int32_t handle)
{
    const size_t last = m_Nodes.size() - 1;
    if (static_cast<size_t>(handle) != last && m_Nodes[last].renderer != nullptr)
    {
        m_Nodes[handle] = m_Nodes[last];
        m_Bounds[handle] = m_Bounds[last];
        m_Visibility[handle] = m_Visibility[last];
        m_Nodes[handle].renderer->SetSceneHandle(handle);
    }
    m_Nodes.pop_back();
    m_Bounds.pop_back();
    m_Visibility.pop_back();
}

void RendererScene::CancelPendingAdd(BaseRenderer* renderer)
{
    for (PendingAdd& entry : m_PendingAdds)
        if (entry.renderer == renderer)
            entry.renderer = nullptr;
}

void RendererScene::SetCullingInProgress(bool culling)
{
    m_CullingCounter += culling ? 1 : -1;
    m_NotifyCounter += culling ? 1 : -1;
}

void RendererScene::ApplyPendingChanges()
{
    if (m_CullingCounter != 0)
        return;
    // Entries may be appended while renderers rejoin: walk by index.
    for (size_t i = 0; i < m_PendingAdds.size(); ++i)
        if (m_PendingAdds[i].add == 1 && m_PendingAdds[i].renderer != nullptr)
        {
            BaseRenderer* renderer = m_PendingAdds[i].renderer;
            m_PendingAdds[i].renderer = nullptr;
            renderer->RefreshSceneState();
        }
    std::sort(m_PendingRemovals.begin(), m_PendingRemovals.end());
    for (size_t i = m_PendingRemovals.size(); i-- > 0;)
        if (static_cast<size_t>(m_PendingRemovals[i]) < m_Nodes.size())
            RemoveNow(m_PendingRemovals[i]);
    m_PendingRemovals.clear();
    for (size_t i = 0; i < m_PendingAdds.size(); ++i)
        if (m_PendingAdds[i].add == 0 && m_PendingAdds[i].renderer != nullptr)
        {
            BaseRenderer* renderer = m_PendingAdds[i].renderer;
            m_PendingAdds[i].renderer = nullptr;
            renderer->RefreshSceneState();
        }
    m_PendingAdds.clear();
}

void RendererScene::InvokeBecameVisible(const int32_t* visibleStatic, size_t staticCount,
                                        const int32_t* visibleDynamic, size_t dynamicCount)
{
    const size_t nodeCount = m_Nodes.size();
    const size_t staticNodes = static_cast<size_t>(GetStaticCount());
    for (size_t i = 0; i < staticCount; ++i)
        if (visibleStatic[i] >= 0 && static_cast<size_t>(visibleStatic[i]) < staticNodes)
            m_Visibility[visibleStatic[i]] |= kVisibleNow;
    for (size_t i = 0; i < dynamicCount; ++i)
        if (visibleDynamic[i] >= 0 && staticNodes + visibleDynamic[i] < nodeCount)
            m_Visibility[staticNodes + visibleDynamic[i]] |= kVisibleNow;

    NotificationScope scope(*this);
    for (size_t i = 0; i < m_Nodes.size(); ++i)
        if (m_Visibility[i] == kVisibleNow)
        {
            m_Visibility[i] |= kVisibleNotified;
            if (m_Nodes[i].renderer != nullptr && !(m_Nodes[i].lodIndexAndFlags & SceneNode::kRemovalPendingBit))
                m_Nodes[i].renderer->BecameVisible();
        }
}

void RendererScene::InvokeBecameInvisible()
{
    {
        NotificationScope scope(*this);
        for (size_t i = 0; i < m_Nodes.size(); ++i)
        {
            if (m_Visibility[i] == kVisibleBefore && m_Nodes[i].renderer != nullptr &&
                !(m_Nodes[i].lodIndexAndFlags & SceneNode::kRemovalPendingBit))
                m_Nodes[i].renderer->BecameInvisible();
            m_Visibility[i] = static_cast<uint8_t>((m_Visibility[i] & kVisibleNow) << 1);
        }
    }
    ApplyPendingChanges();
}

void RendererScene::RemoveAll()
{
    while (!m_Nodes.empty())
    {
        const size_t before = m_Nodes.size();
        BaseRenderer* renderer = m_Nodes[0].renderer;
        if (renderer != nullptr && renderer->GetSceneHandle() == 0)
            renderer->RemoveFromScene();
        // A node its renderer does not own (or an empty slot) goes anyway.
        if (m_Nodes.size() == before)
        {
            if (renderer != nullptr && renderer->GetSceneHandle() == 0)
                renderer->SetSceneHandle(-1);
            RemoveNow(0);
        }
    }
    m_PendingAdds.clear();
    m_PendingRemovals.clear();
}

void RendererScene::NotifyNodesWithValue(int32_t value)
{
    NotifyNodesWithValueAndType(value, -1);
}

void RendererScene::NotifyNodesWithValueAndType(int32_t value, int rendererType)
{
    for (const SceneNode& node : m_Nodes)
    {
        BaseRenderer* r = node.renderer;
        if (r != nullptr && r->GetLastTransformUpdateFrame() == value &&
            (rendererType < 0 || static_cast<int>(r->GetRendererType()) == rendererType))
            r->CopyWorldMatrixToPrevious();
    }
}
