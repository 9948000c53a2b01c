#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"

#include "Runtime/Camera/RenderManager.h"

#include "Classes/AppControllerHooks.h"
#include "PlatformDependent/iPhonePlayer/DeviceInfo.h"
#include "Runtime/Logging/LogAssert.h"
#include "platform/uikit/UIApplication.h"

namespace
{
bool IsPortrait(int o)
{
    return o == kPortrait || o == kPortraitUpsideDown;
}

bool IsLandscape(int o)
{
    return o == kLandscapeLeft || o == kLandscapeRight;
}
} // namespace

void ScreenManagerIPhone::FixRequestedAspect(int orientation)
{
    if (m_RequestedWidth < 1 || m_RequestedHeight < 1)
        return;
    if ((IsPortrait(orientation) && m_RequestedHeight < m_RequestedWidth) ||
        (IsLandscape(orientation) && m_RequestedWidth < m_RequestedHeight))
    {
        const int width = m_RequestedWidth;
        m_RequestedWidth = m_RequestedHeight;
        m_RequestedHeight = width;
    }
}

void ScreenManagerIPhone::SetResolution(int width, int height, int fullScreenMode, int refreshRate)
{
    ScreenManager::SetResolution(width, height, fullScreenMode, refreshRate);
    FixRequestedAspect(m_OrientationRequested ? m_RequestedOrientation : m_CurrentOrientation);
}

void ScreenManagerIPhone::RequestOrientation(int orientation)
{
    ScreenManager::RequestOrientation(orientation);
    m_AutoRotation = orientation == kAutoRotation;
    m_OrientationRequested = true;
    FixRequestedAspect(orientation);
}

void ScreenManagerIPhone::SetScreenOrientation(int orientation)
{
    (void)orientation;
    ConsolePrintf("DO NOT CALL ScreenManagerIPhone::SetScreenOrientation\n");
}

int ScreenManagerIPhone::GetSleepTimeout() const
{
    return UIApplicationIsIdleTimerDisabled() ? kSleepTimeoutNever : 15;
}

void ScreenManagerIPhone::SetSleepTimeout(int timeout)
{
    UIApplicationSetIdleTimerDisabled(timeout == kSleepTimeoutNever);
}

int ScreenManagerIPhone::UpdateScreenState(uint32_t viewWidth, uint32_t viewHeight, int orientation)
{
    m_ViewWidth = viewWidth;
    m_ViewHeight = viewHeight;
    m_CurrentOrientation = orientation;
    if (orientation == kScreenOrientationUnknown)
        return kScreenOrientationUnknown;
    // The view's shape wins over a reported orientation that contradicts it.
    if (viewHeight < viewWidth && IsPortrait(orientation))
        orientation = orientation == kPortrait ? kLandscapeLeft : kLandscapeRight;
    else if (viewWidth < viewHeight && IsLandscape(orientation))
        orientation = orientation == kLandscapeLeft ? kPortraitUpsideDown : kPortrait;
    m_CurrentOrientation = orientation;
    FixRequestedAspect(orientation);
    SetSize(m_RequestedWidth > 0 ? m_RequestedWidth : int(viewWidth),
            m_RequestedHeight > 0 ? m_RequestedHeight : int(viewHeight));
    return orientation;
}

void ScreenManagerIPhone::SetOrientationEnabled(int bits, bool enabled)
{
    ScreenManager::SetOrientationEnabled(bits, enabled);
    if (auto refresh = GetAppControllerHooks().forceAutorotatingControllerToRefreshEnabledOrientationsIfNeeded)
        refresh();
}

void ScreenManagerIPhone::GetCurrentResolution(int& width, int& height, int& refreshRate) const
{
    width = GetWidth();
    height = GetHeight();
    refreshRate = 60;
}

int ScreenManagerIPhone::GetDPI() const
{
    return ScreenDPI();
}

void ScreenManagerIPhone::SetScreenSize(int width, int height)
{
    SetSize(width, height);
    if (RenderManager* cameras = GetRenderManagerPtr())
        cameras->UpdateCameraAspects();
}
