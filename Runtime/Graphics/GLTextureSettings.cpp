#include "Runtime/Graphics/GLTextureSettings.h"

#include <algorithm>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "serialize/TransferKinds.h"
#include "serialize/TransferUtility.h"

#include <type_traits>

namespace
{
int g_UserMinAniso = 1;
int g_UserMaxAniso = 16;

void RestrictFilter(GLTextureSettings& settings, GraphicsFormat format, FormatUsage usage)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    GraphicsFormat compatible = format;
    if (!caps.IsFormatSupported(format, usage, 0))
    {
        const GraphicsFormat fallback = caps.FindSupportedFallback(format, usage);
        if (fallback != kFormatNone)
            compatible = fallback;
    }
    if (!caps.IsFormatSupported(compatible, kUsageLinear, 0))
        settings.m_FilterMode = 0;
}
} // namespace

void SetGlobalAnisoLimits(int minimum, int maximum)
{
    g_UserMinAniso = minimum;
    g_UserMaxAniso = maximum;
    if (minimum < 1)
        LOG_ERROR("gUserMinAniso < 1");
    if (maximum > 16)
        LOG_ERROR("gUserMaxAniso > 16");
}

void GetGlobalAnisoLimits(int& minimum, int& maximum)
{
    minimum = g_UserMinAniso;
    maximum = g_UserMaxAniso;
}

void GLTextureSettings::CheckConsistency()
{
    m_FilterMode = std::clamp(m_FilterMode, 0, 2);
    m_WrapU = std::clamp(m_WrapU, 0, 3);
    m_WrapV = std::clamp(m_WrapV, 0, 3);
    m_WrapW = std::clamp(m_WrapW, 0, 3);
}

void GLTextureSettings::RestrictFilterForTextureFormat(int32_t textureFormat)
{
    RestrictFilter(*this, GetGraphicsFormatForTextureFormat(textureFormat, false), kUsageSample);
}

void GLTextureSettings::RestrictFilterForRenderTextureFormat(int32_t renderTextureFormat)
{
    RestrictFilter(*this, GetGraphicsFormatForRenderTextureFormat(renderTextureFormat, false), kUsageRender);
}

GfxTextureSamplerSettings GLTextureSettings::MakeSamplerSettings(int dimension, bool hasMips, int sRGBSampling,
                                                                 int samplingMode, bool nonPowerOfTwo) const
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    GfxTextureSamplerSettings s;
    int wraps[3] = {std::clamp(m_WrapU, 0, 3), std::clamp(m_WrapV, 0, 3), std::clamp(m_WrapW, 0, 3)};
    if (nonPowerOfTwo && caps.npotSupport < 2 && dimension == 2)
        wraps[0] = wraps[1] = wraps[2] = 1;
    if (!caps.hasMirrorOnceWrap)
    {
        if (wraps[0] == 3 || wraps[1] == 3 || wraps[2] == 3)
            LOG_WARNING("Using mirror once texture wrap mode which is not supported by the platform. Using mirror "
                        "wrap mode instead, check SystemInfo.supportsTextureWrapMirrorOnce before using.\n");
        for (int& w : wraps)
            if (w == 3)
                w = 2;
    }
    s.dimension = dimension;
    const int filter = std::clamp(m_FilterMode, 0, 2);
    s.filterMode = filter == 2 && !hasMips ? 1 : filter;
    s.wrapU = wraps[0], s.wrapV = wraps[1], s.wrapW = wraps[2];
    if (m_Aniso == 0 || m_FilterMode == 0)
        s.anisoLevel = 1;
    else
        s.anisoLevel = m_Aniso < g_UserMinAniso ? g_UserMinAniso : m_Aniso > g_UserMaxAniso ? g_UserMaxAniso : m_Aniso;
    s.mipBias = m_MipBias;
    s.hasMips = hasMips;
    s.sRGBSampling = sRGBSampling;
    s.samplingMode = samplingMode;
    return s;
}

void GLTextureSettings::ApplyToDevice(GfxDevice& device, TextureID texture, int dimension, bool hasMips,
                                      int sRGBSampling, int samplingMode, bool nonPowerOfTwo) const
{
    device.SetTextureParams(texture, MakeSamplerSettings(dimension, hasMips, sRGBSampling, samplingMode, nonPowerOfTwo));
}

void GLTextureSettings::Apply(TextureID texture, int dimension, bool hasMips, int sRGBSampling, int samplingMode,
                              bool nonPowerOfTwo) const
{
    ApplyToDevice(GetGfxDevice(), texture, dimension, hasMips, sRGBSampling, samplingMode, nonPowerOfTwo);
}

template<class TransferFunction>
void GLTextureSettings::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    TRANSFER(m_FilterMode);
    TRANSFER(m_Aniso);
    TRANSFER(m_MipBias);
    if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
    {
        if (transfer.IsStoredVersionAtMost(1))
        {
            int32_t wrapMode = m_WrapU;
            transfer.Transfer(wrapMode, "m_WrapMode");
            if (transfer.DidReadLastField())
                m_WrapU = m_WrapV = m_WrapW = wrapMode;
            return;
        }
    }
    TRANSFER(m_WrapU);
    TRANSFER(m_WrapV);
    TRANSFER(m_WrapW);
}

INSTANTIATE_TRANSFER(GLTextureSettings)
