#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "Runtime/Graphics/ImageOperations.h"
#include "Runtime/Graphics/TexelEncoding.h"
#include "Runtime/Graphics/TextureDecompression.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
// Every writable format keeps what its channels can hold.
TEST(TexelEncoding, RoundTripsByFormat)
{
    struct Row
    {
        int32_t format;
        float tolerance; // per channel
        ColorRGBAf expected; // of the colour below; NAN keeps the input channel
    };
    const ColorRGBAf color(0.2f, 0.6f, 0.8f, 0.4f);
    const float k = NAN;
    const Row rows[] = {
        {1, 1 / 255.f, {1, 1, 1, k}},      {2, 1 / 15.f, {k, k, k, k}},       {3, 1 / 255.f, {k, k, k, 1}},
        {4, 1 / 255.f, {k, k, k, k}},      {5, 1 / 255.f, {k, k, k, k}},      {6, 0, {k, k, k, k}},
        {7, 1 / 31.f, {k, k, k, 1}},       {8, 1 / 255.f, {k, k, k, 1}},      {13, 1 / 15.f, {k, k, k, k}},
        {14, 1 / 255.f, {k, k, k, k}},     {15, 1e-3f, {k, 1, 1, 1}},         {16, 1e-3f, {k, k, 1, 1}},
        {17, 1e-3f, {k, k, k, k}},         {18, 0, {k, 1, 1, 1}},             {19, 0, {k, k, 1, 1}},
        {20, 0, {k, k, k, k}},             {22, 1e-2f, {k, k, k, 1}},         {23, 0, {k, k, k, 1}},
        {62, 1 / 255.f, {k, k, 1, 1}},     {63, 1 / 255.f, {k, 1, 1, 1}},     {1000, 1 / 255.f, {k, k, k, k}},
        {1001, 1 / 255.f, {0.5032f, 0.5032f, 0.5032f, 1}},                   {1002, 1 / 31.f, {k, k, k, 0}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.format);
        uint8_t texel[16] = {};
        EncodeTexelFromColor(texel, color, row.format);
        ColorRGBAf out(-1, -1, -1, -1);
        DecodeTexelToColor(texel, row.format, out);
        const float in[4] = {color.r, color.g, color.b, color.a};
        const float want[4] = {row.expected.r, row.expected.g, row.expected.b, row.expected.a};
        const float got[4] = {out.r, out.g, out.b, out.a};
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(got[c], std::isnan(want[c]) ? in[c] : want[c], row.tolerance + 1e-6f) << c;
        // The 8-bit forms agree with the float forms.
        ColorRGBA32 bytes(0, 0, 0, 0);
        DecodeTexelToColor32(texel, row.format, bytes);
        EXPECT_EQ(bytes, ColorRGBA32::FromColorRGBAf(out));
    }

    LogCapture log;
    uint8_t texel[16] = {};
    EncodeTexelFromColor(texel, color, 12);
    EXPECT_EQ(log.Count("Unsupported texture format - needs to be ARGB32, RGBA32, RGB24, Alpha8 or one of float "
                        "formats"),
              1u);
}

TEST(TexelEncoding, SharedExponentPacking)
{
    const uint32_t word = PackRGB9E5(ColorRGBAf(65408, 0, 0));
    EXPECT_EQ(word & 0x1FF, 511u);
    EXPECT_EQ(word >> 27, 31u);
    EXPECT_EQ(PackRGB9E5(ColorRGBAf(0, 0, 0)), 0u);
    EXPECT_EQ(UnpackRGB9E5(word).r, 65408.0f);
}

TEST(TexelEncoding, AddressingAndRectangleChecks)
{
    // A 4 x 2 RGBA32 image whose red channel is the column.
    std::vector<uint8_t> image(4 * 2 * 4);
    for (int i = 0; i < 8; ++i)
        image[i * 4] = uint8_t(i % 4 * 50);
    EXPECT_FLOAT_EQ(GetPixel(image.data(), 4, 2, 4, false, false, -1, 0).r, 150 / 255.0f);
    EXPECT_FLOAT_EQ(GetPixel(image.data(), 4, 2, 4, true, true, -1, 0).r, 0.0f);
    EXPECT_NEAR(GetPixelBilinear(image.data(), 4, 2, 4, true, true, 1.5f / 4, 0).r, 75 / 255.0f, 1e-5f);

    struct Row
    {
        int x, y, w, h;
        const char* message;
    };
    const Row rows[] = {
        {0, 0, 0, 1, "Width and height must be positive"},
        {-2, 0, 8, 1, "Texture rectangle is out of bounds (-2 + 8 > 4)"},
        {0, -1, 1, 1, "Texture rectangle is out of bounds (-1 < 0)"},
        {0, 1, 1, 2, "Texture rectangle is out of bounds (1 + 2 > 2)"},
        {2147483647, 0, 1, 1, "Texture rectangle is out of bounds (2147483647 + 1 > 4)"},
    };
    ColorRGBAf out[64];
    for (const Row& row : rows)
    {
        LogCapture log;
        EXPECT_FALSE(GetPixels(image.data(), 4, 2, 4, row.x, row.y, row.w, row.h, out));
        EXPECT_EQ(log.Count(row.message), 1u) << row.message;
    }
    ASSERT_TRUE(GetPixels(image.data(), 4, 2, 4, 1, 1, 3, 1, out));
    EXPECT_FLOAT_EQ(out[2].r, 150 / 255.0f);

    LogCapture log;
    std::vector<ColorRGBAf> colors(15, ColorRGBAf(1, 0, 0, 1));
    EXPECT_FALSE(SetPixels(image.data(), 4, 2, 4, 0, 0, 4, 4, 15, colors.data()));
    EXPECT_EQ(log.Count("Array size must be at least width*height"), 1u);
    EXPECT_FALSE(SetPixels(image.data(), 4, 2, 4, 3, 0, 2, 1, 15, colors.data()));
    EXPECT_EQ(log.Count("Texture rectangle is out of bounds"), 1u);
    ASSERT_TRUE(SetPixels(image.data(), 4, 2, 4, 3, 1, 1, 1, 15, colors.data()));
    EXPECT_EQ(image[(4 + 3) * 4], 255);
    EXPECT_EQ(image[(4 + 3) * 4 + 1], 0);

    uint8_t dxt5[16] = {};
    EXPECT_FALSE(GetPixels(dxt5, 4, 4, 12, 0, 0, 4, 4, out));
    EXPECT_EQ(log.Count("Cannot access pixel data of compressed texture formats which cannot be partially "
                        "decompressed (such as Crunch)."),
              1u);
}

// Texels read out of an 12 x 8 ETC2 image, one block at a time or by
// rectangle, match the whole image decoded at once.
TEST(TexelEncoding, CompressedReadsDecodeTheCoveringBlocks)
{
    const int32_t format = 45; // ETC2 RGB: 8-byte 4 x 4 blocks
    std::vector<uint8_t> blocks(3 * 2 * 8);
    std::mt19937 random(7);
    for (uint8_t& b : blocks)
        b = uint8_t(random());
    std::vector<uint8_t> whole(12 * 8 * 4);
    ASSERT_TRUE(DecompressNativeTextureFormat(format, 4, 12, 8, blocks.data(), blocks.size(), 12, 8, whole.data()));
    for (int y = 0; y < 8; y += 3)
        for (int x = 0; x < 12; x += 5)
        {
            const ColorRGBAf c = GetPixel(blocks.data(), 12, 8, format, true, true, x, y);
            EXPECT_FLOAT_EQ(c.g, whole[(y * 12 + x) * 4 + 1] / 255.0f) << x << "," << y;
        }
    ColorRGBA32 rect[5 * 3];
    ASSERT_TRUE(GetPixels32(blocks.data(), 12, 8, format, 6, 3, 5, 3, rect));
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 5; ++c)
            EXPECT_EQ(rect[r * 5 + c].b, whole[((3 + r) * 12 + 6 + c) * 4 + 2]);
}
} // namespace
