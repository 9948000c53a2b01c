#pragma once
// The reference-counted CPU pixels of a texture: every image, each a full mip
// chain, one after another in one block. References may be taken and dropped
// on any thread; the pixels are written only before the store is shared.
#include <atomic>
#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Graphics/TextureFormat.h"

class SharedTextureData
{
public:
    explicit SharedTextureData(MemLabelId label);
    // With allocate: imageCount x imageSize bytes, plus one pixel for
    // uncompressed formats; with fill as well, every byte 0xCD.
    SharedTextureData(MemLabelId label, int width, int height, int32_t format, uint64_t imageSize, int imageCount,
                      int mipCount, bool fill, bool allocate);
    SharedTextureData(const SharedTextureData&) = delete;
    SharedTextureData& operator=(const SharedTextureData&) = delete;

    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // The last release frees the store.
    void Release();
    int GetRefCount() const { return m_RefCount.load(std::memory_order_acquire); }
    // A private copy (count 1) of the layout and bytes.
    SharedTextureData* Clone() const;

    bool HasSameLayout(const SharedTextureData& other) const;
    // The image at that index and mip level; false for an empty store, a
    // compressed format, or an index or level outside the store.
    bool GetImage(BitmapRef& out, int imageIndex, int mipLevel) const;
    BitmapRef GetImage(int imageIndex, int mipLevel) const;

    MemLabelId GetMemoryLabel() const { return m_Label; }
    uint8_t* GetData() { return m_Data.data(); }
    const uint8_t* GetData() const { return m_Data.data(); }
    uint64_t GetDataSize() const { return m_Data.size(); }
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    int32_t GetFormat() const { return m_Format; }
    uint64_t GetImageSize() const { return m_ImageSize; }
    int GetImageCount() const { return m_ImageCount; }
    int GetMipCount() const { return m_MipCount; }

    // Only Release destroys a store.
    ~SharedTextureData() = default;

private:

    MemLabelId m_Label;
    std::atomic<int32_t> m_RefCount{1};
    dynamic_array<uint8_t> m_Data;
    int32_t m_Width = 0, m_Height = 0;
    int32_t m_Format = 0;
    uint64_t m_ImageSize = 0;
    int32_t m_ImageCount = 0;
    int32_t m_MipCount = 0;
};

// The same lookup over a plain image array.
bool GetImageFromArray(BitmapRef& out, uint8_t* data, uint64_t dataSize, uint64_t imageSize, int width, int height,
                       int32_t format, int imageCount, int mipCount, int imageIndex, int mipLevel);
// Formats whose pixels are blocks, not addressable texels.
bool IsCompressedTextureFormat(int32_t format);
