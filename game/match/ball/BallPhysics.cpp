#include "game/match/ball/BallPhysics.h"

#include <cfloat>
#include <cmath>

#include "game/core/base/GameLog.h"
#include "game/data/BallTables.h"
#include "game/match/MatchMath.h"
#include "game/match/ball/BallPath.h"
#include "game/presentation/stadium/FieldGeometry.h"
#include "game/presentation/stadium/FieldSurface.h"
#include "platform/scripting-runtime/ScriptCorlib.h"
#include "scripting-api/Core/GameObject.h"
#include "scripting-api/Core/Mathf.h"

namespace game
{
using BrumeEngine::Mathf;
using BrumeEngine::Vector3;

namespace
{
constexpr float kRadToDeg = 57.29578f;
constexpr float kDegToRad = 0.0174532924f;

float C(int32_t i)
{
    return MatchConstants::GetFloat(i);
}

// (value - low) / (high - low), 0 for 0/0 (a value on two equal bounds).
float Fraction(float value, float low, float high)
{
    return MatchMath::InverseLerp(true, low, high, value);
}

sys::Object* F(float value)
{
    return sys::Box<float>(value);
}
} // namespace

float BallPhysics::YawBetween(const Vector3& from, const Vector3& to)
{
    return std::atan2(to.x - from.x, to.z - from.z) * kRadToDeg;
}

float BallPhysics::HorizontalDistance(const Vector3& a, const Vector3& b)
{
    return Vector3::Distance(a, Vector3(b.x, a.y, b.z));
}

float BallPhysics::VerticalDistance(const Vector3& a, const Vector3& b)
{
    return std::fabs(a.y - b.y);
}

float BallPhysics::YawDifference(const BrumeEngine::Quaternion& a, const BrumeEngine::Quaternion& b)
{
    return std::fabs(a.get_eulerAngles().y - b.get_eulerAngles().y);
}

float BallPhysics::ThrowTimeToHeight(float speed, float elevation, float h0, float h)
{
    const float vy = std::sin(elevation * kDegToRad) * speed;
    const float root = std::sqrt(vy * vy - 9.81f * (h - h0));
    const float t = Mathf::Max((vy + root) / kThrowGravity, (vy - root) / kThrowGravity);
    return std::isnan(t) ? FLT_MAX : t;
}

bool BallPhysics::SegmentCast(int32_t mask, const Vector3& from, const Vector3& to, Vector3& point,
                              FieldSurface*& surface, Vector3& normal, BrumeEngine::GameObject** object)
{
    BrumeEngine::GameObject* hit = nullptr;
    const bool found = MatchMath::CastSegment(mask, from, to, false, point, hit, normal);
    surface = found ? hit->GetComponent<FieldSurface>() : nullptr;
    if (object != nullptr)
        *object = hit;
    return found;
}

bool BallPhysics::CastSurface(int32_t mask, const Vector3& from, const Vector3& to, Vector3& point,
                              FieldSurface*& surface, Vector3& normal)
{
    if (SegmentCast(mask, from, to, point, surface, normal) && surface != nullptr)
        return true;
    point = normal = Vector3();
    surface = nullptr;
    return false;
}

bool BallPhysics::IsFoul(const BallPath& path, int32_t i)
{
    if (i >= 0)
    {
        const Vector3 end = path.GetArcEnd(i);
        return end.z <= std::fabs(end.x);
    }
    if (path.GetArcEnd(0).z < 0.0f)
        return true;
    if (path.FindFirstMarkerArc() == 0)
        return false;
    const float firstBase = FieldGeometry::GetBasePoint(1).get_magnitude();
    const float t = path.TimeAtGroundDistance(firstBase);
    Vector3 p;
    int32_t arc = -1;
    if (t <= 0.0f)
        p = path.GetPositionAtTime(path.get_TotalTime());
    else if (path.FindArcAt(t, arc))
        p = path.GetArcEnd(arc);
    else
        p = path.GetPositionAtTime(t);
    return p.z <= std::fabs(p.x);
}

float BallPhysics::WallBounceYaw(int32_t kind, const Vector3& from, const Vector3& to, const Vector3& normal)
{
    const Vector3 d = Vector3::Normalize(to - from);
    const Vector3 r = d - normal * (2.0f * Vector3::Dot(d, normal));
    if (kind == 3)
        return YawBetween(Vector3(), (Vector3::Normalize(normal) * 2.0f + Vector3::Normalize(r)) / 3.0f);
    return YawBetween(Vector3(), r);
}

float BallPhysics::CurveAngle(bool handSide, float elevation, float yaw, float speed)
{
    float a;
    if (elevation <= C(2))
        a = Mathf::Lerp(C(6), C(5), Fraction(elevation, C(3), C(2)));
    else
        a = Mathf::Lerp(C(5), C(4), Fraction(elevation, C(2), C(1)));
    GameLog::InfoFormat("Curve elevation factor {0} for elevation {1} (C1-C6: {2}, {3}, {4}, {5}, {6}, {7})",
                        {F(a), F(elevation), F(C(1)), F(C(2)), F(C(3)), F(C(4)), F(C(5)), F(C(6))});

    float b;
    if (speed <= C(14))
        b = Mathf::Lerp(C(18), C(17), Fraction(speed, C(15), C(14)));
    else
        b = Mathf::Lerp(C(17), C(16), Fraction(speed, C(14), C(13)));
    GameLog::InfoFormat("Curve speed factor {0} for speed {1} (C13-C18: {2}, {3}, {4}, {5}, {6}, {7})",
                        {F(b), F(speed), F(C(13)), F(C(14)), F(C(15)), F(C(16)), F(C(17)), F(C(18))});

    const float s = handSide ? -1.0f : 1.0f;
    const bool farSide = s > 0.0f ? yaw >= C(8) : yaw <= C(8);
    float y;
    if (farSide)
        y = Mathf::Lerp(C(11), C(12), Fraction(yaw, C(8), s * C(9)));
    else
        y = Mathf::Lerp(C(11), C(10), Fraction(yaw, C(8), s * C(7)));
    GameLog::InfoFormat("Curve yaw factor {0} for yaw {1} (side {2}; C7-C12: {3}, {4}, {5}, {6}, {7}, {8})",
                        {F(y), F(yaw), F(s), F(C(7)), F(C(8)), F(C(9)), F(C(10)), F(C(11)), F(C(12))});

    const float angle = C(0) * a * b * y;
    GameLog::InfoFormat("Curve angle {0} = {1} x {2} x {3} x {4}", {F(angle), F(C(0)), F(a), F(b), F(y)});
    return angle;
}

float BallPhysics::CurveStartFraction(float speed)
{
    float fraction = 0.0f;
    if (C(20) <= speed && speed < C(19))
    {
        fraction = Mathf::Lerp(C(21), C(24), Fraction(speed, C(20), C(19)));
        GameLog::InfoFormat("Curve start {0} for speed {1} in the first band", {F(fraction), F(speed)});
    }
    if (C(23) <= speed && speed < C(22))
    {
        fraction = C(24);
        GameLog::InfoFormat("Curve start {0} for speed {1} in the second band", {F(fraction), F(speed)});
    }
    if (C(26) <= speed && speed < C(25))
    {
        fraction = Mathf::Lerp(C(24), C(27), Fraction(speed, C(26), C(25)));
        GameLog::InfoFormat("Curve start {0} for speed {1} in the third band", {F(fraction), F(speed)});
    }
    return fraction;
}
} // namespace game
