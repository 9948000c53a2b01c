#pragma once
// Fixed numbers and small helpers of the ball model: conversions between
// km/h and momentum, yaw and distance helpers, the physics layer masks of the
// ball's casts, the fair/foul judgement of a path and the two table-driven
// formulas of a batted ball's late curve.
#include <cstdint>

#include "scripting-api/Core/Quaternion.h"
#include "scripting-api/Core/Vectors.h"

namespace BrumeEngine
{
class GameObject;
}

namespace game
{
class BallPath;
class FieldSurface;

struct BallPhysics
{
    static constexpr int32_t FlightSegmentCount = 10;
    static constexpr int32_t RollSegmentCount = 3;
    static constexpr float RollRebound = 0.85f;
    static constexpr float RollReboundSoft = 0.55f;
    static constexpr float AngleDampLow = 0.98f;
    static constexpr float AngleDamp15 = 0.84f;
    static constexpr float AngleDamp30 = 0.56f;
    static constexpr float AngleDampHigh = 0.28f;

    static constexpr float kMass = 0.145f;
    static constexpr float kGravity = 9.81f;
    static constexpr float kThrowGravity = 4.905f;
    // Physics layers of the stadium: kind-5 surfaces, markers, structures.
    static constexpr int32_t kSurfaceLayer = 10;
    static constexpr int32_t kMarkerLayer = 12;
    static constexpr int32_t kStructureLayer = 13;
    static constexpr int32_t kRollWallMask = 8192;

    static float KmhToMomentum(float kmh) { return kmh * 2.71f / 160.0f; }
    static float MomentumToKmh(float momentum) { return momentum * 160.0f / 2.71f; }

    // Degrees, 0 towards +z, positive towards +x.
    static float YawBetween(const BrumeEngine::Vector3& from, const BrumeEngine::Vector3& to);
    static float HorizontalDistance(const BrumeEngine::Vector3& a, const BrumeEngine::Vector3& b);
    static float VerticalDistance(const BrumeEngine::Vector3& a, const BrumeEngine::Vector3& b);
    static float YawDifference(const BrumeEngine::Quaternion& a, const BrumeEngine::Quaternion& b);
    // Time for a throw to come down to h (gravity 4.905); the largest float
    // when it never does.
    static float ThrowTimeToHeight(float speed, float elevation, float h0, float h);

    // The stadium keeps each field layer at the index of its number.
    static int32_t LayerMask(int32_t n) { return n >= 0 && n < 32 ? int32_t(1u << n) : 0; }
    static int32_t LayerMask2(int32_t n, int32_t m) { return LayerMask(n) | LayerMask(m); }
    static int32_t LayerMask3(int32_t n, int32_t m, int32_t k) { return LayerMask(n) | LayerMask(m) | LayerMask(k); }

    // A ray from `from` to `to` against `mask`; counts only hits on objects
    // with a FieldSurface. Otherwise zero vectors, null, false.
    static bool CastSurface(int32_t mask, const BrumeEngine::Vector3& from, const BrumeEngine::Vector3& to,
                            BrumeEngine::Vector3& point, FieldSurface*& surface, BrumeEngine::Vector3& normal);
    // A segment cast that also gives the hit object's FieldSurface (null when
    // it has none) and, when asked, the hit object.
    static bool SegmentCast(int32_t mask, const BrumeEngine::Vector3& from, const BrumeEngine::Vector3& to,
                            BrumeEngine::Vector3& point, FieldSurface*& surface, BrumeEngine::Vector3& normal,
                            BrumeEngine::GameObject** object = nullptr);

    // Arc i ends foul (z <= |x|); i = -1 judges the whole path.
    static bool IsFoul(const BallPath& path, int32_t i);
    static float WallBounceYaw(int32_t kind, const BrumeEngine::Vector3& from, const BrumeEngine::Vector3& to,
                               const BrumeEngine::Vector3& normal);

    // The batted ball's late turn (degrees) and where in the first arc it
    // starts (0..1), from the match constants. A fraction whose two bounds
    // are equal counts as 0.
    static float CurveAngle(bool handSide, float elevation, float yaw, float speed);
    static float CurveStartFraction(float speed);
};
} // namespace game
