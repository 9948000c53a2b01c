#pragma once
// The small value records of the current pitch and play that the match
// situation embeds and the play input holds: the pitch record, the batted
// ball, the low-pitch bounce, and the swing, pitch and mark parts of the play
// input. Data only; the match engine fills and reads them.
#include <cstdint>
#include <string>

#include "scripting-api/Core/Vectors.h"

namespace game
{
// One pitch, written whole when it is thrown.
struct PitchRecord
{
    // Both points start at the strike zone's centre; intent 5 is undecided
    // and command grade 3 the middle grade.
    explicit PitchRecord(const BrumeEngine::Vector3& zoneCentre = BrumeEngine::Vector3())
        : Target(zoneCentre.x, zoneCentre.y), Aim(zoneCentre.x, zoneCentre.y)
    {
    }

    int32_t PitchType = 0;
    BrumeEngine::Vector2 Target;  // after the command grade's change
    BrumeEngine::Vector2 Aim;     // corrected for the pitch's break
    BrumeEngine::Vector2 Arrival; // set once the ball arrives
    int32_t Intent = 5;
    int32_t CommandGrade = 3;
    float SpeedDraw = 0.0f;
    float FlightTime = 0.0f; // seconds from release to the plate
    float Quality = 0.0f;

    // Type, target, aim, intent, grade, speed draw, flight time, quality.
    std::string ToString() const;
};

struct BattedBallRecord
{
    bool Hit = false;   // the bat met the ball and a flight follows
    bool Curve = false; // the flight uses the curve values
    BrumeEngine::Vector3 ContactPoint;
    float Elevation = 0.0f; // degrees
    float Yaw = 0.0f;       // degrees, 0 towards centre field
    float ExitSpeed = 0.0f; // km/h
    float CurveAngle = 0.0f;
    float CurveStartFraction = 0.0f;

    void Reset() { *this = BattedBallRecord(); }
    std::string ToString() const;
};

// The situation's phase record.
struct LowPitchBounceRecord
{
    int32_t Present = 0;
    float Values[3] = {0.0f, 0.0f, 0.0f};
    BrumeEngine::Vector3 Location;

    void Reset() { *this = LowPitchBounceRecord(); }
    std::string ToString() const;
};

class SwingInput
{
public:
    void Reset() { *this = SwingInput(); }

    bool SwingFlagA = false;
    BrumeEngine::Vector3 AimPoint = BrumeEngine::Vector3::get_forward();
    float SwingValueA = 0.0f;
    float SwingValueB = 0.0f;
    float SwingValueC = 0.0f;
    bool IsSwing = false;
    bool SwingFlagB = false;
};

class PitchInput
{
public:
    void Reset() { *this = PitchInput(); }

    int32_t InputKind = 5;
    int32_t PitchKind = 0;
    BrumeEngine::Vector3 PitchTarget;
    bool PitchFlagC = false;
    bool IsPitchSet = false;
    bool PitchFlagA = false;
    bool PitchFlagB = false;
};

class PlayMarks
{
public:
    void Reset() { *this = PlayMarks(); }

    int16_t MarkA = 0;
    int8_t MarkB = 0;
    int32_t MarkC = 0;
};
} // namespace game
