#include "Runtime/Graphics/Texture3D.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/Blitter.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/ImageOperations.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "serialize/TransferKinds.h"

BRUME_IMPLEMENT_OBJECT_CLASS(Texture3D, &Texture::s_TypeRecord, "Texture3D", "", 117, false, nullptr, nullptr, nullptr)
BRUME_IMPLEMENT_OBJECT_CLASS(CubemapArray, &Texture::s_TypeRecord, "CubemapArray", "", 188, false, nullptr, nullptr,
                             nullptr)
BRUME_IMPLEMENT_OBJECT_CLASS(Texture2DArray, &Texture::s_TypeRecord, "Texture2DArray", "", 187, false, nullptr,
                             nullptr, nullptr)

namespace
{
constexpr int kMax3DSize = 2048;
constexpr int kMaxStoredArraySlices = 2048;
constexpr uint64_t kTwoGiB = uint64_t(1) << 31;

bool IsPowerOfTwo(int v)
{
    return v > 0 && (v & (v - 1)) == 0;
}

GraphicsFormat LinearFormat(int32_t format)
{
    return GetGraphicsFormatForTextureFormat(format, false);
}
} // namespace

// ---------------------------------------------------------------- shared

VolumeTextureBase::VolumeTextureBase(MemLabelId label, ObjectCreationMode mode) : Texture(label, mode) {}

VolumeTextureBase::~VolumeTextureBase()
{
    FreeData();
}

void VolumeTextureBase::FreeData()
{
    if (m_Data != nullptr)
        BRUME_FREE(kMemTexture, m_Data);
    m_Data = nullptr;
    m_DataSize = 0;
}

void VolumeTextureBase::DeleteGPUTexture()
{
    if (m_TextureUploaded && IsGfxDevicePresent())
    {
        RemoveFromIDMap(m_TextureID);
        GetGfxDevice().DeleteTexture(m_TextureID);
    }
    m_TextureUploaded = false;
}

void VolumeTextureBase::PrepareForDestroy()
{
    DeleteGPUTexture();
    Texture::PrepareForDestroy();
}

void VolumeTextureBase::ResetToDefaults()
{
    Texture::ResetToDefaults();
    m_TextureSettings.Reset();
}

void VolumeTextureBase::AfterLoad(AfterLoadMode mode)
{
    if ((mode & ~kAfterLoadCreated) != 0 || m_Data != nullptr)
        UploadToGfxDevice();
}

void VolumeTextureBase::UnloadFromGfxDevice(bool force)
{
    if (m_ReadableDiscarded && !force)
        return;
    DeleteGPUTexture();
}

void VolumeTextureBase::UploadToGfxDevice()
{
    if (m_ReadableDiscarded || m_Data == nullptr || !IsGfxDevicePresent())
        return;
    UploadTexture();
}

void VolumeTextureBase::FinishUpload()
{
    GfxDevice& device = GetGfxDevice();
    InsertIntoIDMap(m_TextureID, this);
    ApplySettings();
    device.SetTextureName(m_TextureID, GetName());
    m_TextureUploaded = true;
    if (!m_IsReadable)
        FreeData();
}

bool VolumeTextureBase::ExtractImage(BitmapRef& destination, int blitMode, int fitLevel, int imageIndex) const
{
    (void)fitLevel, (void)imageIndex;
    if (m_Data == nullptr || IsCompressedTextureFormat(m_Format))
        return false;
    BitmapRef source;
    source.Init(m_Width, m_Height, m_Width * GetBytesPerPixel(m_Format), m_Format, m_Data);
    BlitImage(source, destination, blitMode);
    return true;
}

void VolumeTextureBase::RefuseLayout(const char* why) const
{
    LOG_ERROR_OBJ(GetInstanceID(), "%s '%s' holds an invalid layout (%s): it is left without pixels",
                  GetTypeRecord()->className, GetName(), why);
}

bool VolumeTextureBase::Allocate(uint64_t size, uint8_t fill, uint8_t*& out) const
{
    out = static_cast<uint8_t*>(BRUME_MALLOC_ALIGNED(kMemTexture, size_t(std::max<uint64_t>(size, 1)), 32));
    if (out == nullptr)
        return false;
    std::memset(out, fill, size_t(size));
    return true;
}

void VolumeTextureBase::SetTexelSizes()
{
    m_TexelSizeX = m_Width > 0 ? 1.0f / float(m_Width) : 1.0f;
    m_TexelSizeY = m_Height > 0 ? 1.0f / float(m_Height) : 1.0f;
}


template<class TransferFunction>
const char* VolumeTextureBase::TransferImageData(TransferFunction& transfer, const char* why, bool empty,
                                                 uint64_t expected)
{
    uint32_t byteCount = uint32_t(m_DataSize);
    transfer.TransferTypelessDataHeader("image data", byteCount, 1);
    if constexpr (!TransferFunction::IsReading())
    {
        transfer.TransferTypelessDataContent(byteCount, m_Data);
        transfer.TransferStreamingInfo("m_StreamData", m_StreamData);
        return nullptr;
    }
    else
    {
        FreeData();
        DeleteGPUTexture();
        // A volume keeps one pixel more than its levels.
        const uint64_t extra = GetDimension() == 3 && why == nullptr ? uint64_t(GetBytesPerPixel(m_Format)) : 0;
        if (why == nullptr && !empty && byteCount == expected && Allocate(expected + extra, 0, m_Data))
        {
            transfer.TransferTypelessDataContent(byteCount, m_Data);
            m_DataSize = expected;
        }
        else
            transfer.TransferTypelessDataContent(byteCount, nullptr);
        transfer.TransferStreamingInfo("m_StreamData", m_StreamData);
        if (why == nullptr && !empty && byteCount != expected &&
            !(byteCount == 0 && !m_StreamData.path.empty() && m_StreamData.size == expected))
            why = "byte count";
        if (why == nullptr && transfer.GetReader().HasFailed())
            why = "data";
        if (empty && byteCount != 0)
            why = "byte count";
        if (why != nullptr)
        {
            RefuseLayout(why);
            FreeData();
            m_StreamData = StreamingInfo();
        }
        return why;
    }
}

template<class TransferFunction>
uint64_t VolumeTextureBase::TransferImageDataAndLayout(TransferFunction& transfer, const char* why, bool empty,
                                                       uint64_t expected, const StoredLayout& layout)
{
    if constexpr (!TransferFunction::IsReading())
    {
        TransferImageData(transfer, nullptr, false, 0);
        return layout.imageSize;
    }
    else
    {
        StoredLayout kept = layout;
        if (TransferImageData(transfer, why, empty, expected) != nullptr)
            kept = StoredLayout{0, 0, 0, 5, 1, 0};
        m_Width = kept.width;
        m_Height = kept.height;
        m_Depth = kept.depth;
        m_Format = kept.format;
        m_MipCount = kept.mipCount;
        SetTexelSizes();
        return kept.imageSize;
    }
}

bool VolumeTextureBase::InitArray(const ArrayRequest& r, int width, int height, int count, int32_t format,
                                  bool mipChain, uint64_t& imageSize)
{
    const int id = GetInstanceID();
    if (!r.supported)
    {
        LOG_ERROR_OBJ(id, "%s is not supported on this platform/GPU", r.name);
        return false;
    }
    if (!IsValidTextureFormat(format))
    {
        LOG_ERROR_OBJ(id, "Invalid texture format (%i) for %s", format, r.name);
        return false;
    }
    const struct
    {
        const char* word;
        int value, maximum, shown;
    } ranges[3] = {{"width", width, r.maxSize, r.maxSize},
                   {"height", height, r.maxSize, r.maxSize},
                   {r.countWord, count, r.maxCount, r.shownMaxCount}};
    for (const auto& range : ranges)
        if (range.value < 1 || range.value > range.maximum)
        {
            LOG_ERROR_OBJ(id, "%s has out of range %s (got %i max supported %i)", r.name, range.word, range.value,
                          range.shown);
            return false;
        }
    // Cube faces are square: their height is only range-checked.
    const int imageHeight = r.imagesPerItem == 6 ? width : height;
    m_Width = width;
    m_Height = height;
    m_Depth = count;
    m_Format = format;
    m_MipCount = mipChain ? CalculateMipMapCount(width, imageHeight) : 1;
    const uint64_t image = CalculateImageMipMapSize(width, imageHeight, format, m_MipCount);
    const uint64_t total = image * uint64_t(count) * uint64_t(r.imagesPerItem);
    if (total >= kTwoGiB)
    {
        LOG_ERROR_OBJ(id, "%s is too large; only support up to 2GB sizes", r.name);
        return false;
    }
    uint8_t* data = nullptr;
    if (!Allocate(total, 0xFF, data))
        return false;
    FreeData();
    DeleteGPUTexture();
    m_Data = data;
    m_DataSize = total;
    imageSize = image;
    SetTexelSizes();
    return true;
}

// ---------------------------------------------------------------- Texture3D

Texture3D::Texture3D(MemLabelId label, ObjectCreationMode mode) : VolumeTextureBase(label, mode) {}

Texture3D::~Texture3D() = default;

uint64_t Texture3D::ComputeDataSize(int width, int height, int depth, int32_t format, int mipCount)
{
    uint64_t total = 0;
    for (int i = 0; i < mipCount; ++i)
        total += CalculateImageSize(std::max(1, width >> i), std::max(1, height >> i), format) *
                 uint64_t(std::max(1, depth >> i));
    return total;
}

bool Texture3D::InitTexture(int width, int height, int depth, int32_t format, bool mipChain)
{
    const int npot = GetGraphicsCaps().npotSupport;
    if ((!IsPowerOfTwo(width) || !IsPowerOfTwo(height) || !IsPowerOfTwo(depth)) && npot < (mipChain ? 2 : 1))
    {
        LOG_ERROR_OBJ(GetInstanceID(), "NPOT Texture3D is not supported (%dx%dx%d)", width, height, depth);
        return false;
    }
    if (!IsValidTextureFormat(format))
    {
        LOG_ERROR_OBJ(GetInstanceID(), "Invalid texture format (%d) for Texture3D", format);
        return false;
    }
    if (IsCompressedTextureFormat(format))
    {
        LOG_ERROR_OBJ(GetInstanceID(), "Texture3D does not support compressed formats (format %d)", format);
        return false;
    }
    if (unsigned(width) > unsigned(kMax3DSize) || unsigned(height) > unsigned(kMax3DSize) ||
        unsigned(depth) > unsigned(kMax3DSize))
    {
        LOG_ERROR_OBJ(GetInstanceID(), "Texture3D has out of range width / height / depth (%dx%dx%d, max allowed %d)",
                      width, height, depth, kMax3DSize);
        return false;
    }
    m_Width = width;
    m_Height = height;
    m_Depth = depth;
    m_Format = format;
    m_MipCount = mipChain ? CalculateMipMapCount3D(width, height, depth) : 1;
    const uint64_t size = ComputeDataSize(width, height, depth, format, m_MipCount);
    if (size >= kTwoGiB)
    {
        LOG_ERROR_OBJ(GetInstanceID(), "Texture3D (%dx%dx%d) is too large, currently up to 2GB is allowed", width,
                      height, depth);
        return false;
    }
    uint8_t* data = nullptr;
    if (!Allocate(size + uint64_t(GetBytesPerPixel(format)), 0xCD, data))
        return false;
    FreeData();
    DeleteGPUTexture();
    m_Data = data;
    m_DataSize = size;
    SetTexelSizes();
    return true;
}

void Texture3D::RebuildMipMap()
{
    if (m_MipCount == 1 || m_Data == nullptr)
        return;
    if (IsCompressedTextureFormat(m_Format))
    {
        LOG_ERROR_OBJ(GetInstanceID(), "Rebuilding mipmaps of compressed textures is not supported");
        return;
    }
    CreateMipMap(m_Data, m_Width, m_Height, m_Depth, m_Format);
}

void Texture3D::Apply(bool updateMipmaps)
{
    if (updateMipmaps)
        RebuildMipMap();
    if (m_Data != nullptr && IsGfxDevicePresent())
        UploadTexture();
}

void Texture3D::UploadTexture()
{
    if (!GetGraphicsCaps().has3DTextures)
        return;
    GetGfxDevice().UploadTexture3D(m_TextureID, m_Data, int(std::min<uint64_t>(m_DataSize, INT32_MAX)), m_Width,
                                   m_Height, m_Depth, LinearFormat(m_Format), m_MipCount, 0);
    FinishUpload();
}

template<class TransferFunction>
void Texture3D::Transfer(TransferFunction& transfer)
{
    Texture::Transfer(transfer);
    transfer.SetVersion(2);
    int32_t width = m_Width, height = m_Height, depth = m_Depth, format = m_Format, mipCount = m_MipCount;
    transfer.Transfer(width, "m_Width", 16);
    transfer.Transfer(height, "m_Height", 16);
    transfer.Transfer(depth, "m_Depth", 16);
    transfer.Transfer(format, "m_Format");
    bool mipMap = false;
    if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
    {
        if (transfer.IsStoredVersionAtMost(1))
            transfer.Transfer(mipMap, "m_MipMap");
        else
            transfer.Transfer(mipCount, "m_MipCount", 16);
    }
    else
        transfer.Transfer(mipCount, "m_MipCount", 16);
    transfer.Align();
    uint32_t dataSizeField = uint32_t(m_DataSize);
    transfer.Transfer(dataSizeField, "m_DataSize", 16);
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
    transfer.Transfer(m_IsReadable, "m_IsReadable");
    transfer.Align();
    if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
        if (transfer.IsStoredVersionAtMost(1))
            mipCount = mipMap ? CalculateMipMapCount3D(width, height, depth) : 1;
    // The stored fields are trusted only once the whole layout agrees.
    const char* why = nullptr;
    uint64_t expected = 0;
    const bool empty = width == 0 && height == 0 && depth == 0;
    if (TransferFunction::IsReading() && !empty)
    {
        if (!IsValidTextureFormat(format) || IsCompressedTextureFormat(format))
            why = "format";
        else if (width < 1 || height < 1 || depth < 1 || width > kMax3DSize || height > kMax3DSize ||
                 depth > kMax3DSize)
            why = "size";
        else if (mipCount < 1 || mipCount > CalculateMipMapCount3D(width, height, depth))
            why = "mip count";
        else
            expected = ComputeDataSize(width, height, depth, format, mipCount);
    }
    if (why == nullptr)
        m_Format = format; // sizes the volume's extra pixel
    TransferImageDataAndLayout(transfer, why, empty, expected, {width, height, depth, format, mipCount, 0});
}

IMPLEMENT_OBJECT_SERIALIZE(Texture3D)

// ---------------------------------------------------------------- Texture2DArray

Texture2DArray::Texture2DArray(MemLabelId label, ObjectCreationMode mode) : VolumeTextureBase(label, mode) {}

Texture2DArray::~Texture2DArray() = default;

bool Texture2DArray::InitTexture(int width, int height, int depth, int32_t format, bool mipChain)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    const ArrayRequest request{"Texture2DArray", (caps.shaderCaps & 0x400) != 0, caps.maxTextureSize, "depth",
                               caps.maxTextureArraySlices, caps.maxTextureArraySlices, 1};
    return InitArray(request, width, height, depth, format, mipChain, m_SliceSize);
}

void Texture2DArray::RebuildMipMap()
{
    if (m_MipCount == 1 || m_Data == nullptr)
        return;
    if (IsCompressedTextureFormat(m_Format))
    {
        LOG_ERROR_OBJ(GetInstanceID(), "Rebuilding mipmaps of compressed 2DArray textures is not supported");
        return;
    }
    for (int s = 0; s < m_Depth; ++s)
        CreateMipMap(m_Data + uint64_t(s) * m_SliceSize, m_Width, m_Height, 1, m_Format);
}

void Texture2DArray::Apply(bool updateMipmaps)
{
    if (updateMipmaps)
        RebuildMipMap();
    if (m_Data != nullptr && IsGfxDevicePresent())
        UploadTexture();
}

void Texture2DArray::UploadTexture()
{
    if ((GetGraphicsCaps().shaderCaps & 0x400) == 0 || m_SliceSize == 0)
        return;
    GraphicsFormat graphics = GetGraphicsFormatForTextureFormat(m_Format, GetActiveColorSpace() == 1);
    if (graphics == kFormatNone)
        graphics = LinearFormat(m_Format);
    GetGfxDevice().UploadTexture2DArray(m_TextureID, m_Data, size_t(m_SliceSize), m_Width, m_Height, m_Depth, graphics,
                                        m_MipCount, 0);
    FinishUpload();
}

template<class TransferFunction>
void Texture2DArray::Transfer(TransferFunction& transfer)
{
    Texture::Transfer(transfer);
    int32_t width = m_Width, height = m_Height, depth = m_Depth, format = m_Format, mipCount = m_MipCount;
    transfer.Transfer(width, "m_Width", 16);
    transfer.Transfer(height, "m_Height", 16);
    transfer.Transfer(depth, "m_Depth", 16);
    transfer.Transfer(format, "m_Format");
    transfer.Transfer(mipCount, "m_MipCount", 16);
    uint32_t dataSizeField = uint32_t(m_DataSize);
    transfer.Transfer(dataSizeField, "m_DataSize", 16);
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
    transfer.Transfer(m_ColorSpace, "m_ColorSpace");
    transfer.Transfer(m_IsReadable, "m_IsReadable");
    transfer.Align();
    // The slice size comes from the layout, never from the stored field: the
    // two can disagree with the bytes that follow.
    const char* why = nullptr;
    uint64_t slice = 0, expected = 0;
    const bool empty = width == 0 && height == 0 && depth == 0;
    if (TransferFunction::IsReading() && !empty)
    {
        if (!IsValidTextureFormat(format))
            why = "format";
        else if (width < 1 || height < 1 || depth < 1 || width > Texture2D::kMaxSize || height > Texture2D::kMaxSize ||
                 depth > kMaxStoredArraySlices)
            why = "size";
        else if (mipCount < 1 || mipCount > CalculateMipMapCount(width, height))
            why = "mip count";
        else
        {
            slice = CalculateImageMipMapSize(width, height, format, mipCount);
            expected = slice * uint64_t(depth);
        }
    }
    const uint64_t kept =
        TransferImageDataAndLayout(transfer, why, empty, expected, {width, height, depth, format, mipCount, slice});
    if constexpr (TransferFunction::IsReading())
        m_SliceSize = kept;
}

IMPLEMENT_OBJECT_SERIALIZE(Texture2DArray)

// ---------------------------------------------------------------- CubemapArray

CubemapArray::CubemapArray(MemLabelId label, ObjectCreationMode mode) : VolumeTextureBase(label, mode) {}

CubemapArray::~CubemapArray() = default;

bool CubemapArray::InitTexture(int width, int height, int cubemapCount, int32_t format, bool mipChain)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    const ArrayRequest request{"TextureCubeArray", (caps.shaderCaps & 0x2000) != 0, caps.maxCubeMapSize,
                               "cubemap count", caps.maxTextureArraySlices / 6, caps.maxTextureArraySlices / 6, 6};
    if (!InitArray(request, width, height, cubemapCount, format, mipChain, m_FaceDataSize))
        return false;
    m_Height = width;
    return true;
}

void CubemapArray::RebuildMipMaps()
{
    if (m_MipCount == 1 || m_Data == nullptr)
        return;
    if (IsCompressedTextureFormat(m_Format))
    {
        LOG_ERROR_OBJ(GetInstanceID(), "Rebuilding mipmaps of compressed CubemapArray textures is not supported");
        return;
    }
    for (int i = 0; i < m_Depth * 6; ++i)
        CreateMipMap(m_Data + uint64_t(i) * m_FaceDataSize, m_Width, m_Width, 1, m_Format);
}

void CubemapArray::Apply(bool updateMipmaps)
{
    if (updateMipmaps)
        RebuildMipMaps();
    if (m_Data != nullptr && IsGfxDevicePresent())
        UploadTexture();
}

void CubemapArray::UploadTexture()
{
    if ((GetGraphicsCaps().shaderCaps & 0x2000) == 0 || m_FaceDataSize == 0)
        return;
    GraphicsFormat graphics = GetGraphicsFormatForTextureFormat(m_Format, GetActiveColorSpace() == 1);
    if (graphics == kFormatNone)
        graphics = LinearFormat(m_Format);
    GetGfxDevice().UploadTextureCubeArray(m_TextureID, m_Data, size_t(m_FaceDataSize), m_Width, m_Depth, graphics,
                                          m_MipCount, 0);
    FinishUpload();
}

template<class TransferFunction>
void CubemapArray::Transfer(TransferFunction& transfer)
{
    Texture::Transfer(transfer);
    int32_t width = m_Width, count = m_Depth, format = m_Format, mipCount = m_MipCount;
    transfer.Transfer(width, "m_Width", 16);
    transfer.Transfer(count, "m_CubemapCount", 16);
    transfer.Transfer(format, "m_Format");
    transfer.Transfer(mipCount, "m_MipCount", 16);
    uint32_t dataSizeField = uint32_t(m_DataSize);
    transfer.Transfer(dataSizeField, "m_DataSize", 16);
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
    transfer.Transfer(m_ColorSpace, "m_ColorSpace");
    transfer.Transfer(m_IsReadable, "m_IsReadable");
    transfer.Align();
    // Face sizes come from the layout; the stored size field may disagree
    // with the bytes that follow.
    const char* why = nullptr;
    uint64_t face = 0, expected = 0;
    const bool empty = width == 0 && count == 0;
    if (TransferFunction::IsReading() && !empty)
    {
        if (!IsValidTextureFormat(format))
            why = "format";
        else if (width < 1 || width > Texture2D::kMaxSize || count < 1 || count > kMaxStoredArraySlices / 6)
            why = "size";
        else if (mipCount < 1 || mipCount > CalculateMipMapCount(width, width))
            why = "mip count";
        else
        {
            face = CalculateImageMipMapSize(width, width, format, mipCount);
            expected = face * uint64_t(count) * 6;
        }
    }
    const uint64_t kept =
        TransferImageDataAndLayout(transfer, why, empty, expected, {width, width, count, format, mipCount, face});
    if constexpr (TransferFunction::IsReading())
        m_FaceDataSize = kept;
}

IMPLEMENT_OBJECT_SERIALIZE(CubemapArray)
