#pragma once
// The player's answers to the platform's lifecycle events (pause, focus,
// memory warnings, quit) and its frame rendering: every camera of every
// display into the back buffer, the presentation of a rendered frame and the
// target frame rate. Main thread only.
#include <cstdint>

enum PlayerPauseState : int32_t
{
    kPlayerRunning = 0,
    kPlayerPaused = 1,            // asked by the XR device
    kPlayerPausedScreenStopped = 2, // the shell's pause and the player cleanup
};

// A stopped screen (2) is never demoted to a plain pause (1); nothing
// changes before the build settings are loaded.
void SetPlayerPause(int32_t state, bool notify);
int32_t GetPlayerPause();
void SetPlayerFocus(bool focused);
bool GetPlayerFocus();
void PlayerLowMemory();
// True when the quit goes ahead (also before the player settings load);
// false when a script refused it and `force` is off.
bool PlayerQuit(bool force);

void PlayerRenderFrame(bool present);
void PlayerPresentFrame();
// `presentsAfterDraw`: the device's answer.
void PresentAfterDrawIfDue(bool presentsAfterDraw);
void RenderDisplayGUI(int displayIndex);
// A rendered frame waits for its presentation.
bool IsPlayerFrameRendered();

// -1: the platform's default. A change reaches the application controller
// (its targetFrameRateChanged hook).
void SetTargetFrameRate(int32_t framesPerSecond);
int32_t GetTargetFrameRate();

// Exposed by address for the Metal device; nothing here writes it.
struct PlayerSurfaceParameters
{
    uint8_t bytes[64];
};
PlayerSurfaceParameters& GetPlayerSurfaceParameters();

// Back to the start state (running, unfocused, a frame waiting, presentation
// after drawing due, platform frame rate).
void ResetPlayerPauseState();
