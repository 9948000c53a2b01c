#include <algorithm>

#include "Runtime/GfxDevice/opengles/GLDispatch.h"
#include "Runtime/GfxDevice/opengles/GLTranslation.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/GfxDevice/opengles/TextureGLES.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/GraphicsCaps.h"

namespace
{
constexpr GLenum kGL_MIRROR_CLAMP_TO_EDGE = 0x8743;
constexpr GLenum kGL_TEXTURE_LOD_BIAS = 0x8501;
const GLenum kMagFilters[3] = {GL_NEAREST, GL_LINEAR, GL_LINEAR};
const GLenum kMinFilters[3] = {GL_NEAREST, GL_LINEAR, GL_LINEAR};
const GLenum kMinFiltersMipmapped[3] = {GL_NEAREST_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_LINEAR};

GLenum Wrap(int wrap)
{
    static const GLenum kWraps[4] = {GL_REPEAT, GL_CLAMP_TO_EDGE, GL_MIRRORED_REPEAT, kGL_MIRROR_CLAMP_TO_EDGE};
    if (wrap == 3 && !GetGraphicsCaps().hasMirrorOnceWrap)
        wrap = 2;
    return kWraps[std::clamp(wrap, 0, 3)];
}

int FilterIndex(int filter)
{
    return std::clamp(filter, 0, 2);
}

// The largest block extent of formats whose block is their minimum size.
int FormatBlockExtent(uint32_t format)
{
    const FormatDesc& desc = GetDesc(format);
    if ((desc.flags & kFormatPropertyBlockSizeIsMinTextureSize) == 0)
        return 1;
    return std::max({int(desc.blockWidth), int(desc.blockHeight), int(desc.blockDepth)});
}

// Binds the texture on the active unit and puts the previous one back.
class ScopedTextureBind
{
public:
    ScopedTextureBind(GLDispatch& api, GLuint name, GLenum target) : m_Api(api)
    {
        m_Unit = api.activeTextureUnit < kGLMaxTextureUnits ? api.activeTextureUnit : 0;
        m_Name = api.unitTextures[m_Unit];
        m_Target = api.unitTargets[m_Unit];
        api.ActiveTexture(m_Unit);
        api.BindTextureToActiveUnit(name, target);
    }
    ~ScopedTextureBind() { m_Api.BindTextureToActiveUnit(m_Name, m_Target); }

private:
    GLDispatch& m_Api;
    uint32_t m_Unit;
    GLuint m_Name;
    GLenum m_Target;
};

bool IsArrayTarget(GLenum target)
{
    return target == GL_TEXTURE_2D_ARRAY || target == GL_TEXTURE_CUBE_MAP_ARRAY;
}

} // namespace

GLuint GLDispatch::GenTexture()
{
    GLuint name = 0;
    glGenTextures(1, &name);
    return name;
}

GLuint GLDispatch::CreateTexture(GLenum target, uint32_t format, int mipCount, int samples, int width, int height,
                                 int depth)
{
    const GLuint name = GenTexture();
    TextureStorage(name, target, format, mipCount, samples, width, height, depth);
    return name;
}

void GLDispatch::DeleteTexture(GLuint& name)
{
    if (!IsValidGLName(name))
        return;
    UnbindTextureEverywhere(name);
    glDeleteTextures(1, &name);
    name = kGLNoName;
}

int GLDispatch::TextureStorage(GLuint name, GLenum target, uint32_t format, int mipCount, int samples, int width,
                               int height, int depth)
{
    const GraphicsCapsGLES& caps = *GraphicsCapsGLES::s_Current;
    const int dimension = Translation().GetTextureDimension(target);
    const GLFormatDesc& desc = Translation().GetFormatDesc(format);
    int levels = mipCount;
    if (mipCount >= 2)
    {
        const int skipped = MipCountForSize(FormatBlockExtent(format), 1, 1);
        levels = skipped > mipCount ? 1 : mipCount + 1 - skipped;
    }
    const int storageLevels = caps.hasMaxLevel ? mipCount : levels;

    ScopedTextureBind bind(*this, name, target);
    const bool multisample = (target == GL_TEXTURE_2D_MULTISAMPLE || target == GL_TEXTURE_2D_MULTISAMPLE_ARRAY) &&
                             caps.hasMultisampleTextures;
    GLint immutable = GL_FALSE;
    if (caps.hasTextureStorage)
        glGetTexParameteriv(target, GL_TEXTURE_IMMUTABLE_FORMAT, &immutable);
    if (immutable != GL_TRUE)
    {
        if (!multisample)
        {
            glTexParameteri(target, GL_TEXTURE_MIN_FILTER, levels <= 1 ? GL_NEAREST : GL_NEAREST_MIPMAP_NEAREST);
            glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            if (caps.hasBaseLevel)
                glTexParameteri(target, GL_TEXTURE_BASE_LEVEL, 0);
            if (GetGraphicsCaps().hasMipMaxLevel)
                glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, levels - 1);
        }
        const bool volume = dimension == 3 || dimension == 5 || dimension == 6;
        if ((desc.flags & 1) == 0)
        {
            const GLenum internal = caps.level == kGLContextLevelES20 && !IsCompressedFormat(format)
                                        ? desc.format
                                        : desc.internalFormat;
            if (IsCompressedFormat(format))
            {
                // Per-level compressed volumes need an entry point the table
                // never loads; only 2D and cube images are made here.
                if (dimension == 2)
                    glCompressedTexImage2D(target, 0, internal, width, height, 0, 0, nullptr);
                else if (dimension == 4)
                    for (GLenum face = 0; face < 6; ++face)
                        glCompressedTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, internal, width, height, 0, 0,
                                               nullptr);
            }
            else if (dimension == 2)
            {
                if (multisample)
                    glTexImage2DMultisample(target, samples, internal, width, height, GL_TRUE);
                else
                    glTexImage2D(target, 0, GLint(internal), width, height, 0, desc.format, desc.type, nullptr);
            }
            else if (dimension == 4)
            {
                for (GLenum face = 0; face < 6; ++face)
                    glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, GLint(internal), width, height, 0,
                                 desc.format, desc.type, nullptr);
            }
            else if (volume)
            {
                glTexImage3D(target, 0, GLint(internal), width, height, depth, 0, desc.format, desc.type, nullptr);
            }
            if (mipCount > 1)
                glGenerateMipmap(target);
        }
        else if (volume)
        {
            if (multisample)
                glTexStorage3DMultisample(target, samples, desc.internalFormat, width, height, depth, GL_FALSE);
            else
                glTexStorage3D(target, storageLevels, desc.internalFormat, width, height, depth);
        }
        else if (multisample)
        {
            glTexStorage2DMultisample(target, samples, desc.internalFormat, width, height, GL_TRUE);
        }
        else
        {
            glTexStorage2D(target, storageLevels, desc.internalFormat, width, height);
        }
    }
    return levels;
}

void GLDispatch::GenerateMipmap(GLuint name, GLenum target)
{
    ScopedTextureBind bind(*this, name, target);
    glGenerateMipmap(target);
}

void GLDispatch::SetTextureSamplerState(GLenum target, const TextureSamplerStateGLES& state, bool sRGBDecode)
{
    if (target == GL_TEXTURE_2D_MULTISAMPLE || target == GL_TEXTURE_2D_MULTISAMPLE_ARRAY)
        return;
    const GraphicsCaps& engine = GetGraphicsCaps();
    const GraphicsCapsGLES& caps = *GraphicsCapsGLES::s_Current;
    glTexParameteri(target, GL_TEXTURE_WRAP_S, GLint(Wrap(state.wrapU)));
    glTexParameteri(target, GL_TEXTURE_WRAP_T, GLint(Wrap(state.wrapV)));
    if (engine.has3DTextures)
        glTexParameteri(target, GL_TEXTURE_WRAP_R, GLint(Wrap(state.wrapW)));
    const int filter = FilterIndex(state.filter);
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GLint(kMagFilters[filter]));
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER,
                    GLint(state.hasMipmaps ? kMinFiltersMipmapped[filter] : kMinFilters[filter]));
    if (state.anisotropy > 0 && engine.hasAnisoFilter)
        glTexParameteri(target, GL_TEXTURE_MAX_ANISOTROPY_EXT, std::min(engine.maxAnisotropy, state.anisotropy));
    if (IsGLDesktopLevel(caps.level))
        glTexParameterf(target, kGL_TEXTURE_LOD_BIAS, state.mipBias);
    if (engine.hasNativeShadowMap)
    {
        if (state.compareMode == 1)
        {
            glTexParameteri(target, GL_TEXTURE_COMPARE_MODE, GL_NONE);
        }
        else if (state.compareMode == 0)
        {
            glTexParameteri(target, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
            glTexParameteri(target, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        }
    }
    if (caps.hasSRGBDecode)
        glTexParameteri(target, GL_TEXTURE_SRGB_DECODE_EXT, sRGBDecode ? GL_DECODE_EXT : GL_SKIP_DECODE_EXT);
}

GLuint GLDispatch::CreateSampler(int filter, int wrapU, int wrapV, int wrapW, int anisotropy)
{
    const GraphicsCaps& engine = GetGraphicsCaps();
    GLuint sampler = 0;
    glGenSamplers(1, &sampler);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, GLint(Wrap(wrapU)));
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, GLint(Wrap(wrapV)));
    if (engine.has3DTextures)
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_R, GLint(Wrap(wrapW)));
    const int index = FilterIndex(filter);
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, GLint(kMagFilters[index]));
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, GLint(kMinFilters[index]));
    if (anisotropy > 0 && engine.hasAnisoFilter)
        glSamplerParameteri(sampler, GL_TEXTURE_MAX_ANISOTROPY_EXT, std::min(engine.maxAnisotropy, anisotropy));
    return sampler;
}

void GLDispatch::DeleteSampler(GLuint& sampler)
{
    if (!IsValidGLName(sampler))
        return;
    glDeleteSamplers(1, &sampler);
    sampler = kGLNoName;
}


void GLDispatch::UploadTexture(GLuint name, GLenum target, int sliceOrFace, uint32_t format, int level, int width,
                               int height, int depth, int imageSize, const void* data)
{
    ScopedTextureBind bind(*this, name, target);
    const GLFormatDesc& desc = Translation().GetFormatDesc(format);
    const bool compressed = IsCompressedFormat(format);
    const GLenum imageTarget =
        target == GL_TEXTURE_CUBE_MAP ? GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + sliceOrFace) : target;
    if (desc.flags & 1)
    {
        if (compressed)
        {
            if (IsArrayTarget(target))
                glCompressedTexSubImage3D(target, level, 0, 0, sliceOrFace, width, height, depth, desc.internalFormat,
                                          imageSize, data);
            else
                glCompressedTexSubImage2D(imageTarget, level, 0, 0, width, height, desc.internalFormat, imageSize,
                                          data);
        }
        else if (target == GL_TEXTURE_3D)
            glTexSubImage3D(target, level, 0, 0, 0, width, height, depth, desc.format, desc.type, data);
        else if (IsArrayTarget(target))
            glTexSubImage3D(target, level, 0, 0, sliceOrFace, width, height, depth, desc.format, desc.type, data);
        else
            glTexSubImage2D(imageTarget, level, 0, 0, width, height, desc.format, desc.type, data);
        return;
    }
    const GLenum internal = GraphicsCapsGLES::s_Current->level == kGLContextLevelES20 ? desc.format : desc.internalFormat;
    if (compressed)
    {
        if (IsArrayTarget(target))
            glCompressedTexSubImage3D(target, level, 0, 0, sliceOrFace, width, height, depth, desc.internalFormat,
                                      imageSize, data);
        else
            glCompressedTexImage2D(imageTarget, level, desc.internalFormat, width, height, 0, imageSize, data);
    }
    else if (target == GL_TEXTURE_3D)
        glTexImage3D(target, level, GLint(internal), width, height, depth, 0, desc.format, desc.type, data);
    else if (IsArrayTarget(target))
        glTexSubImage3D(target, level, 0, 0, sliceOrFace, width, height, depth, desc.format, desc.type, data);
    else
        glTexImage2D(imageTarget, level, GLint(internal), width, height, 0, desc.format, desc.type, data);
}

void GLDispatch::UploadTextureSubData(GLuint name, GLenum target, uint32_t format, int level, int x, int y, int z,
                                      int width, int height, int depth, int imageSize, const void* data)
{
    ScopedTextureBind bind(*this, name, target);
    const GLFormatDesc& desc = Translation().GetFormatDesc(format);
    if (IsCompressedFormat(format))
        glCompressedTexSubImage2D(target, level, x, y, width, height, desc.internalFormat, imageSize, data);
    else if (target == GL_TEXTURE_3D)
        glTexSubImage3D(target, level, x, y, z, width, height, depth, desc.format, desc.type, data);
    else
        glTexSubImage2D(target, level, x, y, width, height, desc.format, desc.type, data);
}

void GLDispatch::CopyTextureImage(const TextureRegionGLES& source, const TextureRegionGLES& destination,
                                  int sliceCount, int mipCount, int width, int height, int depth)
{
    if (GetGraphicsCaps().copyTextureSupport == 0)
        return;
    const bool source3D = source.target == GL_TEXTURE_3D;
    const bool destination3D = destination.target == GL_TEXTURE_3D;
    for (int slice = 0; slice < sliceCount; ++slice)
        for (int mip = 0; mip < mipCount; ++mip)
            glCopyImageSubData(source.name, source.target, source.level + mip, source.x, source.y,
                               (source3D ? source.z : source.slice) + slice, destination.name, destination.target,
                               destination.level + mip, destination.x, destination.y,
                               (destination3D ? destination.z : destination.slice) + slice, std::max(width >> mip, 1),
                               std::max(height >> mip, 1), destination3D ? std::max(depth >> mip, 1) : depth);
}

void GLDispatch::TextureBuffer(GLuint name, uint32_t format, GLuint buffer)
{
    ScopedTextureBind bind(*this, name, GL_TEXTURE_BUFFER);
    glTexBuffer(GL_TEXTURE_BUFFER, Translation().GetFormatDesc(format).internalFormat, buffer);
}

void GLDispatch::SetTextureSwizzle(GLenum target, int r, int g, int b, int a)
{
    // Channel sources 0-3, then the constants 0 and 1 (4 and 5).
    static const GLint kSources[6] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA, GL_ZERO, GL_ONE};
    auto source = [](int s) { return kSources[s >= 0 && s < 6 ? s : 0]; };
    glTexParameteri(target, GL_TEXTURE_SWIZZLE_R, source(r));
    glTexParameteri(target, GL_TEXTURE_SWIZZLE_G, source(g));
    glTexParameteri(target, GL_TEXTURE_SWIZZLE_B, source(b));
    glTexParameteri(target, GL_TEXTURE_SWIZZLE_A, source(a));
}

bool GLDispatch::TextureStorageSparse(GLenum target, uint32_t format, int levels, int width, int height,
                                      int& tileWidth, int& tileHeight, int& sparseLevels)
{
    constexpr GLenum kVirtualPageSizeX = 0x9195, kVirtualPageSizeY = 0x9196;
    constexpr GLenum kTextureSparse = 0x91A6, kNumSparseLevels = 0x91AA;
    const GLenum internal = Translation().GetFormatDesc(format).internalFormat;
    GLint x = 0, y = 0;
    glGetInternalformativ(target, internal, kVirtualPageSizeX, 1, &x);
    glGetInternalformativ(target, internal, kVirtualPageSizeY, 1, &y);
    tileWidth = x;
    tileHeight = y;
    // A tile size of all ones takes any size; 0 only size 0.
    auto fits = [](int size, int tile) {
        if (uint32_t(tile) == 0xFFFFFFFFu)
            return true;
        return tile == 0 ? size == 0 : size % tile == 0;
    };
    if (!fits(width, x) || !fits(height, y))
    {
        LOG_ERROR("Sparse textures on OpenGL must be multiple of tile size. Tile size for this format is %ix%i; trying "
                  "to create texture of size %ix%i",
                  x, y, width, height);
        return false;
    }
    glTexParameteri(target, kTextureSparse, GL_TRUE);
    glTexStorage2D(target, levels, internal, width, height);
    GLint sparse = 0;
    glGetTexParameteriv(target, kNumSparseLevels, &sparse);
    sparseLevels = sparse;
    if (sparse < levels && glTexPageCommitment != nullptr)
        glTexPageCommitment(target, sparse, 0, 0, 0, std::max(width >> sparse, 1), std::max(height >> sparse, 1), 1,
                            GL_TRUE);
    return true;
}
