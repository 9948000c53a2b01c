#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Graphics/Mesh/VertexData.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
VertexChannelFormats Formats(std::initializer_list<std::pair<int, VertexChannelFormatPair>> entries)
{
    VertexChannelFormats f = kDefaultChannelFormats;
    for (const auto& e : entries)
        f.pairs[e.first] = e.second;
    return f;
}

template <typename T>
void Put(VertexData& vd, int channel, uint32_t vertex, int component, T value)
{
    std::memcpy(vd.GetChannelDataPtr(channel) + vertex * vd.GetChannelStride(channel) + component * sizeof(T), &value,
                sizeof(T));
}
template <typename T>
T Get(const VertexData& vd, int channel, uint32_t vertex, int component)
{
    T value;
    std::memcpy(&value, vd.GetChannelDataPtr(channel) + vertex * vd.GetChannelStride(channel) + component * sizeof(T),
                sizeof(T));
    return value;
}

TEST(VertexDataLayout, TwoStreamsAreLaidOutOn16ByteBoundaries)
{
    VertexData vd;
    vd.Resize(3, 0x1B, 0, StreamChannelMasks{{0x3, 0x18, 0, 0}}, kDefaultChannelFormats);
    EXPECT_EQ(vd.GetStream(0).stride, 24);
    EXPECT_EQ(vd.GetStream(1).stride, 12);
    EXPECT_EQ(vd.GetStream(0).offset, 0u);
    EXPECT_EQ(vd.GetStream(1).offset, 80u);
    EXPECT_EQ(vd.GetDataSize(), 116u);
    EXPECT_EQ(vd.GetChannel(kVertexChannelTexCoord0).offset, 4);
    EXPECT_EQ(vd.GetChannelMask(), 0x1Bu);
    EXPECT_NE(vd.GetDataPtr(), nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(vd.GetDataPtr()) % 32, 0u);
}

TEST(VertexDataLayout, ChannelOutsideEveryStreamIsDroppedWithOneError)
{
    LogCapture log;
    VertexData vd;
    vd.SetChannelLayout(4, 0x1 | 0x1000, 0, kSplitStreamMasks, kDefaultChannelFormats);
    EXPECT_EQ(log.Count("Channel missing from vertex stream layout"), 1u);
    EXPECT_FALSE(vd.HasChannel(kVertexChannelBlendWeights));
    EXPECT_EQ(vd.GetChannelMask(), 0x1u);
}

TEST(VertexDataLayout, InitSingleChannelAllocatesNothing)
{
    VertexData vd;
    vd.InitSingleChannel(10, 0, {kVertexFormatFloat, 3});
    EXPECT_EQ(vd.GetStream(0).stride, 12);
    EXPECT_EQ(vd.GetVertexSize(), 12u);
    EXPECT_EQ(vd.GetDataSize(), 120u);
    EXPECT_EQ(vd.GetChannelMask(), 0x1u);
    EXPECT_EQ(vd.GetDataPtr(), nullptr);
}

TEST(VertexDataLayout, StandardLayoutFlag)
{
    struct Case
    {
        uint32_t mask;
        StreamChannelMasks streams;
        VertexChannelFormats formats;
        bool standard;
    };
    const Case cases[] = {
        {0x0, kSingleStreamMasks, kDefaultChannelFormats, true},
        {0x7 | 0x8 | 0x10, kSingleStreamMasks, kDefaultChannelFormats, true},
        {0x3000 | 0x1, kSingleStreamMasks, kDefaultChannelFormats, true},
        // texture coordinates in another stream
        {0x13, kSplitStreamMasks, kDefaultChannelFormats, false},
        // half-float normal
        {0x3, kSingleStreamMasks, Formats({{1, {kVertexFormatFloat16, 4}}}), false},
        // colour alone with a size not a multiple of 4
        {0x9, kSingleStreamMasks, Formats({{3, {kVertexFormatColor, 3}}}), false},
        // normal without position still starts at 0
        {0x2, kSingleStreamMasks, kDefaultChannelFormats, true},
    };
    for (const Case& c : cases)
    {
        VertexData vd;
        vd.SetChannelLayout(2, c.mask, 0, c.streams, c.formats);
        EXPECT_EQ(vd.IsStandardLayout(), c.standard) << std::hex << c.mask;
    }
}

TEST(VertexDataLayout, ResizeKeepsOrConvertsSurvivingBytes)
{
    // single stream: the block grows in place, the new tail is zero
    VertexData single;
    single.Resize(4, 0x1, 0, kSingleStreamMasks, kDefaultChannelFormats);
    for (uint32_t v = 0; v < 4; ++v)
        Put<float>(single, 0, v, 1, float(v + 1));
    single.Resize(6, 0, 0, kSingleStreamMasks, kDefaultChannelFormats);
    for (uint32_t v = 0; v < 4; ++v)
        EXPECT_EQ(Get<float>(single, 0, v, 1), float(v + 1));
    EXPECT_EQ(Get<float>(single, 0, 5, 1), 0.0f);

    // a second stream moves: its bytes are converted to the new place
    VertexData split;
    split.Resize(4, 0x11, 0, kSplitStreamMasks, kDefaultChannelFormats);
    EXPECT_EQ(split.GetStream(1).offset, 48u);
    for (uint32_t v = 0; v < 4; ++v)
        Put<float>(split, 4, v, 0, float(10 + v));
    split.Resize(6, 0, 0, kSplitStreamMasks, kDefaultChannelFormats);
    EXPECT_EQ(split.GetStream(1).offset, 80u);
    for (uint32_t v = 0; v < 4; ++v)
        EXPECT_EQ(Get<float>(split, 4, v, 0), float(10 + v));
    EXPECT_EQ(Get<float>(split, 4, 5, 0), 0.0f);

    split.Resize(0, 0, 0, kSplitStreamMasks, kDefaultChannelFormats);
    EXPECT_EQ(split.GetDataPtr(), nullptr);
}

TEST(VertexDataLayout, DefaultValuesAndCopies)
{
    VertexData vd;
    vd.Resize(2, 0x9, 0, kSingleStreamMasks, Formats({{3, {kVertexFormatFloat, 4}}}));
    Put<float>(vd, 0, 0, 0, 5.0f);
    vd.SetDefaultValues(0, 2, 0x9);
    EXPECT_EQ(Get<float>(vd, 0, 0, 0), 0.0f);
    EXPECT_EQ(Get<uint32_t>(vd, 3, 1, 3), 0xFFFFFFFFu); // colour bytes are 0xFF whatever the format

    Put<float>(vd, 0, 1, 2, 7.0f);
    VertexData copy;
    copy.CopyWithLayout(kMemVertexData, vd, 0x9, kSingleStreamMasks,
                        Formats({{0, {kVertexFormatFloat, 3}}, {3, {kVertexFormatColor, 4}}}));
    EXPECT_EQ(copy.GetStream(0).stride, 16);
    EXPECT_EQ(Get<float>(copy, 0, 1, 2), 7.0f);
    VertexData same(vd);
    EXPECT_EQ(std::memcmp(same.GetDataPtr(), vd.GetDataPtr(), vd.GetDataSize()), 0);
}

TEST(VertexDataLayout, BuildChannelInfosAliasesThePreviousDataChannel)
{
    ChannelInfo out[kVertexChannelCount] = {};
    EXPECT_EQ(BuildChannelInfos(out, 0x11, 0x20), 20u);
    EXPECT_EQ(out[5].offset, out[4].offset);
    EXPECT_EQ(out[5].format, out[4].format);
    EXPECT_EQ(out[5].dimension, 2);
    EXPECT_EQ(out[4].offset, 12);
    uint8_t offsets[kVertexChannelCount] = {};
    EXPECT_EQ(ComputeChannelOffsets(0x19, kDefaultChannelFormats, offsets), 24u);
    EXPECT_EQ(offsets[4], 16);
}

TEST(VertexDataLayout, ChannelArrayOrderStartsFromTheLastWord)
{
    ChannelInfoArray a{}, b{};
    a.channels[0] = {0, 0, 0, 3};
    b.channels[13] = {0, 0, 11, 4};
    EXPECT_TRUE(a < b);
    EXPECT_FALSE(b < a);
    EXPECT_FALSE(a < a);
}

TEST(VertexDataLayout, LoadedLayoutChecks)
{
    struct Case
    {
        const char* name;
        ChannelInfo channel;
        uint64_t bytes;
        bool valid;
    };
    // 4 vertices of position; the block must hold 48 bytes
    const Case cases[] = {
        {"plain", {0, 0, 0, 3}, 48, true},
        {"short block", {0, 0, 0, 3}, 47, false},
        {"stream 4", {4, 0, 0, 3}, 1000, false},
        {"dimension 5", {0, 0, 0, 5}, 1000, false},
        {"dimension 7", {0, 0, 0, 7}, 1000, false},
        {"format 13", {0, 0, 13, 3}, 1000, false},
        {"offset past the stride", {0, 4, 0, 3}, 1000, false},
    };
    for (const Case& c : cases)
    {
        VertexData vd;
        vd.SetVertexCount(4);
        vd.GetChannelForWrite(0) = c.channel;
        vd.UpdateStreams();
        EXPECT_EQ(vd.IsLayoutValid(c.bytes), c.valid) << c.name;
    }
    VertexData huge;
    huge.SetVertexCount(0xFFFFFFFFu);
    huge.GetChannelForWrite(0) = {0, 0, 0, 4};
    huge.GetChannelForWrite(4) = {1, 0, 0, 4};
    huge.UpdateStreams();
    EXPECT_FALSE(huge.IsLayoutValid(~0ull)); // stream 1's offset does not fit 32 bits
}

// ---------------------------------------------------------------- conversion

struct OneChannel
{
    VertexData vd;
    OneChannel(int channel, int format, int dimension, uint32_t count = 1)
    {
        VertexChannelFormats f{};
        f.pairs[channel] = {uint8_t(format), uint8_t(dimension)};
        vd.Resize(count, 1u << channel, 0, kSingleStreamMasks, f);
    }
};

TEST(VertexConversion, FormatTable)
{
    struct Case
    {
        const char* name;
        int channel, sf, sd;
        std::vector<uint8_t> src;
        int df, dd;
        std::vector<uint8_t> expected;
    };
    auto f32 = [](std::initializer_list<float> v) {
        std::vector<uint8_t> b(v.size() * 4);
        std::memcpy(b.data(), std::data(v), b.size());
        return b;
    };
    auto u16 = [](std::initializer_list<uint16_t> v) {
        std::vector<uint8_t> b(v.size() * 2);
        std::memcpy(b.data(), std::data(v), b.size());
        return b;
    };
    const Case cases[] = {
        {"position w as half 1.0", 0, kVertexFormatFloat, 3, f32({1, 2, 3}), kVertexFormatFloat16, 4,
         u16({0x3C00, 0x4000, 0x4200, 0x3C00})},
        {"same format zero-fills", 0, kVertexFormatFloat, 3, f32({1, 2, 3}), kVertexFormatFloat, 4, f32({1, 2, 3, 0})},
        {"half uv to float w 0", 4, kVertexFormatFloat16, 3, u16({0x3C00, 0x3800, 0xC000}), kVertexFormatFloat, 4,
         f32({1, 0.5f, -2, 0})},
        {"colour clamp", 3, kVertexFormatFloat, 4, f32({0.5f, 1.2f, -0.3f, 1}), kVertexFormatColor, 4, {128, 255, 0, 255}},
        {"snorm8 row a", 1, kVertexFormatFloat, 4, f32({-1, -0.5f, -0.25f, 0}), kVertexFormatSNorm8, 4,
         {0x81, 0xC0, 0xE0, 0}},
        {"snorm8 row b", 1, kVertexFormatFloat, 3, f32({0.25f, 0.5f, 1}), kVertexFormatSNorm8, 3, {32, 64, 127}},
        {"unorm8 to float", 4, kVertexFormatUNorm8, 1, {255}, kVertexFormatFloat, 1, f32({1.0f})},
        {"snorm8 -128 to float", 4, kVertexFormatSNorm8, 1, {0x80}, kVertexFormatFloat, 1, f32({-128 * 0.007874016f})},
        {"half tiny to zero", 4, kVertexFormatFloat, 1, f32({2.0e-8f}), kVertexFormatFloat16, 1, u16({0})},
        {"half overflow", 4, kVertexFormatFloat, 1, f32({70000.0f}), kVertexFormatFloat16, 1, u16({0x7C00})},
        {"sint16 to uint32", 13, kVertexFormatSInt16, 1, u16({0xFFFE}), kVertexFormatUInt32, 1, {0xFE, 0xFF, 0xFF, 0xFF}},
        {"uint32 to uint8", 13, kVertexFormatUInt32, 1, {0x78, 0x56, 0x34, 0x12}, kVertexFormatUInt8, 1, {0x78}},
        {"colour8 to half", 3, kVertexFormatColor, 1, {255}, kVertexFormatFloat16, 1, u16({0x3C00})},
        {"snorm8 to half", 3, kVertexFormatSNorm8, 1, {0x81}, kVertexFormatFloat16, 1, u16({0xBC00})},
    };
    for (const Case& c : cases)
    {
        OneChannel src(c.channel, c.sf, c.sd), dst(c.channel, c.df, c.dd);
        std::memcpy(src.vd.GetChannelDataPtr(c.channel), c.src.data(), c.src.size());
        ConvertVertexDataChannels(1, 1u << c.channel, src.vd, dst.vd);
        std::vector<uint8_t> got(dst.vd.GetChannelDataPtr(c.channel),
                                 dst.vd.GetChannelDataPtr(c.channel) + c.expected.size());
        EXPECT_EQ(got, c.expected) << c.name;
    }
}

TEST(VertexConversion, UnsupportedPairsLogAndLeaveTheDestination)
{
    struct Case
    {
        int sf, sd, df, dd;
        const char* message;
    };
    const Case cases[] = {
        {kVertexFormatColor, 4, kVertexFormatUNorm8, 4,
         "Unsupported conversion of vertex data (format 2 to 3, dimensions 4 to 4)"},
        {kVertexFormatFloat, 2, kVertexFormatUNorm16, 2,
         "Unsupported conversion of vertex data (format 0 to 5, dimensions 2 to 2)"},
        {kVertexFormatUInt8, 4, kVertexFormatFloat, 4,
         "Unsupported conversion of vertex data (format 7 to 0, dimensions 4 to 4)"},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        OneChannel src(4, c.sf, c.sd), dst(4, c.df, c.dd);
        std::memset(src.vd.GetDataPtr(), 0x11, src.vd.GetDataSize());
        std::memset(dst.vd.GetDataPtr(), 0x22, dst.vd.GetDataSize());
        ConvertVertexDataChannels(1, 1u << 4, src.vd, dst.vd);
        EXPECT_EQ(log.Count(c.message), 1u);
        EXPECT_EQ(dst.vd.GetDataPtr()[0], 0x22);
    }
}

TEST(VertexConversion, BlendWeightBytesSumTo255)
{
    struct Case
    {
        float w[4];
        uint8_t expected[4];
    };
    const Case cases[] = {
        {{0.3f, 0.3f, 0.2f, 0.2f}, {77, 77, 51, 50}},
        {{0.25f, 0.25f, 0.25f, 0.25f}, {64, 64, 64, 63}},
        {{0.498f, 0.498f, 0, 0}, {128, 127, 0, 0}},
        {{1, 0, 0, 0}, {255, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        OneChannel src(12, kVertexFormatFloat, 4), dst(12, kVertexFormatUNorm8, 4);
        std::memcpy(src.vd.GetChannelDataPtr(12), c.w, 16);
        ConvertVertexDataChannels(1, 1u << 12, src.vd, dst.vd);
        EXPECT_EQ(std::memcmp(dst.vd.GetChannelDataPtr(12), c.expected, 4), 0)
            << int(dst.vd.GetChannelDataPtr(12)[0]) << " " << int(dst.vd.GetChannelDataPtr(12)[3]);
    }
}

TEST(VertexConversion, SwapEndiannessTouchesOnlyFloatChannelsAtTheirOffsets)
{
    VertexData vd;
    // blend indices before position in the stream: the swap must follow the stored offsets
    vd.SetVertexCount(2);
    vd.GetChannelForWrite(13) = {0, 0, kVertexFormatUInt32, 1};
    vd.GetChannelForWrite(0) = {0, 4, kVertexFormatFloat, 1};
    vd.GetChannelForWrite(4) = {0, 8, kVertexFormatFloat16, 1};
    vd.UpdateStreams();
    vd.AllocateBlock(vd.GetDataSize());
    const uint8_t bytes[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0, 0};
    std::memcpy(vd.GetDataPtr(), bytes, 12);
    vd.SwapEndianness();
    const uint8_t expected[] = {1, 2, 3, 4, 8, 7, 6, 5, 10, 9, 0, 0};
    EXPECT_EQ(std::memcmp(vd.GetDataPtr(), expected, 12), 0);
}

TEST(VertexConversion, SupportedFormatChoice)
{
    int masks[kVertexFormatCount];
    for (int& m : masks)
        m = 15;
    masks[kVertexFormatUInt8] = 8; // only four components
    masks[kVertexFormatFloat16] = 0;
    VertexData vd;
    vd.SetChannelLayout(1, 0x1 | 0x2 | 0x2000 | 0x10, 0, kSingleStreamMasks,
                        Formats({{0, {kVertexFormatFloat16, 4}},
                                 {1, {kVertexFormatFloat16, 4}},
                                 {4, {kVertexFormatUInt8, 3}},
                                 {13, {kVertexFormatUInt8, 4}}}));
    VertexChannelFormats out;
    EXPECT_EQ(ChooseSupportedVertexFormats(masks, 4, vd, out), 0x13u);
    EXPECT_EQ(out.pairs[4], (VertexChannelFormatPair{kVertexFormatUInt8, 4}));
    EXPECT_EQ(out.pairs[1], (VertexChannelFormatPair{kVertexFormatFloat, 3}));
    EXPECT_EQ(out.pairs[0], (VertexChannelFormatPair{kVertexFormatFloat, 4}));
    // skinned meshes without the flag keep float32 position/normal/tangent at 3/3/4
    EXPECT_EQ(ChooseSupportedVertexFormats(masks, 0, vd, out), 0x13u);
    EXPECT_EQ(out.pairs[0], (VertexChannelFormatPair{kVertexFormatFloat, 3}));
}
} // namespace
