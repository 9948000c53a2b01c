#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/Containers/basic_string.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Math/FloatToHalf.h"

namespace
{
// The two table steps a converter performs.
uint16_t ToHalf(float f)
{
    uint32_t a;
    std::memcpy(&a, &f, sizeof(a));
    const uint32_t t = FloatToHalfTable[(a >> 23) & 0xFF];
    const uint32_t v = t | ((a & 0x7FFFFF) >> ((t >> 16) & 0x1F));
    const bool isNaN = (a & 0x7FFFFFFF) > 0x7F800000;
    const uint32_t bits = isNaN ? (((v >> 1) & 0x7FFF) | 0x100) : (((v & 0xFFFF) + 1) >> 1);
    return uint16_t(((a >> 16) & 0x8000) | bits);
}

bool Parse(const char* text, ColorRGBA32& out)
{
    return ParseHtmlColor(core::string(text), out);
}
} // namespace

TEST(FloatToHalfTable, ConvertsAcrossItsRanges)
{
    const struct
    {
        float value;
        uint16_t half;
    } cases[] = {
        {1.0f, 0x3C00},
        {-2.0f, 0xC000},
        {0.0f, 0x0000},
        {-0.0f, 0x8000},
        {65504.0f, 0x7BFF},                        // largest half
        {65520.0f, 0x7C00},                        // rounds up to infinity
        {1e10f, 0x7C00},                           // overflow
        {std::ldexp(1.0f, -14), 0x0400},           // smallest normal
        {std::ldexp(1.0f, -15), 0x0200},           // subnormal
        {std::ldexp(1.0f, -24), 0x0001},           // smallest subnormal
        {std::ldexp(1.0f, -25), 0x0001},           // half of it rounds up
        {std::ldexp(1.0f, -26), 0x0000},
        {1.0f + std::ldexp(1.0f, -11), 0x3C01},    // a tie rounds up
        {1.0f + std::ldexp(1.0f, -12), 0x3C00},
        {std::numeric_limits<float>::infinity(), 0x7C00},
        {-std::numeric_limits<float>::infinity(), 0xFC00},
        {std::numeric_limits<float>::quiet_NaN(), 0x7F00},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ToHalf(c.value), c.half) << c.value;

    // The initialiser writes what the table already holds.
    const std::array<uint32_t, 256> before = FloatToHalfTable;
    InitializeFloatToHalfTable();
    EXPECT_EQ(FloatToHalfTable, before);
}

TEST(ColorUtility, ParseHtmlColor)
{
    const ColorRGBA32 white(255, 255, 255, 255);
    const struct
    {
        const char* text;
        bool ok;
        ColorRGBA32 color;
    } cases[] = {
        {"#f00", true, {255, 0, 0, 255}},
        {"#F00C", true, {255, 0, 0, 204}},
        {"#00FF0080", true, {0, 255, 0, 128}},
        {"#123456", true, {0x12, 0x34, 0x56, 255}},
        {"RED", true, {255, 0, 0, 255}},
        {"Red", true, {255, 0, 0, 255}},
        {"lightBlue", true, {173, 216, 230, 255}},
        {"magenta", true, {255, 0, 255, 255}},
        // Wrong lengths, bad digits, unknown names: false and white.
        {"#12345", false, white},
        {"#1234567", false, white},
        {"#1234567890", false, white},
        {"#GGGGGG", false, white},
        {"#", false, white},
        {"", false, white},
        {"reddish", false, white},
        {"re", false, white},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        ColorRGBA32 out(1, 2, 3, 4);
        EXPECT_EQ(Parse(c.text, out), c.ok);
        EXPECT_EQ(out, c.color);
    }
}

TEST(ColorUtility, CorrelatedColorTemperature)
{
    auto same = [](const ColorRGBAf& a, const ColorRGBAf& b) { return a == b; };
    EXPECT_TRUE(same(CorrelatedColorTemperatureToRGB(500), CorrelatedColorTemperatureToRGB(1000)));
    EXPECT_TRUE(same(CorrelatedColorTemperatureToRGB(50000), CorrelatedColorTemperatureToRGB(40000)));

    const ColorRGBAf warm = CorrelatedColorTemperatureToRGB(6500);
    EXPECT_EQ(warm.r, 1.0f);
    EXPECT_LT(warm.b, 1.0f);
    EXPECT_GT(warm.b, 0.9f);
    const ColorRGBAf cool = CorrelatedColorTemperatureToRGB(6600);
    EXPECT_EQ(cool.b, 1.0f);
    EXPECT_LT(cool.r, 1.0f);
    EXPECT_EQ(cool.a, 1.0f);

    // Every channel stays in [0, 1].
    for (float k = 0; k <= 45000; k += 250)
    {
        const ColorRGBAf c = CorrelatedColorTemperatureToRGB(k);
        for (float channel : {c.r, c.g, c.b})
        {
            ASSERT_GE(channel, 0.0f) << k;
            ASSERT_LE(channel, 1.0f) << k;
        }
    }
}

TEST(ColorUtility, ColorSpaceBeforePlayerSettingsLoad)
{
    EXPECT_EQ(PlayerSettingsActiveColorSpace(), kUninitializedColorSpace);
}
