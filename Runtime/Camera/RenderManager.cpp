#include "Runtime/Camera/RenderManager.h"

#include <algorithm>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"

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
