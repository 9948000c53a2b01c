#include "Runtime/Camera/RenderManager.h"

#include <algorithm>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/MonoBehaviour.h"

namespace
{
RenderManager* g_RenderManager = nullptr;

bool Erase(RenderManager::CameraContainer& cameras, Camera* camera)
{
    Camera** found = std::find(cameras.begin(), cameras.end(), camera);
    if (found == cameras.end())
        return false;
    cameras.erase(found);
    return true;
}
} // namespace

RenderManager::RenderManager() : m_Cameras(kMemRenderer), m_OffscreenCameras(kMemRenderer)
{
    m_OnRenderObject.prev = m_OnRenderObject.next = &m_OnRenderObject;
}

RenderManager::~RenderManager()
{
    for (BehaviourListLink* link = m_OnRenderObject.next; link != &m_OnRenderObject;)
    {
        BehaviourListLink* next = link->next;
        link->prev = link->next = nullptr;
        link = next;
    }
}

void RenderManager::AddOnRenderObject(BehaviourListNode& node)
{
    if (node.IsInList())
        return;
    node.prev = &m_OnRenderObject;
    node.next = m_OnRenderObject.next;
    m_OnRenderObject.next->prev = &node;
    m_OnRenderObject.next = &node;
}

void RenderManager::CallOnRenderObject()
{
    // By instance id: a call may disable or destroy any listed behaviour.
    dynamic_array<int32_t> listed(kMemTempAlloc);
    for (BehaviourListLink* link = m_OnRenderObject.next; link != &m_OnRenderObject; link = link->next)
        listed.push_back(static_cast<BehaviourListNode*>(link)->behaviour->GetInstanceID());
    for (int32_t id : listed)
    {
        Object* object = nullptr;
        if (ObjectRegistry* registry = ObjectRegistry::Get())
        {
            Mutex::AutoLock lock(registry->GetLock());
            object = registry->Find(id);
        }
        if (object != nullptr && object->Is<MonoBehaviour>() && static_cast<MonoBehaviour*>(object)->IsInRenderObjectList())
            static_cast<MonoBehaviour*>(object)->CallRenderObject();
    }
}

void RenderManager::AddCamera(Camera* camera, bool offscreen)
{
    Erase(m_Cameras, camera);
    Erase(m_OffscreenCameras, camera);
    (offscreen ? m_OffscreenCameras : m_Cameras).push_back(camera);
}

void RenderManager::RemoveCamera(Camera* camera)
{
    if (!Erase(m_Cameras, camera))
        Erase(m_OffscreenCameras, camera);
}

void RenderManager::ResetCamerasForFrame()
{
    m_FrameResetRequested = false;
}

void RenderManager::RenderOffscreenCameras()
{
    ++m_OffscreenRenderCount;
}

void RenderManager::RenderDisplayCameras(int /*displayIndex*/)
{
    ++m_DisplayRenderCount;
}

void CreateRenderManager()
{
    if (g_RenderManager == nullptr)
        g_RenderManager = BRUME_NEW(RenderManager, kMemRenderer)();
}

void DestroyRenderManager()
{
    BRUME_DELETE(g_RenderManager, kMemRenderer);
    g_RenderManager = nullptr;
}

RenderManager& GetRenderManager()
{
    BRUME_ASSERT(g_RenderManager != nullptr);
    return *g_RenderManager;
}

RenderManager* GetRenderManagerPtr()
{
    return g_RenderManager;
}
