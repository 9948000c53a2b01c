#pragma once
// Texture2D: two-dimensional images (and the base of cube maps). The CPU
// copy of all images and mip levels is a shared, copy-on-write store; the
// device texture is made and refilled from it.
#include <cstdint>

#include "Runtime/Graphics/Texture.h"

class Texture2D : public Texture
{
public:
    // Creation flags.
    enum : uint32_t
    {
        kMipChain = 1,
        kDontInitializePixels = 4,
        kKeepDeviceTextures = 8,
        kExternalTexture = 16,
        kUploadFlag8 = 32,
        kCrunched = 64,
    };
    static constexpr int kMaxSize = 16384;

    explicit Texture2D(MemLabelId label, ObjectCreationMode mode);
    ~Texture2D() override;

    void PrepareForDestroy() override;
    void AfterLoad(AfterLoadMode mode) override;
    void ResetToDefaults() override;
    size_t GetExtraMemoryBytes() const override { return 256; }

    void ApplySettings() override;
    TextureID GetFullSizeTextureID() const override;
    int GetGPUWidth() const override { return m_GPUWidth; }
    int GetGPUHeight() const override { return m_GPUHeight; }
    bool SupportsNPOTSize() const override;
    bool IsReloadable() const override;
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    int GetImageCount() const override { return m_ImageCount; }
    int GetDimension() const override { return m_TextureDimension; }
    bool IsReadable() const override { return m_IsReadable; }
    void UnloadFromGfxDevice(bool force) override;
    void UploadToGfxDevice() override;
    bool ExtractImage(BitmapRef& destination, int blitMode, int fitLevel, int imageIndex) const override;

    // A mip count of -1 is derived (a full chain with kMipChain, else 1).
    bool InitTexture(int width, int height, int32_t format, uint32_t flags, int imageCount, int mipCount,
                     intptr_t nativeTexture, int dimension);
    virtual void UploadTexture();
    void RebuildMipMap();
    void Apply(bool updateMipmaps, bool makeNoLongerReadable);
    bool GetWritableImage(BitmapRef& out, int imageIndex, int mipLevel);
    void UnshareTextureData();
    bool SetSharedTextureData(SharedTextureData* data);
    const SharedTextureData* GetTextureData() const { return m_TextureData; }

    int32_t GetTextureFormat() const { return m_TextureFormat; }
    bool IsTextureUploaded() const { return m_TextureUploaded; }
    uint32_t GetCreationFlags() const { return m_CreationFlags; }

    // Device size of one side: whole blocks and, where the device needs
    // it, a power of two.
    static int GetGPUTextureSize(int size, bool mipmapped, int32_t format);

    DECLARE_OBJECT_SERIALIZE()
    BRUME_DECLARE_OBJECT_CLASS

protected:
    // The format that counts when a format is needed: the store's, else
    // m_TextureFormat with -1 read as 5.
    int32_t GetEffectiveFormat() const;
    void ReleaseTextureData();
    void DeleteGPUTextures();
    // Checks a read layout; false (logged) when it cannot be trusted.
    bool ValidateLayout(int width, int height, int32_t format, int mipCount, uint64_t imageSize, int imageCount,
                        int dimension) const;
    void RefuseLayout(const char* why) const;
    virtual int GetMaxSize() const { return kMaxSize; }
    virtual int GetExpectedImageCount() const { return 1; }
    virtual int GetExpectedDimension() const { return 2; }

    int32_t m_TextureDimension = 0;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_TextureFormat = -1;
    uint64_t m_CompleteImageSize = 0;
    int32_t m_ImageCount = 0;
    int32_t m_GPUWidth = 0, m_GPUHeight = 0;
    uint32_t m_CreationFlags = 0;
    bool m_IsPowerOfTwo = true;
    bool m_TextureUploaded = false;
    bool m_UnscaledTextureUploaded = false;
    bool m_IsReadable = true;
    bool m_StreamingMipmaps = false;
    int32_t m_StreamingMipmapsPriority = 0;
    bool m_ReadableDiscarded = false;
    TextureID m_UnscaledTextureID;
};

// Validity and kind of stored texture format numbers.
bool IsValidTextureFormat(int32_t format);
bool IsCrunchedTextureFormat(int32_t format);
