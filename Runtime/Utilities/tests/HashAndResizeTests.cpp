// The two hashes against the published implementations' outputs, and the
// resampler's added filter.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Utilities/Hashes.h"
#include "Runtime/Utilities/ImageResize.h"

namespace
{
// The reference test buffer: byte i holds i + 128.
std::vector<uint8_t> ReferenceBytes(size_t count)
{
    std::vector<uint8_t> bytes(count);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = uint8_t(i + 128);
    return bytes;
}

TEST(Hashes, SpookyMatchesTheReferenceOnBothSidesOfTheShortLimit)
{
    const std::vector<uint8_t> bytes = ReferenceBytes(300);
    struct Row
    {
        size_t length;
        uint64_t h1, h2;
    } rows[] = {
        {0, 0x232706fc6bf50919ull, 0x8b72ee65b4e851c7ull},
        {15, 0x68e09c3383ec01f9ull, 0x03fc84b7e6beb112ull},
        {191, 0x57067b56e13d9e19ull, 0x2f4af0dc8be304d6ull}, // last short form
        {192, 0x246ed6ee77e012bdull, 0xd3aeed226839e477ull}, // first long form
        {300, 0x5442ec1537e2b1daull, 0x6df5ca2601f64e63ull}, // long form with a partial block
    };
    for (const Row& row : rows)
    {
        uint64_t h1 = 0, h2 = 0;
        SpookyHash128(bytes.data(), row.length, &h1, &h2);
        EXPECT_EQ(row.h1, h1) << row.length;
        EXPECT_EQ(row.h2, h2) << row.length;
    }
    // The published 32-bit checks (low word, seed 0) for lengths 0-7.
    const uint32_t low[] = {0x6bf50919, 0x70de1d26, 0xa2b37298, 0x35bc5fbf,
                            0x8223b279, 0x5bcb315e, 0x53fe88a1, 0xf9f1a233};
    for (size_t n = 0; n < 8; ++n)
    {
        uint64_t h1 = 0, h2 = 0;
        SpookyHash128(bytes.data(), n, &h1, &h2);
        EXPECT_EQ(low[n], uint32_t(h1)) << n;
    }
}

TEST(Hashes, CityHash64MatchesTheReferenceOnEveryPath)
{
    const std::vector<uint8_t> bytes = ReferenceBytes(300);
    struct Row
    {
        size_t length;
        uint64_t hash;
    } rows[] = {
        {0, 0x9ae16a3b2f90404full},  {3, 0xf97ebbeb82adab0cull},  {7, 0xc4279928747c5fb1ull},
        {16, 0xf1a041d1f85c84a6ull}, {17, 0xbd81db8513e7f655ull}, {32, 0x5c9edf17dfe734e3ull},
        {33, 0xe6ff28a1fc026688ull}, {64, 0x0c60d2738a2b9a95ull}, {65, 0xffb795677c7e33ccull},
        {200, 0x57005eda57ca5484ull},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.hash, CityHash64(bytes.data(), row.length)) << row.length;
}

TEST(ImageResize, FilterSixKernelAndResizes)
{
    EXPECT_NEAR(26.0f / 35.0f, ImageResizeFilter6(0.0f), 1e-6f);
    EXPECT_NEAR(0.1f, ImageResizeFilter6(1.0f), 1e-6f);
    EXPECT_NEAR(0.1f, ImageResizeFilter6(-1.0f), 1e-6f);
    EXPECT_EQ(0.0f, ImageResizeFilter6(2.0f));

    // A flat image stays flat through every filter, up and down.
    const std::vector<float> flat(8 * 8 * 2, 0.25f);
    for (int filter = 0; filter <= 6; ++filter)
        for (int size : {3, 16})
        {
            std::vector<float> out(size * size * 2, -1.0f);
            ASSERT_TRUE(ImageResizeFloat(flat.data(), 8, 8, out.data(), size, size, 2, filter, kImageResizeEdgeClamp))
                << filter;
            for (float v : out)
                ASSERT_NEAR(0.25f, v, 1e-4f) << "filter " << filter << " size " << size;
        }

    std::vector<float> out(4);
    EXPECT_FALSE(ImageResizeFloat(flat.data(), 8, 8, out.data(), 2, 2, 1, 7, kImageResizeEdgeClamp));
    EXPECT_FALSE(ImageResizeFloat(flat.data(), 8, 8, out.data(), 2, 2, 65, 1, kImageResizeEdgeClamp));
    EXPECT_FALSE(ImageResizeFloat(flat.data(), 0, 8, out.data(), 2, 2, 1, 1, kImageResizeEdgeClamp));
}
} // namespace
