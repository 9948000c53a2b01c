// The math value types, Mathf, Random and the text formatter, bit for bit
// where the formulas fix the result.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

#include "Runtime/Export/Matrix4x4Bindings.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Random.h"
#include "platform/scripting-runtime/ScriptRuntime.h"
#include "scripting-api/Core/BindingAttributes.h"
#include "scripting-api/Core/Bindings.h"
#include "scripting-api/Core/Mathf.h"
#include "scripting-api/Core/Matrix4x4.h"
#include "scripting-api/Core/Quaternion.h"
#include "scripting-api/Core/StringFormatter.h"
#include "scripting-api/Core/Vectors.h"
#include "scripting-api/Core/tests/ScriptingApiTestFixture.h"
#include "scripting-api/Core/tests/TestSupport.h"

using namespace BrumeEngine;
using namespace scriptapitests;

namespace
{
namespace Matrix4x4Calls
{
BRUME_MATRIX4X4_BINDINGS(BRUME_SCRIPT_SLOT)
}
const float kNaN = std::numeric_limits<float>::quiet_NaN();

bool SameBits(float a, float b)
{
    return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
}

class MathTest : public testing::Test
{
protected:
    void SetUp() override { StartScriptingApi(); }
    void TearDown() override { sys::RuntimeCollectPending(); }
};
} // namespace

TEST(Mathf, RoundingAndConversions)
{
    static const struct
    {
        float value;
        float round;
        int32_t roundToInt, ceilToInt, floorToInt;
    } kRows[] = {
        // half to even
        {0.5f, 0.0f, 0, 1, 0},
        {1.5f, 2.0f, 2, 2, 1},
        {2.5f, 2.0f, 2, 3, 2},
        {3.5f, 4.0f, 4, 4, 3},
        {-1.5f, -2.0f, -2, -1, -2},
        {-2.5f, -2.0f, -2, -2, -3},
        {2.4f, 2.0f, 2, 3, 2},
        // saturating
        {3e9f, 3e9f, 2147483647, 2147483647, 2147483647},
        {-3e9f, -3e9f, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::min(),
         std::numeric_limits<int32_t>::min()},
    };
    for (const auto& row : kRows)
    {
        SCOPED_TRACE(row.value);
        EXPECT_TRUE(SameBits(row.round, Mathf::Round(row.value)));
        EXPECT_EQ(row.roundToInt, Mathf::RoundToInt(row.value));
        EXPECT_EQ(row.ceilToInt, Mathf::CeilToInt(row.value));
        EXPECT_EQ(row.floorToInt, Mathf::FloorToInt(row.value));
    }
    // -0.5 rounds to negative zero; NaN converts to 0.
    EXPECT_TRUE(std::signbit(Mathf::Round(-0.5f)));
    EXPECT_EQ(0, Mathf::CeilToInt(kNaN));
    EXPECT_EQ(0, Mathf::RoundToInt(kNaN));
}

TEST(Mathf, SignsAbsAndComparisons)
{
    EXPECT_EQ(1.0f, Mathf::Sign(0.0f));
    EXPECT_EQ(1.0f, Mathf::Sign(-0.0f));
    EXPECT_EQ(-1.0f, Mathf::Sign(kNaN));
    EXPECT_EQ(std::numeric_limits<int32_t>::min(), Mathf::Abs(std::numeric_limits<int32_t>::min()));
    EXPECT_EQ(5, Mathf::Abs(-5));
    EXPECT_TRUE(SameBits(0.0f, Mathf::Abs(-0.0f)));
    // Min and Max take the second value when either is NaN.
    EXPECT_EQ(2.0f, Mathf::Min(kNaN, 2.0f));
    EXPECT_TRUE(std::isnan(Mathf::Min(2.0f, kNaN)));

    static const struct
    {
        float a, b;
        bool nearlyEqual;
    } kRows[] = {
        {1.0f, 1.0000005f, true},
        {0.0f, 1e-37f, false},
        {0.0f, 9e-38f, true},
        {1000.0f, 1000.01f, false},
        {kNaN, kNaN, false},
    };
    for (const auto& row : kRows)
    {
        SCOPED_TRACE(testing::Message() << row.a << " ~ " << row.b);
        EXPECT_EQ(row.nearlyEqual, Mathf::NearlyEqual(row.a, row.b));
    }
}

TEST(Mathf, InterpolationRepeatAndLogs)
{
    EXPECT_EQ(0.0f, Mathf::InverseLerp(2.0f, 2.0f, 7.0f));
    EXPECT_EQ(0.5f, Mathf::InverseLerp(0.0f, 10.0f, 5.0f));
    EXPECT_EQ(0.0f, Mathf::InverseLerp(0.0f, 10.0f, -1.0f));
    EXPECT_EQ(1.0f, Mathf::InverseLerp(0.0f, 10.0f, 11.0f));
    EXPECT_TRUE(std::isnan(Mathf::InverseLerp(0.0f, 10.0f, kNaN)));
    EXPECT_EQ(0.0f, Mathf::Lerp(0.0f, 10.0f, -1.0f));
    EXPECT_EQ(10.0f, Mathf::Lerp(0.0f, 10.0f, 2.0f));
    EXPECT_TRUE(std::isnan(Mathf::Lerp(0.0f, 10.0f, kNaN)));
    EXPECT_EQ(1.5f, Mathf::Repeat(5.5f, 2.0f));
    EXPECT_EQ(2.0f, Mathf::Repeat(-1.0f, 3.0f));
    EXPECT_TRUE(SameBits(0.0f, Mathf::Log(1.0f, 10.0f)));
    EXPECT_EQ(3.0f, Mathf::Log(8.0f, 2.0f));
}

TEST(Mathf, MinOfArray)
{
    auto array = [](std::initializer_list<float> values) {
        sys::Array* a = sys::Array::New(sys::ValueClass<float>::Get(), values.size());
        float* data = static_cast<float*>(a->Data());
        for (float v : values)
            *data++ = v;
        return sys::Ref<sys::Array>(a);
    };
    EXPECT_EQ(0.0f, Mathf::Min(array({}).Get()));
    EXPECT_EQ(1.0f, Mathf::Min(array({3.0f, kNaN, 1.0f}).Get()));
    EXPECT_TRUE(std::isnan(Mathf::Min(array({kNaN, 1.0f}).Get())));
    EXPECT_EQ("NullReferenceException", RaisedBy([] { Mathf::Min(static_cast<sys::Array*>(nullptr)); }).className);
}

TEST(Mathf, DampedApproachWithAPausedFrame)
{
    // Current and target apart: the value stays, the velocity is kept.
    float velocity = 3.0f;
    EXPECT_FLOAT_EQ(1.0f, Mathf::DampedApproach(1.0f, 5.0f, velocity, 0.3f, 100.0f, 0.0f));
    EXPECT_EQ(3.0f, velocity);
    // Equal: the overshoot rule applies; the velocity is 0, not 0/0, so the
    // next step still moves.
    velocity = 0.0f;
    EXPECT_EQ(5.0f, Mathf::DampedApproach(5.0f, 5.0f, velocity, 0.3f, 100.0f, 0.0f));
    EXPECT_EQ(0.0f, velocity);
    const float next = Mathf::DampedApproach(5.0f, 6.0f, velocity, 0.3f, 100.0f, 0.02f);
    EXPECT_TRUE(std::isfinite(next));
    EXPECT_GT(next, 5.0f);
    EXPECT_TRUE(std::isfinite(velocity));
}

TEST(Vectors, EqualityNormalisationAndAngles)
{
    // The tolerance is strict: 1e-5 squared is exactly the threshold.
    EXPECT_FALSE(Vector3(0, 0, 0) == Vector3(0.00001f, 0, 0));
    EXPECT_TRUE(Vector3(0, 0, 0) == Vector3(0.000009f, 0, 0));
    EXPECT_FALSE(Vector3(0, 0, 0).Equals(Vector3(0.000009f, 0, 0)));
    const Vector3 nan(kNaN, kNaN, kNaN);
    EXPECT_TRUE(nan.Equals(nan));
    EXPECT_FALSE(nan == nan);
    EXPECT_TRUE(Vector3(0.0f, 1, 2).Equals(Vector3(-0.0f, 1, 2)));

    Vector2 tiny(0.000001f, 0.0f);
    tiny.Normalize();
    EXPECT_TRUE(tiny.Equals(Vector2(0, 0)));
    Vector2 v(3, 4);
    v.Normalize();
    EXPECT_TRUE(v.Equals(Vector2(0.6f, 0.8f)));

    EXPECT_EQ(90.0f, Vector3::Angle(Vector3(1, 0, 0), Vector3(0, 1, 0)));
    EXPECT_EQ(0.0f, Vector3::Angle(Vector3(0, 0, 0), Vector3(0, 1, 0)));
    EXPECT_EQ(180.0f, Vector3::Angle(Vector3(1, 0, 0), Vector3(-1, 0, 0)));

    EXPECT_TRUE(Vector3::StepTowards(Vector3(0, 0, 0), Vector3(0.3f, 0.1f, 0.7f), 5.0f).Equals(Vector3(0.3f, 0.1f, 0.7f)));
    EXPECT_TRUE(Vector3::StepTowards(Vector3(0, 0, 0), Vector3(10, 0, 0), -1.0f).Equals(Vector3(-1, 0, 0)));
    EXPECT_TRUE(Vector3::LimitLength(Vector3(3, 4, 0), 10.0f).Equals(Vector3(3, 4, 0)));
    EXPECT_TRUE(Vector3::LimitLength(Vector3(3, 4, 0), 1.0f).Equals(Vector3(0.6f, 0.8f, 0)));
    EXPECT_TRUE(Vector3::Min(Vector3(kNaN, 1, 5), Vector3(2, 3, 4)).Equals(Vector3(2, 1, 4)));
    EXPECT_TRUE(Vector3::Cross(Vector3(1, 0, 0), Vector3(0, 1, 0)).Equals(Vector3(0, 0, 1)));
    EXPECT_TRUE(Vector4::FromVector2(Vector2(1, 2)).Equals(Vector4(1, 2, 0, 0)));
}

TEST(Vectors, IndexersHashesAndText)
{
    Vector2 v(1, 2);
    EXPECT_EQ("IndexOutOfRangeException", RaisedBy([&] { v.get_Item(2); }).className);
    EXPECT_EQ("IndexOutOfRangeException", RaisedBy([&] { v.set_Item(-1, 7.0f); }).className);
    EXPECT_TRUE(v.Equals(Vector2(1, 2)));
    Vector4 w(1, 2, 3, 4);
    w.set_Item(3, 9.0f);
    EXPECT_EQ(9.0f, w.get_Item(3));

    const int32_t hx = std::bit_cast<int32_t>(1.0f), hy = std::bit_cast<int32_t>(-2.0f), hz = std::bit_cast<int32_t>(-3.0f);
    EXPECT_EQ(hx ^ static_cast<int32_t>(static_cast<uint32_t>(hy) << 2) ^ (hz >> 2), Vector3(1, -2, -3).GetHashCode());
    EXPECT_EQ(5 ^ (6 << 2) ^ (-7 >> 2), Vector3Int(5, 6, -7).GetHashCode());

    EXPECT_EQ("(1.0, 2.5)", Text(Vector2(1, 2.5f).ToString()));
    EXPECT_EQ("(1.00, -2.00, 0.50)", Text(Vector3(1, -2, 0.5f).ToString(sys::String::NewUTF8("F2"))));
    EXPECT_EQ("(1, 2, 3)", Text(Vector3Int(1, 2, 3).ToString()));
    EXPECT_EQ("(0.0, 0.0, 0.0, 1.0)", Text(Vector4(0, 0, 0, 1).ToString()));
    sys::Object* boxed = sys::Box(Vector2(1, 2));
    EXPECT_TRUE(Vector2(1, 2).Equals(boxed));
    EXPECT_FALSE(Vector2(1, 2).Equals(sys::Box(Vector3(1, 2, 0))));
    EXPECT_FALSE(Vector2(1, 2).Equals(static_cast<sys::Object*>(nullptr)));
}

TEST_F(MathTest, QuaternionProductsAndComparisons)
{
    const Quaternion q(0.1f, 0.2f, 0.3f, 0.927362f);
    EXPECT_TRUE((Quaternion::get_identity() * q).Equals(q));
    EXPECT_TRUE((q * Quaternion::get_identity()).Equals(q));
    EXPECT_TRUE((Quaternion(0, 0, 0, 1) * Vector3(1, 2, 3)).Equals(Vector3(1, 2, 3)));
    EXPECT_TRUE((Quaternion(0, 0, 1, 0) * Vector3(1, 2, 3)).Equals(Vector3(-1, -2, 3)));
    EXPECT_FALSE(q == Quaternion(-q.x, -q.y, -q.z, -q.w));
    EXPECT_TRUE(Quaternion(1, 1, 1, 1) == Quaternion(1, 1, 1, 1));
    const Quaternion nan(kNaN, 0, 0, 1);
    EXPECT_TRUE(nan.Equals(nan));
    EXPECT_FALSE(nan == nan);

    // Euler angles just below 0 stay negative; further out they wrap.
    EXPECT_FLOAT_EQ(-0.00001f * 57.29578f, Quaternion::MakePositive(Vector3(-0.00001f, 0, 0) * 57.29578f).x);
    EXPECT_NEAR(359.943f, Quaternion::MakePositive(Vector3(-0.001f, 0, 0) * 57.29578f).x, 1e-3f);

    // The inverse is the conjugate, even of a non-unit quaternion.
    EXPECT_TRUE(Quaternion::Inverse(Quaternion(1, 2, 3, 4)).Equals(Quaternion(-1, -2, -3, 4)));
    EXPECT_TRUE(Quaternion::AngleAxis(90.0f, Vector3(0, 0, 0)).Equals(Quaternion::get_identity()));
    const Vector3 turned = Quaternion::Euler(0, 90, 0) * Vector3(0, 0, 1);
    EXPECT_TRUE(turned == Vector3(1, 0, 0));
    EXPECT_TRUE(Quaternion::Euler(Quaternion::Euler(10, 20, 30).get_eulerAngles()) == Quaternion::Euler(10, 20, 30));
    {
        LogCapture log;
        EXPECT_TRUE(Quaternion::LookRotation(Vector3(0, 0, 0)).Equals(Quaternion::get_identity()));
        EXPECT_EQ(1u, log.Count("Look rotation viewing vector is zero"));
    }
    EXPECT_EQ("(0.0, 0.0, 0.0, 1.0)", Text(Quaternion::get_identity().ToString()));
}

TEST(PlaneAndRay, RaycastAndNormalisation)
{
    const Plane ground(Vector3(0, 2, 0), Vector3(0, 1, 0));
    EXPECT_TRUE(ground.m_Normal.Equals(Vector3(0, 1, 0)));
    EXPECT_EQ(-1.0f, ground.m_Distance);
    float enter = -5.0f;
    EXPECT_FALSE(ground.Raycast(Ray(Vector3(0, 3, 0), Vector3(1, 0, 0)), enter));
    EXPECT_EQ(0.0f, enter);
    EXPECT_TRUE(ground.Raycast(Ray(Vector3(0, 3, 0), Vector3(0, -1, 0)), enter));
    EXPECT_EQ(2.0f, enter);
    EXPECT_FALSE(ground.Raycast(Ray(Vector3(0, 3, 0), Vector3(0, 1, 0)), enter));
    EXPECT_EQ(-2.0f, enter);
    EXPECT_TRUE(Ray(Vector3(1, 1, 1), Vector3(0, 0, 0)).get_direction().Equals(Vector3(0, 0, 0)));
    EXPECT_TRUE(Ray(Vector3(1, 0, 0), Vector3(0, 0, 2)).GetPoint(3.0f).Equals(Vector3(1, 0, 3)));
    EXPECT_EQ("Origin: (1.0, 0.0, 0.0), Dir: (0.0, 0.0, 1.0)", Text(Ray(Vector3(1, 0, 0), Vector3(0, 0, 2)).ToString()));
}

TEST_F(MathTest, RandomSequencesFromASeed)
{
    const float kStep = std::bit_cast<float>(0x34000001u);
    GetGlobalRandom().SetSeed(1234);
    Rand expected(1234);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(SameBits(float(expected.Get() & 0x7FFFFFu) * kStep, Random::get_value()));
    const float t = float(expected.Get() & 0x7FFFFFu) * kStep;
    EXPECT_TRUE(SameBits(t * -3.0f + (1.0f - t) * 7.0f, Random::Range(-3.0f, 7.0f)));

    // The ends of Range(0, 1): a draw of 0 gives max, a draw of all ones min.
    Rand& state = GetGlobalRandom();
    state.x = 0;
    state.w = 0;
    EXPECT_EQ(1.0f, Random::Range(0.0f, 1.0f));
    state.x = 0;
    state.w = 0x7FFFF0u; // next step yields low bits 0x7FFFFF
    EXPECT_EQ(0.0f, Random::Range(0.0f, 1.0f));

    // Equal ends draw nothing; reversed ends count down from min.
    GetGlobalRandom().SetSeed(99);
    EXPECT_EQ(5, Random::Range(5, 5));
    const Rand before = GetGlobalRandom();
    EXPECT_EQ(before.w, GetGlobalRandom().w);
    Rand copy = GetGlobalRandom();
    const int32_t down = Random::Range(5, 2);
    EXPECT_EQ(static_cast<int32_t>(5u - copy.Get() % 3u), down);
    EXPECT_TRUE(down == 5 || down == 4 || down == 3);
    // The extreme range does not overflow.
    const int32_t any = Random::Range(std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
    EXPECT_LT(any, std::numeric_limits<int32_t>::max());

    // Two draws for the unit circle, angle first.
    GetGlobalRandom().SetSeed(7);
    Rand circle(7);
    const float angle = (1.0f - float(circle.Get() & 0x7FFFFFu) * kStep) * 6.2831855f;
    const float radius = std::sqrt(1.0f - float(circle.Get() & 0x7FFFFFu) * kStep);
    const Vector2 point = Random::get_insideUnitCircle();
    EXPECT_TRUE(SameBits(std::cos(angle) * radius, point.x));
    EXPECT_TRUE(SameBits(std::sin(angle) * radius, point.y));
    EXPECT_EQ(circle.w, GetGlobalRandom().w);
}

TEST_F(MathTest, MathfCallsAndHashText)
{
    static const int32_t kPowers[][2] = {{3, 4}, {5, 4}, {6, 8}, {0, 0}, {1, 1}, {1024, 1024}};
    for (const auto& row : kPowers)
        EXPECT_EQ(row[1], Mathf::ClosestPowerOfTwo(row[0])) << row[0];

    EXPECT_TRUE(BrumeEngine::Hash128::Parse(sys::String::NewUTF8("a")) == BrumeEngine::Hash128());
    const char* text = "00112233445566778899aabbccddeeff";
    const BrumeEngine::Hash128 parsed = BrumeEngine::Hash128::Parse(sys::String::NewUTF8(text));
    EXPECT_EQ(text, Text(parsed.ToString()));
    EXPECT_TRUE(BrumeEngine::Hash128::Parse(parsed.ToString()) == parsed);
    // Upper case reads the same; a non-hex character counts as 0.
    EXPECT_TRUE(BrumeEngine::Hash128::Parse(sys::String::NewUTF8("00112233445566778899AABBCCDDEEFF")) == parsed);
    EXPECT_EQ("0f000000000000000000000000000000", Text(BrumeEngine::Hash128::Parse(sys::String::NewUTF8("zf")).ToString()));
}

TEST_F(MathTest, MatrixCalls)
{
    Matrix4x4 trs;
    const Vector3 position(1, 2, 3), scale(2, 2, 2);
    const Quaternion rotation = Quaternion::get_identity();
    Matrix4x4Calls::TRS_Injected(NativeOf<Vector3f>(position), NativeOf<Quaternionf>(rotation),
                                 NativeOf<Vector3f>(scale), NativeOf<Matrix4x4f>(trs));
    EXPECT_TRUE(trs.MultiplyPoint(Vector3(1, 0, 0)).Equals(Vector3(3, 2, 3)));
    Matrix4x4 inverse;
    Matrix4x4Calls::Inverse_Injected(NativeOf<Matrix4x4f>(trs), NativeOf<Matrix4x4f>(inverse));
    EXPECT_TRUE(inverse.MultiplyPoint(Vector3(3, 2, 3)).Equals(Vector3(1, 0, 0)));
    // A singular matrix inverts to all zeros.
    Matrix4x4 singular;
    inverse.m00 = 5.0f;
    Matrix4x4Calls::Inverse_Injected(NativeOf<Matrix4x4f>(singular), NativeOf<Matrix4x4f>(inverse));
    EXPECT_EQ(0.0f, inverse.m00);
    EXPECT_EQ(0.0f, inverse.m33);
}

TEST_F(MathTest, StringFormatter)
{
    auto format = [](const char* text, std::initializer_list<sys::Object*> items) {
        return Text(StringFormatter::Format(text, items.begin(), static_cast<int32_t>(items.size())));
    };
    EXPECT_EQ("a 1 b x", format("a {0} b {1}", {sys::Box(int32_t(1)), sys::String::NewUTF8("x")}));
    EXPECT_EQ("[   42|42   ]", format("[{0,5}|{0,-5}]", {sys::Box(int32_t(42))}));
    EXPECT_EQ("{1.50}", format("{{{0:F2}}}", {sys::Box(1.5f)}));
    EXPECT_EQ("FF 0042 1,234.50 -7", format("{0:X} {1:D4} {2:N2} {3}", {sys::Box(int32_t(255)), sys::Box(int32_t(42)),
                                                                         sys::Box(1234.5), sys::Box(int64_t(-7))}));
    EXPECT_EQ("0.1 True (1.0, 2.0)", format("{0} {1} {2}", {sys::Box(0.1f), sys::Box(true), sys::Box(Vector2(1, 2))}));
    EXPECT_EQ("", format("{0}", {nullptr}));
    // The shortest text that reads back: up to 9 digits for a float, 17 for a double.
    EXPECT_EQ("0.33333334 16777216 1E-45 3.4028235E+38 -2.5 1E+10",
              format("{0} {1} {2} {3} {4} {5}", {sys::Box(1.0f / 3.0f), sys::Box(16777216.0f), sys::Box(1e-45f),
                                                 sys::Box(std::numeric_limits<float>::max()), sys::Box(-2.5f), sys::Box(1e10f)}));
    EXPECT_EQ("0.3333333333333333 0.30000000000000004 5E-324",
              format("{0} {1} {2}", {sys::Box(1.0 / 3.0), sys::Box(0.1 + 0.2), sys::Box(5e-324)}));
    // Where the exponent form starts, rounding that carries, a negative zero.
    EXPECT_EQ("1E-05 0.0001 123456.7 99999.99 0.95 -0 1E+21 1.5E+300",
              format("{0} {1} {2} {3} {4} {5} {6} {7}",
                     {sys::Box(1e-5f), sys::Box(0.0001f), sys::Box(123456.7f), sys::Box(99999.99f), sys::Box(0.95f),
                      sys::Box(-0.0f), sys::Box(1e21), sys::Box(1.5e300)}));
    // The UTF-8 form is the string's text: ASCII as it is, other bytes
    // (malformed ones too) as the string converts them.
    for (const char* text : {"a {0} b", "caf\xC3\xA9 {0}", "bad \xFF {0}"})
    {
        sys::Object* items[] = {sys::Box(0.5f)};
        EXPECT_EQ(ToUTF8(StringFormatter::Format(text, items, 1)), StringFormatter::FormatUTF8(text, items, 1)) << text;
    }
    EXPECT_EQ("FormatException", RaisedBy([&] { format("{1}", {sys::Box(int32_t(1))}); }).className);
    EXPECT_EQ("FormatException", RaisedBy([&] { format("{0", {sys::Box(int32_t(1))}); }).className);
    EXPECT_EQ("FormatException", RaisedBy([&] { format("a } b", {}); }).className);
    const Raised nullTemplate = RaisedBy([] { StringFormatter::Format(static_cast<sys::String*>(nullptr), nullptr); });
    EXPECT_EQ("ArgumentNullException", nullTemplate.className);
    EXPECT_EQ("format", nullTemplate.parameter);
}

TEST(BindingAttributes, ValidatedNames)
{
    using namespace BrumeEngine::Bindings;
    sys::String* empty = sys::String::NewUTF8("");
    const Raised nullHeader = RaisedBy([] { sys::New<BindingHeaderAttribute>(static_cast<sys::String*>(nullptr)); });
    EXPECT_EQ("ArgumentNullException", nullHeader.className);
    EXPECT_EQ("header", nullHeader.parameter);
    EXPECT_EQ("ArgumentException", RaisedBy([&] { sys::New<BindingMethodAttribute>(empty); }).className);
    EXPECT_EQ("ArgumentException", RaisedBy([&] { sys::New<BindingFreeFunctionAttribute>(empty); }).className);
    EXPECT_EQ("ArgumentNullException",
              RaisedBy([] { sys::New<BindingNameAttribute>(static_cast<sys::String*>(nullptr)); }).className);
    EXPECT_EQ("ArgumentException", RaisedBy([&] { sys::New<BindingTypeAttribute>(empty); }).className);
    // Other constructors and setters store without checks.
    EXPECT_EQ("", RaisedBy([&] { sys::New<BindingConditionAttribute>(empty); }).className);

    auto free = sys::New<BindingFreeFunctionAttribute>(sys::String::NewUTF8("ToJsonInternal"), true);
    EXPECT_TRUE(free->m_IsFreeFunction);
    EXPECT_TRUE(free->m_IsThreadSafe);
    EXPECT_EQ("ToJsonInternal", Text(free->m_Name.Get()));
    auto type = sys::New<BindingTypeAttribute>(sys::String::NewUTF8("Runtime/Camera/Camera"));
    EXPECT_EQ(0, type->m_CodegenOptions);
    auto klass = sys::New<BindingClassAttribute>(sys::String::NewUTF8("Vector3f"));
    EXPECT_EQ("class Vector3f", Text(klass->m_Declaration.Get()));
    EXPECT_TRUE(sys::New<BindingConditionAttribute>(sys::String::NewUTF8("ENABLE_XR"))->m_Enabled);
}
