// Colours, bounds, matrices and rectangles, bit for bit where the formulas
// fix the result.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "platform/scripting-runtime/ScriptClass.h"
#include "platform/scripting-runtime/ScriptRuntime.h"
#include "scripting-api/Core/Color.h"
#include "scripting-api/Core/Matrix4x4.h"
#include "scripting-api/Core/Quaternion.h"
#include "scripting-api/Core/Rect.h"
#include "scripting-api/Core/Time.h"
#include <cstring>
#include "scripting-api/Core/tests/ScriptingApiTestFixture.h"
#include "scripting-api/Core/tests/TestSupport.h"

using namespace BrumeEngine;
using namespace scriptapitests;

namespace
{
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

class ValueTypeTest : public testing::Test
{
protected:
    void SetUp() override { StartScriptingApi(); }
    void TearDown() override { sys::RuntimeCollectPending(); }
};

bool SameBytes(Color32 a, Color32 b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}
} // namespace

TEST(Color, ConstantsAndEquality)
{
    const Color yellow = Color::get_yellow();
    EXPECT_EQ(std::bit_cast<uint32_t>(235.0f / 255.0f), std::bit_cast<uint32_t>(yellow.g));
    EXPECT_EQ(std::bit_cast<uint32_t>(4.0f / 255.0f), std::bit_cast<uint32_t>(yellow.b));
    EXPECT_EQ(1.0f, Color(0.1f, 0.2f, 0.3f).a);

    // The operator tolerates tiny differences; Equals is exact but NaN-aware.
    const Color near(0.5f, 0.5f, 0.5f + 1e-6f, 1.0f);
    EXPECT_TRUE(near == Color::get_gray());
    EXPECT_FALSE(near.Equals(Color::get_gray()));
    const Color withNaN(kNaN, 0, 0, 1);
    EXPECT_TRUE(withNaN.Equals(withNaN));
    EXPECT_FALSE(withNaN == withNaN);
    EXPECT_TRUE(Color(0, 0, 0, 0).Equals(Color(-0.0f, 0, 0, 0)));
}

TEST(Color, ToHsv)
{
    static const struct
    {
        Color color;
        float h, s, v;
    } kRows[] = {
        {Color(1, 0, 0), 0.0f, 1.0f, 1.0f},
        {Color(0, 0, 1), 4.0f / 6.0f, 1.0f, 1.0f},
        {Color(0, 1, 0), 2.0f / 6.0f, 1.0f, 1.0f},
        {Color(0, 0, 0), 0.0f, 0.0f, 0.0f},
        {Color(1, 0, 0.5f), (0.0f + (0.0f - 0.5f) / 1.0f) / 6.0f + 1.0f, 1.0f, 1.0f}, // negative hue wraps
        {Color(0.5f, 0.5f, 0.5f), 0.0f, 0.0f, 0.5f},                                    // grey: no spread
    };
    for (const auto& row : kRows)
    {
        float h = -1, s = -1, v = -1;
        Color::ToHsv(row.color, h, s, v);
        EXPECT_EQ(row.h, h) << row.color.r << ' ' << row.color.g << ' ' << row.color.b;
        EXPECT_EQ(row.s, s);
        EXPECT_EQ(row.v, v);
    }
}

TEST(Color32, ConversionsTruncateAndNaNGivesZero)
{
    static const struct
    {
        Color color;
        Color32 bytes;
    } kRows[] = {
        {Color(0.5f, 1.2f, -0.1f, 1.0f), Color32(127, 255, 0, 255)},
        {Color(0.999f, 0, 0, 0), Color32(254, 0, 0, 0)},
        {Color(kNaN, 1, kNaN, kInf), Color32(0, 255, 0, 255)},
        {Color(-kInf, 0, 0, 0), Color32(0, 0, 0, 0)},
    };
    for (const auto& row : kRows)
        EXPECT_TRUE(SameBytes(row.bytes, Color32::FromColor(row.color))) << row.color.r;

    const Color32 from(0, 0, 0, 0), to(255, 255, 255, 255);
    EXPECT_TRUE(SameBytes(Color32(127, 127, 127, 127), Color32::Lerp(from, to, 0.5f)));
    EXPECT_TRUE(SameBytes(to, Color32::Lerp(from, to, 7.0f)));
    // Clamp01 lets a NaN t through: every channel is NaN, which gives 0.
    EXPECT_TRUE(SameBytes(Color32(0, 0, 0, 0), Color32::Lerp(to, to, kNaN)));
    EXPECT_EQ(1.0f, Color32::ToColor(to).r);
}

TEST_F(ValueTypeTest, ColourForwardersAndText)
{
    const Color c(0.5f, 0.25f, 1.0f, 0.75f);
    const Color linear = c.get_linear();
    EXPECT_LT(linear.r, 0.5f);
    EXPECT_EQ(0.75f, linear.a);
    EXPECT_NEAR(0.5f, linear.get_gamma().r, 1e-5f);
    EXPECT_EQ("RGBA(0.500, 0.250, 1.000, 0.750)", Text(c.ToString()));
    EXPECT_EQ("RGBA(1, 2, 3, 4)", Text(Color32(1, 2, 3, 4).ToString()));
    EXPECT_TRUE(c.Equals(sys::Box(c)));
    EXPECT_FALSE(c.Equals(sys::Box(c.ToVector4())));
    EXPECT_FALSE(c.Equals(static_cast<sys::Object*>(nullptr)));
}

TEST_F(ValueTypeTest, Bounds)
{
    Bounds b(Vector3(1, 1, 1), Vector3(2, 4, 6));
    EXPECT_TRUE(b.get_extents().Equals(Vector3(1, 2, 3)));
    EXPECT_TRUE(b.get_min().Equals(Vector3(0, -1, -2)));
    b.GrowToInclude(Vector3(5, 0, 0)); // beyond x only
    EXPECT_TRUE(b.get_min().Equals(Vector3(0, -1, -2)));
    EXPECT_TRUE(b.get_max().Equals(Vector3(5, 3, 4)));
    EXPECT_TRUE(b.get_center().Equals(Vector3(2.5f, 1, 1)));

    const Bounds nan(Vector3(kNaN, 0, 0), Vector3(1, 1, 1));
    EXPECT_TRUE(nan.Equals(nan));
    EXPECT_FALSE(nan == nan);
    EXPECT_TRUE(b.Equals(sys::Box(b)));
    EXPECT_FALSE(b.Equals(sys::Box(b.get_center())));
    const int32_t expected = b.get_center().GetHashCode() ^ static_cast<int32_t>(uint32_t(b.get_extents().GetHashCode()) << 2);
    EXPECT_EQ(expected, b.GetHashCode());
    EXPECT_EQ("Center: (2.5, 1.0, 1.0), Extents: (2.5, 2.0, 3.0)", Text(b.ToString()));
}

TEST_F(ValueTypeTest, MatrixElementsAndErrors)
{
    Matrix4x4 m;
    for (int32_t i = 0; i < 16; ++i)
        m.set_Item(i, float(i));
    EXPECT_EQ(m.m10, m.get_Item(1, 0));
    EXPECT_EQ(1.0f, m.get_Item(1, 0));
    EXPECT_EQ(4.0f, m.get_Item(0, 1));
    EXPECT_EQ(4.0f, m.m01);
    EXPECT_TRUE(m.GetColumn(2).Equals(Vector4(8, 9, 10, 11)));
    // Only the combined index is checked.
    EXPECT_EQ(4.0f, m.get_Item(4, 0));

    for (int32_t bad : {16, -1})
    {
        EXPECT_EQ("IndexOutOfRangeException", RaisedBy([&] { m.get_Item(bad); }).className);
        EXPECT_EQ("IndexOutOfRangeException", RaisedBy([&] { m.set_Item(bad, 1.0f); }).className);
    }
    EXPECT_EQ("IndexOutOfRangeException", RaisedBy([&] { m.GetColumn(4); }).className);
    // Row 4 is elements 4, 8, 12 and 16: the first three are written before 16 fails.
    EXPECT_EQ("IndexOutOfRangeException", RaisedBy([&] { m.SetRow(4, Vector4(-1, -2, -3, -4)); }).className);
    EXPECT_EQ(-3.0f, m.get_Item(12));
    EXPECT_EQ(15.0f, m.get_Item(15));
    m.SetRow(1, Vector4(-1, -2, -3, -4));
    EXPECT_EQ(-3.0f, m.m12);
}

TEST_F(ValueTypeTest, MatrixProductsPointsEqualityAndHash)
{
    Matrix4x4 identity = Matrix4x4::get_identity();
    identity.m00 = 7.0f;
    EXPECT_EQ(7.0f, identity.get_Item(0));
    EXPECT_EQ(1.0f, Matrix4x4::get_identity().m00); // a copy

    const Matrix4x4 trs = Matrix4x4::TRS(Vector3(1, 2, 3), Quaternion::get_identity(), Vector3(2, 2, 2));
    const Matrix4x4 product = trs * Matrix4x4::get_identity();
    EXPECT_TRUE(product.Equals(trs));
    EXPECT_TRUE((trs * trs.get_inverse()).TransformPointAffine(Vector3(4, 5, 6)).Equals(Vector3(4, 5, 6)));
    EXPECT_TRUE(Matrix4x4::get_identity().TransformPointProjective(Vector3(1, 2, 3)).Equals(Vector3(1, 2, 3)));

    Matrix4x4 flat = Matrix4x4::get_identity();
    flat.m33 = 0.0f; // w is 0 at the origin: no exception, infinities or NaN
    const Vector3 p = flat.TransformPointProjective(Vector3(0, 0, 0));
    EXPECT_TRUE(std::isnan(p.x) || std::isinf(p.x));

    EXPECT_TRUE(Matrix4x4::get_identity().Equals(sys::Box(Matrix4x4::get_identity())));
    EXPECT_FALSE(Matrix4x4::get_identity().Equals(sys::Box(Vector4(1, 0, 0, 0))));
    Matrix4x4 a, b;
    a.m21 = kNaN;
    b.m21 = kNaN;
    EXPECT_TRUE(a.Equals(b));
    a.m21 = 0.0f;
    b.m21 = -0.0f;
    EXPECT_TRUE(a.Equals(b));
    EXPECT_NE(a.GetHashCode(), b.GetHashCode());

    const Matrix4x4 ortho = Matrix4x4::Ortho(-1, 1, -1, 1, 0.1f, 10);
    const FrustumPlanes planes = Matrix4x4::Frustum(-1, 1, -1, 1, 0.5f, 20).get_decomposeProjection();
    EXPECT_NEAR(0.5f, planes.zNear, 1e-4f);
    EXPECT_NEAR(20.0f, planes.zFar, 1e-2f);
    EXPECT_EQ(1.0f, ortho.m00);
    EXPECT_EQ(0.0f, Matrix4x4::Inverse(Matrix4x4()).m00); // singular: zeros
    // Row order: m03 ends the first line.
    EXPECT_EQ("2.00000\t0.00000\t0.00000\t1.00000\n0.00000", Text(trs.ToString()).substr(0, 39));
}

TEST_F(ValueTypeTest, RectEdges)
{
    const Rect r(1, 2, 10, 20);
    static const struct
    {
        Vector2 point;
        bool inside;
    } kContains[] = {{Vector2(1, 2), true}, {Vector2(11, 2), false}, {Vector2(1, 22), false}, {Vector2(10.99f, 21.9f), true}};
    for (const auto& row : kContains)
        EXPECT_EQ(row.inside, r.Contains(row.point)) << row.point.x << ',' << row.point.y;
    EXPECT_FALSE(Rect(0, 0, -5, 5).Contains(Vector2(-1, 1)));
    EXPECT_TRUE(r.Contains(Vector3(1, 2, 99)));

    EXPECT_FALSE(Rect(0, 0, 10, 10).Overlaps(Rect(10, 0, 5, 5))); // shared edge
    EXPECT_TRUE(Rect(0, 0, 10, 10).Overlaps(Rect(9, 9, 5, 5)));
    EXPECT_FALSE(Rect(10, 0, -10, 10).Overlaps(Rect(0, 0, 10, 10)));
    EXPECT_TRUE(Rect(10, 0, -10, 10).Overlaps(Rect(0, 0, 10, 10), true));
    EXPECT_TRUE(Rect::OrderMinMax(Rect(10, 0, -4, 5)).Equals(Rect(6, 0, 4, 5)));

    Rect edges(0, 0, 10, 10);
    edges.set_minX(2);
    EXPECT_TRUE(edges.Equals(Rect(2, 0, 8, 10)));
    edges.set_minY(3);
    edges.set_maxY(4);
    EXPECT_TRUE(edges.Equals(Rect(2, 3, 8, 1)));
    edges.set_maxX(5);
    EXPECT_EQ(3.0f, edges.get_width());
    EXPECT_TRUE(Rect(0, 0, 4, 2).get_center().Equals(Vector2(2, 1)));
}

TEST_F(ValueTypeTest, RectEqualityHashAndText)
{
    const Rect nan(kNaN, 0, 1, 1);
    EXPECT_FALSE(nan == nan);
    EXPECT_TRUE(nan.Equals(nan));
    EXPECT_TRUE(Rect(0, 0, 1, 1) == Rect(-0.0f, 0, 1, 1));
    EXPECT_NE(Rect(0, 0, 1, 1).GetHashCode(), Rect(-0.0f, 0, 1, 1).GetHashCode());
    const Rect r(1, 2, 3, 4);
    const int32_t expected = std::bit_cast<int32_t>(1.0f) ^ int32_t(std::bit_cast<uint32_t>(3.0f) << 2) ^
                             (std::bit_cast<int32_t>(2.0f) >> 2) ^ (std::bit_cast<int32_t>(4.0f) >> 1);
    EXPECT_EQ(expected, r.GetHashCode());
    EXPECT_TRUE(r.Equals(sys::Box(r)));
    EXPECT_FALSE(r.Equals(sys::Box(Vector4(1, 2, 3, 4))));
    EXPECT_EQ("(x:1.00, y:2.00, width:3.00, height:4.00)", Text(r.ToString()));
}

TEST_F(ValueTypeTest, TheEngineTableNamesTheseValueTypes)
{
    const CoreScriptingClasses& classes = GetCoreScriptingClasses();
    EXPECT_EQ(sys::ValueClass<Color>::Get(), classes.Color);
    EXPECT_EQ(sys::ValueClass<Color32>::Get(), classes.Color32);
    EXPECT_EQ(sys::ValueClass<Bounds>::Get(), classes.Bounds);
    EXPECT_EQ(sys::ValueClass<Rect>::Get(), classes.Rect);
    EXPECT_TRUE(classes.Rect->IsValueType());
}

TEST_F(ValueTypeTest, TouchGettersReadTheRecordAndTimeForwards)
{
    // The record as the input call writes it: 17 words.
    uint32_t words[17];
    for (uint32_t i = 0; i < 17; ++i)
        words[i] = i;
    const float position = 1.5f, delta = 0.25f;
    std::memcpy(&words[1], &position, 4);
    std::memcpy(&words[7], &delta, 4);
    Touch touch;
    std::memcpy(&touch, words, sizeof(words));
    EXPECT_EQ(0, touch.get_fingerId());
    EXPECT_EQ(1.5f, touch.get_position().x);
    EXPECT_EQ(delta, touch.get_deltaTime());
    EXPECT_EQ(8, touch.get_tapCount());
    EXPECT_EQ(9, touch.get_phase());
    EXPECT_EQ(10, touch.get_type());

    Time::set_timeScale(0.25f);
    EXPECT_EQ(0.25f, Time::get_timeScale());
    Time::set_timeScale(1.0f);
    EXPECT_GE(Time::get_realtimeSinceStartup(), 0.0f);
    EXPECT_GE(Time::get_frameCount(), 0);
}
