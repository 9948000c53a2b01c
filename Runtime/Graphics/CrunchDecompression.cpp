#include "Runtime/Graphics/CrunchDecompression.h"

#include <algorithm>
#include <cstdint>

#include "Runtime/Graphics/ImageOperations.h"
#include "Runtime/Logging/LogAssert.h"
#include "platform/crunch/Crunch.h"

namespace
{
int OutputFormat(int32_t crunchFormat, int32_t callerFormat)
{
    switch (crunchFormat)
    {
    case 0: return 10;
    case 1: return 11;
    case 2: return 12;
    case 10: return 34;
    case 12: return 47;
    default: return callerFormat;
    }
}

uint32_t BlockBytes(int32_t crunchFormat)
{
    static const uint32_t kBitsPerTexel[13] = {4, 8, 8, 8, 8, 8, 8, 8, 8, 4, 4, 4, 8};
    return crunchFormat >= 0 && crunchFormat <= 12 ? 2 * kBitsPerTexel[crunchFormat] : 0;
}
} // namespace

bool DecompressCrunch(const uint8_t* data, uint64_t size, int32_t& format, int mipCount, int width, int height,
                      int faceCount, int firstMip, dynamic_array<uint8_t>& out)
{
    out.clear();
    if (data == nullptr || size > UINT32_MAX || width <= 0 || height <= 0 || faceCount <= 0 || faceCount > 6 ||
        mipCount < 1 || mipCount > CalculateMipMapCount(width, height) || firstMip < 0 || firstMip >= mipCount)
    {
        LOG_ERROR("Crunch texture data of %dx%d with %d mips from mip %d does not describe its levels", width, height,
                  mipCount, firstMip);
        return false;
    }
    const CrunchDecoder& decoder = GetCrunchDecoder();
    void* context = decoder.beginUnpack(data, uint32_t(size));
    CrunchTextureInfo info;
    if (context == nullptr || !decoder.getTextureInfo(context, info))
    {
        if (context != nullptr)
            decoder.endUnpack(context);
        LOG_ERROR("Failed getting crunch texture info.");
        return false;
    }
    if (info.userdata0 != 1)
    {
        decoder.endUnpack(context);
        LOG_ERROR("The texture could not be loaded because it has been encoded with an older version of Crunch. This "
                  "can happen when loading AssetBundles containing Crunch-compressed textures built with Brume "
                  "version prior to 2017.3");
        return false;
    }
    const int32_t outputFormat = OutputFormat(info.format, format);
    int w = std::max(width >> firstMip, 1), h = std::max(height >> firstMip, 1);
    const uint64_t faceSize = CalculateMipMapChainSize(w, h, outputFormat);
    out.resize_initialized(size_t(faceSize * uint64_t(faceCount)), 0);
    const uint32_t blockBytes = BlockBytes(info.format);
    uint64_t written = 0;
    for (int level = firstMip; level < mipCount; ++level)
    {
        const uint64_t levelSize = CalculateImageSize(w, h, outputFormat);
        // A level past the face's room would be written into the next face.
        bool ok = written + levelSize <= faceSize;
        void* faces[6];
        for (int f = 0; f < faceCount && ok; ++f)
            faces[f] = out.data() + uint64_t(f) * faceSize + written;
        ok = ok && decoder.unpackLevel(context, faces, uint32_t(faceCount), uint32_t(faceSize - written),
                                       uint32_t((w + 3) / 4) * blockBytes, uint32_t(level));
        if (!ok)
        {
            decoder.endUnpack(context);
            out.clear();
            LOG_ERROR("Failed unpacking crunch mip level.");
            return false;
        }
        written += levelSize;
        w = std::max(w / 2, 1);
        h = std::max(h / 2, 1);
    }
    if (!decoder.endUnpack(context))
    {
        out.clear();
        LOG_ERROR("Failed crunch end.");
        return false;
    }
    format = outputFormat;
    return true;
}
