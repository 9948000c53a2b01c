#pragma once
// CPU decompression of compressed textures the device cannot sample, and the
// conversion of images on their way to the GPU.
#include <cstdint>

#include "Runtime/Graphics/GraphicsFormat.h"

// True for a compressed format the device cannot sample (colour space 1 asks
// for the sRGB form when there is one).
bool IsCompressedFormatUnsupported(TextureFormat format, int colorSpace);
void PrintUnsupportedFormatWarning(TextureFormat format);
// "WARNING: <format> format is not supported, decompressing texture".
void WarnDecompressingFormat(GraphicsFormat format);

// Bytes of one texel DecompressNativeTextureFormat writes for this pair, 0
// when it writes nothing (unknown source, or an ETC target it does not serve).
int GetDecompressedTexelBytes(TextureFormat sourceFormat, TextureFormat targetFormat);

// Decodes one width x height image of sourceSize bytes into a target that is
// targetRowLength texels wide and targetRows rows high. False, writing
// nothing, for a source format it does not decode and for a source shorter
// than the image or a PVRTC grid that is not a power of two. True, writing
// nothing, for ETC sources with a target it does not serve.
bool DecompressNativeTextureFormat(TextureFormat sourceFormat, TextureFormat targetFormat, int width, int height,
                                   const uint8_t* source, uint64_t sourceSize, int targetRowLength, int targetRows,
                                   uint8_t* target);

// Converts imageCount images of width x height from format `from` into `to`,
// decompressing compressed sources. The source holds sourceSize bytes; each
// destination image is height rows of destinationRowBytes. An image the
// decompressor refuses is zeroed and reported; false when any was.
bool ConvertImages(GraphicsFormat from, const uint8_t* source, uint64_t sourceSize, GraphicsFormat to,
                   uint8_t* destination, int destinationRowBytes, int width, int height, int imageCount);
bool ConvertImages(GraphicsFormat from, const uint8_t* source, uint64_t sourceSize, GraphicsFormat to,
                   uint8_t* destination, int width, int height, int imageCount);
