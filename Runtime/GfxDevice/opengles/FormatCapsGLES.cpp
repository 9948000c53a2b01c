#include <algorithm>
#include <cstring>

#include "Runtime/GfxDevice/opengles/GLDispatch.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Shaders/GraphicsCaps.h"

namespace
{
constexpr uint32_t kSample = 0x1, kLinear = 0x2, kRender = 0x8, kBlend = 0x10, kLoadStore = 0x100;
constexpr uint32_t kSampleLinearRenderBlend = 27, kRenderBlend = 24, kSampleRenderBlend = 25, kLinearRenderBlend = 26;
constexpr uint32_t kMSAA = 0x1E00;
constexpr uint32_t kDescriptorRenderFlag = 0x1000;
} // namespace

void InitFormatCapsGLES(const GLDispatch& api, GraphicsCaps& engine)
{
    const GraphicsCapsGLES& caps = *GraphicsCapsGLES::s_Current;
    const uint32_t L = caps.level;
    const bool clamped = caps.clamped != 0;
    auto probe = [&](const char* name) { return api.QueryExtension(name); };
    auto when = [](bool condition, uint32_t bits) { return condition ? bits : 0u; };

    const bool notES2 = L != kGLContextLevelES20;
    const bool esLevel = IsGLESLevel(L);
    const bool es3 = IsGLLevelInRange(L, 2, 4);
    const bool desktop = IsGLDesktopLevel(L);
    const bool compute = (engine.shaderCaps & kShaderCapsCompute) != 0;
    const uint32_t LS = when(compute, kLoadStore);
    const uint32_t LSD = when(compute && desktop, kLoadStore);
    const bool sRGB = IsGLLevelInRange(L, 2, 12) || probe("GL_EXT_sRGB");
    const bool rg = caps.hasRGTextures != 0;
    const bool swz = caps.hasTextureSwizzle != 0;
    const bool norm16Ext = probe("GL_EXT_texture_norm16");
    const bool norm16 = desktop || (es3 && norm16Ext);
    const bool norm16Render = desktop || norm16Ext;
    const bool snormRender = desktop || probe("GL_EXT_render_snorm");
    const bool halfTex = clamped ? notES2 : (L == kGLContextLevelES20 ? probe("GL_OES_texture_half_float") : true);
    const bool floatTex = clamped ? notES2 : (L == kGLContextLevelES20 ? probe("GL_OES_texture_float") : true);
    const bool packedFloatTex =
        clamped ? notES2
                : (L == kGLContextLevelES20 ? probe("GL_APPLE_texture_packed_float") || probe("GL_NV_packed_float") : true);
    const uint32_t halfLinear =
        when(es3 || desktop || (L == kGLContextLevelES20 && probe("GL_OES_texture_half_float_linear")), kLinear);
    const uint32_t floatLinear = when(desktop || (esLevel && probe("GL_OES_texture_float_linear")), kLinear);
    const bool colorBufferFloat = probe("GL_EXT_color_buffer_float");
    const bool colorBufferHalf = probe("GL_EXT_color_buffer_half_float");
    const bool cbf = desktop || (!clamped && colorBufferFloat);
    const bool cbfAny = desktop || (!clamped && (probe("WEBGL_color_buffer_float") || colorBufferFloat));
    bool halfRender;
    if (desktop)
        halfRender = true;
    else if (clamped)
        halfRender = false;
    else if (colorBufferFloat)
        halfRender = !(esLevel && caps.isAdreno && strstr(engine.rendererString.c_str(), "Adreno (TM) 3") != nullptr);
    else if (colorBufferHalf)
        halfRender = es3 || (probe("GL_EXT_texture_rg") && probe("GL_OES_texture_half_float"));
    else
        halfRender = false;
    const bool halfOrFloatRender = desktop || (!clamped && (colorBufferFloat || colorBufferHalf));
    const bool floatBlend = probe("GL_EXT_float_blend");
    const bool bgra = desktop || swz || probe("GL_APPLE_texture_format_BGRA8888") ||
                      probe("GL_EXT_texture_format_BGRA8888") || probe("GL_IMG_texture_format_BGRA8888");
    const bool packedFloatRenderA =
        !clamped && (es3 || probe("GL_APPLE_texture_packed_float")) && probe("GL_APPLE_color_buffer_packed_float");
    bool packedFloatRenderB;
    if (desktop || L == kGLContextLevelES31AEP)
        packedFloatRenderB = true;
    else if (clamped)
        packedFloatRenderB = false;
    else if (L == kGLContextLevelES30 || L == kGLContextLevelES31)
        packedFloatRenderB = colorBufferFloat || probe("GL_APPLE_color_buffer_packed_float");
    else
        packedFloatRenderB = (probe("GL_APPLE_texture_packed_float") && probe("GL_APPLE_color_buffer_packed_float")) ||
                             probe("GL_NV_packed_float");
    const bool rgb10a2 = L == kGLContextLevelES20 ? probe("GL_EXT_texture_type_2_10_10_10_REV") : true;
    const bool s3tc = desktop || (!clamped && (probe("GL_EXT_texture_compression_s3tc") ||
                                               probe("WEBGL_compressed_texture_s3tc") ||
                                               probe("WEBKIT_WEBGL_compressed_texture_s3tc")));
    const bool s3tcSRGB = desktop || (!clamped && (probe("GL_EXT_sRGB") || probe("GL_NV_sRGB_formats") ||
                                                   caps.isIntel || probe("WEBGL_compressed_texture_s3tc_srgb")));
    const bool rgtc = desktop || (!clamped && (probe("GL_ARB_texture_compression_rgtc") ||
                                               probe("GL_EXT_texture_compression_rgtc")));
    const bool bptc = IsGLLevelInRange(L, 9, 12) || (!clamped && probe("GL_ARB_texture_compression_bptc"));
    const bool pvrtc =
        !clamped && (probe("GL_IMG_texture_compression_pvrtc") || probe("WEBGL_compressed_texture_pvrtc"));
    const bool pvrtcSRGB = !clamped && probe("GL_EXT_pvrtc_sRGB");
    const bool astc = (!clamped || L == kGLContextLevelES31AEP) &&
                      (probe("GL_KHR_texture_compression_astc_ldr") || probe("WEBGL_compressed_texture_astc_ldr"));
    bool etc2;
    if (caps.isAMD)
        etc2 = false;
    else if (IsGLLevelInRange(L, 10, 12) || es3)
        etc2 = true;
    else
        etc2 = !clamped && (probe("GL_ARB_ES3_compatibility") || probe("WEBGL_compressed_texture_es3"));
    const bool etc1 =
        etc2 || (!clamped && (probe("GL_OES_compressed_ETC1_RGB8_texture") || probe("WEBGL_compressed_texture_etc1")));

    uint32_t m[kFormatCount] = {};
    m[0] = kLinear;
    m[1] = kLinear | when(probe("GL_EXT_texture_sRGB_R8"), kSample);
    m[2] = kLinear | when(probe("GL_EXT_texture_sRGB_RG8"), kSample);
    m[3] = m[4] = sRGB ? kSampleLinearRenderBlend : kLinear;
    m[5] = kLinear | when(rg || esLevel, kSample) | when(rg, kRenderBlend) | LSD;
    m[6] = (rg ? kSampleLinearRenderBlend : kLinear) | LSD;
    m[7] = kSampleLinearRenderBlend;
    m[8] = kSampleLinearRenderBlend | LS;
    m[9] = m[10] = kLinear | when(notES2, kSample) | when(snormRender, kRenderBlend) | LSD;
    m[11] = kLinear | when(notES2, kSample) | when(desktop, kRenderBlend);
    m[12] = kLinear | when(notES2, kSample) | when(snormRender, kRenderBlend) | LS;
    const uint32_t integer = notES2 ? kSampleLinearRenderBlend : kLinear;
    for (int f : {13, 14, 17, 18, 29, 30, 33, 34, 38, 42})
        m[f] = integer | LSD;
    for (int f : {15, 19, 31, 35, 39, 43})
        m[f] = integer;
    for (int f : {16, 20, 32, 36, 37, 40, 41, 44})
        m[f] = integer | LS;
    for (int f : {21, 22, 24})
        m[f] = kLinear | when(norm16, kSample) | when(norm16Render, kRenderBlend) | LSD;
    m[23] = kLinear | when(norm16, kSample) | when(desktop, kRenderBlend);
    for (int f : {25, 26, 28})
        m[f] = kLinear | when(norm16, kSample) | when(snormRender, kRenderBlend) | LSD;
    m[27] = kLinear | when(norm16, kSample) | when(desktop, kRenderBlend);
    m[45] = m[46] = when(rg && halfTex, kSample) | when(halfRender, kRenderBlend) | LSD | halfLinear;
    m[47] = when(halfTex, kSample) | when(desktop, kRenderBlend) | halfLinear;
    m[48] = when(halfTex, kSample) | when(halfOrFloatRender, kRenderBlend) | LS | halfLinear;
    m[49] = when(rg && floatTex, kSample) | when(cbf, kRender) | when((desktop || floatBlend) && cbf, kBlend) | LS |
            floatLinear;
    m[50] = when(rg && floatTex, kSample) | when(cbf, kRender) | when((desktop || floatBlend) && cbf, kBlend) | LSD |
            floatLinear;
    m[51] = when(floatTex, kSample) | when(desktop, kRenderBlend) | floatLinear;
    m[52] = when(floatTex, kSample) | when(cbfAny, kRender) | when((desktop || floatBlend) && cbfAny, kBlend) | LS |
            floatLinear;
    m[53] = kLinear | when(L == kGLContextLevelES20, kSample);
    m[54] = kLinear | when(L == kGLContextLevelES20 || (rg && swz), kSample);
    m[55] = kLinear | when(swz && norm16, kSample);
    m[56] = m[58] = kLinear | when(swz, kSample);
    m[57] = m[59] = kLinear | when(bgra, kSample);
    for (int f = 60; f <= 65; ++f)
        m[f] = kLinear | when(notES2, kSample);
    m[66] = m[68] = kLinear | kRender | when(desktop, kSample);
    m[67] = kLinear | kRender;
    m[69] = m[71] = kLinear | kRender | kSample;
    m[70] = kLinear | kRender | when(esLevel, kSample);
    m[72] = kLinear | when(desktop, kSample | kRender);
    m[73] = kLinear | when(packedFloatTex, kSample) | when(packedFloatRenderA, kRenderBlend);
    m[74] = kLinear | when(packedFloatTex, kSample) | when(packedFloatRenderB, kRenderBlend) | LSD;
    m[75] = m[76] = (rgb10a2 ? kSampleLinearRenderBlend : kLinear) | LSD;
    m[77] = kLinear;
    for (int f = 80; f <= 89; ++f)
        m[f] = kLinear;
    m[78] = m[79] = kLinear | when(notES2, kSample);
    m[90] = kSampleRenderBlend | when(desktop, kLinear);
    m[91] = when(caps.hasDepth24, kSampleRenderBlend) | when(desktop, kLinear);
    m[92] = kRender | when(caps.hasPackedDepthStencil, 0x11) | when(desktop, kLinear);
    m[93] = m[94] = when(notES2, kSampleRenderBlend) | when(desktop, kLinear);
    m[95] = notES2 ? kSampleLinearRenderBlend : kLinear;
    for (int f : {96, 98, 100})
        m[f] = kLinear | when(s3tcSRGB, kSample);
    for (int f : {97, 99, 101})
        m[f] = kLinear | when(s3tc, kSample);
    for (int f = 102; f <= 105; ++f)
        m[f] = kLinear | when(rgtc, kSample);
    for (int f = 106; f <= 109; ++f)
        m[f] = kLinear | when(bptc, kSample);
    for (int f : {110, 112, 114, 116})
        m[f] = kLinear | when(pvrtcSRGB, kSample);
    for (int f : {111, 113, 115, 117})
        m[f] = kLinear | when(pvrtc, kSample);
    m[118] = kLinear | when(etc1, kSample);
    for (int f = 119; f <= 128; ++f)
        m[f] = kLinear | when(etc2, kSample);
    for (int f = 129; f <= 140; ++f)
        m[f] = kLinear | when(astc, kSample);
    m[141] = m[146] = kLinear;
    m[142] = m[143] = kLinearRenderBlend;
    m[144] = engine.hasDepthRenderTextures ? kLinear | kRender : kLinear;
    m[145] = engine.hasNativeShadowMap ? kLinear | kRender : kLinear;

    for (GraphicsFormat f = 0; f < kFormatCount; ++f)
    {
        if (m[f] & kRender)
        {
            m[f] |= kMSAA;
            if (GetDesc(f).flags & kDescriptorRenderFlag)
                m[f] |= 0x80;
        }
        engine.formatUsage[f] = m[f];
    }

    // Default colour formats: a 5-6-5 framebuffer at the ES levels gets the
    // 16-bit format.
    bool is565 = false;
    if (esLevel)
    {
        const FramebufferBits bits = api.GetFramebufferBits();
        is565 = bits.redBits == 5 && bits.greenBits == 6 && bits.blueBits == 5;
    }
    engine.defaultFormats[0] = is565 ? 71 : kFormatR8G8B8A8_SRGB;
    engine.defaultFormats[1] = is565 ? 71 : kFormatR8G8B8A8_UNorm;
    engine.defaultFormats[2] = engine.IsFormatSupported(kFormatR16G16B16A16_SFloat, kUsageRender, 0)
                                   ? int(kFormatR16G16B16A16_SFloat)
                                   : engine.defaultFormats[0];
}
