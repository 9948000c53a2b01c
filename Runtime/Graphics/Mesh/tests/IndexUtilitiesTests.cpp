#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Graphics/Mesh/IndexUtilities.h"

namespace
{
TEST(IndexUtilities, StripsToTriangleLists)
{
    struct Case
    {
        std::vector<uint16_t> strip;
        std::vector<uint32_t> triangles;
    };
    const Case cases[] = {
        {{0, 1, 2, 3}, {0, 1, 2, 2, 1, 3}},
        {{0, 1, 2, 3, 4}, {0, 1, 2, 2, 1, 3, 2, 3, 4}},
        {{0, 1, 1, 2, 3}, {1, 2, 3}},
        {{0, 0, 1, 2}, {1, 0, 2}},
        {{0, 1}, {}},
        {{}, {}},
    };
    for (const Case& c : cases)
    {
        const uint32_t n = uint32_t(c.strip.size());
        EXPECT_EQ(CountStripTriangles16(c.strip.data(), n) * 3, c.triangles.size());
        dynamic_array<uint32_t> wide(kMemTempAlloc);
        wide.push_back(99); // appends after what is there
        AppendStripTriangles16To32(c.strip.data(), n, wide);
        EXPECT_EQ(std::vector<uint32_t>(wide.begin() + 1, wide.end()), c.triangles);

        dynamic_array<uint16_t> narrow(kMemTempAlloc);
        AppendStripTriangles16(c.strip.data(), n, narrow);
        std::vector<uint32_t> strip32(c.strip.begin(), c.strip.end());
        dynamic_array<uint32_t> from32(kMemTempAlloc);
        AppendStripTriangles32(strip32.data(), n, from32);
        EXPECT_EQ(std::vector<uint32_t>(narrow.begin(), narrow.end()), c.triangles);
        EXPECT_EQ(std::vector<uint32_t>(from32.begin(), from32.end()), c.triangles);
    }
}

TEST(IndexUtilities, StripifyHasNoBuilder)
{
    const uint32_t list[] = {0, 1, 2};
    dynamic_array<uint32_t> out(kMemTempAlloc);
    out.push_back(5);
    EXPECT_FALSE(Stripify(list, 3, out));
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(Stripify(list, 0, out));
}
} // namespace
