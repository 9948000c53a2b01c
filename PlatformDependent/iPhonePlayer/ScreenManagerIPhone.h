#pragma once
// The screen manager of this platform: the shell reports the rendering
// view's size and orientation; the engine sees the requested resolution
// (turned to match the orientation) or the view's size.
#include <cstdint>

#include "Runtime/Graphics/ScreenManager.h"

class ScreenManagerIPhone : public ScreenManager
{
public:
    // Unknown until the shell reports the view.
    ScreenManagerIPhone() { m_CurrentOrientation = kScreenOrientationUnknown; }
    void SetResolution(int width, int height, int fullScreenMode = -1, int refreshRate = -1) override;
    // The surface follows the requested size when the shell next lays out.
    bool SetResolutionImmediate(int, int, int, int) override { return true; }
    void RequestOrientation(int orientation) override;
    int GetScreenOrientation() const override { return m_CurrentOrientation; }
    // Refused: orientation changes go through RequestOrientation.
    void SetScreenOrientation(int orientation) override;
    // 15 while the system idle timer runs, never otherwise.
    int GetSleepTimeout() const override;
    void SetSleepTimeout(int timeout) override;
    // Also makes the shell's root controller read the enabled set again.
    void SetOrientationEnabled(int bits, bool enabled) override;
    // Screen size and a refresh rate of 60.
    void GetCurrentResolution(int& width, int& height, int& refreshRate) const override;
    int GetDPI() const override;

    // ---- the shell's side
    // On each layout change of the rendering view; the orientation in effect.
    int UpdateScreenState(uint32_t viewWidth, uint32_t viewHeight, int orientation);
    // After the rendering surface was made again; cameras follow the new aspect.
    void SetScreenSize(int width, int height);
    int GetOrientationForShell() const { return m_OrientationRequested ? m_RequestedOrientation : m_CurrentOrientation; }
    bool IsAutoRotation() const { return m_AutoRotation; }
    // A script request the shell has not yet acted on; clearing forgets it
    // (auto rotation, once asked for, stays on).
    bool IsOrientationRequestPending() const { return m_OrientationRequested; }
    void ClearOrientationRequest()
    {
        m_OrientationRequested = false;
        m_RequestedOrientation = kScreenOrientationUnknown;
    }

private:
    void FixRequestedAspect(int orientation);

    uint32_t m_ViewWidth = 0;
    uint32_t m_ViewHeight = 0;
    bool m_AutoRotation = false;
    bool m_OrientationRequested = false;
};
