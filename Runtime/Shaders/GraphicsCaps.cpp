#include "Runtime/Shaders/GraphicsCaps.h"

#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Utilities/GlobalCallbacks.h"

GraphicsCaps::GraphicsCaps()
{
    for (uint32_t& usage : formatUsage)
        usage = 0x112;
    formatUsage[142] = 0xFFFFFFFFu;
    formatUsage[143] = 0xFFFFFFFFu;
}

bool GraphicsCaps::IsFormatSupported(GraphicsFormat format, FormatUsage usage, int mode) const
{
    const uint32_t bit = 1u << uint32_t(usage);
    if ((formatUsage[format] & bit) != 0 || mode == 0)
        return (formatUsage[format] & bit) != 0;
    if (mode == 1)
        return FindSupportedFallback(format, usage) != kFormatNone;
    return false;
}

GraphicsFormat GraphicsCaps::FindSupportedFallback(GraphicsFormat format, FormatUsage usage) const
{
    if (format == kFormatNone)
        return kFormatNone;
    const uint32_t bit = 1u << uint32_t(usage);
    GraphicsFormat current = format;
    // The chain is at most one pass over the table; a longer walk is a loop.
    for (uint32_t steps = 0; steps <= kFormatCount; ++steps)
    {
        if ((formatUsage[current] & bit) != 0)
            return current;
        const GraphicsFormat next = GetDesc(current).fallbackFormat;
        if (next == format || next == current)
            return kFormatNone;
        current = next;
    }
    return kFormatNone;
}

void GraphicsCaps::InitFormatUsage(uint32_t extraBits, const uint8_t textureFormatSupported[kTextureFormatTableCount],
                                   const uint8_t renderTextureFormatSupported[kRenderTextureFormatTableCount])
{
    for (uint32_t& usage : formatUsage)
        usage = extraBits | 0x112;
    for (int t = 0; t < kTextureFormatTableCount; ++t)
    {
        const GraphicsFormat linear = GetGraphicsFormatForTextureFormat(t, false);
        const GraphicsFormat srgb = GetGraphicsFormatForTextureFormat(t, true);
        formatUsage[linear] |= textureFormatSupported[t];
        if (srgb != linear)
            formatUsage[srgb] |= textureFormatSupported[t];
    }
    for (int r = 0; r < kRenderTextureFormatTableCount; ++r)
    {
        if (renderTextureFormatSupported[r] == 0)
            continue;
        formatUsage[GetGraphicsFormatForRenderTextureFormat(r, false)] |= 1u << kUsageRender;
        if (r == 0 || r == 22 || r == 26 || r == 27)
            formatUsage[GetGraphicsFormatForRenderTextureFormat(r, true)] |= 1u << kUsageRender;
    }
}

void GraphicsCaps::FinishDeviceCaps(int renderer)
{
    if ((shaderCaps & (1u << 7)) != 0 && (formatUsage[144] & (1u << kUsageRender)) != 0)
    {
        supportsRenderPath2 = physicalMemoryMB == 0 || physicalMemoryMB >= 450;
        supportsRenderPath3 = supportsRenderPath2 && maxMRTs > 3;
    }
    else
    {
        supportsRenderPath2 = false;
        supportsRenderPath3 = false;
    }
    if (renderer == 16)
        supportsRenderPath3 = supportsRenderPath3 && metal.metalGPUFamily2;
    GetGlobalCallbacks().graphicsCapsInitialized.Invoke();
}

void GraphicsCaps::ReleaseStrings()
{
    for (std::string* s : {&rendererString, &vendorString, &driverVersionString, &fixedVersionString,
                           &driverLibraryString})
        std::string().swap(*s);
}

void GraphicsCaps::Reset()
{
    *this = GraphicsCaps();
}

GraphicsCaps& GetGraphicsCaps()
{
    static GraphicsCaps s_Caps;
    return s_Caps;
}

std::string CheckGraphicsRequirements(const GraphicsCaps& caps, int renderer)
{
    constexpr int kNullRenderer = 4;
    if (!caps.hasSRGB && renderer != kNullRenderer && PlayerSettingsActiveColorSpace() == kLinearColorSpace)
    {
        std::string message = "Your GPU (";
        message += caps.rendererString;
        message += ") or driver doesn't support linear rendering";
        return message;
    }
    return std::string();
}
