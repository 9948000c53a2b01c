#include "Runtime/Export/DeviceSettingsBindings.h"

#include <array>

#include "PlatformDependent/iPhonePlayer/PlatformServices.h"
#include "PlatformDependent/iPhonePlayer/Preferences.h"
#include "Runtime/Export/BindingsUtility.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Shaders/GraphicsCaps.h"

using bindings::StringMarshaller;
using bindings::StringResult;

int32_t Graphics_get_activeTier()
{
    return GetGraphicsCaps().activeTier;
}

void Graphics_set_activeTier(int32_t tier)
{
    GetGraphicsCaps().activeTier = tier;
}

void Handheld_Vibrate()
{
    Vibrate();
}

bool Input_GetKeyDownInt(int32_t key)
{
    return GetInputManager().GetKeyDown(key);
}

void PlayerPrefs_DeleteKey(ScriptingStringPtr key)
{
    StringMarshaller name(key);
    PrefsDeleteKey(name.Get());
}

float PlayerPrefs_GetFloat(ScriptingStringPtr key, float defaultValue)
{
    StringMarshaller name(key);
    return PrefsGetFloat(name.Get(), defaultValue);
}

int32_t PlayerPrefs_GetInt(ScriptingStringPtr key, int32_t defaultValue)
{
    StringMarshaller name(key);
    return PrefsGetInt(name.Get(), defaultValue);
}

ScriptingStringPtr PlayerPrefs_GetString(ScriptingStringPtr key, ScriptingStringPtr defaultValue)
{
    StringMarshaller name(key), fallback(defaultValue);
    return StringResult(PrefsGetString(name.Get(), fallback.Get()));
}

bool PlayerPrefs_HasKey(ScriptingStringPtr key)
{
    StringMarshaller name(key);
    return PrefsHasKey(name.Get());
}

void PlayerPrefs_Save()
{
    PrefsSync();
}

bool PlayerPrefs_TrySetFloat(ScriptingStringPtr key, float value)
{
    StringMarshaller name(key);
    return PrefsSetFloat(name.Get(), value);
}

bool PlayerPrefs_TrySetInt(ScriptingStringPtr key, int32_t value)
{
    StringMarshaller name(key);
    return PrefsSetInt(name.Get(), value);
}

bool PlayerPrefs_TrySetSetString(ScriptingStringPtr key, ScriptingStringPtr value)
{
    StringMarshaller name(key), text(value);
    return PrefsSetString(name.Get(), text.Get());
}

int32_t QualitySettings_GetQualityLevel()
{
    const QualitySettings* settings = GetQualitySettingsPtr();
    return settings != nullptr ? settings->GetCurrentIndex() : 0;
}

void QualitySettings_SetQualityLevel(int32_t level, bool applyExpensiveChanges)
{
    // Before the player's managers exist there is nothing to apply.
    if (QualitySettings* settings = GetQualitySettingsPtr())
        settings->SetQualityLevel(level, applyExpensiveChanges);
}

float QualitySettings_get_shadowDistance()
{
    const QualitySettings* settings = GetQualitySettingsPtr();
    return settings != nullptr ? settings->GetShadowDistance() : 0.0f;
}

void QualitySettings_set_shadowDistance(float distance)
{
    if (QualitySettings* settings = GetQualitySettingsPtr())
        settings->SetShadowDistance(distance);
}

int32_t Cursor_get_lockState()
{
    return GetScreenManager().GetCursorLockMode();
}

float Screen_get_dpi()
{
    return float(GetScreenManager().GetDPI());
}

int32_t Screen_GetScreenOrientation()
{
    return GetScreenManager().GetScreenOrientation();
}

void Screen_RequestOrientation(int32_t orientation)
{
    GetScreenManager().RequestOrientation(orientation);
}

int32_t Screen_get_height()
{
    return GetScreenManager().GetHeight();
}

int32_t Screen_get_sleepTimeout()
{
    return GetScreenManager().GetSleepTimeout();
}

int32_t Screen_get_width()
{
    return GetScreenManager().GetWidth();
}

void Screen_set_sleepTimeout(int32_t timeout)
{
    GetScreenManager().SetSleepTimeout(timeout);
}

void Screen_SetResolution(int32_t width, int32_t height, int32_t fullScreenMode, int32_t refreshRate)
{
    GetScreenManager().SetResolution(width, height, fullScreenMode, refreshRate);
}

void Screen_get_currentResolution_Injected(ScreenResolution* resolution)
{
    GetScreenManager().GetCurrentResolution(resolution->width, resolution->height, resolution->refreshRate);
}

void Screen_get_safeArea_Injected(float* rect)
{
    const std::array<float, 4> area = GetScreenManager().GetSafeArea();
    for (size_t i = 0; i < area.size(); ++i)
        rect[i] = area[i];
}

void Screen_SetOrientationEnabled(int32_t orientations, bool enabled)
{
    GetScreenManager().SetOrientationEnabled(orientations, enabled);
}
