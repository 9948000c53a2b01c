#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Graphics/ImageOperations.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
TEST(ImageOperations, ImageSizes)
{
    struct Case
    {
        int width, height;
        int32_t format;
        uint64_t expected;
    };
    static const Case kCases[] = {
        {1, 1, 10, 8},            // DXT1: one block
        {1, 1, 30, 32},           // PVRTC 2 bpp: 16 x 8 minimum
        {1, 1, 32, 32},           // PVRTC 4 bpp: 8 x 8 minimum
        {17, 17, 49, 256},        // ASTC 5x5: 4 x 4 blocks
        {13, 13, 53, 64},         // ASTC 12x12: 2 x 2 blocks
        {6, 6, 45, 32},           // ETC2 RGB: four 8-byte blocks
        {6, 6, 47, 64},           // ETC2 RGBA: four 16-byte blocks
        {5, 3, 43, 32},           // EAC RG
        {3, 3, 4, 36},            // RGBA32
        {3, 3, 21, 18},
        {0, 5, 4, 0},
        {5, -1, 4, 0},
        {16384, 16384, 20, 4294967296ull}, // no 32-bit wrap
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " format " << c.format);
        EXPECT_EQ(CalculateImageSize(c.width, c.height, c.format), c.expected);
    }
    EXPECT_EQ(CalculateMipMapChainSize(4, 4, 4), 84u);
    EXPECT_EQ(CalculateMipMapChainSize(0, 0, 4), 0u);
    // 12 x 12 ETC2 RGB: 9 + 4 + 1 + 1 blocks of 8 bytes
    EXPECT_EQ(CalculateMipMapChainSize(12, 12, 45), 120u);
    EXPECT_EQ(CalculateImageMipMapSize(8, 2, 4, 2), 64u + 16u);
    EXPECT_EQ(CalculateMipLevelSize(8, 2, 4, 3), 4u);
    EXPECT_EQ(CalculateMipMapCount3D(0, 0, 0), 0);
    EXPECT_EQ(CalculateMipMapCount3D(2, 1, 9), 4);
    EXPECT_EQ(CalculateMipMapCount(0, 0), 1);
    EXPECT_EQ(CalculateMipMapCount(12, 5), 4);
}

TEST(ImageOperations, CreateMipMapPlaneAndVolume)
{
    // 2D: a uniform 4 x 4 image gives uniform levels 2 x 2 and 1 x 1.
    std::vector<uint8_t> plane(CalculateMipMapChainSize(4, 4, 4) + 16, 0xEE);
    for (int i = 0; i < 16; ++i)
        std::memcpy(&plane[i * 4], "\x10\x20\x30\x40", 4);
    CreateMipMap(plane.data(), 4, 4, 1, 4);
    for (int i = 16; i < 21; ++i)
        EXPECT_EQ(0, std::memcmp(&plane[i * 4], "\x10\x20\x30\x40", 4)) << "pixel " << i;
    EXPECT_EQ(plane[84], 0xEE);

    // 4 x 4 x 4 volume of R8 slices 0, 40, 80, 120: level 1 slices are the
    // averages of slices (0, 1) and (2, 3), level 2 the average of those.
    std::vector<uint8_t> volume(64 + 8 + 1 + 4, 0xEE);
    for (int s = 0; s < 4; ++s)
        std::memset(&volume[s * 16], s * 40, 16);
    CreateMipMap(volume.data(), 4, 4, 4, 63);
    EXPECT_EQ(std::vector<uint8_t>(volume.begin() + 64, volume.begin() + 73),
              std::vector<uint8_t>({20, 20, 20, 20, 100, 100, 100, 100, 60}));
    EXPECT_EQ(volume[73], 0xEE);

    // Half floats average through float.
    std::vector<uint8_t> halfVolume(1 * 1 * 2 * 2 + 2);
    const uint16_t slices[3] = {0x3C00, 0x4200, 0};   // 1.0 and 3.0
    std::memcpy(halfVolume.data(), slices, sizeof(slices));
    CreateMipMap(halfVolume.data(), 1, 1, 2, 15);
    uint16_t averaged;
    std::memcpy(&averaged, halfVolume.data() + 4, 2);
    EXPECT_EQ(averaged, 0x4000);  // 2.0

    LogCapture log;
    uint8_t untouched[4] = {1, 2, 3, 4};
    CreateMipMap(untouched, 0, 4, 1, 4);
    EXPECT_EQ(log.Count("Invalid width (0) or height (4) used for creating mipmaps."), 1u);
    CreateMipMap(untouched, 1, 1, 1, 4);
    EXPECT_EQ(untouched[3], 4);
}

TEST(ImageOperations, BlockLayoutHelpers)
{
    // 8 x 4 DXT1 (two blocks) into a 12 x 8 destination with padding.
    const uint8_t blocks[16] = {1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2};
    std::vector<uint8_t> wide(3 * 8 * 2, 0xEE);
    CopyBlockRows(10, blocks, 8, 4, wide.data(), 12, 8, true);
    EXPECT_EQ(wide[0], 1);
    EXPECT_EQ(wide[8], 2);
    for (size_t i = 16; i < wide.size(); ++i)
        EXPECT_EQ(wide[i], 0) << i;

    std::vector<uint8_t> expanded(2 * 16);
    ExpandBlocksWithOpaqueAlpha(blocks, 8, 4, expanded.data(), 8);
    EXPECT_EQ(expanded[0], 0xFF);
    EXPECT_EQ(expanded[7], 0xFF);
    EXPECT_EQ(expanded[8], 1);
    EXPECT_EQ(expanded[16], 0xFF);
    EXPECT_EQ(expanded[24], 2);

    // 4 x 3 R8 filled 2 x 2: columns and rows replicate.
    uint8_t pixels[12] = {1, 2, 0, 0, 3, 4, 0, 0, 0, 0, 0, 0};
    BitmapRef image;
    image.Init(4, 3, 4, 63, pixels);
    PadImageEdges(image, 2, 2);
    const uint8_t expected[12] = {1, 2, 2, 2, 3, 4, 4, 4, 3, 4, 4, 4};
    EXPECT_EQ(0, std::memcmp(pixels, expected, 12));
}
} // namespace
