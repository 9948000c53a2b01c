#pragma once
// Seam until the splash screen lands: the player never shows one, so the
// first scene loads synchronously and frames run the player loop at once.

inline bool SplashScreenIsEnabled()
{
    return false;
}
inline void SplashScreenBegin() {}
inline bool SplashScreenIsFadingOut()
{
    return false;
}
inline void SplashScreenBeginFadeOut() {}
inline void SplashScreenPauseTiming(bool) {}
inline bool SplashScreenIsFinished()
{
    return true;
}
inline void SplashScreenDraw() {}
