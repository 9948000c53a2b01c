#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "Runtime/Math/Gradient.h"

namespace
{
constexpr ColorRGBAf kRed(1, 0, 0, 1), kGreen(0, 1, 0, 1), kBlue(0, 0, 1, 1);

ColorRGBAf Rgb(const Gradient& g, int i)
{
    return ColorRGBAf(g.m_Keys[i].r, g.m_Keys[i].g, g.m_Keys[i].b, 1.0f);
}

Gradient RedGreenBlue(Gradient::Mode mode)
{
    Gradient g;
    // Times whose 16-bit form is exact: 0.6·65535 = 39321.
    const GradientColorKey keys[] = {{kRed, 0.0f}, {kGreen, 0.6f}, {kBlue, 1.0f}};
    g.SetColorKeys(keys, 3);
    g.m_Mode = mode;
    return g;
}

ColorRGBAf Evaluate(const Gradient& g, float time)
{
    const float times[4] = {time, time, time, time};
    ColorRGBAf out[4];
    if (g.m_Mode == Gradient::kModeBlend)
        g.EvaluateBlend4(times, out);
    else
        g.EvaluateFixed4(times, out);
    return out[0];
}

void ExpectColorNear(const ColorRGBAf& a, const ColorRGBAf& b)
{
    EXPECT_NEAR(a.r, b.r, 1e-6f);
    EXPECT_NEAR(a.g, b.g, 1e-6f);
    EXPECT_NEAR(a.b, b.b, 1e-6f);
    EXPECT_NEAR(a.a, b.a, 1e-6f);
}
} // namespace

TEST(Gradient, DefaultHasTwoWhiteKeysOfEachKind)
{
    const Gradient g;
    EXPECT_EQ(g.m_NumColorKeys, 2);
    EXPECT_EQ(g.m_NumAlphaKeys, 2);
    EXPECT_EQ(g.m_Mode, Gradient::kModeBlend);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(g.m_Keys[i], ColorRGBAf(1, 1, 1, 1));
    EXPECT_EQ(g.m_ColorTimes[0], 0);
    EXPECT_EQ(g.m_ColorTimes[1], 65535);
    EXPECT_EQ(g.m_AlphaTimes[0], 0);
    EXPECT_EQ(g.m_AlphaTimes[1], 65535);
}

TEST(Gradient, EncodeTime)
{
    const struct
    {
        float time;
        uint16_t stored;
    } cases[] = {
        {0.5f, 32768}, {1.0f, 65535}, {0.25f, 16384}, {0.0f, 0},
        // Clamped into [0, 1]; NaN is stored as 0.
        {-2.0f, 0},    {7.0f, 65535}, {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Gradient::EncodeTime(c.time), c.stored) << c.time;
}

TEST(Gradient, SetColorKeysSortsColoursAndLeavesAlphaInPlace)
{
    Gradient g;
    const GradientAlphaKey alphas[] = {{0.1f, 0.0f}, {0.2f, 0.3f}, {0.3f, 1.0f}};
    g.SetAlphaKeys(alphas, 3);
    const GradientColorKey keys[] = {{kRed, 0.8f}, {kGreen, 0.2f}, {kBlue, 0.5f}};
    g.SetColorKeys(keys, 3);

    EXPECT_EQ(g.m_NumColorKeys, 3);
    EXPECT_EQ(g.m_ColorTimes[0], Gradient::EncodeTime(0.2f));
    EXPECT_EQ(g.m_ColorTimes[1], Gradient::EncodeTime(0.5f));
    EXPECT_EQ(g.m_ColorTimes[2], Gradient::EncodeTime(0.8f));
    EXPECT_EQ(Rgb(g, 0), kGreen);
    EXPECT_EQ(Rgb(g, 1), kBlue);
    EXPECT_EQ(Rgb(g, 2), kRed);
    EXPECT_EQ(g.m_Keys[0].a, 0.1f);
    EXPECT_EQ(g.m_Keys[1].a, 0.2f);
    EXPECT_EQ(g.m_Keys[2].a, 0.3f);

    // Equal times keep their order.
    const GradientAlphaKey tied[] = {{0.9f, 0.5f}, {0.8f, 0.5f}, {0.7f, 0.1f}};
    g.SetAlphaKeys(tied, 3);
    EXPECT_EQ(g.m_Keys[0].a, 0.7f);
    EXPECT_EQ(g.m_Keys[1].a, 0.9f);
    EXPECT_EQ(g.m_Keys[2].a, 0.8f);
}

TEST(Gradient, KeyCountsOutsideTwoToEight)
{
    Gradient g;
    const GradientColorKey one[] = {{kRed, 0.3f}};
    g.SetColorKeys(one, 1);
    EXPECT_EQ(g.m_NumColorKeys, 2);
    EXPECT_EQ(Rgb(g, 0), kRed);
    EXPECT_EQ(Rgb(g, 1), kRed);
    EXPECT_EQ(g.m_ColorTimes[0], 0);
    EXPECT_EQ(g.m_ColorTimes[1], 65535);

    GradientAlphaKey nine[9];
    for (int i = 0; i < 9; ++i)
        nine[i] = GradientAlphaKey{float(i) / 10.0f, float(i) / 8.0f};
    g.SetAlphaKeys(nine, 9);
    EXPECT_EQ(g.m_NumAlphaKeys, 8);
    EXPECT_EQ(g.m_Keys[7].a, 0.7f);
    EXPECT_EQ(g.m_AlphaTimes[7], Gradient::EncodeTime(7.0f / 8.0f));
}

// A stored gradient may claim up to 255 keys of each kind: validation cuts the
// counts to the eight slots, and nothing reads past them even before it runs.
TEST(Gradient, StoredKeyCountsAboveEightAreCutToEight)
{
    auto g = std::make_unique<Gradient>();
    for (int i = 0; i < Gradient::kMaxKeys; ++i)
    {
        g->m_ColorTimes[i] = uint16_t(i * 9000);
        g->m_AlphaTimes[i] = uint16_t(i * 9000);
        g->m_Keys[i] = ColorRGBAf(float(i) / 8.0f, 0, 0, float(i) / 8.0f);
    }
    g->m_NumColorKeys = 255;
    g->m_NumAlphaKeys = 9;

    const float times[4] = {1.0f, 2.0f, 0.0f, 0.5f};
    ColorRGBA32 packed[4];
    g->EvaluateColor4(times, packed);
    EXPECT_EQ(packed[0].r, 223); // key 7: 7/8·255 + 0.5
    OptimizedGradient table;
    OptimizedGradient::Build(*g, table);
    EXPECT_LE(table.count, OptimizedGradient::kMaxEntries);

    g->ValidateColorKeys();
    g->ValidateAlphaKeys();
    EXPECT_EQ(g->m_NumColorKeys, 8);
    EXPECT_EQ(g->m_NumAlphaKeys, 8);
}

TEST(Gradient, BlendEvaluation)
{
    const Gradient g = RedGreenBlue(Gradient::kModeBlend);
    const struct
    {
        float time;
        ColorRGBAf expected;
    } cases[] = {
        {0.0f, kRed},
        {0.3f, ColorRGBAf(0.5f, 0.5f, 0, 1)},
        {0.6f, kGreen},
        {0.8f, ColorRGBAf(0, 0.5f, 0.5f, 1)},
        {1.0f, kBlue},
        // Outside the key range: the first or last key.
        {-3.0f, kRed},
        {5.0f, kBlue},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.time);
        ExpectColorNear(Evaluate(g, c.time), c.expected);
    }

    // Two keys at one time: no division by zero, the earlier key wins there.
    Gradient tied;
    const GradientColorKey keys[] = {{kRed, 0.0f}, {kGreen, 0.6f}, {kBlue, 0.6f}, {kRed, 1.0f}};
    tied.SetColorKeys(keys, 4);
    ExpectColorNear(Evaluate(tied, 0.6f), kGreen);
    const ColorRGBAf after = Evaluate(tied, 0.6001f);
    EXPECT_GT(after.b, 0.99f);
}

TEST(Gradient, FixedEvaluation)
{
    const Gradient g = RedGreenBlue(Gradient::kModeFixed);
    const struct
    {
        float time;
        ColorRGBAf expected;
    } cases[] = {
        {0.0f, kRed}, {0.3f, kGreen}, {0.6f, kGreen}, {0.6001f, kBlue}, {1.0f, kBlue}, {-1.0f, kRed}, {2.0f, kBlue},
    };
    for (const auto& c : cases)
        ExpectColorNear(Evaluate(g, c.time), c.expected);
}

TEST(Gradient, FewerThanTwoKeysEvaluateToOne)
{
    Gradient g = RedGreenBlue(Gradient::kModeBlend);
    g.m_Keys[0].a = 0.0f;
    g.m_Keys[1].a = 0.0f;
    g.m_NumColorKeys = 1;
    ExpectColorNear(Evaluate(g, 0.3f), ColorRGBAf(1, 1, 1, 0));
    g.m_NumColorKeys = 3;
    g.m_NumAlphaKeys = 0;
    ExpectColorNear(Evaluate(g, 0.6f), ColorRGBAf(0, 1, 0, 1));
}

TEST(Gradient, LanesAreIndependentAndPackedToBytes)
{
    Gradient g = RedGreenBlue(Gradient::kModeBlend);
    const float times[4] = {0.1f, 0.9f, 0.1f, 0.9f};
    ColorRGBA32 four[4];
    g.EvaluateColor4(times, four);
    for (int lane = 0; lane < 4; ++lane)
    {
        const float same[4] = {times[lane], times[lane], times[lane], times[lane]};
        ColorRGBA32 single[4];
        g.EvaluateColor4(same, single);
        EXPECT_EQ(four[lane], single[0]) << lane;
    }

    const struct
    {
        float value;
        uint8_t byte;
    } packing[] = {{0.5f, 128}, {1.2f, 255}, {-0.1f, 0}, {1.0f, 255}, {0.0f, 0}};
    for (const auto& c : packing)
        EXPECT_EQ(ColorRGBA32::FromColorRGBAf(ColorRGBAf(c.value, 0, 0, 0)).r, c.byte) << c.value;
}

TEST(OptimizedGradient, MergesAndSortsKeyTimes)
{
    Gradient g;
    const GradientColorKey colors[] = {{kRed, 0.0f}, {kGreen, 0.5f}, {kBlue, 1.0f}};
    const GradientAlphaKey alphas[] = {{1.0f, 0.0f}, {0.5f, 0.25f}, {1.0f, 1.0f}};
    g.SetColorKeys(colors, 3);
    g.SetAlphaKeys(alphas, 3);

    OptimizedGradient blend;
    OptimizedGradient::Build(g, blend);
    ASSERT_EQ(blend.count, 5);
    const float quarter = 16384.0f / 65535.0f, half = 32768.0f / 65535.0f;
    const float times[8] = {0, quarter, half, 1, 1, 1, 1, 1};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(blend.times[i], times[i]) << i;
    EXPECT_NEAR(blend.reciprocals[1], 4.0f, 1e-3f);
    EXPECT_NEAR(blend.reciprocals[2], 4.0f, 1e-3f);
    EXPECT_NEAR(blend.reciprocals[3], 2.0f, 1e-3f);
    EXPECT_EQ(blend.reciprocals[4], std::numeric_limits<float>::infinity());
    EXPECT_EQ(blend.colors[0], ColorRGBA32(255, 0, 0, 255));
    EXPECT_EQ(blend.colors[1], ColorRGBA32(128, 128, 0, 128));
    EXPECT_EQ(blend.colors[3], ColorRGBA32(0, 0, 255, 255));

    // Fixed mode: every key time moves 1/65535 earlier; the appended 1.0 stays.
    g.m_Mode = Gradient::kModeFixed;
    OptimizedGradient fixed;
    OptimizedGradient::Build(g, fixed);
    ASSERT_EQ(fixed.count, 5);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(fixed.times[i], times[i] - 1.0f / 65535.0f) << i;
    EXPECT_EQ(fixed.times[4], 1.0f);
}

TEST(OptimizedGradient, SixteenDistinctTimesEndAtOne)
{
    Gradient g;
    GradientColorKey colors[8];
    GradientAlphaKey alphas[8];
    for (int i = 0; i < 8; ++i)
    {
        colors[i] = GradientColorKey{kRed, 0.01f + 0.1f * float(i)};
        alphas[i] = GradientAlphaKey{1.0f, 0.06f + 0.1f * float(i)};
    }
    g.SetColorKeys(colors, 8);
    g.SetAlphaKeys(alphas, 8);
    OptimizedGradient table;
    OptimizedGradient::Build(g, table);
    EXPECT_EQ(table.count, 16);
    EXPECT_EQ(table.times[15], 1.0f);
    for (int i = 1; i < 16; ++i)
        EXPECT_LT(table.times[i - 1], table.times[i]);
}
