#include "game/match/ball/FlightSegment.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>

#include "game/data/BallTables.h"
#include "game/match/MatchMath.h"
#include "game/match/ball/BallPhysics.h"
#include "game/match/fielding/FieldTuning.h"
#include "game/presentation/stadium/FieldSurface.h"
#include "scripting-api/Core/Gizmos.h"
#include "scripting-api/Core/Mathf.h"

namespace game
{
using BrumeEngine::Mathf;
using BrumeEngine::Quaternion;
using BrumeEngine::Vector3;

namespace
{
constexpr float kDegToRad = 0.0174532924f;
constexpr float kRadToDeg = 57.29578f;
constexpr float kLandingHeight = 0.02f;
constexpr float kSampleStep = 0.1f;

Quaternion TurnAboutUp(float degrees)
{
    return Quaternion::AngleAxis(degrees, Vector3::get_up());
}
} // namespace

// ---------------------------------------------------------------- flight

void FlightSegment::Reset()
{
    active = false;
    startTime = momentum = speed = yaw = elevation = 0.0f;
    heading = Quaternion::get_identity();
    start = end = Vector3();
    duration = nextYaw = nextElevation = apexTime = landingTime = surfaceValue = 0.0f;
    hitObstacle = passesMarker = outOfPlay = launched = curve = false;
    curveStartYaw = curveEndYaw = curveStartFraction = 0.0f;
    surfaceKind = 10;
    distances.clear();
    times.clear();
}

Vector3 FlightSegment::LocalPointAt(float t) const
{
    const float v = speed;
    const float theta = elevation * kDegToRad;
    const float y = v * std::sin(theta) * t - 0.5f * gravity * t * t;
    const float h0 = v * std::cos(theta);
    float z;
    if (!dragModel)
        z = h0 * t;
    else if (linearDeceleration > 0.0f)
        z = (h0 + Mathf::Max(h0 - linearDeceleration * t, 0.0f)) * 0.5f * t;
    else
        z = (h0 + h0 * Mathf::Pow(decayFactor, t / 0.0001f)) * 0.5f * t;
    return Vector3(0.0f, y, z);
}

bool FlightSegment::CurveRotationAt(float t, Quaternion& rotation) const
{
    const float T = landingTime, S = startTime;
    if (T < S)
        return false;
    const float s = S + (T - S) * curveStartFraction;
    if (!(s <= t && s <= T))
        return false;
    const float f = (t - s) / (T - s);
    const float u = f * f;
    if (std::isnan(u))
        return false;
    rotation = TurnAboutUp(Mathf::Lerp(curveStartYaw, curveEndYaw, u));
    return true;
}

Vector3 FlightSegment::PositionAt(float t) const
{
    const Vector3 local = LocalPointAt(t);
    Quaternion turn;
    Vector3 p = curve && CurveRotationAt(t, turn) ? turn * local : heading * local;
    p = p + start;
    if (!std::isnan(apexTime) && t > apexTime && p.y < end.y)
        p.y = end.y;
    return p;
}

Vector3 FlightSegment::ComputeApex()
{
    apexTime = speed * std::sin(elevation * kDegToRad) / gravity;
    return PositionAt(std::fabs(apexTime));
}

float FlightSegment::GetApexHeight() const
{
    return PositionAt(std::fabs(apexTime)).y + start.y;
}

float FlightSegment::TimeToHeight(float h0, float h) const
{
    const float vy = speed * std::sin(elevation * kDegToRad);
    const float root = std::sqrt(vy * vy - 2.0f * gravity * (h - h0));
    return Mathf::Max((vy + root) / gravity, (vy - root) / gravity);
}

float FlightSegment::PointAtHeight(float h, Vector3& position) const
{
    const float t = TimeToHeight(start.y, h);
    position = PositionAt(t);
    return t;
}

bool FlightSegment::ComputeLanding()
{
    const float t = TimeToHeight(start.y, kLandingHeight);
    const bool onGround = std::trunc(start.y * 100.0f) <= 1.0f && elevation <= 0.0f;
    if (onGround || t < 0.000001f)
    {
        duration = 0.0f;
        end = start;
        return false;
    }
    duration = landingTime = std::fabs(t);
    end = PositionAt(duration);
    return true;
}

void FlightSegment::BuildDistanceTable()
{
    distances.clear();
    times.clear();
    for (float t = 0.0f; t < duration; t += kSampleStep)
    {
        times.push_back(t);
        distances.push_back(BallPhysics::HorizontalDistance(start, PositionAt(t)));
    }
    times.push_back(duration);
    distances.push_back(BallPhysics::HorizontalDistance(start, PositionAt(duration)));
}

float FlightSegment::TimeAtGroundDistance(float x) const
{
    if (!dragModel)
        return x / (std::cos(elevation * kDegToRad) * speed);
    if (BallPhysics::HorizontalDistance(start, end) < x)
        return duration;
    for (size_t i = 1; i < distances.size() && i < times.size(); ++i)
    {
        if (!(distances[i] > x))
            continue;
        const float from = times[i - 1];
        const float step = (times[i] - from) / 10.0f;
        for (int32_t k = 1; k <= 10; ++k)
        {
            const float t = from + step * static_cast<float>(k);
            if (BallPhysics::HorizontalDistance(start, PositionAt(t)) > x)
                return t;
        }
    }
    return duration;
}

float FlightSegment::GroundLength() const
{
    if (startTime >= endTime)
        return 0.0f;
    return LocalPointAt(endTime - startTime).z;
}

float FlightSegment::MomentumAt(float t) const
{
    return Vector3::Distance(LocalPointAt(t - 0.01f), LocalPointAt(t)) / 0.01f * mass;
}

bool FlightSegment::HeightCrossingTimes(float h0, float h, float& rising, float& falling) const
{
    rising = falling = -1.0f;
    if (std::isnan(h0) || std::isnan(apexTime))
        return false;
    const Vector3 apex = PositionAt(std::fabs(apexTime));
    if (std::isnan(apex.x) || std::isnan(apex.y) || std::isnan(apex.z))
        return false;
    if (h > apex.y)
    {
        rising = endTime;
        falling = 0.0f;
        return true;
    }
    const float vy = speed * std::sin(elevation * kDegToRad);
    const float root = std::sqrt(vy * vy - 2.0f * gravity * (h - h0));
    const float a = (vy - root) / gravity, b = (vy + root) / gravity;
    rising = Mathf::Min(a, b);
    falling = Mathf::Max(a, b);
    return !(rising < 0.0f) && !(falling < 0.0f);
}

bool FlightSegment::HeightCrossingTimesStepped(float h, float& rising, float& falling) const
{
    rising = falling = -1.0f;
    bool risingFound = false, fallingFound = false;
    for (int32_t k = 1; k <= 999; ++k)
    {
        const float t = Mathf::Min(apexTime, static_cast<float>(k) * 0.05f);
        if (PositionAt(t).y > h)
        {
            rising = t;
            risingFound = true;
            break;
        }
        if (t >= apexTime)
            break;
    }
    for (int32_t k = 1; k <= 999; ++k)
    {
        const float t = Mathf::Min(duration, apexTime + static_cast<float>(k) * 0.05f);
        if (PositionAt(t).y < h)
        {
            falling = t;
            fallingFound = true;
            break;
        }
        if (t >= duration)
            break;
    }
    return risingFound && fallingFound;
}

bool FlightSegment::LowWindows(float h, float& firstStart, float& firstEnd, float& secondStart, float& limit) const
{
    if (h > GetApexHeight())
    {
        firstStart = 0.0f;
        firstEnd = duration;
        secondStart = 0.0f;
        limit = duration;
        return true;
    }
    float rising, falling;
    if (!HeightCrossingTimes(start.y, h, rising, falling))
    {
        firstStart = secondStart = -1.0f;
        firstEnd = limit = FLT_MAX;
        return false;
    }
    firstStart = 0.0f;
    firstEnd = rising;
    secondStart = falling;
    limit = duration;
    if (duration < falling)
    {
        secondStart = 0.0f;
        limit = rising;
    }
    if (limit < firstEnd)
    {
        firstEnd = limit;
        secondStart = 0.0f;
    }
    return true;
}

void CoarseSweep::Run(const FlightSegment& arc, int32_t layers, float span)
{
    mask = layers;
    limit = span;
    met = 0;
    // The sweep's own sample times, to the bit.
    const float step = span / 20.0f;
    for (int32_t k = 0; k <= 20; ++k)
        points[k] = arc.PositionAt(step * static_cast<float>(k));
    for (int32_t k = 1; k <= 20; ++k)
        if (MatchMath::SegmentMeetsAny(layers, points[k - 1], points[k]))
            met |= 1u << (k - 1);
}

bool CoarseSweep::Covers(int32_t layers, float span) const
{
    // The same span to the bit: the sweep's segment ends are then these.
    return mask != 0 && (layers & ~mask) == 0 && std::bit_cast<uint32_t>(span) == std::bit_cast<uint32_t>(limit);
}

bool FlightSegment::SweepCollision(int32_t mask, float limit, SweepHit& hit, const CoarseSweep* coarse) const
{
    const bool shared = coarse != nullptr && coarse->Covers(mask, limit);
    const float step = limit / 20.0f;
    for (int32_t k = 1; k <= 20; ++k)
    {
        if (shared && !coarse->Met(k))
            continue;
        const float from = step * static_cast<float>(k - 1);
        const float to = step * static_cast<float>(k);
        Vector3 point, normal;
        FieldSurface* surface = nullptr;
        const Vector3 a = shared ? coarse->points[k - 1] : PositionAt(from);
        const Vector3 b = shared ? coarse->points[k] : PositionAt(to);
        if (!BallPhysics::SegmentCast(mask, a, b, point, surface, normal, &hit.hitObject))
            continue;
        for (int32_t j = 1; static_cast<float>(j - 1) <= (to - from) / kSampleStep; ++j)
        {
            const float a = from + static_cast<float>(j - 1) * kSampleStep;
            const float b = from + static_cast<float>(j) * kSampleStep;
            const Vector3 pa = PositionAt(a), pb = PositionAt(b);
            if (BallPhysics::SegmentCast(mask, pa, pb, hit.point, hit.surface, hit.normal, &hit.hitObject))
            {
                hit.time = a;
                hit.travel = pb - pa;
                return true;
            }
        }
    }
    hit = SweepHit();
    return false;
}

float FlightSegment::MarkerSweepLimit() const
{
    const float T = TimeAtGroundDistance(BallPhysics::HorizontalDistance(start, end));
    return !std::isfinite(T) || T < 0.0f ? duration : T;
}

void FlightSegment::CheckMarker(const CoarseSweep* coarse)
{
    const float T = MarkerSweepLimit();
    SweepHit hit;
    if (!SweepCollision(BallPhysics::LayerMask(BallPhysics::kMarkerLayer), T, hit, coarse) || hit.surface == nullptr ||
        hit.surface->kind != FieldSurface::kMarker)
        return;
    SweepHit both;
    const int32_t mask = BallPhysics::LayerMask2(BallPhysics::kMarkerLayer, BallPhysics::kStructureLayer);
    if (SweepCollision(mask, T, both, coarse) && both.surface != nullptr && both.surface->kind == FieldSurface::kMarker)
    {
        passesMarker = true;
        markerPoint = both.point;
        markerTime = both.time;
    }
}

bool FlightSegment::FindImpact(bool isThrow, SweepHit& hit, int32_t& kind, float& value, float& outYaw,
                               float& outElevation, const CoarseSweep* coarse)
{
    bool found = false;
    if (!isThrow)
        found = SweepCollision(BallPhysics::LayerMask(BallPhysics::kSurfaceLayer), duration, hit, coarse) &&
                hit.surface != nullptr && hit.surface->kind == FieldSurface::kEndsArc;
    if (!found)
        found = SweepCollision(BallPhysics::LayerMask(BallPhysics::kStructureLayer), duration, hit, coarse) &&
                hit.hitObject != nullptr && hit.surface != nullptr;
    if (!found)
    {
        hit = SweepHit();
        hit.time = 0.0f;
        kind = FieldSurface::kNone;
        value = 0.0f;
        return false;
    }
    kind = hit.surface->kind;
    value = hit.surface->value;
    inDirection = Vector3::Normalize(hit.travel);
    ComputeBounce(isThrow, false, hit.travel, hit.point, hit.normal, outElevation, outYaw);
    return true;
}

void FlightSegment::ComputeBounce(bool isThrow, bool ground, const Vector3& incoming, const Vector3& point,
                                  const Vector3& normal, float& outElevation, float& outYaw)
{
    (void)point;
    const Vector3 n = Vector3::Normalize(incoming);
    const Vector3 out = n - normal * (2.0f * Vector3::Dot(n, normal));
    outDirection = out;
    float w = std::sqrt(out.x * out.x + out.z * out.z);
    float u = std::fabs(out.y);
    if (bounceModel)
    {
        if (ground)
        {
            const float restitution = BallTuningTable::Get(index == 0 ? 3 : 4);
            const float limit = FieldTuning::Get(71);
            const float scaled = w * restitution;
            if (scaled >= limit)
                w = w >= limit ? w : limit;
            else
                w = scaled;
            u = std::sqrt(1.0f - w * w);
        }
    }
    else if (ground && !isThrow)
    {
        w *= FieldTuning::Get(101);
        u *= FieldTuning::Get(102);
    }
    outElevation = std::atan(u / w) * kRadToDeg;
    if (out.y <= 0.0f)
        outElevation = -outElevation;
    outYaw = BallPhysics::YawBetween(Vector3(), out);
}

bool FlightSegment::Launch(bool inMomentum, bool isThrow, int32_t segmentIndex, float x)
{
    if (!inMomentum)
        x = BallPhysics::KmhToMomentum(x);
    apexTime = 0.0f;
    momentum = x;
    active = true;
    index = segmentIndex;
    speed = x / mass;
    gravity = segmentIndex == 0 && isThrow ? BallPhysics::kThrowGravity : BallPhysics::kGravity;
    launched = true;
    ComputeApex();
    if (!ComputeLanding())
    {
        nextYaw = yaw;
        nextElevation = 0.0f;
        endTime = duration;
        curve = false;
        curveStartYaw = yaw;
        active = false;
        return true;
    }
    BuildDistanceTable();
    landingTime = duration;
    hitObstacle = false;
    // The marker and impact sweeps share one coarse pass where their spans
    // agree (nearly always: the marker's ends where the arc lands).
    int32_t layers = BallPhysics::LayerMask(BallPhysics::kStructureLayer);
    if (!isThrow)
        layers |= BallPhysics::LayerMask(BallPhysics::kSurfaceLayer);
    if (std::bit_cast<uint32_t>(MarkerSweepLimit()) == std::bit_cast<uint32_t>(duration))
        layers |= BallPhysics::LayerMask(BallPhysics::kMarkerLayer);
    CoarseSweep coarse;
    coarse.Run(*this, layers, duration);
    CheckMarker(&coarse);

    SweepHit hit;
    int32_t kind = FieldSurface::kNone;
    float value = 0.0f;
    if (FindImpact(isThrow, hit, kind, value, nextYaw, nextElevation, &coarse))
    {
        impactPoint = end = hit.point;
        duration = hit.time;
        surfaceKind = kind;
        surfaceValue = value;
        float c = TimeAtGroundDistance(BallPhysics::HorizontalDistance(start, hit.point));
        if (std::isfinite(c) && c >= 0.0f)
        {
            c *= 0.999f;
            end = PositionAt(c);
        }
        else
            c = duration;
        duration = c;
        hitObstacle = kind != FieldSurface::kEndsArc;
    }
    else
    {
        const Vector3 q = PositionAt(duration - 0.1f);
        impactPoint = end;
        if (Vector3::SqrMagnitude(q - end) < 9.9999994e-11f)
            return false;
        inDirection = Vector3::Normalize(end - q);
        ComputeBounce(isThrow, true, end - q, end, Vector3::get_up(), nextElevation, nextYaw);
    }
    if (!(duration > 0.0f))
        return false;
    endTime = startTime + duration;
    return true;
}

void FlightSegment::SetCurve(bool on, float angle, float fraction)
{
    curve = on;
    curveStartYaw = yaw;
    if (on)
    {
        curveEndYaw = yaw < 0.0f ? yaw - angle : yaw + angle;
        curveStartFraction = fraction;
    }
}

// ---------------------------------------------------------------- roll

void RollSegment::Reset()
{
    start = end = Vector3();
    heading = Quaternion::get_identity();
    momentum = speed = nextYaw = duration = wallMomentum = 0.0f;
    // A roll left unused by a shorter path must not claim its old times.
    startTime = endTime = 0.0f;
    hitWall = valid = false;
    wallKind = 10;
}

Vector3 RollSegment::PositionAt(float t) const
{
    const float d = speed * t + 0.5f * acceleration * t * t;
    return start + heading * Vector3(0.0f, 0.02f, d);
}

float RollSegment::TimeAtDistance(float x) const
{
    const float root = std::sqrt(speed * speed + 2.0f * acceleration * x);
    return startTime + Mathf::Min((root - speed) / acceleration, (-speed - root) / acceleration);
}

float RollSegment::Length() const
{
    return Vector3::Distance(start, PositionAt(endTime - startTime));
}

float RollSegment::SpeedAtDistance(float x, float& localTime) const
{
    const float s = std::sqrt(speed * speed + 2.0f * acceleration * x);
    localTime = (s - speed) / acceleration;
    return s;
}

void RollSegment::CastWall()
{
    const Vector3 stop = PositionAt(duration);
    Vector3 point, normal;
    FieldSurface* surface = nullptr;
    if (BallPhysics::CastSurface(BallPhysics::kRollWallMask, start, stop, point, surface, normal))
    {
        hitWall = true;
        end = point;
        float localTime = 0.0f;
        const float s = SpeedAtDistance(Vector3::Distance(start, point), localTime);
        duration = localTime;
        wallMomentum = s * mass;
        wallKind = surface->kind;
        nextYaw = BallPhysics::WallBounceYaw(wallKind, start, stop, normal);
        return;
    }
    hitWall = false;
    end = stop;
}

bool RollSegment::Setup(float m)
{
    momentum = m;
    speed = m / mass;
    duration = -(speed / acceleration);
    CastWall();
    if (std::isnan(duration))
    {
        valid = false;
        return false;
    }
    valid = true;
    endTime = startTime + duration;
    return true;
}
void RollSegment::DrawDebug() const
{
    // A broken roll (NaN or endless) draws nothing rather than loop for ever.
    constexpr float kStep = 0.01f;
    if (!(duration > 0.0f) || duration > 1000.0f)
        return;
    BrumeEngine::Gizmos::set_color(BrumeEngine::Color::get_red());
    Vector3 previous = PositionAt(0.0f);
    const int32_t steps = static_cast<int32_t>(std::ceil(duration / kStep));
    for (int32_t i = 1; i <= steps; ++i)
    {
        const Vector3 next = PositionAt(std::min(static_cast<float>(i) * kStep, duration));
        BrumeEngine::Gizmos::DrawLine(previous, next);
        previous = next;
    }
}
} // namespace game
