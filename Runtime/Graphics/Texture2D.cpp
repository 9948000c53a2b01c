#include "Runtime/Graphics/Texture2D.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/Blitter.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/ImageOperations.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Graphics/TextureDecompression.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "serialize/TransferKinds.h"

BRUME_IMPLEMENT_OBJECT_CLASS(Texture2D, &Texture::s_TypeRecord, "Texture2D", "", 28, false, nullptr, nullptr, nullptr)

namespace
{
bool IsPowerOfTwo(int v)
{
    return v > 0 && (v & (v - 1)) == 0;
}

int NextPowerOfTwo(int v)
{
    int p = 1;
    while (p < v && p < (1 << 30))
        p <<= 1;
    return p;
}

int BlockAlignment(int32_t format)
{
    return (format >= 10 && format <= 12) || (format >= 24 && format <= 29) || format == 34 ||
                   (format >= 41 && format <= 47) || format == 64 || format == 65
               ? 4
               : 1;
}

bool IsHalfOrFloatOrPacked(int32_t format)
{
    return format == 6 || (format >= 15 && format <= 23);
}

// Stored data of the other byte order: 16-bit formats by halves, the
// four-float format by words.
void SwapImageBytes(uint8_t* data, uint64_t size, int32_t format)
{
    if (format == 2 || format == 7 || format == 13)
        for (uint64_t i = 0; i + 2 <= size; i += 2)
            std::swap(data[i], data[i + 1]);
    else if (format == 6)
        for (uint64_t i = 0; i + 4 <= size; i += 4)
        {
            std::swap(data[i], data[i + 3]);
            std::swap(data[i + 1], data[i + 2]);
        }
}

MemLabelId StoreLabel(MemLabelId objectLabel)
{
    return objectLabel.identifier == 23 ? objectLabel : kMemTexture;
}
} // namespace

bool IsValidTextureFormat(int32_t format)
{
    return (format >= 1 && format <= 34) || (format >= 41 && format <= 65);
}

bool IsCrunchedTextureFormat(int32_t format)
{
    return format == 28 || format == 29 || format == 64 || format == 65;
}

Texture2D::Texture2D(MemLabelId label, ObjectCreationMode mode)
    : Texture(label, mode), m_UnscaledTextureID(NewTextureID())
{
}

Texture2D::~Texture2D()
{
    ReleaseTextureData();
    if (IsGfxDevicePresent())
        DeleteGPUTextures();
}

int Texture2D::GetGPUTextureSize(int size, bool mipmapped, int32_t format)
{
    const int alignment = BlockAlignment(format);
    size = (size + alignment - 1) / alignment * alignment;
    const int npot = GetGraphicsCaps().npotSupport;
    if (npot == 2 || (npot == 1 && !mipmapped))
        return size;
    return NextPowerOfTwo(size);
}

int32_t Texture2D::GetEffectiveFormat() const
{
    if (m_TextureData != nullptr)
        return m_TextureData->GetFormat();
    return m_TextureFormat == -1 ? 5 : m_TextureFormat;
}

void Texture2D::ReleaseTextureData()
{
    if (m_TextureData != nullptr)
        m_TextureData->Release();
    m_TextureData = nullptr;
}

void Texture2D::DeleteGPUTextures()
{
    if (!m_TextureUploaded && !m_UnscaledTextureUploaded)
        return;
    GfxDevice& device = GetGfxDevice();
    if (m_TextureUploaded)
        device.DeleteTexture(m_TextureID);
    if (m_UnscaledTextureUploaded)
        device.DeleteTexture(m_UnscaledTextureID);
    m_TextureUploaded = m_UnscaledTextureUploaded = false;
}

void Texture2D::PrepareForDestroy()
{
    if (IsGfxDevicePresent())
        DeleteGPUTextures();
    RemoveFromIDMap(m_UnscaledTextureID);
    ReleaseTextureID(m_UnscaledTextureID);
    m_UnscaledTextureID = TextureID();
    Texture::PrepareForDestroy();
}

void Texture2D::ResetToDefaults()
{
    Texture::ResetToDefaults();
    m_TextureSettings.Reset();
    m_StreamingMipmaps = false;
    m_StreamingMipmapsPriority = 0;
}

TextureID Texture2D::GetFullSizeTextureID() const
{
    return m_UnscaledTextureUploaded ? m_UnscaledTextureID : m_TextureID;
}

bool Texture2D::SupportsNPOTSize() const
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (caps.npotSupport == 0)
        return false;
    return HasMipMap() ? caps.npotSupport == 2 : caps.npotSupport > 0;
}

bool Texture2D::IsReloadable() const
{
    if (m_ReadableDiscarded || (m_CreationFlags & kExternalTexture) != 0)
        return false;
    return m_TextureData != nullptr || m_IsReadable;
}

bool Texture2D::InitTexture(int width, int height, int32_t format, uint32_t flags, int imageCount, int mipCount,
                            intptr_t nativeTexture, int dimension)
{
    if (width < 0 || height < 0 || width > GetMaxSize() || height > GetMaxSize())
    {
        LOG_ERROR_OBJ(GetInstanceID(), "Texture has out of range width / height");
        return false;
    }
    if (!IsValidTextureFormat(format))
    {
        LOG_ERROR_OBJ(GetInstanceID(), "Invalid texture format (%d) for Texture2D", format);
        return false;
    }
    if (IsHalfOrFloatOrPacked(format) &&
        !GetGraphicsCaps().IsFormatSupported(GetGraphicsFormatForTextureFormat(format, false), kUsageSample, 1))
    {
        LOG_ERROR_OBJ(GetInstanceID(), "TextureFormat %d is not supported on this platform", format);
        return false;
    }
    if (imageCount < 1)
        imageCount = 1;
    if (IsCrunchedTextureFormat(format))
        flags |= kCrunched;
    const bool mipmapped = (flags & kMipChain) != 0;
    const int gpuWidth = GetGPUTextureSize(width, mipmapped, format);
    const int gpuHeight = GetGPUTextureSize(height, mipmapped, format);
    const int fullChain = CalculateMipMapCount(gpuWidth, gpuHeight);
    int mips = 1;
    if (mipCount == -1)
        mips = mipmapped ? fullChain : 1;
    else if (mipCount > 0 && mipCount <= fullChain)
        mips = mipCount;
    // The store holds every level the texture claims.
    const uint64_t imageSize = (flags & kCrunched) != 0 ? 0 : CalculateImageMipMapSize(width, height, format, mips);
    const uint64_t total = imageSize * uint64_t(imageCount);
    if (total > UINT32_MAX || total + uint64_t(GetBytesPerPixel(format)) > UINT32_MAX)
        return false;
    if (nativeTexture != 0)
    {
        GetGfxDevice().RegisterNativeTexture(m_TextureID, nativeTexture);
        flags |= kExternalTexture;
    }
    if ((flags & kCrunched) != 0)
        format = format == 10 ? 28 : format == 12 ? 29 : format == 34 ? 64 : format == 47 ? 65 : format;

    if ((flags & kKeepDeviceTextures) != 0)
        ReleaseTextureData();
    else
    {
        ReleaseTextureData();
        if (IsGfxDevicePresent())
            DeleteGPUTextures();
    }
    m_CreationFlags = flags;
    m_TextureDimension = dimension == 1 ? 2 : dimension;
    m_Width = width;
    m_Height = height;
    m_TextureFormat = format;
    m_CompleteImageSize = imageSize;
    m_ImageCount = imageCount;
    m_GPUWidth = gpuWidth;
    m_GPUHeight = gpuHeight;
    m_MipCount = mips;
    if ((flags & kExternalTexture) == 0)
        m_TextureData = BRUME_NEW(SharedTextureData, StoreLabel(GetMemoryLabel()))(
            StoreLabel(GetMemoryLabel()), width, height, format, imageSize, imageCount, mips,
            (flags & kDontInitializePixels) == 0, true);
    m_TexelSizeX = gpuWidth > 0 ? 1.0f / float(gpuWidth) : 1.0f;
    m_TexelSizeY = gpuHeight > 0 ? 1.0f / float(gpuHeight) : 1.0f;
    m_IsPowerOfTwo = IsPowerOfTwo(width) && IsPowerOfTwo(height);
    return true;
}

void Texture2D::ApplySettings()
{
    GLTextureSettings settings = m_TextureSettings;
    settings.RestrictFilterForTextureFormat(GetEffectiveFormat());
    settings.Apply(m_TextureID, GetDimension(), HasMipMap(), GetActiveColorSpace(), GetShadowSamplingMode(),
                   !m_IsPowerOfTwo);
    if (m_UnscaledTextureUploaded)
        settings.Apply(m_UnscaledTextureID, GetDimension(), HasMipMap(), GetActiveColorSpace(),
                       GetShadowSamplingMode(), !m_IsPowerOfTwo);
}

void Texture2D::UploadTexture()
{
    if (m_TextureData == nullptr)
    {
        if ((m_CreationFlags & kExternalTexture) != 0)
            LOG_WARNING_OBJ(GetInstanceID(), "You are trying to upload data for texture created with external texture pointer");
        else
            LOG_ERROR_OBJ(GetInstanceID(), "No texture data available to upload");
        return;
    }
    if (m_TextureData->GetWidth() == 0 || m_TextureData->GetHeight() == 0)
        return;
    if (m_TextureDimension == 1)
        m_TextureDimension = 2;
    const int32_t format = m_TextureData->GetFormat();
    uint32_t uploadFlags = 1;
    if (m_IsReadable)
        uploadFlags |= 2;
    if (IsCrunchedTextureFormat(format) || (m_CreationFlags & kCrunched) != 0)
        uploadFlags |= 4;
    if ((m_CreationFlags & kUploadFlag8) != 0)
        uploadFlags |= 8;
    GfxDevice& device = GetGfxDevice();
    UploadImage2DRequest request;
    request.texture = m_TextureID;
    request.data = m_TextureData->GetData();
    request.dataSize = m_TextureData->GetImageSize();
    request.width = m_TextureData->GetWidth();
    request.height = m_TextureData->GetHeight();
    request.mipCount = m_MipCount;
    request.format = format;
    request.uploadFlags = uploadFlags;
    request.colorSpace = GetActiveColorSpace();
    request.mipsToSkip = GetMasterTextureLimit();
    request.device = &device;
    Texture::UploadImage2D(request);
    InsertIntoIDMap(m_TextureID, this);
    m_TextureUploaded = true;
    ApplySettings();
    // The device holds the store until it no longer needs it.
    m_TextureData->AddRef();
    device.ReleaseSharedTextureData(m_TextureData);
    device.SetTextureName(m_TextureID, GetName());
    if (!m_IsReadable)
        ReleaseTextureData();
}

void Texture2D::UnloadFromGfxDevice(bool force)
{
    if (m_ReadableDiscarded && !force)
        return;
    if ((m_CreationFlags & kExternalTexture) != 0)
        GetGfxDevice().UnregisterNativeTexture(m_TextureID);
    DeleteGPUTextures();
}

void Texture2D::UploadToGfxDevice()
{
    if (m_ReadableDiscarded)
        return;
    if (m_TextureData == nullptr && !m_IsReadable)
    {
        ApplySettings();
        return;
    }
    UploadTexture();
}

void Texture2D::AfterLoad(AfterLoadMode mode)
{
    if ((uint32_t(mode) & 0x20) != 0)
        return;
    if (!m_StreamData.path.empty())
    {
        FinishAsyncUpload();
        ReleaseTextureData();
        return;
    }
    if (m_TextureData == nullptr)
        return;
    UploadTexture();
}

bool Texture2D::ExtractImage(BitmapRef& destination, int blitMode, int fitLevel, int imageIndex) const
{
    if (m_TextureData == nullptr)
    {
        LOG_ERROR_OBJ(GetInstanceID(), "Texture is not accessible.");
        return false;
    }
    int level = 0;
    if (fitLevel != 0)
        while (level + 1 < m_TextureData->GetMipCount() &&
               std::max(1, m_TextureData->GetWidth() >> (level + 1)) >= destination.width &&
               std::max(1, m_TextureData->GetHeight() >> (level + 1)) >= destination.height)
            ++level;
    BitmapRef source;
    if (m_TextureData->GetImage(source, imageIndex, level))
    {
        BlitImage(source, destination, blitMode);
        return true;
    }
    if (imageIndex < 0 || imageIndex >= m_TextureData->GetImageCount())
        return false;
    // Compressed: decode the level 0 image to RGBA32 first.
    const int w = m_TextureData->GetWidth(), h = m_TextureData->GetHeight();
    dynamic_array<uint8_t> pixels(kMemTempAlloc);
    pixels.resize_initialized(size_t(uint64_t(w + 3) / 4 * 4 * uint64_t(h + 3) / 4 * 4 * 4), 0);
    const uint8_t* image = m_TextureData->GetData() + uint64_t(imageIndex) * m_TextureData->GetImageSize();
    if (!DecompressNativeTextureFormat(m_TextureData->GetFormat(), 4, w, h, image, m_TextureData->GetImageSize(), w, h,
                                       pixels.data()))
        return false;
    source.Init(w, h, w * 4, 4, pixels.data());
    BlitImage(source, destination, blitMode);
    return true;
}

void Texture2D::RebuildMipMap()
{
    if ((m_CreationFlags & kMipChain) == 0 && !HasMipMap())
        return;
    if (m_TextureData == nullptr)
        return;
    if (IsCompressedTextureFormat(m_TextureData->GetFormat()))
    {
        LOG_ERROR_OBJ(GetInstanceID(), "Rebuilding mipmaps of compressed textures is not supported");
        return;
    }
    UnshareTextureData();
    for (int i = 0; i < m_TextureData->GetImageCount(); ++i)
        CreateMipMap(m_TextureData->GetData() + uint64_t(i) * m_TextureData->GetImageSize(), m_TextureData->GetWidth(),
                     m_TextureData->GetHeight(), 1, m_TextureData->GetFormat());
}

void Texture2D::Apply(bool updateMipmaps, bool makeNoLongerReadable)
{
    if (makeNoLongerReadable)
    {
        m_IsReadable = false;
        m_ReadableDiscarded = true;
    }
    if (IsCompressedTextureFormat(GetEffectiveFormat()) || !updateMipmaps)
        UploadTexture();
    else
    {
        RebuildMipMap();
        UploadTexture();
    }
}

void Texture2D::UnshareTextureData()
{
    if (m_TextureData == nullptr || m_TextureData->GetRefCount() == 1)
        return;
    SharedTextureData* copy = m_TextureData->Clone();
    m_TextureData->Release();
    m_TextureData = copy;
}

bool Texture2D::GetWritableImage(BitmapRef& out, int imageIndex, int mipLevel)
{
    if (m_TextureData == nullptr)
        return false;
    UnshareTextureData();
    ++m_ContentUpdateCount;
    return m_TextureData->GetImage(out, imageIndex, mipLevel);
}

bool Texture2D::SetSharedTextureData(SharedTextureData* data)
{
    if (m_TextureData != nullptr && data != nullptr && !m_TextureData->HasSameLayout(*data))
        return false;
    if (data != nullptr)
        data->AddRef();
    ReleaseTextureData();
    m_TextureData = data;
    return true;
}

void Texture2D::RefuseLayout(const char* why) const
{
    LOG_ERROR_OBJ(GetInstanceID(), "%s '%s' holds an invalid layout (%s): it is left without pixels",
                  GetTypeRecord()->className, GetName(), why);
}

bool Texture2D::ValidateLayout(int width, int height, int32_t format, int mipCount, uint64_t imageSize,
                               int imageCount, int dimension) const
{
    if (width == 0 && height == 0 && imageSize == 0)
        return true; // an empty texture
    const char* why = nullptr;
    if (!IsValidTextureFormat(format))
        why = "format";
    else if (width < 1 || height < 1 || width > GetMaxSize() || height > GetMaxSize())
        why = "size";
    else if (imageCount != GetExpectedImageCount())
        why = "image count";
    else if (dimension != GetExpectedDimension() && !(dimension == 1 && GetExpectedDimension() == 2))
        why = "dimension";
    else if (mipCount < 1 || mipCount > CalculateMipMapCount(width, height))
        why = "mip count";
    else if (!IsCrunchedTextureFormat(format) && imageSize != CalculateImageMipMapSize(width, height, format, mipCount))
        why = "image size";
    if (why == nullptr)
        return true;
    RefuseLayout(why);
    return false;
}

template<class TransferFunction>
void Texture2D::Transfer(TransferFunction& transfer)
{
    Texture::Transfer(transfer);
    transfer.SetVersion(2);
    UnshareTextureData();
    const SharedTextureData* store = m_TextureData;
    int32_t width = store != nullptr ? store->GetWidth() : 0;
    int32_t height = store != nullptr ? store->GetHeight() : 0;
    int32_t imageSize = store != nullptr ? int32_t(store->GetImageSize()) : 0;
    int32_t format = store != nullptr ? store->GetFormat() : 0;
    int32_t mipCount = store != nullptr ? store->GetMipCount() : 1;
    int32_t imageCount = store != nullptr ? store->GetImageCount() : 0;
    transfer.Transfer(width, "m_Width", 16);
    transfer.Transfer(height, "m_Height", 16);
    transfer.Transfer(imageSize, "m_CompleteImageSize", 16);
    transfer.Transfer(format, "m_TextureFormat", 1);
    bool mipMap = mipCount > 1;
    if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
    {
        if (transfer.IsStoredVersionAtMost(1))
            transfer.Transfer(mipMap, "m_MipMap");
        else
            transfer.Transfer(mipCount, "m_MipCount", 16);
    }
    else
        transfer.Transfer(mipCount, "m_MipCount", 16);
    transfer.Transfer(m_IsReadable, "m_IsReadable");
    transfer.Transfer(m_StreamingMipmaps, "m_StreamingMipmaps");
    transfer.Align();
    transfer.Transfer(m_StreamingMipmapsPriority, "m_StreamingMipmapsPriority");
    transfer.Align();
    transfer.Transfer(imageCount, "m_ImageCount", 16);
    transfer.Transfer(m_TextureDimension, "m_TextureDimension", 1);
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
    transfer.Transfer(m_LightmapFormat, "m_LightmapFormat");
    transfer.Transfer(m_ColorSpace, "m_ColorSpace");
    uint32_t byteCount = uint32_t(store != nullptr ? uint64_t(imageSize) * uint64_t(imageCount) : 0);
    transfer.TransferTypelessDataHeader("image data", byteCount, 1);
    if constexpr (!TransferFunction::IsReading())
    {
        transfer.TransferTypelessDataContent(byteCount, store != nullptr ? const_cast<uint8_t*>(store->GetData()) : nullptr);
        transfer.TransferStreamingInfo("m_StreamData", m_StreamData);
    }
    else
    {
        if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
            if (transfer.IsStoredVersionAtMost(1))
                mipCount = mipMap ? CalculateMipMapCount(GetGPUTextureSize(width, true, format),
                                                         GetGPUTextureSize(height, true, format))
                                  : 1;
        // Nothing the fields say is trusted until the whole layout agrees.
        ReleaseTextureData();
        if (IsGfxDevicePresent())
            DeleteGPUTextures();
        const uint64_t chainBytes = uint64_t(uint32_t(imageSize));
        const bool layoutFits =
            ValidateLayout(width, height, format, mipCount, chainBytes, imageCount, m_TextureDimension);
        const uint64_t total = chainBytes * uint64_t(std::max(imageCount, 0));
        if (layoutFits && byteCount != 0 && byteCount == total)
        {
            m_TextureData = BRUME_NEW(SharedTextureData, StoreLabel(GetMemoryLabel()))(
                StoreLabel(GetMemoryLabel()), width, height, format, chainBytes, imageCount, mipCount, false, true);
            transfer.TransferTypelessDataContent(byteCount, m_TextureData->GetData());
            if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
                if ((transfer.GetOptions() & 2) != 0)
                    SwapImageBytes(m_TextureData->GetData(), byteCount, format);
        }
        else
            transfer.TransferTypelessDataContent(byteCount, nullptr);
        transfer.TransferStreamingInfo("m_StreamData", m_StreamData);
        // The bytes are inline, or all of them lie in the resource file.
        bool valid = layoutFits;
        if (valid && byteCount != total &&
            !(byteCount == 0 && !m_StreamData.path.empty() && m_StreamData.size == total))
        {
            RefuseLayout("byte count");
            valid = false;
        }
        if (valid && transfer.GetReader().HasFailed())
            valid = false;
        if (!valid)
        {
            ReleaseTextureData();
            width = height = 0;
            imageCount = 0;
            mipCount = 1;
            format = -1;
            m_StreamData = StreamingInfo();
        }
        if (m_TextureDimension == 1 || !valid)
            m_TextureDimension = GetExpectedDimension();
        m_Width = width;
        m_Height = height;
        m_TextureFormat = format;
        if (IsCrunchedTextureFormat(format))
            m_CreationFlags |= kCrunched;
        m_CompleteImageSize = valid ? chainBytes : 0;
        m_ImageCount = imageCount;
        m_MipCount = mipCount;
        m_GPUWidth = width > 0 ? GetGPUTextureSize(width, mipCount > 1, format) : 0;
        m_GPUHeight = height > 0 ? GetGPUTextureSize(height, mipCount > 1, format) : 0;
        m_TexelSizeX = m_GPUWidth > 0 ? 1.0f / float(m_GPUWidth) : 1.0f;
        m_TexelSizeY = m_GPUHeight > 0 ? 1.0f / float(m_GPUHeight) : 1.0f;
        m_IsPowerOfTwo = IsPowerOfTwo(width) && IsPowerOfTwo(height);
    }
}

IMPLEMENT_OBJECT_SERIALIZE(Texture2D)
