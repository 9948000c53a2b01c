#include "Runtime/GfxDevice/opengles/SparseTextureGLES.h"

#include <algorithm>
#include <map>

#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/TextureGLES.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
struct SparseEntry
{
    TextureID texture;
    int width, height;
    int tileWidth, tileHeight;
    int sparseLevels;
    uint32_t format;
};

std::map<uint32_t, SparseEntry>& Registry()
{
    static std::map<uint32_t, SparseEntry> registry;
    return registry;
}
} // namespace

SparseTileSizeGLES CreateSparseTextureGLES(TextureID texture, int width, int height, uint32_t format, int mipCount)
{
    Registry().erase(texture.m_ID);
    TextureGLES* record = GetOrCreateTextureGLES(GL_TEXTURE_2D, texture);
    if (record == nullptr)
        return {1, 1};
    record->format = format;
    record->width = uint32_t(width);
    record->height = uint32_t(height);
    record->depth = 1;
    record->mipCount = uint32_t(mipCount);
    GfxDeviceGLES& device = GfxDeviceGLES::Current();
    device.SetTexture(record->name, record->target, 0, 0xFFFFFFFFu);
    int tileWidth = 1, tileHeight = 1, sparseLevels = 0;
    if (!device.Api().TextureStorageSparse(GL_TEXTURE_2D, format, mipCount, width, height, tileWidth, tileHeight,
                                           sparseLevels))
        return {1, 1};
    Registry()[texture.m_ID] = {texture, width, height, tileWidth, tileHeight, sparseLevels, format};
    return {tileWidth, tileHeight};
}

bool DestroySparseTextureGLES(TextureID texture)
{
    return Registry().erase(texture.m_ID) != 0;
}

void UpdateSparseTextureTileGLES(TextureID texture, int tileX, int tileY, int mip, const void* data,
                                 uint64_t dataSize)
{
    auto found = Registry().find(texture.m_ID);
    const TextureGLES* record = GetTextureGLES(texture);
    if (found == Registry().end() || record == nullptr)
        return;
    const SparseEntry& entry = found->second;
    if (mip < 0 || mip >= int(record->mipCount) || tileX < 0 || tileY < 0)
        return;
    const int tileTexelsWide = std::min(entry.tileWidth, std::max(entry.width >> mip, 1));
    const int tileTexelsHigh = std::min(entry.tileHeight, std::max(entry.height >> mip, 1));
    if (data != nullptr && dataSize < ComputeImageSize(tileTexelsWide, tileTexelsHigh, entry.format))
    {
        LOG_ERROR("Sparse texture tile data of %llu bytes is smaller than the tile", (unsigned long long)dataSize);
        return;
    }
    GfxDeviceGLES& device = GfxDeviceGLES::Current();
    GLDispatch& api = device.Api();
    device.SetTexture(record->name, record->target, 0, 0xFFFFFFFFu);
    const int x = tileX * entry.tileWidth;
    const int y = tileY * entry.tileHeight;
    if (mip < entry.sparseLevels && api.glTexPageCommitment != nullptr)
        api.glTexPageCommitment(GL_TEXTURE_2D, mip, x, y, 0, entry.tileWidth, entry.tileHeight, 1,
                                data != nullptr ? GL_TRUE : GL_FALSE);
    if (data == nullptr)
        return;
    const int mipWidth = std::max(entry.width >> mip, 1);
    const int mipHeight = std::max(entry.height >> mip, 1);
    api.UploadTextureSubData(record->name, GL_TEXTURE_2D, entry.format, mip, x, y, 0,
                             std::min(entry.tileWidth, mipWidth), std::min(entry.tileHeight, mipHeight), 1, 0, data);
}
