#pragma once
// What the engine's platform layer asks of the application controller. The
// controller sets the hooks it answers; an unset hook does nothing.

struct AppControllerHooks
{
    // Makes the root view controller read the enabled orientations again.
    void (*forceAutorotatingControllerToRefreshEnabledOrientationsIfNeeded)() = nullptr;
    // The static scripting callback the shell designates for deferred calls.
    void (*scriptCallback)() = nullptr;
    // Notices that the home-indicator and system-gesture settings changed.
    void (*notifyHideHomeButtonChange)() = nullptr;
    void (*notifyDeferSystemGesturesChange)() = nullptr;
    // Retimes the display link after the target frame rate changed.
    void (*targetFrameRateChanged)() = nullptr;
    // After the engine shut down for a quit request: the quit handler or the
    // process end; for a stop request: the display link goes.
    void (*quit)() = nullptr;
    void (*destroyDisplayLink)() = nullptr;
};

inline AppControllerHooks& GetAppControllerHooks()
{
    static AppControllerHooks s_Hooks;
    return s_Hooks;
}
