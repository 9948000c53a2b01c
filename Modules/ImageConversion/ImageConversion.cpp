#include "Modules/ImageConversion/ImageConversion.h"

#include <png.h>

#include <csetjmp>
#include <cstring>

#include "Runtime/File/FileUtilities.h"
#include "Runtime/GfxDevice/Blitter.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/Image.h"

namespace
{
void AppendBytes(png_structp png, png_bytep data, png_size_t length)
{
    auto* buffer = static_cast<dynamic_array<uint8_t>*>(png_get_io_ptr(png));
    const size_t at = buffer->size();
    buffer->resize_uninitialized(at + length);
    std::memcpy(buffer->data() + at, data, length);
}

void FlushNothing(png_structp)
{
}

// Runs the encoder; a libpng error comes back through the jump and answers false.
bool Encode(const BitmapRef& image, bool alpha, dynamic_array<uint8_t>& buffer)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr)
        return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr || setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
        return false;
    }
    png_set_write_fn(png, &buffer, &AppendBytes, &FlushNothing);
    png_set_compression_level(png, 1);
    png_set_IHDR(png, info, png_uint_32(image.width), png_uint_32(image.height), 8,
                 alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = image.height - 1; y >= 0; --y)
        png_write_row(png, image.Row(y));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}
} // namespace

bool ConvertImageToPNGBuffer(const ImageReference& image, dynamic_array<uint8_t>& buffer)
{
    if (image.pixels == nullptr || image.width <= 0 || image.height <= 0)
        return false;
    const GraphicsFormat format = GetGraphicsFormatForTextureFormat(image.format, false);
    const bool alpha = format != kFormatNone && GetAlphaComponentCount(format) != 0;
    const int32_t target = alpha ? kTexFormatRGBA32 : kTexFormatRGB24;
    BitmapRef source = image;
    dynamic_array<uint8_t> converted(kMemTempAlloc);
    if (image.format != target)
    {
        const int rowBytes = image.width * GetBytesPerPixel(target);
        converted.resize_uninitialized(size_t(rowBytes) * size_t(image.height));
        BitmapRef destination;
        destination.Init(image.width, image.height, rowBytes, target, converted.data());
        BlitImage(image, destination, kBlitCopy);
        source = destination;
    }
    buffer.clear();
    buffer.reserve(4096);
    if (!Encode(source, alpha, buffer))
        buffer.clear();
    return !buffer.empty();
}

bool WriteImageToPNGFile(const ImageReference& image, const char* path)
{
    dynamic_array<uint8_t> buffer(kMemTempAlloc);
    if (!ConvertImageToPNGBuffer(image, buffer))
        return false;
    return WriteBytesToFile(buffer.data(), buffer.size(), path);
}
