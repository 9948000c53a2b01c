#include "Runtime/Graphics/ImageOperations.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/GfxDevice/Blitter.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
uint64_t CeilDiv(int64_t value, int64_t divisor)
{
    return uint64_t((value + divisor - 1) / divisor);
}

int FloorLog2(uint32_t value)
{
    int result = -1;
    while (value != 0)
    {
        value >>= 1;
        ++result;
    }
    return result;
}

// Averages two equally sized slices into the first, by channel type.
void AverageSlices(uint8_t* destination, const uint8_t* other, uint64_t bytes, int32_t format)
{
    if (IsFloatFormat(format))
    {
        for (uint64_t i = 0; i + 4 <= bytes; i += 4)
        {
            float a, b;
            std::memcpy(&a, destination + i, 4);
            std::memcpy(&b, other + i, 4);
            const float r = (a + b) * 0.5f;
            std::memcpy(destination + i, &r, 4);
        }
    }
    else if (IsHalfFormat(format))
    {
        for (uint64_t i = 0; i + 2 <= bytes; i += 2)
        {
            uint16_t a, b;
            std::memcpy(&a, destination + i, 2);
            std::memcpy(&b, other + i, 2);
            const uint16_t r = FloatToHalf((HalfToFloat(a) + HalfToFloat(b)) * 0.5f);
            std::memcpy(destination + i, &r, 2);
        }
    }
    else
    {
        for (uint64_t i = 0; i < bytes; ++i)
            destination[i] = uint8_t((unsigned(destination[i]) + other[i]) >> 1);
    }
}
} // namespace

int GetTextureFormatBlockWidth(int32_t format)
{
    switch (format)
    {
    case 49: case 55: return 5;
    case 50: case 56: return 6;
    case 51: case 57: return 8;
    case 52: case 58: return 10;
    case 53: case 59: return 12;
    default: return 4;
    }
}

int GetTextureFormatBlockBytes(int32_t format)
{
    switch (format)
    {
    case 10: case 26: case 34: case 41: case 42: case 45: case 46: return 8;
    default: return 16;
    }
}

int CalculateMipMapCount3D(int width, int height, int depth)
{
    const int largest = std::max({width, height, depth, 0});
    return FloorLog2(uint32_t(largest)) + 1;
}

int CalculateMipMapCount(int width, int height)
{
    const int largest = std::max({width, height, 0});
    return largest == 0 ? 1 : FloorLog2(uint32_t(largest)) + 1;
}

uint64_t CalculateImageSize(int width, int height, int32_t format)
{
    if (width <= 0 || height <= 0)
        return 0;
    const uint64_t blocks = CeilDiv(width, 4) * CeilDiv(height, 4);
    switch (format)
    {
    case 10: case 26: case 34: case 41: case 42: case 45: case 46: case 60:
        return blocks * 8;
    case 30: case 31:
        return CeilDiv(std::max(height, 8), 4) * ((uint64_t(std::max(width, 16)) + 7) / 8 * 8);
    case 32: case 33:
        return CeilDiv(std::max(width, 8), 4) * CeilDiv(std::max(height, 8), 4) * 8;
    case 49: case 50: case 51: case 52: case 53:
    case 55: case 56: case 57: case 58: case 59:
    {
        const int b = GetTextureFormatBlockWidth(format);
        return CeilDiv(width, b) * CeilDiv(height, b) * 16;
    }
    case 11: case 12: case 24: case 25: case 27: case 43: case 44: case 47: case 48: case 54: case 61:
        return blocks * 16;
    case 21:
        return uint64_t(width) * uint64_t(height) * 2;
    default:
        return uint64_t(height) * uint64_t(width) * uint64_t(GetBytesPerPixel(format));
    }
}

uint64_t CalculateMipLevelSize(int width, int height, int32_t format, int level)
{
    level = std::clamp(level, 0, 31);
    return CalculateImageSize(std::max(1, width >> level), std::max(1, height >> level), format);
}

uint64_t CalculateImageMipMapSize(int width, int height, int32_t format, int levelCount)
{
    if (width == 0 || height == 0)
        return 0;
    uint64_t total = 0;
    for (int level = 0; level < levelCount && level < 32; ++level)
        total += CalculateMipLevelSize(width, height, format, level);
    return total;
}

uint64_t CalculateMipMapChainSize(int width, int height, int32_t format)
{
    return CalculateImageMipMapSize(width, height, format, CalculateMipMapCount(width, height));
}

void CreateMipMap(uint8_t* data, int width, int height, int depth, int32_t format)
{
    if (width == 0 || height == 0)
    {
        LOG_WARNING("Invalid width (%d) or height (%d) used for creating mipmaps.", width, height);
        return;
    }
    if (data == nullptr || width < 0 || height < 0)
        return;
    depth = std::max(depth, 1);
    const int levels = std::max({FloorLog2(uint32_t(width)), FloorLog2(uint32_t(height)), FloorLog2(uint32_t(depth))});
    if (levels < 1)
        return;
    const int bpp = GetBytesPerPixel(format);
    const bool accessible = IsAddressableImageFormat(format) && bpp > 0;
    dynamic_array<uint8_t> scratch(kMemTempAlloc);
    int w = width, h = height, d = depth;
    uint8_t* current = data;
    for (int level = 0; level < levels; ++level)
    {
        const int nw = std::max(1, w / 2), nh = std::max(1, h / 2), nd = std::max(1, d / 2);
        const uint64_t sliceBytes = uint64_t(w) * uint64_t(h) * uint64_t(bpp);
        const uint64_t nextSliceBytes = uint64_t(nw) * uint64_t(nh) * uint64_t(bpp);
        uint8_t* next = current + sliceBytes * uint64_t(d);
        if (accessible)
        {
            BitmapRef from, to;
            if (d < 2)
            {
                from.Init(w, h, w * bpp, format, current);
                to.Init(nw, nh, nw * bpp, format, next);
                BlitImage(from, to, kBlitBilinear);
            }
            else
            {
                scratch.resize_uninitialized(size_t(nextSliceBytes + uint64_t(bpp)));
                BitmapRef other;
                for (int j = 0; j < nd; ++j)
                {
                    uint8_t* target = next + nextSliceBytes * uint64_t(j);
                    from.Init(w, h, w * bpp, format, current + sliceBytes * uint64_t(2 * j));
                    to.Init(nw, nh, nw * bpp, format, target);
                    BlitImage(from, to, kBlitBilinear);
                    from.Init(w, h, w * bpp, format, current + sliceBytes * uint64_t(2 * j + 1));
                    other.Init(nw, nh, nw * bpp, format, scratch.data());
                    BlitImage(from, other, kBlitBilinear);
                    AverageSlices(target, scratch.data(), nextSliceBytes, format);
                }
            }
        }
        current = next;
        w = nw, h = nh, d = nd;
    }
}

void CopyBlockRows(int32_t format, const uint8_t* source, int sourceWidth, int height, uint8_t* destination,
                   int destinationWidth, int destinationHeight, bool pad)
{
    const int b = GetTextureFormatBlockWidth(format);
    const uint64_t k = uint64_t(GetTextureFormatBlockBytes(format));
    const uint64_t rows = CeilDiv(std::max(height, 0), b);
    const uint64_t sourceRow = CeilDiv(std::max(sourceWidth, 0), b) * k;
    const uint64_t destinationRow = CeilDiv(std::max(destinationWidth, 0), b) * k;
    const uint64_t destinationRows = CeilDiv(std::max(destinationHeight, 0), b);
    const uint64_t copied = std::min(sourceRow, destinationRow);
    const uint64_t rowCount = std::min(rows, destinationRows);
    for (uint64_t r = 0; r < rowCount; ++r)
    {
        std::memcpy(destination + r * destinationRow, source + r * sourceRow, size_t(copied));
        if (pad && destinationRow > copied)
            std::memset(destination + r * destinationRow + copied, 0, size_t(destinationRow - copied));
    }
    if (pad && destinationRows > rowCount)
        std::memset(destination + rowCount * destinationRow, 0, size_t((destinationRows - rowCount) * destinationRow));
}

void ExpandBlocksWithOpaqueAlpha(const uint8_t* source, int width, int height, uint8_t* destination,
                                 int destinationWidth)
{
    const uint64_t blocksX = CeilDiv(std::max(width, 0), 4);
    const uint64_t blocksY = CeilDiv(std::max(height, 0), 4);
    const uint64_t destinationRow = CeilDiv(std::max(destinationWidth, 0), 4) * 16;
    for (uint64_t y = 0; y < blocksY; ++y)
    {
        uint8_t* out = destination + y * destinationRow;
        for (uint64_t x = 0; x < blocksX; ++x, source += 8, out += 16)
        {
            std::memset(out, 0xFF, 8);
            std::memcpy(out + 8, source, 8);
        }
    }
}

void PadImageEdges(const BitmapRef& image, int filledWidth, int filledHeight)
{
    const int bpp = GetBytesPerPixel(image.format);
    if (image.pixels == nullptr || bpp == 0 || filledWidth < 1 || filledHeight < 1)
        return;
    filledWidth = std::min(filledWidth, image.width);
    filledHeight = std::min(filledHeight, image.height);
    for (int y = 0; y < filledHeight; ++y)
    {
        uint8_t* row = image.Row(y);
        const uint8_t* last = row + int64_t(filledWidth - 1) * bpp;
        for (int x = filledWidth; x < image.width; ++x)
            std::memcpy(row + int64_t(x) * bpp, last, size_t(bpp));
    }
    const uint8_t* lastRow = image.Row(filledHeight - 1);
    for (int y = filledHeight; y < image.height; ++y)
        std::memcpy(image.Row(y), lastRow, size_t(int64_t(image.width) * bpp));
}
