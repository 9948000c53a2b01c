#pragma once
// Every pixel format the engine knows, its descriptor, and the size
// arithmetic of images in it. The table is constant data; any thread reads it.
#include <cstdint>
#include <string>

// 0-146; 0 = no format. Values are named by number (see the descriptor table).
typedef uint32_t GraphicsFormat;
constexpr GraphicsFormat kFormatNone = 0;
constexpr GraphicsFormat kFormatR8G8B8A8_SRGB = 4;
constexpr GraphicsFormat kFormatR8G8B8A8_UNorm = 8;
constexpr GraphicsFormat kFormatR16G16B16A16_SFloat = 48;
constexpr GraphicsFormat kFormatR32G32B32A32_SFloat = 52;
constexpr GraphicsFormat kFormatRGBA4_UNorm = 66;
constexpr GraphicsFormat kFormatD16_UNorm = 90;
constexpr GraphicsFormat kFormatD24_UNorm_S8_UInt = 92;
constexpr GraphicsFormat kFormatD32_SFloat_S8_UInt = 94;
constexpr GraphicsFormat kFormatYUV2 = 141;
constexpr GraphicsFormat kFormatDepthAuto = 144;
constexpr GraphicsFormat kFormatCount = 147;

// Texture formats and render-texture formats as stored in assets.
typedef int32_t TextureFormat;
typedef int32_t RenderTextureFormat;
constexpr int kTextureFormatTableCount = 66;
constexpr int kRenderTextureFormatTableCount = 28;
constexpr RenderTextureFormat kRTFormatNone = 28;

enum FormatSwizzle : uint32_t
{
    kFormatSwizzleR = 0,
    kFormatSwizzleG = 1,
    kFormatSwizzleB = 2,
    kFormatSwizzleA = 3,
    kFormatSwizzle0 = 4,
    kFormatSwizzle1 = 5,
};

enum FormatPropertyFlags : uint32_t
{
    kFormatPropertyCompressed = 0x1,
    kFormatPropertyPacked = 0x2,
    kFormatPropertySRGB = 0x4,
    kFormatPropertyNorm = 0x8,
    kFormatPropertyUnsigned = 0x10,
    kFormatPropertySigned = 0x20,
    kFormatPropertyInteger = 0x40,
    kFormatPropertyIEEE754 = 0x80,
    kFormatPropertyDepth = 0x100,
    kFormatPropertyStencil = 0x200,
    kFormatPropertyBlockSizeIsMinTextureSize = 0x400,
    kFormatPropertyRenderUsage7 = 0x1000,
};

// Format usages (bit numbers of the capability masks).
enum FormatUsage : int32_t
{
    kUsageSample = 0,
    kUsageLinear = 1,
    kUsageRender = 3,
    kUsageBlend = 4,
    kUsageLoadStore = 8,
    kUsageMSAA2x = 9,
    kUsageMSAA4x = 10,
    kUsageMSAA8x = 11,
};

struct FormatDesc
{
    uint8_t blockSize;
    uint8_t blockWidth;
    uint8_t blockHeight;
    uint8_t blockDepth;
    uint32_t swizzle[4];
    GraphicsFormat fallbackFormat;
    GraphicsFormat alphaFormat;
    uint32_t textureFormat;
    uint32_t renderTextureFormat;
    uint8_t colorComponents;
    uint8_t alphaComponents;
    const char* name;
    uint32_t flags;
};

const FormatDesc& GetDesc(GraphicsFormat format);
uint32_t GetBlockSize(GraphicsFormat format);
uint32_t GetColorComponentCount(GraphicsFormat format);
uint32_t GetAlphaComponentCount(GraphicsFormat format);
bool IsCompressedFormat(GraphicsFormat format);
bool IsSRGBFormat(GraphicsFormat format);
bool IsDepthFormat(GraphicsFormat format);
bool IsStencilFormat(GraphicsFormat format);
bool IsIEEE754Format(GraphicsFormat format);
bool IsIntegerFormat(GraphicsFormat format);
bool Is32BitFloatFormat(GraphicsFormat format);
bool Is16BitFloatFormat(GraphicsFormat format);
bool Is16BitPackedColorFormat(GraphicsFormat format);
TextureFormat GetTextureFormat(GraphicsFormat format);
RenderTextureFormat GetRenderTextureFormat(GraphicsFormat format);
// The sRGB form when asked and present, else the linear form; 0 out of range.
GraphicsFormat GetGraphicsFormatForTextureFormat(TextureFormat format, bool sRGB);
GraphicsFormat GetGraphicsFormatForRenderTextureFormat(RenderTextureFormat format, bool sRGB);
int GetRowSize(int width, GraphicsFormat format);
int GetMinTextureSize(GraphicsFormat format);
uint64_t ComputeImageSize(int width, int height, GraphicsFormat format);
uint64_t ComputeImageSize(int width, int height, int depth, GraphicsFormat format);
std::string GetFormatString(GraphicsFormat format);
struct MSAAUsage
{
    FormatUsage usage;
    int sampleCount;
};
int GetSampleCountIndex(int sampleCount);
MSAAUsage GetMSAAUsage(int index);
