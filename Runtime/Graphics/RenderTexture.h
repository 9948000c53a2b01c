#pragma once
// RenderTexture: a texture the GPU renders into. It keeps a description of
// the surfaces it wants, makes the device's colour, resolve and depth surfaces
// from it on demand and refuses changes to it while they exist. The class
// also answers which render texture is the active target (surface map),
// switches targets with the resolve of the one being left, and keeps the list
// of live render textures that a lost device releases.
#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/Texture.h"

class GfxDevice;
struct GraphicsCaps;
struct RenderBufferEntry;

enum RenderTextureFlags : uint32_t
{
    kRTMipMap = 0x0001,
    kRTAutoGenerateMips = 0x0002,
    kRTSRGB = 0x0004,
    kRTEyeTexture = 0x0008,
    kRTRandomWrite = 0x0010,
    kRTCreatedFromScript = 0x0020,
    kRTDepthSurfaceOption = 0x0040,
    kRTAllowVerticalFlip = 0x0080,
    kRTNoResolvedColorSurface = 0x0100,
    kRTMSAADepthTexture = 0x0200,
    kRTDynamicallyScalable = 0x0400,
    kRTBindMS = 0x0800,
    kRTSampleDepth = 0x1000,
};

enum RenderTextureMemoryless : uint32_t
{
    kRTMemorylessColor = 1,
    kRTMemorylessDepth = 2,
    kRTMemorylessMSAA = 4,
};

// Laid out like the scripting value type of the same name (11 int32 fields,
// compared and hashed as raw bytes by the temporary pool).
struct RenderTextureDescriptor
{
    int32_t width = 256;
    int32_t height = 256;
    int32_t antiAliasing = 1;
    int32_t volumeDepth = 1;
    int32_t colorFormat = 0;
    int32_t depthFormat = 2;
    int32_t dimension = 2;
    int32_t shadowSamplingMode = 2;
    int32_t vrUsage = 0;
    uint32_t flags = kRTAutoGenerateMips | kRTAllowVerticalFlip;
    uint32_t memoryless = 0;
};
static_assert(sizeof(RenderTextureDescriptor) == 44, "the pool hashes the descriptor's bytes");

class RenderTexture : public Texture
{
public:
    explicit RenderTexture(MemLabelId label, ObjectCreationMode mode);
    ~RenderTexture() override;

    void PrepareForDestroy() override;
    void AfterLoad(AfterLoadMode mode) override;
    size_t GetExtraMemoryBytes() const override;

    void ApplySettings() override;
    int GetShadowSamplingMode() const override { return m_Desc.shadowSamplingMode; }
    bool HasDepthFormat() const override { return IsDepthColorFormat(m_Desc.colorFormat); }
    bool IsMemoryless() const override;
    bool IsMultisampleBound() const override { return (m_Desc.flags & kRTBindMS) != 0; }
    bool IsRandomWriteEnabled() const override { return (m_Desc.flags & kRTRandomWrite) != 0; }
    int GetDataWidth() const override { return m_Desc.width; }
    int GetDataHeight() const override { return m_Desc.height; }
    int GetImageCount() const override;
    int GetDimension() const override { return m_Desc.dimension; }
    int GetVRUsage() const override { return m_Desc.vrUsage; }
    void UnloadFromGfxDevice(bool) override {}
    void UploadToGfxDevice() override {}
    bool ExtractImage(BitmapRef&, int, int, int) const override { return false; }
    virtual bool IsDepthBindableMS() const { return m_DepthIsBindableMS; }

    // Creates the surfaces when missing; true when created afterwards.
    // `adoptColor`/`adoptDepth` are surfaces the XR device provides.
    bool CreateGPUResources(RenderSurfaceHandle adoptColor = nullptr, RenderSurfaceHandle adoptDepth = nullptr,
                            bool skipValidation = false);
    void Release();
    bool IsCreated() const { return m_ColorSurface != nullptr || m_DepthSurface != nullptr; }

    // Null makes the back buffer the active target.
    static void MakeActiveTarget(RenderTexture* texture, int mip = 0, int face = -1, int slice = 0,
                                 uint32_t options = 0);
    static void MakeActiveTargets(int count, RenderSurfaceHandle* colorSurfaces, RenderSurfaceHandle depthSurface,
                                  RenderTexture** textures, int mip, int face, int slice, uint32_t options);
    static GfxRenderTargetSetup BuildRenderTargetSetup(int count, RenderSurfaceHandle* colorSurfaces,
                                                       RenderSurfaceHandle depthSurface, int mip, int face, int slice,
                                                       uint32_t options);
    static void ApplyRenderTargetSetup(const GfxRenderTargetSetup& setup, RenderTexture* textureForFlip,
                                       uint32_t options);
    static RenderTexture* FindActiveTarget(int index = 0);
    // The texture owning a surface, null for the back buffer or an unknown one.
    static RenderTexture* FindBySurface(RenderSurfaceHandle surface);
    // The back buffer becomes active, then every live render texture is released.
    static void ReleaseAll();
    static int LiveCount();

    void SetRenderTextureDesc(const RenderTextureDescriptor& desc);
    const RenderTextureDescriptor& GetDescriptor() const { return m_Desc; }
    void DiscardContents(bool color, bool depth);
    // Passes the four values to the device for the surfaces in `mask`
    // (0x2 colour, 0x4 resolved colour, 0x8 depth) that exist.
    void UpdateSurfaces(uint32_t mask, int a, int b, bool flag, float f);
    void GenerateMips();
    void ResolveAntiAliasedSurface(RenderTexture& target);
    void GrabPixels(int x, int y, int width, int height);
    void SetFlippedTexelSize(bool flipped);
    int GetScaledWidth() const;
    int GetScaledHeight() const;
    bool IsDynamicallyScaled() const;
    bool NeedsProjectionFlip() const;
    void UpdateTexelSizeAndMipCount(bool mipMap);

    static void SanitizeDesc(RenderTextureDescriptor& desc);
    // Checks and adjusts a descriptor before anything is made; errors carry
    // the owner's instance id (0 without one).
    static bool ValidateDesc(RenderTextureDescriptor& desc, const GfxDevice& device, const GraphicsCaps& caps,
                             const Object* owner);
    // Bytes of the surfaces without anti-aliasing, in 64 bits.
    static uint64_t EstimateMemorySize(int width, int height, int volumeDepth, int colorFormat, int depthFormat,
                                       int dimension, bool mipMap);
    static bool IsDepthColorFormat(int format) { return format == 1 || format == 3; }

    // Setters: each refused with an error while created.
    void SetWidth(int width);
    void SetHeight(int height);
    void SetColorFormat(int format);
    void SetDepthFormat(int format);
    // The scripting depth setter: a bit count.
    void SetDepthBits(int bits);
    void SetAntiAliasing(int samples);
    void SetVolumeDepth(int depth);
    void SetDimension(int dimension);
    void SetMipMap(bool enable);
    void SetAutoGenerateMips(bool enable);
    void SetSRGBReadWrite(bool enable);
    void SetEyeTexture(bool enable);
    void SetEnableRandomWrite(bool enable);
    void SetUseDynamicScale(bool enable);
    void SetBindTextureMS(bool enable);
    void SetVRUsage(int usage);
    void SetAllocateWithVRDevice(bool color, bool depth);
    void SetShadowSamplingMode(int mode);
    void SetCreatedFromScript(bool enable);

    uint32_t GetResolvedColorFormat() const { return m_ResolvedColorFormat; }
    RenderSurfaceHandle GetColorSurface() const { return m_ColorSurface; }
    RenderSurfaceHandle GetResolvedColorSurface() const { return m_ResolvedColorSurface; }
    RenderSurfaceHandle GetDepthSurface() const { return m_DepthSurface; }
    uint64_t GetRegisteredMemoryBytes() const { return m_RegisteredMemoryBytes; }
    bool IsDepthBoundAsTexture() const { return m_DepthBoundAsTexture; }

    // The temporary pool's record of this texture; null when not pooled.
    RenderBufferEntry* m_TemporaryEntry = nullptr;

    DECLARE_OBJECT_SERIALIZE()
    BRUME_DECLARE_OBJECT_CLASS

    // Read by the shader property sheet when it binds the depth surface.
    TextureID secondaryTextureID;

private:
    bool RefuseWhenCreated(const char* what) const;
    void DestroySurfaces();
    void UpdateResolvedColorFormat();
    void LinkFront();
    void Unlink();

    RenderTextureDescriptor m_Desc;
    uint32_t m_ResolvedColorFormat = 0;
    RenderSurfaceHandle m_ColorSurface = nullptr;
    RenderSurfaceHandle m_ResolvedColorSurface = nullptr;
    RenderSurfaceHandle m_DepthSurface = nullptr;
    uint64_t m_RegisteredMemoryBytes = 0;
    RenderTexture* m_Prev = nullptr;
    RenderTexture* m_Next = nullptr;
    bool m_Linked = false;
    bool m_DepthIsBindableMS = false;
    bool m_DepthBoundAsTexture = false;
    bool m_AllocateColorWithVRDevice = false;
    bool m_AllocateDepthWithVRDevice = false;
};

// Render-texture memory the created textures count on the device.
uint64_t GetRenderTextureMemoryTotal();
// Grabs made into render textures.
int GetRenderTextureGrabCount();
