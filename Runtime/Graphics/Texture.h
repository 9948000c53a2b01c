#pragma once
// Texture: the abstract base of every texture class. It owns the GPU texture
// identifier, the sampling settings (the only path by which they reach the
// device), colour space, lightmap format, texel size, mip count and the
// reference to image data left in a resource file; and three pieces of
// class-wide state: the texture id map, the master texture limit and the
// anisotropic filtering mode.
#include <cstdint>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Containers/ContainersFwd.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/GLTextureSettings.h"
#include "serialize/StreamingInfo.h"

class GfxDevice;
class SharedTextureData;
struct BitmapRef;

// One 2D image handed to the device (Texture::UploadImage2D).
struct UploadImage2DRequest
{
    TextureID texture;
    const uint8_t* data = nullptr;
    uint64_t dataSize = 0;
    int width = 0, height = 0;
    int mipCount = 1;
    int32_t format = 0;            // TextureFormat
    uint32_t uploadFlags = 0;
    int passThrough = 0;
    int colorSpace = 0;            // 0 linear, 1 sRGB
    int mipsToSkip = 0;
    GfxDevice* device = nullptr;
};

// Identifiers from the underlying device (the allocator itself without one).
TextureID NewTextureID();
void ReleaseTextureID(TextureID id);
// Every live texture, in id order when asked.
void LiveTextures(dynamic_array<Object*>& out, bool sortById);

class Texture : public NamedObject
{
public:
    explicit Texture(MemLabelId label, ObjectCreationMode mode);
    ~Texture() override;

    void PrepareForDestroy() override;
    void CheckConsistency() override { m_TextureSettings.CheckConsistency(); }
    void ResetToDefaults() override;
    void SetName(const char* name) override;
    bool ExcludedFromReferenceWalk() const override { return true; }

    virtual void ApplySettings();
    virtual TextureID GetFullSizeTextureID() const { return m_TextureID; }
    virtual int GetGPUWidth() const { return GetDataWidth(); }
    virtual int GetGPUHeight() const { return GetDataHeight(); }
    virtual float GetTexelSizeX() const { return m_TexelSizeX; }
    virtual float GetTexelSizeY() const { return m_TexelSizeY; }
    virtual bool HasMipMap() const { return m_MipCount > 1; }
    virtual int GetMipmapCount() const { return m_MipCount; }
    virtual int GetShadowSamplingMode() const { return 2; }
    virtual bool HasDepthFormat() const { return false; }
    virtual bool SupportsNPOTSize() const { return false; }
    virtual bool IsReloadable() const { return true; }
    virtual bool IsMemoryless() const { return false; }
    virtual bool IsMultisampleBound() const { return false; }
    virtual bool IsRandomWriteEnabled() const { return false; }
    virtual int GetDataWidth() const = 0;
    virtual int GetDataHeight() const = 0;
    virtual int GetImageCount() const { return 1; }
    // 2 for 2D, 3 volume, 4 cube, 5 2D array, 6 cube array.
    virtual int GetDimension() const = 0;
    virtual int GetVRUsage() const { return 0; }
    virtual bool FinishAsyncUpload();
    virtual bool IsReadable() const { return true; }
    virtual void UnloadFromGfxDevice(bool force) = 0;
    virtual void UploadToGfxDevice() = 0;
    virtual bool ExtractImage(BitmapRef& destination, int blitMode, int fitLevel, int imageIndex) const = 0;

    // Each compares first and sends nothing when the value is unchanged.
    void SetFilterMode(int mode);
    void SetWrapMode(int mode);
    void SetAnisoLevel(int level);
    void SetMipMapBias(float bias);
    void SetLightmapFormat(int format);
    void SetColorSpace(int colorSpace);
    void SetStoredColorSpace(int colorSpace) { m_ColorSpace = colorSpace; }

    TextureID GetTextureID() const { return m_TextureID; }
    const GLTextureSettings& GetSettings() const { return m_TextureSettings; }
    GLTextureSettings& GetSettings() { return m_TextureSettings; }
    int GetLightmapFormat() const { return m_LightmapFormat; }
    int GetColorSpace() const { return m_ColorSpace; }
    const StreamingInfo& GetStreamData() const { return m_StreamData; }
    int GetContentUpdateCount() const { return m_ContentUpdateCount; }
    // The colour space uploads and samplers use: m_ColorSpace in a linear
    // project, else 0.
    int GetActiveColorSpace() const;

    // Uploads one 2D image (crunched data is decoded first; top levels are
    // left out as asked).
    static bool UploadImage2D(const UploadImage2DRequest& request);

    static Texture* FindTextureByID(TextureID id);
    // Keeps an existing entry.
    static void InsertIntoIDMap(TextureID id, Texture* texture);
    static void RemoveFromIDMap(TextureID id);
    static void SetMasterTextureLimit(int limit, bool reload);
    static int GetMasterTextureLimit();
    static void SetAnisotropicFilteringMode(int mode, bool force);
    static int GetAnisotropicFilteringMode();
    static void ReloadAll(bool unload, bool upload, bool force);

    // Name, m_ForcedFallbackFormat, m_DownscaleFallback, align.
    DECLARE_OBJECT_SERIALIZE()
    BRUME_DECLARE_OBJECT_CLASS

    // Read by the shader property sheet when it binds a texture.
    TextureID m_TextureID;
    int32_t m_LightmapFormat = 0;
    int32_t m_ColorSpace = 0;
    float m_TexelSizeX = 1.0f, m_TexelSizeY = 1.0f;

protected:
    GLTextureSettings m_TextureSettings;
    SharedTextureData* m_TextureData = nullptr;
    int32_t m_ForcedFallbackFormat = 4;
    bool m_DownscaleFallback = false;
    int32_t m_MipCount = 1;
    StreamingInfo m_StreamData;
    int32_t m_ContentUpdateCount = 0;
};
