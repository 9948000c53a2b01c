#include <gtest/gtest.h>

#include <string>

#include <cmath>
#include <limits>

#include "Runtime/Math/AnimationCurve.h"
#include "platform/scripting-runtime/ScriptClass.h"
#include "platform/scripting-runtime/ScriptCorlib.h"
#include "Runtime/Math/AnimationCurveUtility.h"
#include "Runtime/Math/ScalarMath.h"
#include "Runtime/Math/tests/CurveTestHelpers.h"
#include "Runtime/Math/tests/MathTestHelpers.h"

namespace
{
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();


// A curve with uneven spacing, values and slopes.
AnimationCurve Wavy()
{
    return Curve({Key(-1, 2, 0, 1), Key(0.5f, -1, 3, -2), Key(1, 0.5f, 0.5f, 0.5f), Key(2.2f, 4, -1, 2), Key(3, 0)});
}
} // namespace

TEST(AnimationCurve, CurvesWithoutSegments)
{
    AnimationCurve empty;
    EXPECT_EQ(empty.EvaluateAt(0.3f), 0.0f);
    EXPECT_EQ(empty.EvaluateClamp(0.3f), 0.0f);
    EXPECT_EQ(empty.EvaluateWithoutCache(0.3f), 0.0f);
    EXPECT_EQ(empty.GetRange(), std::make_pair(kInfinity, -kInfinity));

    AnimationCurve single = Curve({Key(2, 7, 1, 1)});
    for (float t : {-100.0f, 2.0f, 3.0f})
    {
        EXPECT_EQ(single.EvaluateAt(t), 7.0f);
        EXPECT_EQ(single.EvaluateClamp(t), 7.0f);
        EXPECT_EQ(single.EvaluateWithoutCache(t), 7.0f);
    }

    // Non-finite end times give zero.
    AnimationCurve open = Curve({Key(0, 1), Key(1, 2)});
    open.m_Curve[1].time = kInfinity;
    open.InvalidateCache();
    EXPECT_EQ(open.EvaluateAt(0.5f), 0.0f);
}

TEST(AnimationCurve, WrapModes)
{
    const AnimationCurve ramp = Curve({Key(0, 0), Key(1, 1)});
    const float quarter = ramp.EvaluateAt(0.25f), threeQuarters = ramp.EvaluateAt(0.75f);
    EXPECT_EQ(ramp.EvaluateAt(0.5f), 0.5f);

    const struct
    {
        int pre, post; // scripting values
        float time, expected;
    } cases[] = {
        {1, 1, -3, 0},
        {1, 1, 7, 1},
        // Repeat: the last key's time starts the next lap.
        {1, 2, 1.25f, quarter},
        {1, 2, 1.0f, 0.0f},
        {1, 2, 5.75f, threeQuarters},
        {2, 1, -0.25f, threeQuarters},
        // Ping-pong runs the curve backwards on odd laps.
        {1, 4, 1.25f, threeQuarters},
        {1, 4, 1.0f, 1.0f},
        {1, 4, 2.25f, quarter},
        {4, 1, -0.25f, quarter},
        // Default evaluates as repeat.
        {1, 0, 1.25f, quarter},
        {0, 1, -0.75f, quarter},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.pre << "/" << c.post << " at " << c.time);
        AnimationCurve curve = ramp;
        curve.SetPreInfinity(c.pre);
        curve.SetPostInfinity(c.post);
        EXPECT_NEAR(curve.EvaluateAt(c.time), c.expected, 1e-6f);
        // Uncached wrapping keeps the last key's own time in the range.
        const bool lastKeyTime = c.time == 1.0f && c.post == 2;
        EXPECT_NEAR(curve.EvaluateWithoutCache(c.time), lastKeyTime ? 1.0f : c.expected, 1e-6f);
    }
}

TEST(AnimationCurve, WrapModeScriptingValues)
{
    const struct
    {
        int set;
        CurveWrapMode stored;
        int readBack;
    } cases[] = {
        {0, kCurveWrapDefault, 0}, {1, kCurveWrapClamp, 8},    {2, kCurveWrapRepeat, 2}, {3, kCurveWrapClamp, 8},
        {4, kCurveWrapPingPong, 4}, {8, kCurveWrapClamp, 8},   {-1, kCurveWrapClamp, 8},
    };
    AnimationCurve curve;
    for (const auto& c : cases)
    {
        curve.SetPreInfinity(c.set);
        curve.SetPostInfinity(c.set);
        EXPECT_EQ(curve.m_PreInfinity, c.stored) << c.set;
        EXPECT_EQ(curve.GetPreInfinity(), c.readBack) << c.set;
        EXPECT_EQ(curve.GetPostInfinity(), c.readBack) << c.set;
    }
    curve.m_PostInfinity = CurveWrapMode(17); // as stored data may hold
    EXPECT_EQ(curve.GetPostInfinity(), 8);
}

// The cached path (one polynomial per segment, shifted per lap) must give what
// direct interpolation gives, whichever way time moves.
TEST(AnimationCurve, CachedEvaluationMatchesUncached)
{
    for (int pre : {1, 2, 4})
    {
        for (int post : {1, 2, 4})
        {
            AnimationCurve curve = Wavy();
            curve.SetPreInfinity(pre);
            curve.SetPostInfinity(post);
            SCOPED_TRACE(::testing::Message() << "wrap " << pre << "/" << post);
            for (float t = -9.0f; t < 12.0f; t += 0.037f)
                ASSERT_NEAR(curve.EvaluateAt(t), curve.EvaluateWithoutCache(t), 2e-4f) << t;
            for (float t = 12.0f; t > -9.0f; t -= 0.41f)
                ASSERT_NEAR(curve.EvaluateAt(t), curve.EvaluateWithoutCache(t), 2e-4f) << t;
            for (float t = -2.0f; t < 4.0f; t += 0.13f)
            {
                const float clamped = std::fmin(std::fmax(t, -1.0f), 3.0f);
                ASSERT_NEAR(curve.EvaluateClamp(t), curve.EvaluateWithoutCache(clamped), 2e-4f) << t;
            }
        }
    }
}

TEST(AnimationCurve, KeysAreInterpolated)
{
    const AnimationCurve curve = Wavy();
    for (int i = 0; i < curve.GetKeyCount(); ++i)
        EXPECT_NEAR(curve.EvaluateAt(curve.GetKey(i).time), curve.GetKey(i).value, 1e-5f);

    // A straight line with matching slopes stays straight.
    AnimationCurve line = Curve({Key(0, 1, 2, 2), Key(2, 5, 2, 2)});
    for (float t : {0.1f, 0.7f, 1.9f})
        EXPECT_NEAR(line.EvaluateAt(t), 1 + 2 * t, 1e-5f);
}

TEST(AnimationCurve, SteppedSlopesHoldTheLeftValue)
{
    AnimationCurve curve = Curve({Key(0, 1, 0, kInfinity), Key(1, 5), Key(2, 3)});
    for (float t : {0.0f, 0.5f, 0.999f})
    {
        EXPECT_EQ(curve.EvaluateAt(t), 1.0f) << t;
        EXPECT_EQ(curve.EvaluateWithoutCache(t), 1.0f) << t;
    }
    EXPECT_EQ(curve.EvaluateAt(1.0f), 5.0f);

    // Vector curves step per component, quaternion curves as a whole.
    KeyframeTpl<Vector3f> v0(0, Vector3f(1, 2, 3)), v1(1, Vector3f(3, 4, 5));
    v0.outSlope.y = kInfinity;
    AnimationCurveVec3 vectors;
    const KeyframeTpl<Vector3f> vectorKeys[] = {v0, v1};
    vectors.Assign(vectorKeys, vectorKeys + 2);
    EXPECT_TRUE(Near(vectors.EvaluateAt(0.5f), Vector3f(2, 2, 4), 1e-6f));
    EXPECT_TRUE(Near(vectors.EvaluateWithoutCache(0.5f), Vector3f(2, 2, 4), 1e-6f));

    KeyframeTpl<Quaternionf> q0(0, Quaternionf(0, 0, 0, 1)), q1(1, Quaternionf(1, 0, 0, 0));
    q1.inSlope.z = kInfinity;
    AnimationCurveQuat rotations;
    const KeyframeTpl<Quaternionf> quatKeys[] = {q0, q1};
    rotations.Assign(quatKeys, quatKeys + 2);
    EXPECT_EQ(rotations.EvaluateAt(0.5f), Quaternionf(0, 0, 0, 1));
    EXPECT_EQ(rotations.EvaluateWithoutCache(0.5f), Quaternionf(0, 0, 0, 1));
}

TEST(AnimationCurve, VectorComponentsAreIndependent)
{
    KeyframeTpl<Vector3f> a(0, Vector3f(0, 1, 2)), b(2, Vector3f(4, -1, 2));
    a.outSlope = Vector3f(1, 0, -3);
    b.inSlope = Vector3f(0, 2, 1);
    const KeyframeTpl<Vector3f> keys[] = {a, b};
    AnimationCurveVec3 curve;
    curve.Assign(keys, keys + 2);
    for (int i = 0; i < 3; ++i)
    {
        const AnimationCurve component = Curve({Key(0, a.value[i], 0, a.outSlope[i]), Key(2, b.value[i], b.inSlope[i], 0)});
        for (float t : {0.3f, 1.1f, 1.8f})
            EXPECT_EQ(curve.EvaluateAt(t)[i], component.EvaluateAt(t)) << i << " at " << t;
    }
}

TEST(AnimationCurve, WeightedSegments)
{
    // Weights of 1/3 make the Bézier the Hermite segment.
    AnimationCurve hermite = Curve({Key(0, 0, 0, 2), Key(2, 1, -1, 0)});
    AnimationCurve weighted = hermite;
    weighted.m_Curve[0].weightedMode = kWeightedOut;
    weighted.InvalidateCache();
    for (float t = 0; t <= 2; t += 0.125f)
        EXPECT_NEAR(weighted.EvaluateAt(t), hermite.EvaluateAt(t), 1e-5f) << t;

    // Other weights bend the segment but it still meets its keys.
    weighted.m_Curve[0].outWeight = 0.8f;
    weighted.m_Curve[1].weightedMode = kWeightedIn;
    weighted.m_Curve[1].inWeight = 0.1f;
    weighted.InvalidateCache();
    EXPECT_NEAR(weighted.EvaluateAt(0.0f), 0.0f, 1e-6f);
    EXPECT_NEAR(weighted.EvaluateAt(1.9999f), 1.0f, 1e-3f);
    EXPECT_GT(std::fabs(weighted.EvaluateAt(1.0f) - hermite.EvaluateAt(1.0f)), 0.01f);
}

TEST(AnimationCurve, SolveBezierTimeFindsTheRoot)
{
    // (w1, x2) pairs exercising the cubic, quadratic and linear forms.
    const float controls[][2] = {{0.8f, 0.9f}, {0.1f, 0.2f}, {0.5f, 0.5f}, {0.25f, 0.5f}, {1.0f / 3, 2.0f / 3}, {0.0f, 1.0f}};
    for (const auto& c : controls)
    {
        const float w1 = c[0], x2 = c[1];
        const float cc = 3 * w1, b = 3 * x2 - 6 * w1, a = 3 * w1 - 3 * x2 + 1;
        for (float u = 0.05f; u < 1.0f; u += 0.1f)
        {
            const float s = SolveBezierTime(u, w1, x2);
            EXPECT_NEAR(((a * s + b) * s + cc) * s, u, 1e-4f) << w1 << " " << x2 << " u " << u;
        }
    }
}

TEST(AnimationCurve, InsertKey)
{
    AnimationCurve curve = Curve({Key(0, 0), Key(1, 1)});
    const float before = curve.EvaluateAt(0.5f); // fills the cache
    EXPECT_EQ(curve.InsertKey(Key(0.5f, 10)), 1);
    EXPECT_EQ(curve.EvaluateAt(0.5f), 10.0f);
    EXPECT_NE(before, 10.0f);
    EXPECT_EQ(curve.InsertKey(Key(0.5f, 3)), -1);
    EXPECT_EQ(curve.GetKeyCount(), 3);
    EXPECT_EQ(curve.InsertKey(Key(0.5f + 1e-6f, 3)), 2);
    EXPECT_EQ(curve.InsertKey(Key(-1, 3)), 0);
    EXPECT_EQ(curve.InsertKey(Key(9, 3)), 5);
}

TEST(AnimationCurve, MoveKey)
{
    const auto keyTimes = [](const AnimationCurve& c) {
        std::vector<float> times;
        for (int i = 0; i < c.GetKeyCount(); ++i)
            times.push_back(c.GetKey(i).time);
        return times;
    };
    const struct
    {
        const char* name;
        int index;
        float time;
        int expectedIndex;
        std::vector<float> expectedTimes;
    } cases[] = {
        {"to a free time", 1, 2.5f, 2, {0, 2, 2.5f, 3}},
        {"next to a key keeps its time", 1, 2.000001f, 1, {0, 1, 2, 3}},
        {"past the end", 0, 7, 3, {1, 2, 3, 7}},
        // Landing on the first or last remaining key: the key stays where it was.
        {"onto the last key", 1, 3, 1, {0, 1, 2, 3}},
        {"onto the first key", 2, 0, 2, {0, 1, 2, 3}},
        {"bad index", 4, 1.5f, -1, {0, 1, 2, 3}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        AnimationCurve curve = Curve({Key(0, 0), Key(1, 10), Key(2, 20), Key(3, 30)});
        EXPECT_EQ(curve.MoveKey(c.index, Key(c.time, 10)), c.expectedIndex);
        EXPECT_EQ(keyTimes(curve), c.expectedTimes);
    }
}

TEST(AnimationCurve, CheckedKeyAccessLeavesAnIndexException)
{
    AnimationCurve curve = Curve({Key(0, 0), Key(1, 10)});
    for (int index : {-1, 2})
    {
        SCOPED_TRACE(index);
        ScriptingExceptionPtr exception = nullptr;
        EXPECT_EQ(0, curve.MoveKeyChecked(index, Key(5, 1), &exception));
        ASSERT_NE(nullptr, exception);
        EXPECT_STREQ("IndexOutOfRangeException", exception->GetClass()->name);
        EXPECT_EQ(u"MoveKey", std::u16string(static_cast<sys::Exception*>(exception)->m_Message->Chars()));

        const Keyframe key = curve.GetKeyChecked(index, &exception);
        ASSERT_NE(nullptr, exception);
        EXPECT_EQ(u"GetKey", std::u16string(static_cast<sys::Exception*>(exception)->m_Message->Chars()));
        EXPECT_EQ(0.0f, key.time);
        EXPECT_EQ(0.0f, key.value);
        EXPECT_EQ(0.0f, key.inSlope);
        EXPECT_EQ(0, key.weightedMode);
        EXPECT_FLOAT_EQ(1.0f / 3.0f, key.outWeight);
    }
    ScriptingExceptionPtr exception = nullptr;
    EXPECT_EQ(1, curve.MoveKeyChecked(0, Key(2, 1), &exception));
    EXPECT_EQ(nullptr, exception);
    EXPECT_EQ(2.0f, curve.GetKeyChecked(1, &exception).time);
    EXPECT_EQ(nullptr, exception);
}

TEST(AnimationCurve, AssignDropsNonFiniteKeysAndSorts)
{
    const Keyframe keys[] = {Key(2, 2), Key(0, 0), Key(kNaN, 1), Key(1, kNaN), Key(1, 1), Key(kInfinity, 3)};
    AnimationCurve* curve = NewAnimationCurve(keys, 6);
    ASSERT_EQ(curve->GetKeyCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(curve->GetKey(i).time, float(i));
    EXPECT_EQ(curve->m_PreInfinity, kCurveWrapClamp);
    EXPECT_EQ(curve->m_PostInfinity, kCurveWrapClamp);
    EXPECT_EQ(curve->m_RotationOrder, kOrderZXY);
    EXPECT_EQ(curve->m_Curve.get_memory_label(), kMemDynamicArray);

    AnimationCurve::KeyframeContainer view = curve->GetKeysView();
    EXPECT_FALSE(view.owns_data());
    EXPECT_EQ(view.data(), curve->m_Curve.data());
    EXPECT_EQ(view.size(), 3u);

    curve->RemoveKeys(curve->m_Curve.begin(), curve->m_Curve.begin() + 2);
    EXPECT_EQ(curve->GetRange(), std::make_pair(2.0f, 2.0f));
    DeleteAnimationCurve(curve);
    DeleteAnimationCurve(nullptr);
}

TEST(AnimationCurve, ScaleTime)
{
    AnimationCurve curve = Curve({Key(0, 0, 0, 4), Key(1, 1, 2, 0)});
    const float mid = curve.EvaluateAt(0.5f);
    curve.ScaleTime(2);
    EXPECT_EQ(curve.GetRange(), std::make_pair(0.0f, 2.0f));
    EXPECT_EQ(curve.GetKey(0).outSlope, 2.0f);
    EXPECT_EQ(curve.GetKey(1).inSlope, 1.0f);
    EXPECT_NEAR(curve.EvaluateAt(1.0f), mid, 1e-6f);
}

TEST(AnimationCurve, KeysCloserThanATenThousandthOfASecond)
{
    const AnimationCurve curve = Curve({Key(0, 0), Key(0.00005f, 1)});
    AnimationCurve::Cache cache;
    const float value = curve.EvaluateAt(0.00002f, &cache);
    // The cubic is built as if the keys were 1e-4 apart.
    EXPECT_NEAR(value, -2e12f * 8e-15f + 3e8f * 4e-10f, 1e-4f);
    EXPECT_EQ(cache.time, 0.0f);
    EXPECT_EQ(cache.timeEnd, 0.00005f);
}

// Wrapped times can round to just before the first key; and a caller's cache
// may outlive an edit of the curve. Neither may read outside the keys.
TEST(AnimationCurve, SegmentSearchStaysInsideTheKeys)
{
    AnimationCurve curve = Curve({Key(0.1f, 5), Key(0.3f, 7)});
    curve.SetPreInfinity(2);
    const float value = curve.EvaluateAt(-58.9000092f);
    EXPECT_NEAR(value, 5.0f, 1e-3f);

    AnimationCurve wavy = Wavy();
    AnimationCurve::Cache cache;
    wavy.EvaluateAt(2.5f, &cache);
    EXPECT_EQ(cache.index, 3);
    wavy.RemoveKeys(wavy.m_Curve.begin() + 2, wavy.m_Curve.end());
    EXPECT_NEAR(wavy.EvaluateAt(0.0f, &cache), wavy.EvaluateWithoutCache(0.0f), 1e-5f);
}

TEST(AnimationCurve, SmoothTangents)
{
    AnimationCurve curve = Curve({Key(0, 0), Key(1, 1), Key(2, 0), Key(4, 2)});
    SmoothTangents(curve);
    const float expected[] = {1, 0, 0, 1};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(curve.GetKey(i).inSlope, expected[i]) << i;
        EXPECT_EQ(curve.GetKey(i).outSlope, expected[i]) << i;
    }
    // Bias 1 takes the left slope only, -1 the right one.
    RecalculateSmoothTangent(curve, 1, 1);
    EXPECT_EQ(curve.GetKey(1).outSlope, 1.0f);
    RecalculateSmoothTangent(curve, 2, -1);
    EXPECT_EQ(curve.GetKey(2).outSlope, 1.0f);
}

TEST(AnimationCurve, FixLastQuaternionKey)
{
    const Quaternionf a = EulerToQuaternion(Vector3f(0, 0.2f, 0), kOrderZXY);
    const Quaternionf b = EulerToQuaternion(Vector3f(0, 0.4f, 0), kOrderZXY);
    const KeyframeTpl<Quaternionf> keys[] = {KeyframeTpl<Quaternionf>(0, a),
                                             KeyframeTpl<Quaternionf>(1, Quaternionf(-b.x, -b.y, -b.z, -b.w))};
    AnimationCurveQuat curve;
    curve.Assign(keys, keys + 2);
    FixLastQuaternionKey(curve);
    EXPECT_EQ(curve.GetKey(1).value, b);
    EXPECT_GT(Dot(curve.GetKey(0).value, curve.GetKey(1).value), 0.0f);
}
