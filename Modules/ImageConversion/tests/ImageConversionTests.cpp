#include <gtest/gtest.h>

#include <png.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "Modules/ImageConversion/ImageConversion.h"
#include "Runtime/File/VirtualFileSystem.h"
#include "Runtime/Graphics/Image.h"

namespace
{
struct Decoded
{
    int colorType = -1;
    int width = 0, height = 0;
    std::vector<std::vector<uint8_t>> rows;
};

// Reads the encoded bytes back with libpng, top row first.
Decoded Decode(const dynamic_array<uint8_t>& bytes)
{
    Decoded out;
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        return out;
    out.colorType = (image.format & PNG_FORMAT_FLAG_ALPHA) ? 6 : 2;
    image.format = (image.format & PNG_FORMAT_FLAG_ALPHA) ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    const int channels = out.colorType == 6 ? 4 : 3;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
    out.width = int(image.width);
    out.height = int(image.height);
    for (int y = 0; y < out.height; ++y)
        out.rows.emplace_back(pixels.begin() + y * out.width * channels,
                              pixels.begin() + (y + 1) * out.width * channels);
    return out;
}

TEST(PNGEncoding, ColourTypeFollowsAlphaAndRowsAreFlipped)
{
    struct Case
    {
        int32_t format;
        int bytesPerPixel;
        int colorType;
    } cases[] = {{kTexFormatRGBA32, 4, 6}, {kTexFormatRGB24, 3, 2}, {kTexFormatARGB32, 4, 6}};
    for (const Case& c : cases)
    {
        // Three rows of two pixels; row y holds the value 10 * (y + 1) in every byte.
        const int width = 2, height = 3, row = width * c.bytesPerPixel;
        std::vector<uint8_t> pixels(size_t(row * height));
        for (int y = 0; y < height; ++y)
            std::memset(&pixels[size_t(y * row)], 10 * (y + 1), size_t(row));
        ImageReference image(width, height, row, c.format, pixels.data());
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        ASSERT_TRUE(ConvertImageToPNGBuffer(image, bytes)) << c.format;
        const Decoded decoded = Decode(bytes);
        EXPECT_EQ(decoded.colorType, c.colorType);
        ASSERT_EQ(decoded.height, 3);
        EXPECT_EQ(decoded.width, 2);
        // The first file row is the last image row.
        EXPECT_EQ(decoded.rows[0][0], 30);
        EXPECT_EQ(decoded.rows[2][0], 10);
    }
}

TEST(PNGEncoding, FilesHoldTheEncodedBytesAndEmptyImagesAreNotWritten)
{
    VirtualFileSystem::Create();
    uint8_t pixels[4] = {1, 2, 3, 4};
    ImageReference one(1, 1, 4, kTexFormatRGBA32, pixels);
    const char* written = "png-encoding-one.png";
    ASSERT_TRUE(WriteImageToPNGFile(one, written));
    dynamic_array<uint8_t> expected(kMemTempAlloc);
    ASSERT_TRUE(ConvertImageToPNGBuffer(one, expected));
    FILE* f = std::fopen(written, "rb");
    ASSERT_NE(f, nullptr);
    std::vector<uint8_t> file(expected.size() + 1);
    EXPECT_EQ(std::fread(file.data(), 1, file.size(), f), expected.size());
    std::fclose(f);
    EXPECT_EQ(std::memcmp(file.data(), expected.data(), expected.size()), 0);
    std::remove(written);

    ImageReference empty;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    EXPECT_FALSE(ConvertImageToPNGBuffer(empty, bytes));
    EXPECT_TRUE(bytes.empty());
    const char* path = "png-encoding-empty.png";
    std::remove(path);
    EXPECT_FALSE(WriteImageToPNGFile(empty, path));
    EXPECT_EQ(std::fopen(path, "rb"), nullptr);
    VirtualFileSystem::Destroy();
}
} // namespace
