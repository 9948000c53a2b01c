#include <gtest/gtest.h>

#include "Runtime/Shaders/GraphicsCaps.h"

namespace
{
TEST(GraphicsCaps, FallbackChain)
{
    GraphicsCaps caps;
    for (uint32_t& u : caps.formatUsage)
        u = 0;
    // 53 (Luminance8) falls back to 8, which can render.
    caps.formatUsage[8] = 1u << kUsageRender;
    EXPECT_FALSE(caps.IsFormatSupported(53, kUsageRender, 0));
    EXPECT_TRUE(caps.IsFormatSupported(53, kUsageRender, 1));
    EXPECT_EQ(caps.FindSupportedFallback(53, kUsageRender), 8u);
    EXPECT_FALSE(caps.IsFormatSupported(53, kUsageRender, 2));
    // 71 -> 70 -> 8: found two steps along
    EXPECT_EQ(caps.FindSupportedFallback(71, kUsageRender), 8u);
    // a chain that ends in 0 without a usable format
    EXPECT_EQ(caps.FindSupportedFallback(75, kUsageRender), 0u);
    EXPECT_EQ(caps.FindSupportedFallback(0, kUsageRender), 0u);
    // 142 falls back to 66, whose fallback is 8: found
    EXPECT_EQ(caps.FindSupportedFallback(142, kUsageRender), 8u);
}

TEST(GraphicsCaps, DefaultsAndFormatUsage)
{
    GraphicsCaps caps;
    EXPECT_EQ(caps.formatUsage[8], 0x112u);
    EXPECT_EQ(caps.formatUsage[142], 0xFFFFFFFFu);
    uint8_t textures[kTextureFormatTableCount] = {};
    uint8_t renderTextures[kRenderTextureFormatTableCount] = {};
    textures[4] = 1;       // RGBA32: formats 8 and 4
    renderTextures[0] = 1; // ARGB32 render texture: 8 and, being format 0, its sRGB form 4
    renderTextures[2] = 1; // ARGBHalf: 48 only
    caps.InitFormatUsage(0x200, textures, renderTextures);
    EXPECT_EQ(caps.formatUsage[8], 0x112u | 0x200 | 1 | 8);
    EXPECT_EQ(caps.formatUsage[4], 0x112u | 0x200 | 1 | 8);
    EXPECT_EQ(caps.formatUsage[48], 0x112u | 0x200 | 8);
    EXPECT_EQ(caps.formatUsage[7], 0x112u | 0x200);
}

TEST(GraphicsCaps, RenderPathFlags)
{
    struct Case
    {
        uint32_t memoryMB;
        int maxMRTs;
        int renderer;
        bool family2;
        bool path2, path3;
    };
    static const Case kCases[] = {
        {449, 4, 11, false, false, false},
        {450, 4, 11, false, true, true},
        {0, 4, 11, false, true, true},
        {1024, 3, 11, false, true, false},
        {1024, 4, 16, false, true, false},
        {1024, 4, 16, true, true, true},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.memoryMB);
        GraphicsCaps caps;
        caps.shaderCaps |= 1u << 7;
        caps.formatUsage[144] = 1u << kUsageRender;
        caps.physicalMemoryMB = c.memoryMB;
        caps.maxMRTs = c.maxMRTs;
        caps.metal.metalGPUFamily2 = c.family2;
        caps.FinishDeviceCaps(c.renderer);
        EXPECT_EQ(caps.supportsRenderPath2, c.path2);
        EXPECT_EQ(caps.supportsRenderPath3, c.path3);
    }
}
} // namespace
