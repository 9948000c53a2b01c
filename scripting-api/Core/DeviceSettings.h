#pragma once
// The device settings the game applies itself: QualitySettings' level,
// Graphics' tier, the Screen's size, resolution, orientation, density and
// sleep time-out, the Cursor's lock state, Handheld's vibration, and the
// key presses of Input.
#include <cstdint>

#include "scripting-api/Core/Rect.h"

namespace BrumeEngine
{
struct QualitySettings
{
    static int32_t GetQualityLevel();
    static void SetQualityLevel(int32_t level, bool applyExpensiveChanges = true);
    // The current level's; a negative distance is stored as 0.
    static float get_shadowDistance();
    static void set_shadowDistance(float distance);
};

struct Graphics
{
    static int32_t get_activeTier();
    static void set_activeTier(int32_t tier);
};

// One display mode.
struct Resolution
{
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_RefreshRate = 0; // Hz

    int32_t get_width() const { return m_Width; }
    int32_t get_height() const { return m_Height; }
    int32_t get_refreshRate() const { return m_RefreshRate; }
};

// FullScreenMode values the boolean overloads produce.
constexpr int32_t kFullScreenModeFullScreenWindow = 1;
constexpr int32_t kFullScreenModeWindowed = 3;

struct Screen
{
    static int32_t get_width();
    static int32_t get_height();
    // -1 never sleeps.
    static int32_t get_sleepTimeout();
    static void set_sleepTimeout(int32_t timeout);
    static Resolution get_currentResolution();
    // The area free of notches and rounded corners, in pixels.
    static Rect get_safeArea();
    static void SetResolution(int32_t width, int32_t height, int32_t fullScreenMode, int32_t preferredRefreshRate);
    static void SetResolution(int32_t width, int32_t height, bool fullScreen, int32_t preferredRefreshRate);
    static void SetResolution(int32_t width, int32_t height, bool fullScreen);
    // EnabledOrientation bits (portrait 0x1, upside down 0x2, landscape left
    // 0x4, landscape right 0x8) auto-rotation may use.
    static void SetOrientationEnabled(int32_t orientations, bool enabled);
    static void set_autorotateToPortrait(bool value);
    static void set_autorotateToPortraitUpsideDown(bool value);
    static void set_autorotateToLandscapeLeft(bool value);
    static void set_autorotateToLandscapeRight(bool value);
    // 0 when the platform does not know.
    static float get_dpi();
    static int32_t GetScreenOrientation();
    static void RequestOrientation(int32_t orientation);
};

struct Cursor
{
    // 0 none, 1 locked, 2 confined.
    static int32_t get_lockState();
};

struct Handheld
{
    static void Vibrate();
};

struct Input
{
    // True in the frame the key (a key code) went down.
    static bool GetKeyDown(int32_t key);
};
} // namespace BrumeEngine
