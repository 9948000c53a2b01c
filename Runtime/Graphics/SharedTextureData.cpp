#include "Runtime/Graphics/SharedTextureData.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Graphics/ImageOperations.h"

bool IsCompressedTextureFormat(int32_t format)
{
    return (format >= 10 && format <= 12) || (format >= 24 && format <= 34) || (format >= 41 && format <= 59) ||
           format == 64 || format == 65;
}

SharedTextureData::SharedTextureData(MemLabelId label) : m_Label(label), m_Data(label)
{
}

SharedTextureData::SharedTextureData(MemLabelId label, int width, int height, int32_t format, uint64_t imageSize,
                                     int imageCount, int mipCount, bool fill, bool allocate)
    : m_Label(label), m_Data(label), m_Width(width), m_Height(height), m_Format(format), m_ImageSize(imageSize),
      m_ImageCount(imageCount), m_MipCount(mipCount)
{
    if (!allocate)
        return;
    const uint64_t extra = IsCompressedTextureFormat(format) ? 0 : uint64_t(GetBytesPerPixel(format));
    m_Data.resize_uninitialized(size_t(imageSize * uint64_t(std::max(imageCount, 0)) + extra));
    if (fill && !m_Data.empty())
        std::memset(m_Data.data(), 0xCD, m_Data.size());
}

void SharedTextureData::Release()
{
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
    {
        const MemLabelId label = m_Label;
        BRUME_DELETE(this, label);
    }
}

SharedTextureData* SharedTextureData::Clone() const
{
    SharedTextureData* copy = BRUME_NEW(SharedTextureData, m_Label)(m_Label, m_Width, m_Height, m_Format, m_ImageSize,
                                                                    m_ImageCount, m_MipCount, false, false);
    if (!m_Data.empty())
        copy->m_Data.assign(m_Data.begin(), m_Data.end());
    return copy;
}

bool SharedTextureData::HasSameLayout(const SharedTextureData& other) const
{
    return m_Width == other.m_Width && m_Height == other.m_Height && m_Format == other.m_Format &&
           m_ImageSize == other.m_ImageSize && m_ImageCount == other.m_ImageCount && m_MipCount == other.m_MipCount;
}

bool GetImageFromArray(BitmapRef& out, uint8_t* data, uint64_t dataSize, uint64_t imageSize, int width, int height,
                       int32_t format, int imageCount, int mipCount, int imageIndex, int mipLevel)
{
    out = BitmapRef();
    if (data == nullptr || dataSize == 0 || IsCompressedTextureFormat(format) || imageIndex < 0 ||
        imageIndex >= imageCount || mipLevel < 0 || mipLevel >= mipCount || mipLevel > 31)
        return false;
    const int w = std::max(1, width >> mipLevel), h = std::max(1, height >> mipLevel);
    const uint64_t offset = uint64_t(imageIndex) * imageSize + CalculateImageMipMapSize(width, height, format, mipLevel);
    const uint64_t bytes = CalculateImageSize(w, h, format);
    if (offset > dataSize || bytes > dataSize - offset)
        return false;
    out.Init(w, h, w * GetBytesPerPixel(format), format, data + offset);
    return out.pixels != nullptr;
}

bool SharedTextureData::GetImage(BitmapRef& out, int imageIndex, int mipLevel) const
{
    return GetImageFromArray(out, const_cast<uint8_t*>(m_Data.data()), m_Data.size(), m_ImageSize, m_Width, m_Height,
                             m_Format, m_ImageCount, m_MipCount, imageIndex, mipLevel);
}

BitmapRef SharedTextureData::GetImage(int imageIndex, int mipLevel) const
{
    BitmapRef out;
    GetImage(out, imageIndex, mipLevel);
    return out;
}
