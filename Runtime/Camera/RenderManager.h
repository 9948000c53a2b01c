#pragma once
// The registry of cameras the frame renders: on-screen cameras in the order
// they were added, off-screen ones (those with a target texture) apart, so
// the player renders the off-screen ones before any display. Created by the
// graphics settings' class start-up, destroyed by its clean-up.
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/GameCode/Behaviour.h"

class Camera;

class RenderManager
{
public:
    typedef dynamic_array<Camera*> CameraContainer;

    RenderManager();
    // Nodes still listed are unlinked (their owners unlink themselves later).
    ~RenderManager();

    // A camera joins one list once; adding it again moves it to the list
    // `offscreen` names.
    void AddCamera(Camera* camera, bool offscreen);
    void RemoveCamera(Camera* camera);
    const CameraContainer& GetOnscreenCameras() const { return m_Cameras; }
    const CameraContainer& GetOffscreenCameras() const { return m_OffscreenCameras; }

    // Whether a camera asked for the per-frame reset; the cameras ask once
    // the camera component lands, so nothing does yet.
    bool NeedsCameraFrameReset() const { return m_FrameResetRequested; }
    void RequestCameraFrameReset() { m_FrameResetRequested = true; }
    void ResetCamerasForFrame();

    // Camera rendering of a frame. Counted, so callers (the frame step, tests)
    // see that the frame rendered even before any camera draws.
    void RenderOffscreenCameras();
    void RenderDisplayCameras(int displayIndex);
    int GetOffscreenRenderCount() const { return m_OffscreenRenderCount; }
    int GetDisplayRenderCount() const { return m_DisplayRenderCount; }

    // The screen's size changed: cameras that follow its aspect ratio
    // recompute it. Counted until the camera component lands.
    void UpdateCameraAspects() { ++m_AspectUpdateCount; }
    int GetAspectUpdateCount() const { return m_AspectUpdateCount; }

    // The camera being rendered (null outside camera rendering) and the
    // pixel size of its target, which camera-relative requests read. The
    // camera sets itself while it renders.
    Camera* GetCurrentCamera() const { return m_CurrentCamera; }
    void SetCurrentCamera(Camera* camera, int targetWidth, int targetHeight)
    {
        m_CurrentCamera = camera;
        m_CurrentTargetWidth = camera != nullptr ? targetWidth : 0;
        m_CurrentTargetHeight = camera != nullptr ? targetHeight : 0;
    }
    int GetCurrentCameraTargetWidth() const { return m_CurrentTargetWidth; }
    int GetCurrentCameraTargetHeight() const { return m_CurrentTargetHeight; }

    // Script components with OnRenderObject join first in the list; they
    // leave by unlinking their node.
    void AddOnRenderObject(BehaviourListNode& node);
    // Calls each listed script component's OnRenderObject; one that left
    // the list (or was destroyed) during an earlier call is skipped.
    void CallOnRenderObject();

private:
    BehaviourListLink m_OnRenderObject;
    CameraContainer m_Cameras;
    CameraContainer m_OffscreenCameras;
    Camera* m_CurrentCamera = nullptr;
    int m_CurrentTargetWidth = 0;
    int m_CurrentTargetHeight = 0;
    bool m_FrameResetRequested = false;
    int m_OffscreenRenderCount = 0;
    int m_DisplayRenderCount = 0;
    int m_AspectUpdateCount = 0;
};

void CreateRenderManager();
void DestroyRenderManager();
// Present from the graphics settings' class start-up to its clean-up.
RenderManager& GetRenderManager();
RenderManager* GetRenderManagerPtr();
