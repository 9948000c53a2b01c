#pragma once
// The screen settings the game sets itself (the engine's screen manager):
// sleep time-out, the orientations auto-rotation may use and the requested
// orientation. Orientation values are the engine's (1 portrait, 2 upside
// down, 3 landscape left, 4 landscape right, 5 auto-rotation).
namespace game
{
struct GameScreen
{
    // -1: never sleep.
    static void SetSleepTimeout(int timeout);
    static void SetOrientationEnabled(int orientation, bool enabled);
    static void RequestOrientation(int orientation);
};
} // namespace game
