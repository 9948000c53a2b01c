#pragma once
// Texture3D (a volume of width x height x depth texels), Texture2DArray
// (depth slices sampled with a slice index) and CubemapArray (depth cubes of
// six square faces). Each keeps its pixels in one plain buffer it owns
// alone: no sharing, no conversion at upload.
#include <cstdint>

#include "Runtime/Graphics/Texture.h"

class VolumeTextureBase : public Texture
{
public:
    explicit VolumeTextureBase(MemLabelId label, ObjectCreationMode mode);
    ~VolumeTextureBase() override;

    void PrepareForDestroy() override;
    void AfterLoad(AfterLoadMode mode) override;
    void ResetToDefaults() override;
    size_t GetExtraMemoryBytes() const override { return size_t(m_DataSize); }
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    int GetImageCount() const override { return m_Depth; }
    bool IsReadable() const override { return m_IsReadable; }
    void UnloadFromGfxDevice(bool force) override;
    void UploadToGfxDevice() override;
    bool ExtractImage(BitmapRef& destination, int blitMode, int fitLevel, int imageIndex) const override;

    int GetDepth() const { return m_Depth; }
    int32_t GetTextureFormat() const { return m_Format; }
    const uint8_t* GetData() const { return m_Data; }
    uint8_t* GetData() { return m_Data; }
    uint64_t GetDataSize() const { return m_DataSize; }
    bool IsUploaded() const { return m_TextureUploaded; }
    // Makes the texture no longer readable after the next upload.
    void DiscardReadable()
    {
        m_IsReadable = false;
        m_ReadableDiscarded = true;
    }

protected:
    virtual void UploadTexture() = 0;
    void FreeData();
    void DeleteGPUTexture();
    void FinishUpload();
    void RefuseLayout(const char* why) const;
    // Buffer of `size` bytes filled with `fill`; false when it cannot be had.
    bool Allocate(uint64_t size, uint8_t fill, uint8_t*& out) const;
    void SetTexelSizes();
    // The checks and the new 0xFF-filled buffer of an array of `count`
    // items of `imagesPerItem` images each.
    struct ArrayRequest
    {
        const char* name;
        bool supported;
        int maxSize;
        const char* countWord;
        int maxCount;
        int shownMaxCount;
        int imagesPerItem;
    };
    bool InitArray(const ArrayRequest& request, int width, int height, int count, int32_t format, bool mipChain,
                   uint64_t& imageSize);
    // The stored bytes after the fields: read into a new buffer only when
    // `why` is null and the count is the layout's `expected` size (or 0 with
    // the bytes in the resource file). Answers the reason the layout is
    // refused, already logged, or null.
    template<class TransferFunction>
    const char* TransferImageData(TransferFunction& transfer, const char* why, bool empty, uint64_t expected);
    // The fields a read ends with, and the size of one slice or face.
    struct StoredLayout
    {
        int32_t width, height, depth, format, mipCount;
        uint64_t imageSize;
    };
    // Transfers the image data; a read then takes `layout`, or an empty
    // texture when the data was refused. Answers the image size kept.
    template<class TransferFunction>
    uint64_t TransferImageDataAndLayout(TransferFunction& transfer, const char* why, bool empty, uint64_t expected,
                                        const StoredLayout& layout);

    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_Depth = 0;
    int32_t m_Format = 5;
    uint8_t* m_Data = nullptr;
    uint64_t m_DataSize = 0;
    bool m_TextureUploaded = false;
    bool m_IsReadable = true;
    bool m_ReadableDiscarded = false;
};

class Texture3D : public VolumeTextureBase
{
public:
    explicit Texture3D(MemLabelId label, ObjectCreationMode mode);
    ~Texture3D() override;

    int GetDimension() const override { return 3; }
    bool InitTexture(int width, int height, int depth, int32_t format, bool mipChain);
    // Rebuilds the mips when asked, then uploads.
    void Apply(bool updateMipmaps);
    void RebuildMipMap();
    // Bytes of the levels of a volume, in 64 bits.
    static uint64_t ComputeDataSize(int width, int height, int depth, int32_t format, int mipCount);

    DECLARE_OBJECT_SERIALIZE()
    BRUME_DECLARE_OBJECT_CLASS

protected:
    void UploadTexture() override;
};

class Texture2DArray : public VolumeTextureBase
{
public:
    explicit Texture2DArray(MemLabelId label, ObjectCreationMode mode);
    ~Texture2DArray() override;

    int GetDimension() const override { return 5; }
    bool InitTexture(int width, int height, int depth, int32_t format, bool mipChain);
    void Apply(bool updateMipmaps);
    void RebuildMipMap();
    uint64_t GetSliceSize() const { return m_SliceSize; }

    DECLARE_OBJECT_SERIALIZE()
    BRUME_DECLARE_OBJECT_CLASS

protected:
    void UploadTexture() override;

private:
    uint64_t m_SliceSize = 0;
};

class CubemapArray : public VolumeTextureBase
{
public:
    explicit CubemapArray(MemLabelId label, ObjectCreationMode mode);
    ~CubemapArray() override;

    int GetDimension() const override { return 6; }
    int GetImageCount() const override { return m_Depth * 6; }
    int GetDataHeight() const override { return m_Width; }
    // Faces are width x width; the height is only range-checked.
    bool InitTexture(int width, int height, int cubemapCount, int32_t format, bool mipChain);
    void Apply(bool updateMipmaps);
    void RebuildMipMaps();
    int GetCubemapCount() const { return m_Depth; }
    uint64_t GetFaceDataSize() const { return m_FaceDataSize; }

    DECLARE_OBJECT_SERIALIZE()
    BRUME_DECLARE_OBJECT_CLASS

protected:
    void UploadTexture() override;

private:
    uint64_t m_FaceDataSize = 0;
};
