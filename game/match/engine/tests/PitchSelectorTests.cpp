#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "game/match/engine/PitchSelector.h"
#include "game/match/engine/tests/PlannerFixture.h"
#include "scripting-api/Core/Quaternion.h"

namespace
{
using BrumeEngine::Random;
using BrumeEngine::Vector2;
using BrumeEngine::Vector3;
using game::PitchSelector;

class PitchSelectorTest : public gametest::PlannerTest
{
protected:
    void SetUp() override
    {
        gametest::PlannerTest::SetUp();
        selector = sys::New<PitchSelector>(match);
    }
    sys::Ref<PitchSelector> selector;
};

// The draw the next call will see, without using it up.
float PeekRange(uint32_t seed, float min, float max)
{
    GetGlobalRandom().SetSeed(seed);
    const float value = Random::Range(min, max);
    GetGlobalRandom().SetSeed(seed);
    return value;
}
} // namespace

TEST_F(PitchSelectorTest, PlanStartsAtTheZoneCentreUndecided)
{
    EXPECT_EQ(selector->get_PlannedType(), 0);
    EXPECT_EQ(selector->get_PlannedIntent(), PitchSelector::kUndecided);
    EXPECT_FLOAT_EQ(selector->get_PlannedLocation().y, 0.9f);
    selector->SetPlan(301, 2, Vector2(0.1f, 0.2f));
    selector->Reset();
    EXPECT_EQ(selector->get_PlannedType(), 0);
    EXPECT_EQ(selector->get_PlannedIntent(), 5);
    EXPECT_FLOAT_EQ(selector->get_PlannedLocation().x, 0.0f);
}

// The computer's plan: a repertoire pitch, a point of a drawn cell (the
// centre cell only when the 100 % roll of an offline kind-0 team says so),
// and the intent left undecided.
TEST_F(PitchSelectorTest, DefaultPlanDrawsTypeAndCell)
{
    match->get_FieldingTeam()->Entry->OwnerId = 0; // kind 0
    for (float centreChance : {0.0f, 100.0f})
    {
        SetGrid({{76, centreChance}});
        std::set<int32_t> cells;
        for (uint32_t seed = 1; seed <= 60; ++seed)
        {
            GetGlobalRandom().SetSeed(seed);
            selector->SetPlan(0, 2, Vector2());
            selector->PlanDefaultPitch();
            const int32_t type = selector->get_PlannedType();
            EXPECT_TRUE(type == 301 || type == 302) << type;
            EXPECT_EQ(selector->get_PlannedIntent(), 5);
            const Vector2 at = selector->get_PlannedLocation();
            cells.insert(game::MatchMath::GetZoneCell(at.x, at.y));
        }
        if (centreChance == 100.0f)
            EXPECT_EQ(cells, std::set<int32_t>{4});
        else
            EXPECT_GT(cells.size(), 5u);
    }
}

// Weights 10, 20, 30 and 15 for intents 3, 2, 1 and 4 (the same at every
// skill): the draw falls into them in that order, the rest is intent 0.
TEST_F(PitchSelectorTest, IntentThresholds)
{
    SetGrid({{0, 10}, {1, 10}, {2, 20}, {3, 20}, {4, 30}, {5, 30}, {6, 15}, {7, 15}});
    std::set<int32_t> seen;
    for (uint32_t seed = 1; seed <= 80; ++seed)
    {
        const float r = PeekRange(seed, 0.0f, 100.0f);
        const int32_t expected = r < 10 ? 3 : r < 30 ? 2 : r < 60 ? 1 : r < 75 ? 4 : 0;
        EXPECT_EQ(selector->RollIntent(), expected) << r;
        seen.insert(expected);
    }
    EXPECT_EQ(seen.size(), 5u);
}

// Centre share 0.2 always; the inside share 0.3 only beyond the inside line
// (x < -0.2 for this batter, x > 0.2 for one with the hand-side flag); the
// low share 0.1 only below y 0.6. One draw u picks the grade among them.
TEST_F(PitchSelectorTest, CommandGradeSharesByLocation)
{
    pitch = {{17, 0.2f}, {18, 0.3f}, {19, 0.1f}, {47, 0.6f}, {48, 0.2f}};
    LoadAll();
    const struct
    {
        float x, y;
        bool handSide;
        float inside, low;
    } cases[] = {
        {0.0f, 0.9f, false, 0.0f, 0.0f},  {-0.25f, 0.9f, false, 0.3f, 0.0f}, {0.25f, 0.9f, false, 0.0f, 0.0f},
        {0.25f, 0.9f, true, 0.3f, 0.0f},  {0.0f, 0.5f, false, 0.0f, 0.1f},   {-0.25f, 0.5f, false, 0.3f, 0.1f},
    };
    for (const auto& c : cases)
    {
        Batter()->HandFlag = c.handSide;
        std::set<int32_t> grades;
        for (uint32_t seed = 1; seed <= 60; ++seed)
        {
            const float u = PeekRange(seed, 0.0f, 1.0f);
            const int32_t expected = u < 0.2f ? 0 : u < 0.2f + c.inside ? 1 : u < 0.2f + c.inside + c.low ? 2 : 3;
            EXPECT_EQ(selector->RollCommandGrade(false, c.x, c.y), expected) << c.x << ", " << c.y << " u " << u;
            grades.insert(expected);
        }
        EXPECT_EQ(grades.count(1) != 0, c.inside > 0.0f);
        EXPECT_EQ(grades.count(2) != 0, c.low > 0.0f);
    }
    // Rolled to the total, some mistake is always drawn.
    Batter()->HandFlag = false;
    for (uint32_t seed = 1; seed <= 40; ++seed)
    {
        GetGlobalRandom().SetSeed(seed);
        EXPECT_NE(selector->RollCommandGrade(true, -0.25f, 0.5f), 3);
    }
}

TEST_F(PitchSelectorTest, EachGradeChangesThePitch)
{
    EXPECT_EQ(PitchSelector::GradeForIntent(4), 2);
    EXPECT_EQ(PitchSelector::GradeForIntent(0), 0);
    EXPECT_EQ(PitchSelector::GradeForIntent(2), 3);

    // Centre: an intent-4 first-slot pitch at the zone centre.
    int32_t type = 302, intent = 1;
    Vector2 at(0.2f, 0.5f);
    selector->ApplyCommandGrade(0, type, at, intent);
    EXPECT_EQ(type, 301);
    EXPECT_EQ(intent, 4);
    EXPECT_FLOAT_EQ(at.x, 0.0f);
    EXPECT_FLOAT_EQ(at.y, 0.9f);

    // Inside: across to the batter's side; low: down to 0.1.
    for (bool handSide : {false, true})
    {
        Batter()->HandFlag = handSide;
        type = 302, intent = 1, at = Vector2(0.1f, 1.0f);
        selector->ApplyCommandGrade(1, type, at, intent);
        EXPECT_FLOAT_EQ(at.x, handSide ? 0.55f : -0.55f);
        EXPECT_FLOAT_EQ(at.y, 1.0f);
    }
    at = Vector2(0.1f, 1.0f);
    selector->ApplyCommandGrade(2, type, at, intent);
    EXPECT_FLOAT_EQ(at.x, 0.1f);
    EXPECT_FLOAT_EQ(at.y, 0.1f);
    EXPECT_EQ(type, 302);
    EXPECT_EQ(intent, 1);

    // Ordinary: the pitcher's scatter around the target.
    pitch = {{4, 1.0f}, {5, 2.0f}, {9, 3.0f}, {10, 3.0f}, {11, 3.0f}, {12, 0.5f}, {13, 0.5f}};
    LoadAll();
    GetGlobalRandom().SetSeed(9);
    const Vector2 scatter = game::MatchMath::RollPitchScatter(0.1f, 1.0f);
    ASSERT_GT(scatter.x * scatter.x + scatter.y * scatter.y, 0.0f);
    GetGlobalRandom().SetSeed(9);
    at = Vector2(0.1f, 1.0f);
    selector->ApplyCommandGrade(3, type, at, intent);
    EXPECT_FLOAT_EQ(at.x, 0.1f + scatter.x);
    EXPECT_FLOAT_EQ(at.y, 1.0f + scatter.y);
}

// A known row: top speeds 120 and 150 km/h, the pitch's second rating 20
// of 0-100 gives 126 km/h at the top draw; the divisor 0.001 turns the
// formula into metres over metres per second.
TEST_F(PitchSelectorTest, FlightTimeFromAKnownRow)
{
    pitch = {{26, 0.1f}, {60, 0.9f}, {61, 0.95f}, {62, 1.0f}, {63, 0.8f}, {64, 1.1f}, {21, 0.5f}};
    LoadAll();
    game::MatchPlayer& pitcher = *Pitcher();
    ASSERT_FLOAT_EQ(pitcher.Abilities->GetPitchValue(301, 1), 20.0f);
    const float metres = 18.44f * 3.6f;
    const struct
    {
        int32_t intent;
        float draw, speed;
    } cases[] = {
        {1, 1.0f, 126.0f},
        {1, 0.0f, 126.0f * 0.9f},         // the slowest draw
        {3, 1.0f, 126.0f * 0.9f},         // intent factors
        {0, 1.0f, 126.0f * 1.1f},
        {4, 1.0f, 126.0f * 0.8f * 0.5f},  // intent 4: both factors
        {5, 1.0f, 126.0f},                // undecided: none
    };
    for (const auto& c : cases)
        EXPECT_NEAR(PitchSelector::FlightTimeFromRow(pitcher, 301, 120.0f, 150.0f, 0.001f, c.intent, c.draw),
                    metres / c.speed, 1e-4f)
            << c.intent << " " << c.draw;
}

TEST_F(PitchSelectorTest, QualityByRatingAndIntent)
{
    pitch = {{22, 0.5f}};
    LoadAll();
    const float rating = Pitcher()->Abilities->GetPitchValue(301, 0);
    EXPECT_FLOAT_EQ(selector->ComputeQuality(301, 1), rating / 100.0f);
    EXPECT_FLOAT_EQ(selector->ComputeQuality(301, 4), rating / 100.0f * 0.5f);
    // Not in the repertoire: logged, the lowest rating.
    gametest::ClearGameLog();
    EXPECT_FLOAT_EQ(selector->ComputeQuality(999, 1), 0.0f);
    EXPECT_EQ(gametest::ErrorTexts().size(), 1u);
}

// Row A's last point against row B's point of the same index; a row B
// shorter than row A's count keeps the target (logged) instead of reading
// past it.
TEST_F(PitchSelectorTest, BreakCorrectedAim)
{
    const std::vector<Vector3> a = {{0, 0, 18}, {0.1f, 0.2f, 9}, {0.3f, 0.4f, 0}};
    const std::vector<Vector3> b = {{0, 0, 18}, {0.2f, 0.1f, 9}, {0.5f, 0.1f, 0}};
    const Vector2 target(0.1f, 0.8f);
    Vector2 aim = PitchSelector::CorrectAimByRows(target, a, 3, b);
    EXPECT_FLOAT_EQ(aim.x, 0.1f - 0.3f + 0.5f);
    EXPECT_FLOAT_EQ(aim.y, 0.8f + 0.4f - 0.1f);

    const struct
    {
        int32_t count;
        size_t bPoints;
    } bad[] = {{3, 2}, {0, 3}, {4, 3}};
    for (const auto& c : bad)
    {
        gametest::ClearGameLog();
        aim = PitchSelector::CorrectAimByRows(target, a, c.count, std::span<const Vector3>(b.data(), c.bPoints));
        EXPECT_EQ(aim.x, target.x);
        EXPECT_EQ(aim.y, target.y);
        EXPECT_EQ(gametest::ErrorTexts().size(), 1u) << c.count;
    }
}
