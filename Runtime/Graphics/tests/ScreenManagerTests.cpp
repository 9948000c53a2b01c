#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "Runtime/Graphics/ScreenManager.h"

namespace
{
// Records what the base class asks of the platform.
class RecordingScreen : public ScreenManager
{
public:
    std::vector<int> applied;
    std::vector<bool> shown;
    bool handles = false;
    bool showCursor = true;

    bool GetShowCursor() const override { return showCursor; }
    void SetShowCursor(bool show) override { shown.push_back(show); }

protected:
    bool HandleCursorLockRequest(int) override { return handles; }
    void ApplyCursorLock(int mode) override { applied.push_back(mode); }
};

TEST(ScreenManagerCursor, LockWaitsForFocusAndIsAppliedOnlyWhenItChanges)
{
    RecordingScreen screen;
    screen.SetCursorLockSuppressed(ScreenManager::kCursorLockSuppressedUnfocused, true);
    screen.SetCursorLockMode(1);
    EXPECT_EQ(screen.GetCursorLockMode(), 1);
    EXPECT_EQ(screen.GetEffectiveCursorLockMode(), 0);
    EXPECT_TRUE(screen.applied.empty());

    screen.SetCursorLockSuppressed(ScreenManager::kCursorLockSuppressedUnfocused, false);
    EXPECT_EQ(screen.GetEffectiveCursorLockMode(), 1);
    screen.SetCursorLockMode(1);
    // A second reason keeps it off until both are gone.
    screen.SetCursorLockSuppressed(ScreenManager::kCursorLockSuppressedPaused, true);
    screen.SetCursorLockSuppressed(ScreenManager::kCursorLockSuppressedUnfocused, true);
    screen.SetCursorLockSuppressed(ScreenManager::kCursorLockSuppressedPaused, false);
    EXPECT_EQ(screen.GetEffectiveCursorLockMode(), 0);
    screen.SetCursorLockSuppressed(ScreenManager::kCursorLockSuppressedUnfocused, false);
    screen.SetCursorLockMode(2);
    EXPECT_EQ(screen.applied, (std::vector<int>{1, 0, 1, 2}));

    // A request the platform takes leaves the mode in force alone.
    screen.handles = true;
    screen.SetCursorLockMode(0);
    EXPECT_EQ(screen.GetCursorLockMode(), 0);
    EXPECT_EQ(screen.GetEffectiveCursorLockMode(), 2);
    EXPECT_EQ(screen.applied.size(), 4u);
}

TEST(ScreenManagerCursor, InsideWindowFollowsTheMouseAndHidesALockedCursor)
{
    RecordingScreen screen;
    screen.SetSize(1334, 750);
    screen.SetRequestedCursorVisibility(false);
    struct Row
    {
        float x, y;
        bool inside;
    } rows[] = {
        {0, 0, true}, {1333.5f, 749.5f, true}, {1334, 10, false}, {10, 750, false}, {-0.5f, 10, false}, {10, -1, false},
    };
    for (const Row& row : rows)
    {
        screen.UpdateCursorInsideWindow(row.x, row.y);
        EXPECT_EQ(screen.GetCursorInsideWindow(), row.inside) << row.x << " " << row.y;
    }
    EXPECT_EQ(screen.shown, std::vector<bool>(6, true));
    screen.SetCursorLockMode(1);
    screen.SetCursorInsideWindow(true);
    EXPECT_FALSE(screen.shown.back());
    // The script's own visibility request is untouched.
    EXPECT_FALSE(screen.GetRequestedCursorVisibility());
}

class ApplyingScreen : public ScreenManager
{
public:
    std::vector<std::vector<int>> applied;
    void GetCurrentResolution(int& width, int& height, int& refreshRate) const override
    {
        width = GetWidth();
        height = GetHeight();
        refreshRate = 60;
    }
    bool SetResolutionImmediate(int width, int height, int fullScreen, int refreshRate) override
    {
        applied.push_back({width, height, fullScreen, refreshRate});
        return true;
    }
};

std::vector<int> Pending(const ScreenManager& screen)
{
    int values[4];
    screen.GetPendingResolution(values);
    return std::vector<int>(values, values + 4);
}

TEST(ScreenManagerResolution, PendingRequestIsCompletedFromTheCurrentStateAppliedOnceAndCleared)
{
    ApplyingScreen screen;
    screen.SetSize(1334, 750);
    EXPECT_EQ(Pending(screen), (std::vector<int>{-1, -1, -1, -1}));
    EXPECT_FALSE(screen.ApplyPendingResolution());
    EXPECT_TRUE(screen.applied.empty());

    screen.SetResolution(800, -1, -1, -1);
    EXPECT_EQ(Pending(screen), (std::vector<int>{800, -1, -1, -1}));
    screen.UpdateResolution(); // the frame loop's call
    ASSERT_EQ(screen.applied.size(), 1u);
    EXPECT_EQ(screen.applied[0], (std::vector<int>{800, 750, -1, 60}));
    EXPECT_EQ(Pending(screen), (std::vector<int>{-1, -1, -1, -1}));
    EXPECT_FALSE(screen.ApplyPendingResolution());

    // Only the refresh rate asked for still counts as a request.
    screen.SetResolution(-1, -1, -1, 30);
    EXPECT_TRUE(screen.ApplyPendingResolution());
    EXPECT_EQ(screen.applied.back(), (std::vector<int>{1334, 750, -1, 30}));

    screen.SetResolution(-1, 600, 1, -1);
    screen.RequestCurrentResolution();
    EXPECT_EQ(Pending(screen), (std::vector<int>{1334, 600, 1, 60}));
}

TEST(ScreenManagerOrientation, RequestAndOrientationInEffectAreKeptApart)
{
    ScreenManager screen;
    EXPECT_EQ(screen.GetScreenOrientation(), kPortrait);
    EXPECT_EQ(screen.GetRequestedOrientation(), kScreenOrientationUnknown);
    screen.RequestOrientation(kLandscapeLeft);
    EXPECT_EQ(screen.GetScreenOrientation(), kPortrait);
    screen.SetScreenOrientation(kLandscapeRight);
    EXPECT_EQ(screen.GetRequestedOrientation(), kLandscapeLeft);
    EXPECT_EQ(screen.GetScreenOrientation(), kLandscapeRight);
}

TEST(ScreenManagerResolution, QueriesAnswerTheCurrentScreen)
{
    ScreenManager screen;
    screen.SetSize(1334, 750);
    const RectInt rect = screen.GetScreenRect(0);
    EXPECT_EQ(rect, (RectInt{0, 0, 1334, 750}));
    EXPECT_EQ(screen.GetScreenRect(5), RectInt{}); // no such display
    EXPECT_EQ(screen.GetScreenRect(-1), RectInt{});
    const ScreenResolution desktop = screen.GetDesktopResolution();
    EXPECT_EQ(desktop.width, 1334);
    EXPECT_EQ(desktop.height, 750);
    EXPECT_EQ(desktop.refreshRate, 0);
    std::vector<ScreenResolution> list(3);
    screen.GetResolutions(list);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(screen.GetDPI(), 0);
    EXPECT_EQ(screen.GetFullScreenMode(), -1);
    EXPECT_EQ(screen.GetSafeArea(), (std::array<float, 4>{0, 0, 1334, 750}));
    screen.SetSafeArea(44, 21, 1246, 729);
    screen.SetSize(1000, 500);
    EXPECT_EQ(screen.GetSafeArea(), (std::array<float, 4>{44, 21, 1246, 729}));
}
} // namespace
