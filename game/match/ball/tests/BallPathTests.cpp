#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/match/ball/BallPath.h"
#include "game/match/ball/BallPhysics.h"
#include "game/match/ball/tests/BallFixture.h"
#include "game/presentation/stadium/HeadlessStadium.h"

using BrumeEngine::Quaternion;
using BrumeEngine::Vector3;
using game::BallPath;
using game::BallPhysics;

namespace
{
class BallPathTest : public testing::Test
{
protected:
    void SetUp() override { gametest::SetBallTables(); }

    // A batted ball's launch as the ball sets it up.
    void Launch(const Vector3& position, float elevation, float yaw, bool drag = true)
    {
        path.set_DragModel(drag);
        path.Reset();
        path.set_Yaw(yaw);
        path.set_Heading(Quaternion::AngleAxis(yaw, Vector3::get_up()));
        path.set_Mass(BallPhysics::kMass);
        path.set_Elevation(elevation);
        path.set_LaunchPosition(position);
    }
    // Plays the path out in frames of 1/60 s, keeping the events.
    std::vector<int32_t> PlayOut()
    {
        std::vector<int32_t> events;
        path.set_Listener([&](int32_t e) { events.push_back(e); });
        for (int32_t frame = 0; frame < 60 * 60 && path.get_Playing(); ++frame)
            path.Advance(1.0f / 60.0f);
        return events;
    }

    gametest::StadiumScope stadium;
    BallPath path;
};
} // namespace

// A ball put down on the grass does not fly: the first arc stays inactive
// and the whole path is one roll with the momentum times the glancing
// rebound, stopping after 1/0.145 s.
TEST_F(BallPathTest, GroundLaunchBecomesARoll)
{
    // A longer path first (into the backstop and back): its later rolls must
    // not linger in the next one.
    Launch(Vector3(0, 0.01f, 0), 0.0f, 180.0f);
    ASSERT_TRUE(path.Build(true, false, 6.0f));
    ASSERT_TRUE(path.GetRoll(1).valid);

    Launch(Vector3(0, 0.01f, 0), 0.0f, 10.0f);
    const float momentum = 2.0f;
    ASSERT_TRUE(path.Build(true, false, momentum));
    EXPECT_FALSE(path.GetArc(0).active);
    EXPECT_EQ(path.GetArc(0).endTime, 0.0f);
    const game::RollSegment& roll = path.GetRoll(0);
    ASSERT_TRUE(roll.valid);
    EXPECT_FLOAT_EQ(roll.momentum, momentum * gametest::kBallTuning[2]);
    EXPECT_FALSE(roll.hitWall);
    EXPECT_NEAR(roll.duration, 1.0f / 0.145f, 1e-3f);
    EXPECT_FLOAT_EQ(path.get_TotalTime(), roll.duration);
    EXPECT_FALSE(path.GetRoll(1).valid);

    // Queries along the roll: positions at the roll's height, beyond the end
    // the final point, the ground distance walked back to its time.
    const Vector3 end = path.GetPositionAtTime(path.get_TotalTime());
    EXPECT_NEAR(end.y, 0.03f, 1e-4f);
    EXPECT_NEAR(BallPhysics::YawBetween(Vector3(), end), 10.0f, 1e-3f);
    EXPECT_EQ(path.GetPositionAtTime(path.get_TotalTime() + 5.0f), end);
    const float t = path.TimeAtGroundDistance(10.0f);
    EXPECT_NEAR(Vector3::Distance(Vector3(0, 0.01f, 0), path.GetPositionAtTime(t)), 10.0f, 0.05f);
    EXPECT_TRUE(path.IsRollingAt(t));
    EXPECT_FALSE(path.IsInFlightAt(t));
}

// Momentum kept at each wall: rolls 0.55 at the backstop (kind 3) and at
// the padded side walls (kind 4), 0.85 at the fence (kind 2); an arc that
// hits a structure keeps 0.65 whatever the angle.
TEST_F(BallPathTest, ReboundsByWhatTheBallMeets)
{
    struct Case
    {
        const char* name;
        float yaw;
        int32_t kind;
        float rebound;
    };
    const Case kRolls[] = {{"backstop", 180.0f, 3, 0.55f}, {"side wall", 135.0f, 4, 0.55f}, {"fence", 0.0f, 2, 0.85f}};
    for (const Case& c : kRolls)
    {
        SCOPED_TRACE(c.name);
        Launch(Vector3(0, 0.01f, 0), 0.0f, c.yaw);
        ASSERT_TRUE(path.Build(true, false, 6.0f));
        const game::RollSegment& first = path.GetRoll(0);
        ASSERT_TRUE(first.hitWall);
        EXPECT_EQ(first.wallKind, c.kind);
        const game::RollSegment& second = path.GetRoll(1);
        ASSERT_TRUE(second.valid);
        EXPECT_NEAR(second.momentum, first.wallMomentum * c.rebound, 1e-4f);
        EXPECT_FLOAT_EQ(path.get_ObstacleTime(), first.endTime);
    }

    // A line drive into the fence below its top.
    Launch(Vector3(0, 1.0f, 0), 14.0f, 0.0f, false);
    ASSERT_TRUE(path.Build(false, false, 400.0f));
    const game::FlightSegment& arc = path.GetArc(0);
    ASSERT_TRUE(arc.hitObstacle);
    EXPECT_EQ(arc.surfaceKind, 2);
    EXPECT_NEAR(arc.end.z, 99.7f, 0.3f);
    EXPECT_FLOAT_EQ(path.get_ObstacleTime(), arc.endTime);
    ASSERT_TRUE(path.GetArc(1).active);
    EXPECT_NEAR(path.GetArc(1).momentum, arc.MomentumAt(arc.duration) * 0.65f, 1e-4f);
    EXPECT_LT(path.GetArc(1).end.z, arc.end.z); // it comes back
}

// A fly ball clearing the fence crosses the marker: fair, passing the
// marker on its first arc, its end in the stands (kind 5, no obstacle).
// Played out, every event comes once: 3 and 0 on the way, 2 once the first
// arc is over, 1 at the end.
TEST_F(BallPathTest, HomeRunPassesTheMarkerAndSendsEachEventOnce)
{
    Launch(Vector3(0, 1.0f, 0), 30.0f, 5.0f);
    ASSERT_TRUE(path.Build(false, false, 350.0f));
    const game::FlightSegment& first = path.GetArc(0);
    EXPECT_TRUE(first.passesMarker);
    EXPECT_EQ(path.FindFirstMarkerArc(), 0);
    EXPECT_FALSE(BallPhysics::IsFoul(path, -1));
    EXPECT_EQ(first.surfaceKind, 5);
    EXPECT_FALSE(first.hitObstacle);
    EXPECT_GT(path.GetMarkerTime(), 0.0f);
    EXPECT_LT(path.GetMarkerTime(), first.endTime);

    const std::vector<int32_t> events = PlayOut();
    EXPECT_EQ(events, (std::vector<int32_t>{3, 0, 2, 1}));
    EXPECT_FALSE(path.get_Playing());
}

// Without a listener events 0 and 3 are used up silently; 2 stays due and
// goes to the first listener set while it is due.
TEST_F(BallPathTest, EventsWithoutAListener)
{
    Launch(Vector3(0, 1.0f, 0), 30.0f, 5.0f);
    ASSERT_TRUE(path.Build(false, false, 350.0f));
    const float arcEnd = path.GetArc(0).endTime;
    while (path.get_Elapsed() < arcEnd + 0.1f)
        path.Advance(1.0f / 60.0f);
    std::vector<int32_t> events;
    path.set_Listener([&](int32_t e) { events.push_back(e); });
    path.Advance(1.0f / 60.0f);
    EXPECT_EQ(events, (std::vector<int32_t>{2}));
}

// A foul fly: the first arc ends beyond the line; the path is foul, and no
// arc keeps a marker crossing.
TEST_F(BallPathTest, FoulFlyKeepsNoMarker)
{
    Launch(Vector3(0, 1.0f, 0), 40.0f, -60.0f);
    ASSERT_TRUE(path.Build(false, false, 150.0f));
    EXPECT_TRUE(BallPhysics::IsFoul(path, 0));
    EXPECT_TRUE(BallPhysics::IsFoul(path, -1));
    EXPECT_EQ(path.FindFirstMarkerArc(), -1);
    EXPECT_EQ(path.GetMarkerTime(), -1.0f);
}

// Bounces on the grass: each arc starts where the last ended, times add up,
// the bounce climbs and the ball never sinks below its end point after the
// apex; a query index outside the arrays raises.
TEST_F(BallPathTest, BouncesChainAndQueriesHoldTogether)
{
    Launch(Vector3(0, 1.0f, 0), 20.0f, 20.0f);
    ASSERT_TRUE(path.Build(false, false, 110.0f));
    int32_t arcs = 0;
    float t = 0.0f;
    for (int32_t i = 0; i < BallPhysics::FlightSegmentCount && path.GetArc(i).active; ++i, ++arcs)
    {
        const game::FlightSegment& arc = path.GetArc(i);
        EXPECT_FLOAT_EQ(arc.startTime, t);
        if (i > 0)
        {
            EXPECT_EQ(arc.start, path.GetArc(i - 1).end);
            EXPECT_GT(arc.elevation, 0.0f);
        }
        EXPECT_GE(arc.PositionAt(arc.duration + 1.0f).y, arc.end.y);
        t = arc.endTime;
    }
    EXPECT_GE(arcs, 2);
    EXPECT_TRUE(path.GetRoll(0).valid);
    EXPECT_FLOAT_EQ(path.GetRoll(0).startTime, t);
    int32_t found = -1;
    ASSERT_TRUE(path.FindArcAt(0.1f, found));
    EXPECT_EQ(found, 0);
    EXPECT_GT(path.GetSpeedKmhAt(0.1f), 100.0f);
    EXPECT_EQ(path.GetPositionAtTime(path.get_TotalTime() + 1.0f), path.GetPositionAtTime(path.get_TotalTime()));
    EXPECT_THROW(path.GetArc(10), sys::ScriptException);
    EXPECT_THROW(path.GetRoll(-1), sys::ScriptException);
}

// Throws fly under half gravity on their first arc with a linear slowdown:
// past the point where the horizontal speed is gone the distance keeps
// growing by half the start speed per second.
TEST(FlightSegmentTest, ThrowArcAndDragModels)
{
    scriptapitests::StartScriptingApi();
    gametest::SetBallTables();
    game::FlightSegment arc;
    arc.dragModel = true;
    arc.linearDeceleration = 4.0f;
    arc.start = Vector3(0, 2.0f, 0);
    ASSERT_TRUE(arc.Launch(true, true, 1, 10.0f * BallPhysics::kMass));
    EXPECT_EQ(arc.gravity, 9.81f);
    ASSERT_TRUE(arc.Launch(true, true, 0, 10.0f * BallPhysics::kMass));
    EXPECT_EQ(arc.gravity, 4.905f);
    EXPECT_NEAR(arc.speed, 10.0f, 1e-5f);
    const float beyond = arc.LocalPointAt(4.0f).z; // speed gone at 2.5 s
    EXPECT_NEAR(arc.LocalPointAt(5.0f).z - beyond, 5.0f, 1e-4f);
    EXPECT_NEAR(arc.LocalPointAt(1.0f).y, -2.4525f, 1e-5f);
    arc.dragModel = false;
    EXPECT_NEAR(arc.LocalPointAt(2.0f).z, 20.0f, 1e-5f);
    EXPECT_NEAR(arc.TimeAtGroundDistance(15.0f), 1.5f, 1e-5f);
}

// The angle damping of throws: bands by |angle| (90 - |angle| mirrored),
// the lerp driven by the signed angle; 15 exactly is in the second band;
// the drag model leaves the value alone.
TEST(BallPathDamping, BandsByAngle)
{
    BallPath path;
    path.set_DragModel(false);
    struct Case
    {
        bool mirror;
        float angle;
        float expected;
    };
    const Case kCases[] = {
        {false, 0.0f, 0.98f}, {false, 7.5f, 0.91f}, {false, 15.0f, 0.84f}, {false, 45.0f, 0.49f},
        {false, 90.0f, 1.0f}, {false, 80.0f, 0.326667f}, {true, 80.0f, 0.84f}, {false, -20.0f, 0.84f},
    };
    for (const Case& c : kCases)
        EXPECT_NEAR(path.DampByAngle(c.mirror, c.angle, 1.0f), c.expected, 1e-5f) << c.angle;
    path.set_DragModel(true);
    EXPECT_EQ(path.DampByAngle(false, 20.0f, 3.0f), 3.0f);
}

// The late curve turns only the first arc, from its start fraction on, out
// to the ball's own side (more yaw for a ball hit right, less for one hit
// left); before the turn starts the arc is the straight one.
TEST_F(BallPathTest, LateCurveBendsTheFirstArcOutward)
{
    for (float yaw : {15.0f, -15.0f})
    {
        SCOPED_TRACE(yaw);
        Launch(Vector3(0, 1.0f, 0), 25.0f, yaw);
        ASSERT_TRUE(path.Build(false, false, 220.0f));
        const game::FlightSegment straight = path.GetArc(0);

        Launch(Vector3(0, 1.0f, 0), 25.0f, yaw);
        path.set_Curve(true);
        path.set_CurveAngle(6.0f);
        path.set_CurveStartFraction(0.5f);
        ASSERT_TRUE(path.Build(false, false, 220.0f));
        const game::FlightSegment& curved = path.GetArc(0);
        EXPECT_EQ(curved.curveEndYaw, yaw + (yaw > 0 ? 6.0f : -6.0f));
        const float early = 0.4f * straight.duration;
        EXPECT_EQ(curved.PositionAt(early), straight.PositionAt(early));
        const float outward = BallPhysics::YawBetween(Vector3(), curved.end) - BallPhysics::YawBetween(Vector3(), straight.end);
        EXPECT_GT(yaw > 0 ? outward : -outward, 1.0f);
        EXPECT_FALSE(path.GetArc(1).curve);
    }
}
