// Any bytes as compressed texture data: the first bytes pick the formats and
// the size, the rest are the blocks. Every decoder must refuse short data
// and never write outside the destination it is given (guard bytes stay).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/TextureDecompression.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 6)
        return 0;
    const int32_t sourceFormat = data[0] % 70;
    const int32_t targetFormat = data[1] % 70;
    const int width = 1 + data[2] % 48, height = 1 + data[3] % 48;
    const int rowLength = 1 + data[4] % 64, rows = 1 + data[5] % 64;
    const uint8_t* blocks = data + 6;
    const size_t blockBytes = size - 6;

    constexpr size_t kGuard = 64;
    const int texel = GetDecompressedTexelBytes(sourceFormat, targetFormat);
    const size_t target = size_t(rowLength) * size_t(rows) * size_t(texel == 0 ? 4 : texel);
    std::vector<uint8_t> out(target + kGuard, 0x5A);
    DecompressNativeTextureFormat(sourceFormat, targetFormat, width, height, blocks, blockBytes, rowLength, rows,
                                  out.data());
    for (size_t i = target; i < out.size(); ++i)
        if (out[i] != 0x5A)
            std::abort();

    // The same bytes as graphics-format images converted on upload.
    const GraphicsFormat from = GraphicsFormat(1 + data[0] % (kFormatCount - 1));
    const GraphicsFormat to = GraphicsFormat(1 + data[1] % (kFormatCount - 1));
    const int images = 1 + data[5] % 3;
    const int rowBytes = GetRowSize(width, to);
    if (rowBytes > 0)
    {
        const size_t converted = size_t(rowBytes) * size_t(height) * size_t(images);
        std::vector<uint8_t> image(converted + kGuard, 0x5A);
        ConvertImages(from, blocks, blockBytes, to, image.data(), rowBytes, width, height, images);
        for (size_t i = converted; i < image.size(); ++i)
            if (image[i] != 0x5A)
                std::abort();
    }
    return 0;
}
