#include "Runtime/Graphics/TexelEncoding.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/GfxDevice/Blitter.h"
#include "Runtime/Graphics/ImageOperations.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Graphics/TextureDecompression.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
const char kUnsupportedWrite[] =
    "Unsupported texture format - needs to be ARGB32, RGBA32, RGB24, Alpha8 or one of float formats";
const char kUnsupportedRead[] = "Unsupported texture format - needs to be ARGB32, RGBA32, BGRA32, RGB24, Alpha8, "
                                "RGBAFloat, RGBAHalf or one of supported compressed formats.";

float Unit(float v)
{
    return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;
}

uint32_t Bits(float v, int maximum)
{
    return uint32_t(Unit(v) * float(maximum) + 0.5f);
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

void LoadFloats(const uint8_t* p, float* out, int count)
{
    std::memcpy(out, p, size_t(count) * 4);
}

void StoreFloats(uint8_t* p, const float* values, int count)
{
    std::memcpy(p, values, size_t(count) * 4);
}

float Expand4(uint32_t v)
{
    return float(v & 0xF) / 15.0f;
}
float Expand5(uint32_t v)
{
    return float(v & 0x1F) / 31.0f;
}
float Expand6(uint32_t v)
{
    return float(v & 0x3F) / 63.0f;
}

bool IsByteLayout(int32_t format)
{
    switch (format)
    {
    case 1: case 2: case 3: case 4: case 5: case 7: case 8: case 13: case 14: case 62: case 63:
    case 1000: case 1001: case 1002:
        return true;
    default:
        return false;
    }
}

bool IsFloatLayout(int32_t format)
{
    return format == 6 || (format >= 15 && format <= 20) || format == 22 || format == 23;
}

int Address(int c, int size, bool clamp)
{
    if (c >= 0 && c < size)
        return c;
    if (clamp)
        return size <= 0 ? 0 : std::clamp(c, 0, size - 1);
    if (size <= 0)
        return 0;
    const int64_t m = int64_t(c) % size;
    return int(m < 0 ? m + size : m);
}

uint64_t RowBytes(int width, int32_t format)
{
    return uint64_t(std::max(width, 0)) * uint64_t(GetBytesPerPixel(format));
}

bool IsDirectFormat(int32_t format)
{
    return IsByteLayout(format) || IsFloatLayout(format);
}

// The rectangle checks of GetPixels; the last failing check names the text.
bool CheckReadRect(int x, int y, int w, int h, int width, int height)
{
    if (w <= 0 || h <= 0)
    {
        LOG_ERROR("Width and height must be positive");
        return false;
    }
    const int64_t right = int64_t(x) + w, top = int64_t(y) + h;
    char message[160] = {};
    if (x < 0)
        std::snprintf(message, sizeof(message), "Texture rectangle is out of bounds (%d < 0)", x);
    if (y < 0)
        std::snprintf(message, sizeof(message), "Texture rectangle is out of bounds (%d < 0)", y);
    if (right > width || right < 0)
        std::snprintf(message, sizeof(message), "Texture rectangle is out of bounds (%d + %d > %d)", x, w, width);
    if (top > height || top < 0)
        std::snprintf(message, sizeof(message), "Texture rectangle is out of bounds (%d + %d > %d)", y, h, height);
    if (message[0] == 0)
        return true;
    LOG_ERROR("%s", message);
    return false;
}
} // namespace

uint32_t PackRGB9E5(const ColorRGBAf& color)
{
    uint32_t word = 0;
    EncodeRGB9e5(color.r, color.g, color.b, word);
    return word;
}

ColorRGBAf UnpackRGB9E5(uint32_t word)
{
    float c[4];
    DecodeRGB9e5(word, c);
    return ColorRGBAf(c[0], c[1], c[2], c[3]);
}

void EncodeTexelFromColor32(uint8_t* p, const ColorRGBA32& c, int32_t format)
{
    switch (format)
    {
    case 1:
        p[0] = c.a;
        return;
    case 2:
        Store16(p, uint16_t((c.a >> 4) << 12 | (c.r >> 4) << 8 | (c.g >> 4) << 4 | (c.b >> 4)));
        return;
    case 3:
        p[0] = c.r, p[1] = c.g, p[2] = c.b;
        return;
    case 4:
        p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
        return;
    case 5:
        p[0] = c.a, p[1] = c.r, p[2] = c.g, p[3] = c.b;
        return;
    case 7:
        Store16(p, uint16_t((c.r >> 3) << 11 | (c.g >> 2) << 5 | (c.b >> 3)));
        return;
    case 8:
        p[0] = c.b, p[1] = c.g, p[2] = c.r;
        return;
    case 13:
        Store16(p, uint16_t((c.r >> 4) << 12 | (c.g >> 4) << 8 | (c.b >> 4) << 4 | (c.a >> 4)));
        return;
    case 14:
        p[0] = c.b, p[1] = c.g, p[2] = c.r, p[3] = c.a;
        return;
    case 62:
        p[0] = c.r, p[1] = c.g;
        return;
    case 63:
        p[0] = c.r;
        return;
    case 1000:
        p[0] = c.a, p[1] = c.b, p[2] = c.g, p[3] = c.r;
        return;
    case 1001:
        p[0] = uint8_t(0.299f * c.r + 0.587f * c.g + 0.114f * c.b);
        return;
    case 1002:
        Store16(p, uint16_t((c.a >> 7) << 15 | (c.r >> 3) << 10 | (c.g >> 3) << 5 | (c.b >> 3)));
        return;
    case 15: case 16: case 17: case 18: case 19: case 20: case 22: case 23:
        EncodeTexelFromColor(p, ColorRGBAf(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f), format);
        return;
    default:
        LOG_ERROR("%s", kUnsupportedWrite);
    }
}

void EncodeTexelFromColor(uint8_t* p, const ColorRGBAf& c, int32_t format)
{
    const float rgba[4] = {c.r, c.g, c.b, c.a};
    switch (format)
    {
    case 2:
        Store16(p, uint16_t(Bits(c.a, 15) << 12 | Bits(c.r, 15) << 8 | Bits(c.g, 15) << 4 | Bits(c.b, 15)));
        return;
    case 6:
    {
        const float argb[4] = {c.a, c.r, c.g, c.b};
        StoreFloats(p, argb, 4);
        return;
    }
    case 7:
        Store16(p, uint16_t(Bits(c.r, 31) << 11 | Bits(c.g, 63) << 5 | Bits(c.b, 31)));
        return;
    case 13:
        Store16(p, uint16_t(Bits(c.r, 15) << 12 | Bits(c.g, 15) << 8 | Bits(c.b, 15) << 4 | Bits(c.a, 15)));
        return;
    case 1001:
        p[0] = uint8_t(Bits(0.299f * c.r + 0.587f * c.g + 0.114f * c.b, 255));
        return;
    case 1002:
        Store16(p, uint16_t(Bits(c.a, 1) << 15 | Bits(c.r, 31) << 10 | Bits(c.g, 31) << 5 | Bits(c.b, 31)));
        return;
    case 15: case 16: case 17:
        for (int i = 0; i < (format == 15 ? 1 : format == 16 ? 2 : 4); ++i)
            Store16(p + 2 * i, FloatToHalf(rgba[i]));
        return;
    case 18: case 19: case 20:
        StoreFloats(p, rgba, format == 18 ? 1 : format == 19 ? 2 : 4);
        return;
    case 22:
    {
        const uint32_t word = PackRGB9E5(c);
        std::memcpy(p, &word, 4);
        return;
    }
    case 23:
        StoreFloats(p, rgba, 3);
        return;
    default:
        if (IsByteLayout(format))
            EncodeTexelFromColor32(p, ColorRGBA32::FromColorRGBAf(c), format);
        else
            LOG_ERROR("%s", kUnsupportedWrite);
    }
}

void DecodeTexelToColor(const uint8_t* p, int32_t format, ColorRGBAf& out)
{
    switch (format)
    {
    case 1:
        out = ColorRGBAf(1, 1, 1, p[0] / 255.0f);
        return;
    case 2:
    {
        const uint16_t v = Load16(p);
        out = ColorRGBAf(Expand4(v >> 8), Expand4(v >> 4), Expand4(v), Expand4(v >> 12));
        return;
    }
    case 3:
        out = ColorRGBAf(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1);
        return;
    case 4:
        out = ColorRGBAf(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f);
        return;
    case 5:
        out = ColorRGBAf(p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f, p[0] / 255.0f);
        return;
    case 6:
    {
        float argb[4];
        LoadFloats(p, argb, 4);
        out = ColorRGBAf(argb[1], argb[2], argb[3], argb[0]);
        return;
    }
    case 7:
    {
        const uint16_t v = Load16(p);
        out = ColorRGBAf(Expand5(v >> 11), Expand6(v >> 5), Expand5(v), 1);
        return;
    }
    case 8:
        out = ColorRGBAf(p[2] / 255.0f, p[1] / 255.0f, p[0] / 255.0f, 1);
        return;
    case 13:
    {
        const uint16_t v = Load16(p);
        out = ColorRGBAf(Expand4(v >> 12), Expand4(v >> 8), Expand4(v >> 4), Expand4(v));
        return;
    }
    case 14:
        out = ColorRGBAf(p[2] / 255.0f, p[1] / 255.0f, p[0] / 255.0f, p[3] / 255.0f);
        return;
    case 15: case 16: case 17:
    {
        float c[4] = {1, 1, 1, 1};
        for (int i = 0; i < (format == 15 ? 1 : format == 16 ? 2 : 4); ++i)
            c[i] = HalfToFloat(Load16(p + 2 * i));
        out = ColorRGBAf(c[0], c[1], c[2], c[3]);
        return;
    }
    case 18: case 19: case 20: case 23:
    {
        float c[4] = {1, 1, 1, 1};
        LoadFloats(p, c, format == 18 ? 1 : format == 19 ? 2 : format == 23 ? 3 : 4);
        out = ColorRGBAf(c[0], c[1], c[2], c[3]);
        return;
    }
    case 22:
    {
        uint32_t word;
        std::memcpy(&word, p, 4);
        out = UnpackRGB9E5(word);
        return;
    }
    case 62:
        out = ColorRGBAf(p[0] / 255.0f, p[1] / 255.0f, 1, 1);
        return;
    case 63:
        out = ColorRGBAf(p[0] / 255.0f, 1, 1, 1);
        return;
    case 1000:
        out = ColorRGBAf(p[3] / 255.0f, p[2] / 255.0f, p[1] / 255.0f, p[0] / 255.0f);
        return;
    case 1001:
        out = ColorRGBAf(p[0] / 255.0f, p[0] / 255.0f, p[0] / 255.0f, 1);
        return;
    case 1002:
    {
        const uint16_t v = Load16(p);
        out = ColorRGBAf(Expand5(v >> 10), Expand5(v >> 5), Expand5(v), (v & 0x8000) != 0 ? 1.0f : 0.0f);
        return;
    }
    default:
        LOG_ERROR("%s", kUnsupportedRead);
    }
}

void DecodeTexelToColor32(const uint8_t* p, int32_t format, ColorRGBA32& out)
{
    switch (format)
    {
    case 1:
        out = ColorRGBA32(255, 255, 255, p[0]);
        return;
    case 3:
        out = ColorRGBA32(p[0], p[1], p[2], 255);
        return;
    case 4:
        out = ColorRGBA32(p[0], p[1], p[2], p[3]);
        return;
    case 5:
        out = ColorRGBA32(p[1], p[2], p[3], p[0]);
        return;
    case 2: case 13:
    {
        // 4-bit channels widen by 17.
        const uint16_t v = Load16(p);
        auto x = [](uint32_t n) { return uint8_t((n & 0xF) * 17); };
        out = format == 2 ? ColorRGBA32(x(v >> 8), x(v >> 4), x(v), x(v >> 12))
                          : ColorRGBA32(x(v >> 12), x(v >> 8), x(v >> 4), x(v));
        return;
    }
    case 7:
    {
        const uint16_t v = Load16(p);
        const uint32_t r = (v >> 11) & 0x1F, g = (v >> 5) & 0x3F, b = v & 0x1F;
        out = ColorRGBA32(uint8_t(r << 3 | r >> 2), uint8_t(g << 2 | g >> 4), uint8_t(b << 3 | b >> 2), 255);
        return;
    }
    case 8:
        out = ColorRGBA32(p[2], p[1], p[0], 255);
        return;
    case 14:
        out = ColorRGBA32(p[2], p[1], p[0], p[3]);
        return;
    case 62:
        out = ColorRGBA32(p[0], p[1], 255, 255);
        return;
    case 63:
        out = ColorRGBA32(p[0], 255, 255, 255);
        return;
    case 1000:
        out = ColorRGBA32(p[3], p[2], p[1], p[0]);
        return;
    case 1001:
        out = ColorRGBA32(p[0], p[0], p[0], 255);
        return;
    case 1002:
    {
        const uint16_t v = Load16(p);
        const uint32_t r = (v >> 10) & 0x1F, g = (v >> 5) & 0x1F, b = v & 0x1F;
        out = ColorRGBA32(uint8_t(r << 3 | r >> 2), uint8_t(g << 3 | g >> 2), uint8_t(b << 3 | b >> 2),
                          (v & 0x8000) != 0 ? 255 : 0);
        return;
    }
    default:
        if (IsFloatLayout(format))
        {
            ColorRGBAf c;
            DecodeTexelToColor(p, format, c);
            out = ColorRGBA32::FromColorRGBAf(c);
        }
        else
            LOG_ERROR("%s", kUnsupportedRead);
    }
}

bool IsReadableCompressedFormat(int32_t format, bool wholeImage)
{
    if (format >= 30 && format <= 33)
        return wholeImage;
    return format == 34 || (format >= 41 && format <= 59) || format == 64 || format == 65;
}

bool DecompressBlocksForRect(const uint8_t* data, int width, int height, int32_t format, int x, int y, int rectWidth,
                             int rectHeight, dynamic_array<uint8_t>& pixels, BitmapRef& image)
{
    const bool whole = x == 0 && y == 0 && rectWidth == width && rectHeight == height;
    if (!IsReadableCompressedFormat(format, whole) || width <= 0 || height <= 0)
        return false;
    const int block = GetTextureFormatBlockWidth(format);
    const int x0 = x / block * block, y0 = y / block * block;
    const int x1 = std::min((x + rectWidth + block - 1) / block * block, (width + block - 1) / block * block);
    const int y1 = std::min((y + rectHeight + block - 1) / block * block, (height + block - 1) / block * block);
    const int w = x1 - x0, h = y1 - y0;
    const int32_t target = format == 24 ? 20 : 4;
    const int texel = GetBytesPerPixel(target);
    pixels.resize_initialized(size_t(uint64_t(w) * uint64_t(h) * uint64_t(texel)), 0);
    image.Init(w, h, w * texel, target, pixels.data());
    const uint64_t imageBytes = CalculateImageSize(width, height, format);
    if ((format >= 30 && format <= 33) || whole)
        return DecompressNativeTextureFormat(format, target, width, height, data, imageBytes, w, h, pixels.data());
    // Block row by block row from the rectangle's first block column.
    const int blocksPerRow = (width + block - 1) / block;
    const uint64_t blockBytes = uint64_t(GetTextureFormatBlockBytes(format));
    for (int by = y0; by < y1; by += block)
    {
        const uint64_t offset = (uint64_t(by / block) * uint64_t(blocksPerRow) + uint64_t(x0 / block)) * blockBytes;
        if (offset >= imageBytes)
            return false;
        if (!DecompressNativeTextureFormat(format, target, w, block, data + offset, imageBytes - offset, w, block,
                                           pixels.data() + uint64_t(by - y0) * uint64_t(w) * texel))
            return false;
    }
    return true;
}

void SetPixel(const BitmapRef& image, int x, int y, bool clampX, bool clampY, const ColorRGBAf& color)
{
    x = Address(x, image.width, clampX);
    y = Address(y, image.height, clampY);
    EncodeTexelFromColor(image.Row(y) + int64_t(x) * GetBytesPerPixel(image.format), color, image.format);
}

ColorRGBAf GetPixel(const uint8_t* data, int width, int height, int32_t format, bool clampX, bool clampY, int x, int y)
{
    x = Address(x, width, clampX);
    y = Address(y, height, clampY);
    if (IsReadableCompressedFormat(format, false))
    {
        dynamic_array<uint8_t> pixels(kMemTempAlloc);
        BitmapRef image;
        ColorRGBAf out(1, 1, 1, 1);
        if (DecompressBlocksForRect(data, width, height, format, x, y, 1, 1, pixels, image))
        {
            const int block = GetTextureFormatBlockWidth(format);
            DecodeTexelToColor(image.Row(y % block) + (x % block) * GetBytesPerPixel(image.format), image.format, out);
        }
        return out;
    }
    if (!IsDirectFormat(format))
    {
        LOG_ERROR("%s", kUnsupportedRead);
        return ColorRGBAf(1, 1, 1, 1);
    }
    ColorRGBAf out(1, 1, 1, 1);
    DecodeTexelToColor(data + uint64_t(y) * RowBytes(width, format) + uint64_t(x) * GetBytesPerPixel(format), format,
                       out);
    return out;
}

ColorRGBAf GetPixelBilinear(const uint8_t* data, int width, int height, int32_t format, bool clampX, bool clampY,
                            float u, float v)
{
    if (!IsDirectFormat(format) && !IsReadableCompressedFormat(format, false))
    {
        LOG_ERROR("%s", kUnsupportedRead);
        return ColorRGBAf(1, 1, 1, 1);
    }
    const float fxAll = u * float(width), fyAll = v * float(height);
    const int ix = int(fxAll < 0.0f ? fxAll - 0.99999994f : fxAll);
    const int iy = int(fyAll < 0.0f ? fyAll - 0.99999994f : fyAll);
    const float fx = fxAll - float(ix), fy = fyAll - float(iy);
    const ColorRGBAf t00 = GetPixel(data, width, height, format, clampX, clampY, ix, iy);
    const ColorRGBAf t10 = GetPixel(data, width, height, format, clampX, clampY, ix + 1, iy);
    const ColorRGBAf t01 = GetPixel(data, width, height, format, clampX, clampY, ix, iy + 1);
    const ColorRGBAf t11 = GetPixel(data, width, height, format, clampX, clampY, ix + 1, iy + 1);
    auto mix = [&](float a00, float a10, float a01, float a11) {
        return (a00 * (1 - fx) + a10 * fx) * (1 - fy) + (a01 * (1 - fx) + a11 * fx) * fy;
    };
    return ColorRGBAf(mix(t00.r, t10.r, t01.r, t11.r), mix(t00.g, t10.g, t01.g, t11.g), mix(t00.b, t10.b, t01.b, t11.b),
                      mix(t00.a, t10.a, t01.a, t11.a));
}

namespace
{
template<class Color, class Decode>
bool ReadRect(const uint8_t* data, int width, int height, int32_t format, int x, int y, int w, int h, Color* out,
              Decode decode)
{
    if (!CheckReadRect(x, y, w, h, width, height))
        return false;
    const bool whole = x == 0 && y == 0 && w == width && h == height;
    if (IsReadableCompressedFormat(format, whole))
    {
        dynamic_array<uint8_t> pixels(kMemTempAlloc);
        BitmapRef image;
        if (!DecompressBlocksForRect(data, width, height, format, x, y, w, h, pixels, image))
            return false;
        const int block = GetTextureFormatBlockWidth(format);
        const int ox = x % block, oy = y % block, texel = GetBytesPerPixel(image.format);
        for (int row = 0; row < h; ++row)
            for (int col = 0; col < w; ++col)
                decode(image.Row(oy + row) + (ox + col) * texel, image.format, out[int64_t(row) * w + col]);
        return true;
    }
    if (IsCompressedTextureFormat(format))
    {
        LOG_ERROR("Cannot access pixel data of compressed texture formats which cannot be partially decompressed "
                  "(such as Crunch).");
        return false;
    }
    switch (format)
    {
    case 1: case 3: case 4: case 5: case 7: case 14: case 17: case 20: case 22:
        break;
    default:
        LOG_ERROR("%s", kUnsupportedRead);
        return false;
    }
    const uint64_t row = RowBytes(width, format);
    const int texel = GetBytesPerPixel(format);
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c)
            decode(data + uint64_t(y + r) * row + uint64_t(x + c) * texel, format, out[int64_t(r) * w + c]);
    return true;
}
} // namespace

bool GetPixels(const uint8_t* data, int width, int height, int32_t format, int x, int y, int blockWidth,
               int blockHeight, ColorRGBAf* out)
{
    return ReadRect(data, width, height, format, x, y, blockWidth, blockHeight, out,
                    [](const uint8_t* p, int32_t f, ColorRGBAf& c) { DecodeTexelToColor(p, f, c); });
}

bool GetPixels32(const uint8_t* data, int width, int height, int32_t format, int x, int y, int blockWidth,
                 int blockHeight, ColorRGBA32* out)
{
    return ReadRect(data, width, height, format, x, y, blockWidth, blockHeight, out,
                    [](const uint8_t* p, int32_t f, ColorRGBA32& c) { DecodeTexelToColor32(p, f, c); });
}

bool SetPixels(uint8_t* data, int width, int height, int32_t format, int x, int y, int blockWidth, int blockHeight,
               int colorCount, const ColorRGBAf* colors)
{
    if (IsCompressedTextureFormat(format))
    {
        LOG_ERROR("%s", kUnsupportedWrite);
        return false;
    }
    if (blockWidth <= 0 || blockHeight <= 0)
    {
        LOG_ERROR("Width and height must be positive");
        return false;
    }
    if (int64_t(colorCount) < int64_t(blockWidth) * blockHeight)
    {
        LOG_ERROR("Array size must be at least width*height");
        return false;
    }
    const int64_t right = int64_t(x) + blockWidth, top = int64_t(y) + blockHeight;
    if (x < 0 || y < 0 || right > width || top > height)
    {
        LOG_ERROR("Texture rectangle is out of bounds");
        return false;
    }
    switch (format)
    {
    case 1: case 3: case 4: case 5: case 7: case 15: case 16: case 17: case 18: case 19: case 20: case 22:
        break;
    default:
        LOG_ERROR("%s", kUnsupportedWrite);
        return false;
    }
    const uint64_t row = RowBytes(width, format);
    const int texel = GetBytesPerPixel(format);
    for (int r = 0; r < blockHeight; ++r)
        for (int c = 0; c < blockWidth; ++c)
            EncodeTexelFromColor(data + uint64_t(y + r) * row + uint64_t(x + c) * texel,
                                 colors[int64_t(r) * blockWidth + c], format);
    return true;
}
