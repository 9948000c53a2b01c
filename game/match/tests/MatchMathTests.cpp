#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Runtime/Math/Random.h"
#include "game/core/ParamTables.h"
#include "game/data/GradeRangeTable.h"
#include "game/data/SkillDiffTables.h"
#include "game/data/tests/TableTestHelpers.h"
#include "game/match/MatchMath.h"
#include "game/match/fielding/FieldManager.h"
#include "scripting-api/Core/SpriteAtlas.h"
#include "scripting-api/Core/tests/ScriptingApiTestFixture.h"

namespace
{
using game::MatchMath;

// ParamListB rows: 0 ability maximum, 1 minimum, 3-5 zone width, height,
// bottom.
std::string PaletteRows(float max, float min)
{
    std::string text = std::to_string(max) + "\n" + std::to_string(min) + "\n0\n0.6\n0.9\n0.45\n";
    return text + gametest::RepeatLines(27 - 6, "0");
}

class MatchMathTest : public ::testing::Test
{
protected:
    void SetUp() override { scriptapitests::StartScriptingApi(); }
    void Load(float max, float min)
    {
        data.Write("param_list_b", PaletteRows(max, min));
        game::ParamListB::get_Instance()->Clear();
        ASSERT_TRUE(game::ParamListB::get_Instance()->Load());
        MatchMath::SetupStrikeZone();
    }
    gametest::MasterDataFolder data;
};
} // namespace

TEST_F(MatchMathTest, ZoneCellsAndStrictInsideTest)
{
    Load(100.0f, 0.0f);
    const BrumeEngine::Rect zone = MatchMath::GetZoneRect();
    EXPECT_FLOAT_EQ(zone.get_x(), -0.3f);
    EXPECT_FLOAT_EQ(zone.get_y(), 0.45f);
    EXPECT_FLOAT_EQ(MatchMath::GetZoneCentre().y, 0.9f);
    const struct
    {
        float x, y;
        int32_t cell;
        bool inside;
    } cases[] = {
        {0.0f, 0.9f, 4, true},    // the centre
        {-5.0f, 5.0f, 0, false},  // far above and left
        {5.0f, -5.0f, 8, false},  // below and right
        {-0.25f, 1.3f, 0, true},  // top left inside
        {0.25f, 0.5f, 8, true},   // bottom right inside
        {0.3f, 0.9f, 5, false},   // on the right edge: not inside
        {0.0f, 0.45f, 7, false},  // on the bottom edge
        {-0.3f, 1.35f, 0, false}, // on the corner
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.x << ", " << c.y);
        EXPECT_EQ(MatchMath::GetZoneCell(c.x, c.y), c.cell);
        EXPECT_EQ(MatchMath::IsInsideZone(c.x, c.y), c.inside);
    }
    GetGlobalRandom().SetSeed(5);
    for (int i = 0; i < 50; ++i)
    {
        const BrumeEngine::Vector2 p = MatchMath::RandomPointInZone();
        EXPECT_TRUE(MatchMath::IsInsideZone(p.x, p.y));
    }
}

TEST_F(MatchMathTest, RatiosAndChances)
{
    Load(100.0f, 20.0f);
    EXPECT_FLOAT_EQ(MatchMath::InverseLerp(false, 0.0f, 10.0f, 15.0f), 1.0f);
    EXPECT_FLOAT_EQ(MatchMath::InverseLerp(true, 0.0f, 10.0f, 15.0f), 1.5f);
    EXPECT_FLOAT_EQ(MatchMath::InverseLerp(false, 0.0f, 10.0f, -5.0f), 0.0f);
    EXPECT_FLOAT_EQ(MatchMath::AbilityRatio(60.0f), 0.5f);
    EXPECT_FLOAT_EQ(MatchMath::AbilityRatio(500.0f), 1.0f);
    EXPECT_FLOAT_EQ(MatchMath::LerpByAbility(10.0f, 20.0f, 60.0f), 15.0f);
    GetGlobalRandom().SetSeed(11);
    for (int i = 0; i < 200; ++i)
    {
        ASSERT_FALSE(MatchMath::PercentChance(0.0f));
        ASSERT_TRUE(MatchMath::PercentChance(100.0f));
    }
}

// A list that failed to load leaves every row 0: the ratio is 0/0, which
// must not become a NaN that reaches the ball's launch.
TEST_F(MatchMathTest, ZeroOverZeroRatioIsZero)
{
    game::ParamListB::get_Instance()->Clear();
    EXPECT_EQ(MatchMath::AbilityRatio(0.0f), 0.0f);
    EXPECT_EQ(MatchMath::InverseLerp(true, 5.0f, 5.0f, 5.0f), 0.0f);
    EXPECT_FALSE(std::isnan(MatchMath::LerpByAbility(1.0f, 2.0f, 0.0f)));
    // Every other result stays: a value beside equal ends is past them.
    EXPECT_EQ(MatchMath::InverseLerp(false, 5.0f, 5.0f, 6.0f), 1.0f);
    EXPECT_TRUE(std::isinf(MatchMath::InverseLerp(true, 5.0f, 5.0f, 6.0f)));
}

TEST(MatchMath, SkillDifferenceFactor)
{
    gametest::MasterDataFolder data;
    data.Write("skill_diff_params", "-2\n2\n" + gametest::RepeatLines(11, "0"));
    data.Write("skill_diff_curve", "-50\n-20\n0\n20\n50\n");
    game::SkillDiffParams::get_Instance()->Clear();
    game::SkillDiffCurve::get_Instance()->Clear();
    ASSERT_TRUE(game::SkillDiffParams::get_Instance()->Load());
    ASSERT_TRUE(game::SkillDiffCurve::get_Instance()->Load());
    EXPECT_FLOAT_EQ(MatchMath::GetSkillDiffFactor(5.0f, 5.0f), 0.0f);
    EXPECT_FLOAT_EQ(MatchMath::GetSkillDiffFactor(6.5f, 5.0f), 0.5f);   // 1.5 rounds away from zero
    EXPECT_FLOAT_EQ(MatchMath::GetSkillDiffFactor(90.0f, 5.0f), 0.5f);  // clamped to the highest
    EXPECT_FLOAT_EQ(MatchMath::GetSkillDiffFactor(0.0f, 90.0f), -0.5f); // and to the lowest
}

TEST(MatchMath, PositionsKindsAndGeometry)
{
    const struct
    {
        int32_t code, field;
    } positions[] = {{1, 0}, {2, 2}, {9, 9}, {10, 1}, {12, 1}, {13, 0}, {0, 0}};
    for (const auto& p : positions)
        EXPECT_EQ(MatchMath::GetFieldPosition(p.code), p.field) << p.code;
    EXPECT_TRUE(MatchMath::IsKindAllowed(false, 1));
    EXPECT_FALSE(MatchMath::IsKindAllowed(false, 2));
    EXPECT_TRUE(MatchMath::IsKindAllowed(true, 5));
    EXPECT_FALSE(MatchMath::IsKindAllowed(true, 1));
    EXPECT_TRUE(MatchMath::IsKindMiddle(4));
    EXPECT_FALSE(MatchMath::IsKindMiddle(6));

    EXPECT_FLOAT_EQ(MatchMath::GetBasePosition(2).z, 38.5f);
    EXPECT_FLOAT_EQ(MatchMath::GetBasePosition(7).z, 0.0f);
    EXPECT_FLOAT_EQ(MatchMath::GetYaw(0, 0, 1, 0), 90.0f);
    EXPECT_FLOAT_EQ(MatchMath::GetYaw(0, 0, 0, 1), 0.0f);
    const BrumeEngine::Vector3 p = MatchMath::GetPointToward(1, 1, 1, 1, 5); // zero direction
    EXPECT_FLOAT_EQ(p.x, 1.0f);
    EXPECT_FLOAT_EQ(p.z, 1.0f);
    const BrumeEngine::Vector3 q = MatchMath::GetPointAtYawOffset(0, 0, 0, 10, -90, 2);
    EXPECT_NEAR(q.x, 2.0f, 1e-5f);
    EXPECT_NEAR(q.z, 0.0f, 1e-5f);
    // No physics scene: nothing is hit and the outputs are cleared.
    scriptapitests::StartScriptingApi();
    BrumeEngine::Vector3 point(1, 2, 3), normal(1, 1, 1);
    BrumeEngine::GameObject* object = reinterpret_cast<BrumeEngine::GameObject*>(&point);
    EXPECT_FALSE(MatchMath::CastSegment(MatchMath::FieldLayerMask(), BrumeEngine::Vector3(), BrumeEngine::Vector3(0, 0, 1),
                                        true, point, object, normal));
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(normal.x, 0.0f);
}

TEST(MatchMath, SituationClasses)
{
    scriptapitests::StartScriptingApi();
    const struct
    {
        int32_t home, away, half;
        bool isHome;
        int32_t inning, expected;
    } cases[] = {
        {3, 1, 0, true, 9, 9},   // leading from the ninth
        {3, 1, 1, true, 9, 10},  // ... with runs this half
        {1, 5, 0, true, 5, 7},   // trailing by 4
        {1, 3, 0, true, 5, 6},   // trailing by 2
        {1, 5, 1, true, 5, 8},   // trailing with runs this half
        {2, 2, 0, false, 3, 1},  // level, no runs
        {2, 2, 3, false, 3, 5},  // three runs this half
        {2, 2, 1, false, 3, 4},  // level after one run
        {6, 2, 2, true, 3, 3},   // ahead by more than two
        {4, 2, 1, true, 3, 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MatchMath::ClassifySituation(c.home, c.away, c.half, c.isHome, c.inning), c.expected)
            << c.home << "-" << c.away << " half " << c.half << " inning " << c.inning;

    int32_t kind = -1, option = -1;
    EXPECT_EQ(MatchMath::PickStrategyOption(9, 5, 1, true, kind, option), 0);
    EXPECT_EQ(kind, 0);
    EXPECT_EQ(option, 0);
    GetGlobalRandom().SetSeed(3);
    EXPECT_EQ(MatchMath::PickStrategyOption(2, 5, 1, true, kind, option), 2);
    EXPECT_EQ(kind, 3);
    EXPECT_TRUE(option == 1 || option == 2);
    EXPECT_EQ(MatchMath::PickStrategyOption(9, 1, 5, true, kind, option), 1); // behind
    EXPECT_EQ(option, 1);
}

// The grade row holding the value picks its sprite; no row, or a row of
// another name, shows the sixth sprite.
TEST_F(MatchMathTest, GradeSpriteByRange)
{
    game::GradeRangeTable::SetRows({{90, 100, "S"}, {70, 89.5f, "B"}, {0, 69.5f, "E"}});
    sys::Ref<BrumeEngine::SpriteAtlas> atlas = sys::New<BrumeEngine::SpriteAtlas>();
    for (const char* name : {"grade_s", "grade_b", "grade_none"})
        atlas->Sprites[name] = sys::New<sys::Object>();
    const struct
    {
        float value;
        const char* sprite;
    } cases[] = {{100, "grade_s"}, {90, "grade_s"}, {75, "grade_b"}, {10, "grade_none"}, {89.7f, "grade_none"},
                 {150, "grade_none"}};
    for (const auto& c : cases)
    {
        sys::Object* out = nullptr;
        EXPECT_EQ(MatchMath::GetGradeSprite(atlas.Get(), c.value, out), atlas->Sprites[c.sprite].Get()) << c.value;
        EXPECT_EQ(out, atlas->Sprites[c.sprite].Get());
    }
    game::GradeRangeTable::SetRows({});
}
