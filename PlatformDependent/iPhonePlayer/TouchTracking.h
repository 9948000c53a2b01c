#pragma once
// The touches of the current frame as the input manager and the scripting
// calls read them. Seam until touch tracking lands: the published list is
// whatever SetPublishedTouches stored (the tests fill it); tracking UIKit
// events into it comes with the application shell.
#include <cstdint>

#include "Runtime/Math/Vector2f.h"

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

int GetTouchCount();
// False for an index outside the published list.
bool GetTouch(int index, Touch& touch);
// Touches that are down: neither ended nor canceled, and not indirect.
int GetActiveTouchCount();

// Replaces the published list (at most kMaxTouchCount are kept).
void SetPublishedTouches(const Touch* touches, int count);
