#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "Runtime/GfxDevice/Blitter.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
// A small image with its own pixels.
struct Image
{
    Image(int w, int h, int32_t format) : bytes(size_t(w) * h * GetBytesPerPixel(format) + 16, 0)
    {
        ref.Init(w, h, w * GetBytesPerPixel(format), format, bytes.data());
    }
    template<typename T>
    T& At(int x, int y)
    {
        return *reinterpret_cast<T*>(ref.Row(y) + x * GetBytesPerPixel(ref.format));
    }
    std::vector<uint8_t> bytes;
    BitmapRef ref;
};

// Converts one pixel between two integer formats.
std::vector<uint8_t> ConvertOne(int32_t from, int32_t to, std::vector<uint8_t> pixel)
{
    std::vector<uint8_t> out(size_t(GetBytesPerPixel(to)), 0xEE);
    SpanConverter c = MakeSpanConverter(from, to);
    EXPECT_TRUE(c.IsSupported()) << from << " -> " << to;
    BlitSpan span = {};
    span.in = pixel.data();
    span.out = out.data();
    span.count = 1;
    span.srcBytesPerPixel = uint8_t(GetBytesPerPixel(from));
    span.dstBytesPerPixel = uint8_t(GetBytesPerPixel(to));
    c.Run(span);
    return out;
}

TEST(BlitConversions, IntegerFormatsAgainstTheHub)
{
    struct Case
    {
        const char* name;
        int32_t from, to;
        std::vector<uint8_t> in, out;
    };
    const std::vector<Case> cases = {
        {"565 white", 7, 5, {0xFF, 0xFF}, {255, 255, 255, 255}},
        {"565 white back", 5, 7, {255, 255, 255, 255}, {0xFF, 0xFF}},
        {"565 red 0b10000", 7, 5, {0x00, 0x80}, {255, 132, 0, 0}},
        {"white to luminance", 5, 1001, {255, 255, 255, 255}, {254}},
        {"luminance 200", 1001, 5, {200}, {255, 200, 200, 200}},
        {"alpha8", 1, 5, {0x80}, {0x80, 0, 0, 0}},
        {"r8", 63, 5, {0x80}, {255, 0x80, 255, 255}},
        {"alpha 0x7F to 1555", 5, 1002, {0x7F, 0, 0, 0}, {0x00, 0x00}},
        {"alpha 0x80 to 1555", 5, 1002, {0x80, 0, 0, 0}, {0x00, 0x80}},
        {"1555 alpha", 1002, 5, {0x00, 0x80}, {255, 0, 0, 0}},
        {"4444", 2, 5, {0x3C, 0x8F}, {0x88, 0xFF, 0x33, 0xCC}},
        {"rgba32 to abgr32", 4, 1000, {1, 2, 3, 4}, {4, 3, 2, 1}},
        {"rgba32 to argb32", 4, 5, {1, 2, 3, 4}, {4, 1, 2, 3}},
        {"bgra32 to argb32", 14, 5, {3, 2, 1, 4}, {4, 1, 2, 3}},
        {"rg16", 62, 5, {7, 9}, {255, 7, 9, 255}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ConvertOne(c.from, c.to, c.in), c.out);
    }
    // every pair equals the trip through the hub
    const int32_t formats[] = {1, 2, 3, 4, 5, 7, 8, 13, 14, 62, 63, 1000, 1001, 1002};
    const uint8_t argb[4] = {0x9A, 0x37, 0xC5, 0x6E};
    for (int32_t from : formats)
        for (int32_t to : formats)
        {
            if (from == to)
            {
                EXPECT_FALSE(MakeSpanConverter(from, to).IsSupported());
                continue;
            }
            SCOPED_TRACE(testing::Message() << from << " -> " << to);
            std::vector<uint8_t> src = from == 5 ? std::vector<uint8_t>(argb, argb + 4)
                                                 : ConvertOne(5, from, std::vector<uint8_t>(argb, argb + 4));
            std::vector<uint8_t> viaHub = to == 5 ? ConvertOne(from, 5, src) : ConvertOne(5, to, from == 5 ? src : ConvertOne(from, 5, src));
            EXPECT_EQ(ConvertOne(from, to, src), viaHub);
        }
    EXPECT_FALSE(MakeSpanConverter(5, 21).IsSupported()); // no converter outside the list
}

TEST(BlitConversions, ChainGrowsItsTemporaryRow)
{
    SpanConverter c = MakeSpanConverter(13, 7);
    std::vector<uint8_t> in(2000, 0x5A), out(2000);
    BlitSpan span = {};
    span.in = in.data();
    span.out = out.data();
    span.srcBytesPerPixel = span.dstBytesPerPixel = 2;
    span.count = 0;
    c.Run(span);
    EXPECT_EQ(out[0], 0); // count 0 writes nothing
    span.count = 10;
    c.Run(span);
    EXPECT_EQ(c.GetTempRowPixels(), 10u);
    span.count = 1000;
    c.Run(span);
    EXPECT_EQ(c.GetTempRowPixels(), 1000u);
}

TEST(BlitConversions, HalfAndFloat)
{
    EXPECT_EQ(HalfToFloat(0x3C00), 1.0f);
    EXPECT_EQ(HalfToFloat(0x0001), std::ldexp(1.0f, -24));
    EXPECT_TRUE(std::signbit(HalfToFloat(0x8000)));
    EXPECT_EQ(HalfToFloat(0x7C00), std::numeric_limits<float>::infinity());
    EXPECT_TRUE(std::isnan(HalfToFloat(0x7E00)));
    struct Case
    {
        float value;
        uint16_t half;
    };
    const Case cases[] = {{1.0f, 0x3C00},
                          {65504.0f, 0x7BFF},
                          {65520.0f, 0x7C00},
                          {std::ldexp(1.0f, -25), 0x0001},
                          {std::ldexp(1.0f, -26), 0x0000},
                          {-0.0f, 0x8000},
                          {1.0f + std::ldexp(1.0f, -11), 0x3C01},
                          {std::numeric_limits<float>::infinity(), 0x7C00}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(FloatToHalf(c.value), c.half);
    }
    EXPECT_EQ(FloatToHalf(std::numeric_limits<float>::quiet_NaN()) & 0x7C00, 0x7C00);
    EXPECT_NE(FloatToHalf(std::numeric_limits<float>::quiet_NaN()) & 0x3FF, 0);
}

TEST(BlitConversions, FloatPixels)
{
    // RFloat to ARGB32: clamp, scale, round; 13 pixels take the batch path and the tail
    Image src(13, 1, kTexFormatRFloat), dst(13, 1, kTexFormatARGB32);
    const float values[13] = {0.5f, -0.25f, 7.0f, std::numeric_limits<float>::quiet_NaN(), 0.2f, 1.0f, 0.0f,
                              0.999f, 0.25f, 0.75f, 0.1f, 0.6f, 0.5f};
    std::memcpy(src.ref.pixels, values, sizeof(values));
    BlitImage(src.ref, dst.ref, kBlitCopy);
    const uint8_t expectR[13] = {128, 0, 255, 0, 51, 255, 0, 255, 64, 191, 26, 153, 128};
    for (int i = 0; i < 13; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(dst.At<uint8_t>(i, 0), 255);
        EXPECT_EQ(dst.ref.pixels[i * 4 + 1], expectR[i]);
        EXPECT_EQ(dst.ref.pixels[i * 4 + 2], 255);
    }
    // ARGB32 R 255 to RHalf
    Image argb(1, 1, kTexFormatARGB32), half(1, 1, kTexFormatRHalf);
    argb.ref.pixels[1] = 255;
    BlitImage(argb.ref, half.ref, kBlitCopy);
    EXPECT_EQ(half.At<uint16_t>(0, 0), 0x3C00);
    // RHalf to RGBAFloat fills the missing channels with 1
    Image rgba(1, 1, kTexFormatRGBAFloat);
    half.At<uint16_t>(0, 0) = 0x3800;
    BlitImage(half.ref, rgba.ref, kBlitCopy);
    const float* f = reinterpret_cast<const float*>(rgba.ref.pixels);
    EXPECT_EQ(f[0], 0.5f);
    EXPECT_EQ(f[1], 1.0f);
    EXPECT_EQ(f[3], 1.0f);
    // RGB9e5 round trip through RGBAFloat
    Image e5(1, 1, kTexFormatRGB9e5Float);
    float* px = reinterpret_cast<float*>(rgba.ref.pixels);
    px[0] = 1.0f, px[1] = 0.5f, px[2] = 0.25f;
    BlitImage(rgba.ref, e5.ref, kBlitCopy);
    Image back(1, 1, kTexFormatRGBAFloat);
    BlitImage(e5.ref, back.ref, kBlitCopy);
    const float* b = reinterpret_cast<const float*>(back.ref.pixels);
    EXPECT_EQ(b[0], 1.0f);
    EXPECT_EQ(b[1], 0.5f);
    EXPECT_EQ(b[2], 0.25f);
    EXPECT_EQ(b[3], 1.0f);
}

TEST(BlitSamplers, PointAndBilinear)
{
    uint8_t row[4] = {10, 11, 12, 13};
    uint8_t out[2] = {};
    BlitSpan span = {};
    span.in = row;
    span.out = out;
    span.count = 2;
    span.xStart = 0x10000;
    span.xStep = 0x20000;
    GetPointSpanFunc(1)(span);
    EXPECT_EQ(out[0], 11);
    EXPECT_EQ(out[1], 13);

    // ARGB32 halfway between R 0 and R 255 truncates to 127
    Image a(2, 1, kTexFormatARGB32), d(1, 1, kTexFormatARGB32);
    a.ref.pixels[5] = 255;
    BlitSpan s = {};
    s.in = a.ref.pixels;
    s.in2 = a.ref.pixels;
    s.out = d.ref.pixels;
    s.count = 1;
    s.srcWidth = 2;
    s.xStart = 0x8000;
    GetBilinearSpanFunc(kTexFormatARGB32)(s);
    EXPECT_EQ(d.ref.pixels[1], 127);
    // RGB565 red 0 to 31 at fx 16 of 32 gives 15
    const uint16_t reds[2] = {0, 31 << 11};
    uint16_t r = 0;
    s.in = s.in2 = reinterpret_cast<const uint8_t*>(reds);
    s.out = reinterpret_cast<uint8_t*>(&r);
    GetBilinearSpanFunc(kTexFormatRGB565)(s);
    EXPECT_EQ(r >> 11, 15);
    // RG16 at zero weights keeps the upper-left word
    const uint16_t rg[2] = {0x3412, 0xFFFF};
    s.in = s.in2 = reinterpret_cast<const uint8_t*>(rg);
    s.xStart = 0;
    GetBilinearSpanFunc(kTexFormatRG16)(s);
    EXPECT_EQ(r, 0x3412);
    // RGBAHalf between 1.0 and 2.0 at fx 1/2 gives 1.5
    const uint16_t halves[8] = {0x3C00, 0x3C00, 0x3C00, 0x3C00, 0x4000, 0x4000, 0x4000, 0x4000};
    uint16_t h[4] = {};
    s.in = s.in2 = reinterpret_cast<const uint8_t*>(halves);
    s.out = reinterpret_cast<uint8_t*>(h);
    s.xStart = 0x8000;
    s.yFractionFloat = 0;
    GetBilinearFloatSpanFunc(kTexFormatRGBAHalf)(s);
    EXPECT_EQ(h[0], 0x3E00);
}

TEST(Blitter, StepsAndSizes)
{
    struct Case
    {
        int s, d, mode;
        int64_t start, step;
    };
    static const Case kCases[] = {
        {4, 2, kBlitPoint, 65536, 131072},
        {2, 4, kBlitBilinear, 0, 21845},
        {4, 2, kBlitBilinear, 32768, 131072},
        {1, 1, kBlitBilinear, 0, 0},
        // 32768 pixels and more: the 16.16 arithmetic no longer fits 32 bits
        {65536, 32768, kBlitBilinear, 32768, 131072},
        {40000, 1, kBlitPoint, int64_t(40000) << 15, int64_t(40000) << 16},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << c.s << " -> " << c.d);
        const BlitSteps st = ComputeBlitSteps(c.s, c.d, c.mode);
        EXPECT_EQ(st.start, c.start);
        EXPECT_EQ(st.step, c.step);
    }
}

TEST(Blitter, CopyFlipClipAndScale)
{
    Image src(4, 4, kTexFormatR8);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            src.At<uint8_t>(x, y) = uint8_t(10 * y + x);
    Image small(2, 3, kTexFormatR8);
    BlitImage(src.ref, small.ref, kBlitCopy);
    EXPECT_EQ(small.At<uint8_t>(1, 2), 21);
    Image big(6, 6, kTexFormatR8);
    BlitImage(src.ref, big.ref, kBlitCopy);
    EXPECT_EQ(big.At<uint8_t>(3, 3), 33);
    EXPECT_EQ(big.At<uint8_t>(4, 4), 0);

    Image flipped(4, 4, kTexFormatR8);
    BlitImageFlipY(src.ref, flipped.ref, kBlitCopy);
    EXPECT_EQ(flipped.At<uint8_t>(2, 0), 32);
    EXPECT_EQ(flipped.At<uint8_t>(2, 3), 2);

    Image at(4, 4, kTexFormatR8);
    BlitImageAt(src.ref, at.ref, -2, 0);
    EXPECT_EQ(at.At<uint8_t>(0, 1), 12);
    EXPECT_EQ(at.At<uint8_t>(2, 1), 0);
    Image untouched(4, 4, kTexFormatR8);
    BlitImageAt(src.ref, untouched.ref, 5, 0);
    EXPECT_EQ(untouched.At<uint8_t>(0, 0), 0);

    // point scaling 4 -> 2 picks columns 1 and 3
    Image half(2, 2, kTexFormatR8);
    BlitImage(src.ref, half.ref, kBlitPoint);
    EXPECT_EQ(half.At<uint8_t>(0, 0), 11);
    EXPECT_EQ(half.At<uint8_t>(1, 1), 33);

    // bilinear between formats: RGB24 to RGBA32 through RGBA32
    Image rgb(2, 1, kTexFormatRGB24), rgba(4, 1, kTexFormatRGBA32);
    rgb.ref.pixels[3] = 255;
    BlitImage(rgb.ref, rgba.ref, kBlitBilinear);
    EXPECT_EQ(rgba.ref.pixels[0], 0);
    EXPECT_EQ(rgba.ref.pixels[3], 255);
    EXPECT_EQ(rgba.ref.pixels[12], 254); // last sample sits at 65535/65536 of the way
    // 100-wide RGB565 to 50-wide ARGB32 with point sampling
    Image wide(100, 1, kTexFormatRGB565), narrow(50, 1, kTexFormatARGB32);
    for (int x = 0; x < 100; ++x)
        wide.At<uint16_t>(x, 0) = uint16_t(x << 11);
    BlitImage(wide.ref, narrow.ref, kBlitPoint);
    EXPECT_EQ(narrow.ref.pixels[4 * 3 + 1], uint8_t(((7 % 32) << 3) | ((7 % 32) >> 2)));
}

TEST(Blitter, FloatPathsAndRefusals)
{
    LogCapture log;
    Image halfImg(2, 2, kTexFormatRGBAHalf), floatImg(2, 2, kTexFormatRGBAFloat), floatBig(4, 4, kTexFormatRGBAFloat);
    for (int i = 0; i < 16; ++i)
        reinterpret_cast<uint16_t*>(halfImg.ref.pixels)[i] = 0x3C00;
    BlitImage(halfImg.ref, floatImg.ref, kBlitBilinear);
    EXPECT_EQ(reinterpret_cast<float*>(floatImg.ref.pixels)[0], 1.0f);
    BlitImage(halfImg.ref, floatBig.ref, kBlitBilinear);
    EXPECT_EQ(log.Count("Bilinear floating-point blitter is not supported for different pixel formats"), 1u);
    EXPECT_EQ(reinterpret_cast<float*>(floatBig.ref.pixels)[0], 0.0f);

    // integer to float with scaling converts at the source size, then scales
    Image argb(2, 1, kTexFormatARGB32), rf(4, 1, kTexFormatRFloat);
    argb.ref.pixels[1] = 255;
    argb.ref.pixels[5] = 255;
    BlitImage(argb.ref, rf.ref, kBlitBilinear);
    EXPECT_EQ(reinterpret_cast<float*>(rf.ref.pixels)[2], 1.0f);

    Image yuv(2, 2, 21), out(2, 2, kTexFormatARGB32);
    std::vector<uint8_t> raw(8, 1);
    yuv.ref.Init(2, 2, 4, 21, raw.data());
    BlitImage(yuv.ref, out.ref, kBlitCopy);
    EXPECT_EQ(log.Count("Remapping between formats 21 -> 5 is not supported"), 1u);
    EXPECT_EQ(out.ref.pixels[0], 0);
}

TEST(ImageCoding, RGB9e5)
{
    uint32_t w = 0;
    EncodeRGB9e5(1.0f, 0.5f, 0.0f, w);
    float c[4];
    DecodeRGB9e5(w, c);
    EXPECT_EQ(c[0], 1.0f);
    EXPECT_EQ(c[1], 0.5f);
    EXPECT_EQ(c[2], 0.0f);
    EXPECT_EQ(c[3], 1.0f);
    EncodeRGB9e5(1e9f, -1.0f, std::numeric_limits<float>::quiet_NaN(), w);
    DecodeRGB9e5(w, c);
    EXPECT_EQ(c[0], 65408.0f);
    EXPECT_EQ(c[1], 0.0f);
    EXPECT_EQ(c[2], 0.0f);
}
} // namespace
