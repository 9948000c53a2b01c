#pragma once

// Our stand-in for the platform's touch objects: one object follows one
// finger from its first event to its end, and the touch sets of an event
// hold shared references to them. The shell (and tests) fill in what the
// system would report.

#include <memory>
#include <vector>

class UIView;

struct CGPoint
{
    double x = 0;
    double y = 0;
};

enum UITouchPhase : int
{
    UITouchPhaseBegan = 0,
    UITouchPhaseMoved = 1,
    UITouchPhaseStationary = 2,
    UITouchPhaseEnded = 3,
    UITouchPhaseCancelled = 4,
};

enum UITouchType : int
{
    UITouchTypeDirect = 0,
    UITouchTypeIndirect = 1,
    UITouchTypeStylus = 2,
};

class UITouch
{
public:
    UIView* view = nullptr;
    UITouchPhase phase = UITouchPhaseBegan;
    UITouchType type = UITouchTypeDirect;
    double timestamp = 0; // seconds
    int tapCount = 0;
    double majorRadius = 0;
    double majorRadiusTolerance = 0;
    double force = 0;
    double maximumPossibleForce = 0;
    // In the touch's view, in points, y down.
    CGPoint location;
    CGPoint previousLocation;

    // Every view here sits at its window's origin: a location reads the same
    // in any view.
    CGPoint locationInView(const UIView*) const { return location; }
    CGPoint previousLocationInView(const UIView*) const { return previousLocation; }
};

typedef std::vector<std::shared_ptr<UITouch>> UITouchSet;
