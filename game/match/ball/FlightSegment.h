#pragma once
// The two pieces of a ball path: a flight arc (launched with a speed, an
// elevation and a heading, flying until it lands at height 0.02 or meets a
// stadium collider, and working out how the ball leaves that point) and a
// roll (constant deceleration along the ground until it stops or meets a
// wall). Local times count from the segment's launch, path times from the
// path's. The path fills the inputs and chains the segments.
#include <cstdint>
#include <vector>

#include "scripting-api/Core/Quaternion.h"
#include "scripting-api/Core/Vectors.h"

namespace BrumeEngine
{
class GameObject;
}

namespace game
{
class FieldSurface;

// The outcome of a collision sweep of an arc.
struct SweepHit
{
    float time = -1.0f;
    BrumeEngine::Vector3 point;
    BrumeEngine::Vector3 normal;
    BrumeEngine::Vector3 travel;
    FieldSurface* surface = nullptr;
    BrumeEngine::GameObject* hitObject = nullptr;
};

class FlightSegment;

// The coarse pass an arc's sweeps over one time span share: the ends of the
// span's 20 segments and which segments meet anything on the union of the
// sweeps' layers. A sweep on some of those layers over the same span casts
// only the segments that met something: the others meet nothing on its
// layers either.
struct CoarseSweep
{
    void Run(const FlightSegment& arc, int32_t layers, float span);
    bool Covers(int32_t layers, float span) const;
    bool Met(int32_t segment) const { return (met & (1u << (segment - 1))) != 0; }

    int32_t mask = 0;
    float limit = 0.0f;
    uint32_t met = 0; // bit k - 1 for segment k
    BrumeEngine::Vector3 points[21];
};

class FlightSegment
{
public:
    using Vector3 = BrumeEngine::Vector3;
    using Quaternion = BrumeEngine::Quaternion;

    void Reset();
    // inMomentum false: x is in km/h. False for a degenerate or non-positive
    // arc; an arc without landing is inactive and returns true.
    bool Launch(bool inMomentum, bool isThrow, int32_t index, float x);

    Vector3 LocalPointAt(float t) const;
    Vector3 PositionAt(float t) const;
    Vector3 ComputeApex();
    float GetApexHeight() const;
    float TimeToHeight(float h0, float h) const;
    float PointAtHeight(float h, Vector3& position) const;
    // False when the ball starts on the ground and does not rise (no landing).
    bool ComputeLanding();
    void BuildDistanceTable();
    float TimeAtGroundDistance(float x) const;
    float GroundLength() const;
    float MomentumAt(float t) const;
    bool HeightCrossingTimes(float h0, float h, float& rising, float& falling) const;
    bool HeightCrossingTimesStepped(float h, float& rising, float& falling) const;
    bool LowWindows(float h, float& firstStart, float& firstEnd, float& secondStart, float& limit) const;
    // The segments `coarse` covers and found empty are not cast again.
    bool SweepCollision(int32_t mask, float limit, SweepHit& hit, const CoarseSweep* coarse = nullptr) const;
    // The span of the marker sweeps.
    float MarkerSweepLimit() const;
    void CheckMarker(const CoarseSweep* coarse = nullptr);
    // A hit on a kind-5 surface (batted balls only) or on a structure; sets
    // `inDirection` and `outDirection` and gives the next arc's yaw and
    // elevation.
    bool FindImpact(bool isThrow, SweepHit& hit, int32_t& kind, float& value, float& outYaw, float& outElevation,
                    const CoarseSweep* coarse = nullptr);
    // Fills `outDirection` and gives the next arc's elevation and yaw.
    void ComputeBounce(bool isThrow, bool ground, const Vector3& incoming, const Vector3& point, const Vector3& normal,
                       float& nextElevation, float& nextYaw);
    bool ContainsTime(float t) const { return active && startTime <= t && t <= endTime; }
    void SetCurve(bool on, float angle, float fraction);
    float GetMarkerPathTime() const { return startTime + markerTime; }

    bool bounceModel = true;
    bool dragModel = true;
    bool active = false;
    float momentum = 0.0f;
    float speed = 0.0f;
    float yaw = 0.0f;
    float elevation = 0.0f;
    float mass = 0.145f;
    int32_t index = 0;
    Quaternion heading = Quaternion::get_identity();
    Vector3 start;
    float duration = 0.0f;
    bool hitObstacle = false;
    Vector3 end;
    Vector3 inDirection;
    Vector3 outDirection;
    Vector3 impactPoint;
    float nextYaw = 0.0f;
    float nextElevation = 0.0f;
    float apexTime = 0.0f;
    float landingTime = 0.0f;
    int32_t surfaceKind = 10;
    float surfaceValue = 0.0f;
    bool passesMarker = false;
    bool outOfPlay = false;
    float startTime = 0.0f;
    float endTime = 0.0f;
    Vector3 markerPoint;
    float markerTime = 0.0f;
    bool launched = false;
    float gravity = 9.81f;
    bool curve = false;
    float curveStartYaw = 0.0f;
    float curveEndYaw = 0.0f;
    float curveStartFraction = 0.0f;
    bool fairWallHit = false;
    float linearDeceleration = -1.0f;
    float decayFactor = 1.0f;
    std::vector<float> distances;
    std::vector<float> times;

private:
    bool CurveRotationAt(float t, Quaternion& rotation) const;
};

class RollSegment
{
public:
    using Vector3 = BrumeEngine::Vector3;
    using Quaternion = BrumeEngine::Quaternion;

    void Reset();
    bool Setup(float momentum);
    Vector3 PositionAt(float t) const;
    bool ContainsTime(float t) const { return startTime <= t && t <= endTime; }
    // A path time.
    float TimeAtDistance(float x) const;
    float Length() const;
    // The speed after x and the local time it is reached.
    float SpeedAtDistance(float x, float& localTime) const;
    void CastWall();
    float MomentumOf(float s) const { return mass * s; }
    // Red gizmo lines through the roll, sampled every 0.01 s.
    void DrawDebug() const;

    float mass = 0.145f;
    float momentum = 0.0f;
    float speed = 0.0f;
    float acceleration = 0.0f;
    Vector3 start;
    Quaternion heading = Quaternion::get_identity();
    float nextYaw = 0.0f;
    Vector3 end;
    float duration = 0.0f;
    bool hitWall = false;
    int32_t wallKind = 10;
    float wallMomentum = 0.0f;
    float startTime = 0.0f;
    float endTime = 0.0f;
    bool valid = false;
    float yaw = 0.0f;
    bool fairWallHit = false;
};
} // namespace game
