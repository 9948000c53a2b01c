#include "Runtime/Graphics/ScreenManager.h"

#include "PlatformDependent/iPhonePlayer/DisplayManager.h"
#include "Runtime/Graphics/LowerResBlitTexture.h"
#include "Runtime/Misc/PlayerSettings.h"

namespace
{
ScreenManager* g_Installed = nullptr;
}

ScreenManager& GetScreenManager()
{
    static ScreenManager s_Manager;
    return g_Installed != nullptr ? *g_Installed : s_Manager;
}

void SetScreenManager(ScreenManager* manager)
{
    g_Installed = manager;
}

LowerResBlitTexture* ScreenManager::GetLowerResBlitTexture()
{
    // By instance id: the object model may destroy it at shutdown.
    if (Object* o = Object::FindObjectByInstanceId(m_LowerResBlitTexture))
        return static_cast<LowerResBlitTexture*>(o);
    LowerResBlitTexture* texture = static_cast<LowerResBlitTexture*>(Object::Produce(
        TypeOf<LowerResBlitTexture>(), TypeOf<LowerResBlitTexture>(), 0, kMemBaseObject, kCreateObjectDefault));
    texture->ResetToDefaults();
    texture->AfterLoad(kAfterLoadCreated);
    texture->SetHideFlags(61);
    m_LowerResBlitTexture = texture->GetInstanceID();
    return texture;
}

void ScreenManager::SetCursorLockMode(int mode)
{
    m_RequestedCursorLockMode = mode;
    UpdateEffectiveCursorLock();
}

void ScreenManager::UpdateEffectiveCursorLock()
{
    if (HandleCursorLockRequest(m_RequestedCursorLockMode))
        return;
    const int effective = m_CursorLockSuppression != 0 ? 0 : m_RequestedCursorLockMode;
    if (effective == m_EffectiveCursorLockMode)
        return;
    m_EffectiveCursorLockMode = effective;
    ApplyCursorLock(effective);
}

void ScreenManager::SetCursorInsideWindow(bool inside)
{
    m_CursorInsideWindow = inside;
    // Showing or hiding here is not a script's request.
    const bool visible = m_RequestedCursorVisible;
    SetShowCursor(GetShowCursor() && m_RequestedCursorLockMode != 1);
    m_RequestedCursorVisible = visible;
}

void ScreenManager::UpdateCursorInsideWindow(float x, float y)
{
    SetCursorInsideWindow(x >= 0.0f && y >= 0.0f && x < float(GetWidth()) && y < float(GetHeight()));
}

RectInt ScreenManager::GetScreenRect(int display) const
{
    if (display == 0)
        return RectInt{0, 0, GetWidth(), GetHeight()};
    UIScreen* screens[8] = {};
    const int count = GetDisplayListCache(screens, 8);
    if (display < 0 || display >= count || screens[display] == nullptr)
        return RectInt{};
    int width = 0, height = 0;
    BrumeDisplayManager_DisplayRenderingResolution(screens[display], &width, &height);
    return RectInt{0, 0, width, height};
}

void ScreenManager::SetResolution(int width, int height, int fullScreenMode, int refreshRate)
{
    m_Pending[0] = width;
    m_Pending[1] = height;
    m_Pending[2] = fullScreenMode;
    m_Pending[3] = refreshRate;
    m_RequestedWidth = width;
    m_RequestedHeight = height;
}

void ScreenManager::GetPendingResolution(int values[4]) const
{
    for (int i = 0; i < 4; ++i)
        values[i] = m_Pending[i];
}

void ScreenManager::FillPending(int values[4]) const
{
    int width = 0, height = 0, refreshRate = 0;
    GetCurrentResolution(width, height, refreshRate);
    const int current[4] = {GetWidth(), GetHeight(), GetFullScreenMode(), refreshRate};
    for (int i = 0; i < 4; ++i)
        values[i] = m_Pending[i] != -1 ? m_Pending[i] : current[i];
}

bool ScreenManager::ApplyPendingResolution()
{
    if (m_Pending[0] == -1 && m_Pending[1] == -1 && m_Pending[2] == -1 && m_Pending[3] == -1)
        return false;
    int values[4];
    FillPending(values);
    SetResolutionImmediate(values[0], values[1], values[2], values[3]);
    for (int& value : m_Pending)
        value = -1;
    return true;
}

void ScreenManager::RequestCurrentResolution()
{
    int values[4];
    FillPending(values);
    SetResolution(values[0], values[1], values[2], values[3]);
}

void ScreenManager::InitOrientationsFromPlayerSettings(const PlayerSettings& settings)
{
    // The permissions' order: portrait, upside down, landscape right, left.
    static const int kBits[] = {kAutorotateToPortrait, kAutorotateToPortraitUpsideDown, kAutorotateToLandscapeRight,
                                kAutorotateToLandscapeLeft};
    for (int permission = 0; permission < 4; ++permission)
        SetOrientationEnabled(kBits[permission], settings.IsOrientationAllowed(permission));
}

void ScreenManager::ApplyDefaultOrientation(int defaultOrientation)
{
    static const int kRequested[] = {kPortrait, kPortraitUpsideDown, kLandscapeRight, kLandscapeLeft, kAutoRotation};
    if (defaultOrientation >= 0 && defaultOrientation <= 4)
        RequestOrientation(kRequested[defaultOrientation]);
}
