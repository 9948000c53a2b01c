#include <gtest/gtest.h>

#include "Runtime/Camera/RenderManager.h"

namespace
{
// Cameras are only keys to the registry.
Camera* FakeCamera(uintptr_t n)
{
    return reinterpret_cast<Camera*>(n * 16);
}

TEST(RenderManager, CameraListsKeepOrderAndOneEntryPerCamera)
{
    CreateRenderManager();
    RenderManager& manager = GetRenderManager();
    manager.AddCamera(FakeCamera(1), false);
    manager.AddCamera(FakeCamera(2), true);
    manager.AddCamera(FakeCamera(3), false);
    // Becoming off-screen moves the camera, never duplicates it.
    manager.AddCamera(FakeCamera(1), true);
    ASSERT_EQ(1u, manager.GetOnscreenCameras().size());
    EXPECT_EQ(FakeCamera(3), manager.GetOnscreenCameras()[0]);
    ASSERT_EQ(2u, manager.GetOffscreenCameras().size());
    EXPECT_EQ(FakeCamera(2), manager.GetOffscreenCameras()[0]);
    EXPECT_EQ(FakeCamera(1), manager.GetOffscreenCameras()[1]);

    manager.RemoveCamera(FakeCamera(2));
    manager.RemoveCamera(FakeCamera(3));
    manager.RemoveCamera(FakeCamera(9)); // unknown: nothing happens
    EXPECT_TRUE(manager.GetOnscreenCameras().empty());
    ASSERT_EQ(1u, manager.GetOffscreenCameras().size());

    EXPECT_FALSE(manager.NeedsCameraFrameReset());
    manager.RequestCameraFrameReset();
    EXPECT_TRUE(manager.NeedsCameraFrameReset());
    manager.ResetCamerasForFrame();
    EXPECT_FALSE(manager.NeedsCameraFrameReset());
    DestroyRenderManager();
    EXPECT_EQ(nullptr, GetRenderManagerPtr());
}
} // namespace
