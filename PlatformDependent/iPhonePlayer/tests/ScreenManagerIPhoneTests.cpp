#include <gtest/gtest.h>

#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"
#include "Runtime/Camera/RenderManager.h"
#include "platform/uikit/UIApplication.h"

namespace
{
TEST(ScreenManagerIPhone, ViewShapeAndRequestedResolution)
{
    struct Case
    {
        const char* name;
        int requestWidth, requestHeight; // SetResolution before the update; -1: none
        uint32_t viewWidth, viewHeight;
        int reported;
        int orientation, width, height;
    };
    const Case cases[] = {
        {"landscape view reported as portrait", -1, -1, 2048, 1536, kPortrait, kLandscapeLeft, 2048, 1536},
        {"portrait view reported as landscape right", -1, -1, 1536, 2048, kLandscapeRight, kPortrait, 1536, 2048},
        {"upside down on a landscape view", -1, -1, 2048, 1536, kPortraitUpsideDown, kLandscapeRight, 2048, 1536},
        {"landscape request turned for portrait", 1920, 1080, 1536, 2048, kPortrait, kPortrait, 1080, 1920},
        {"no width requested: the view's size", 0, 1080, 1536, 2048, kPortrait, kPortrait, 1536, 1080},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ScreenManagerIPhone screen;
        screen.UpdateScreenState(c.viewWidth, c.viewHeight, kPortrait);
        if (c.requestWidth >= 0)
            screen.SetResolution(c.requestWidth, c.requestHeight);
        EXPECT_EQ(c.orientation, screen.UpdateScreenState(c.viewWidth, c.viewHeight, c.reported));
        EXPECT_EQ(c.orientation, screen.GetScreenOrientation());
        EXPECT_EQ(c.width, screen.GetWidth());
        EXPECT_EQ(c.height, screen.GetHeight());
    }
}

TEST(ScreenManagerIPhone, UnknownOrientationLeavesTheSizeAndRequestsWin)
{
    ScreenManagerIPhone screen;
    screen.UpdateScreenState(640, 480, kLandscapeLeft);
    EXPECT_EQ(0, screen.UpdateScreenState(100, 200, kScreenOrientationUnknown));
    EXPECT_EQ(640, screen.GetWidth());

    EXPECT_EQ(kScreenOrientationUnknown, screen.GetOrientationForShell());
    screen.RequestOrientation(kAutoRotation);
    EXPECT_TRUE(screen.IsAutoRotation());
    EXPECT_EQ(kAutoRotation, screen.GetOrientationForShell());
    screen.SetScreenOrientation(kPortrait); // refused
    EXPECT_EQ(kScreenOrientationUnknown, screen.GetScreenOrientation());
}

TEST(ScreenManagerIPhone, SleepTimeoutFollowsTheIdleTimer)
{
    ScreenManagerIPhone screen;
    screen.SetSleepTimeout(kSleepTimeoutNever);
    EXPECT_TRUE(UIApplicationIsIdleTimerDisabled());
    EXPECT_EQ(kSleepTimeoutNever, screen.GetSleepTimeout());
    screen.SetSleepTimeout(30);
    EXPECT_FALSE(UIApplicationIsIdleTimerDisabled());
    EXPECT_EQ(15, screen.GetSleepTimeout());
}

TEST(ScreenManagerIPhone, ANewSurfaceSizeTellsTheCamerasOnce)
{
    ScreenManagerIPhone screen;
    screen.SetScreenSize(320, 240); // no render manager yet: only the size
    EXPECT_EQ(320, screen.GetWidth());
    CreateRenderManager();
    screen.SetScreenSize(640, 480);
    EXPECT_EQ(1, GetRenderManager().GetAspectUpdateCount());
    EXPECT_EQ(480, screen.GetHeight());
    DestroyRenderManager();
}
} // namespace
