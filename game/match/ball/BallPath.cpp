#include "game/match/ball/BallPath.h"

#include <cmath>

#include "game/core/ParamTables.h"
#include "game/core/base/GameLog.h"
#include "game/core/generic/List.h"
#include "game/data/BallTables.h"
#include "game/match/MatchMath.h"
#include "game/match/ball/BallPhysics.h"
#include "game/presentation/stadium/FieldGeometry.h"
#include "platform/scripting-runtime/ScriptCorlib.h"
#include "scripting-api/Core/Mathf.h"
#include "scripting-api/Core/Object.h"
#include "scripting-api/Core/Transform.h"

namespace game
{
using BrumeEngine::Mathf;
using BrumeEngine::Quaternion;
using BrumeEngine::Vector3;

namespace
{
constexpr float kObstacleRebound = 0.65f;
constexpr int32_t kEarlyTimeConstant = 127;

Quaternion TurnAboutUp(float degrees)
{
    return Quaternion::AngleAxis(degrees, Vector3::get_up());
}

sys::Object* F(float value)
{
    return sys::Box<float>(value);
}
} // namespace

BallPath::BallPath() = default;

void BallPath::ReloadTuning()
{
    m_DecayFactor = BallTuningTable::Get(0);
    m_ThrowDeceleration = BallTuningTable::Get(6);
    m_ReboundLow = BallTuningTable::Get(1);
    m_ReboundHigh = BallTuningTable::Get(2);
}

void BallPath::Reset()
{
    m_LaunchPosition = Vector3();
    m_Mass = m_Yaw = m_Momentum = 0.0f;
    m_Heading = Quaternion::get_identity();
    m_Playing = false;
    m_TotalTime = m_Elapsed = 0.0f;
    m_FirstArcEnded = m_LeftPlaySent = m_EarlySent = false;
    m_Curve = false;
    m_CurveAngle = 0.0f;
    for (FlightSegment& arc : m_Arcs)
        arc.Reset();
    for (RollSegment& roll : m_Rolls)
        roll.Reset();
    ReloadTuning();
}

bool BallPath::Build(bool inMomentum, bool isThrow, float speed)
{
    if (inMomentum)
        m_Momentum = speed;
    else
    {
        m_SpeedKmh = speed;
        m_Momentum = BallPhysics::KmhToMomentum(speed);
    }
    ReloadTuning();
    m_AngleFactor = BallTuningTable::Get(5);

    Vector3 p = m_LaunchPosition;
    float y = m_Yaw, e = m_Elevation, m = m_Momentum;
    Quaternion q = m_Heading;
    m_TotalTime = 0.0f;
    m_ObstacleTime = -1.0f;
    bool fairWall = false, noRolls = false;

    for (int32_t i = 0; i < BallPhysics::FlightSegmentCount; ++i)
    {
        FlightSegment& arc = m_Arcs[static_cast<size_t>(i)];
        arc.bounceModel = m_BounceModel;
        arc.dragModel = m_DragModel;
        if (i == 0 && isThrow)
            arc.linearDeceleration = m_ThrowDeceleration;
        else
        {
            arc.linearDeceleration = -1.0f;
            arc.decayFactor = m_DecayFactor;
        }
        arc.fairWallHit = fairWall;
        arc.Reset();
        arc.mass = m_Mass;
        arc.elevation = e;
        arc.yaw = y;
        arc.heading = q;
        arc.start = p;
        arc.startTime = m_TotalTime;
        if (i == 0 && m_Curve)
        {
            arc.curve = true;
            arc.curveStartYaw = y;
            arc.curveEndYaw = y >= 0.0f ? y + m_CurveAngle : y - m_CurveAngle;
            arc.curveStartFraction = m_CurveStartFraction;
        }
        if (!arc.Launch(true, isThrow, i, m))
        {
            if (i == 0)
            {
                GameLog::ErrorFormat("The ball path cannot be built: elevation {0}, yaw {1}, launch {2}, momentum {3}",
                                     {F(m_Elevation), F(m_Yaw), m_LaunchPosition.ToString(), F(m_Momentum)});
                return false;
            }
            noRolls = true;
            break;
        }
        if (!arc.active)
        {
            arc.Reset();
            m *= m_ReboundHigh;
            break;
        }
        y = arc.nextYaw;
        e = arc.nextElevation;
        p = arc.end;
        if (arc.fairWallHit || (arc.hitObstacle && std::fabs(p.x) < std::fabs(p.z)))
            fairWall = true;
        q = TurnAboutUp(y);
        m_TotalTime += arc.duration;

        const float c = Vector3::Dot(arc.inDirection, arc.outDirection);
        const float k = (c + 1.0f) * 0.5f;
        const float g = std::tan(k * m_AngleFactor) / std::tan(m_AngleFactor) * 1.03f;
        m = arc.MomentumAt(arc.duration);
        float rebound = Mathf::Lerp(m_ReboundLow, m_ReboundHigh, g);
        GameLog::InfoFormat("Ball arc {0}: angle {1}, curve {2}, rebound {3}",
                            {sys::Box<int32_t>(i + 1), F(k), F(g), F(rebound)});
        if (arc.hitObstacle)
        {
            m_ObstacleTime = m_TotalTime;
            m_ObstacleMomentum = arc.momentum;
            rebound = kObstacleRebound;
        }
        m *= rebound;
    }

    JudgeFairFoul();

    for (RollSegment& roll : m_Rolls)
        roll.Reset();
    if (!noRolls)
    {
        for (RollSegment& roll : m_Rolls)
        {
            roll.fairWallHit = fairWall;
            roll.mass = m_Mass;
            roll.heading = q;
            roll.start = p;
            roll.startTime = m_TotalTime;
            roll.acceleration = -m;
            roll.yaw = y;
            if (!roll.Setup(m))
                break;
            y = roll.nextYaw;
            p = roll.end;
            m = roll.wallMomentum;
            q = TurnAboutUp(y);
            m_TotalTime += roll.duration;
            if (!roll.hitWall)
                break;
            m_ObstacleTime = m_TotalTime;
            m_ObstacleMomentum = m;
            fairWall = fairWall || std::fabs(p.x) < std::fabs(p.z);
            m *= roll.wallKind == 3 || roll.wallKind == 4 ? BallPhysics::RollReboundSoft : BallPhysics::RollRebound;
        }
    }
    m_Playing = true;
    m_Elapsed = 0.0f;
    return true;
}

void BallPath::JudgeFairFoul()
{
    if (BallPhysics::IsFoul(*this, -1))
    {
        for (FlightSegment& arc : m_Arcs)
            arc.passesMarker = false;
    }
    else if (m_Arcs[0].nextYaw > 45.0f || m_Arcs[0].nextYaw < -45.0f)
    {
        bool foulSeen = false, lastOutside = false;
        int32_t u = -1;
        for (int32_t i = 1; i < BallPhysics::FlightSegmentCount; ++i)
        {
            const FlightSegment& arc = m_Arcs[static_cast<size_t>(i)];
            if (!arc.active)
                continue;
            foulSeen = foulSeen || BallPhysics::IsFoul(*this, i);
            if (FieldGeometry::IsInsidePlayingField(arc.end))
                lastOutside = false;
            else if (foulSeen)
            {
                lastOutside = true;
                if (u < 0)
                    u = i;
            }
        }
        if (u >= 1 && foulSeen && lastOutside)
            m_Arcs[static_cast<size_t>(u)].outOfPlay = true;
    }
    const FlightSegment& second = m_Arcs[1];
    FlightSegment& first = m_Arcs[0];
    if (second.passesMarker && (first.surfaceKind == 2 || first.surfaceKind == 3 || first.surfaceKind == 4))
    {
        first.passesMarker = true;
        first.markerTime = second.startTime + second.markerTime;
    }
}

Vector3 BallPath::GetPositionAtTime(float t) const
{
    for (const FlightSegment& arc : m_Arcs)
        if (arc.active && (arc.startTime == arc.endTime || (arc.startTime <= t && t <= arc.endTime)))
            return arc.PositionAt(t - arc.startTime);
    for (const RollSegment& roll : m_Rolls)
        if (roll.ContainsTime(t))
            return roll.PositionAt(t - roll.startTime);
    if (t > m_TotalTime)
        return GetPositionAtTime(m_TotalTime);
    return Vector3();
}

float BallPath::TimeAtGroundDistance(float x) const
{
    if (x < 0.0f)
        return 0.0f;
    for (const FlightSegment& arc : m_Arcs)
    {
        const float length = arc.GroundLength();
        if (x > length)
        {
            x -= length;
            continue;
        }
        return arc.startTime + arc.TimeAtGroundDistance(x);
    }
    for (const RollSegment& roll : m_Rolls)
    {
        const float length = roll.Length();
        if (x > length)
        {
            x -= length;
            continue;
        }
        return roll.TimeAtDistance(x);
    }
    return 0.0f;
}

void BallPath::MoveTarget(const Vector3& position)
{
    if (m_Target != nullptr && BrumeEngine::Object::IsAlive(m_Target))
        m_Target->set_position(position);
}

void BallPath::Send(int32_t event)
{
    if (m_Listener)
        m_Listener(event);
}

void BallPath::Advance(float dt)
{
    if (!m_Playing)
        return;
    m_Elapsed += dt;
    if (m_TotalTime >= m_Elapsed)
    {
        MoveTarget(GetPositionAtTime(m_Elapsed));
        CheckEvents(m_Elapsed);
        CheckLeftPlay(m_Elapsed);
        return;
    }
    if (CheckLeftPlay(m_Elapsed))
        return;
    CheckEvents(m_Elapsed);
    m_Playing = false;
    MoveTarget(GetPositionAtTime(m_TotalTime));
    Send(kFinished);
}

void BallPath::CheckEvents(float t)
{
    const FlightSegment& first = m_Arcs[0];
    if (!m_FirstArcEnded && first.endTime <= t)
    {
        m_FirstArcEnded = true;
        Send(kFirstArcEnded);
    }
    if (!m_EarlySent && (MatchParamTable::Get(kEarlyTimeConstant) <= t || first.apexTime <= t))
    {
        m_EarlySent = true;
        Send(kEarly);
    }
}

bool BallPath::CheckLeftPlay(float t)
{
    if (m_LeftPlaySent)
        return false;
    bool due = false;
    const FlightSegment& first = m_Arcs[0];
    if (first.passesMarker)
        due = t >= first.endTime;
    else
    {
        for (int32_t i = 1; i < BallPhysics::FlightSegmentCount && !due; ++i)
        {
            const FlightSegment& arc = m_Arcs[static_cast<size_t>(i)];
            due = (arc.passesMarker && arc.startTime + arc.markerTime < t) || (arc.outOfPlay && arc.endTime < t);
        }
    }
    if (!due || !m_Listener)
        return false;
    m_LeftPlaySent = true;
    Send(kLeftPlay);
    return true;
}

// ---------------------------------------------------------------- queries

FlightSegment& BallPath::GetArc(int32_t i)
{
    if (i < 0 || i >= BallPhysics::FlightSegmentCount)
        RaiseArrayIndexOutOfRange();
    return m_Arcs[static_cast<size_t>(i)];
}

const FlightSegment& BallPath::GetArc(int32_t i) const
{
    return const_cast<BallPath*>(this)->GetArc(i);
}

RollSegment& BallPath::GetRoll(int32_t j)
{
    if (j < 0 || j >= BallPhysics::RollSegmentCount)
        RaiseArrayIndexOutOfRange();
    return m_Rolls[static_cast<size_t>(j)];
}

const RollSegment& BallPath::GetRoll(int32_t j) const
{
    return const_cast<BallPath*>(this)->GetRoll(j);
}

float BallPath::GetArcEndTime(int32_t i) const
{
    const FlightSegment& arc = GetArc(i);
    return arc.launched ? arc.endTime : 0.0f;
}

float BallPath::ArcTimeAtGroundDistance(int32_t i, float x) const
{
    const FlightSegment& arc = GetArc(i);
    return arc.launched ? arc.TimeAtGroundDistance(x) : 0.0f;
}

Vector3 BallPath::ArcPointAtHeight(int32_t i, float h, float& time) const
{
    Vector3 position;
    time = GetArc(i).PointAtHeight(h, position);
    return position;
}

bool BallPath::FindArcAt(float t, int32_t& index) const
{
    for (int32_t i = 0; i < BallPhysics::FlightSegmentCount; ++i)
        if (m_Arcs[static_cast<size_t>(i)].ContainsTime(t))
        {
            index = i;
            return true;
        }
    index = -1;
    return false;
}

bool BallPath::IsInFlightAt(float t) const
{
    int32_t index;
    return FindArcAt(t, index);
}

bool BallPath::FindRollAt(float t, int32_t& index) const
{
    for (int32_t j = 0; j < BallPhysics::RollSegmentCount; ++j)
        if (m_Rolls[static_cast<size_t>(j)].ContainsTime(t))
        {
            index = j;
            return true;
        }
    index = -1;
    return false;
}

bool BallPath::IsRollingAt(float t) const
{
    int32_t index;
    return FindRollAt(t, index);
}

const FlightSegment* BallPath::GetCurrentArc() const
{
    int32_t index;
    return FindArcAt(m_Elapsed, index) ? &m_Arcs[static_cast<size_t>(index)] : nullptr;
}

const RollSegment* BallPath::GetCurrentRoll() const
{
    int32_t index;
    return FindRollAt(m_Elapsed, index) ? &m_Rolls[static_cast<size_t>(index)] : nullptr;
}

Vector3 BallPath::GetChordAt(float t) const
{
    int32_t index;
    if (FindArcAt(t, index))
        return m_Arcs[static_cast<size_t>(index)].end - m_Arcs[static_cast<size_t>(index)].start;
    if (FindRollAt(t, index))
        return m_Rolls[static_cast<size_t>(index)].end - m_Rolls[static_cast<size_t>(index)].start;
    return Vector3();
}

float BallPath::GetSpeedKmhAt(float t) const
{
    int32_t index;
    if (FindArcAt(t, index))
        return BallPhysics::MomentumToKmh(m_Arcs[static_cast<size_t>(index)].momentum);
    if (FindRollAt(t, index))
        return BallPhysics::MomentumToKmh(m_Rolls[static_cast<size_t>(index)].momentum);
    return 0.0f;
}

int32_t BallPath::FindFirstObstacleArc(Vector3& point) const
{
    for (int32_t i = 0; i < BallPhysics::FlightSegmentCount; ++i)
    {
        const FlightSegment& arc = m_Arcs[static_cast<size_t>(i)];
        if (arc.active && arc.hitObstacle)
        {
            point = arc.end;
            return i;
        }
    }
    point = Vector3();
    return -1;
}

int32_t BallPath::FindFirstMarkerArc() const
{
    for (int32_t i = 0; i < BallPhysics::FlightSegmentCount; ++i)
        if (m_Arcs[static_cast<size_t>(i)].active && m_Arcs[static_cast<size_t>(i)].passesMarker)
            return i;
    return -1;
}

int32_t BallPath::FindOutOfPlayArc() const
{
    for (int32_t i = 0; i < BallPhysics::FlightSegmentCount; ++i)
        if (m_Arcs[static_cast<size_t>(i)].active && m_Arcs[static_cast<size_t>(i)].outOfPlay)
            return i;
    return -1;
}

float BallPath::GetMarkerTime() const
{
    for (const FlightSegment& arc : m_Arcs)
        if (arc.passesMarker)
            return arc.GetMarkerPathTime();
    return -1.0f;
}

bool BallPath::HasObstacleBefore(float t) const
{
    int32_t found = -1;
    for (int32_t i = 0; i < BallPhysics::FlightSegmentCount; ++i)
        if (m_Arcs[static_cast<size_t>(i)].ContainsTime(t))
            found = i;
    if (found >= 0)
    {
        for (int32_t i = 0; i < found; ++i)
            if (m_Arcs[static_cast<size_t>(i)].hitObstacle)
                return true;
        return false;
    }
    for (int32_t j = 0; j < BallPhysics::RollSegmentCount; ++j)
        if (m_Rolls[static_cast<size_t>(j)].valid && m_Rolls[static_cast<size_t>(j)].ContainsTime(t))
            found = j;
    for (int32_t j = 0; j < found; ++j)
        if (m_Rolls[static_cast<size_t>(j)].hitWall)
            return true;
    return false;
}

bool BallPath::HasFairWallHit() const
{
    for (const FlightSegment& arc : m_Arcs)
        if (arc.launched && arc.fairWallHit)
            return true;
    for (const RollSegment& roll : m_Rolls)
        if (roll.valid && roll.fairWallHit)
            return true;
    return false;
}

bool BallPath::PositionAtDistanceFromLaunch(const Vector3& p, Vector3& position) const
{
    const float d = Vector3::Distance(m_LaunchPosition, p);
    for (int32_t i = 0; i < BallPhysics::FlightSegmentCount; ++i)
    {
        const FlightSegment& arc = m_Arcs[static_cast<size_t>(i)];
        if (!(Vector3::Distance(m_LaunchPosition, arc.end) > d))
            continue;
        float remainder = d;
        if (i > 0)
            remainder -= Vector3::Distance(m_LaunchPosition, m_Arcs[static_cast<size_t>(i - 1)].end);
        position = arc.PositionAt(arc.TimeAtGroundDistance(remainder));
        return true;
    }
    position = Vector3();
    return false;
}

bool BallPath::HasObstacleBelowEnd() const
{
    const Vector3 end = GetPositionAtTime(m_TotalTime);
    return MatchMath::HasGroundBelow(end.x, end.y, end.z);
}

float BallPath::DampByAngle(bool mirror, float angle, float value) const
{
    if (m_DragModel)
        return value;
    const float f = mirror ? 90.0f - std::fabs(angle) : std::fabs(angle);
    if (f >= 0.0f && f < 15.0f)
        return value * Mathf::Lerp(BallPhysics::AngleDampLow, BallPhysics::AngleDamp15, angle / 15.0f);
    if (f >= 15.0f && f < 30.0f)
        return value * Mathf::Lerp(BallPhysics::AngleDamp15, BallPhysics::AngleDamp30, (angle - 15.0f) / 15.0f);
    if (f < 90.0f)
        return value * Mathf::Lerp(BallPhysics::AngleDamp30, BallPhysics::AngleDampHigh, (angle - 30.0f) / 60.0f);
    return value;
}
} // namespace game
