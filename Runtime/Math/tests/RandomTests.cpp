#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Math/PerlinNoise.h"
#include "Runtime/Math/Random.h"

TEST(Rand, SeedingFollowsTheRecurrence)
{
    const struct
    {
        uint32_t seed;
        uint32_t x, y, z, w;
    } cases[] = {
        {0, 0, 1, 1812433254u, 1900727103u},
        {367, 367, 3738040268u, 4151504765u, 1793941842u},
        {1101, 1101, 2624186210u, 239713195u, 1580371320u},
    };
    for (const auto& c : cases)
    {
        const Rand r(c.seed);
        EXPECT_EQ(r.x, c.x) << c.seed;
        EXPECT_EQ(r.y, c.y) << c.seed;
        EXPECT_EQ(r.z, c.z) << c.seed;
        EXPECT_EQ(r.w, c.w) << c.seed;
    }

    RandX4 lanes;
    lanes.SetSeed(0);
    for (uint32_t lane = 0; lane < 4; ++lane)
    {
        const Rand r(367u * lane);
        EXPECT_EQ(lanes.x[lane], r.x) << lane;
        EXPECT_EQ(lanes.y[lane], r.y) << lane;
        EXPECT_EQ(lanes.z[lane], r.z) << lane;
        EXPECT_EQ(lanes.w[lane], r.w) << lane;
    }
    EXPECT_EQ(lanes.w[3], 1580371320u);
}

TEST(Rand, StreamFromAFixedSeed)
{
    Rand r(42);
    const uint32_t expected[] = {0xf3001c1bu, 0xae3578fau, 0x6556926bu, 0x9c365c9bu, 0x6f256bc2u};
    for (uint32_t value : expected)
        EXPECT_EQ(r.Get(), value);

    // Floats come from the low 23 bits; all ones gives exactly 1.
    Rand top;
    top.x = top.y = top.z = 0;
    top.w = 0;
    EXPECT_EQ(top.GetFloat(), 0.0f);
    EXPECT_EQ(float(0x7FFFFF) * 1.1920930376e-7f, 1.0f);
    Rand many(7);
    for (int i = 0; i < 10000; ++i)
    {
        const float f = many.GetFloat();
        ASSERT_GE(f, 0.0f);
        ASSERT_LE(f, 1.0f);
    }
}

TEST(PerlinNoise, KnownValuesAndSymmetry)
{
    const struct
    {
        float x, y, value;
    } cases[] = {
        {0.5f, 0.5f, -0.25f},
        {1.3f, 2.7f, 0.15553656f},
        {10.25f, 3.75f, 0.13920021f},
        {300.6f, -17.2f, -0.23953030f},
        {0.1f, 0.9f, -0.0077040219f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.x << ", " << c.y);
        EXPECT_NEAR(PerlinNoise(c.x, c.y), c.value, 1e-6f);
        EXPECT_EQ(PerlinNoise(-c.x, c.y), PerlinNoise(c.x, c.y));
        EXPECT_EQ(PerlinNoise(c.x, -c.y), PerlinNoise(c.x, c.y));
    }

    for (int x = -3; x <= 300; x += 7)
        for (int y = 0; y <= 600; y += 13)
            EXPECT_EQ(PerlinNoise(float(x), float(y)), 0.0f) << x << ", " << y;

    // Huge and non-finite inputs stay well defined.
    EXPECT_TRUE(std::isfinite(PerlinNoise(3e9f, 1e30f)));
    EXPECT_TRUE(std::isfinite(PerlinNoise(INFINITY, 0.5f)));
}
