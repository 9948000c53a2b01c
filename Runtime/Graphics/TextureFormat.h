#pragma once
// Texture formats as stored in assets, the per-format descriptors the image
// code reads, CPU images (BitmapRef, ImageBuffer) and the shared-exponent
// RGB9e5 coding.
#include <cstdint>

enum TextureFormatCode : int32_t
{
    kTexFormatAlpha8 = 1,
    kTexFormatARGB4444 = 2,
    kTexFormatRGB24 = 3,
    kTexFormatRGBA32 = 4,
    kTexFormatARGB32 = 5,
    kTexFormatARGBFloat = 6,
    kTexFormatRGB565 = 7,
    kTexFormatBGR24 = 8,
    kTexFormatRGBA4444 = 13,
    kTexFormatBGRA32 = 14,
    kTexFormatRHalf = 15,
    kTexFormatRGHalf = 16,
    kTexFormatRGBAHalf = 17,
    kTexFormatRFloat = 18,
    kTexFormatRGFloat = 19,
    kTexFormatRGBAFloat = 20,
    kTexFormatRGB9e5Float = 22,
    kTexFormatRGBFloat = 23,
    kTexFormatRG16 = 62,
    kTexFormatR8 = 63,
    // Engine-internal layouts.
    kTexFormatABGR32 = 1000,
    kTexFormatLuminance8 = 1001,
    kTexFormatARGB1555 = 1002,
};

int GetBytesPerPixel(int32_t format);
bool IsHalfFormat(int32_t format);
bool IsFloatFormat(int32_t format);

struct ChannelMask
{
    uint8_t bits, shift;
    uint32_t mask;
};

struct TextureFormatDesc
{
    enum Flags : uint8_t
    {
        kBitMaskInteger = 1,
        kFloat = 2,
        kHalf = 4,
    };
    uint8_t flags;
    uint8_t bytesPerPixel;
    ChannelMask luminance, a, r, g, b;
};
// Every code without its own descriptor (1001 and the block formats among
// them) gets the RGBA32 descriptor.
const TextureFormatDesc& GetTextureFormatDesc(int32_t format);

// Formats a BitmapRef or ImageBuffer can address as pixels.
bool IsAddressableImageFormat(int32_t format);

// A view of pixels owned elsewhere; rowBytes is negative for a flipped view.
struct BitmapRef
{
    int32_t format = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t rowBytes = 0;
    uint8_t* pixels = nullptr;

    void Init(int w, int h, int row, int32_t fmt, void* data);
    uint8_t* Row(int y) const { return pixels + int64_t(y) * rowBytes; }
    // The sub-rectangle, clamped to the image; empty when nothing remains.
    BitmapRef Clip(int x, int y, int w, int h) const;
};

// An image that owns its zero-padded pixels.
class ImageBuffer
{
public:
    ImageBuffer() = default;
    ~ImageBuffer();
    ImageBuffer(const ImageBuffer&) = delete;
    ImageBuffer& operator=(const ImageBuffer&) = delete;

    void Create(int width, int height, int32_t format);
    void Destroy();
    const BitmapRef& Ref() const { return m_Ref; }
    BitmapRef& Ref() { return m_Ref; }

private:
    BitmapRef m_Ref;
};

void EncodeRGB9e5(float r, float g, float b, uint32_t& out);
void DecodeRGB9e5(uint32_t word, float out[4]);
