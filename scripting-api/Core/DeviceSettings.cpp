#include "scripting-api/Core/DeviceSettings.h"

#include "Runtime/Export/DeviceSettingsBindings.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "scripting-api/Core/Bindings.h"

namespace BrumeEngine
{
namespace QualitySettingsCalls
{
BRUME_QUALITY_SETTINGS_BINDINGS(BRUME_SCRIPT_SLOT)
}
namespace GraphicsCalls
{
BRUME_GRAPHICS_BINDINGS(BRUME_SCRIPT_SLOT)
}
namespace ScreenCalls
{
BRUME_SCREEN_BINDINGS(BRUME_SCRIPT_SLOT)
}
namespace CursorCalls
{
BRUME_CURSOR_BINDINGS(BRUME_SCRIPT_SLOT)
}
namespace HandheldCalls
{
BRUME_HANDHELD_BINDINGS(BRUME_SCRIPT_SLOT)
}
namespace InputCalls
{
BRUME_INPUT_BINDINGS(BRUME_SCRIPT_SLOT)
}

int32_t QualitySettings::GetQualityLevel()
{
    return QualitySettingsCalls::GetQualityLevel();
}
void QualitySettings::SetQualityLevel(int32_t level, bool applyExpensiveChanges)
{
    QualitySettingsCalls::SetQualityLevel(level, applyExpensiveChanges);
}
float QualitySettings::get_shadowDistance()
{
    return QualitySettingsCalls::get_shadowDistance();
}
void QualitySettings::set_shadowDistance(float distance)
{
    QualitySettingsCalls::set_shadowDistance(distance);
}
int32_t Graphics::get_activeTier()
{
    return GraphicsCalls::get_activeTier();
}
void Graphics::set_activeTier(int32_t tier)
{
    GraphicsCalls::set_activeTier(tier);
}
int32_t Screen::get_width()
{
    return ScreenCalls::get_width();
}
int32_t Screen::get_height()
{
    return ScreenCalls::get_height();
}
int32_t Screen::get_sleepTimeout()
{
    return ScreenCalls::get_sleepTimeout();
}
void Screen::set_sleepTimeout(int32_t timeout)
{
    ScreenCalls::set_sleepTimeout(timeout);
}
Resolution Screen::get_currentResolution()
{
    Resolution resolution;
    ScreenCalls::get_currentResolution_Injected(NativeOf<::ScreenResolution>(resolution));
    return resolution;
}
Rect Screen::get_safeArea()
{
    Rect area;
    static_assert(sizeof(Rect) == 4 * sizeof(float), "Rect crosses as four floats");
    ScreenCalls::get_safeArea_Injected(reinterpret_cast<float*>(&area));
    return area;
}
void Screen::SetResolution(int32_t width, int32_t height, int32_t fullScreenMode, int32_t preferredRefreshRate)
{
    ScreenCalls::SetResolution(width, height, fullScreenMode, preferredRefreshRate);
}
void Screen::SetResolution(int32_t width, int32_t height, bool fullScreen, int32_t preferredRefreshRate)
{
    SetResolution(width, height, fullScreen ? kFullScreenModeFullScreenWindow : kFullScreenModeWindowed,
                  preferredRefreshRate);
}
void Screen::SetResolution(int32_t width, int32_t height, bool fullScreen)
{
    SetResolution(width, height, fullScreen, 0);
}
void Screen::SetOrientationEnabled(int32_t orientations, bool enabled)
{
    ScreenCalls::SetOrientationEnabled(orientations, enabled);
}
void Screen::set_autorotateToPortrait(bool value)
{
    SetOrientationEnabled(0x1, value);
}
void Screen::set_autorotateToPortraitUpsideDown(bool value)
{
    SetOrientationEnabled(0x2, value);
}
void Screen::set_autorotateToLandscapeLeft(bool value)
{
    SetOrientationEnabled(0x4, value);
}
void Screen::set_autorotateToLandscapeRight(bool value)
{
    SetOrientationEnabled(0x8, value);
}
float Screen::get_dpi()
{
    return ScreenCalls::get_dpi();
}
int32_t Screen::GetScreenOrientation()
{
    return ScreenCalls::GetScreenOrientation();
}
void Screen::RequestOrientation(int32_t orientation)
{
    ScreenCalls::RequestOrientation(orientation);
}
int32_t Cursor::get_lockState()
{
    return CursorCalls::get_lockState();
}
void Handheld::Vibrate()
{
    HandheldCalls::Vibrate();
}

bool Input::GetKeyDown(int32_t key)
{
    return InputCalls::GetKeyDownInt(key);
}
} // namespace BrumeEngine
