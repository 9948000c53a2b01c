#pragma once
// CPU image blitter: format conversion and scaling one row at a time through
// span functions. ARGB32 is the hub of the integer formats, RGBAFloat of the
// float-like ones.
#include <cstddef>
#include <cstdint>

#include "Runtime/Graphics/TextureFormat.h"

// The record handed to every span function.
struct BlitSpan
{
    uint8_t* out;
    const uint8_t* in;
    const uint8_t* in2; // samplers: the lower source row
    uint8_t dstBytesPerPixel;
    uint8_t srcBytesPerPixel;
    uint64_t count;
    int64_t xStart; // samplers: 16.16 (64-bit: no overflow at 32768 pixels and beyond)
    int64_t xStep;
    int64_t srcWidth; // samplers: the right neighbour is clamped to the last source column
    union
    {
        int32_t yFraction;      // integer samplers: 0..65535
        float yFractionFloat;   // float samplers: [0, 1)
    };
};
typedef void (*SpanFunc)(const BlitSpan& span);

struct SpanFuncEntry
{
    SpanFunc func = nullptr;
    SpanFunc batch4 = nullptr; // four pixels per call, run on the leading multiple of four
};
// Runs the batch variant on the leading multiple of four when the span holds
// at least 8 pixels, then the per-pixel function on the rest.
void CallBatchedSpanFunc(const SpanFuncEntry& entry, const BlitSpan& span);

class SpanConverter
{
public:
    SpanConverter() = default;
    ~SpanConverter();
    SpanConverter(SpanConverter&& other) noexcept;
    SpanConverter& operator=(SpanConverter&& other) noexcept;
    SpanConverter(const SpanConverter&) = delete;
    SpanConverter& operator=(const SpanConverter&) = delete;

    static SpanConverter Direct(SpanFuncEntry entry);
    static SpanConverter Chain(SpanFuncEntry first, SpanFuncEntry second, int hubBytesPerPixel);

    bool IsSupported() const;
    bool IsChain() const { return m_Second.func != nullptr || m_HubBytes != 0; }
    void Run(const BlitSpan& span);
    void ReserveTempRow(uint64_t pixels);
    uint64_t GetTempRowPixels() const { return m_TempPixels; }
    void FreeTempRow();

private:
    SpanFuncEntry m_First;
    SpanFuncEntry m_Second;
    int m_HubBytes = 0;
    uint8_t* m_TempRow = nullptr;
    uint64_t m_TempPixels = 0;
};

// Integer formats (kIntegerConvertFormats) and their converters.
bool IsIntegerConvertFormat(int32_t format);
SpanConverter MakeSpanConverter(int32_t source, int32_t destination);
void ConvertImageRows(const BitmapRef& source, const BitmapRef& destination, SpanConverter& converter);
// The luminance weights, built once on first use by any thread.
const uint8_t* GetLumaWeightTable();

// Float-like formats.
bool IsFloatLikeFormat(int32_t format);
float HalfToFloat(uint16_t half);
uint16_t FloatToHalf(float value);
SpanConverter MakeFloatSpanConverter(int32_t source, int32_t destination);
void ConvertImageToFloat(const BitmapRef& source, const BitmapRef& destination);
void ConvertImageFromFloat(const BitmapRef& source, const BitmapRef& destination);

// Samplers.
SpanFunc GetPointSpanFunc(int bytesPerPixel);
SpanFunc GetBilinearSpanFunc(int32_t format);      // null when the format has none
SpanFunc GetBilinearFloatSpanFunc(int32_t format); // float-like formats

enum BlitMode
{
    kBlitCopy = 0,
    kBlitPoint = 1,
    kBlitBilinear = 2,
};

struct BlitRect
{
    int x, y, width, height;
};
BlitRect IntersectRects(const BlitRect& a, const BlitRect& b);

void BlitImage(const BitmapRef& source, const BitmapRef& destination, int mode);
void BlitImageFlipY(const BitmapRef& source, const BitmapRef& destination, int mode);
void BlitImageAt(const BitmapRef& source, const BitmapRef& destination, int x, int y);
void BlitImageAtFlipY(const BitmapRef& source, const BitmapRef& destination, int x, int y);
void RemapImage(const BitmapRef& source, const BitmapRef& destination);

// 16.16 start and step along one axis; computed in 64 bits so sizes of
// 32768 pixels and more do not overflow.
struct BlitSteps
{
    int64_t start;
    int64_t step;
};
BlitSteps ComputeBlitSteps(int sourceSize, int destinationSize, int mode);
