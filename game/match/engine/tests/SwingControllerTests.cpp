#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "game/core/base/GameSettings.h"
#include "game/match/engine/SwingController.h"
#include "game/match/engine/tests/PlannerFixture.h"
#include "scripting-api/Core/Quaternion.h"
#include "scripting-api/Core/Rect.h"

namespace
{
using BrumeEngine::Vector2;
using BrumeEngine::Vector3;
using game::ContactResult;
using game::SwingController;

class SwingControllerTest : public gametest::PlannerTest
{
protected:
    void SetUp() override
    {
        gametest::PlannerTest::SetUp();
        swing = sys::New<SwingController>(match);
    }
    // Count, zone-class and cell factors of 1: swings at every pitch unless a
    // test changes one.
    static void SwingAlways()
    {
        gametest::Entries grid = {{12, 1}, {13, 1}, {14, 1}, {15, 1}, {39, 1}, {41, 1}};
        for (int32_t key = 16; key <= 21; ++key)
            grid[key] = 1;
        for (int32_t key = 30; key <= 38; ++key)
            grid[key] = 1;
        for (int32_t key = 43; key <= 47; ++key)
            grid[key] = 1;
        SetGrid(grid);
    }
    sys::Ref<SwingController> swing;
};
} // namespace

// The count factor applies to the listed counts only (1-1 uses 1), and the
// cell factor mirrors with the batter's hand side.
TEST_F(SwingControllerTest, ComputerSwingFactors)
{
    SwingAlways();
    SetGrid({{17, 0}}); // 0-2: never
    const struct
    {
        int32_t balls, strikes;
        bool swings;
    } counts[] = {{0, 0, true}, {0, 2, false}, {1, 1, true}, {3, 2, true}};
    for (const auto& c : counts)
        EXPECT_EQ(swing->DecideCpuSwing(2, c.balls, c.strikes, false, 0.0f, 0.9f), c.swings)
            << c.balls << "-" << c.strikes;

    SetGrid({{17, 1}, {37, 0}}); // the top cell on the hand side's far corner
    EXPECT_TRUE(swing->DecideCpuSwing(2, 1, 1, false, -0.25f, 1.3f));  // cell 0
    EXPECT_FALSE(swing->DecideCpuSwing(2, 1, 1, true, -0.25f, 1.3f));
    EXPECT_FALSE(swing->DecideCpuSwing(2, 1, 1, false, 0.25f, 1.3f)); // cell 2
    EXPECT_TRUE(swing->DecideCpuSwing(2, 1, 1, true, 0.25f, 1.3f));

    // Outside the zone the distance band decides: 0.05 past the edge is the
    // first band, far away the last.
    SetGrid({{37, 1}, {43, 1}, {47, 0}});
    game::TuningTable::SetRows({std::vector<float>(game::TuningTable::kColumns, 0.0f)});
    std::vector<std::vector<float>> rows(3, std::vector<float>(game::TuningTable::kColumns, 0.0f));
    rows[2][52] = 0.1f, rows[2][53] = 0.2f, rows[2][54] = 0.3f, rows[2][55] = 0.4f;
    game::TuningTable::SetRows(rows);
    EXPECT_TRUE(swing->DecideCpuSwing(2, 1, 1, false, 0.35f, 0.9f));
    EXPECT_FALSE(swing->DecideCpuSwing(2, 1, 1, false, 2.0f, 0.9f));
}

// Intents 1 and 4 are judged on a displaced copy of the point: the same
// pitch is swung at on some pitches and taken on others.
TEST_F(SwingControllerTest, DisplacedPitchesAreJudgedApart)
{
    SwingAlways();
    SetGrid({{13, 0}, {50, 0.5f}, {49, 0.5f}});
    for (int32_t intent : {1, 4})
    {
        std::set<bool> decisions;
        for (uint32_t seed = 1; seed <= 40; ++seed)
        {
            GetGlobalRandom().SetSeed(seed);
            decisions.insert(swing->DecideCpuSwing(intent, 1, 1, false, 0.25f, 1.3f));
        }
        EXPECT_EQ(decisions.size(), 2u) << intent;
    }
    // Other intents see the point itself.
    for (uint32_t seed = 1; seed <= 10; ++seed)
        EXPECT_TRUE(swing->DecideCpuSwing(2, 1, 1, false, 0.25f, 1.3f));
}

TEST_F(SwingControllerTest, ComputerTargetStaysInTheZone)
{
    bc = {{48, 20.0f}, {49, 20.0f}};
    LoadAll();
    const BrumeEngine::Rect zone = game::MatchMath::GetZoneRect();
    for (uint32_t seed = 1; seed <= 30; ++seed)
    {
        GetGlobalRandom().SetSeed(seed);
        swing->PlanCpuTarget(seed % 2 ? 3.0f : -3.0f, seed % 3 ? -2.0f : 4.0f);
        EXPECT_FLOAT_EQ(swing->Aim.y, 0.9f);
        EXPECT_GE(swing->CpuTarget.x, zone.get_minX());
        EXPECT_LE(swing->CpuTarget.x, zone.get_maxX());
        EXPECT_GE(swing->CpuTarget.y, zone.get_minY());
        EXPECT_LE(swing->CpuTarget.y, zone.get_maxY());
    }
}

TEST_F(SwingControllerTest, CursorLock)
{
    ht = {{0, 0.2f}};
    LoadAll();
    match->get_BattingTeam()->IsAuto = false;
    ASSERT_TRUE(match->get_BattingTeam()->IsUserControlled());
    swing->ComputeContactDiameter();
    EXPECT_FLOAT_EQ(swing->ContactDiameter, 0.2f);
    swing->Cursor = Vector2(0.0f, 0.9f);
    game::GameSettings::SetFlag(2, false);
    swing->UpdateCursorLock(0.1f, 0.9f);
    EXPECT_TRUE(swing->CursorLock);
    swing->UpdateCursorLock(0.1f, 0.79f);
    EXPECT_FALSE(swing->CursorLock);
    game::GameSettings::SetFlag(2, true);
    swing->UpdateCursorLock(0.0f, 0.9f);
    EXPECT_FALSE(swing->CursorLock);
    game::GameSettings::SetFlag(2, false);
}

// The hitting window 1 .. 0 in depth, foul windows 1 .. 1.5 before it and
// -0.5 .. 0 after it; a solid box of 0.1 and an outer box of 0.3.
TEST_F(SwingControllerTest, ContactRegions)
{
    palette.insert({{8, 1.5f}, {9, 1.0f}, {10, 1.0f}, {11, 0.0f}, {12, 0.0f}, {13, -0.5f}});
    ht = {{1, 0.1f}, {2, 0.1f}, {3, 0.3f}, {4, 0.3f}, {21, 1.0f}, {22, 0.0f}};
    LoadAll();
    const Vector2 aim(0.0f, 0.9f);
    const struct
    {
        float h;
        Vector3 p;
        ContactResult result;
    } cases[] = {
        {0.0f, {0.0f, 0.9f, 0.5f}, ContactResult::Solid},   // on the aim point
        {0.0f, {0.045f, 0.945f, 0.5f}, ContactResult::Solid}, // near the solid box's corner
        {0.0f, {0.1f, 0.9f, 0.5f}, ContactResult::Normal},  // the outer box
        {0.0f, {0.2f, 0.9f, 0.5f}, ContactResult::Miss},    // past it
        {-1.5f, {0.0f, 0.9f, 1.2f}, ContactResult::Foul},   // early, in its foul window
        {-1.5f, {0.0f, 0.9f, 1.6f}, ContactResult::Miss},
        {1.5f, {0.0f, 0.9f, -0.2f}, ContactResult::Foul},   // late
        {1.5f, {0.0f, 0.9f, -0.6f}, ContactResult::Miss},
    };
    for (const auto& c : cases)
        EXPECT_EQ(swing->JudgeContact(c.h, c.p, aim), c.result) << c.h << " " << c.p.x << " " << c.p.z;

    // In the outer box: the foul roll, and without the lock a roll that can
    // miss.
    ht[22] = 1.0f;
    LoadAll();
    EXPECT_EQ(swing->JudgeAimOffset(0.1f, 0.9f, aim), ContactResult::Foul);
    ht[21] = 0.0f;
    LoadAll();
    EXPECT_EQ(swing->JudgeAimOffset(0.1f, 0.9f, aim), ContactResult::Miss);
    swing->CursorLock = true;
    EXPECT_EQ(swing->JudgeAimOffset(0.1f, 0.9f, aim), ContactResult::Foul);
}

// The window's fraction is not clamped; a window of no depth is 0/0, taken
// as its start instead of NaN.
TEST_F(SwingControllerTest, TimingValueAndGrades)
{
    palette.insert({{10, 1.0f}, {11, 0.0f}});
    LoadAll();
    EXPECT_FLOAT_EQ(SwingController::TimingValue(1.0f), -1.0f);
    EXPECT_FLOAT_EQ(SwingController::TimingValue(0.5f), 0.0f);
    EXPECT_FLOAT_EQ(SwingController::TimingValue(-0.5f), 2.0f);
    palette[10] = 0.4f;
    palette[11] = 0.4f;
    LoadAll();
    EXPECT_FLOAT_EQ(SwingController::TimingValue(0.4f), -1.0f);
    EXPECT_FALSE(std::isnan(SwingController::TimingValue(0.4f)));

    const std::pair<float, int32_t> grades[] = {{0.04f, 0}, {0.05f, 1}, {0.39f, 1}, {0.4f, 2},
                                                {0.6f, 3},  {0.94f, 3}, {0.95f, 4}, {1.5f, 4}};
    for (const auto& [g, grade] : grades)
        EXPECT_EQ(SwingController::TimingGrade(g), grade) << g;
}

// Dead on the aim point the ball leaves at the base elevation and the
// timing's yaw; the offset adds its share of the bound, and the hand side
// mirrors the yaw.
TEST_F(SwingControllerTest, LaunchAngles)
{
    ht = {{1, 0.1f}, {2, 0.1f}, {39, 30.0f}, {40, -30.0f}, {41, 15.0f}, {42, 10.0f}, {43, -10.0f}, {44, 20.0f},
          {45, -20.0f}};
    LoadAll();
    game::MatchPlayer& batter = *Batter();
    EXPECT_FLOAT_EQ(swing->ComputeVerticalAngle(batter, true, 0.0f), 15.0f);
    EXPECT_FLOAT_EQ(swing->ComputeVerticalAngle(batter, true, 0.05f), 20.0f);  // |e| 1: the bound
    EXPECT_FLOAT_EQ(swing->ComputeVerticalAngle(batter, true, -0.025f), -2.5f); // half way to -20
    EXPECT_FLOAT_EQ(swing->ComputeHorizontalAngle(batter, true, 0.0f, -0.5f), 15.0f);
    EXPECT_FLOAT_EQ(swing->ComputeHorizontalAngle(batter, true, 0.05f, 1.0f), -30.0f + 10.0f);
    batter.HandFlag = true;
    EXPECT_FLOAT_EQ(swing->ComputeHorizontalAngle(batter, true, 0.05f, 1.0f), 20.0f);
}

TEST_F(SwingControllerTest, BackwardLaunchMirrors)
{
    const struct
    {
        float elevation, yaw, mirrored;
    } cases[] = {{100, 100, -80}, {100, 30, -30}, {100, -120, 60}, {90, 30, 30}, {95, -90, 90}};
    for (const auto& c : cases)
    {
        game::BattedBallRecord record;
        record.Elevation = c.elevation;
        record.Yaw = c.yaw;
        SwingController::MirrorBackwardLaunch(record);
        EXPECT_FLOAT_EQ(record.Yaw, c.mirrored) << c.elevation << " " << c.yaw;
        EXPECT_FLOAT_EQ(record.Elevation, c.elevation);
    }
}

TEST_F(SwingControllerTest, ExitSpeedFactors)
{
    for (int32_t i = 50; i <= 61; ++i)
        ht[i] = static_cast<float>(i);
    palette.insert({{14, 0.05f}, {15, 0.1f}, {16, 0.2f}, {17, 0.3f}, {18, 0.9f}, {19, 0.8f}, {20, 0.7f}, {21, 0.6f},
                    {22, 0.5f}});
    LoadAll();
    const std::pair<float, float> angles[] = {{-60, 50}, {-50, 51}, {-45, 51}, {-10, 1}, {-10.5f, 54}, {30, 1},
                                              {30.5f, 55}, {45, 56}, {90, 60}, {95, 61}};
    for (const auto& [a, factor] : angles)
        EXPECT_FLOAT_EQ(SwingController::GetAngleFactor(a), factor) << a;
    // Zone 0.6 x 0.9 from 0.45 up: distances past its edge by band.
    const std::pair<Vector2, float> zone[] = {{{0.0f, 0.9f}, 1.0f},  {{0.3f, 0.9f}, 1.0f},  {{0.32f, 0.9f}, 0.9f},
                                              {{0.0f, 1.43f}, 0.8f}, {{0.0f, 0.3f}, 0.7f}, {{-0.55f, 0.9f}, 0.6f},
                                              {{2.0f, 0.9f}, 0.5f}};
    for (const auto& [p, factor] : zone)
        EXPECT_FLOAT_EQ(SwingController::GetZoneDistanceFactor(p.x, p.y), factor) << p.x << ", " << p.y;
}

// The rolled swing: the forced foul gives exactly (-60, -10) and draws
// nothing after it; otherwise the angles come from their ranges.
TEST_F(SwingControllerTest, RolledLaunch)
{
    ht = {{12, 150.0f}, {13, 30.0f}, {14, 10.0f}, {15, 30.0f}, {16, 10.0f}, {17, -10.0f}, {18, 100.0f}};
    bc = {{16, -30.0f}, {17, -30.0f}, {18, -30.0f}, {19, -30.0f}, {20, -10.0f}, {21, -10.0f}};
    LoadAll();
    GetGlobalRandom().SetSeed(3);
    game::BattedBallRecord record = swing->RollContact(*Batter(), Vector3(0.1f, 1.0f, 0.2f));
    EXPECT_TRUE(record.Hit);
    EXPECT_FALSE(record.Curve);
    EXPECT_FLOAT_EQ(record.Yaw, -60.0f);
    EXPECT_FLOAT_EQ(record.Elevation, -10.0f);
    EXPECT_GE(record.ExitSpeed, 120.0f);
    EXPECT_LE(record.ExitSpeed, 150.0f);
    const float afterFoul = BrumeEngine::Random::get_value();
    GetGlobalRandom().SetSeed(3);
    BrumeEngine::Random::Range(0.0f, 1.0f); // exit speed
    BrumeEngine::Random::Range(0.0f, 1.0f); // the foul roll
    EXPECT_EQ(BrumeEngine::Random::get_value(), afterFoul);

    ht[18] = 0.0f;
    LoadAll();
    for (uint32_t seed = 1; seed <= 20; ++seed)
    {
        GetGlobalRandom().SetSeed(seed);
        record = swing->RollContact(*Batter(), Vector3(0.1f, seed % 2 ? 1.0f : 0.6f, 0.2f));
        EXPECT_GE(record.Yaw, -30.0f);
        EXPECT_LE(record.Yaw, 30.0f);
        if (seed % 2)
            EXPECT_GE(record.Elevation, 10.0f); // above the centre: 10 .. 30
        else
            EXPECT_LE(record.Elevation, 10.0f); // below: -10 .. 10
    }
}
