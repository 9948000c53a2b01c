#include "scripting-api/Core/DeviceSettings.h"

#include "Runtime/Export/DeviceSettingsBindings.h"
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

int32_t QualitySettings::GetQualityLevel()
{
    return QualitySettingsCalls::GetQualityLevel();
}
void QualitySettings::SetQualityLevel(int32_t level, bool applyExpensiveChanges)
{
    QualitySettingsCalls::SetQualityLevel(level, applyExpensiveChanges);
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
void Screen::SetResolution(int32_t width, int32_t height, bool fullScreen)
{
    ScreenCalls::SetResolution(width, height, fullScreen);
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
} // namespace BrumeEngine
