// Span samplers for scaling and the image blitter.
#include "Runtime/GfxDevice/Blitter.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Logging/LogAssert.h"

// Pixel codecs of the float-like formats (BlitConversions.cpp).
void DecodeFloatPixel(int32_t format, const uint8_t* p, float* c);
void EncodeFloatPixel(int32_t format, uint8_t* p, const float* c);

namespace
{
// ---------------------------------------------------------------- point sampling

template<int B>
void PointSpan(const BlitSpan& span)
{
    uint8_t* out = span.out;
    int64_t x = span.xStart;
    for (uint64_t i = 0; i < span.count; ++i, out += B, x += span.xStep)
        std::memcpy(out, span.in + (x >> 16) * B, B);
}

// ---------------------------------------------------------------- integer bilinear

// Interpolates one channel of `bits` width at `shift` with weights fx, fy of scale W.
inline uint32_t Lerp2D(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t fx, uint32_t fy, uint32_t w)
{
    const uint64_t top = (uint64_t(a) * (w - fx) + uint64_t(b) * fx) / w;
    const uint64_t bottom = (uint64_t(c) * (w - fx) + uint64_t(d) * fx) / w;
    return uint32_t((top * (w - fy) + bottom * fy) / w);
}

// Channel layout of a format: bytes per pixel and the (shift, bits) of each channel.
template<int Bytes, int Channels>
struct Layout
{
    uint8_t shift[4];
    uint8_t bits[4];
};

template<int Bytes>
inline uint32_t LoadPixel(const uint8_t* p)
{
    uint32_t v = 0;
    std::memcpy(&v, p, Bytes);
    return v;
}

// Generic integer bilinear over packed channels; weights per the layout's precision.
template<int Bytes, int Channels, int XShift, int WeightBits>
void BilinearSpan(const BlitSpan& span, const uint8_t (&shifts)[4], const uint8_t (&bits)[4], const int64_t lastColumn)
{
    const uint32_t w = 1u << WeightBits;
    const uint32_t fy = uint32_t(span.yFraction) >> (16 - WeightBits);
    uint8_t* out = span.out;
    int64_t x = span.xStart;
    for (uint64_t i = 0; i < span.count; ++i, out += Bytes, x += span.xStep)
    {
        const int64_t sx = x >> 16;
        const int64_t sx1 = std::min(sx + 1, lastColumn);
        const uint32_t fx = uint32_t(x >> XShift) & (w - 1);
        const uint32_t a = LoadPixel<Bytes>(span.in + sx * Bytes);
        const uint32_t b = LoadPixel<Bytes>(span.in + sx1 * Bytes);
        const uint32_t c = LoadPixel<Bytes>(span.in2 + sx * Bytes);
        const uint32_t d = LoadPixel<Bytes>(span.in2 + sx1 * Bytes);
        uint32_t result = 0;
        for (int k = 0; k < Channels; ++k)
        {
            const uint32_t mask = (1u << bits[k]) - 1u;
            const uint32_t v = Lerp2D(a >> shifts[k] & mask, b >> shifts[k] & mask, c >> shifts[k] & mask,
                                      d >> shifts[k] & mask, fx, fy, w);
            result |= v << shifts[k];
        }
        std::memcpy(out, &result, Bytes);
    }
}

// Four 8-bit channels two at a time: masks 0x00FF00FF over alternate bytes.
void Bilinear8888(const BlitSpan& span)
{
    const uint32_t fy = uint32_t(span.yFraction) >> 8;
    uint8_t* out = span.out;
    int64_t x = span.xStart;
    const int64_t last = span.srcWidth - 1;
    for (uint64_t i = 0; i < span.count; ++i, out += 4, x += span.xStep)
    {
        const int64_t sx = x >> 16;
        const int64_t sx1 = std::min(sx + 1, last);
        const uint32_t fx = uint32_t(x >> 8) & 255;
        const uint32_t a = LoadPixel<4>(span.in + sx * 4), b = LoadPixel<4>(span.in + sx1 * 4);
        const uint32_t c = LoadPixel<4>(span.in2 + sx * 4), d = LoadPixel<4>(span.in2 + sx1 * 4);
        // Lanes of 16 bits hold 8-bit values times a weight up to 256: no carry between lanes.
        auto lerp = [](uint32_t p, uint32_t q, uint32_t f) {
            const uint32_t lo = ((p & 0x00FF00FFu) * (256 - f) + (q & 0x00FF00FFu) * f) >> 8 & 0x00FF00FFu;
            const uint32_t hi = (((p >> 8) & 0x00FF00FFu) * (256 - f) + ((q >> 8) & 0x00FF00FFu) * f) >> 8 & 0x00FF00FFu;
            return lo | hi << 8;
        };
        const uint32_t top = lerp(a, b, fx);
        const uint32_t bottom = lerp(c, d, fx);
        const uint32_t v = lerp(top, bottom, fy);
        std::memcpy(out, &v, 4);
    }
}

template<int Bytes, int Channels, int XShift, int WeightBits, uint8_t S0, uint8_t B0, uint8_t S1 = 0, uint8_t B1 = 0,
         uint8_t S2 = 0, uint8_t B2 = 0, uint8_t S3 = 0, uint8_t B3 = 0>
void BilinearFormat(const BlitSpan& span)
{
    static const uint8_t shifts[4] = {S0, S1, S2, S3};
    static const uint8_t bits[4] = {B0, B1, B2, B3};
    BilinearSpan<Bytes, Channels, XShift, WeightBits>(span, shifts, bits, span.srcWidth - 1);
}

// ---------------------------------------------------------------- float bilinear

template<int Format>
void BilinearFloat(const BlitSpan& span)
{
    const int bytes = GetBytesPerPixel(Format);
    const float fy = span.yFractionFloat;
    const int64_t last = span.srcWidth - 1;
    uint8_t* out = span.out;
    int64_t x = span.xStart;
    for (uint64_t i = 0; i < span.count; ++i, out += bytes, x += span.xStep)
    {
        const int64_t sx = x >> 16;
        const int64_t sx1 = std::min(sx + 1, last);
        const float fx = float(x & 65535) * (1.0f / 65536.0f);
        float a[4], b[4], c[4], d[4], r[4];
        DecodeFloatPixel(Format, span.in + sx * bytes, a);
        DecodeFloatPixel(Format, span.in + sx1 * bytes, b);
        DecodeFloatPixel(Format, span.in2 + sx * bytes, c);
        DecodeFloatPixel(Format, span.in2 + sx1 * bytes, d);
        for (int k = 0; k < 4; ++k)
            r[k] = (1 - fy) * ((1 - fx) * a[k] + fx * b[k]) + fy * ((1 - fx) * c[k] + fx * d[k]);
        EncodeFloatPixel(Format, out, r);
    }
}

const int32_t kScaleFormatPreference[] = {5, 1000, 14, 4, 3, 8, 7, 2, 13, 1, 62, 1001};

SpanFunc FindScaleSpanFunc(int32_t format, int mode)
{
    if (mode == kBlitPoint)
    {
        const int bytes = GetBytesPerPixel(format);
        return IsIntegerConvertFormat(format) && bytes >= 1 && bytes <= 4 ? GetPointSpanFunc(bytes) : nullptr;
    }
    return GetBilinearSpanFunc(format);
}

struct TempRows
{
    explicit TempRows(size_t bytes) : data(bytes != 0 ? new uint8_t[bytes] : nullptr) {}
    ~TempRows() { delete[] data; }
    uint8_t* data;
};

BitmapRef FlippedView(const BitmapRef& image)
{
    BitmapRef v = image;
    if (image.pixels != nullptr && image.height > 0)
    {
        v.pixels = image.Row(image.height - 1);
        v.rowBytes = -image.rowBytes;
    }
    return v;
}

bool IsEmpty(const BitmapRef& image)
{
    return image.width <= 0 || image.height <= 0 || image.pixels == nullptr;
}

void BlitFloatBilinear(const BitmapRef& source, const BitmapRef& destination)
{
    if (source.format != destination.format)
    {
        LOG_ERROR("Bilinear floating-point blitter is not supported for different pixel formats");
        return;
    }
    SpanFunc sampler = GetBilinearFloatSpanFunc(source.format);
    if (sampler == nullptr)
        return;
    const BlitSteps sx = ComputeBlitSteps(source.width, destination.width, kBlitBilinear);
    const BlitSteps sy = ComputeBlitSteps(source.height, destination.height, kBlitBilinear);
    BlitSpan span = {};
    span.count = uint64_t(destination.width);
    span.xStart = sx.start;
    span.xStep = sx.step;
    span.srcWidth = source.width;
    span.srcBytesPerPixel = span.dstBytesPerPixel = uint8_t(GetBytesPerPixel(source.format));
    int64_t y = sy.start;
    for (int row = 0; row < destination.height; ++row, y += sy.step)
    {
        const int64_t clamped = std::max<int64_t>(y, 0);
        const int upper = int(std::min<int64_t>(clamped >> 16, source.height - 1));
        const int lower = std::min(upper + 1, source.height - 1);
        span.in = source.Row(upper);
        span.in2 = source.Row(lower);
        span.yFractionFloat = float(clamped & 65535) * (1.0f / 65536.0f);
        span.out = destination.Row(row);
        sampler(span);
    }
}

void BlitFloatImage(const BitmapRef& source, const BitmapRef& destination, bool scaling)
{
    const bool srcFloat = IsFloatLikeFormat(source.format);
    const bool dstFloat = IsFloatLikeFormat(destination.format);
    if (srcFloat && dstFloat)
    {
        if (scaling)
        {
            BlitFloatBilinear(source, destination);
            return;
        }
        SpanConverter converter = MakeFloatSpanConverter(source.format, destination.format);
        if (converter.IsSupported())
            ConvertImageRows(source, destination, converter);
        return;
    }
    if (!srcFloat)
    {
        if (!scaling)
        {
            ConvertImageToFloat(source, destination);
            return;
        }
        ImageBuffer temp;
        temp.Create(source.width, source.height, destination.format);
        ConvertImageToFloat(source, temp.Ref());
        BlitFloatBilinear(temp.Ref(), destination);
        return;
    }
    if (!scaling)
    {
        ConvertImageFromFloat(source, destination);
        return;
    }
    ImageBuffer temp;
    temp.Create(destination.width, destination.height, source.format);
    BlitFloatBilinear(source, temp.Ref());
    ConvertImageFromFloat(temp.Ref(), destination);
}

void BlitScaledInteger(const BitmapRef& source, const BitmapRef& destination, int mode)
{
    int32_t f = 0;
    if (source.format == destination.format)
        f = source.format;
    else if (mode == kBlitPoint)
        f = GetBytesPerPixel(destination.format) < GetBytesPerPixel(source.format) ? source.format : destination.format;
    else
        for (int32_t candidate : kScaleFormatPreference)
            if (candidate == source.format || candidate == destination.format)
            {
                f = candidate;
                break;
            }
    SpanFunc sampler = f != 0 ? FindScaleSpanFunc(f, mode) : nullptr;
    if (sampler == nullptr)
    {
        f = kTexFormatARGB32;
        sampler = FindScaleSpanFunc(f, mode);
    }
    const bool convertSource = source.format != f;
    const bool convertDestination = destination.format != f;
    SpanConverter toWork, fromWork;
    if (convertSource)
    {
        toWork = MakeSpanConverter(source.format, f);
        if (!toWork.IsSupported())
            return;
    }
    if (convertDestination)
    {
        fromWork = MakeSpanConverter(f, destination.format);
        if (!fromWork.IsSupported())
            return;
    }
    const size_t fBytes = size_t(GetBytesPerPixel(f));
    const size_t rowPixels = size_t(std::max(convertSource ? source.width : 0, convertDestination ? destination.width : 0)) + 1;
    TempRows temp(rowPixels * fBytes * 3);
    uint8_t* converted[2] = {temp.data, temp.data + rowPixels * fBytes};
    uint8_t* outRow = temp.data + 2 * rowPixels * fBytes;
    int convertedIndex[2] = {-1, -1};
    auto sourceRow = [&](int index) -> const uint8_t* {
        if (!convertSource)
            return source.Row(index);
        for (int k = 0; k < 2; ++k)
            if (convertedIndex[k] == index)
                return converted[k];
        // Replace the row not needed next: keep the most recently converted one.
        const int slot = convertedIndex[0] == index - 1 ? 1 : 0;
        BlitSpan span = {};
        span.in = source.Row(index);
        span.out = converted[slot];
        span.count = uint64_t(source.width);
        span.srcBytesPerPixel = uint8_t(GetBytesPerPixel(source.format));
        span.dstBytesPerPixel = uint8_t(fBytes);
        toWork.Run(span);
        convertedIndex[slot] = index;
        return converted[slot];
    };
    const BlitSteps sx = ComputeBlitSteps(source.width, destination.width, mode);
    const BlitSteps sy = ComputeBlitSteps(source.height, destination.height, mode);
    BlitSpan span = {};
    span.count = uint64_t(destination.width);
    span.xStart = sx.start;
    span.xStep = sx.step;
    span.srcWidth = source.width;
    span.srcBytesPerPixel = span.dstBytesPerPixel = uint8_t(fBytes);
    int64_t y = sy.start;
    for (int row = 0; row < destination.height; ++row, y += sy.step)
    {
        const int64_t clamped = std::max<int64_t>(y, 0);
        const int upper = int(std::min<int64_t>(clamped >> 16, source.height - 1));
        const int lower = std::min(upper + 1, source.height - 1);
        span.in = sourceRow(upper);
        span.in2 = mode == kBlitBilinear ? sourceRow(lower) : span.in;
        span.yFraction = int32_t(clamped & 65535);
        span.out = convertDestination ? outRow : destination.Row(row);
        sampler(span);
        if (convertDestination)
        {
            BlitSpan back = {};
            back.in = outRow;
            back.out = destination.Row(row);
            back.count = uint64_t(destination.width);
            back.srcBytesPerPixel = uint8_t(fBytes);
            back.dstBytesPerPixel = uint8_t(GetBytesPerPixel(destination.format));
            fromWork.Run(back);
        }
    }
}
} // namespace

SpanFunc GetPointSpanFunc(int bytesPerPixel)
{
    static const SpanFunc kPoint[4] = {PointSpan<1>, PointSpan<2>, PointSpan<3>, PointSpan<4>};
    return bytesPerPixel >= 1 && bytesPerPixel <= 4 ? kPoint[bytesPerPixel - 1] : nullptr;
}

SpanFunc GetBilinearSpanFunc(int32_t format)
{
    switch (format)
    {
    case kTexFormatARGB32:
    case kTexFormatABGR32:
    case kTexFormatBGRA32:
    case kTexFormatRGBA32: return Bilinear8888;
    case kTexFormatAlpha8:
    case kTexFormatR8:
    case kTexFormatLuminance8: return BilinearFormat<1, 1, 8, 8, 0, 8>;
    case kTexFormatRGB24:
    case kTexFormatBGR24: return BilinearFormat<3, 3, 8, 8, 0, 8, 8, 8, 16, 8>;
    case kTexFormatRG16: return BilinearFormat<2, 2, 0, 16, 0, 8, 8, 8>;
    case kTexFormatRGB565: return BilinearFormat<2, 3, 11, 5, 0, 5, 5, 6, 11, 5>;
    case kTexFormatARGB4444:
    case kTexFormatRGBA4444: return BilinearFormat<2, 4, 12, 4, 0, 4, 4, 4, 8, 4, 12, 4>;
    default: return nullptr;
    }
}

SpanFunc GetBilinearFloatSpanFunc(int32_t format)
{
    switch (format)
    {
    case 18: return BilinearFloat<18>;
    case 19: return BilinearFloat<19>;
    case 23: return BilinearFloat<23>;
    case 20: return BilinearFloat<20>;
    case 6: return BilinearFloat<6>;
    case 15: return BilinearFloat<15>;
    case 16: return BilinearFloat<16>;
    case 17: return BilinearFloat<17>;
    case 22: return BilinearFloat<22>;
    default: return nullptr;
    }
}

BlitRect IntersectRects(const BlitRect& a, const BlitRect& b)
{
    BlitRect r;
    r.x = std::max(a.x, b.x);
    r.y = std::max(a.y, b.y);
    r.width = std::max(0, std::min(a.x + a.width, b.x + b.width) - r.x);
    r.height = std::max(0, std::min(a.y + a.height, b.y + b.height) - r.y);
    return r;
}

BlitSteps ComputeBlitSteps(int s, int d, int mode)
{
    BlitSteps r;
    const int64_t s16 = int64_t(s) << 16;
    if (mode == kBlitPoint)
    {
        r.step = s16 / d;
        r.start = r.step / 2;
    }
    else if (d < s)
    {
        r.step = s16 / d;
        r.start = r.step / 2 - 32768;
    }
    else
    {
        r.step = (s16 - 65536) / std::max(d - 1, 1);
        r.start = 0;
    }
    return r;
}

void RemapImage(const BitmapRef& source, const BitmapRef& destination)
{
    SpanConverter converter = MakeSpanConverter(source.format, destination.format);
    if (!converter.IsSupported())
    {
        LOG_ERROR("Remapping between formats %d -> %d is not supported", source.format, destination.format);
        return;
    }
    ConvertImageRows(source, destination, converter);
}

void BlitImage(const BitmapRef& source, const BitmapRef& destination, int mode)
{
    GetLumaWeightTable();
    if (IsEmpty(source) || IsEmpty(destination))
        return;
    const bool scaling = (source.width != destination.width || source.height != destination.height) &&
                         (mode == kBlitPoint || mode == kBlitBilinear);
    if (source.format == destination.format && !scaling)
    {
        const int rows = std::min(source.height, destination.height);
        const size_t bytes = size_t(std::min(source.width, destination.width)) * size_t(GetBytesPerPixel(source.format));
        for (int y = 0; y < rows; ++y)
            std::memmove(destination.Row(y), source.Row(y), bytes);
        return;
    }
    if (IsFloatLikeFormat(source.format) || IsFloatLikeFormat(destination.format))
    {
        BlitFloatImage(source, destination, scaling);
        return;
    }
    if (!scaling)
    {
        RemapImage(source, destination);
        return;
    }
    BlitScaledInteger(source, destination, mode);
}

void BlitImageFlipY(const BitmapRef& source, const BitmapRef& destination, int mode)
{
    BlitImage(FlippedView(source), destination, mode);
}

void BlitImageAt(const BitmapRef& source, const BitmapRef& destination, int x, int y)
{
    const BlitRect region =
        IntersectRects(BlitRect{0, 0, destination.width, destination.height}, BlitRect{x, y, source.width, source.height});
    if (region.width <= 0 || region.height <= 0 || IsEmpty(source) || IsEmpty(destination))
        return;
    BitmapRef src = source;
    src.pixels = source.Row(region.y - y) + int64_t(region.x - x) * GetBytesPerPixel(source.format);
    src.width = region.width;
    src.height = region.height;
    BitmapRef dst = destination;
    dst.pixels = destination.Row(region.y) + int64_t(region.x) * GetBytesPerPixel(destination.format);
    dst.width = region.width;
    dst.height = region.height;
    BlitImage(src, dst, kBlitCopy);
}

void BlitImageAtFlipY(const BitmapRef& source, const BitmapRef& destination, int x, int y)
{
    BlitImageAt(FlippedView(source), destination, x, y);
}
