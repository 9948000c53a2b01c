// Span converters between the integer pixel formats (hub ARGB32) and the
// float-like formats (hub RGBAFloat).
#include <cmath>
#include <cstring>
#include <mutex>

#include "Runtime/GfxDevice/Blitter.h"
#include "Runtime/Math/FloatToHalf.h"

namespace
{
// ---------------------------------------------------------------- integer formats

struct ARGB
{
    uint8_t a, r, g, b;
};

const int32_t kIntegerFormats[14] = {1, 2, 3, 4, 5, 7, 8, 13, 14, 62, 63, 1000, 1001, 1002};

int IntegerIndex(int32_t format)
{
    for (int i = 0; i < 14; ++i)
        if (kIntegerFormats[i] == format)
            return i;
    return -1;
}

uint8_t g_Luma[256][4];
std::once_flag g_LumaOnce;

void BuildLuma()
{
    for (int i = 0; i < 256; ++i)
    {
        g_Luma[i][0] = uint8_t(float(i) * 0.299f);
        g_Luma[i][1] = uint8_t(float(i) * 0.587f);
        g_Luma[i][2] = uint8_t(float(i) * 0.114f);
        g_Luma[i][3] = 0;
    }
}

inline uint8_t Expand5(uint32_t v)
{
    return uint8_t((v << 3) | (v >> 2));
}
inline uint8_t Expand6(uint32_t v)
{
    return uint8_t((v << 2) | (v >> 4));
}
inline uint16_t Load16(const uint8_t* p)
{
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}
inline void Store16(uint8_t* p, uint16_t v)
{
    std::memcpy(p, &v, 2);
}

template<int F>
inline ARGB Decode(const uint8_t* p)
{
    switch (F)
    {
    case 1: return ARGB{p[0], 0, 0, 0};
    case 2:
    {
        const uint16_t v = Load16(p);
        return ARGB{uint8_t(((v >> 12) & 15) * 17), uint8_t(((v >> 8) & 15) * 17), uint8_t(((v >> 4) & 15) * 17),
                    uint8_t((v & 15) * 17)};
    }
    case 3: return ARGB{255, p[0], p[1], p[2]};
    case 4: return ARGB{p[3], p[0], p[1], p[2]};
    case 5: return ARGB{p[0], p[1], p[2], p[3]};
    case 7:
    {
        const uint16_t v = Load16(p);
        return ARGB{255, Expand5(v >> 11), Expand6((v >> 5) & 63), Expand5(v & 31)};
    }
    case 8: return ARGB{255, p[2], p[1], p[0]};
    case 13:
    {
        const uint16_t v = Load16(p);
        return ARGB{uint8_t((v & 15) * 17), uint8_t(((v >> 12) & 15) * 17), uint8_t(((v >> 8) & 15) * 17),
                    uint8_t(((v >> 4) & 15) * 17)};
    }
    case 14: return ARGB{p[3], p[2], p[1], p[0]};
    case 62: return ARGB{255, p[0], p[1], 255};
    case 63: return ARGB{255, p[0], 255, 255};
    case 1000: return ARGB{p[0], p[3], p[2], p[1]};
    case 1001: return ARGB{255, p[0], p[0], p[0]};
    case 1002:
    {
        const uint16_t v = Load16(p);
        return ARGB{uint8_t((v & 0x8000) ? 255 : 0), Expand5((v >> 10) & 31), Expand5((v >> 5) & 31), Expand5(v & 31)};
    }
    }
    return ARGB{};
}

template<int F>
inline void Encode(uint8_t* p, const ARGB& c)
{
    switch (F)
    {
    case 1: p[0] = c.a; break;
    case 2: Store16(p, uint16_t((c.a >> 4) << 12 | (c.r >> 4) << 8 | (c.g >> 4) << 4 | (c.b >> 4))); break;
    case 3: p[0] = c.r, p[1] = c.g, p[2] = c.b; break;
    case 4: p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a; break;
    case 5: p[0] = c.a, p[1] = c.r, p[2] = c.g, p[3] = c.b; break;
    case 7: Store16(p, uint16_t((c.r >> 3) << 11 | (c.g >> 2) << 5 | (c.b >> 3))); break;
    case 8: p[0] = c.b, p[1] = c.g, p[2] = c.r; break;
    case 13: Store16(p, uint16_t((c.r >> 4) << 12 | (c.g >> 4) << 8 | (c.b >> 4) << 4 | (c.a >> 4))); break;
    case 14: p[0] = c.b, p[1] = c.g, p[2] = c.r, p[3] = c.a; break;
    case 62: p[0] = c.r, p[1] = c.g; break;
    case 63: p[0] = c.r; break;
    case 1000: p[0] = c.a, p[1] = c.b, p[2] = c.g, p[3] = c.r; break;
    case 1001: p[0] = uint8_t(g_Luma[c.r][0] + g_Luma[c.g][1] + g_Luma[c.b][2]); break;
    case 1002: Store16(p, uint16_t((c.a >> 7) << 15 | (c.r >> 3) << 10 | (c.g >> 3) << 5 | (c.b >> 3))); break;
    }
}

template<int S, int D>
void ConvertSpan(const BlitSpan& span)
{
    const uint8_t* in = span.in;
    uint8_t* out = span.out;
    const int sb = GetBytesPerPixel(S), db = GetBytesPerPixel(D);
    for (uint64_t i = 0; i < span.count; ++i, in += sb, out += db)
        Encode<D>(out, Decode<S>(in));
}

// 32-bit reorderings as single byte swaps and rotations of the pixel word.
void RGBA32ToARGB32(const BlitSpan& span)
{
    const uint8_t* in = span.in;
    uint8_t* out = span.out;
    for (uint64_t i = 0; i < span.count; ++i, in += 4, out += 4)
    {
        uint32_t v;
        std::memcpy(&v, in, 4);
        v = (v << 8) | (v >> 24);
        std::memcpy(out, &v, 4);
    }
}
void ARGB32ToRGBA32(const BlitSpan& span)
{
    const uint8_t* in = span.in;
    uint8_t* out = span.out;
    for (uint64_t i = 0; i < span.count; ++i, in += 4, out += 4)
    {
        uint32_t v;
        std::memcpy(&v, in, 4);
        v = (v >> 8) | (v << 24);
        std::memcpy(out, &v, 4);
    }
}
void SwapBytes32(const BlitSpan& span)
{
    const uint8_t* in = span.in;
    uint8_t* out = span.out;
    for (uint64_t i = 0; i < span.count; ++i, in += 4, out += 4)
    {
        uint32_t v;
        std::memcpy(&v, in, 4);
        v = __builtin_bswap32(v);
        std::memcpy(out, &v, 4);
    }
}
// Four RGB24 pixels (three words) per step, the rest one at a time.
void RGB24ToARGB32(const BlitSpan& span)
{
    const uint8_t* in = span.in;
    uint8_t* out = span.out;
    uint64_t i = 0;
    for (; i + 4 <= span.count; i += 4, in += 12, out += 16)
    {
        uint32_t w[3];
        std::memcpy(w, in, 12);
        const uint32_t p0 = 0xFFu | (w[0] << 8);
        const uint32_t p1 = 0xFFu | (w[0] >> 16 & 0xFF00) | (w[1] << 16);
        const uint32_t p2 = 0xFFu | (w[1] >> 8 & 0xFFFF00) | (w[2] << 24);
        const uint32_t p3 = 0xFFu | (w[2] & 0xFFFFFF00);
        const uint32_t px[4] = {p0, p1, p2, p3};
        std::memcpy(out, px, 16);
    }
    for (; i < span.count; ++i, in += 3, out += 4)
        Encode<5>(out, Decode<3>(in));
}

typedef SpanFunc Row[14];
SpanFunc g_IntegerTable[14][14];

template<int S, int D>
void Put()
{
    g_IntegerTable[IntegerIndex(S)][IntegerIndex(D)] = ConvertSpan<S, D>;
}

template<int S>
void PutHubPair()
{
    Put<S, 5>();
    Put<5, S>();
}

struct IntegerTableInit
{
    IntegerTableInit()
    {
        PutHubPair<1>(), PutHubPair<2>(), PutHubPair<3>(), PutHubPair<4>(), PutHubPair<7>(), PutHubPair<8>();
        PutHubPair<13>(), PutHubPair<14>(), PutHubPair<62>(), PutHubPair<63>(), PutHubPair<1000>();
        PutHubPair<1001>(), PutHubPair<1002>();
        Put<1001, 7>(), Put<1001, 3>(), Put<1001, 2>();
        Put<7, 1001>(), Put<7, 3>(), Put<7, 2>(), Put<7, 8>();
        Put<3, 1001>(), Put<3, 7>(), Put<3, 2>();
        Put<2, 1001>(), Put<2, 7>(), Put<2, 3>(), Put<2, 1000>();
        Put<1002, 4>();
        Put<13, 1000>(), Put<14, 1000>(), Put<4, 1000>(), Put<4, 1002>();
        g_IntegerTable[IntegerIndex(4)][IntegerIndex(5)] = RGBA32ToARGB32;
        g_IntegerTable[IntegerIndex(5)][IntegerIndex(4)] = ARGB32ToRGBA32;
        g_IntegerTable[IntegerIndex(5)][IntegerIndex(14)] = SwapBytes32;
        g_IntegerTable[IntegerIndex(14)][IntegerIndex(5)] = SwapBytes32;
        g_IntegerTable[IntegerIndex(3)][IntegerIndex(5)] = RGB24ToARGB32;
    }
} g_IntegerTableInit;

// ---------------------------------------------------------------- float-like formats

const int32_t kFloatFormats[9] = {18, 19, 23, 20, 6, 15, 16, 17, 22};

int FloatIndex(int32_t format)
{
    for (int i = 0; i < 9; ++i)
        if (kFloatFormats[i] == format)
            return i;
    return -1;
}

inline float LoadF(const uint8_t* p)
{
    float v;
    std::memcpy(&v, p, 4);
    return v;
}
inline void StoreF(uint8_t* p, float v)
{
    std::memcpy(p, &v, 4);
}

// r, g, b, a; channels the source lacks read as 1.0.
void DecodeFloat(int32_t format, const uint8_t* p, float c[4])
{
    c[0] = c[1] = c[2] = c[3] = 1.0f;
    switch (format)
    {
    case 18: c[0] = LoadF(p); break;
    case 19: c[0] = LoadF(p), c[1] = LoadF(p + 4); break;
    case 23: c[0] = LoadF(p), c[1] = LoadF(p + 4), c[2] = LoadF(p + 8); break;
    case 20: c[0] = LoadF(p), c[1] = LoadF(p + 4), c[2] = LoadF(p + 8), c[3] = LoadF(p + 12); break;
    case 6: c[3] = LoadF(p), c[0] = LoadF(p + 4), c[1] = LoadF(p + 8), c[2] = LoadF(p + 12); break;
    case 15: c[0] = HalfToFloat(Load16(p)); break;
    case 16: c[0] = HalfToFloat(Load16(p)), c[1] = HalfToFloat(Load16(p + 2)); break;
    case 17:
        for (int i = 0; i < 4; ++i)
            c[i] = HalfToFloat(Load16(p + 2 * i));
        break;
    case 22:
    {
        uint32_t w;
        std::memcpy(&w, p, 4);
        DecodeRGB9e5(w, c);
        break;
    }
    }
}

void EncodeFloat(int32_t format, uint8_t* p, const float c[4])
{
    switch (format)
    {
    case 18: StoreF(p, c[0]); break;
    case 19: StoreF(p, c[0]), StoreF(p + 4, c[1]); break;
    case 23: StoreF(p, c[0]), StoreF(p + 4, c[1]), StoreF(p + 8, c[2]); break;
    case 20: StoreF(p, c[0]), StoreF(p + 4, c[1]), StoreF(p + 8, c[2]), StoreF(p + 12, c[3]); break;
    case 6: StoreF(p, c[3]), StoreF(p + 4, c[0]), StoreF(p + 8, c[1]), StoreF(p + 12, c[2]); break;
    case 15: Store16(p, FloatToHalf(c[0])); break;
    case 16: Store16(p, FloatToHalf(c[0])), Store16(p + 2, FloatToHalf(c[1])); break;
    case 17:
        for (int i = 0; i < 4; ++i)
            Store16(p + 2 * i, FloatToHalf(c[i]));
        break;
    case 22:
    {
        uint32_t w;
        EncodeRGB9e5(c[0], c[1], c[2], w);
        std::memcpy(p, &w, 4);
        break;
    }
    }
}

int HalfChannels(int32_t format)
{
    return format == 15 ? 1 : format == 16 ? 2 : format == 17 ? 4 : 0;
}

template<int S, int D>
void FloatToFloatSpan(const BlitSpan& span)
{
    const int sb = GetBytesPerPixel(S), db = GetBytesPerPixel(D);
    const uint8_t* in = span.in;
    uint8_t* out = span.out;
    for (uint64_t i = 0; i < span.count; ++i, in += sb, out += db)
    {
        if (HalfChannels(S) != 0 && HalfChannels(D) != 0)
        {
            // Half to half: bit for bit, missing channels 1.0.
            for (int c = 0; c < HalfChannels(D); ++c)
                Store16(out + 2 * c, c < HalfChannels(S) ? Load16(in + 2 * c) : uint16_t(0x3C00));
            continue;
        }
        float c[4];
        DecodeFloat(S, in, c);
        EncodeFloat(D, out, c);
    }
}

// 1/255 as the nearest float.
const float kInv255 = [] {
    const uint32_t bits = 0x3B808081u;
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}();

template<int D>
void FromARGB32Span(const BlitSpan& span)
{
    const int db = GetBytesPerPixel(D);
    const uint8_t* in = span.in;
    uint8_t* out = span.out;
    for (uint64_t i = 0; i < span.count; ++i, in += 4, out += db)
    {
        float c[4];
        if (D == 22)
            c[0] = in[1] / 255.0f, c[1] = in[2] / 255.0f, c[2] = in[3] / 255.0f, c[3] = 1.0f;
        else
            c[0] = in[1] * kInv255, c[1] = in[2] * kInv255, c[2] = in[3] * kInv255, c[3] = in[0] * kInv255;
        EncodeFloat(D, out, c);
    }
}

inline uint8_t ToByte(float x)
{
    if (!(x >= 0.0f)) // negative and NaN
        return 0;
    return uint8_t(int(std::min(x, 1.0f) * 255.0f + 0.5f));
}

template<int S>
void ToARGB32Span(const BlitSpan& span)
{
    const int sb = GetBytesPerPixel(S);
    const uint8_t* in = span.in;
    uint8_t* out = span.out;
    for (uint64_t i = 0; i < span.count; ++i, in += sb, out += 4)
    {
        float c[4];
        DecodeFloat(S, in, c);
        const bool hasA = S == 20 || S == 6 || S == 17;
        out[0] = hasA ? ToByte(c[3]) : 255;
        out[1] = ToByte(c[0]);
        const bool hasG = !(S == 18 || S == 15);
        const bool hasB = hasG && !(S == 19 || S == 16);
        out[2] = hasG ? ToByte(c[1]) : 255;
        out[3] = hasB ? ToByte(c[2]) : 255;
    }
}

// RFloat to ARGB32, four pixels per step with the same arithmetic.
void RFloatToARGB32Batch4(const BlitSpan& span)
{
    const uint8_t* in = span.in;
    uint8_t* out = span.out;
    for (uint64_t i = 0; i + 4 <= span.count; i += 4, in += 16, out += 16)
    {
        float x[4];
        std::memcpy(x, in, 16);
        for (int k = 0; k < 4; ++k)
        {
            out[4 * k] = 255;
            out[4 * k + 1] = ToByte(x[k]);
            out[4 * k + 2] = 255;
            out[4 * k + 3] = 255;
        }
    }
}

SpanFunc g_FloatTable[9][9];
SpanFuncEntry g_FromARGB32[9];
SpanFuncEntry g_ToARGB32[9];

template<int S, int... D>
void PutFloatRow()
{
    ((g_FloatTable[FloatIndex(S)][FloatIndex(D)] = S == D ? nullptr : FloatToFloatSpan<S, D>), ...);
}

struct FloatTableInit
{
    FloatTableInit()
    {
        PutFloatRow<18, 18, 19, 23, 20, 6, 15, 16, 17>();
        PutFloatRow<19, 18, 19, 23, 20, 6, 15, 16, 17>();
        PutFloatRow<23, 18, 19, 23, 20, 6, 15, 16, 17>();
        PutFloatRow<20, 18, 19, 23, 20, 6, 15, 16, 17, 22>();
        PutFloatRow<6, 18, 19, 23, 20, 6, 15, 16, 17>();
        PutFloatRow<15, 18, 19, 23, 20, 6, 15, 16, 17>();
        PutFloatRow<16, 18, 19, 23, 20, 6, 15, 16, 17>();
        PutFloatRow<17, 18, 19, 23, 20, 6, 15, 16, 17>();
        PutFloatRow<22, 20>();
        int i = 0;
        for (SpanFunc f : {FromARGB32Span<18>, FromARGB32Span<19>, FromARGB32Span<23>, FromARGB32Span<20>,
                           FromARGB32Span<6>, FromARGB32Span<15>, FromARGB32Span<16>, FromARGB32Span<17>,
                           FromARGB32Span<22>})
            g_FromARGB32[i++].func = f;
        i = 0;
        for (SpanFunc f : {ToARGB32Span<18>, ToARGB32Span<19>, ToARGB32Span<23>, ToARGB32Span<20>, ToARGB32Span<6>,
                           ToARGB32Span<15>, ToARGB32Span<16>, ToARGB32Span<17>, ToARGB32Span<22>})
            g_ToARGB32[i++].func = f;
        g_ToARGB32[0].batch4 = RFloatToARGB32Batch4;
    }
} g_FloatTableInit;

SpanFuncEntry Entry(SpanFunc f)
{
    SpanFuncEntry e;
    e.func = f;
    return e;
}
} // namespace

// ---------------------------------------------------------------- span converter

void CallBatchedSpanFunc(const SpanFuncEntry& entry, const BlitSpan& span)
{
    if (entry.batch4 == nullptr || span.count < 8)
    {
        entry.func(span);
        return;
    }
    const uint64_t batched = span.count & ~uint64_t(3);
    BlitSpan head = span;
    head.count = batched;
    entry.batch4(head);
    if (batched == span.count)
        return;
    BlitSpan tail = span;
    tail.count = span.count - batched;
    tail.in = span.in + batched * span.srcBytesPerPixel;
    tail.out = span.out + batched * span.dstBytesPerPixel;
    entry.func(tail);
}

SpanConverter::~SpanConverter()
{
    FreeTempRow();
}

SpanConverter::SpanConverter(SpanConverter&& o) noexcept
    : m_First(o.m_First), m_Second(o.m_Second), m_HubBytes(o.m_HubBytes), m_TempRow(o.m_TempRow),
      m_TempPixels(o.m_TempPixels)
{
    o.m_TempRow = nullptr;
    o.m_TempPixels = 0;
}

SpanConverter& SpanConverter::operator=(SpanConverter&& o) noexcept
{
    if (this != &o)
    {
        FreeTempRow();
        m_First = o.m_First;
        m_Second = o.m_Second;
        m_HubBytes = o.m_HubBytes;
        m_TempRow = o.m_TempRow;
        m_TempPixels = o.m_TempPixels;
        o.m_TempRow = nullptr;
        o.m_TempPixels = 0;
    }
    return *this;
}

SpanConverter SpanConverter::Direct(SpanFuncEntry entry)
{
    SpanConverter c;
    c.m_First = entry;
    return c;
}

SpanConverter SpanConverter::Chain(SpanFuncEntry first, SpanFuncEntry second, int hubBytesPerPixel)
{
    SpanConverter c;
    c.m_First = first;
    c.m_Second = second;
    c.m_HubBytes = hubBytesPerPixel;
    return c;
}

bool SpanConverter::IsSupported() const
{
    return m_First.func != nullptr && (m_HubBytes == 0 || m_Second.func != nullptr);
}

void SpanConverter::ReserveTempRow(uint64_t pixels)
{
    if (m_TempRow != nullptr && m_TempPixels >= pixels)
        return;
    FreeTempRow();
    const size_t bytes = size_t(pixels + 1) * size_t(m_HubBytes);
    m_TempRow = new uint8_t[bytes];
    std::memset(m_TempRow + size_t(pixels) * size_t(m_HubBytes), 0, size_t(m_HubBytes));
    m_TempPixels = pixels;
}

void SpanConverter::FreeTempRow()
{
    delete[] m_TempRow;
    m_TempRow = nullptr;
    m_TempPixels = 0;
}

void SpanConverter::Run(const BlitSpan& span)
{
    if (span.count == 0)
        return;
    if (m_HubBytes == 0)
    {
        CallBatchedSpanFunc(m_First, span);
        return;
    }
    ReserveTempRow(span.count);
    BlitSpan first = span;
    first.out = m_TempRow;
    first.dstBytesPerPixel = uint8_t(m_HubBytes);
    CallBatchedSpanFunc(m_First, first);
    BlitSpan second = span;
    second.in = m_TempRow;
    second.srcBytesPerPixel = uint8_t(m_HubBytes);
    CallBatchedSpanFunc(m_Second, second);
}

// ---------------------------------------------------------------- integer API

bool IsIntegerConvertFormat(int32_t format)
{
    return IntegerIndex(format) >= 0;
}

const uint8_t* GetLumaWeightTable()
{
    std::call_once(g_LumaOnce, BuildLuma);
    return &g_Luma[0][0];
}

SpanConverter MakeSpanConverter(int32_t source, int32_t destination)
{
    GetLumaWeightTable();
    const int s = IntegerIndex(source), d = IntegerIndex(destination);
    if (s < 0 || d < 0 || s == d)
        return SpanConverter();
    if (g_IntegerTable[s][d] != nullptr)
        return SpanConverter::Direct(Entry(g_IntegerTable[s][d]));
    const int hub = IntegerIndex(kTexFormatARGB32);
    return SpanConverter::Chain(Entry(g_IntegerTable[s][hub]), Entry(g_IntegerTable[hub][d]), 4);
}

void ConvertImageRows(const BitmapRef& source, const BitmapRef& destination, SpanConverter& converter)
{
    const int rows = std::min(source.height, destination.height);
    BlitSpan span = {};
    span.count = uint64_t(std::min(source.width, destination.width));
    span.srcBytesPerPixel = uint8_t(GetBytesPerPixel(source.format));
    span.dstBytesPerPixel = uint8_t(GetBytesPerPixel(destination.format));
    for (int y = 0; y < rows; ++y)
    {
        span.in = source.Row(y);
        span.out = destination.Row(y);
        converter.Run(span);
    }
    converter.FreeTempRow();
}

// ---------------------------------------------------------------- float API

bool IsFloatLikeFormat(int32_t format)
{
    return IsHalfFormat(format) || IsFloatFormat(format) || format == kTexFormatRGB9e5Float;
}

float HalfToFloat(uint16_t half)
{
    const uint32_t magnitude = half & 0x7FFFu;
    uint32_t bits;
    if (magnitude == 0)
        bits = 0;
    else
    {
        const uint32_t m = magnitude << 13;
        const uint32_t exponent = magnitude >> 10;
        if (exponent == 31)
            bits = m + 0x70000000u;
        else if (exponent != 0)
            bits = m + 0x38000000u;
        else
        {
            uint32_t t = m + 0x38800000u;
            float f;
            std::memcpy(&f, &t, 4);
            f -= 6.103515625e-05f; // 2^-14
            std::memcpy(&bits, &f, 4);
        }
    }
    bits |= uint32_t(half & 0x8000u) << 16;
    float result;
    std::memcpy(&result, &bits, 4);
    return result;
}

uint16_t FloatToHalf(float value)
{
    uint32_t a;
    std::memcpy(&a, &value, 4);
    const uint32_t t = FloatToHalfTable[(a >> 23) & 0xFF];
    const uint32_t v = t | ((a & 0x7FFFFF) >> ((t >> 16) & 0x1F));
    const bool isNaN = (a & 0x7F800000u) == 0x7F800000u && (a & 0x7FFFFF) != 0;
    const uint32_t low = isNaN ? (((v >> 1) & 0x7FFF) | 0x100) : (((v & 0xFFFF) + 1) >> 1);
    return uint16_t(((a >> 16) & 0x8000u) | low);
}

SpanConverter MakeFloatSpanConverter(int32_t source, int32_t destination)
{
    const int s = FloatIndex(source), d = FloatIndex(destination);
    if (s < 0 || d < 0 || s == d)
        return SpanConverter();
    if (g_FloatTable[s][d] != nullptr)
        return SpanConverter::Direct(Entry(g_FloatTable[s][d]));
    const int hub = FloatIndex(kTexFormatRGBAFloat);
    return SpanConverter::Chain(Entry(g_FloatTable[s][hub]), Entry(g_FloatTable[hub][d]), 16);
}

void ConvertImageToFloat(const BitmapRef& source, const BitmapRef& destination)
{
    const int d = FloatIndex(destination.format);
    if (d < 0)
        return;
    SpanConverter converter;
    if (source.format == kTexFormatARGB32)
        converter = SpanConverter::Direct(g_FromARGB32[d]);
    else
    {
        SpanConverter toHub = MakeSpanConverter(source.format, kTexFormatARGB32);
        if (!toHub.IsSupported())
            return;
        const int s = IntegerIndex(source.format);
        converter = SpanConverter::Chain(Entry(g_IntegerTable[s][IntegerIndex(kTexFormatARGB32)]), g_FromARGB32[d], 4);
    }
    ConvertImageRows(source, destination, converter);
}

void ConvertImageFromFloat(const BitmapRef& source, const BitmapRef& destination)
{
    const int s = FloatIndex(source.format);
    if (s < 0)
        return;
    SpanConverter converter;
    if (destination.format == kTexFormatARGB32)
        converter = SpanConverter::Direct(g_ToARGB32[s]);
    else
    {
        const int d = IntegerIndex(destination.format);
        if (d < 0)
            return;
        GetLumaWeightTable();
        converter = SpanConverter::Chain(g_ToARGB32[s], Entry(g_IntegerTable[IntegerIndex(kTexFormatARGB32)][d]), 4);
    }
    ConvertImageRows(source, destination, converter);
}

void DecodeFloatPixel(int32_t format, const uint8_t* p, float* c)
{
    DecodeFloat(format, p, c);
}

void EncodeFloatPixel(int32_t format, uint8_t* p, const float* c)
{
    EncodeFloat(format, p, c);
}
