// Moving vertex channels between layouts and formats. The pair of formats is
// decided once per channel; each pair has its own per-vertex loop.
#include <algorithm>
#include <cstring>

#include "Runtime/GfxDevice/Blitter.h"
#include "Runtime/Graphics/Mesh/VertexData.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/FloatToHalf.h"

namespace
{
uint16_t FloatBitsToHalf(float x)
{
    uint32_t a;
    std::memcpy(&a, &x, 4);
    const uint32_t t = FloatToHalfTable[(a >> 23) & 0xFF];
    const uint32_t v = t | ((a & 0x7FFFFF) >> ((t >> 16) & 0x1F));
    const uint32_t sign = (a >> 16) & 0x8000;
    const bool nan = ((a >> 23) & 0xFF) == 0xFF && (a & 0x7FFFFF) != 0;
    const uint32_t low = nan ? (((v >> 1) & 0x7FFF) | 0x100) : (((v & 0xFFFF) + 1) >> 1);
    return uint16_t(sign | (low & 0x7FFF));
}

struct HalfTables
{
    uint16_t unorm[256];
    uint16_t snorm[256];
    HalfTables()
    {
        for (int b = 0; b < 256; ++b)
        {
            unorm[b] = FloatBitsToHalf(float(b / 255.0));
            snorm[b] = FloatBitsToHalf(float(int8_t(uint8_t(b)) / 127.0));
        }
    }
};
const HalfTables& GetHalfTables()
{
    static const HalfTables tables;
    return tables;
}

float LoadF(const uint8_t* p)
{
    float f;
    std::memcpy(&f, p, 4);
    return f;
}
void StoreF(uint8_t* p, float f)
{
    std::memcpy(p, &f, 4);
}
uint16_t Load16(const uint8_t* p)
{
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}
void Store16(uint8_t* p, uint16_t v)
{
    std::memcpy(p, &v, 2);
}

// NaN clamps to the lower bound so the integer conversion stays defined.
float Clamp(float x, float lo, float hi)
{
    return !(x >= lo) ? lo : (x > hi ? hi : x);
}
uint8_t FloatToUNorm8(float x)
{
    return uint8_t(Clamp(x, 0.0f, 1.0f) * 255.0f + 0.5f);
}
int8_t FloatToSNorm8(float x)
{
    float v = Clamp(x, -1.0f, 1.0f) * 127.0f + 0.5f;
    if (v < 0)
        v = v + -0.99999994f;
    return int8_t(v);
}

bool IsNormFloat(int f)
{
    return f == kVertexFormatFloat || f == kVertexFormatFloat16 || f == kVertexFormatColor ||
           f == kVertexFormatUNorm8 || f == kVertexFormatSNorm8;
}
bool IsInteger(int f)
{
    return f >= kVertexFormatUInt8 && f <= kVertexFormatSInt32;
}

// A source component as float (formats float32, float16, colour8/unorm8, snorm8).
float ReadAsFloat(int format, const uint8_t* p)
{
    switch (format)
    {
    case kVertexFormatFloat: return LoadF(p);
    case kVertexFormatFloat16: return HalfToFloat(Load16(p));
    case kVertexFormatColor:
    case kVertexFormatUNorm8: return float(*p) / 255.0f;
    default: return float(int8_t(*p)) * 0.007874016f;
    }
}

void WriteFromFloat(int format, uint8_t* p, float x)
{
    switch (format)
    {
    case kVertexFormatFloat: StoreF(p, x); break;
    case kVertexFormatFloat16: Store16(p, FloatBitsToHalf(x)); break;
    case kVertexFormatColor:
    case kVertexFormatUNorm8: *p = FloatToUNorm8(x); break;
    default: *p = uint8_t(FloatToSNorm8(x)); break;
    }
}

bool IsSupportedPair(int sf, int df)
{
    if (sf == df)
        return true;
    if (IsInteger(sf) && IsInteger(df))
        return true;
    switch (sf)
    {
    case kVertexFormatFloat:
    case kVertexFormatFloat16: return IsNormFloat(df);
    case kVertexFormatColor:
    case kVertexFormatUNorm8:
    case kVertexFormatSNorm8: return df == kVertexFormatFloat || df == kVertexFormatFloat16;
    default: return false;
    }
}

int64_t ReadInteger(int format, const uint8_t* p)
{
    switch (format)
    {
    case kVertexFormatUInt8: return *p;
    case kVertexFormatSInt8: return int8_t(*p);
    case kVertexFormatUInt16: return Load16(p);
    case kVertexFormatSInt16: return int16_t(Load16(p));
    case kVertexFormatUInt32:
    {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
    default:
    {
        int32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
    }
}

void ConvertChannel(uint32_t count, int channel, const uint8_t* src, uint32_t srcStride, int sf, int sd, uint8_t* dst,
                    uint32_t dstStride, int df, int dd)
{
    const int sSize = GetVertexFormatSize(sf), dSize = GetVertexFormatSize(df);
    if (sf == df)
    {
        const int copied = std::min(sSize * sd, dSize * dd);
        const int rest = dSize * dd - copied;
        for (uint32_t v = 0; v < count; ++v, src += srcStride, dst += dstStride)
        {
            std::memcpy(dst, src, copied);
            if (rest > 0)
                std::memset(dst + copied, 0, rest);
        }
        return;
    }
    const int n = std::min(sd, dd);
    if (IsInteger(sf))
    {
        for (uint32_t v = 0; v < count; ++v, src += srcStride, dst += dstStride)
        {
            for (int k = 0; k < n; ++k)
            {
                const uint64_t value = uint64_t(ReadInteger(sf, src + k * sSize));
                std::memcpy(dst + k * dSize, &value, dSize); // low bytes (little-endian)
            }
            if (dd > n)
                std::memset(dst + n * dSize, 0, (dd - n) * dSize);
        }
        return;
    }
    const float fill3 = channel == kVertexChannelPosition ? 1.0f : 0.0f;
    const bool byteToHalf = df == kVertexFormatFloat16 && (sf == kVertexFormatColor || sf == kVertexFormatUNorm8 ||
                                                           sf == kVertexFormatSNorm8);
    const HalfTables& tables = GetHalfTables();
    for (uint32_t v = 0; v < count; ++v, src += srcStride, dst += dstStride)
    {
        for (int k = 0; k < n; ++k)
        {
            if (byteToHalf)
                Store16(dst + 2 * k, sf == kVertexFormatSNorm8 ? tables.snorm[src[k]] : tables.unorm[src[k]]);
            else
                WriteFromFloat(df, dst + k * dSize, ReadAsFloat(sf, src + k * sSize));
        }
        for (int k = n; k < dd; ++k)
            WriteFromFloat(df, dst + k * dSize, k == 3 ? fill3 : 0.0f);
    }
}

void CorrectBlendWeights(uint32_t count, uint8_t* dst, uint32_t stride, int k)
{
    for (uint32_t v = 0; v < count; ++v, dst += stride)
    {
        int sum = 0;
        for (int i = 0; i < k; ++i)
            sum += dst[i];
        if (sum > 255 - k && sum <= 254)
        {
            for (int i = 0; i < k && sum < 255; ++i)
                if (dst[i] != 0)
                    ++dst[i], ++sum;
        }
        else if (sum >= 256 && sum < 255 + k)
        {
            for (int i = k - 1; i >= 0 && sum >= 256; --i)
                if (dst[i] != 0)
                    --dst[i], --sum;
        }
    }
}
} // namespace

void ConvertVertexChannels(uint32_t count, uint32_t mask, const VertexStream* srcStreams, const ChannelInfo* srcChannels,
                           const uint8_t* srcData, const VertexStream* dstStreams, const ChannelInfo* dstChannels,
                           uint8_t* dstData)
{
    if (mask < 1 || !srcData || !dstData)
        return;
    for (int c = 0; c < kVertexChannelCount && (1u << c) <= mask; ++c)
    {
        if ((mask & (1u << c)) == 0)
            continue;
        const ChannelInfo& s = srcChannels[c];
        const ChannelInfo& d = dstChannels[c];
        const int sd = s.dimension & 7, dd = d.dimension & 7;
        const uint32_t sStride = srcStreams[s.stream & 3].stride, dStride = dstStreams[d.stream & 3].stride;
        const uint8_t* src = srcData + srcStreams[s.stream & 3].offset + s.offset;
        uint8_t* dst = dstData + dstStreams[d.stream & 3].offset + d.offset;
        if (IsSupportedPair(s.format, d.format))
        {
            if (count != 0)
                ConvertChannel(count, c, src, sStride, s.format, sd, dst, dStride, d.format, dd);
        }
        else
        {
            LOG_ERROR("Unsupported conversion of vertex data (format %d to %d, dimensions %d to %d)", s.format, d.format,
                      sd, dd);
        }
        if (c == kVertexChannelBlendWeights && d.format == kVertexFormatUNorm8 && count != 0 && dd != 0)
            CorrectBlendWeights(count, dst, dStride, dd);
    }
}

void ConvertVertexDataChannels(uint32_t count, uint32_t mask, const VertexData& src, VertexData& dst)
{
    ConvertVertexChannels(count, mask, src.GetStreams(), src.GetChannels().channels, src.GetDataPtr(), dst.GetStreams(),
                          dst.GetChannels().channels, dst.GetDataPtr());
}

void ConvertVertexChannelsTo(uint32_t count, uint32_t mask, const VertexData& srcLayout, const uint8_t* srcData,
                             const VertexData& dstLayout, uint8_t* dstData)
{
    ConvertVertexChannels(count, mask, srcLayout.GetStreams(), srcLayout.GetChannels().channels, srcData,
                          dstLayout.GetStreams(), dstLayout.GetChannels().channels, dstData);
}
