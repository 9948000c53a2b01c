#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "Runtime/Graphics/CrunchDecompression.h"
#include "Runtime/Graphics/ETCDecompression.h"
#include "Runtime/Graphics/TextureDecompression.h"
#include "Runtime/Logging/LogCapture.h"
#include "platform/crunch/Crunch.h"

namespace
{
typedef std::array<uint8_t, 4> Texel;
typedef std::array<uint8_t, 8> Block;

Texel At(const std::vector<uint8_t>& image, int width, int x, int y)
{
    const uint8_t* p = &image[(size_t(y) * width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

Block FromWord(uint64_t word)
{
    Block b;
    for (int i = 0; i < 8; ++i)
        b[i] = uint8_t(word >> (56 - 8 * i));
    return b;
}

// EAC word: base, multiplier, table, and one 3-bit index per texel
// (indices[x][y]).
Block EACBlock(int base, int multiplier, int table, const int indices[4][4])
{
    uint64_t word = uint64_t(base) << 56 | uint64_t(multiplier) << 52 | uint64_t(table) << 48;
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 4; ++y)
            word |= uint64_t(indices[x][y]) << (45 - 3 * (4 * x + y));
    return FromWord(word);
}

// Individual-mode ETC block of one flat colour per half (4-bit channels),
// table 0, every index 0 (+2).
Block FlatETCBlock(int r, int g, int b)
{
    return Block{uint8_t(r << 4 | r), uint8_t(g << 4 | g), uint8_t(b << 4 | b), 0, 0, 0, 0, 0};
}

std::vector<uint8_t> Concat(std::initializer_list<Block> blocks)
{
    std::vector<uint8_t> out;
    for (const Block& b : blocks)
        out.insert(out.end(), b.begin(), b.end());
    return out;
}

TEST(ETCDecompression, ColourBlockModes)
{
    struct Case
    {
        const char* name;
        Block block;
        bool punchthrough;
        Texel expected[4]; // texels (0..3, 0)
    };
    static const Case kCases[] = {
        // individual: halves R 0x88 / 0x44; texel (3, 1) has index 3 (-8, clamped)
        {"individual", {0x84, 0, 0, 0, 0x20, 0, 0x20, 0x00}, false,
         {{138, 2, 2, 255}, {138, 2, 2, 255}, {70, 2, 2, 255}, {70, 2, 2, 255}}},
        // T mode: C1 = (221, 0, 0), C2 = (0, 255, 0), distance 3; indices 0..3 along row 0
        {"T", {0xF9, 0, 0x0F, 0x02, 0x11, 0, 0x10, 0x10}, false,
         {{221, 0, 0, 255}, {3, 255, 3, 255}, {0, 255, 0, 255}, {0, 252, 0, 255}}},
        // planar: red runs 0..255 across x
        {"planar", {0, 0, 0x04, 0x7F, 0, 0, 0, 0}, false,
         {{0, 0, 0, 255}, {64, 0, 0, 255}, {128, 0, 0, 255}, {191, 0, 0, 255}}},
        // punch-through, not opaque: index 0 = base, 2 = transparent black
        {"punchthrough", {0x80, 0, 0, 0, 0x11, 0, 0x10, 0x10}, true,
         {{132, 0, 0, 255}, {140, 8, 8, 255}, {0, 0, 0, 0}, {124, 0, 0, 255}}},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> image(16 * 4, 0xEE);
        const bool ok = c.punchthrough
                            ? DecompressETC2PunchthroughToRGBA32(image.data(), c.block.data(), 8, 4, 4, 4, 4)
                            : DecompressETCToRGBA32(image.data(), c.block.data(), 8, 4, 4, 4, 4);
        ASSERT_TRUE(ok);
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(At(image, 4, x, 0), c.expected[x]) << "x " << x;
    }
    // The individual block's texel (3, 1): 68 - 8 = 60, green and blue clamp at 0.
    std::vector<uint8_t> image(16 * 4);
    const Block individual = kCases[0].block;
    ASSERT_TRUE(DecompressETCToRGBA32(image.data(), individual.data(), 8, 4, 4, 4, 4));
    EXPECT_EQ(At(image, 4, 3, 1), (Texel{60, 0, 0, 255}));
}

TEST(ETCDecompression, EACAndAlpha)
{
    int indices[4][4];
    for (auto& column : indices)
        for (int& i : column)
            i = 4;
    indices[0][0] = 7;
    indices[0][1] = 0;
    const Block red = EACBlock(100, 2, 0, indices);
    const Block flat = EACBlock(77, 0, 3, indices); // multiplier 0: the base everywhere

    std::vector<uint8_t> r8(16);
    ASSERT_TRUE(DecompressEACRToR8(r8.data(), red.data(), 8, 4, 4, 4, 4));
    EXPECT_EQ(r8[0], 128);  // 100 + 14 x 2
    EXPECT_EQ(r8[4], 94);   // texel (0, 1): 100 - 3 x 2
    EXPECT_EQ(r8[1], 104);

    std::vector<uint8_t> rgba(64);
    ASSERT_TRUE(DecompressEACRToRGBA32(rgba.data(), red.data(), 8, 4, 4, 4, 4));
    EXPECT_EQ(At(rgba, 4, 0, 0), (Texel{128, 0, 0, 255}));

    const std::vector<uint8_t> rg = Concat({red, flat});
    std::vector<uint8_t> rg16(32);
    ASSERT_TRUE(DecompressEACRGToRG16(rg16.data(), rg.data(), 16, 4, 4, 4, 4));
    EXPECT_EQ(rg16[0], 128);
    EXPECT_EQ(rg16[1], 77);
    ASSERT_TRUE(DecompressEACRGToRGBA32(rgba.data(), rg.data(), 16, 4, 4, 4, 4));
    EXPECT_EQ(At(rgba, 4, 1, 0), (Texel{104, 77, 0, 255}));

    // ETC2 RGBA: the alpha word's value survives the colour word.
    const std::vector<uint8_t> withAlpha = Concat({red, FlatETCBlock(4, 4, 4)});
    ASSERT_TRUE(DecompressETC2RGBAToRGBA32(rgba.data(), withAlpha.data(), 16, 4, 4, 4, 4));
    EXPECT_EQ(At(rgba, 4, 0, 0), (Texel{70, 70, 70, 128}));
    EXPECT_EQ(At(rgba, 4, 2, 2), (Texel{70, 70, 70, 104}));
}

TEST(ETCDecompression, PartialBlocksAndBounds)
{
    // 6 x 6: four blocks; the right and bottom ones are clipped to 2 texels.
    const std::vector<uint8_t> blocks =
        Concat({FlatETCBlock(1, 0, 0), FlatETCBlock(2, 0, 0), FlatETCBlock(3, 0, 0), FlatETCBlock(4, 0, 0)});
    std::vector<uint8_t> image(6 * 6 * 4 + 4, 0xEE);
    ASSERT_TRUE(DecompressETCToRGBA32(image.data(), blocks.data(), blocks.size(), 6, 6, 6, 6));
    EXPECT_EQ(At(image, 6, 5, 5)[0], 0x44 + 2);
    EXPECT_EQ(At(image, 6, 4, 5)[0], 0x44 + 2);
    EXPECT_EQ(At(image, 6, 3, 3)[0], 0x11 + 2);
    EXPECT_EQ(At(image, 6, 5, 0)[0], 0x22 + 2);
    EXPECT_EQ(image[6 * 6 * 4], 0xEE);

    // A 2 x 2 level writes only the top-left of the tile.
    std::vector<uint8_t> small(2 * 2 * 4 + 4, 0xEE);
    ASSERT_TRUE(DecompressETCToRGBA32(small.data(), blocks.data(), 8, 2, 2, 2, 2));
    EXPECT_EQ(small[16], 0xEE);

    // Short data is refused before anything is written.
    std::vector<uint8_t> untouched(6 * 6 * 4, 0xEE);
    EXPECT_FALSE(DecompressETCToRGBA32(untouched.data(), blocks.data(), 31, 6, 6, 6, 6));
    EXPECT_FALSE(DecompressETC2RGBAToRGBA32(untouched.data(), blocks.data(), 16, 5, 4, 5, 4));
    EXPECT_FALSE(DecompressEACRToR8(untouched.data(), blocks.data(), 8, -4, 4, 4, 4));
    EXPECT_EQ(untouched, std::vector<uint8_t>(6 * 6 * 4, 0xEE));

    // A destination smaller than the image is never written past.
    std::vector<uint8_t> narrow(3 * 3 * 4 + 4, 0xEE);
    ASSERT_TRUE(DecompressETCToRGBA32(narrow.data(), blocks.data(), blocks.size(), 6, 6, 3, 3));
    EXPECT_EQ(narrow[3 * 3 * 4], 0xEE);
}

// PVRTC 4 bpp words (little-endian modulation, then colour).
Block PvrBlock(uint32_t modulation, uint32_t color)
{
    Block b;
    for (int i = 0; i < 4; ++i)
    {
        b[i] = uint8_t(modulation >> (8 * i));
        b[4 + i] = uint8_t(color >> (8 * i));
    }
    return b;
}

TEST(TextureDecompression, NativeFormats)
{
    // PVRTC 4 bpp, A opaque black and B opaque white in every block: the
    // weight of the modulation value sets the grey.
    struct PvrCase
    {
        uint32_t modulation, color;
        Texel expected;
    };
    static const PvrCase kPvr[] = {
        {0x00000000, 0xFFFF8000, {0, 0, 0, 255}},
        {0xFFFFFFFF, 0xFFFF8000, {255, 255, 255, 255}},
        {0xAAAAAAAA, 0xFFFF8000, {159, 159, 159, 255}},  // weight 5
        {0xAAAAAAAA, 0xFFFF8001, {127, 127, 127, 0}},    // punch-through: weight 4, alpha 0
    };
    for (const PvrCase& c : kPvr)
    {
        const Block b = PvrBlock(c.modulation, c.color);
        const std::vector<uint8_t> data = Concat({b, b, b, b});
        std::vector<uint8_t> image(4 * 4 * 4);
        ASSERT_TRUE(DecompressNativeTextureFormat(32, 4, 4, 4, data.data(), data.size(), 4, 4, image.data()));
        EXPECT_EQ(At(image, 4, 1, 2), c.expected) << std::hex << c.modulation << " " << c.color;
    }

    // ASTC void-extent blocks: one constant colour (UNORM16 R, G, B, A).
    const uint8_t kConstant[16] = {0xFC, 0xFD, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                   0xFF, 0xFF, 0x00, 0x00, 0x80, 0x80, 0xFF, 0xFF};
    std::vector<uint8_t> astc;
    for (int i = 0; i < 4; ++i)
        astc.insert(astc.end(), kConstant, kConstant + 16);
    // 5 x 5 with 4 x 4 blocks is 2 x 2 blocks; 5 rows go into an 8-wide target.
    std::vector<uint8_t> target(8 * 8 * 4, 0xEE);
    ASSERT_TRUE(DecompressNativeTextureFormat(48, 4, 5, 5, astc.data(), astc.size(), 8, 5, target.data()));
    EXPECT_EQ(At(target, 8, 4, 4), (Texel{255, 0, 128, 255}));
    EXPECT_EQ(At(target, 8, 5, 0), (Texel{0xEE, 0xEE, 0xEE, 0xEE}));
    EXPECT_EQ(At(target, 8, 0, 5), (Texel{0xEE, 0xEE, 0xEE, 0xEE}));

    struct RefusedCase
    {
        const char* name;
        TextureFormat format, targetFormat;
        int width, height;
        uint64_t size;
        bool result;
    };
    static const RefusedCase kRefused[] = {
        {"unknown source", 40, 4, 4, 4, 64, false},
        {"DXT", 10, 4, 4, 4, 64, false},
        {"ETC to a target it does not serve", 34, 13, 4, 4, 64, true},
        {"PVRTC 4x4 needs four blocks", 32, 4, 4, 4, 31, false},
        {"PVRTC grid not a power of two", 32, 4, 12, 12, 4096, false},
        {"PVRTC 2bpp grid not a power of two", 30, 4, 24, 8, 4096, false},
        {"ASTC short", 51, 4, 16, 16, 63, false},
        {"EAC short", 43, 4, 8, 4, 31, false},
    };
    std::vector<uint8_t> source(4096, 0x5A);
    for (const RefusedCase& c : kRefused)
    {
        SCOPED_TRACE(c.name);
        LogCapture log;
        std::vector<uint8_t> out(64 * 64 * 4, 0xEE);
        EXPECT_EQ(DecompressNativeTextureFormat(c.format, c.targetFormat, c.width, c.height, source.data(), c.size,
                                                c.width, c.height, out.data()),
                  c.result);
        EXPECT_EQ(out, std::vector<uint8_t>(64 * 64 * 4, 0xEE));
    }
}

TEST(TextureDecompression, ConvertImagesConvertsEveryImage)
{
    // Three ETC2 RGBA (graphics format 124) images of 4 x 4 into RGBA8 (8).
    int indices[4][4] = {};
    std::vector<uint8_t> source;
    for (int i = 0; i < 3; ++i)
    {
        const std::vector<uint8_t> image = Concat({EACBlock(10 * (i + 1), 0, 0, indices), FlatETCBlock(i, i, i)});
        source.insert(source.end(), image.begin(), image.end());
    }
    std::vector<uint8_t> out(3 * 64, 0xEE);
    ASSERT_TRUE(ConvertImages(124, source.data(), source.size(), 8, out.data(), 4, 4, 3));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(At(out, 4, 0, 4 * i), (Texel{uint8_t(i * 17 + 2), uint8_t(i * 17 + 2), uint8_t(i * 17 + 2),
                                               uint8_t(10 * (i + 1))}))
            << "image " << i;

    // A refused image (DXT1 has no decoder here) and one past the source's end
    // are zeroed and reported, not left stale.
    {
        LogCapture log;
        std::vector<uint8_t> stale(64, 0xEE);
        EXPECT_FALSE(ConvertImages(96, source.data(), source.size(), 8, stale.data(), 4, 4, 1));
        EXPECT_EQ(stale, std::vector<uint8_t>(64, 0));
        std::fill(out.begin(), out.end(), 0xEE);
        EXPECT_FALSE(ConvertImages(124, source.data(), 20, 8, out.data(), 4, 4, 3));
        EXPECT_EQ(out[0], 2);
        EXPECT_EQ(std::vector<uint8_t>(out.begin() + 64, out.end()), std::vector<uint8_t>(128, 0));
        EXPECT_EQ(log.Count(), 3u);
    }

    // Uncompressed: RGBA8 to R8 (graphics format 5) per image.
    const uint8_t rgba[2 * 4] = {10, 20, 30, 40, 50, 60, 70, 80};
    uint8_t r8[2] = {};
    ASSERT_TRUE(ConvertImages(8, rgba, sizeof(rgba), 5, r8, 1, 1, 2));
    EXPECT_EQ(r8[0], 10);
    EXPECT_EQ(r8[1], 50);
}

std::string g_Console;

TEST(TextureDecompression, Warnings)
{
    const LogPrintHook previous = GetLogPrintHook();
    g_Console.clear();
    SetLogPrintHook([](LogType, const char* format, va_list arguments) {
        char buffer[512];
        vsnprintf(buffer, sizeof(buffer), format, arguments);
        g_Console += buffer;
        return true;
    });
    WarnDecompressingFormat(123);
    PrintUnsupportedFormatWarning(27);
    PrintUnsupportedFormatWarning(66);
    SetLogPrintHook(previous);
    EXPECT_EQ(g_Console, "WARNING: RGBA Compressed ETC2 sRGB format is not supported, decompressing texture\n"
                         "WARNING: BC4/BC5 texture format is not supported, decompressing texture\n"
                         "WARNING: Compressed texture format (66) is not supported, decompressing texture\n");
    EXPECT_FALSE(IsCompressedFormatUnsupported(4, 0));
}
} // namespace

namespace
{
// A crunch decoder that reports a DXT1 file and notes each level it is asked
// for; every unpacked level holds its level number.
struct ScriptedCrunch
{
    struct Call
    {
        uint32_t level, room, rowPitch;
        ptrdiff_t faceStep;
    };
    static inline std::vector<Call> calls;
    static inline uint32_t version = 1;
    static inline int refuseLevel = -1;
    static inline uint8_t* first = nullptr;

    static void* Begin(const void* data, uint32_t size) { return size != 0 ? const_cast<void*>(data) : nullptr; }
    static bool Info(void*, CrunchTextureInfo& info)
    {
        info.format = 0;
        info.userdata0 = version;
        return true;
    }
    static bool Unpack(void*, void** faces, uint32_t faceCount, uint32_t room, uint32_t rowPitch, uint32_t level)
    {
        calls.push_back({level, room, rowPitch, faceCount > 1 ? static_cast<uint8_t*>(faces[1]) -
                                                                    static_cast<uint8_t*>(faces[0])
                                                              : 0});
        for (uint32_t f = 0; f < faceCount; ++f)
            static_cast<uint8_t*>(faces[f])[0] = uint8_t(level);
        return int(level) != refuseLevel;
    }
    static bool End(void*) { return true; }
};
} // namespace

TEST(CrunchDecompression, LevelWalkGivesEachLevelItsRoomAndRefusesBadLayouts)
{
    static const CrunchDecoder kScripted = {ScriptedCrunch::Begin, ScriptedCrunch::Info, ScriptedCrunch::Unpack,
                                            ScriptedCrunch::End};
    SetCrunchDecoder(&kScripted);
    const uint8_t file[4] = {1, 2, 3, 4};

    // 16 x 16, two faces, from mip 1: 8x8 (32 bytes), then three levels of one 8-byte block.
    ScriptedCrunch::calls.clear();
    int32_t format = 28;
    dynamic_array<uint8_t> out(kMemTempAlloc);
    ASSERT_TRUE(DecompressCrunch(file, sizeof(file), format, 5, 16, 16, 2, 1, out));
    EXPECT_EQ(format, 10);
    ASSERT_EQ(out.size(), 2u * 56u);
    ASSERT_EQ(ScriptedCrunch::calls.size(), 4u);
    const uint32_t kRooms[4] = {56, 24, 16, 8};
    const uint32_t kPitches[4] = {16, 8, 8, 8};
    const size_t kOffsets[4] = {0, 32, 40, 48};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(ScriptedCrunch::calls[i].level, uint32_t(i + 1));
        EXPECT_EQ(ScriptedCrunch::calls[i].room, kRooms[i]);
        EXPECT_EQ(ScriptedCrunch::calls[i].rowPitch, kPitches[i]);
        EXPECT_EQ(ScriptedCrunch::calls[i].faceStep, 56);
        EXPECT_EQ(out[kOffsets[i]], i + 1);
        EXPECT_EQ(out[56 + kOffsets[i]], i + 1);
    }

    struct Case
    {
        const char* what;
        int mipCount, width, faceCount, firstMip;
        uint32_t version;
        int refuseLevel;
        const char* message;
    };
    static const Case kCases[] = {
        {"mip count above the chain", 6, 16, 1, 0, 1, -1, nullptr},
        {"first mip past the levels", 5, 16, 1, 5, 1, -1, nullptr},
        {"negative first mip", 5, 16, 1, -1, 1, -1, nullptr},
        {"seven faces", 1, 16, 7, 0, 1, -1, nullptr},
        {"older crunch", 1, 16, 1, 0, 0, -1, nullptr},
        {"decoder refuses a level", 5, 16, 6, 0, 1, 3, "Failed unpacking crunch mip level."},
    };
    for (const Case& c : kCases)
    {
        ScriptedCrunch::calls.clear();
        ScriptedCrunch::version = c.version;
        ScriptedCrunch::refuseLevel = c.refuseLevel;
        LogCapture log;
        int32_t f = 28;
        out.resize_initialized(8, 0xEE);
        EXPECT_FALSE(DecompressCrunch(file, sizeof(file), f, c.mipCount, c.width, c.width, c.faceCount, c.firstMip,
                                      out))
            << c.what;
        EXPECT_TRUE(out.empty()) << c.what;
        EXPECT_EQ(f, 28) << c.what;
        EXPECT_EQ(log.Count(), 1u) << c.what;
        if (c.message != nullptr)
            EXPECT_EQ(log.Count(c.message), 1u) << c.what;
        if (c.version == 1 && c.refuseLevel < 0)
            EXPECT_TRUE(ScriptedCrunch::calls.empty()) << c.what;
    }
    ScriptedCrunch::version = 1;
    ScriptedCrunch::refuseLevel = -1;
    SetCrunchDecoder(nullptr);
    // The built-in decoder refuses every file.
    LogCapture log;
    int32_t f = 28;
    EXPECT_FALSE(DecompressCrunch(file, sizeof(file), f, 1, 4, 4, 1, 0, out));
}
