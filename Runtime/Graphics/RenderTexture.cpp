#include "Runtime/Graphics/RenderTexture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Containers/hash_map.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "serialize/TransferKinds.h"

BRUME_IMPLEMENT_OBJECT_CLASS(RenderTexture, &Texture::s_TypeRecord, "RenderTexture", "", 84, false, nullptr, nullptr,
                             nullptr)

namespace
{
typedef core::hash_map<RenderSurfaceHandle, RenderTexture*, core::hash<RenderSurfaceHandle>,
                       core::equal_to<RenderSurfaceHandle>>
    SurfaceMap;

SurfaceMap& Surfaces()
{
    static SurfaceMap* map = new SurfaceMap(kMemGfxDevice);
    return *map;
}

RenderTexture* g_LiveHead = nullptr;
uint64_t g_MemoryTotal = 0;
int g_GrabCount = 0;

bool IsPowerOfTwo(int v)
{
    return v > 0 && (v & (v - 1)) == 0;
}

// Colour bytes per pixel by render-texture format.
const uint8_t kColorBytes[kRenderTextureFormatTableCount] = {4, 4, 8, 4, 2, 2, 2, 4, 4, 8, 8, 16, 8, 4,
                                                              4, 2, 1, 16, 8, 4, 4, 4, 4, 4, 8, 2, 8, 4};

int FloorLog2(int v)
{
    int r = 0;
    while (v > 1)
    {
        v >>= 1;
        ++r;
    }
    return r;
}

GraphicsFormat DepthGraphicsFormat(int depthFormat)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (depthFormat == 1)
        return caps.defaultFormats[4];
    if (depthFormat == 2)
        return caps.defaultFormats[3];
    return kFormatNone;
}

bool IsNativeDepth(const RenderTextureDescriptor& d, const GraphicsCaps& caps)
{
    return (d.colorFormat == 1 && caps.hasDepthRenderTextures) ||
           (d.colorFormat == 3 && caps.hasShadowSamplingRenderTextures);
}

bool HasShaderCap(const GraphicsCaps& caps, int bit)
{
    return (caps.shaderCaps & (1u << bit)) != 0;
}
} // namespace

uint64_t GetRenderTextureMemoryTotal()
{
    return g_MemoryTotal;
}

int GetRenderTextureGrabCount()
{
    return g_GrabCount;
}

RenderTexture::RenderTexture(MemLabelId label, ObjectCreationMode mode)
    : Texture(label, mode), secondaryTextureID(NewTextureID())
{
    m_TextureSettings.m_WrapU = m_TextureSettings.m_WrapV = m_TextureSettings.m_WrapW = 1;
}

RenderTexture::~RenderTexture()
{
    // Objects freed without PrepareForDestroy must not stay listed or mapped.
    DestroySurfaces();
    Unlink();
    ReleaseTextureID(secondaryTextureID);
}

void RenderTexture::LinkFront()
{
    Unlink();
    m_Next = g_LiveHead;
    if (g_LiveHead != nullptr)
        g_LiveHead->m_Prev = this;
    g_LiveHead = this;
    m_Linked = true;
}

void RenderTexture::Unlink()
{
    if (!m_Linked)
        return;
    if (m_Prev != nullptr)
        m_Prev->m_Next = m_Next;
    else
        g_LiveHead = m_Next;
    if (m_Next != nullptr)
        m_Next->m_Prev = m_Prev;
    m_Prev = m_Next = nullptr;
    m_Linked = false;
}

int RenderTexture::LiveCount()
{
    int n = 0;
    for (RenderTexture* t = g_LiveHead; t != nullptr; t = t->m_Next)
        ++n;
    return n;
}

void RenderTexture::PrepareForDestroy()
{
    Release();
    Unlink();
    if (secondaryTextureID.IsValid())
        RemoveFromIDMap(secondaryTextureID);
    Texture::PrepareForDestroy();
}

void RenderTexture::AfterLoad(AfterLoadMode mode)
{
    (void)mode;
    SanitizeDesc(m_Desc);
    UpdateResolvedColorFormat();
    if (HasDepthFormat())
        m_TextureSettings.m_WrapU = m_TextureSettings.m_WrapV = m_TextureSettings.m_WrapW = 1;
    LinkFront();
    UpdateTexelSizeAndMipCount((m_Desc.flags & kRTMipMap) != 0);
}

size_t RenderTexture::GetExtraMemoryBytes() const
{
    const uint64_t bytes = EstimateMemorySize(m_Desc.width, m_Desc.height, m_Desc.volumeDepth, m_Desc.colorFormat,
                                              m_Desc.depthFormat, m_Desc.dimension, (m_Desc.flags & kRTMipMap) != 0);
    return size_t(bytes * uint64_t(std::max(1, m_Desc.antiAliasing)));
}

bool RenderTexture::IsMemoryless() const
{
    const uint32_t bit = HasDepthFormat() ? kRTMemorylessDepth : kRTMemorylessColor;
    return (m_Desc.memoryless & bit) != 0;
}

int RenderTexture::GetImageCount() const
{
    switch (m_Desc.dimension)
    {
    case 3:
    case 5:
    case 6:
        return m_Desc.volumeDepth;
    case 4:
        return 6;
    default:
        return 1;
    }
}

void RenderTexture::UpdateResolvedColorFormat()
{
    m_ResolvedColorFormat = uint32_t(m_Desc.colorFormat);
    GfxDevice* device = GetUnderlyingGfxDevicePointer();
    if (device == nullptr)
        return;
    if (m_Desc.colorFormat == 7)
        m_ResolvedColorFormat = uint32_t(device->GetDefaultRenderTextureFormat());
    else if (m_Desc.colorFormat == 9)
        m_ResolvedColorFormat = uint32_t(device->GetDefaultHDRRenderTextureFormat());
}

bool RenderTexture::RefuseWhenCreated(const char* what) const
{
    if (!IsCreated())
        return false;
    LOG_ERROR_OBJ(GetInstanceID(), "Setting %s of already created render texture is not supported!", what);
    return true;
}

// ---------------------------------------------------------------- setters

void RenderTexture::SetWidth(int width)
{
    if (RefuseWhenCreated("width"))
        return;
    m_Desc.width = width;
    UpdateTexelSizeAndMipCount((m_Desc.flags & kRTMipMap) != 0);
}

void RenderTexture::SetHeight(int height)
{
    if (RefuseWhenCreated("height"))
        return;
    m_Desc.height = height;
    UpdateTexelSizeAndMipCount((m_Desc.flags & kRTMipMap) != 0);
}

void RenderTexture::SetColorFormat(int format)
{
    if (format < 0 || format >= kRenderTextureFormatTableCount)
    {
        LOG_ERROR("Invalid RenderTextureFormat!");
        return;
    }
    if (RefuseWhenCreated("color format"))
        return;
    m_Desc.colorFormat = format;
    UpdateResolvedColorFormat();
    if (HasDepthFormat() || (m_Desc.flags & kRTEyeTexture) != 0)
        m_TextureSettings.m_Aniso = 0;
}

void RenderTexture::SetDepthFormat(int format)
{
    if (format < 0 || format > 2)
    {
        LOG_ERROR("Invalid DepthBufferFormat!");
        return;
    }
    if (m_Desc.depthFormat == format || RefuseWhenCreated("depth format"))
        return;
    m_Desc.depthFormat = format;
}

void RenderTexture::SetDepthBits(int bits)
{
    SetDepthFormat(bits <= 0 ? 0 : bits <= 16 ? 1 : 2);
}

void RenderTexture::SetAntiAliasing(int samples)
{
    if (samples <= 0)
    {
        LOG_ERROR_OBJ(GetInstanceID(), "Invalid antiAliasing value (must be at least 1)");
        return;
    }
    if (m_Desc.antiAliasing == samples || RefuseWhenCreated("anti-aliasing"))
        return;
    m_Desc.antiAliasing = samples;
}

void RenderTexture::SetVolumeDepth(int depth)
{
    if (m_Desc.volumeDepth == depth || RefuseWhenCreated("volume depth"))
        return;
    m_Desc.volumeDepth = depth;
}

void RenderTexture::SetDimension(int dimension)
{
    if (dimension < 2 || dimension > 6)
    {
        LOG_ERROR_OBJ(GetInstanceID(),
                      "Setting unsupported RenderTexture dimension %d (only 2D, Cube, 3D, 2DArray, CubeArray are "
                      "supported)",
                      dimension);
        return;
    }
    if (m_Desc.dimension == dimension || RefuseWhenCreated("dimension"))
        return;
    m_Desc.dimension = dimension;
}

namespace
{
void SetBit(uint32_t& flags, uint32_t bit, bool on)
{
    flags = on ? flags | bit : flags & ~bit;
}
} // namespace

void RenderTexture::SetMipMap(bool enable)
{
    if (RefuseWhenCreated("mipmap mode"))
        return;
    SetBit(m_Desc.flags, kRTMipMap, enable && GetGraphicsCaps().hasMipMapRenderTextures);
    UpdateTexelSizeAndMipCount((m_Desc.flags & kRTMipMap) != 0);
}

#define RT_FLAG_SETTER(Name, Bit, What)                                                                                \
    void RenderTexture::Name(bool enable)                                                                              \
    {                                                                                                                  \
        if (((m_Desc.flags & (Bit)) != 0) == enable || RefuseWhenCreated(What))                                        \
            return;                                                                                                    \
        SetBit(m_Desc.flags, (Bit), enable);                                                                           \
    }

RT_FLAG_SETTER(SetAutoGenerateMips, kRTAutoGenerateMips, "mipmap generation")
RT_FLAG_SETTER(SetSRGBReadWrite, kRTSRGB, "sRGB mode")
RT_FLAG_SETTER(SetEyeTexture, kRTEyeTexture, "eye texture")
RT_FLAG_SETTER(SetEnableRandomWrite, kRTRandomWrite, "random write mode")
RT_FLAG_SETTER(SetUseDynamicScale, kRTDynamicallyScalable, "dynamic scaling")
#undef RT_FLAG_SETTER

void RenderTexture::SetCreatedFromScript(bool enable)
{
    SetBit(m_Desc.flags, kRTCreatedFromScript, enable);
}

void RenderTexture::SetBindTextureMS(bool enable)
{
    if (((m_Desc.flags & kRTBindMS) != 0) == enable)
        return;
    if (enable && m_Desc.dimension != 2 && m_Desc.dimension != 5)
    {
        LOG_ERROR_OBJ(GetInstanceID(), "Invalid operation for this texture type");
        return;
    }
    if (RefuseWhenCreated("bind as Texture2DMS"))
        return;
    SetBit(m_Desc.flags, kRTBindMS, enable);
}

void RenderTexture::SetVRUsage(int usage)
{
    if (m_Desc.vrUsage == usage || RefuseWhenCreated("XR usage"))
        return;
    m_Desc.vrUsage = usage;
}

void RenderTexture::SetAllocateWithVRDevice(bool color, bool depth)
{
    if (m_AllocateColorWithVRDevice != color && !RefuseWhenCreated("allocate color with VR device"))
        m_AllocateColorWithVRDevice = color;
    if (m_AllocateDepthWithVRDevice != depth && !RefuseWhenCreated("allocate depth with VR device"))
        m_AllocateDepthWithVRDevice = depth;
}

void RenderTexture::SetShadowSamplingMode(int mode)
{
    if (m_Desc.colorFormat != 3)
        return;
    m_Desc.shadowSamplingMode = mode;
    ApplySettings();
}

void RenderTexture::SetRenderTextureDesc(const RenderTextureDescriptor& desc)
{
    if (IsCreated())
    {
        LOG_ERROR_OBJ(GetInstanceID(), "Setting render texture desc of already created render texture is not supported!");
        return;
    }
    m_Desc.memoryless = desc.memoryless;
    m_Desc.vrUsage = desc.vrUsage;
    m_Desc.flags = desc.flags;
    m_Desc.shadowSamplingMode = desc.shadowSamplingMode;
    m_Desc.width = desc.width;
    m_Desc.height = desc.height;
    // The table-indexed fields go through their setters only: a value they
    // refuse must never be stored.
    SetWidth(desc.width);
    SetHeight(desc.height);
    SetColorFormat(desc.colorFormat);
    SetDepthFormat(desc.depthFormat);
    SetMipMap((desc.flags & kRTMipMap) != 0);
    SetBit(m_Desc.flags, kRTSRGB, (desc.flags & kRTSRGB) != 0);
    SetBit(m_Desc.flags, kRTMSAADepthTexture, (desc.flags & kRTMSAADepthTexture) != 0);
    SetAntiAliasing(desc.antiAliasing);
    SetVolumeDepth(desc.volumeDepth);
    SetDimension(desc.dimension);
    // BindMS depends on the dimension just set.
    m_Desc.flags &= ~kRTBindMS;
    SetBindTextureMS((desc.flags & kRTBindMS) != 0);
}

// ---------------------------------------------------------------- descriptors

void RenderTexture::SanitizeDesc(RenderTextureDescriptor& d)
{
    d.width = std::max(d.width, 1);
    d.height = std::max(d.height, 1);
    d.volumeDepth = std::max(d.volumeDepth, 1);
    d.antiAliasing = std::clamp(d.antiAliasing, 1, 32);
    // Stored descriptors index format tables: out-of-range values fall back
    // to the defaults.
    if (d.colorFormat < 0 || d.colorFormat >= kRenderTextureFormatTableCount)
        d.colorFormat = 0;
    if (d.depthFormat < 0 || d.depthFormat > 2)
        d.depthFormat = 2;
    if (d.dimension < 2 || d.dimension > 6)
        d.dimension = 2;
    if (IsDepthColorFormat(d.colorFormat))
        d.flags &= ~kRTMipMap;
    if (d.dimension == 4)
        d.height = d.width;
}

bool RenderTexture::ValidateDesc(RenderTextureDescriptor& d, const GfxDevice& device, const GraphicsCaps& caps,
                                 const Object* owner)
{
    const int id = owner != nullptr ? owner->GetInstanceID() : 0;
    if (d.width < 1 || d.height < 1)
    {
        LOG_ERROR_OBJ(id, "RenderTexture.Create failed: width & height must be larger than 0");
        return false;
    }
    if (d.colorFormat < 0 || d.colorFormat >= kRenderTextureFormatTableCount)
    {
        LOG_ERROR_OBJ(id, "Invalid RenderTextureFormat!");
        return false;
    }
    if (d.depthFormat < 0 || d.depthFormat > 2)
    {
        LOG_ERROR_OBJ(id, "Invalid DepthBufferFormat!");
        return false;
    }
    if (d.dimension < 2 || d.dimension > 6)
    {
        LOG_ERROR_OBJ(id,
                      "Setting unsupported RenderTexture dimension %d (only 2D, Cube, 3D, 2DArray, CubeArray are "
                      "supported)",
                      d.dimension);
        return false;
    }
    if (d.dimension == 4 && (!IsPowerOfTwo(d.width) || !IsPowerOfTwo(d.height) || d.width != d.height))
    {
        LOG_ERROR_OBJ(id, "RenderTexture.Create failed: cube maps must be power of two and width must match height");
        return false;
    }
    int resolved = d.colorFormat;
    if (resolved == 7)
        resolved = device.GetDefaultRenderTextureFormat();
    else if (resolved == 9)
        resolved = device.GetDefaultHDRRenderTextureFormat();
    const GraphicsFormat linear = GetGraphicsFormatForRenderTextureFormat(resolved, false);
    if (!device.IsRenderTargetSizeSupported(d.width, d.height, linear, d.dimension))
    {
        if (!IsPowerOfTwo(d.width) || !IsPowerOfTwo(d.height))
        {
            LOG_ERROR_OBJ(id, "RenderTexture.Create failed: requested size is too large.");
            return false;
        }
        if (caps.maxRenderTextureSize <= 3)
        {
            LOG_ERROR_OBJ(id, "RenderTexture.Create failed: maxRenderTextureSize(%d) is too small",
                          caps.maxRenderTextureSize);
            return false;
        }
        while (!device.IsRenderTargetSizeSupported(d.width, d.height, linear, d.dimension))
        {
            const int w = std::max(d.width / 2, 4), h = std::max(d.height / 2, 4);
            if (w == d.width && h == d.height)
                break;
            d.width = w;
            d.height = h;
        }
    }
    if (!caps.IsFormatSupported(linear, kUsageRender, 0))
    {
        LOG_ERROR_OBJ(id, "RenderTexture.Create failed: format unsupported - %s (%d).", GetFormatString(linear).c_str(),
                      d.colorFormat);
        return false;
    }
    if ((d.flags & kRTRandomWrite) != 0 && !caps.IsFormatSupported(linear, kUsageLoadStore, 0))
    {
        LOG_ERROR_OBJ(id, "RenderTexture.Create failed: format unsupported for random writes - %s (%d).",
                      GetFormatString(linear).c_str(), d.colorFormat);
        return false;
    }
    if ((!IsPowerOfTwo(d.width) || !IsPowerOfTwo(d.height)) && caps.npotRenderTextureSupport == 0)
    {
        LOG_ERROR_OBJ(id, "RenderTexture.Create failed: non-power-of-two sizes not supported.");
        return false;
    }
    switch (d.dimension)
    {
    case 4:
        if (!caps.hasRenderToCubemap || (!caps.hasCubemapDepthRenderTextures && IsDepthColorFormat(d.colorFormat)))
        {
            LOG_ERROR_OBJ(id, "RenderTexture.Create failed: cubemap not supported.");
            return false;
        }
        break;
    case 6:
        if (!HasShaderCap(caps, 13))
        {
            LOG_ERROR_OBJ(id, "RenderTexture.Create failed: CubeArray textures are not supported.");
            return false;
        }
        break;
    case 5:
        if (!HasShaderCap(caps, 10))
        {
            LOG_ERROR_OBJ(id, "RenderTexture.Create failed: 2DArray textures are not supported.");
            return false;
        }
        break;
    case 3:
        if (!caps.has3DTextures || (!caps.has3DRenderTextures && (d.flags & kRTRandomWrite) == 0))
        {
            LOG_ERROR_OBJ(id, "RenderTexture.Create failed: volume texture not supported.");
            return false;
        }
        break;
    default:
        break;
    }
    if ((d.flags & kRTRandomWrite) != 0 && (d.memoryless & kRTMemorylessColor) != 0)
    {
        LOG_WARNING_OBJ(id, "RenderTexture.Create: enableRandomWrite and RenderTextureMemoryless.Color are not "
                            "compatible, excluding RenderTextureMemoryles.Color.");
        d.memoryless &= ~kRTMemorylessColor;
    }
    if ((d.memoryless & kRTMemorylessColor) != 0 && d.antiAliasing > 1)
        d.memoryless &= ~kRTMemorylessColor;
    if (d.antiAliasing < 2 || !caps.hasMemorylessMSAA)
        d.memoryless &= ~kRTMemorylessMSAA;
    const bool nativeDepth = IsNativeDepth(d, caps);
    if (d.dimension == 3 && (d.depthFormat != 0 || nativeDepth))
    {
        LOG_ERROR_OBJ(id, "RenderTexture.Create failed: 3D textures with depth are not supported.");
        return false;
    }
    if (nativeDepth && d.depthFormat == 0)
    {
        LOG_WARNING_OBJ(id, "RenderTexture.Create: Depth|ShadowMap RenderTexture requested without a depth buffer. "
                            "Changing to a 16 bit depth buffer.");
        d.depthFormat = 1;
    }
    if (d.colorFormat == 3)
        d.shadowSamplingMode = 0;
    return true;
}

uint64_t RenderTexture::EstimateMemorySize(int width, int height, int volumeDepth, int colorFormat, int depthFormat,
                                           int dimension, bool mipMap)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    uint64_t bytes = colorFormat >= 0 && colorFormat < kRenderTextureFormatTableCount ? kColorBytes[colorFormat] : 0;
    if ((colorFormat == 3 && caps.hasShadowSamplingRenderTextures) || (colorFormat == 1 && caps.hasDepthRenderTextures))
        bytes = 0;
    const uint64_t w = uint64_t(std::max(width, 0)), h = uint64_t(std::max(height, 0));
    uint64_t base = w * h * bytes;
    if (dimension == 3 || dimension == 5 || dimension == 6)
        base *= uint64_t(std::max(volumeDepth, 0));
    else if (dimension == 4)
        base *= 6;
    uint64_t total = base;
    if (mipMap && caps.hasMipMapRenderTextures)
        total += base / 3;
    const uint64_t depthBytes = depthFormat == 1 ? 2 : depthFormat == 2 ? 4 : 0;
    return total + depthBytes * w * h;
}

void RenderTexture::UpdateTexelSizeAndMipCount(bool mipMap)
{
    m_MipCount = 1;
    if (m_Desc.width == 0 || m_Desc.height == 0)
        return;
    m_TexelSizeX = 1.0f / float(m_Desc.width);
    m_TexelSizeY = 1.0f / float(m_Desc.height);
    if (mipMap)
        m_MipCount = FloorLog2(std::max(m_Desc.width, m_Desc.height)) + 1;
}

// ---------------------------------------------------------------- surfaces

bool RenderTexture::CreateGPUResources(RenderSurfaceHandle adoptColor, RenderSurfaceHandle adoptDepth,
                                       bool skipValidation)
{
    if (IsCreated())
        return true;
    if (!IsGfxDevicePresent())
        return false;
    DestroySurfaces();
    GfxDevice& device = GetGfxDevice();
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (!skipValidation && !ValidateDesc(m_Desc, device, caps, this))
        return false;
    UpdateResolvedColorFormat();

    const bool nativeDepth = IsNativeDepth(m_Desc, caps);
    const bool npot = !IsPowerOfTwo(m_Desc.width) || !IsPowerOfTwo(m_Desc.height);
    bool mipMap = (m_Desc.flags & kRTMipMap) != 0 && caps.hasMipMapRenderTextures &&
                  (!npot || caps.npotRenderTextureSupport == 2);
    const bool sRGB = (m_Desc.flags & kRTSRGB) != 0 && PlayerSettingsActiveColorSpace() == 1 &&
                      int(m_ResolvedColorFormat) != device.GetDefaultHDRRenderTextureFormat();
    const GraphicsFormat linearColor = GetGraphicsFormatForRenderTextureFormat(int(m_ResolvedColorFormat), false);
    GraphicsFormat colorFormat = linearColor;
    if (sRGB)
    {
        const GraphicsFormat s = GetGraphicsFormatForRenderTextureFormat(int(m_ResolvedColorFormat), true);
        if (s != kFormatNone)
            colorFormat = s;
    }
    const GraphicsFormat depthFormat = DepthGraphicsFormat(m_Desc.depthFormat);

    int samples = std::clamp(m_Desc.antiAliasing, 1, 32);
    if (m_Desc.depthFormat != 0)
    {
        const bool dimensionOk = m_Desc.dimension == 2 || (m_Desc.dimension == 5 && caps.hasMultiview);
        if (!caps.hasMultiSampleRenderTextures || !dimensionOk)
            samples = 1;
        while (samples > 1)
        {
            const int index = GetSampleCountIndex(samples);
            const FormatUsage usage = GetMSAAUsage(index).usage;
            const bool depthOk = caps.IsFormatSupported(depthFormat, usage, 0);
            const bool colorOk = caps.IsFormatSupported(colorFormat, usage, 0);
            if (index != 0 && depthOk && colorOk)
                break;
            samples /= 2;
        }
    }
    const bool msaa = samples > 1;
    if (msaa)
        mipMap = false;
    const bool bindMS = (m_Desc.flags & kRTBindMS) != 0;
    const bool autoResolve =
        (m_Desc.dimension == 5 ? caps.hasMultiviewMultiSample : caps.hasMultiSampleAutoResolve) || bindMS;
    const bool needsResolveSurface = msaa && !autoResolve;

    TextureID colorID, resolveID, depthID;
    m_DepthBoundAsTexture = false;
    if (nativeDepth)
    {
        if (!msaa || bindMS || (m_Desc.flags & kRTMSAADepthTexture) != 0)
            depthID = m_TextureID;
    }
    else
    {
        if (needsResolveSurface)
            resolveID = m_TextureID;
        else
            colorID = m_TextureID;
        bool bindDepth = false;
        const bool sampleDepth = (m_Desc.flags & kRTSampleDepth) != 0;
        if (m_Desc.depthFormat != 0 && caps.hasDepthStencilTextures && m_Desc.dimension == 2)
            bindDepth = !msaa || sampleDepth;
        else if (m_Desc.depthFormat != 0 && caps.hasDepthStencilTextures && m_Desc.dimension == 5)
            bindDepth = !msaa || (autoResolve && m_Desc.vrUsage != 0);
        else
            bindDepth = sampleDepth;
        if (bindDepth)
        {
            depthID = secondaryTextureID;
            m_DepthBoundAsTexture = true;
        }
    }

    const bool dynamicScale = (m_Desc.flags & kRTDynamicallyScalable) != 0 && caps.hasDynamicResolution;
    uint32_t colorFlags = 0;
    if (mipMap)
        colorFlags |= 0x0002;
    if (sRGB)
        colorFlags |= 0x0004;
    if ((m_Desc.flags & kRTRandomWrite) != 0)
        colorFlags |= 0x0010;
    if ((m_Desc.flags & kRTAutoGenerateMips) != 0)
        colorFlags |= 0x0080;
    if ((m_Desc.flags & kRTAllowVerticalFlip) == 0)
        colorFlags |= 0x8000;
    if ((m_Desc.memoryless & (kRTMemorylessColor | kRTMemorylessMSAA)) != 0)
        colorFlags |= 0x2000;
    if (dynamicScale)
        colorFlags |= 0x0100;
    if (nativeDepth || (!colorID.IsValid() && !msaa))
        colorFlags |= 0x0040;
    if (m_AllocateColorWithVRDevice)
        colorFlags |= 0x0400;
    if (m_Desc.vrUsage != 0)
        colorFlags |= 0x0200;
    if (bindMS)
        colorFlags |= 0x4000;

    if (adoptColor != nullptr && (adoptColor->flags & kSurfaceCreateFailed) == 0)
        m_ColorSurface = device.AliasRenderSurface(colorID, adoptColor);
    else
        m_ColorSurface = device.CreateRenderColorSurface(colorID, m_Desc.width, m_Desc.height, samples,
                                                         m_Desc.volumeDepth, m_Desc.dimension, colorFormat, colorFlags);
    if (needsResolveSurface && !bindMS && (m_Desc.flags & kRTNoResolvedColorSurface) == 0)
        m_ResolvedColorSurface =
            device.CreateRenderColorSurface(resolveID, m_Desc.width, m_Desc.height, 1, m_Desc.volumeDepth,
                                            m_Desc.dimension, colorFormat, colorFlags & ~0x0040u);

    uint32_t depthFlags = 0;
    if (m_Desc.colorFormat == 3)
        depthFlags |= 0x0008;
    if ((m_Desc.flags & kRTDepthSurfaceOption) != 0)
        depthFlags |= 0x0020;
    if ((m_Desc.flags & kRTAllowVerticalFlip) == 0)
        depthFlags |= 0x8000;
    if ((m_Desc.memoryless & kRTMemorylessDepth) != 0)
        depthFlags |= 0x2000;
    if (dynamicScale)
        depthFlags |= 0x0100;
    if (m_Desc.depthFormat == 0)
    {
        depthFlags |= 0x1000;
        if (!depthID.IsValid())
            depthFlags |= 0x0040;
    }
    if (m_Desc.vrUsage != 0)
    {
        depthFlags |= 0x0200;
        if (m_AllocateDepthWithVRDevice)
            depthFlags |= 0x0400;
    }
    m_DepthIsBindableMS = bindMS || (msaa && (m_Desc.flags & kRTSampleDepth) != 0);
    if (m_DepthIsBindableMS)
        depthFlags |= 0x4000;
    if (adoptDepth != nullptr && (adoptDepth->flags & kSurfaceCreateFailed) == 0)
        m_DepthSurface = device.AliasRenderSurface(depthID, adoptDepth);
    else
        m_DepthSurface = device.CreateRenderDepthSurface(depthID, m_Desc.width, m_Desc.height, samples,
                                                         m_Desc.volumeDepth, m_Desc.dimension, depthFormat, depthFlags);

    if (m_ColorSurface == nullptr || m_DepthSurface == nullptr)
    {
        LOG_ERROR_OBJ(GetInstanceID(), "RenderTexture.Create failed");
        DestroySurfaces();
        return false;
    }
    m_RegisteredMemoryBytes = EstimateMemorySize(m_Desc.width, m_Desc.height, m_Desc.volumeDepth, m_Desc.colorFormat,
                                                 m_Desc.depthFormat, m_Desc.dimension, mipMap);
    g_MemoryTotal += m_RegisteredMemoryBytes;
    InsertIntoIDMap(m_TextureID, this);
    if (m_DepthBoundAsTexture)
        InsertIntoIDMap(secondaryTextureID, this);
    device.SetRenderSurfaceName(m_ColorSurface, GetName());
    device.SetRenderSurfaceName(m_DepthSurface, GetName());
    Surfaces().insert(m_ColorSurface, this);
    Surfaces().insert(m_DepthSurface, this);
    m_ColorSpace = sRGB ? 1 : 0;
    UpdateTexelSizeAndMipCount(mipMap);
    ApplySettings();
    return true;
}

void RenderTexture::DestroySurfaces()
{
    if (m_ColorSurface == nullptr && m_DepthSurface == nullptr)
        return;
    Surfaces().erase(m_ColorSurface);
    Surfaces().erase(m_DepthSurface);
    g_MemoryTotal -= std::min(g_MemoryTotal, m_RegisteredMemoryBytes);
    m_RegisteredMemoryBytes = 0;
    // No camera holds target buffers until the camera component lands.
    GfxDevice* device = IsGfxDevicePresent() ? &GetGfxDevice() : nullptr;
    RenderSurfaceHandle* surfaces[3] = {&m_ColorSurface, &m_ResolvedColorSurface, &m_DepthSurface};
    for (RenderSurfaceHandle* s : surfaces)
    {
        if (*s != nullptr && device != nullptr)
            device->DestroyRenderSurface(*s);
        *s = nullptr;
    }
}

void RenderTexture::Release()
{
    if (IsGfxDevicePresent() && IsCreated())
    {
        GfxDevice& device = GetGfxDevice();
        bool warned = false;
        if (FindActiveTarget(0) == this)
        {
            LOG_WARNING_OBJ(GetInstanceID(), "Releasing render texture that is set to be RenderTexture.active!");
            warned = true;
        }
        else
        {
            for (int i = 0; i < kMaxSupportedRenderTargets && !warned; ++i)
            {
                RenderSurfaceHandle s = device.GetActiveRenderColorSurface(i);
                if (s != nullptr && (s == m_ColorSurface || s == m_ResolvedColorSurface || s == m_DepthSurface))
                {
                    LOG_WARNING_OBJ(GetInstanceID(),
                                    "Releasing render texture that has a target bound as an active color surface!");
                    warned = true;
                }
            }
            if (!warned && m_DepthSurface != nullptr && device.GetActiveRenderDepthSurface() == m_DepthSurface)
            {
                LOG_WARNING_OBJ(GetInstanceID(),
                                "Releasing render texture that has a target bound as an active depth surface!");
                warned = true;
            }
        }
        if (warned)
            MakeActiveTarget(nullptr);
    }
    DestroySurfaces();
}

void RenderTexture::ReleaseAll()
{
    MakeActiveTarget(nullptr);
    for (RenderTexture* t = g_LiveHead; t != nullptr; t = t->m_Next)
        t->Release();
}

RenderTexture* RenderTexture::FindBySurface(RenderSurfaceHandle surface)
{
    if (surface == nullptr)
        return nullptr;
    SurfaceMap::iterator it = Surfaces().find(surface);
    return it != Surfaces().end() ? it->second : nullptr;
}

RenderTexture* RenderTexture::FindActiveTarget(int index)
{
    if (!IsGfxDevicePresent())
        return nullptr;
    GfxDevice& device = GetGfxDevice();
    RenderSurfaceHandle s = device.GetActiveRenderColorSurface(index);
    if (s == nullptr)
        s = device.GetActiveRenderDepthSurface();
    return FindBySurface(s);
}

// ---------------------------------------------------------------- targets

GfxRenderTargetSetup RenderTexture::BuildRenderTargetSetup(int count, RenderSurfaceHandle* colorSurfaces,
                                                           RenderSurfaceHandle depthSurface, int mip, int face,
                                                           int slice, uint32_t options)
{
    GfxDevice& device = GetGfxDevice();
    GfxRenderTargetSetup setup;
    count = std::clamp(count, 0, int(kMaxSupportedRenderTargets));
    setup.colorCount = count;
    for (int i = 0; i < count; ++i)
    {
        RenderSurfaceHandle s = colorSurfaces != nullptr && colorSurfaces[i] != nullptr
                                    ? colorSurfaces[i]
                                    : device.GetBackBufferColorSurface();
        setup.color[i] = s;
        if (s == nullptr)
            continue;
        setup.colorLoadAction[i] = (options & 0x4) != 0 ? 2 : s->loadAction;
        setup.colorStoreAction[i] = s->storeAction;
        if ((s->flags & kSurfaceNoStore) == 0)
            s->loadAction = s->storeAction = 0;
    }
    RenderSurfaceHandle depth = depthSurface != nullptr ? depthSurface : device.GetBackBufferDepthSurface();
    setup.depth = depth;
    if (depth != nullptr)
    {
        setup.depthLoadAction = (options & 0x8) != 0 ? 2 : depth->loadAction;
        setup.depthStoreAction = depth->storeAction;
        if ((depth->flags & kSurfaceNoStore) == 0)
            depth->loadAction = depth->storeAction = 0;
    }
    RenderSurfaceHandle first = count > 0 ? setup.color[0] : nullptr;
    if (first == nullptr || first->backBuffer)
        mip = 0;
    else
    {
        const int levels = FloorLog2(std::max({first->width, first->height, 1})) + 1;
        mip = std::clamp(mip, 0, levels - 1);
    }
    setup.mipLevel = mip;
    setup.cubemapFace = face;
    setup.depthSlice = slice;
    uint32_t flags = 0;
    if (options & 0x2)
        flags |= 0x8;
    if (options & 0x4)
        flags |= 0x1;
    if (options & 0x8)
        flags |= 0x2;
    flags |= options & 0x30;
    setup.flags = flags;
    return setup;
}

void RenderTexture::ApplyRenderTargetSetup(const GfxRenderTargetSetup& setup, RenderTexture* textureForFlip,
                                           uint32_t options)
{
    GfxDevice& device = GetGfxDevice();
    const bool backBuffer = setup.colorCount > 0 && setup.color[0] != nullptr && setup.color[0]->backBuffer;
    if ((setup.flags & 0x20) == 0)
    {
        const int bound = device.GetActiveRenderTargetCount();
        for (int i = 0; i < bound; ++i)
        {
            RenderSurfaceHandle s = device.GetActiveRenderColorSurface(i);
            if (s == nullptr)
                continue;
            bool inNew = false;
            for (int j = 0; j < setup.colorCount; ++j)
                inNew = inNew || setup.color[j] == s;
            if (inNew && (setup.flags & 0x8) == 0)
                continue;
            RenderTexture* owner = FindBySurface(s);
            if (owner != nullptr && owner->m_Desc.antiAliasing > 1 &&
                (owner->m_Desc.flags & (kRTNoResolvedColorSurface | kRTBindMS)) == 0 &&
                owner->m_ResolvedColorSurface != nullptr && owner->m_ColorSurface != nullptr)
                device.ResolveColorSurface(owner->m_ColorSurface, owner->m_ResolvedColorSurface);
        }
    }
    device.SetRenderTargetsChecked(setup);

    RenderSurfaceHandle first = setup.colorCount > 0 ? setup.color[0] : setup.depth;
    int width = 1, height = 1;
    if (first != nullptr)
    {
        width = std::max(1, first->width >> setup.mipLevel);
        height = std::max(1, first->height >> setup.mipLevel);
    }
    if ((options & 0x1) == 0)
    {
        // No camera renders yet: a texture gets its whole target, the back
        // buffer the screen.
        RectInt rect;
        rect.x = rect.y = 0;
        if (backBuffer)
        {
            rect.width = GetScreenManager().GetWidth();
            rect.height = GetScreenManager().GetHeight();
        }
        else
        {
            rect.width = width;
            rect.height = height;
        }
        device.SetViewport(rect);
    }
    const bool flip = !backBuffer && textureForFlip != nullptr &&
                      (textureForFlip->m_Desc.flags & kRTAllowVerticalFlip) != 0 &&
                      !GetGraphicsCaps().usesOpenGLTextureCoords;
    device.SetInvertProjectionMatrix(flip);
}

void RenderTexture::MakeActiveTarget(RenderTexture* texture, int mip, int face, int slice, uint32_t options)
{
    if (!IsGfxDevicePresent())
        return;
    if (texture != nullptr && !texture->CreateGPUResources())
        texture = nullptr;
    RenderSurfaceHandle color = nullptr, depth = nullptr;
    if (texture != nullptr)
    {
        color = texture->m_ColorSurface;
        depth = texture->m_DepthSurface;
        mip = std::clamp(mip, 0, std::max(texture->m_MipCount - 1, 0));
    }
    else
        mip = 0;
    const GfxRenderTargetSetup setup = BuildRenderTargetSetup(1, &color, depth, mip, face, slice, options);
    ApplyRenderTargetSetup(setup, texture, options);
}

void RenderTexture::MakeActiveTargets(int count, RenderSurfaceHandle* colorSurfaces, RenderSurfaceHandle depthSurface,
                                      RenderTexture** textures, int mip, int face, int slice, uint32_t options)
{
    if (!IsGfxDevicePresent())
        return;
    const GfxRenderTargetSetup setup =
        BuildRenderTargetSetup(count, colorSurfaces, depthSurface, mip, face, slice, options);
    ApplyRenderTargetSetup(setup, textures != nullptr ? textures[0] : nullptr, options);
}

// ---------------------------------------------------------------- operations

void RenderTexture::DiscardContents(bool color, bool depth)
{
    if (!IsCreated() || !IsGfxDevicePresent())
        return;
    GfxDevice& device = GetGfxDevice();
    if (color)
    {
        if (m_ColorSurface != nullptr)
            device.DiscardContents(m_ColorSurface);
        if (m_ResolvedColorSurface != nullptr)
            device.DiscardContents(m_ResolvedColorSurface);
    }
    if (depth && m_DepthSurface != nullptr)
        device.DiscardContents(m_DepthSurface);
}

void RenderTexture::UpdateSurfaces(uint32_t mask, int a, int b, bool flag, float f)
{
    if (!IsCreated() || !IsGfxDevicePresent())
        return;
    GfxDevice& device = GetGfxDevice();
    const RenderSurfaceHandle surfaces[3] = {m_ColorSurface, m_ResolvedColorSurface, m_DepthSurface};
    for (int i = 0; i < 3; ++i)
        if ((mask & (0x2u << i)) != 0 && surfaces[i] != nullptr)
            device.SetRenderSurfaceTextureSettings(surfaces[i], a, b, flag, f);
}

void RenderTexture::GenerateMips()
{
    if (m_ColorSurface == nullptr)
    {
        LOG_ERROR_OBJ(GetInstanceID(), "RenderTexture.GenerateMips failed: render texture is not rendered into yet, "
                                       "or does not have a color surface.");
        return;
    }
    if ((m_Desc.flags & kRTMipMap) == 0)
    {
        LOG_ERROR_OBJ(GetInstanceID(),
                      "RenderTexture.GenerateMips failed: render texture does not have mip maps (set useMipMap to true).");
        return;
    }
    if ((m_Desc.flags & kRTAutoGenerateMips) != 0)
    {
        LOG_ERROR_OBJ(GetInstanceID(), "RenderTexture.GenerateMips failed:  mipmaps for this render texture are "
                                       "generated automatically (set autoGenerateMips to false to disable that "
                                       "behavior).");
        return;
    }
    GetGfxDevice().GenerateMips(m_ColorSurface);
}

void RenderTexture::ResolveAntiAliasedSurface(RenderTexture& target)
{
    if (target.m_ColorSurface != nullptr && m_ColorSurface != nullptr)
        GetGfxDevice().ResolveColorSurface(m_ColorSurface, target.m_ColorSurface);
}

void RenderTexture::GrabPixels(int x, int y, int width, int height)
{
    if (!CreateGPUResources())
        return;
    RenderSurfaceHandle source = m_Desc.antiAliasing > 1 ? m_ResolvedColorSurface : m_ColorSurface;
    if (source == nullptr)
        return;
    // Sums in 64 bits: a huge negative origin must not wrap the size.
    int64_t w = width, h = height;
    if (x < 0)
    {
        w += x;
        x = 0;
    }
    if (y < 0)
    {
        h += y;
        y = 0;
    }
    w = std::min<int64_t>(w, m_Desc.width);
    h = std::min<int64_t>(h, m_Desc.height);
    if (w <= 0 || h <= 0)
        return;
    GetGfxDevice().GrabIntoRenderTexture(source, m_DepthSurface, x, y, int(w), int(h));
    ++g_GrabCount;
}

void RenderTexture::SetFlippedTexelSize(bool flipped)
{
    if (GetGraphicsCaps().usesOpenGLTextureCoords)
        return;
    const float magnitude = std::fabs(m_TexelSizeY);
    m_TexelSizeY = flipped ? -magnitude : magnitude;
}

bool RenderTexture::IsDynamicallyScaled() const
{
    return (m_Desc.flags & kRTDynamicallyScalable) != 0 && GetGraphicsCaps().hasDynamicResolution;
}

// No dynamic-resolution manager runs: the scale is 1.
int RenderTexture::GetScaledWidth() const
{
    return m_Desc.width;
}

int RenderTexture::GetScaledHeight() const
{
    return m_Desc.height;
}

bool RenderTexture::NeedsProjectionFlip() const
{
    return (m_Desc.flags & kRTAllowVerticalFlip) != 0 && !GetGraphicsCaps().usesOpenGLTextureCoords;
}

void RenderTexture::ApplySettings()
{
    if (HasDepthFormat() || m_DepthBoundAsTexture || (m_Desc.flags & kRTEyeTexture) != 0)
        m_TextureSettings.m_Aniso = 0;
    const GraphicsCaps& caps = GetGraphicsCaps();
    const GraphicsFormat linear = GetGraphicsFormatForRenderTextureFormat(int(m_ResolvedColorFormat), false);
    const GraphicsFormat renderable = caps.FindSupportedFallback(linear, kUsageRender);
    if (renderable != kFormatNone && !caps.IsFormatSupported(renderable, kUsageLinear, 0))
        m_TextureSettings.m_FilterMode = 0;
    if (!IsCreated() || !IsGfxDevicePresent())
        return;
    const bool npot = !IsPowerOfTwo(m_Desc.width) || !IsPowerOfTwo(m_Desc.height);
    const int colorSpace = GetActiveColorSpace();
    m_TextureSettings.Apply(m_TextureID, m_Desc.dimension, HasMipMap(), colorSpace, GetShadowSamplingMode(), npot);
    if (m_DepthBoundAsTexture)
        m_TextureSettings.Apply(secondaryTextureID, m_Desc.dimension, HasMipMap(), colorSpace, GetShadowSamplingMode(),
                                npot);
}

// ---------------------------------------------------------------- stored form

template<class TransferFunction>
void RenderTexture::Transfer(TransferFunction& transfer)
{
    Texture::Transfer(transfer);
    transfer.Transfer(m_Desc.width, "m_Width");
    transfer.Transfer(m_Desc.height, "m_Height");
    transfer.Transfer(m_Desc.antiAliasing, "m_AntiAliasing");
    transfer.Transfer(m_Desc.depthFormat, "m_DepthFormat");
    transfer.Transfer(m_Desc.colorFormat, "m_ColorFormat");
    bool mipMap = (m_Desc.flags & kRTMipMap) != 0;
    bool generateMips = (m_Desc.flags & kRTAutoGenerateMips) != 0;
    bool sRGB = (m_Desc.flags & kRTSRGB) != 0;
    bool dynamicScale = (m_Desc.flags & kRTDynamicallyScalable) != 0;
    bool bindMS = (m_Desc.flags & kRTBindMS) != 0;
    transfer.Transfer(mipMap, "m_MipMap");
    transfer.Transfer(generateMips, "m_GenerateMips");
    transfer.Transfer(sRGB, "m_SRGB");
    transfer.Transfer(dynamicScale, "m_UseDynamicScale");
    transfer.Transfer(bindMS, "m_BindMS");
    transfer.Align();
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
    transfer.Transfer(m_Desc.dimension, "m_Dimension");
    transfer.Transfer(m_Desc.volumeDepth, "m_VolumeDepth");
    if constexpr (TransferFunction::IsReading())
    {
        SetBit(m_Desc.flags, kRTMipMap, mipMap);
        SetBit(m_Desc.flags, kRTAutoGenerateMips, generateMips);
        SetBit(m_Desc.flags, kRTSRGB, sRGB);
        SetBit(m_Desc.flags, kRTDynamicallyScalable, dynamicScale);
        SetBit(m_Desc.flags, kRTBindMS, bindMS);
        m_TextureSettings.CheckConsistency();
    }
}

IMPLEMENT_OBJECT_SERIALIZE(RenderTexture)
