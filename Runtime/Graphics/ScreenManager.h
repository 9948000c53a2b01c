#pragma once
// The screen as the engine sees it: size in pixels, requested resolution,
// orientation and the orientations auto-rotation may use, and the sleep
// timeout. The platform installs its own manager (SetScreenManager); the
// input manager reads the height (GUI positions count y from the bottom).

class LowerResBlitTexture;

enum ScreenOrientation : int
{
    kScreenOrientationUnknown = 0,
    kPortrait = 1,
    kPortraitUpsideDown = 2,
    kLandscapeLeft = 3,
    kLandscapeRight = 4,
    kAutoRotation = 5,
};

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

    // Asks for a resolution; 0 in either axis asks for none.
    virtual void SetResolution(int width, int height)
    {
        m_RequestedWidth = width;
        m_RequestedHeight = height;
    }
    int GetRequestedWidth() const { return m_RequestedWidth; }
    int GetRequestedHeight() const { return m_RequestedHeight; }

    virtual void RequestOrientation(int orientation) { m_RequestedOrientation = orientation; }
    int GetRequestedOrientation() const { return m_RequestedOrientation; }
    virtual int GetScreenOrientation() const { return m_RequestedOrientation; }
    virtual void SetScreenOrientation(int orientation) { m_RequestedOrientation = orientation; }
    // Orientations 1 to 4 auto-rotation may turn to; all enabled at first.
    virtual void SetOrientationEnabled(int orientation, bool enabled)
    {
        if (orientation < kPortrait || orientation > kLandscapeRight)
            return;
        const unsigned bit = 1u << orientation;
        m_EnabledOrientations = enabled ? (m_EnabledOrientations | bit) : (m_EnabledOrientations & ~bit);
    }
    bool IsOrientationEnabled(int orientation) const
    {
        return orientation >= kPortrait && orientation <= kLandscapeRight && (m_EnabledOrientations >> orientation) & 1u;
    }

    // The area free of notches and rounded corners, in pixels from the
    // bottom-left corner: x, y, width, height.
    void SetSafeArea(float x, float y, float width, float height)
    {
        m_SafeArea[0] = x;
        m_SafeArea[1] = y;
        m_SafeArea[2] = width;
        m_SafeArea[3] = height;
    }
    const float* GetSafeArea() const { return m_SafeArea; }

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
    virtual void UpdateResolution() {}

    // While any suppression bit is set the effective lock mode is none.
    enum CursorLockSuppression : unsigned
    {
        kCursorLockSuppressedPaused = 1u << 1,
        kCursorLockSuppressedUnfocused = 1u << 4,
    };
    void SetCursorLockSuppressed(unsigned bits, bool suppressed)
    {
        m_CursorLockSuppression = suppressed ? (m_CursorLockSuppression | bits) : (m_CursorLockSuppression & ~bits);
    }
    unsigned GetCursorLockSuppression() const { return m_CursorLockSuppression; }
    void SetRequestedCursorLockMode(int mode) { m_RequestedCursorLockMode = mode; }
    int GetCursorLockMode() const { return m_CursorLockSuppression != 0 ? 0 : m_RequestedCursorLockMode; }
    void SetRequestedCursorVisibility(bool visible) { m_RequestedCursorVisible = visible; }
    bool GetRequestedCursorVisibility() const { return m_RequestedCursorVisible; }

protected:
    int m_RequestedWidth = 0;
    int m_RequestedHeight = 0;
    int m_RequestedOrientation = kScreenOrientationUnknown;

private:
    int m_Width = 0;
    int m_Height = 0;
    unsigned m_EnabledOrientations = 0x1E;
    float m_SafeArea[4] = {};
    int m_SleepTimeout = kSleepTimeoutNever;
    int m_LowerResBlitTexture = 0; // instance id
    unsigned m_CursorLockSuppression = 0;
    int m_RequestedCursorLockMode = 0;
    bool m_RequestedCursorVisible = true;
};

// The process-wide instance: the platform's once installed, else a plain one.
ScreenManager& GetScreenManager();
// Installs the platform's manager (borrowed); null goes back to the plain one.
void SetScreenManager(ScreenManager* manager);
