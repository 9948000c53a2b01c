#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/match/ball/BallPathCurve.h"
#include "game/match/ball/FlightSegment.h"
#include "scripting-api/Core/Gizmos.h"
#include "scripting-api/Core/tests/ScriptingApiTestFixture.h"

using BrumeEngine::Quaternion;
using BrumeEngine::Vector3;
using game::BallPathCurve;

namespace
{
void ExpectNear(const Vector3& a, const Vector3& b)
{
    EXPECT_NEAR(a.x, b.x, 1e-5f);
    EXPECT_NEAR(a.y, b.y, 1e-5f);
    EXPECT_NEAR(a.z, b.z, 1e-5f);
}

// The Hermite point of segment i at s with the given tangents.
Vector3 Hermite(const Vector3& p0, const Vector3& p1, const Vector3& m0, const Vector3& m1, float s)
{
    const float h00 = (1 - s) * (1 - s) * (1 + 2 * s), h10 = s * (1 - s) * (1 - s);
    const float h01 = s * s * (3 - 2 * s), h11 = s * s * (s - 1);
    return m0 * h10 + p0 * h00 + p1 * h01 + m1 * h11;
}
} // namespace

TEST(BallPathCurve, SegmentsTangentsAndEnds)
{
    BallPathCurve curve;
    EXPECT_EQ(curve.Evaluate(0.5f), Vector3()); // before Init

    const std::vector<Vector3> P = {Vector3(0, 0, 0), Vector3(1, 2, 4), Vector3(3, 3, 9), Vector3(4, 1, 15)};
    ASSERT_TRUE(curve.Init(4, P.data()));
    curve.SetZScale(2.0f);
    // t = 0.5 with four points: segment 1 at s = 0.5, the Hermite form on
    // every component (the eased form is for the segments before the last two).
    Vector3 mid = Hermite(P[1], P[2], (P[2] - P[0]) * 0.5f, (P[3] - P[1]) * 0.5f, 0.5f);
    mid.z *= 2.0f;
    ExpectNear(curve.Evaluate(0.5f), mid);
    // t = 1 and beyond: the last point, z scaled; x and y untouched.
    ExpectNear(curve.Evaluate(1.0f), Vector3(4, 1, 30));
    ExpectNear(curve.Evaluate(1.3f), Vector3(4, 1, 30));
}

// With five points segment 0 eases y and z linearly by the next segment's
// slope ratio; x keeps the Hermite value. A segment whose points share y
// (the ease would divide by 0) keeps the Hermite y.
TEST(BallPathCurve, EasedEarlySegments)
{
    const std::vector<Vector3> P = {Vector3(0, 0, 0), Vector3(1, 1, 2), Vector3(2, 3, 6), Vector3(3, 4, 9),
                                    Vector3(4, 4, 12)};
    BallPathCurve curve;
    curve.Init(5, P.data());
    const float t = 0.125f; // segment 0, f = 0.5
    const Vector3 h = Hermite(P[0], P[1], (P[1] - P[0]) * 0.5f, (P[2] - P[0]) * 0.5f, 0.5f);
    const float ry = (3.0f - 1.0f) / 1.0f, rz = (6.0f - 2.0f) / 2.0f;
    const Vector3 got = curve.Evaluate(t);
    EXPECT_NEAR(got.x, h.x, 1e-5f);
    EXPECT_NEAR(got.y, (1 - 0.5f * 0.5f * (ry - 1)) * 0.5f * 1.0f, 1e-5f);
    EXPECT_NEAR(got.z, (1 - 0.5f * 0.5f * (rz - 1)) * 0.5f * 2.0f, 1e-5f);

    std::vector<Vector3> flat = P;
    flat[1].y = 0.0f; // P[0].y == P[1].y
    curve.Init(5, flat.data());
    const Vector3 hf = Hermite(flat[0], flat[1], (flat[1] - flat[0]) * 0.5f, (flat[2] - flat[0]) * 0.5f, 0.5f);
    const Vector3 eased = curve.Evaluate(t);
    EXPECT_TRUE(std::isfinite(eased.y));
    EXPECT_NEAR(eased.y, hf.y, 1e-5f);
}

TEST(BallPathCurve, PlacementInTheWorld)
{
    scriptapitests::StartScriptingApi(); // rotations are the engine's
    const std::vector<Vector3> P = {Vector3(1, 0, 0), Vector3(1, 1, 1), Vector3(1, 2, 2), Vector3(1, 3, 3)};
    BallPathCurve curve;
    curve.Init(4, P.data());
    curve.SetRotation(Quaternion::AngleAxis(90.0f, Vector3::get_up()));
    curve.SetOffset(Vector3(10, 0, 0));
    ExpectNear(curve.EvaluateWorld(0.0f), curve.Evaluate(0.0f)); // not placed
    curve.SetPlaced(true);
    ExpectNear(curve.EvaluateWorld(0.0f), Vector3(10, 0, -1));
    ExpectNear(curve.EvaluateWorld(1.0f), Vector3(13, 3, -1));
    ExpectNear(curve.EvaluateWith(Quaternion::get_identity(), Vector3(), 1.0f), Vector3(1, 3, 3));
}

// Debug drawing goes through the gizmo recorder: a connected red line along
// the placed curve and a sphere on each placed control point; a roll drawn
// every 0.01 s up to its stop; nothing for a curve not set up or a broken
// roll.
TEST(BallPathCurve, DebugDrawingThroughGizmos)
{
    using BrumeEngine::Gizmos;
    scriptapitests::StartScriptingApi();
    Gizmos::Clear();
    BallPathCurve curve;
    curve.DrawGizmos();
    EXPECT_TRUE(Gizmos::GetLines().empty());

    const std::vector<Vector3> P = {Vector3(0, 1, 0), Vector3(0, 1.2f, 5), Vector3(0.3f, 0.9f, 10), Vector3(0.4f, 0.7f, 18)};
    ASSERT_TRUE(curve.Init(4, P.data()));
    curve.SetRotation(Quaternion::AngleAxis(90.0f, Vector3(0, 1, 0)));
    curve.SetOffset(Vector3(2, 0, -1));
    curve.SetPlaced(true);
    curve.DrawGizmos();
    const std::vector<Gizmos::Line>& lines = Gizmos::GetLines();
    ASSERT_GE(lines.size(), 100u);
    ASSERT_LE(lines.size(), 101u);
    ExpectNear(lines.front().from, curve.EvaluateWorld(0.0f));
    for (size_t i = 1; i < lines.size(); ++i)
        ExpectNear(lines[i].from, lines[i - 1].to);
    ExpectNear(lines.back().to, curve.EvaluateWorld(1.0f));
    EXPECT_EQ(lines.back().color.r, 1.0f);
    EXPECT_EQ(lines.back().color.g, 0.0f);
    ASSERT_EQ(Gizmos::GetSpheres().size(), 4u);
    ExpectNear(Gizmos::GetSpheres()[3].center, curve.EvaluateWorld(1.0f));
    EXPECT_FLOAT_EQ(Gizmos::GetSpheres()[0].radius, 0.05f);

    Gizmos::Clear();
    game::RollSegment roll;
    roll.start = Vector3(1, 0, 2);
    roll.speed = 10.0f;
    roll.acceleration = -4.0f;
    roll.duration = 2.5f;
    roll.DrawDebug();
    ASSERT_EQ(Gizmos::GetLines().size(), 250u);
    ExpectNear(Gizmos::GetLines().front().from, roll.PositionAt(0.0f));
    ExpectNear(Gizmos::GetLines().back().to, roll.PositionAt(2.5f));
    for (float broken : {std::nanf(""), 0.0f, INFINITY})
    {
        Gizmos::Clear();
        roll.duration = broken;
        roll.DrawDebug();
        EXPECT_TRUE(Gizmos::GetLines().empty()) << broken;
    }
    Gizmos::Clear();
}
