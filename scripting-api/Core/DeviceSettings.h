#pragma once
// The device settings the game applies itself: QualitySettings' level,
// Graphics' tier, the Screen's size, resolution, orientation, density and
// sleep time-out, the Cursor's lock state, and Handheld's vibration.
#include <cstdint>

namespace BrumeEngine
{
struct QualitySettings
{
    static int32_t GetQualityLevel();
    static void SetQualityLevel(int32_t level, bool applyExpensiveChanges = true);
};

struct Graphics
{
    static int32_t get_activeTier();
    static void set_activeTier(int32_t tier);
};

struct Screen
{
    static int32_t get_width();
    static int32_t get_height();
    // -1 never sleeps.
    static int32_t get_sleepTimeout();
    static void set_sleepTimeout(int32_t timeout);
    static void SetResolution(int32_t width, int32_t height, bool fullScreen);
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
} // namespace BrumeEngine
