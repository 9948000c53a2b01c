#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/data/BallTables.h"
#include "game/data/tests/MasterDataFolder.h"
#include "game/data/tests/TableTestHelpers.h"
#include "game/match/ball/Ball.h"
#include "game/match/ball/BallPhysics.h"
#include "game/match/ball/tests/BallFixture.h"
#include "scripting-api/Core/GameObject.h"
#include "scripting-api/Core/Transform.h"

using SGameObject = BrumeEngine::GameObject;
using BrumeEngine::Vector3;
using game::Ball;

namespace
{
class BallTest : public testing::Test
{
protected:
    void SetUp() override
    {
        gametest::SetBallTables();
        m_Root = SGameObject::Create(sys::String::NewUTF8("BallHolder"));
        m_Object = SGameObject::Create(sys::String::NewUTF8(Ball::kObjectName));
        m_Object->get_transform()->SetParent(m_Root->get_transform(), false);
        for (const char* name : {Ball::kTrailName, Ball::kEffectName, Ball::kShadowName})
        {
            sys::Ref<SGameObject> child = SGameObject::Create(sys::String::NewUTF8(name));
            child->get_transform()->SetParent(m_Object->get_transform(), false);
        }
        ball.Setup();
    }
    void TearDown() override
    {
        BrumeEngine::Object::DestroyImmediate(m_Root.Get());
        gametest::ClearGameLog();
    }

    float Scale() { return ball.get_BallObject()->get_transform()->get_localScale().x; }

    gametest::StadiumScope stadium;
    sys::Ref<SGameObject> m_Root;
    sys::Ref<SGameObject> m_Object;
    Ball ball;
};
} // namespace

// Each mode shows its children at its scale; the scale is set afresh, so
// repeating a mode keeps it.
TEST_F(BallTest, ModesShowTheirPartsAtTheirScale)
{
    ASSERT_NE(ball.get_BallObject(), nullptr);
    EXPECT_EQ(ball.get_DefaultParent(), m_Root.Get());
    EXPECT_EQ(ball.get_Mode(), Ball::kHidden);
    struct Case
    {
        int32_t mode;
        bool trail, ball, effect, shadow, spinning;
        float scale;
    };
    const Case kCases[] = {
        {0, false, true, true, false, true, 1.2f}, {1, true, true, true, false, true, 1.3f},
        {1, true, true, true, false, true, 1.3f},  {2, true, true, true, true, true, 1.3f},
        {3, false, true, false, false, false, 0.8f}, {5, false, false, false, false, false, 1.0f},
        {4, false, true, true, false, true, 1.0f},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.mode);
        ball.SetMode(c.mode);
        EXPECT_EQ(ball.get_TrailObject()->get_activeSelf(), c.trail);
        EXPECT_EQ(ball.get_BallObject()->get_activeSelf(), c.ball);
        EXPECT_EQ(ball.get_EffectObject()->get_activeSelf(), c.effect);
        EXPECT_EQ(ball.get_ShadowObject()->get_activeSelf(), c.shadow);
        EXPECT_EQ(ball.get_Spinning(), c.spinning);
        EXPECT_NEAR(Scale(), c.scale, 1e-6f);
    }
}

// A batted ball's shadow follows it until its first arc has ended, then
// stays hidden while the later arcs fly; it is 8 at height 50 and above and
// 0.5 on the ground.
TEST_F(BallTest, ShadowOfABattedBall)
{
    ball.PlaceAt(0, 1, 0);
    ASSERT_TRUE(ball.StartFlight(false, Vector3(0, 1, 0), 25.0f, 10.0f, 120.0f, 0, 0));
    game::BallPath* path = ball.get_Path();
    ball.Advance(0.5f);
    ball.Update();
    ASSERT_TRUE(ball.get_ShadowObject()->get_activeSelf());
    const Vector3 at = ball.GetPosition();
    EXPECT_NEAR(ball.get_ShadowObject()->get_transform()->get_position().z, at.z, 1e-4f);
    EXPECT_NEAR(ball.get_ShadowSize(), 0.5f + 7.5f * at.y / 50.0f, 1e-4f);
    while (!path->get_FirstArcEnded())
        ball.Advance(1.0f / 60.0f);
    ASSERT_TRUE(path->GetArc(1).active);
    ball.Update();
    EXPECT_FALSE(ball.get_ShadowObject()->get_activeSelf());
    ball.Advance(0.1f);
    ball.Update();
    EXPECT_FALSE(ball.get_ShadowObject()->get_activeSelf());

    ball.PlaceAt(0, 80, 0);
    ball.UpdateShadow();
    EXPECT_FLOAT_EQ(ball.get_ShadowSize(), 8.0f);
    ball.PlaceAt(0, 0, 0);
    ball.UpdateShadow();
    EXPECT_FLOAT_EQ(ball.get_ShadowSize(), 0.5f);
}

// A launch that can never build (no speed, below the landing height) stops
// past 90 degrees with one error and the ball hidden; a launch value that is
// not a number is not tried at all.
TEST_F(BallTest, UnbuildableLaunchesEnd)
{
    ball.PlaceAt(0, 0.01f, 0);
    EXPECT_FALSE(ball.StartFlight(false, Vector3(0, 0.01f, 0), 10.0f, 0.0f, 0.0f, 0, 0));
    EXPECT_EQ(ball.get_Mode(), Ball::kHidden);
    EXPECT_FALSE(ball.get_Path()->get_Playing());
    EXPECT_EQ(ball.get_Path()->get_Elevation(), 90.0f); // the last one tried
    std::vector<std::string> errors = gametest::ErrorTexts();
    ASSERT_FALSE(errors.empty());
    EXPECT_TRUE(gametest::Contains(errors.back(), "cannot be launched at any elevation up to 90")) << errors.back();

    const float nan = std::nanf("");
    struct Case
    {
        const char* name;
        Vector3 position;
        float elevation, speed;
    };
    const Case kCases[] = {{"speed", Vector3(0, 1, 0), 20.0f, nan},
                           {"elevation", Vector3(0, 1, 0), nan, 100.0f},
                           {"position", Vector3(nan, 1, 0), 20.0f, 100.0f}};
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.name);
        ball.PlaceAt(0, 1, 0);
        gametest::ClearGameLog();
        EXPECT_FALSE(ball.StartFlight(false, c.position, c.elevation, 0.0f, c.speed, 0, 0));
        EXPECT_EQ(ball.get_Mode(), Ball::kHidden);
        errors = gametest::ErrorTexts();
        ASSERT_EQ(errors.size(), 1u); // no build was tried
        EXPECT_TRUE(gametest::Contains(errors[0], "not a number")) << errors[0];
    }
    EXPECT_FALSE(ball.StartThrow(true, Vector3(0, 1, 0), Vector3(0, 0, 1), 5.0f, nan));
    EXPECT_EQ(ball.get_Mode(), Ball::kHidden);

    // A launch that fails low builds a degree or more higher.
    gametest::ClearGameLog();
    ASSERT_TRUE(ball.StartThrow(true, Vector3(0, 1.5f, 0), Vector3(1, 0, 1), 10.0f, 3.0f));
    EXPECT_EQ(ball.get_Mode(), Ball::kThrown);
    EXPECT_TRUE(ball.get_Path()->get_Playing());
}

// Pitch display: progress moves the ball along the curve only while pitched
// and below 1.
TEST_F(BallTest, PitchProgressOnlyWhilePitched)
{
    game::TrajectoryRow row;
    row.id = 301;
    row.count = 4;
    for (int32_t k = 0; k < 4; ++k)
    {
        row.pointsA.push_back(Vector3(0.1f * k, -0.1f * k, 6.0f * k));
        row.pointsB.push_back(Vector3(0.0f, -0.05f * k, 6.0f * k));
    }
    row.crossingAtOne = row.crossingAtZero = 0.9f;
    ball.SetReleaseDistance(18.0f);
    ball.StartPitch(row, 0.5f, Vector3(0.5f, 1.8f, 18.0f), Vector3(0, 0.8f, 0));
    EXPECT_EQ(ball.get_Mode(), Ball::kPitched);
    ASSERT_TRUE(ball.get_PitchPath()->IsReady());
    EXPECT_EQ(ball.get_PitchPath()->GetBlend(), 0.5f);

    ball.SetPitchProgress(0.2f, 0.4f);
    EXPECT_FLOAT_EQ(ball.get_PitchProgress(), 0.5f);
    const Vector3 half = ball.get_PitchPath()->EvaluateWorld(0.5f);
    EXPECT_NEAR(Vector3::Distance(ball.GetPosition(), half), 0.0f, 1e-4f);
    ball.SetPitchProgress(0.4f, 0.4f);
    ball.SetPitchProgress(0.2f, 0.4f); // progress reached 1: no change
    EXPECT_FLOAT_EQ(ball.get_PitchProgress(), 1.0f);
    ball.SetMode(Ball::kBatted);
    ball.set_PitchProgress(0.0f);
    ball.SetPitchProgress(0.2f, 0.4f);
    EXPECT_FLOAT_EQ(ball.get_PitchProgress(), 0.0f);
}

// The late curve of a batted ball from the match constants: a known value,
// speeds in no band start at 0, and a fraction whose value sits on two
// equal bounds counts as 0 instead of NaN.
TEST(BallPhysicsCurve, AngleAndStartFromTheConstants)
{
    std::vector<float> c = {8,   60,  25, 0,   0.2f, 1,   0.3f, -45, 0,   45,  0.3f, 0.1f, 1,   180,
                            140, 80,  1,  0.6f, 0.2f, 200, 150, 0.8f, 150, 110, 0.6f, 110, 60,  0.4f};
    game::MatchConstants::get_Instance()->SetValues(c);
    // elevation 25 (A = C5 = 1), speed 140 (B = C17 = 0.6), yaw 22.5 right of
    // centre for a right-side batter (Y = lerp(0.1, 1, 0.5) = 0.55).
    EXPECT_NEAR(game::BallPhysics::CurveAngle(false, 25.0f, 22.5f, 140.0f), 8.0f * 1.0f * 0.6f * 0.55f, 1e-4f);
    // The other hand side mirrors the yaw.
    EXPECT_NEAR(game::BallPhysics::CurveAngle(true, 25.0f, -22.5f, 140.0f), 8.0f * 0.6f * 0.55f, 1e-4f);
    EXPECT_NEAR(game::BallPhysics::CurveStartFraction(175.0f), 0.7f, 1e-5f);
    EXPECT_NEAR(game::BallPhysics::CurveStartFraction(120.0f), 0.6f, 1e-5f);
    EXPECT_EQ(game::BallPhysics::CurveStartFraction(30.0f), 0.0f);
    EXPECT_EQ(game::BallPhysics::CurveStartFraction(250.0f), 0.0f);

    // Equal bounds: elevation bounds C2 = C3 = 25 and yaw bounds C8 = C9 = 0.
    c[3] = 25.0f;
    c[9] = 0.0f;
    game::MatchConstants::get_Instance()->SetValues(c);
    const float angle = game::BallPhysics::CurveAngle(false, 25.0f, 0.0f, 140.0f);
    EXPECT_TRUE(std::isfinite(angle));
    EXPECT_NEAR(angle, 8.0f * 0.3f * 0.6f * 0.1f, 1e-5f);
    game::MatchConstants::get_Instance()->SetValues({});
}

// The rows' frame has the ball 0.8 above the pivot the curve is turned about:
// a straight row from that height, released anywhere, crosses the plate at
// its aim (within centimetres: the pivot's offset turns with the pitch's
// downward angle).
TEST_F(BallTest, StraightPitchCrossesAtItsAim)
{
    game::TrajectoryRow row;
    row.id = 301;
    row.count = 4;
    for (int32_t k = 0; k < 4; ++k)
    {
        row.pointsA.push_back(Vector3(0.0f, 0.8f, 18.44f * 1.05f * k / 3.0f));
        row.pointsB.push_back(row.pointsA.back());
    }
    row.crossingAtOne = row.crossingAtZero = 1.0f / 1.05f;
    ball.SetReleaseDistance(18.0f);
    const Vector3 release(0.5f, 1.8f, 18.44f);
    for (const Vector3& aim : {Vector3(0, 0.9f, 0), Vector3(-0.3f, 0.5f, 0), Vector3(0.25f, 1.1f, 0)})
    {
        ball.StartPitch(row, 0.5f, release, aim);
        EXPECT_LT(Vector3::Distance(ball.get_PitchPath()->EvaluateWorld(0.0f), release), 0.05f);
        EXPECT_NEAR(ball.get_PitchPoint().x, aim.x, 0.1f);
        EXPECT_NEAR(ball.get_PitchPoint().y, aim.y, 0.1f);
    }
}
