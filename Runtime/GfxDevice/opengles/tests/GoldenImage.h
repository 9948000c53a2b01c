#pragma once

// Compares an image, encoded as PNG, byte for byte with a committed golden
// file. A mismatch writes the new file beside the test binary for review;
// with BRUME_UPDATE_GOLDEN=1 the golden file itself is written.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Modules/ImageConversion/ImageConversion.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Image.h"

inline std::vector<uint8_t> ReadWholeFile(const std::string& path)
{
    std::vector<uint8_t> bytes;
    if (FILE* f = std::fopen(path.c_str(), "rb"))
    {
        uint8_t chunk[4096];
        size_t n;
        while ((n = std::fread(chunk, 1, sizeof(chunk), f)) > 0)
            bytes.insert(bytes.end(), chunk, chunk + n);
        std::fclose(f);
    }
    return bytes;
}

inline bool WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

inline void ExpectMatchesGolden(const ImageReference& image, const char* name)
{
    dynamic_array<uint8_t> encoded(kMemTempAlloc);
    ASSERT_TRUE(ConvertImageToPNGBuffer(image, encoded));
    const std::vector<uint8_t> actual(encoded.begin(), encoded.end());
    const std::string golden = std::string(BRUME_GLES_GOLDEN_DIR) + "/" + name + ".png";
    const char* update = std::getenv("BRUME_UPDATE_GOLDEN");
    if (update != nullptr && std::string(update) == "1")
    {
        ASSERT_TRUE(WriteWholeFile(golden, actual));
        return;
    }
    if (ReadWholeFile(golden) != actual)
    {
        const std::string review = std::string(name) + ".new.png";
        WriteWholeFile(review, actual);
        ADD_FAILURE() << "image differs from " << golden << "; the new one is " << review;
    }
}

// Reads the device's current size x size target and compares it.
inline void ExpectTargetMatchesGolden(GfxDevice& device, int size, const char* name)
{
    std::vector<uint8_t> pixels(size_t(size) * size_t(size) * 4);
    ImageReference image(size, size, size * 4, kTexFormatRGBA32, pixels.data());
    ASSERT_TRUE(device.ReadbackImage(image, 0, 0, size, size, 0, 0));
    ExpectMatchesGolden(image, name);
}
