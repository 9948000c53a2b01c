#include "Runtime/Graphics/ETCDecompression.h"

#include <algorithm>
#include <cstring>

namespace
{
// tile[y][x][channel], channels R, G, B, A.
typedef uint8_t Tile[4][4][4];

const int kIntensity[8][2] = {{2, 8}, {5, 17}, {9, 29}, {13, 42}, {18, 60}, {24, 80}, {33, 106}, {47, 183}};
const int kDistance[8] = {3, 6, 11, 16, 23, 32, 41, 64};
const int kAlphaModifiers[16][8] = {
    {-3, -6, -9, -15, 2, 5, 8, 14}, {-3, -7, -10, -13, 2, 6, 9, 12}, {-2, -5, -8, -13, 1, 4, 7, 12},
    {-2, -4, -6, -13, 1, 3, 5, 12}, {-3, -6, -8, -12, 2, 5, 7, 11}, {-3, -7, -9, -11, 2, 6, 8, 10},
    {-4, -7, -8, -11, 3, 6, 7, 10}, {-3, -5, -8, -11, 2, 4, 7, 10}, {-2, -6, -8, -10, 1, 5, 7, 9},
    {-2, -5, -8, -10, 1, 4, 7, 9},  {-2, -4, -8, -10, 1, 3, 7, 9},  {-2, -5, -7, -10, 1, 4, 6, 9},
    {-3, -4, -7, -10, 2, 3, 6, 9},  {-1, -2, -3, -10, 0, 1, 2, 9},  {-4, -6, -8, -9, 3, 5, 7, 8},
    {-3, -5, -7, -9, 2, 4, 6, 8}};

inline uint8_t Clamp255(int v)
{
    return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
}

inline uint32_t Bits(uint64_t word, int low, int count)
{
    return uint32_t(word >> low) & ((1u << count) - 1u);
}

inline int Expand4(uint32_t v)
{
    return int(v << 4 | v);
}
inline int Expand5(uint32_t v)
{
    return int(v << 3 | v >> 2);
}
inline int Expand6(uint32_t v)
{
    return int(v << 2 | v >> 4);
}
inline int Expand7(uint32_t v)
{
    return int(v << 1 | v >> 6);
}

uint64_t ReadWord(const uint8_t* p)
{
    uint64_t word = 0;
    for (int i = 0; i < 8; ++i)
        word = word << 8 | p[i];
    return word;
}

// The 2-bit index of the texel in column x, row y.
inline int TexelIndex(uint64_t word, int x, int y)
{
    const int i = x * 4 + y;
    return int(Bits(word, i + 16, 1) << 1 | Bits(word, i, 1));
}

void SetTexel(Tile& tile, int x, int y, int r, int g, int b, bool alpha, uint8_t a)
{
    tile[y][x][0] = Clamp255(r);
    tile[y][x][1] = Clamp255(g);
    tile[y][x][2] = Clamp255(b);
    if (alpha)
        tile[y][x][3] = a;
}

// Four paint colours indexed by the texel's 2-bit index (T and H modes).
void PaintTexels(uint64_t word, const int paint[4][3], bool punchthrough, bool opaque, bool writeAlpha, Tile& tile)
{
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
        {
            const int index = TexelIndex(word, x, y);
            if (punchthrough && !opaque && index == 2)
                SetTexel(tile, x, y, 0, 0, 0, true, 0);
            else
                SetTexel(tile, x, y, paint[index][0], paint[index][1], paint[index][2], writeAlpha, 255);
        }
}

// One ETC1/ETC2 colour word. The punch-through form reads the differential
// bit as the opaque bit and is always differential.
void DecodeColorWord(uint64_t word, bool punchthrough, bool writeAlpha, Tile& tile)
{
    const bool differential = punchthrough || Bits(word, 33, 1) != 0;
    const bool opaque = !punchthrough || Bits(word, 33, 1) != 0;
    const bool flip = Bits(word, 32, 1) != 0;
    int base[2][3];
    if (!differential)
    {
        for (int c = 0; c < 3; ++c)
        {
            base[0][c] = Expand4(Bits(word, 60 - 8 * c, 4));
            base[1][c] = Expand4(Bits(word, 56 - 8 * c, 4));
        }
    }
    else
    {
        int five[3], second[3];
        for (int c = 0; c < 3; ++c)
        {
            five[c] = int(Bits(word, 59 - 8 * c, 5));
            int delta = int(Bits(word, 56 - 8 * c, 3));
            if (delta >= 4)
                delta -= 8;
            second[c] = five[c] + delta;
        }
        if (second[0] < 0 || second[0] > 31)
        {
            // T mode
            const int c1[3] = {Expand4(Bits(word, 59, 2) << 2 | Bits(word, 56, 2)), Expand4(Bits(word, 52, 4)),
                               Expand4(Bits(word, 48, 4))};
            const int c2[3] = {Expand4(Bits(word, 44, 4)), Expand4(Bits(word, 40, 4)), Expand4(Bits(word, 36, 4))};
            const int d = kDistance[Bits(word, 34, 2) << 1 | Bits(word, 32, 1)];
            int paint[4][3];
            for (int c = 0; c < 3; ++c)
            {
                paint[0][c] = c1[c];
                paint[1][c] = std::clamp(c2[c] + d, 0, 255);
                paint[2][c] = c2[c];
                paint[3][c] = std::clamp(c2[c] - d, 0, 255);
            }
            PaintTexels(word, paint, punchthrough, opaque, writeAlpha, tile);
            return;
        }
        if (second[1] < 0 || second[1] > 31)
        {
            // H mode
            const uint32_t r1 = Bits(word, 59, 4), g1 = Bits(word, 56, 3) << 1 | Bits(word, 52, 1);
            const uint32_t b1 = Bits(word, 51, 1) << 3 | Bits(word, 47, 3);
            const uint32_t r2 = Bits(word, 43, 4), g2 = Bits(word, 39, 4), b2 = Bits(word, 35, 4);
            const uint32_t v1 = r1 << 8 | g1 << 4 | b1, v2 = r2 << 8 | g2 << 4 | b2;
            const int d = kDistance[Bits(word, 34, 1) << 2 | Bits(word, 32, 1) << 1 | (v1 >= v2 ? 1 : 0)];
            const int c1[3] = {Expand4(r1), Expand4(g1), Expand4(b1)};
            const int c2[3] = {Expand4(r2), Expand4(g2), Expand4(b2)};
            int paint[4][3];
            for (int c = 0; c < 3; ++c)
            {
                paint[0][c] = std::clamp(c1[c] + d, 0, 255);
                paint[1][c] = std::clamp(c1[c] - d, 0, 255);
                paint[2][c] = std::clamp(c2[c] + d, 0, 255);
                paint[3][c] = std::clamp(c2[c] - d, 0, 255);
            }
            PaintTexels(word, paint, punchthrough, opaque, writeAlpha, tile);
            return;
        }
        if (second[2] < 0 || second[2] > 31)
        {
            // Planar mode: always opaque.
            const int o[3] = {Expand6(Bits(word, 57, 6)), Expand7(Bits(word, 56, 1) << 6 | Bits(word, 49, 6)),
                              Expand6(Bits(word, 48, 1) << 5 | Bits(word, 43, 2) << 3 | Bits(word, 39, 3))};
            const int h[3] = {Expand6(Bits(word, 34, 5) << 1 | Bits(word, 32, 1)), Expand7(Bits(word, 25, 7)),
                              Expand6(Bits(word, 19, 6))};
            const int v[3] = {Expand6(Bits(word, 13, 6)), Expand7(Bits(word, 6, 7)), Expand6(Bits(word, 0, 6))};
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x)
                {
                    int rgb[3];
                    for (int c = 0; c < 3; ++c)
                        rgb[c] = (x * (h[c] - o[c]) + y * (v[c] - o[c]) + 4 * o[c] + 2) >> 2;
                    SetTexel(tile, x, y, rgb[0], rgb[1], rgb[2], writeAlpha, 255);
                }
            return;
        }
        for (int c = 0; c < 3; ++c)
        {
            base[0][c] = Expand5(uint32_t(five[c]));
            base[1][c] = Expand5(uint32_t(second[c]));
        }
    }
    const int tables[2] = {int(Bits(word, 37, 3)), int(Bits(word, 34, 3))};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
        {
            const int sub = flip ? (y < 2 ? 0 : 1) : (x < 2 ? 0 : 1);
            const int index = TexelIndex(word, x, y);
            if (punchthrough && !opaque && index == 2)
            {
                SetTexel(tile, x, y, 0, 0, 0, true, 0);
                continue;
            }
            int modifier = kIntensity[tables[sub]][index & 1];
            if (index & 2)
                modifier = -modifier;
            if (punchthrough && !opaque && index == 0)
                modifier = 0;
            SetTexel(tile, x, y, base[sub][0] + modifier, base[sub][1] + modifier, base[sub][2] + modifier, writeAlpha,
                     255);
        }
}

// One EAC word into channel `channel` of the tile (8-bit rule).
void DecodeEACWord(uint64_t word, int channel, Tile& tile)
{
    const int base = int(Bits(word, 56, 8));
    const int multiplier = int(Bits(word, 52, 4));
    const int* modifiers = kAlphaModifiers[Bits(word, 48, 4)];
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 4; ++y)
        {
            const int index = int(Bits(word, 45 - 3 * (4 * x + y), 3));
            tile[y][x][channel] = Clamp255(base + modifiers[index] * multiplier);
        }
}

enum class BlockKind
{
    Color,       // ETC, ETC2 RGB
    Punchthrough,
    ColorAlpha,  // ETC2 RGBA: EAC alpha word, then colour word
    EACR,
    EACRG,
};

enum class TexelLayout
{
    RGBA32,
    R8,
    RG16,
    RGB565,
    RGBA4444,
};

int TexelBytes(TexelLayout layout)
{
    switch (layout)
    {
    case TexelLayout::RGBA32: return 4;
    case TexelLayout::R8: return 1;
    default: return 2;
    }
}

void WriteTexel(uint8_t* out, const uint8_t* c, TexelLayout layout)
{
    switch (layout)
    {
    case TexelLayout::RGBA32: std::memcpy(out, c, 4); break;
    case TexelLayout::R8: out[0] = c[0]; break;
    case TexelLayout::RG16: out[0] = c[0], out[1] = c[1]; break;
    case TexelLayout::RGB565:
    {
        const uint16_t v = uint16_t((c[0] >> 3) << 11 | (c[1] >> 2) << 5 | (c[2] >> 3));
        std::memcpy(out, &v, 2);
        break;
    }
    case TexelLayout::RGBA4444:
    {
        const uint16_t v = uint16_t((c[0] >> 4) << 12 | (c[1] >> 4) << 8 | (c[2] >> 4) << 4 | (c[3] >> 4));
        std::memcpy(out, &v, 2);
        break;
    }
    }
}

bool DecodeBlocks(BlockKind kind, TexelLayout layout, uint8_t* destination, const uint8_t* source,
                  uint64_t sourceSize, int width, int height, int destinationWidth, int destinationHeight)
{
    if (width < 0 || height < 0 || destinationWidth < 0 || destinationHeight < 0)
        return false;
    const uint64_t blocksX = (uint64_t(width) + 3) / 4, blocksY = (uint64_t(height) + 3) / 4;
    const uint64_t blockBytes = kind == BlockKind::ColorAlpha || kind == BlockKind::EACRG ? 16 : 8;
    if (blocksX * blocksY * blockBytes > sourceSize || (blocksX * blocksY != 0 && source == nullptr))
        return false;
    const int p = TexelBytes(layout);
    const uint64_t pitch = uint64_t(destinationWidth) * uint64_t(p);
    Tile tile;
    for (uint64_t by = 0; by < blocksY; ++by)
    {
        const int64_t rows = std::min<int64_t>(4, int64_t(destinationHeight) - int64_t(by) * 4);
        for (uint64_t bx = 0; bx < blocksX; ++bx)
        {
            const uint8_t* block = source + (by * blocksX + bx) * blockBytes;
            const int64_t columns = std::min<int64_t>(4, int64_t(destinationWidth) - int64_t(bx) * 4);
            if (rows <= 0 || columns <= 0)
                continue;
            std::memset(tile, 0, sizeof(tile));
            for (auto& row : tile)
                for (auto& texel : row)
                    texel[3] = 255;
            switch (kind)
            {
            case BlockKind::Color: DecodeColorWord(ReadWord(block), false, true, tile); break;
            case BlockKind::Punchthrough: DecodeColorWord(ReadWord(block), true, true, tile); break;
            case BlockKind::ColorAlpha:
                DecodeEACWord(ReadWord(block), 3, tile);
                DecodeColorWord(ReadWord(block + 8), false, false, tile);
                break;
            case BlockKind::EACR: DecodeEACWord(ReadWord(block), 0, tile); break;
            case BlockKind::EACRG:
                DecodeEACWord(ReadWord(block), 0, tile);
                DecodeEACWord(ReadWord(block + 8), 1, tile);
                break;
            }
            for (int64_t y = 0; y < rows; ++y)
            {
                uint8_t* out = destination + (by * 4 + uint64_t(y)) * pitch + bx * 4 * uint64_t(p);
                for (int64_t x = 0; x < columns; ++x, out += p)
                    WriteTexel(out, tile[y][x], layout);
            }
        }
    }
    return true;
}
} // namespace

bool DecompressETCToRGBA32(uint8_t* destination, const uint8_t* source, uint64_t sourceSize, int width, int height,
                           int destinationWidth, int destinationHeight)
{
    return DecodeBlocks(BlockKind::Color, TexelLayout::RGBA32, destination, source, sourceSize, width, height,
                        destinationWidth, destinationHeight);
}

bool DecompressETC2PunchthroughToRGBA32(uint8_t* destination, const uint8_t* source, uint64_t sourceSize, int width,
                                        int height, int destinationWidth, int destinationHeight)
{
    return DecodeBlocks(BlockKind::Punchthrough, TexelLayout::RGBA32, destination, source, sourceSize, width, height,
                        destinationWidth, destinationHeight);
}

bool DecompressETC2RGBAToRGBA32(uint8_t* destination, const uint8_t* source, uint64_t sourceSize, int width,
                                int height, int destinationWidth, int destinationHeight)
{
    return DecodeBlocks(BlockKind::ColorAlpha, TexelLayout::RGBA32, destination, source, sourceSize, width, height,
                        destinationWidth, destinationHeight);
}

bool DecompressEACRToR8(uint8_t* destination, const uint8_t* source, uint64_t sourceSize, int width, int height,
                        int destinationWidth, int destinationHeight)
{
    return DecodeBlocks(BlockKind::EACR, TexelLayout::R8, destination, source, sourceSize, width, height,
                        destinationWidth, destinationHeight);
}

bool DecompressEACRToRGBA32(uint8_t* destination, const uint8_t* source, uint64_t sourceSize, int width, int height,
                            int destinationWidth, int destinationHeight)
{
    return DecodeBlocks(BlockKind::EACR, TexelLayout::RGBA32, destination, source, sourceSize, width, height,
                        destinationWidth, destinationHeight);
}

bool DecompressEACRGToRG16(uint8_t* destination, const uint8_t* source, uint64_t sourceSize, int width, int height,
                           int destinationWidth, int destinationHeight)
{
    return DecodeBlocks(BlockKind::EACRG, TexelLayout::RG16, destination, source, sourceSize, width, height,
                        destinationWidth, destinationHeight);
}

bool DecompressEACRGToRGBA32(uint8_t* destination, const uint8_t* source, uint64_t sourceSize, int width, int height,
                             int destinationWidth, int destinationHeight)
{
    return DecodeBlocks(BlockKind::EACRG, TexelLayout::RGBA32, destination, source, sourceSize, width, height,
                        destinationWidth, destinationHeight);
}

bool DecompressETCToRGB565(uint8_t* destination, const uint8_t* source, uint64_t sourceSize, int width, int height,
                           int destinationWidth, int destinationHeight)
{
    return DecodeBlocks(BlockKind::Color, TexelLayout::RGB565, destination, source, sourceSize, width, height,
                        destinationWidth, destinationHeight);
}

bool DecompressETC2PunchthroughToRGBA4444(uint8_t* destination, const uint8_t* source, uint64_t sourceSize, int width,
                                          int height, int destinationWidth, int destinationHeight)
{
    return DecodeBlocks(BlockKind::Punchthrough, TexelLayout::RGBA4444, destination, source, sourceSize, width,
                        height, destinationWidth, destinationHeight);
}

bool DecompressETC2RGBAToRGBA4444(uint8_t* destination, const uint8_t* source, uint64_t sourceSize, int width,
                                  int height, int destinationWidth, int destinationHeight)
{
    return DecodeBlocks(BlockKind::ColorAlpha, TexelLayout::RGBA4444, destination, source, sourceSize, width, height,
                        destinationWidth, destinationHeight);
}
