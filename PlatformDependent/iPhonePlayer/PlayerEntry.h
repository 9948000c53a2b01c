#pragma once
// The entry points through which the application shell runs the engine:
// start without and with graphics, the first scene, one frame and the input
// feed before it, pause and resume with their script messages, focus, low
// memory and shutdown; the engine's cache of connected displays; and the
// small services the shell's views and controllers read. Main thread only.
#include <cstdint>

#include "platform/uikit/UITouch.h"

struct RenderSurfaceBase;

// Each ends the process with status 1 after printing "   <message>" when a
// stage fails.
void PlayerEntryInitWithoutGraphics(const char* bundlePath);
void PlayerEntryInitGraphics();
void PlayerEntryLoadFirstScene();

void PlayerEntryFrame();
// `batchMode` is stored as the engine's batch-mode switch (the shell passes false).
void PlayerFrameStep(bool batchMode);
void PlayerEntryAfterFrame();

void BrumePause(bool pause);
bool PlayerEntryIsPaused();
void PlayerEntryWillPause();
void PlayerEntryWillResume();
void PlayerEntrySetFocus(bool focused);
void PlayerEntryLowMemory();
// Runs once; later calls do nothing.
void PlayerEntryShutdown();
// The engine was shut down: the shell's callbacks no longer reach it.
bool PlayerEntryIsShutDown();
// Shows the keyboard and sends the shell's notices when asked.
void PlayerEntryProcessDeferredRequests();

// The rendering interfaces the build lists (at most 3, in the shell's
// numbering: 4 Metal, 3 OpenGL ES 3, 2 OpenGL ES 2); returns the count.
int RenderingAPIList(int32_t out[3]);
// The scripts' target frame rate when 1 or more, else 30 (no VR device here).
int TargetFrameRate();
int BackgroundBehaviour();

// The size scripts asked for when both values are above 0, else the screen's.
void RenderingResolution(int* width, int* height);
// Stores the screen's size and orientation (1-4); an orientation that
// contradicts the aspect is replaced (portrait wider than high becomes
// landscape, landscape higher than wide becomes portrait). Returns the stored one.
int ReportScreenSizeAndOrientation(int width, int height, int orientation);

// The safe area in pixels (origin bottom-left), as the rendering view reports it.
void SetSafeArea(float x, float y, float width, float height);
// The orientation scripts asked for (5: auto rotation), else the screen's.
int RequestedOrientation();
bool OrientationRequestPending();
void ClearOrientationRequest();
// Scripts asked for auto rotation.
bool ShouldAutorotate();
// Orientation 1-4 among those auto rotation may turn to.
bool IsOrientationEnabled(int orientation);
// The scale that brings a screen of `screenDPI` down to the player settings'
// target pixel density (scaled by the quality level's DPI factor) when the
// settings ask for fixed-DPI scaling and the screen is denser; else -1.
float TargetDPIScale(float screenDPI, float nativeScale);
float TargetDPIScaleFor(int resolutionScalingMode, int targetPixelDensity, float dpiFactor, float screenDPI,
                        float nativeScale);

// After the main display's surface was made again: the device renders into
// its engine colour and depth surfaces as the back buffer (a threaded device
// hands the real one over meanwhile), and the screen takes their size.
void AfterMainSurfaceRecreated(RenderSurfaceBase* color, RenderSurfaceBase* depth);

// The rendering view's touch events: the changed touches and the event's
// all-touches set go to touch tracking.
void PlayerEntryTouchesBegan(const UITouchSet& touches, const UITouchSet& allTouches);
void PlayerEntryTouchesMoved(const UITouchSet& touches, const UITouchSet& allTouches);
void PlayerEntryTouchesEnded(const UITouchSet& touches, const UITouchSet& allTouches);
void PlayerEntryTouchesCancelled(const UITouchSet& touches, const UITouchSet& allTouches);
// 1: touches measured in the rendering view; 0: ignored; else the view's own.
void SetViewTouchProcessing(UIView* view, int mode);

// Joystick glue: axis values and button states go to the input manager.
void ReportJoystickAxis(int joystick, int axis, float value);
void ReportJoystickButton(int keyCode, bool pressed);
// 0 for an unknown name.
int KeyCodeFromName(const char* name);
// Motion samples: nothing in the engine reads them, so they are dropped.
void SetGyroRotationRate(int index, float x, float y, float z);
void SetGyroRotationRateUnbiased(int index, float x, float y, float z);
void SetGravity(int index, float x, float y, float z);
void SetUserAcceleration(int index, float x, float y, float z);
void SetAttitude(int index, float x, float y, float z, float w);
void ReportAcceleration(float x, float y, float z, double timestamp);
// The motion manager exists and reports a gyroscope (never on this machine).
bool IsGyroAvailable();
bool AnimatedAutorotation();
int AccelerometerFrequency();
// Only the main display (index 0) is ever active.
bool IsDisplayIndexActive(int index);

// Display-list cache: at most 8 displays, each kept in its slot.
const int kMaxCachedDisplays = 8;
void UpdateDisplayListCache(void* const* displays, int count);
void ClearDisplayResolutionCache(void* display);
// Null for an index outside the list or a free slot.
void* DisplaySlot(int index);
int CachedDisplayCount();
void PlayerEntrySendDisplayListToScripts();

// How a failed stage ends the process (tests catch it); null restores exit.
void SetPlayerEntryExitHandler(void (*handler)(int status));
// Back to the state before launch (tests).
void ResetPlayerEntryState();
