#pragma once
// The screen as the engine sees it: size in pixels, requested resolution,
// orientation and the orientations auto-rotation may use, and the sleep
// timeout. The platform installs its own manager (SetScreenManager); the
// input manager reads the height (GUI positions count y from the bottom).

#include <array>
#include <cstdint>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class LowerResBlitTexture;
class PlayerSettings;

struct ScreenResolution
{
    int32_t width = 0;
    int32_t height = 0;
    int32_t refreshRate = 0;
};

enum ScreenOrientation : int
{
    kScreenOrientationUnknown = 0,
    kPortrait = 1,
    kPortraitUpsideDown = 2,
    kLandscapeLeft = 3,
    kLandscapeRight = 4,
    kAutoRotation = 5,
};

// The orientations auto-rotation may use, as a bit set: orientation o (1-4)
// is bit 1 << (o - 1).
enum EnabledOrientation : int
{
    kAutorotateToPortrait = 0x1,
    kAutorotateToPortraitUpsideDown = 0x2,
    kAutorotateToLandscapeLeft = 0x4,
    kAutorotateToLandscapeRight = 0x8,
};

// The bit of an orientation 1-4; 0 for any other value.
constexpr int EnabledOrientationBit(int orientation)
{
    return orientation >= kPortrait && orientation <= kLandscapeRight ? 1 << (orientation - 1) : 0;
}

// Sleep timeout that means "never sleep".
constexpr int kSleepTimeoutNever = -1;

class ScreenManager
{
public:
    virtual ~ScreenManager() = default;

    virtual int GetWidth() const { return m_Width; }
    virtual int GetHeight() const { return m_Height; }
    // The platform's screen size (and the tests').
    void SetSize(int width, int height)
    {
        m_Width = width;
        m_Height = height;
    }

    // Asks for a resolution. The four values wait for ApplyPendingResolution
    // (-1: keep the current one); the size asked for is also kept as the
    // requested size (0 or less in either axis asks for none).
    virtual void SetResolution(int width, int height, int fullScreenMode = -1, int refreshRate = -1);
    int GetRequestedWidth() const { return m_RequestedWidth; }
    int GetRequestedHeight() const { return m_RequestedHeight; }
    // The request not yet applied: width, height, full-screen mode, refresh
    // rate, each -1 when not asked for.
    void GetPendingResolution(int values[4]) const;
    // False with nothing pending; else applies the request with every -1
    // taken from the current state and clears it.
    bool ApplyPendingResolution();
    // Asks again for the pending values, the current state standing in for
    // the ones not asked for.
    void RequestCurrentResolution();
    virtual bool SetResolutionImmediate(int, int, int, int) { return false; }

    virtual void GetCurrentResolution(int& width, int& height, int& refreshRate) const
    {
        width = GetWidth();
        height = GetHeight();
        refreshRate = 0;
    }
    ScreenResolution GetDesktopResolution() const
    {
        ScreenResolution r;
        GetCurrentResolution(r.width, r.height, r.refreshRate);
        return r;
    }
    // The full-screen modes the platform offers; none here.
    virtual void GetResolutions(std::vector<ScreenResolution>& out) const { out.clear(); }
    virtual int GetDPI() const { return 0; }
    int GetFullScreenMode() const { return m_FullScreenMode; }
    // Display 0 is this screen; other displays by their rendering size in
    // the display list (empty when there is no such display).
    RectInt GetScreenRect(int display) const;

    virtual void RequestOrientation(int orientation) { m_RequestedOrientation = orientation; }
    int GetRequestedOrientation() const { return m_RequestedOrientation; }
    // The orientation in effect (portrait until told otherwise).
    virtual int GetScreenOrientation() const { return m_CurrentOrientation; }
    virtual void SetScreenOrientation(int orientation) { m_CurrentOrientation = orientation; }
    // Sets or clears EnabledOrientation bits; none are set at first (the
    // player start takes them from the player settings).
    virtual void SetOrientationEnabled(int bits, bool enabled)
    {
        m_AllowedOrientations = enabled ? (m_AllowedOrientations | bits) : (m_AllowedOrientations & ~bits);
    }
    int GetAllowedOrientations() const { return m_AllowedOrientations; }
    // At player start: the settings' four auto-rotation permissions, then
    // the default orientation (0-3 portrait, upside down, landscape right,
    // landscape left; 4 auto-rotation; others ask for nothing).
    void InitOrientationsFromPlayerSettings(const PlayerSettings& settings);
    void ApplyDefaultOrientation(int defaultOrientation);
    // Whether auto-rotation may turn to orientation 1-4.
    bool IsOrientationEnabled(int orientation) const
    {
        return (m_AllowedOrientations & EnabledOrientationBit(orientation)) != 0;
    }

    // The area free of notches and rounded corners, in pixels from the
    // bottom-left corner: x, y, width, height.
    void SetSafeArea(float x, float y, float width, float height)
    {
        m_SafeArea[0] = x;
        m_SafeArea[1] = y;
        m_SafeArea[2] = width;
        m_SafeArea[3] = height;
        m_SafeAreaSet = true;
    }
    // The whole screen until the platform reports an area.
    std::array<float, 4> GetSafeArea() const
    {
        if (!m_SafeAreaSet)
            return {0.0f, 0.0f, float(GetWidth()), float(GetHeight())};
        return {m_SafeArea[0], m_SafeArea[1], m_SafeArea[2], m_SafeArea[3]};
    }

    // Made on first use (hide flags 61) and kept while the object lives.
    LowerResBlitTexture* GetLowerResBlitTexture();

    virtual int GetSleepTimeout() const { return m_SleepTimeout; }
    virtual void SetSleepTimeout(int timeout) { m_SleepTimeout = timeout; }

    // The surface (anti-aliasing, vertical sync) is made again when the
    // quality level changes them; the platform's manager does the work.
    virtual void ApplySurfaceSettings() {}
    // Per-frame calls of the player loop: the mouse against the window, and
    // a pending resolution or orientation change.
    virtual void ProcessMouseInWindow() {}
    virtual void UpdateResolution() { ApplyPendingResolution(); }

    // While any suppression bit is set the effective lock mode is none.
    enum CursorLockSuppression : unsigned
    {
        // Paused with the screen stopped, and quitting.
        kCursorLockSuppressedPaused = 0x1,
        kCursorLockSuppressedUnfocused = 0x4,
    };
    void SetCursorLockSuppressed(unsigned bits, bool suppressed)
    {
        m_CursorLockSuppression = suppressed ? (m_CursorLockSuppression | bits) : (m_CursorLockSuppression & ~bits);
        UpdateEffectiveCursorLock();
    }
    unsigned GetCursorLockSuppression() const { return m_CursorLockSuppression; }
    // Stores the mode scripts asked for (0 none, 1 locked, 2 confined); unless
    // the platform takes the request, the mode in force follows it.
    void SetCursorLockMode(int mode);
    int GetCursorLockMode() const { return m_RequestedCursorLockMode; }
    int GetEffectiveCursorLockMode() const { return m_EffectiveCursorLockMode; }
    void SetRequestedCursorVisibility(bool visible) { m_RequestedCursorVisible = visible; }
    bool GetRequestedCursorVisibility() const { return m_RequestedCursorVisible; }

    virtual bool GetShowCursor() const { return true; }
    virtual void SetShowCursor(bool) {}
    virtual bool GetCursorInsideWindow() const { return m_CursorInsideWindow; }
    // Re-applies the cursor's visibility (hidden while locked).
    virtual void SetCursorInsideWindow(bool inside);
    // The mouse position against the screen, each frame.
    void UpdateCursorInsideWindow(float x, float y);

protected:
    // True when the platform handled the lock request itself.
    virtual bool HandleCursorLockRequest(int) { return false; }
    virtual void ApplyCursorLock(int) {}

public:

protected:
    int m_RequestedWidth = 0;
    int m_RequestedHeight = 0;
    int m_RequestedOrientation = kScreenOrientationUnknown;
    int m_CurrentOrientation = kPortrait;

private:
    void UpdateEffectiveCursorLock();
    void FillPending(int values[4]) const;

    int m_Width = 0;
    int m_Height = 0;
    int m_AllowedOrientations = 0;
    float m_SafeArea[4] = {};
    bool m_SafeAreaSet = false;
    int m_SleepTimeout = kSleepTimeoutNever;
    int m_LowerResBlitTexture = 0; // instance id
    unsigned m_CursorLockSuppression = 0;
    int m_RequestedCursorLockMode = 0;
    int m_EffectiveCursorLockMode = 0;
    int m_FullScreenMode = -1;
    int m_Pending[4] = {-1, -1, -1, -1};
    bool m_RequestedCursorVisible = true;
    bool m_CursorInsideWindow = false;
};

// The process-wide instance: the platform's once installed, else a plain one.
ScreenManager& GetScreenManager();
// Installs the platform's manager (borrowed); null goes back to the plain one.
void SetScreenManager(ScreenManager* manager);
