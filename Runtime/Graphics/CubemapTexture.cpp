#include "Runtime/Graphics/CubemapTexture.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/CrunchDecompression.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "serialize/TransferKinds.h"

BRUME_IMPLEMENT_OBJECT_CLASS(Cubemap, &Texture2D::s_TypeRecord, "Cubemap", "", 89, false, nullptr, nullptr, nullptr)

namespace
{
bool IsPowerOfTwo(int v)
{
    return v > 0 && (v & (v - 1)) == 0;
}
} // namespace

Cubemap::Cubemap(MemLabelId label, ObjectCreationMode mode) : Texture2D(label, mode), m_SourceTextures(label)
{
    m_SourceTextures.resize_initialized(6, PPtr<Texture2D>());
}

Cubemap::~Cubemap() = default;

bool Cubemap::InitTexture(int width, int height, int32_t format, uint32_t flags, int mipCount)
{
    const int npot = GetGraphicsCaps().npotSupport;
    if ((!IsPowerOfTwo(width) || !IsPowerOfTwo(height)) && npot < (mipCount > 1 || mipCount == -1 ? 2 : 1))
    {
        LOG_ERROR_OBJ(GetInstanceID(), "NPOT Cubemaps are not supported");
        return false;
    }
    if (height != width)
    {
        LOG_ERROR_OBJ(GetInstanceID(), "Cubemap faces must be square");
        return false;
    }
    if (!Texture2D::InitTexture(width, width, format, flags, 6, mipCount, 0, 4))
        return false;
    m_TextureDimension = 4;
    return true;
}

void Cubemap::UploadTexture()
{
    if (m_TextureData == nullptr || m_TextureData->GetImageCount() != 6 || GetGPUWidth() != GetGPUHeight())
    {
        // Six faces are read from the store: anything else would run past it.
        LOG_ERROR_OBJ(GetInstanceID(), "GetGPUWidth() != GetGPUHeight() || GetImageCount() != 6");
        return;
    }
    UnshareTextureData();
    int32_t format = m_TextureData->GetFormat();
    const bool crunched = IsCrunchedTextureFormat(format) || (m_CreationFlags & kCrunched) != 0;
    const uint8_t* data = m_TextureData->GetData();
    uint64_t dataSize = crunched ? m_TextureData->GetImageSize() : 6 * m_TextureData->GetImageSize();
    uint64_t faceSize = m_TextureData->GetImageSize();
    uint32_t uploadFlags = crunched ? 5 : 1;
    dynamic_array<uint8_t> decoded(kMemTempAlloc);
    if (crunched)
    {
        if (!DecompressCrunch(data, dataSize, format, m_MipCount, m_Width, m_Width, 6, 0, decoded))
        {
            LOG_ERROR_OBJ(GetInstanceID(), "Decrunching failed.");
            return;
        }
        data = decoded.data();
        dataSize = decoded.size();
        faceSize = dataSize / 6;
        uploadFlags &= ~1u;
    }
    GraphicsFormat graphics = GetGraphicsFormatForTextureFormat(format, GetActiveColorSpace() == 1);
    if (graphics == kFormatNone)
        graphics = GetGraphicsFormatForTextureFormat(format, false);
    GfxDevice& device = GetGfxDevice();
    m_TextureData->AddRef();
    device.UploadTextureCube(m_TextureID, data, int(std::min<uint64_t>(dataSize, INT32_MAX)),
                             int(std::min<uint64_t>(faceSize, INT32_MAX)), GetGPUWidth(), graphics, m_MipCount,
                             uploadFlags, GetActiveColorSpace());
    device.ReleaseSharedTextureData(m_TextureData);
    InsertIntoIDMap(m_TextureID, this);
    m_TextureSettings.m_WrapU = m_TextureSettings.m_WrapV = m_TextureSettings.m_WrapW = 1;
    m_TextureUploaded = true;
    ApplySettings();
    device.SetTextureName(m_TextureID, GetName());
    if (!m_IsReadable)
        ReleaseTextureData();
}

template<class TransferFunction>
void Cubemap::Transfer(TransferFunction& transfer)
{
    Texture2D::Transfer(transfer);
    transfer.Transfer(m_SourceTextures, "m_SourceTextures");
    transfer.Align();
    // A stored cube must be square as well.
    if constexpr (TransferFunction::IsReading())
        if (m_TextureData != nullptr && m_Width != m_Height)
        {
            RefuseLayout("faces not square");
            ReleaseTextureData();
            m_Width = m_Height = 0;
        }
}

IMPLEMENT_OBJECT_SERIALIZE(Cubemap)
