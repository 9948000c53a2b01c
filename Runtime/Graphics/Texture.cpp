#include "Runtime/Graphics/Texture.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NativeResourceMap.h"
#include "Runtime/Graphics/CrunchDecompression.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/ImageOperations.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Graphics/TextureSettings.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "serialize/TransferKinds.h"

namespace
{
typedef std::map<uint32_t, Texture*> TextureIDMap;
TextureIDMap* g_TextureIDMap = nullptr;
int g_MasterTextureLimit = 0;
int g_AnisotropicFilteringMode = 1;

void CreateTextureIDMap()
{
    if (g_TextureIDMap == nullptr)
        g_TextureIDMap = BRUME_NEW(TextureIDMap, kMemTexture)();
}

void DestroyTextureIDMap()
{
    if (g_TextureIDMap != nullptr)
        BRUME_DELETE(g_TextureIDMap, kMemTexture);
    g_TextureIDMap = nullptr;
}

bool IsPowerOfTwoOrZero(int v)
{
    return v >= 0 && (v & (v - 1)) == 0;
}

bool IsCrunchedFormat(int32_t format)
{
    return format == 28 || format == 29 || format == 64 || format == 65;
}

void LiveTexturesImpl(dynamic_array<Object*>& out, bool sortById)
{
    Object::FindAllObjectsOfType(&Texture::s_TypeRecord, out, sortById);
}
} // namespace

void LiveTextures(dynamic_array<Object*>& out, bool sortById)
{
    LiveTexturesImpl(out, sortById);
}

TextureID NewTextureID()
{
    GfxDevice* device = GetUnderlyingGfxDevicePointer();
    return device != nullptr ? device->CreateTextureID() : TextureIDAllocator::Alloc();
}

void ReleaseTextureID(TextureID id)
{
    if (!id.IsValid())
        return;
    if (GfxDevice* device = GetUnderlyingGfxDevicePointer())
        device->FreeTextureID(id);
    else
        TextureIDAllocator::Free(id);
}

BRUME_IMPLEMENT_OBJECT_CLASS(Texture, &NamedObject::s_TypeRecord, "Texture", "", 27, true, CreateTextureIDMap, nullptr,
                             DestroyTextureIDMap)

Texture::Texture(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_TextureID(NewTextureID())
{
}

Texture::~Texture() = default;

void Texture::PrepareForDestroy()
{
    RemoveFromIDMap(m_TextureID);
    ReleaseTextureID(m_TextureID);
    m_TextureID = TextureID();
}

void Texture::ResetToDefaults()
{
    m_LightmapFormat = 0;
    m_ColorSpace = 0;
}

void Texture::SetName(const char* name)
{
    if (name == nullptr)
        name = "";
    if (m_TextureID.IsValid() && std::strcmp(name, GetName()) != 0 && IsGfxDevicePresent())
        GetGfxDevice().SetTextureName(m_TextureID, name);
    NamedObject::SetName(name);
}

int Texture::GetActiveColorSpace() const
{
    return PlayerSettingsActiveColorSpace() == 1 ? m_ColorSpace : 0;
}

void Texture::ApplySettings()
{
    const int width = GetGPUWidth();
    const bool nonPowerOfTwo = !IsPowerOfTwoOrZero(width) || !IsPowerOfTwoOrZero(GetGPUHeight());
    m_TextureSettings.Apply(m_TextureID, GetDimension(), HasMipMap(), GetActiveColorSpace(), GetShadowSamplingMode(),
                            nonPowerOfTwo);
}

void Texture::SetFilterMode(int mode)
{
    if (m_TextureSettings.m_FilterMode == mode)
        return;
    m_TextureSettings.m_FilterMode = mode;
    ApplySettings();
}

void Texture::SetWrapMode(int mode)
{
    GLTextureSettings& s = m_TextureSettings;
    if (s.m_WrapU == mode && s.m_WrapV == mode && s.m_WrapW == mode)
        return;
    s.m_WrapU = s.m_WrapV = s.m_WrapW = mode;
    ApplySettings();
}

void Texture::SetAnisoLevel(int level)
{
    if (m_TextureSettings.m_Aniso == level)
        return;
    m_TextureSettings.m_Aniso = level;
    ApplySettings();
}

void Texture::SetMipMapBias(float bias)
{
    if (m_TextureSettings.m_MipBias == bias)
        return;
    m_TextureSettings.m_MipBias = bias;
    ApplySettings();
}

void Texture::SetLightmapFormat(int format)
{
    if (m_LightmapFormat == format)
        return;
    m_LightmapFormat = format;
    ApplySettings();
}

void Texture::SetColorSpace(int colorSpace)
{
    if (m_ColorSpace == colorSpace)
        return;
    m_ColorSpace = colorSpace;
    ApplySettings();
}

bool Texture::FinishAsyncUpload()
{
    if (m_StreamData.path.empty())
        return false;
    InsertIntoIDMap(m_TextureID, this);
    // Streamed reads are not queued yet: the caller falls back to its own image.
    LOG_ERROR_OBJ(GetInstanceID(), "No texture data available. Please mark the texture readable or don't instantiate it.");
    return false;
}

Texture* Texture::FindTextureByID(TextureID id)
{
    if (g_TextureIDMap == nullptr)
        return nullptr;
    const auto it = g_TextureIDMap->find(id.m_ID);
    return it == g_TextureIDMap->end() ? nullptr : it->second;
}

void Texture::InsertIntoIDMap(TextureID id, Texture* texture)
{
    CreateTextureIDMap();
    g_TextureIDMap->emplace(id.m_ID, texture);
}

void Texture::RemoveFromIDMap(TextureID id)
{
    if (g_TextureIDMap != nullptr)
        g_TextureIDMap->erase(id.m_ID);
}

int Texture::GetMasterTextureLimit()
{
    return g_MasterTextureLimit;
}

void Texture::SetMasterTextureLimit(int limit, bool reload)
{
    if (limit == g_MasterTextureLimit)
        return;
    g_MasterTextureLimit = limit;
    if (!reload)
        return;
    dynamic_array<Object*> textures(kMemTempAlloc);
    LiveTextures(textures, false);
    dynamic_array<Texture*> reloaded(kMemTempAlloc);
    for (Object* o : textures)
    {
        Texture* t = static_cast<Texture*>(o);
        if (t->HasMipMap() && t->IsReloadable())
        {
            t->UnloadFromGfxDevice(false);
            reloaded.push_back(t);
        }
    }
    if (IsGfxDevicePresent())
    {
        GfxDevice& device = GetGfxDevice();
        device.WaitOnCPUFence(device.InsertCPUFence());
    }
    for (Texture* t : reloaded)
        t->UploadToGfxDevice();
}

int Texture::GetAnisotropicFilteringMode()
{
    return g_AnisotropicFilteringMode;
}

void Texture::SetAnisotropicFilteringMode(int mode, bool force)
{
    if (mode == g_AnisotropicFilteringMode && !force)
        return;
    g_AnisotropicFilteringMode = mode;
    if (mode == 2)
        SetGlobalAnisoLimits(9, 16);
    else if (mode == 0)
        SetGlobalAnisoLimits(1, 1);
    else
        SetGlobalAnisoLimits(1, 16);
    dynamic_array<Object*> textures(kMemTempAlloc);
    LiveTextures(textures, false);
    for (Object* o : textures)
        static_cast<Texture*>(o)->ApplySettings();
}

void Texture::ReloadAll(bool unload, bool upload, bool force)
{
    dynamic_array<Object*> textures(kMemTempAlloc);
    LiveTextures(textures, true);
    for (Object* o : textures)
    {
        Texture* t = static_cast<Texture*>(o);
        if (unload)
            t->UnloadFromGfxDevice(force);
        if (upload)
            t->UploadToGfxDevice();
    }
}

bool Texture::UploadImage2D(const UploadImage2DRequest& request)
{
    const uint8_t* data = request.data;
    uint64_t size = request.dataSize;
    int32_t format = request.format;
    uint32_t flags = request.uploadFlags;
    int mipCount = std::max(request.mipCount, 1);
    dynamic_array<uint8_t> decoded(kMemTempAlloc);
    if (IsCrunchedFormat(format) || (flags & 4) != 0)
    {
        if (data == nullptr)
            return false;
        if (!DecompressCrunch(data, size, format, mipCount, request.width, request.height, 1, 0, decoded))
        {
            LOG_ERROR("Failed to decompress Crunch texture data (size %dx%d format %d mips %d)", request.width,
                      request.height, format, mipCount);
            return false;
        }
        data = decoded.data();
        size = decoded.size();
        flags &= ~1u;
    }
    GfxDevice& device = request.device != nullptr ? *request.device : GetGfxDevice();
    int width = request.width, height = request.height;
    // Leave out top levels: never down to 7 pixels or less a side, and more
    // while the top level is larger than the device takes.
    const int maxSize = GetGraphicsCaps().maxTextureSize;
    int skip = 0;
    const int wanted = std::min(request.mipsToSkip, mipCount - 1);
    while (skip < mipCount - 1)
    {
        const int w = std::max(1, width >> skip), h = std::max(1, height >> skip);
        const bool tooLarge = w > maxSize || h > maxSize;
        const int nw = std::max(1, width >> (skip + 1)), nh = std::max(1, height >> (skip + 1));
        if (!tooLarge && (skip >= wanted || nw <= 7 || nh <= 7))
            break;
        ++skip;
    }
    const int topWidth = std::max(1, width >> skip), topHeight = std::max(1, height >> skip);
    static const uint8_t kFallbackPixel[4] = {255, 128, 128, 255};
    if (topWidth > maxSize || topHeight > maxSize)
    {
        device.UploadTexture2D(request.texture, 2, kFallbackPixel, 4, 1, 1,
                               GetGraphicsFormatForTextureFormat(5, false), 1, request.uploadFlags, request.passThrough);
        return true;
    }
    const uint64_t skipped = CalculateImageMipMapSize(width, height, format, skip);
    if (data != nullptr && skipped <= size)
    {
        data += skipped;
        size -= skipped;
    }
    GraphicsFormat graphics = GetGraphicsFormatForTextureFormat(format, request.colorSpace == 1);
    if (graphics == kFormatNone)
        graphics = GetGraphicsFormatForTextureFormat(format, false);
    device.UploadTexture2D(request.texture, 2, data, int(std::min<uint64_t>(size, INT32_MAX)), topWidth, topHeight,
                           graphics, mipCount - skip, flags, request.passThrough);
    return true;
}

template<class TransferFunction>
void Texture::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_ForcedFallbackFormat, "m_ForcedFallbackFormat");
    transfer.Transfer(m_DownscaleFallback, "m_DownscaleFallback");
    transfer.Align();
}

IMPLEMENT_OBJECT_SERIALIZE(Texture)

void TextureSettings::SetAnisotropicFilteringMode(int mode)
{
    Texture::SetAnisotropicFilteringMode(mode, false);
}

int TextureSettings::GetAnisotropicFilteringMode()
{
    return Texture::GetAnisotropicFilteringMode();
}

void TextureSettings::SetGlobalMipLimit(int limit)
{
    Texture::SetMasterTextureLimit(limit, true);
}

int TextureSettings::GetGlobalMipLimit()
{
    return Texture::GetMasterTextureLimit();
}
