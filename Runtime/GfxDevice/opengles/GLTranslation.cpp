#include "Runtime/GfxDevice/opengles/GLTranslation.h"

#include "Runtime/GfxDevice/opengles/GLHeaders.h"

#include <algorithm>
#include <iterator>

#include "Runtime/GfxDevice/opengles/GLContextLevel.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"

namespace
{
// Desktop and vendor names the ES headers lack.
constexpr GLenum kGL_RGB16 = 0x8054;
constexpr GLenum kGL_RGBA16 = 0x805B;
constexpr GLenum kGL_ALPHA8 = 0x803C;
constexpr GLenum kGL_ALPHA16 = 0x803E;
constexpr GLenum kGL_BGRA8 = 0x93A1;
constexpr GLenum kGL_COMPRESSED_SRGB_S3TC_DXT1 = 0x8C4C;
constexpr GLenum kGL_COMPRESSED_RGB_S3TC_DXT1 = 0x83F0;
constexpr GLenum kGL_COMPRESSED_SRGB_ALPHA_S3TC_DXT3 = 0x8C4E;
constexpr GLenum kGL_COMPRESSED_RGBA_S3TC_DXT3 = 0x83F2;
constexpr GLenum kGL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5 = 0x8C4F;
constexpr GLenum kGL_COMPRESSED_RGBA_S3TC_DXT5 = 0x83F3;
constexpr GLenum kGL_COMPRESSED_RED_RGTC1 = 0x8DBB;
constexpr GLenum kGL_COMPRESSED_SIGNED_RED_RGTC1 = 0x8DBC;
constexpr GLenum kGL_COMPRESSED_RG_RGTC2 = 0x8DBD;
constexpr GLenum kGL_COMPRESSED_SIGNED_RG_RGTC2 = 0x8DBE;
constexpr GLenum kGL_BPTC[4] = {0x8E8F, 0x8E8E, 0x8E8D, 0x8E8C};
constexpr GLenum kGL_PVRTC[8] = {0x8A54, 0x8C01, 0x8A55, 0x8C00, 0x8A56, 0x8C03, 0x8A57, 0x8C02};
constexpr GLenum kGL_DEPTH_COMPONENT16_NONLINEAR_NV = 0x8E2C;
constexpr GLenum kGL_LUMINANCE = 0x1909;
constexpr GLenum kGL_ALPHA = 0x1906;
constexpr GLenum kGL_BGRA = 0x80E1;
constexpr GLenum kGL_SRGB_EXT = 0x8C40;
constexpr GLenum kGL_SRGB_ALPHA_EXT = 0x8C42;
constexpr GLenum kGL_SR8 = 0x8FBD;
constexpr GLenum kGL_SRG8 = 0x8FBE;
constexpr GLenum kGL_ETC1_RGB8 = 0x8D64;
constexpr GLenum kGL_HALF_FLOAT_OES = 0x8D61;
constexpr GLenum kGL_STENCIL_INDEX = 0x1901;

struct TargetDimension
{
    GLenum target;
    int dimension;
};
const TargetDimension kTargetDimensions[] = {
    {GL_TEXTURE_2D, 2},           {GL_TEXTURE_3D, 3},
    {GL_TEXTURE_CUBE_MAP, 4},     {GL_TEXTURE_2D_ARRAY, 5},
    {GL_TEXTURE_CUBE_MAP_ARRAY, 6}, {GL_TEXTURE_BUFFER, 7},
    {GL_TEXTURE_2D_MULTISAMPLE, 2}, {GL_TEXTURE_2D_MULTISAMPLE_ARRAY, 5},
};

// Sorted by type for the binary search.
const TargetDimension kSamplerDimensions[] = {
    {GL_SAMPLER_2D, 2},
    {GL_SAMPLER_3D, 3},
    {GL_SAMPLER_CUBE, 4},
    {GL_SAMPLER_2D_SHADOW, 2},
    {GL_SAMPLER_2D_ARRAY, 5},
    {GL_SAMPLER_BUFFER, 7},
    {GL_SAMPLER_CUBE_SHADOW, 4},
    {GL_INT_SAMPLER_2D, 2},
    {GL_INT_SAMPLER_3D, 3},
    {GL_INT_SAMPLER_CUBE, 4},
    {GL_INT_SAMPLER_BUFFER, 7},
    {GL_UNSIGNED_INT_SAMPLER_2D, 2},
    {GL_UNSIGNED_INT_SAMPLER_3D, 3},
    {GL_UNSIGNED_INT_SAMPLER_CUBE, 4},
    {GL_UNSIGNED_INT_SAMPLER_BUFFER, 7},
    {GL_SAMPLER_CUBE_MAP_ARRAY, 6},
    {GL_SAMPLER_2D_MULTISAMPLE, 2},
    {GL_INT_SAMPLER_2D_MULTISAMPLE, 2},
    {GL_UNSIGNED_INT_SAMPLER_2D_MULTISAMPLE, 2},
};

const GLenum kLabelIdentifiers[10] = {
    GL_BUFFER_OBJECT_EXT, GL_SHADER_OBJECT_EXT, GL_PROGRAM_OBJECT_EXT, GL_VERTEX_ARRAY_OBJECT_EXT, GL_QUERY_OBJECT_EXT,
    GL_TRANSFORM_FEEDBACK, GL_SAMPLER,          GL_TEXTURE,           GL_RENDERBUFFER,             GL_FRAMEBUFFER};
} // namespace

GLenum GetDefaultTextureTargetGLES(int dimension)
{
    static const GLenum kTargets[6] = {GL_TEXTURE_2D,       GL_TEXTURE_3D,             GL_TEXTURE_CUBE_MAP,
                                       GL_TEXTURE_2D_ARRAY, GL_TEXTURE_CUBE_MAP_ARRAY, GL_TEXTURE_BUFFER};
    return dimension >= 2 && dimension <= 7 ? kTargets[dimension - 2] : 0;
}

void GLTranslation::Init(uint32_t level)
{
    const GraphicsCapsGLES& caps = *GraphicsCapsGLES::s_Current;
    m_FramebufferTargets[0] = caps.hasReadDrawFramebuffers ? GL_DRAW_FRAMEBUFFER : GL_FRAMEBUFFER;
    m_FramebufferTargets[1] = caps.hasReadDrawFramebuffers ? GL_READ_FRAMEBUFFER : GL_FRAMEBUFFER;

    const bool es20 = level == kGLContextLevelES20;
    const GLenum half = es20 ? kGL_HALF_FLOAT_OES : GL_HALF_FLOAT;
    const GLVertexFormatDesc vertexFormats[13] = {
        {GL_FLOAT, false, false},         {half, false, false},           {GL_UNSIGNED_BYTE, false, true},
        {GL_UNSIGNED_BYTE, false, true},  {GL_BYTE, false, true},         {GL_UNSIGNED_SHORT, false, true},
        {GL_SHORT, false, true},          {GL_UNSIGNED_BYTE, true, false}, {GL_BYTE, true, false},
        {GL_UNSIGNED_SHORT, true, false}, {GL_SHORT, true, false},        {GL_UNSIGNED_INT, true, false},
        {GL_INT, true, false}};
    std::copy(std::begin(vertexFormats), std::end(vertexFormats), m_VertexFormats);

    const uint32_t S = caps.hasTextureStorage ? 1 : 0;
    const uint32_t Sw = caps.hasTextureSwizzle ? S : 0;
    const uint32_t S3 = caps.disableCompressedStorage ? 0 : S;
    const bool sizedSRGB = !es20 || caps.hasTextureStorage;
    // hasSRGB belongs to the engine record; at the ES 3 levels and up it is
    // always set, and at level 1 only the unsized forms are affected.
    const bool hasSRGB = !es20;
    const GLenum srgb3 = sizedSRGB ? GL_SRGB8 : kGL_SRGB_EXT;
    const GLenum srgb3Format = sizedSRGB ? GL_RGB : (hasSRGB ? kGL_SRGB_EXT : GL_RGB);
    const GLenum srgb4 = sizedSRGB ? GL_SRGB8_ALPHA8 : kGL_SRGB_ALPHA_EXT;
    const GLenum srgb4Format = sizedSRGB ? GL_RGBA : (hasSRGB ? kGL_SRGB_ALPHA_EXT : GL_RGBA);
    const GLenum r8 = caps.hasRGTextures ? GL_R8 : kGL_LUMINANCE;
    const GLenum r8Format = caps.hasRGTextures ? GL_RED : kGL_LUMINANCE;
    const GLenum a8 = caps.hasTextureSwizzle ? GL_R8 : kGL_ALPHA;
    const GLenum a8Format = caps.hasTextureSwizzle ? GL_RED : kGL_ALPHA;
    GLenum bgra, bgraFormat;
    if (caps.hasTextureSwizzle)
    {
        bgra = es20 && !caps.hasTextureStorage ? GL_RGBA : GL_RGBA8;
        bgraFormat = GL_RGBA;
    }
    else if (!IsGLDesktopLevel(level))
    {
        bgra = caps.hasTextureStorage ? kGL_BGRA8 : kGL_BGRA;
        bgraFormat = kGL_BGRA;
    }
    else
    {
        bgra = GL_RGBA8;
        bgraFormat = kGL_BGRA;
    }
    const GLenum d16 = caps.hasDepthNonlinear ? kGL_DEPTH_COMPONENT16_NONLINEAR_NV : GL_DEPTH_COMPONENT16;
    const GLenum d24 = caps.hasDepth24 ? GL_DEPTH_COMPONENT24 : d16;
    const GLenum d24Type = caps.hasDepth24 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
    const GLenum etc = es20 ? kGL_ETC1_RGB8 : GL_COMPRESSED_RGB8_ETC2;

    GLFormatDesc* f = m_Formats;
    auto set = [&](int index, GLenum internalFormat, GLenum format, GLenum type, uint32_t flags) {
        f[index] = {internalFormat, format, type, flags};
    };
    for (int i = 0; i < kGraphicsFormatCountGLES; ++i)
        set(i, 0, 0, 0, S);
    set(1, kGL_SR8, GL_RED, GL_UNSIGNED_BYTE, S);
    set(2, kGL_SRG8, GL_RG, GL_UNSIGNED_BYTE, S);
    set(3, srgb3, srgb3Format, GL_UNSIGNED_BYTE, S);
    set(4, srgb4, srgb4Format, GL_UNSIGNED_BYTE, S);
    set(5, r8, r8Format, GL_UNSIGNED_BYTE, S);
    set(6, GL_RG8, GL_RG, GL_UNSIGNED_BYTE, S);
    set(7, GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE, S);
    set(8, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, S);
    const GLenum plain[4] = {GL_RED, GL_RG, GL_RGB, GL_RGBA};
    const GLenum integer[4] = {GL_RED_INTEGER, GL_RG_INTEGER, GL_RGB_INTEGER, GL_RGBA_INTEGER};
    struct Group
    {
        int first;
        GLenum internals[4];
        const GLenum* formats;
        GLenum type;
    };
    const Group groups[] = {
        {9, {GL_R8_SNORM, GL_RG8_SNORM, GL_RGB8_SNORM, GL_RGBA8_SNORM}, plain, GL_BYTE},
        {13, {GL_R8UI, GL_RG8UI, GL_RGB8UI, GL_RGBA8UI}, integer, GL_UNSIGNED_BYTE},
        {17, {GL_R8I, GL_RG8I, GL_RGB8I, GL_RGBA8I}, integer, GL_BYTE},
        {21, {GL_R16_EXT, GL_RG16_EXT, kGL_RGB16, kGL_RGBA16}, plain, GL_UNSIGNED_SHORT},
        {25, {GL_R16_SNORM_EXT, GL_RG16_SNORM_EXT, GL_RGB16_SNORM_EXT, GL_RGBA16_SNORM_EXT}, plain, GL_SHORT},
        {29, {GL_R16UI, GL_RG16UI, GL_RGB16UI, GL_RGBA16UI}, integer, GL_UNSIGNED_SHORT},
        {33, {GL_R16I, GL_RG16I, GL_RGB16I, GL_RGBA16I}, integer, GL_SHORT},
        {37, {GL_R32UI, GL_RG32UI, GL_RGB32UI, GL_RGBA32UI}, integer, GL_UNSIGNED_INT},
        {41, {GL_R32I, GL_RG32I, GL_RGB32I, GL_RGBA32I}, integer, GL_INT},
        {45, {GL_R16F, GL_RG16F, GL_RGB16F, GL_RGBA16F}, plain, half},
        {49, {GL_R32F, GL_RG32F, GL_RGB32F, GL_RGBA32F}, plain, GL_FLOAT},
    };
    for (const Group& group : groups)
        for (int i = 0; i < 4; ++i)
            set(group.first + i, group.internals[i], group.formats[i], group.type, S);
    set(53, kGL_LUMINANCE, kGL_LUMINANCE, GL_UNSIGNED_BYTE, Sw);
    set(54, a8, a8Format, GL_UNSIGNED_BYTE, Sw);
    set(55, GL_R16_EXT, GL_RED, GL_UNSIGNED_SHORT, S);
    set(56, srgb3, srgb3Format, GL_UNSIGNED_BYTE, S);
    set(57, srgb4, bgraFormat, GL_UNSIGNED_BYTE, S);
    set(58, GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE, S);
    set(59, bgra, bgraFormat, GL_UNSIGNED_BYTE, S);
    // 60 to 65 pair wide internal formats with byte types, which the GL
    // rejects; they stay unsupported here.
    set(66, GL_RGBA4, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, S);
    set(67, GL_RGBA4, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, S);
    set(68, GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, S);
    set(69, GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, S);
    set(70, GL_RGB5_A1, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, S);
    set(71, GL_RGB5_A1, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, S);
    set(72, GL_RGB5_A1, kGL_BGRA, GL_UNSIGNED_SHORT_5_5_5_1, S);
    set(73, GL_RGB9_E5, GL_RGB, GL_UNSIGNED_INT_5_9_9_9_REV, S);
    set(74, GL_R11F_G11F_B10F, GL_RGB, GL_UNSIGNED_INT_10F_11F_11F_REV, S);
    set(75, GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV, S);
    set(78, GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV, S);
    set(76, GL_RGB10_A2UI, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV, S);
    set(79, GL_RGB10_A2UI, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV, S);
    set(87, srgb3, GL_RGBA, GL_UNSIGNED_BYTE, S);
    set(88, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, S);
    set(89, GL_RGBA32F, GL_RGBA, GL_FLOAT, S);
    set(90, d16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, S);
    set(91, d24, GL_DEPTH_COMPONENT, d24Type, S);
    if (caps.hasPackedDepthStencil)
        set(92, GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, S);
    else
        set(92, d24, GL_DEPTH_COMPONENT, d24Type, S);
    set(93, GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT, S);
    set(94, GL_DEPTH32F_STENCIL8, GL_DEPTH_STENCIL, GL_FLOAT_32_UNSIGNED_INT_24_8_REV, S);
    set(95, GL_STENCIL_INDEX8, kGL_STENCIL_INDEX, GL_UNSIGNED_BYTE, S);
    const GLenum s3tc[6] = {kGL_COMPRESSED_SRGB_S3TC_DXT1,        kGL_COMPRESSED_RGB_S3TC_DXT1,
                            kGL_COMPRESSED_SRGB_ALPHA_S3TC_DXT3, kGL_COMPRESSED_RGBA_S3TC_DXT3,
                            kGL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5, kGL_COMPRESSED_RGBA_S3TC_DXT5};
    for (int i = 0; i < 6; ++i)
        set(96 + i, s3tc[i], 0, 0, S3);
    const GLenum rgtc[4] = {kGL_COMPRESSED_RED_RGTC1, kGL_COMPRESSED_SIGNED_RED_RGTC1, kGL_COMPRESSED_RG_RGTC2,
                            kGL_COMPRESSED_SIGNED_RG_RGTC2};
    for (int i = 0; i < 4; ++i)
    {
        set(102 + i, rgtc[i], 0, 0, S);
        set(106 + i, kGL_BPTC[i], 0, 0, S);
    }
    for (int i = 0; i < 8; ++i)
        set(110 + i, kGL_PVRTC[i], 0, 0, S);
    set(118, etc, 0, 0, S);
    const GLenum etc2[10] = {GL_COMPRESSED_SRGB8_ETC2,
                             GL_COMPRESSED_RGB8_ETC2,
                             GL_COMPRESSED_SRGB8_PUNCHTHROUGH_ALPHA1_ETC2,
                             GL_COMPRESSED_RGB8_PUNCHTHROUGH_ALPHA1_ETC2,
                             GL_COMPRESSED_SRGB8_ALPHA8_ETC2_EAC,
                             GL_COMPRESSED_RGBA8_ETC2_EAC,
                             GL_COMPRESSED_R11_EAC,
                             GL_COMPRESSED_SIGNED_R11_EAC,
                             GL_COMPRESSED_RG11_EAC,
                             GL_COMPRESSED_SIGNED_RG11_EAC};
    for (int i = 0; i < 10; ++i)
        set(119 + i, etc2[i], 0, 0, S);
    const GLenum astc[12] = {GL_COMPRESSED_SRGB8_ALPHA8_ASTC_4x4,   GL_COMPRESSED_RGBA_ASTC_4x4,
                             GL_COMPRESSED_SRGB8_ALPHA8_ASTC_5x5,   GL_COMPRESSED_RGBA_ASTC_5x5,
                             GL_COMPRESSED_SRGB8_ALPHA8_ASTC_6x6,   GL_COMPRESSED_RGBA_ASTC_6x6,
                             GL_COMPRESSED_SRGB8_ALPHA8_ASTC_8x8,   GL_COMPRESSED_RGBA_ASTC_8x8,
                             GL_COMPRESSED_SRGB8_ALPHA8_ASTC_10x10, GL_COMPRESSED_RGBA_ASTC_10x10,
                             GL_COMPRESSED_SRGB8_ALPHA8_ASTC_12x12, GL_COMPRESSED_RGBA_ASTC_12x12};
    for (int i = 0; i < 12; ++i)
        set(129 + i, astc[i], 0, 0, S);
    for (int i = 142; i <= 145; ++i)
        set(i, GL_RGBA4, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, S);
}

const GLFormatDesc& GLTranslation::GetFormatDesc(uint32_t format) const
{
    return m_Formats[format < uint32_t(kGraphicsFormatCountGLES) ? format : 0];
}

const GLVertexFormatDesc& GLTranslation::GetVertexFormatDesc(uint32_t format) const
{
    return m_VertexFormats[format < 13 ? format : 0];
}

GLenum GLTranslation::GetLabelIdentifier(uint32_t kind) const
{
    return kind < 10 ? kLabelIdentifiers[kind] : 0;
}

int GLTranslation::GetTextureDimension(GLenum target) const
{
    for (const TargetDimension& entry : kTargetDimensions)
        if (entry.target == target)
            return entry.dimension;
    return -1;
}

int GLTranslation::GetSamplerDimension(GLenum samplerType) const
{
    const TargetDimension* end = std::end(kSamplerDimensions);
    const TargetDimension* found = std::lower_bound(
        std::begin(kSamplerDimensions), end, samplerType,
        [](const TargetDimension& entry, GLenum type) { return entry.target < type; });
    return found != end && found->target == samplerType ? found->dimension : -1;
}

int GLTranslation::GetInternalFormatGraphicsFormat(GLenum internalFormat) const
{
    struct Entry
    {
        GLenum internalFormat;
        int format;
    };
    static const Entry kEntries[] = {
        {kGL_ALPHA, 54},          {kGL_ALPHA8, 54},        {kGL_ALPHA16, 55},          {GL_R8, 5},
        {GL_RG8, 6},              {GL_RGB8, 7},            {GL_R16_EXT, 21},           {GL_RG16_EXT, 22},
        {kGL_RGB16, 23},          {kGL_RGBA16, 24},        {GL_R16F, 45},              {GL_RG16F, 46},
        {GL_RGB16F, 47},          {GL_RGBA16F, 48},        {GL_R32F, 49},              {GL_RG32F, 50},
        {GL_RGB32F, 51},          {GL_RGBA32F, 52},        {GL_SRGB8, 3},              {kGL_SRGB_ALPHA_EXT, 4},
        {GL_SRGB8_ALPHA8, 4},     {kGL_BGRA8, 59},         {GL_RGBA4, 66},             {GL_RGB565, 68},
        {GL_RGB5_A1, 70},         {GL_RGB9_E5, 73},        {GL_R11F_G11F_B10F, 74},    {GL_RGB10_A2, 75},
        {GL_DEPTH_COMPONENT16, 90}, {kGL_DEPTH_COMPONENT16_NONLINEAR_NV, 90}, {GL_DEPTH_COMPONENT24, 91},
        {GL_DEPTH24_STENCIL8, 92}, {kGL_COMPRESSED_RED_RGTC1, 102}, {kGL_COMPRESSED_RG_RGTC2, 104},
        {kGL_ETC1_RGB8, 120},     {GL_COMPRESSED_RGB8_ETC2, 120}, {GL_COMPRESSED_RGB8_PUNCHTHROUGH_ALPHA1_ETC2, 122},
        {GL_COMPRESSED_RGBA8_ETC2_EAC, 124}, {GL_COMPRESSED_R11_EAC, 125}, {GL_COMPRESSED_SIGNED_R11_EAC, 126},
        {GL_COMPRESSED_RG11_EAC, 127}, {GL_COMPRESSED_SIGNED_RG11_EAC, 128},
    };
    for (const Entry& entry : kEntries)
        if (entry.internalFormat == internalFormat)
            return entry.format;
    // The compressed families map to their own table entries.
    for (int format = 96; format <= 140; ++format)
    {
        const bool listed = format <= 101 || (format >= 106 && format <= 117) || format >= 129;
        if (listed && m_Formats[format].internalFormat == internalFormat)
            return format;
    }
    return 8;
}
