#include <gtest/gtest.h>

#include "Runtime/Graphics/GraphicsFormat.h"

namespace
{
TEST(GraphicsFormat, ImageSizes)
{
    struct Case
    {
        int width, height;
        GraphicsFormat format;
        uint64_t expected;
    };
    static const Case kCases[] = {
        // PVRTC counts bits per pixel over at least one block
        {1, 1, 113, 32},
        {1, 1, 111, 64},
        {12, 12, 116, 72},
        // ETC and EAC take whole blocks: 6 x 6 is four blocks
        {6, 6, 118, 32},
        {6, 6, 123, 64},
        {1, 1, 125, 8},
        // plain block formats round up to whole blocks
        {5, 5, 96, 32},
        {2, 2, 130, 16},
        // empty and huge images
        {0, 7, 8, 0},
        {7, -1, 8, 0},
        {16384, 16384, 52, 4294967296ull},
        {3, 2, 7, 18},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " format " << c.format);
        EXPECT_EQ(ComputeImageSize(c.width, c.height, c.format), c.expected);
    }
    EXPECT_EQ(ComputeImageSize(4, 4, 6, 8), 4u * 4 * 4 * 6);
}

TEST(GraphicsFormat, DisplayNames)
{
    static const std::pair<GraphicsFormat, const char*> kCases[] = {
        {0, "None"},
        {4, "RGBA8 sRGB"},
        {8, "RGBA8 UNorm"},
        {21, "R16 UNorm"},
        {44, "RGBA32 SInt"},
        {48, "RGBA16 SFloat"},
        {53, "Luminance8 UNorm"},
        {54, "Alpha8 UNorm"},
        {55, "Alpha16 UNorm"},
        {57, "BGRA8 sRGB"},
        {69, "B5G6B5 UNorm"},
        {73, "RGB9E5 UFloat"},
        {87, "ARGB8 sRGB"},
        {92, "D24 UNorm S8 UInt"},
        {95, "S8 UInt"},
        {96, "RGB Compressed DXT1 sRGB"},
        {106, "RGB Compressed BC6H UFloat"},
        {121, "RGBA Compressed ETC2 punchthrough sRGB"},
        {126, "R Compressed EAC SNorm"},
        {140, "RGBA Compressed ASTC12X12 UNorm"},
        {141, "YUV"},
        {142, "RGBA4 UNorm"},
        {144, "RGBA4"},
        {146, "YUV"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.first);
        EXPECT_EQ(GetFormatString(c.first), c.second);
    }
}

TEST(GraphicsFormat, ReverseTablesAndFlags)
{
    EXPECT_EQ(GetGraphicsFormatForTextureFormat(34, true), 119u);
    EXPECT_EQ(GetGraphicsFormatForTextureFormat(34, false), 118u);
    EXPECT_EQ(GetGraphicsFormatForTextureFormat(1, true), 54u);
    EXPECT_EQ(GetGraphicsFormatForTextureFormat(35, true), 0u);
    EXPECT_EQ(GetGraphicsFormatForTextureFormat(4, true), 4u);
    EXPECT_EQ(GetGraphicsFormatForTextureFormat(66, false), 0u); // beyond the table
    EXPECT_EQ(GetGraphicsFormatForRenderTextureFormat(0, true), 4u);
    EXPECT_EQ(GetGraphicsFormatForRenderTextureFormat(3, false), 145u);
    EXPECT_EQ(GetSampleCountIndex(3), 0);
    EXPECT_EQ(GetMSAAUsage(GetSampleCountIndex(4)).usage, kUsageMSAA4x);
    EXPECT_FALSE(IsSRGBFormat(118));
    EXPECT_TRUE(IsSRGBFormat(119));
    EXPECT_TRUE(Is16BitPackedColorFormat(66));
    EXPECT_FALSE(Is16BitPackedColorFormat(142));
    EXPECT_TRUE(Is32BitFloatFormat(89));
    EXPECT_TRUE(Is32BitFloatFormat(94));
    EXPECT_TRUE(Is16BitFloatFormat(45));
    EXPECT_FALSE(Is16BitFloatFormat(73));
    EXPECT_EQ(GetMinTextureSize(110), 16);
    EXPECT_EQ(GetMinTextureSize(8), 1);
    EXPECT_EQ(GetRowSize(10, 96), 20);
    // every value in range has a descriptor whose fallback stays in range
    for (GraphicsFormat f = 0; f < kFormatCount; ++f)
        EXPECT_LT(GetDesc(f).fallbackFormat, kFormatCount) << f;
}
} // namespace
