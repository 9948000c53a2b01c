#include "Runtime/Graphics/TextureFormat.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"

int GetBytesPerPixel(int32_t format)
{
    switch (format)
    {
    case 1: case 63: case 1001: return 1;
    case 2: case 7: case 9: case 13: case 15: case 21: case 62: case 1002: return 2;
    case 3: case 8: return 3;
    case 4: case 5: case 14: case 16: case 18: case 22: case 1000: return 4;
    case 17: case 19: return 8;
    case 23: return 12;
    case 6: case 20: return 16;
    default: return 0;
    }
}

bool IsHalfFormat(int32_t format)
{
    return format == 15 || format == 16 || format == 17;
}

bool IsFloatFormat(int32_t format)
{
    return format == 18 || format == 19 || format == 20 || format == 6 || format == 23;
}

namespace
{
constexpr ChannelMask M(int bits, int shift)
{
    return ChannelMask{uint8_t(bits), uint8_t(shift), bits == 0 ? 0u : ((1u << bits) - 1u) << shift};
}
constexpr ChannelMask F(int index)
{
    return ChannelMask{1, uint8_t(index), 1u << index};
}
constexpr ChannelMask N = ChannelMask{0, 0, 0};

struct DescEntry
{
    int32_t format;
    TextureFormatDesc desc;
};

const DescEntry kDescs[] = {
    {1, {1, 1, N, M(8, 0), N, N, N}},
    {2, {1, 2, N, M(4, 12), M(4, 8), M(4, 4), M(4, 0)}},
    {3, {1, 3, N, N, M(8, 0), M(8, 8), M(8, 16)}},
    {4, {1, 4, N, M(8, 24), M(8, 0), M(8, 8), M(8, 16)}},
    {5, {1, 4, N, M(8, 0), M(8, 8), M(8, 16), M(8, 24)}},
    {6, {2, 16, N, F(0), F(1), F(2), F(3)}},
    {7, {1, 2, N, N, M(5, 11), M(6, 5), M(5, 0)}},
    {8, {1, 3, N, N, M(8, 16), M(8, 8), M(8, 0)}},
    {13, {1, 2, N, M(4, 0), M(4, 12), M(4, 8), M(4, 4)}},
    {14, {1, 4, N, M(8, 24), M(8, 16), M(8, 8), M(8, 0)}},
    {15, {4, 2, N, N, F(0), N, N}},
    {16, {4, 4, N, N, F(0), F(1), N}},
    {17, {4, 8, N, F(3), F(0), F(1), F(2)}},
    {18, {2, 4, N, N, F(0), N, N}},
    {19, {2, 8, N, N, F(0), F(1), N}},
    {20, {2, 16, N, F(3), F(0), F(1), F(2)}},
    {21, {1, 2, N, N, N, N, N}},
    {22, {2, 4, N, N, F(0), F(1), F(2)}},
    {23, {2, 12, N, N, F(0), F(1), F(2)}},
    {62, {1, 2, N, N, M(8, 0), M(8, 8), N}},
    {63, {1, 1, N, N, M(8, 0), N, N}},
    {1000, {1, 4, N, M(8, 0), M(8, 24), M(8, 16), M(8, 8)}},
    {1002, {1, 2, N, M(1, 15), M(5, 10), M(5, 5), M(5, 0)}},
};
} // namespace

const TextureFormatDesc& GetTextureFormatDesc(int32_t format)
{
    for (const DescEntry& e : kDescs)
        if (e.format == format)
            return e.desc;
    return kDescs[3].desc;
}

bool IsAddressableImageFormat(int32_t format)
{
    return (format >= 1 && format <= 8) || (format >= 13 && format <= 23) || format == 62 || format == 63 ||
           format == 1000 || format == 1002;
}

void BitmapRef::Init(int w, int h, int row, int32_t fmt, void* data)
{
    width = w;
    height = h;
    rowBytes = row;
    format = fmt;
    pixels = data != nullptr && w > 0 && h > 0 && IsAddressableImageFormat(fmt) ? static_cast<uint8_t*>(data) : nullptr;
}

BitmapRef BitmapRef::Clip(int x, int y, int w, int h) const
{
    BitmapRef r;
    if (pixels == nullptr)
        return r;
    x = std::clamp(x, 0, width);
    y = std::clamp(y, 0, height);
    w = std::clamp(w, 0, width - x);
    h = std::clamp(h, 0, height - y);
    r.Init(w, h, rowBytes, format, Row(y) + int64_t(x) * GetBytesPerPixel(format));
    return r;
}

ImageBuffer::~ImageBuffer()
{
    Destroy();
}

void ImageBuffer::Create(int width, int height, int32_t format)
{
    Destroy();
    m_Ref.format = format;
    m_Ref.width = width;
    m_Ref.height = height;
    m_Ref.rowBytes = width * GetBytesPerPixel(format);
    m_Ref.pixels = nullptr;
    if (width > 0 && height > 0 && IsAddressableImageFormat(format))
    {
        const size_t bytes = size_t(m_Ref.rowBytes) * size_t(height);
        m_Ref.pixels = static_cast<uint8_t*>(BRUME_MALLOC_ALIGNED(kMemTexture, bytes + 16, 16));
        std::memset(m_Ref.pixels, 0, bytes + 16);
    }
}

void ImageBuffer::Destroy()
{
    if (m_Ref.pixels != nullptr)
        BRUME_FREE(kMemTexture, m_Ref.pixels);
    m_Ref = BitmapRef();
}

void EncodeRGB9e5(float r, float g, float b, uint32_t& out)
{
    // NaN clamps to 0 (the comparison is false for it).
    auto clampChannel = [](float v) { return v > 0.0f ? std::min(v, 65408.0f) : 0.0f; };
    r = clampChannel(r);
    g = clampChannel(g);
    b = clampChannel(b);
    const float maxChannel = std::max(r, std::max(g, b));
    int e = maxChannel > 0.0f ? std::max(-16, int(std::floor(std::log2(maxChannel)))) : -16;
    float scale = std::ldexp(1.0f, 8 - e);
    if (std::floor(maxChannel * scale + 0.5f) >= 512.0f)
    {
        ++e;
        scale = std::ldexp(1.0f, 8 - e);
    }
    const uint32_t mr = uint32_t(std::floor(r * scale + 0.5f));
    const uint32_t mg = uint32_t(std::floor(g * scale + 0.5f));
    const uint32_t mb = uint32_t(std::floor(b * scale + 0.5f));
    out = (mr & 0x1FF) | (mg & 0x1FF) << 9 | (mb & 0x1FF) << 18 | uint32_t(e + 16) << 27;
}

void DecodeRGB9e5(uint32_t word, float out[4])
{
    const int exponent = int(word >> 27);
    const float scale = std::ldexp(1.0f, exponent - 24);
    out[0] = float(word & 0x1FF) * scale;
    out[1] = float((word >> 9) & 0x1FF) * scale;
    out[2] = float((word >> 18) & 0x1FF) * scale;
    out[3] = 1.0f;
}
