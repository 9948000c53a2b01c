#pragma once
// Reading and writing single texels and pixel rectangles of CPU texture data
// in every uncompressed format, and reading block-compressed data by
// decoding just the blocks a rectangle covers.
#include <cstdint>

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Math/ColorRGBA32.h"

// Write one texel; other formats log an error and write nothing.
void EncodeTexelFromColor32(uint8_t* texel, const ColorRGBA32& color, int32_t format);
void EncodeTexelFromColor(uint8_t* texel, const ColorRGBAf& color, int32_t format);
// Read one texel; other formats log an error and leave `out` unchanged.
void DecodeTexelToColor32(const uint8_t* texel, int32_t format, ColorRGBA32& out);
void DecodeTexelToColor(const uint8_t* texel, int32_t format, ColorRGBAf& out);

uint32_t PackRGB9E5(const ColorRGBAf& color);
ColorRGBAf UnpackRGB9E5(uint32_t word);

// Addressing: a coordinate outside the image is clamped when asked, else it
// repeats.
void SetPixel(const BitmapRef& image, int x, int y, bool clampX, bool clampY, const ColorRGBAf& color);
ColorRGBAf GetPixel(const uint8_t* data, int width, int height, int32_t format, bool clampX, bool clampY, int x,
                    int y);
ColorRGBAf GetPixelBilinear(const uint8_t* data, int width, int height, int32_t format, bool clampX, bool clampY,
                            float u, float v);

// Rectangles are row-major; false (logged) when refused.
bool GetPixels(const uint8_t* data, int width, int height, int32_t format, int x, int y, int blockWidth,
               int blockHeight, ColorRGBAf* out);
bool GetPixels32(const uint8_t* data, int width, int height, int32_t format, int x, int y, int blockWidth,
                 int blockHeight, ColorRGBA32* out);
bool SetPixels(uint8_t* data, int width, int height, int32_t format, int x, int y, int blockWidth, int blockHeight,
               int colorCount, const ColorRGBAf* colors);

// The whole blocks covering a rectangle, decoded into RGBA32 (RGBAFloat for
// format 24) in `pixels`; `image` addresses them. False when the format
// cannot be read a region at a time or the decoder refuses the data.
bool DecompressBlocksForRect(const uint8_t* data, int width, int height, int32_t format, int x, int y, int rectWidth,
                             int rectHeight, dynamic_array<uint8_t>& pixels, BitmapRef& image);
// Compressed formats whose blocks decode one region at a time (PVRTC only
// as a whole image).
bool IsReadableCompressedFormat(int32_t format, bool wholeImage);
