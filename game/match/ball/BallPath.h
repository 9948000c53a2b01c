#pragma once
// The ball's whole trajectory for one launch: up to ten flight arcs (bounces
// included) and then up to three rolls, computed at once by Build. The path
// answers where the ball is at a path time, when it passes a ground
// distance, where and when arcs end or hit obstacles; played out by Advance,
// it moves its target transform and reports path events, each at most once
// per launch: 0 first arc ended, 1 playback finished, 2 ball left play, 3
// apex or early time.
#include <array>
#include <cstdint>
#include <functional>

#include "game/match/ball/FlightSegment.h"
#include "scripting-api/Core/Quaternion.h"
#include "scripting-api/Core/Vectors.h"

namespace BrumeEngine
{
class Transform;
}

namespace game
{
class BallPath
{
public:
    using Vector3 = BrumeEngine::Vector3;
    using Quaternion = BrumeEngine::Quaternion;
    using Listener = std::function<void(int32_t)>;

    enum Event : int32_t
    {
        kFirstArcEnded = 0,
        kFinished = 1,
        kLeftPlay = 2,
        kEarly = 3,
    };

    BallPath();

    void Reset();
    // inMomentum false: speed is in km/h. False only when the first arc
    // cannot be launched (logged).
    bool Build(bool inMomentum, bool isThrow, float speed);

    Vector3 GetPositionAtTime(float t) const;
    Vector3 GetCurrentPosition() const { return GetPositionAtTime(m_Elapsed); }
    float TimeAtGroundDistance(float x) const;
    void Advance(float dt);
    void CheckEvents(float t);
    bool CheckLeftPlay(float t);

    // Index errors outside 0-9 and 0-2.
    FlightSegment& GetArc(int32_t i);
    const FlightSegment& GetArc(int32_t i) const;
    RollSegment& GetRoll(int32_t j);
    const RollSegment& GetRoll(int32_t j) const;

    Vector3 GetArcEnd(int32_t i) const { return GetArc(i).end; }
    float GetArcEndTime(int32_t i) const;
    Vector3 ArcPositionAt(int32_t i, float t) const { return GetArc(i).PositionAt(t); }
    float ArcTimeAtGroundDistance(int32_t i, float x) const;
    Vector3 ArcPointAtHeight(int32_t i, float h, float& time) const;
    bool FindArcAt(float t, int32_t& index) const;
    bool IsInFlightAt(float t) const;
    bool FindRollAt(float t, int32_t& index) const;
    bool IsRollingAt(float t) const;
    const FlightSegment* GetCurrentArc() const;
    const RollSegment* GetCurrentRoll() const;
    Vector3 GetChordAt(float t) const;
    float GetSpeedKmhAt(float t) const;
    int32_t FindFirstObstacleArc(Vector3& point) const;
    int32_t FindFirstMarkerArc() const;
    int32_t FindOutOfPlayArc() const;
    float GetMarkerTime() const;
    bool HasObstacleBefore(float t) const;
    bool HasFairWallHit() const;
    bool PositionAtDistanceFromLaunch(const Vector3& p, Vector3& position) const;
    bool HasObstacleBelowEnd() const;
    Vector3 GetObstaclePosition() const { return GetPositionAtTime(m_ObstacleTime); }
    // The throw's speed damping by launch angle (drag model off only).
    float DampByAngle(bool mirror, float angle, float value) const;

    // The scene object the playback moves (none: nothing moves).
    void set_Target(BrumeEngine::Transform* target) { m_Target = target; }
    void set_Listener(Listener listener) { m_Listener = static_cast<Listener&&>(listener); }
    bool HasListener() const { return static_cast<bool>(m_Listener); }

    float get_TotalTime() const { return m_TotalTime; }
    float get_Elapsed() const { return m_Elapsed; }
    bool get_Playing() const { return m_Playing; }
    bool get_FirstArcEnded() const { return m_FirstArcEnded; }
    const Quaternion& get_Heading() const { return m_Heading; }
    void set_Heading(const Quaternion& heading) { m_Heading = heading; }
    const Vector3& get_LaunchPosition() const { return m_LaunchPosition; }
    void set_LaunchPosition(const Vector3& position) { m_LaunchPosition = position; }
    float get_ObstacleTime() const { return m_ObstacleTime; }
    float get_ObstacleMomentum() const { return m_ObstacleMomentum; }
    float get_Yaw() const { return m_Yaw; }
    void set_Yaw(float yaw) { m_Yaw = yaw; }
    float get_Mass() const { return m_Mass; }
    void set_Mass(float mass) { m_Mass = mass; }
    float get_Elevation() const { return m_Elevation; }
    void set_Elevation(float elevation) { m_Elevation = elevation; }
    float get_SpeedKmh() const { return m_SpeedKmh; }
    float get_Momentum() const { return m_Momentum; }
    void set_Curve(bool curve) { m_Curve = curve; }
    void set_CurveAngle(float angle) { m_CurveAngle = angle; }
    void set_CurveStartFraction(float fraction) { m_CurveStartFraction = fraction; }
    bool get_DragModel() const { return m_DragModel; }
    void set_DragModel(bool drag) { m_DragModel = drag; }
    bool get_BounceModel() const { return m_BounceModel; }
    void set_BounceModel(bool bounce) { m_BounceModel = bounce; }

private:
    void ReloadTuning();
    void Send(int32_t event);
    void MoveTarget(const Vector3& position);
    void JudgeFairFoul();

    bool m_BounceModel = true;
    float m_ReboundLow = 1.0f;
    float m_ReboundHigh = 1.0f;
    float m_AngleFactor = 1.0f;
    bool m_DragModel = true;
    float m_DecayFactor = 1.0f;
    float m_ThrowDeceleration = 1.0f;
    std::array<FlightSegment, 10> m_Arcs;
    std::array<RollSegment, 3> m_Rolls;
    Vector3 m_LaunchPosition;
    float m_Mass = 0.0f;
    float m_Yaw = 0.0f;
    float m_Elevation = 0.0f;
    float m_SpeedKmh = 0.0f;
    float m_Momentum = 0.0f;
    Quaternion m_Heading = Quaternion::get_identity();
    bool m_Playing = false;
    float m_TotalTime = 0.0f;
    float m_Elapsed = 0.0f;
    Listener m_Listener;
    bool m_FirstArcEnded = false;
    bool m_LeftPlaySent = false;
    bool m_EarlySent = false;
    float m_ObstacleMomentum = 0.0f;
    float m_ObstacleTime = -1.0f;
    bool m_Curve = false;
    float m_CurveAngle = 0.0f;
    float m_CurveStartFraction = 0.0f;
    BrumeEngine::Transform* m_Target = nullptr;
};
} // namespace game
