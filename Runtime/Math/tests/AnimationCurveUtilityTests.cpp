#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Math/AnimationCurveUtility.h"
#include "Runtime/Math/ScalarMath.h"
#include "Runtime/Math/tests/CurveTestHelpers.h"
#include "Runtime/Math/tests/MathTestHelpers.h"

TEST(AnimationCurveUtility, FindClosestKeyIndex)
{
    const AnimationCurve curve = Curve({Key(0, 0), Key(1, 0), Key(2, 0)});
    const struct
    {
        float time;
        int index;
    } cases[] = {{1.4f, 1}, {1.6f, 2}, {-5, 0}, {7, 2}, {0.5f, 0}, {1.5f, 1}, {1, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(curve.FindClosestKeyIndex(c.time), c.index) << c.time;
}

TEST(AnimationCurveUtility, SplitSegmentLiesOnTheCurve)
{
    const AnimationCurve curve = Curve({Key(0, 1, 0, 3), Key(2, -1, 1, 0)});
    for (float t : {0.3f, 1.0f, 1.7f})
    {
        Keyframe split;
        SplitSegmentHermite(curve.GetKey(0), curve.GetKey(1), t, split);
        EXPECT_EQ(split.time, t);
        EXPECT_NEAR(split.value, curve.EvaluateAt(t), 1e-5f);
        const float h = 1e-3f;
        EXPECT_NEAR(split.outSlope, (curve.EvaluateAt(t + h) - curve.EvaluateAt(t - h)) / (2 * h), 1e-2f);
        EXPECT_EQ(split.weightedMode, kWeightedNone);
    }

    // Outside the segment: the nearer key's value, flat.
    Keyframe outside;
    SplitSegmentHermite(curve.GetKey(0), curve.GetKey(1), 3.0f, outside);
    EXPECT_EQ(outside.value, -1.0f);
    EXPECT_EQ(outside.outSlope, 0.0f);

    // A stepped left side gives the left value and a stepped slope.
    Keyframe stepped;
    SplitSegmentHermite(Key(0, 4, 0, kInfinity), Key(1, 8), 0.5f, stepped);
    EXPECT_EQ(stepped.value, 4.0f);
    EXPECT_EQ(stepped.outSlope, kInfinity);
    KeyframeTpl<Quaternionf> q0(0, Quaternionf(0, 0, 0, 1)), q1(1, Quaternionf(1, 0, 0, 0)), qSplit;
    q0.outSlope.y = kInfinity;
    SplitSegmentHermite(q0, q1, 0.5f, qSplit);
    EXPECT_EQ(qSplit.value, q0.value);
    EXPECT_EQ(qSplit.outSlope.y, kInfinity);
}

TEST(AnimationCurveUtility, WeightedSplitKeepsTheShape)
{
    AnimationCurve curve = Curve({Key(0, 0, 0, 2), Key(2, 1, -1, 0)});
    curve.m_Curve[0].weightedMode = kWeightedOut;
    curve.m_Curve[0].outWeight = 0.7f;
    curve.m_Curve[1].weightedMode = kWeightedIn;
    curve.m_Curve[1].inWeight = 0.15f;
    curve.InvalidateCache();

    Keyframe split, left, right;
    SplitSegmentWeighted(curve.GetKey(0), curve.GetKey(1), 0.8f, split, left, right);
    EXPECT_EQ(split.weightedMode, kWeightedBoth);
    EXPECT_EQ(left.weightedMode & kWeightedOut, kWeightedOut);
    EXPECT_EQ(right.weightedMode & kWeightedIn, kWeightedIn);

    AnimationCurve halves = Curve({left, split, right});
    for (float t = 0.05f; t < 2.0f; t += 0.15f)
        EXPECT_NEAR(halves.EvaluateAt(t), curve.EvaluateAt(t), 2e-4f) << t;
}

TEST(AnimationCurveUtility, CopyCurveRange)
{
    const AnimationCurve source = Curve({Key(0, 0, 0, 20), Key(1, 10), Key(2, 0, -20, 0)});

    AnimationCurve middle;
    ASSERT_TRUE(CopyCurveRange(source, middle, 0.5f, 1.5f));
    ASSERT_EQ(middle.GetKeyCount(), 3);
    EXPECT_EQ(middle.GetRange(), std::make_pair(0.0f, 1.0f));
    EXPECT_EQ(middle.GetKey(1).time, 0.5f);
    EXPECT_EQ(middle.GetKey(1).value, 10.0f);
    EXPECT_NEAR(middle.GetKey(0).value, source.EvaluateAt(0.5f), 1e-5f);
    EXPECT_NEAR(middle.GetKey(2).value, source.EvaluateAt(1.5f), 1e-5f);
    for (float t = 0; t <= 1.0f; t += 0.1f)
        EXPECT_NEAR(middle.EvaluateAt(t), source.EvaluateAt(t + 0.5f), 1e-4f) << t;

    // The cut clamps to the keys but the shift uses the requested start.
    AnimationCurve shifted;
    ASSERT_TRUE(CopyCurveRange(source, shifted, -1.0f, 1.0f));
    EXPECT_EQ(shifted.GetRange(), std::make_pair(1.0f, 2.0f));

    // Ranges not wider than 0.001 and unusable sources fail.
    AnimationCurve unused;
    EXPECT_FALSE(CopyCurveRange(source, unused, 0.9995f, 1.0f));
    // A reversed range across several keys would copy a negative number of keys.
    const AnimationCurve five = Curve({Key(0, 0), Key(1, 1), Key(2, 0), Key(3, 1), Key(4, 0)});
    EXPECT_FALSE(CopyCurveRange(five, unused, 3.9f, 0.1f));
    EXPECT_FALSE(CopyCurveRange(AnimationCurve(), unused, 0, 1));
    AnimationCurve infinite = Curve({Key(0, 0), Key(1, 1)});
    infinite.m_Curve[1].time = kInfinity;
    EXPECT_FALSE(CopyCurveRange(infinite, unused, 0, 1));
}

TEST(AnimationCurveUtility, LoopKeysAndTangents)
{
    AnimationCurve curve = Curve({Key(0, 1, 0, 5), Key(1, 3), Key(2, 2)});
    AddLoopKey(curve, 3);
    ASSERT_EQ(curve.GetKeyCount(), 4);
    EXPECT_EQ(curve.GetKey(3).value, 1.0f);
    // Key 0 wraps back to key 2 (dp = -2) and forward to key 1.
    EXPECT_EQ(curve.GetKey(0).outSlope, 0.5f * ((1.0f - 2.0f) / -2.0f) + 0.5f * 2.0f);
    // The last key wraps forward to key 1 (dn = -2).
    EXPECT_EQ(curve.GetKey(3).inSlope, 0.5f * -1.0f + 0.5f * ((3.0f - 1.0f) / -2.0f));

    // A loop key at a taken time changes no keys but still recomputes tangents.
    AnimationCurve taken = Curve({Key(0, 1, 9, 9), Key(1, 3, 9, 9)});
    AddLoopKey(taken, 1);
    ASSERT_EQ(taken.GetKeyCount(), 2);
    EXPECT_EQ(taken.GetKey(1).value, 3.0f);
    EXPECT_NE(taken.GetKey(0).outSlope, 9.0f);

    AnimationCurve empty;
    AddLoopKey(empty, 1);
    EXPECT_EQ(empty.GetKeyCount(), 0);
}

TEST(AnimationCurveUtility, LinearTangentsAndWeightedKeys)
{
    AnimationCurve curve = Curve({Key(0, 0, 5, 5), Key(2, 4, 5, 5), Key(3, 1, 5, 5)});
    EXPECT_FALSE(HasWeightedKeys(curve));
    SetLinearTangents(curve);
    EXPECT_EQ(curve.GetKey(0).outSlope, 2.0f);
    EXPECT_EQ(curve.GetKey(1).inSlope, 2.0f);
    EXPECT_EQ(curve.GetKey(1).outSlope, -3.0f);
    EXPECT_EQ(curve.GetKey(2).inSlope, -3.0f);
    EXPECT_EQ(curve.GetKey(0).inSlope, 5.0f);
    EXPECT_NEAR(curve.EvaluateAt(1.0f), 2.0f, 1e-6f);

    curve.m_Curve[2].weightedMode = kWeightedIn;
    EXPECT_TRUE(HasWeightedKeys(curve));
    AnimationCurve single = Curve({Key(0, 0)});
    single.m_Curve[0].weightedMode = kWeightedBoth;
    EXPECT_FALSE(HasWeightedKeys(single));
}

TEST(AnimationCurveUtility, BakeWeightedSegments)
{
    AnimationCurve source = Curve({Key(0, 0, 0, 3), Key(1, 1)});
    source.m_Curve[0].weightedMode = kWeightedOut;
    source.m_Curve[0].outWeight = 0.6f;
    source.InvalidateCache();

    AnimationCurve baked;
    ASSERT_TRUE(BakeWeightedSegments(source, baked, 30));
    ASSERT_EQ(baked.GetKeyCount(), 31);
    for (int i = 0; i < 31; ++i)
    {
        const Keyframe& key = baked.GetKey(i);
        EXPECT_NEAR(key.time, float(i) / 30.0f, 1e-6f);
        EXPECT_NEAR(key.value, source.EvaluateAt(key.time), 1e-5f);
        EXPECT_EQ(key.weightedMode, kWeightedNone);
        if (i > 0)
        {
            const Keyframe& previous = baked.GetKey(i - 1);
            const float slope = (previous.value - key.value) / (previous.time - key.time);
            EXPECT_EQ(previous.outSlope, slope);
            EXPECT_EQ(key.inSlope, slope);
        }
    }

    // Unweighted segments before the first weighted one are copied; after it
    // their end keys follow.
    AnimationCurve mixed = Curve({Key(0, 0), Key(1, 1, 0, 1), Key(2, 0), Key(3, 5)});
    mixed.m_Curve[1].weightedMode = kWeightedOut;
    AnimationCurve out;
    ASSERT_TRUE(BakeWeightedSegments(mixed, out, 4));
    ASSERT_EQ(out.GetKeyCount(), 1 + 1 + 3 + 1 + 1);
    EXPECT_EQ(out.GetKey(0).time, 0.0f);
    EXPECT_EQ(out.GetKey(1).time, 1.0f);
    EXPECT_EQ(out.GetKey(5).time, 2.0f);
    EXPECT_EQ(out.GetKey(6).time, 3.0f);
    EXPECT_EQ(out.GetKey(6).value, 5.0f);

    AnimationCurve untouched;
    EXPECT_FALSE(BakeWeightedSegments(Curve({Key(0, 0), Key(1, 1)}), untouched, 30));
    EXPECT_EQ(untouched.GetKeyCount(), 0);
}
