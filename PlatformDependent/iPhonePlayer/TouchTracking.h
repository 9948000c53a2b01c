#pragma once
// Touches as the input manager and the scripting calls see them: the shell's
// touch events are tracked in 128 slots, and at the end of every frame the
// frame's touches are published as one list and their phases advance (a
// touch that begins and ends within one frame is published as began, then
// as ended a frame later). Also the platform layer's input start-up and
// shutdown, per-view touch policies, the device orientation and the touch
// capability queries. Main thread only.
#include <cstdint>

#include "Runtime/Math/Vector2f.h"
#include "platform/uikit/UITouch.h"

enum TouchPhase : int32_t
{
    kTouchBegan = 0,
    kTouchMoved = 1,
    kTouchStationary = 2,
    kTouchEnded = 3,
    kTouchCanceled = 4,
};

enum TouchType : int32_t
{
    kTouchDirect = 0,
    kTouchIndirect = 1,
    kTouchStylus = 2,
};

struct Touch
{
    int32_t fingerId = 0;
    Vector2f position{0, 0}; // pixels, origin bottom-left
    Vector2f rawPosition{0, 0};
    Vector2f deltaPosition{0, 0};
    float deltaTime = 0;
    int32_t tapCount = 0;
    int32_t phase = kTouchBegan;
    int32_t type = kTouchDirect;
    float pressure = 1;
    float maximumPossiblePressure = 1;
    float radius = 0;
    float radiusVariance = 0;
    float altitudeAngle = 0;
    float azimuthAngle = 0;
};
static_assert(sizeof(Touch) == 68, "the scripting Touch value is 68 bytes");

constexpr int kMaxTouchCount = 128;

// The event's changed touches and all of its touches (the shell's four
// touch entry points).
void ProcessTouchEvents(const UITouchSet& changed, const UITouchSet& all);
// After each frame: publishes the frame's touches and advances their phases.
void EndTouchFrame();
// Every slot canceled and free; nothing published.
void ResetTouches();

int GetTouchCount();
// False (the output untouched) for an index outside the published list.
bool GetTouch(int index, Touch& touch);
// Published touches that are down: neither ended nor canceled, and not indirect.
int CountActiveDirectTouches();

// 1: measured in the rendering view; 0: ignored; else the view's own handling.
void SetViewTouchPolicy(UIView* view, int policy);

// Graphics initialisation: legacy tracking unless the player settings turn
// the old input manager off.
void InputInitialize();
void InputShutdown();
void InputPause();
bool IsLegacyTouchTrackingOn();

// Starts the orientation notifications when they are off.
int GetDeviceOrientation();
void StopDeviceOrientationNotifications();

bool IsForceTouchAvailable();
bool IsStylusTouchSupported();
bool IsTouchPressureSupported();
bool IsMultiTouchEnabled();
bool IsMousePresent();

// Tests of the touch readers: replaces the published list (at most
// kMaxTouchCount are kept).
void SetPublishedTouches(const Touch* touches, int count);
