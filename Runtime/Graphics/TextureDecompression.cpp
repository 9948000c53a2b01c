#include "Runtime/Graphics/TextureDecompression.h"

#include <astcenc.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/GfxDevice/Blitter.h"
#include "Runtime/Graphics/ETCDecompression.h"
#include "Runtime/Graphics/ImageOperations.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/GraphicsCaps.h"

namespace
{
// ---------------------------------------------------------------- PVRTC
struct PvrColor
{
    int r, g, b, a; // 5-bit colour, 4-bit alpha
};

PvrColor UnpackColorA(uint32_t c)
{
    if (c & 0x8000u)
        return {int((c >> 10) & 0x1F), int((c >> 5) & 0x1F), int((c & 0x1E) | ((c & 0x1E) >> 4)), 15};
    return {int(((c >> 7) & 0x1E) | ((c >> 11) & 1)), int(((c >> 3) & 0x1E) | ((c >> 7) & 1)),
            int(((c << 1) & 0x1C) | ((c >> 2) & 3)), int((c >> 11) & 0xE)};
}

PvrColor UnpackColorB(uint32_t c)
{
    if (c & 0x80000000u)
        return {int((c >> 26) & 0x1F), int((c >> 21) & 0x1F), int((c >> 16) & 0x1F), 15};
    return {int(((c >> 23) & 0x1E) | ((c >> 27) & 1)), int(((c >> 19) & 0x1E) | ((c >> 23) & 1)),
            int(((c >> 15) & 0x1E) | ((c >> 19) & 1)), int((c >> 27) & 0xE)};
}

bool IsPowerOfTwo(uint32_t v)
{
    return v != 0 && (v & (v - 1)) == 0;
}

uint32_t TwiddleIndex(uint32_t sizeX, uint32_t sizeY, uint32_t x, uint32_t y)
{
    const uint32_t smaller = std::min(sizeX, sizeY);
    uint32_t high = sizeY < sizeX ? x : y;
    uint32_t index = 0, bit = 1, shift = 0;
    while (bit < smaller)
    {
        if (y & bit)
            index |= 1u << (2 * shift);
        if (x & bit)
            index |= 1u << (2 * shift + 1);
        bit <<= 1;
        ++shift;
    }
    high >>= shift;
    return index | high << (2 * shift);
}

struct PvrBlock
{
    uint32_t modulation;
    uint32_t color;
    PvrColor a, b;
};

class PvrtcImage
{
public:
    PvrtcImage(const uint8_t* data, int width, int height, bool twoBit)
        : m_Data(data), m_TwoBit(twoBit), m_BlockWidth(twoBit ? 8 : 4), m_Blocks(kMemTempAlloc)
    {
        m_BlocksX = uint32_t(std::max(2, width / m_BlockWidth));
        m_BlocksY = uint32_t(std::max(2, height / 4));
    }

    uint64_t RequiredBytes() const { return uint64_t(m_BlocksX) * m_BlocksY * 8; }
    bool GridValid() const { return IsPowerOfTwo(m_BlocksX) && IsPowerOfTwo(m_BlocksY); }

    void Unpack()
    {
        m_Blocks.resize_uninitialized(size_t(m_BlocksX) * m_BlocksY);
        for (uint32_t y = 0; y < m_BlocksY; ++y)
            for (uint32_t x = 0; x < m_BlocksX; ++x)
            {
                const uint8_t* p = m_Data + uint64_t(TwiddleIndex(m_BlocksX, m_BlocksY, x, y)) * 8;
                PvrBlock& block = m_Blocks[y * m_BlocksX + x];
                block.modulation = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
                block.color = uint32_t(p[4]) | uint32_t(p[5]) << 8 | uint32_t(p[6]) << 16 | uint32_t(p[7]) << 24;
                block.a = UnpackColorA(block.color & 0xFFFF);
                block.b = UnpackColorB(block.color);
            }
    }

    const PvrBlock& BlockAt(int64_t bx, int64_t by) const
    {
        const int64_t x = ((bx % m_BlocksX) + m_BlocksX) % m_BlocksX;
        const int64_t y = ((by % m_BlocksY) + m_BlocksY) % m_BlocksY;
        return m_Blocks[size_t(y * m_BlocksX + x)];
    }

    // Weight 0..8 of colour B at texel (x, y), and whether it is punched out.
    int StoredWeight(int64_t x, int64_t y, bool& punch) const
    {
        const PvrBlock& block = BlockAt(FloorDiv(x, m_BlockWidth), FloorDiv(y, 4));
        const int lx = int(x - FloorDiv(x, m_BlockWidth) * m_BlockWidth), ly = int(y - FloorDiv(y, 4) * 4);
        static const int kWeights[4] = {0, 3, 5, 8};
        static const int kPunchWeights[4] = {0, 4, 4, 8};
        punch = false;
        if (!m_TwoBit)
        {
            const int value = int(block.modulation >> (2 * (ly * 4 + lx))) & 3;
            if (block.color & 1)
            {
                punch = value == 2;
                return kPunchWeights[value];
            }
            return kWeights[value];
        }
        if ((block.color & 1) == 0)
            return (block.modulation >> (ly * 8 + lx)) & 1 ? 8 : 0;
        // Interpolated: 2-bit values for the texels where x + y is even, in
        // row order; the flag bits of values 0 and 10 select the sub-mode.
        uint32_t bits = block.modulation;
        if (bits & 1)
            bits = (bits & ~(1u << 20)) | ((bits >> 21) & 1u) << 20;
        bits = (bits & ~1u) | ((bits >> 1) & 1u);
        const int slot = (ly * 8 + lx) / 2;
        return kWeights[(bits >> (2 * slot)) & 3];
    }

    int InterpolatedMode(const PvrBlock& block) const
    {
        if ((block.modulation & 1) == 0)
            return 1;
        return (block.modulation >> 20) & 1 ? 3 : 2;
    }

    int Weight(int64_t x, int64_t y, bool& punch) const
    {
        const PvrBlock& block = BlockAt(FloorDiv(x, m_BlockWidth), FloorDiv(y, 4));
        if (!m_TwoBit || (block.color & 1) == 0 || ((x + y) & 1) == 0)
            return StoredWeight(x, y, punch);
        bool ignored;
        punch = false;
        switch (InterpolatedMode(block))
        {
        case 1:
            return (StoredWeight(x - 1, y, ignored) + StoredWeight(x + 1, y, ignored) + StoredWeight(x, y - 1, ignored) +
                    StoredWeight(x, y + 1, ignored) + 2) >>
                   2;
        case 2: return (StoredWeight(x - 1, y, ignored) + StoredWeight(x + 1, y, ignored) + 1) >> 1;
        default: return (StoredWeight(x, y - 1, ignored) + StoredWeight(x, y + 1, ignored) + 1) >> 1;
        }
    }

    void Decode(int width, int height, int targetRowLength, int targetRows, uint8_t* target) const
    {
        const int bw = m_BlockWidth;
        const int area = bw * 4;
        const int rows = std::min(height, targetRows), columns = std::min(width, targetRowLength);
        for (int y = 0; y < rows; ++y)
        {
            const int64_t fy0 = int64_t(y) - 2;
            const int64_t by = FloorDiv(fy0, 4);
            const int fy = int(fy0 - by * 4);
            uint8_t* out = target + uint64_t(y) * uint64_t(targetRowLength) * 4;
            for (int x = 0; x < columns; ++x, out += 4)
            {
                const int64_t fx0 = int64_t(x) - bw / 2;
                const int64_t bx = FloorDiv(fx0, bw);
                const int fx = int(fx0 - bx * bw);
                const PvrBlock& p = BlockAt(bx, by);
                const PvrBlock& q = BlockAt(bx + 1, by);
                const PvrBlock& r = BlockAt(bx, by + 1);
                const PvrBlock& s = BlockAt(bx + 1, by + 1);
                const int wp = (bw - fx) * (4 - fy), wq = fx * (4 - fy), wr = (bw - fx) * fy, ws = fx * fy;
                auto lerp = [&](int PvrColor::*channel, const PvrColor PvrBlock::*which, int scale) {
                    const int sum = (p.*which).*channel * wp + (q.*which).*channel * wq + (r.*which).*channel * wr +
                                    (s.*which).*channel * ws;
                    return sum * scale / area;
                };
                bool punch = false;
                const int weight = Weight(x, y, punch);
                int channels[4];
                int PvrColor::*const kChannels[4] = {&PvrColor::r, &PvrColor::g, &PvrColor::b, &PvrColor::a};
                for (int c = 0; c < 4; ++c)
                {
                    const int scale = c == 3 ? 16 : 8;
                    int va = lerp(kChannels[c], &PvrBlock::a, scale);
                    int vb = lerp(kChannels[c], &PvrBlock::b, scale);
                    const int shift = c == 3 ? 4 : 5;
                    va = std::min(255, va + (va >> shift));
                    vb = std::min(255, vb + (vb >> shift));
                    channels[c] = (va * (8 - weight) + vb * weight) >> 3;
                }
                if (punch)
                    channels[3] = 0;
                for (int c = 0; c < 4; ++c)
                    out[c] = uint8_t(channels[c]);
            }
        }
    }

private:
    static int64_t FloorDiv(int64_t v, int64_t d) { return v >= 0 ? v / d : -((-v + d - 1) / d); }

    const uint8_t* m_Data;
    bool m_TwoBit;
    int m_BlockWidth;
    uint32_t m_BlocksX = 0, m_BlocksY = 0;
    dynamic_array<PvrBlock> m_Blocks;
};

bool DecompressPVRTC(const uint8_t* source, uint64_t sourceSize, int width, int height, bool twoBit,
                     int targetRowLength, int targetRows, uint8_t* target)
{
    PvrtcImage image(source, width, height, twoBit);
    if (!image.GridValid())
    {
        LOG_ERROR("PVRTC texture of %dx%d: its block grid is not a power of two", width, height);
        return false;
    }
    if (source == nullptr || image.RequiredBytes() > sourceSize)
        return false;
    image.Unpack();
    image.Decode(width, height, targetRowLength, targetRows, target);
    return true;
}

// ---------------------------------------------------------------- ASTC
// One decompress-only context per block size, made once; a context decodes
// one image at a time.
struct AstcContext
{
    std::mutex mutex;
    astcenc_context* context = nullptr;
};

AstcContext* GetAstcContext(int blockSize)
{
    static const int kSizes[6] = {4, 5, 6, 8, 10, 12};
    static AstcContext contexts[6];
    static std::once_flag once;
    std::call_once(once, [] {
        for (int i = 0; i < 6; ++i)
        {
            astcenc_config config;
            if (astcenc_config_init(ASTCENC_PRF_LDR, unsigned(kSizes[i]), unsigned(kSizes[i]), 1, ASTCENC_PRE_FASTEST,
                                    ASTCENC_FLG_DECOMPRESS_ONLY, &config) != ASTCENC_SUCCESS ||
                astcenc_context_alloc(&config, 1, &contexts[i].context) != ASTCENC_SUCCESS)
                contexts[i].context = nullptr;
        }
    });
    for (int i = 0; i < 6; ++i)
        if (kSizes[i] == blockSize)
            return contexts[i].context != nullptr ? &contexts[i] : nullptr;
    return nullptr;
}

bool DecompressASTC(const uint8_t* source, uint64_t sourceSize, int width, int height, int blockSize,
                    int targetRowLength, int targetRows, uint8_t* target)
{
    const uint64_t bytes = uint64_t((width + blockSize - 1) / blockSize) * uint64_t((height + blockSize - 1) / blockSize) * 16;
    if (source == nullptr || bytes > sourceSize)
        return false;
    if (width == 0 || height == 0)
        return true;
    AstcContext* context = GetAstcContext(blockSize);
    if (context == nullptr)
        return false;
    dynamic_array<uint8_t> working(kMemTempAlloc);
    working.resize_uninitialized(size_t(uint64_t(width) * uint64_t(height) * 4));
    void* slices[1] = {working.data()};
    astcenc_image image;
    image.dim_x = unsigned(width);
    image.dim_y = unsigned(height);
    image.dim_z = 1;
    image.data_type = ASTCENC_TYPE_U8;
    image.data = slices;
    const astcenc_swizzle swizzle = {ASTCENC_SWZ_R, ASTCENC_SWZ_G, ASTCENC_SWZ_B, ASTCENC_SWZ_A};
    {
        std::lock_guard<std::mutex> lock(context->mutex);
        const astcenc_error result = astcenc_decompress_image(context->context, source, size_t(bytes), &image,
                                                              &swizzle, 0);
        astcenc_decompress_reset(context->context);
        if (result != ASTCENC_SUCCESS)
            return false;
    }
    const int rows = std::min(height, targetRows), columns = std::min(width, targetRowLength);
    for (int y = 0; y < rows; ++y)
        std::memcpy(target + uint64_t(y) * uint64_t(targetRowLength) * 4, working.data() + uint64_t(y) * uint64_t(width) * 4,
                    size_t(columns) * 4);
    return true;
}

int AstcBlockSize(TextureFormat format)
{
    return format == 48 || format == 54 ? 4 : GetTextureFormatBlockWidth(format);
}
} // namespace

bool IsCompressedFormatUnsupported(TextureFormat format, int colorSpace)
{
    const GraphicsFormat linear = GetGraphicsFormatForTextureFormat(format, false);
    if (linear == kFormatNone || !IsCompressedFormat(linear))
        return false;
    const GraphicsFormat g = GetGraphicsFormatForTextureFormat(format, colorSpace == 1);
    return !GetGraphicsCaps().IsFormatSupported(g == kFormatNone ? linear : g, kUsageSample, 0);
}

void PrintUnsupportedFormatWarning(TextureFormat format)
{
    const char* family = nullptr;
    if (format >= 10 && format <= 12)
        family = "DXT";
    else if (format >= 30 && format <= 33)
        family = "PVRTC";
    else if (format == 34 || format == 64)
        family = "ETC";
    else if (format >= 41 && format <= 44)
        family = "EAC";
    else if ((format >= 45 && format <= 47) || format == 65)
        family = "ETC2";
    else if (format >= 48 && format <= 59)
        family = "ASTC";
    else if (format == 24 || format == 25)
        family = "BC6H/BC7";
    else if (format == 26 || format == 27)
        family = "BC4/BC5";
    else if (format == 28 || format == 29)
        family = "Crunch";
    if (family != nullptr)
        ConsolePrintf("WARNING: %s texture format is not supported, decompressing texture\n", family);
    else
        ConsolePrintf("WARNING: Compressed texture format (%d) is not supported, decompressing texture\n", format);
}

void WarnDecompressingFormat(GraphicsFormat format)
{
    ConsolePrintf("WARNING: %s format is not supported, decompressing texture\n", GetFormatString(format).c_str());
}

int GetDecompressedTexelBytes(TextureFormat sourceFormat, TextureFormat targetFormat)
{
    switch (sourceFormat)
    {
    case 30: case 31: case 32: case 33:
        return 4;
    case 34: case 45:
        return targetFormat == 7 ? 2 : targetFormat == 4 ? 4 : 0;
    case 41:
        return targetFormat == 63 ? 1 : 4;
    case 43:
        return targetFormat == 62 ? 2 : 4;
    case 46: case 47:
        return targetFormat == 13 ? 2 : targetFormat == 4 ? 4 : 0;
    default:
        return sourceFormat >= 48 && sourceFormat <= 59 ? 4 : 0;
    }
}

bool DecompressNativeTextureFormat(TextureFormat sourceFormat, TextureFormat targetFormat, int width, int height,
                                   const uint8_t* source, uint64_t sourceSize, int targetRowLength, int targetRows,
                                   uint8_t* target)
{
    if (width < 0 || height < 0 || targetRowLength < 0 || targetRows < 0)
        return false;
    const int w = targetRowLength, h = targetRows;
    switch (sourceFormat)
    {
    case 30: case 31:
        return DecompressPVRTC(source, sourceSize, width, height, true, w, h, target);
    case 32: case 33:
        return DecompressPVRTC(source, sourceSize, width, height, false, w, h, target);
    case 34: case 45:
        if (targetFormat == 7)
            return DecompressETCToRGB565(target, source, sourceSize, width, height, w, h);
        if (targetFormat == 4)
            return DecompressETCToRGBA32(target, source, sourceSize, width, height, w, h);
        return true;
    case 41:
        return targetFormat == 63 ? DecompressEACRToR8(target, source, sourceSize, width, height, w, h)
                                  : DecompressEACRToRGBA32(target, source, sourceSize, width, height, w, h);
    case 43:
        return targetFormat == 62 ? DecompressEACRGToRG16(target, source, sourceSize, width, height, w, h)
                                  : DecompressEACRGToRGBA32(target, source, sourceSize, width, height, w, h);
    case 46:
        if (targetFormat == 13)
            return DecompressETC2PunchthroughToRGBA4444(target, source, sourceSize, width, height, w, h);
        if (targetFormat == 4)
            return DecompressETC2PunchthroughToRGBA32(target, source, sourceSize, width, height, w, h);
        return true;
    case 47:
        if (targetFormat == 13)
            return DecompressETC2RGBAToRGBA4444(target, source, sourceSize, width, height, w, h);
        if (targetFormat == 4)
            return DecompressETC2RGBAToRGBA32(target, source, sourceSize, width, height, w, h);
        return true;
    default:
        if (sourceFormat >= 48 && sourceFormat <= 59)
            return DecompressASTC(source, sourceSize, width, height, AstcBlockSize(sourceFormat), w, h, target);
        return false;
    }
}

bool ConvertImages(GraphicsFormat from, const uint8_t* source, uint64_t sourceSize, GraphicsFormat to,
                   uint8_t* destination, int destinationRowBytes, int width, int height, int imageCount)
{
    if (from >= kFormatCount || to >= kFormatCount || width <= 0 || height <= 0 || imageCount <= 0 ||
        destinationRowBytes <= 0 || source == nullptr || destination == nullptr)
        return false;
    const uint64_t sourceImage = ComputeImageSize(width, height, from);
    const uint64_t destinationImage = uint64_t(destinationRowBytes) * uint64_t(height);
    const TextureFormat sourceTexture = GetTextureFormat(from), destinationTexture = GetTextureFormat(to);
    bool allConverted = true;
    for (int i = 0; i < imageCount; ++i)
    {
        const uint64_t offset = sourceImage * uint64_t(i);
        uint8_t* out = destination + destinationImage * uint64_t(i);
        const bool present = offset <= sourceSize && sourceImage <= sourceSize - offset;
        bool converted = false;
        if (present && IsCompressedFormat(from))
        {
            // The decompressor writes its own texel size; the destination
            // must be laid out in it.
            const int texelBytes = GetDecompressedTexelBytes(sourceTexture, destinationTexture);
            const int destinationBytes = GetBytesPerPixel(destinationTexture);
            if (texelBytes != 0 && texelBytes == destinationBytes && destinationRowBytes % texelBytes == 0 &&
                destinationRowBytes / texelBytes >= width)
                converted = DecompressNativeTextureFormat(sourceTexture, destinationTexture, width, height,
                                                          source + offset, sourceImage,
                                                          destinationRowBytes / texelBytes, height, out);
        }
        else if (present)
        {
            BitmapRef in, outRef;
            in.Init(width, height, GetRowSize(width, from), sourceTexture, const_cast<uint8_t*>(source + offset));
            outRef.Init(width, height, destinationRowBytes, destinationTexture, out);
            // Both layouts must hold the texels the blitter steps over.
            if (in.pixels != nullptr && outRef.pixels != nullptr &&
                int64_t(destinationRowBytes) >= int64_t(width) * GetBytesPerPixel(destinationTexture) &&
                int64_t(GetRowSize(width, from)) >= int64_t(width) * GetBytesPerPixel(sourceTexture))
            {
                BlitImage(in, outRef, kBlitCopy);
                converted = true;
            }
        }
        if (!converted)
        {
            std::memset(out, 0, size_t(destinationImage));
            LOG_ERROR("Could not convert image %d of %dx%d from %s to %s; it is left black", i, width, height,
                      GetFormatString(from).c_str(), GetFormatString(to).c_str());
            allConverted = false;
        }
    }
    return allConverted;
}

bool ConvertImages(GraphicsFormat from, const uint8_t* source, uint64_t sourceSize, GraphicsFormat to,
                   uint8_t* destination, int width, int height, int imageCount)
{
    return ConvertImages(from, source, sourceSize, to, destination, GetRowSize(width, to), width, height, imageCount);
}
