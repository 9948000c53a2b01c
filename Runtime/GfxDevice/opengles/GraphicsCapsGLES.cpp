#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"

#include "Runtime/GfxDevice/opengles/GLHeaders.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "Runtime/Containers/dynamic_array.h"
#include "PlatformDependent/iPhonePlayer/DeviceInfo.h"
#include "PlatformDependent/iPhonePlayer/GLESDisplay.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GLDispatch.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Utilities/CommandLine.h"
#include "Runtime/Utilities/StringUtility.h"

GraphicsCapsGLES* GraphicsCapsGLES::s_Current = nullptr;

GraphicsCapsGLES& GetGraphicsCapsGLES()
{
    static GraphicsCapsGLES caps;
    return caps;
}


namespace
{
const char* const kLegacyES2Renderers[] = {"Mali-200",      "Mali-300",       "Mali-400",    "Mali-450",
                                           "Mali-470",      "PowerVR SGX",    "Adreno (TM) 2", "Tegra 3",
                                           "Tegra 4",       "Vivante GC1000", "GC1000 core", "VideoCore IV",
                                           "Bluestacks"};

bool InRange(uint32_t level, uint32_t first, uint32_t last)
{
    return IsGLLevelInRange(level, first, last);
}

bool Contains(const core::string& text, const char* fragment)
{
    return strstr(text.c_str(), fragment) != nullptr;
}

uint32_t ClampedInteger(const GLDispatch& api, GLenum pname, uint32_t limit)
{
    const GLint value = api.GetInteger(pname);
    return std::min<uint32_t>(value > 0 ? uint32_t(value) : 0, limit);
}
} // namespace

GLVersionTextGLES ParseGLVersionText(const char* version)
{
    GLVersionTextGLES result{0, "n/a", ""};
    if (version == nullptr)
        version = "";
    dynamic_array<core::string> parts(kMemTempAlloc);
    StringSplit(version, " ", parts, 4);
    if (parts.size() >= 3 && parts[0] == "OpenGL" && parts[1] == "ES")
    {
        result.esVersion = uint32_t(strtoul(parts[2].c_str(), nullptr, 10));
        if (parts.size() >= 4)
            result.driverDescription = parts[3];
    }
    if (parts.empty() || parts[0] != "OpenGL")
        result.apiDescription = StringConcat("OpenGL ", version);
    else
        result.apiDescription = version;
    return result;
}

bool HasFramebufferInvalidate(const GLDispatch& api, uint32_t level, bool clamped)
{
    if (InRange(level, 2, 4) || InRange(level, 10, 12))
        return true;
    if (clamped)
        return false;
    return api.QueryExtension("GL_ARB_invalidate_subdata") || api.QueryExtension("GL_EXT_discard_framebuffer");
}

bool HasMultisampledRenderToTexture(const GLDispatch& api, bool clamped)
{
    if (clamped)
        return false;
    return api.QueryExtension("GL_EXT_multisampled_render_to_texture") ||
           api.QueryExtension("GL_IMG_multisampled_render_to_texture");
}

bool HasTextureStorage(const GLDispatch& api, uint32_t level, bool clamped)
{
    if (InRange(level, 2, 4) || InRange(level, 9, 12))
        return true;
    if (clamped)
        return false;
    if (api.QueryExtension("GL_ARB_texture_storage"))
        return true;
    if (!api.QueryExtension("GL_EXT_texture_storage"))
        return false;
    if (level == 1 && !api.QueryExtension("GL_APPLE_texture_max_level"))
        return GraphicsCapsGLES::s_Current->driverESVersion > 2;
    return true;
}

bool HasDrawBuffers(const GLDispatch& api, uint32_t level)
{
    if (InRange(level, 2, 12))
        return true;
    if (level == 0)
        return false;
    return api.QueryExtension("WEBGL_draw_buffers") ||
           (api.QueryExtension("GL_NV_draw_buffers") && api.QueryExtension("GL_NV_fbo_color_attachments"));
}

bool HasDisjointTimerQuery(const GLDispatch& api, bool clamped)
{
    const GraphicsCapsGLES& caps = *GraphicsCapsGLES::s_Current;
    if (clamped || caps.isNVIDIA || caps.isTegra || caps.isAdreno)
        return false;
    return api.QueryExtension("GL_EXT_disjoint_timer_query");
}

void InitGraphicsCapsGLES(GLDispatch& api, uint32_t& level)
{
    GraphicsCapsGLES& caps = GetGraphicsCapsGLES();
    GraphicsCapsGLES::s_Current = &caps;
    GraphicsCaps& engine = GetGraphicsCaps();
    auto probe = [&](const char* name) { return api.QueryExtension(name); };

    // 1. The level.
    caps.glMajorVersion = 0;
    caps.glMinorVersion = 0;
    uint32_t supported;
    if (level == kGLContextLevelES20)
    {
        caps.glMajorVersion = 2;
        supported = kGLContextLevelES20;
    }
    else
    {
        const GLint major = api.GetInteger(GL_MAJOR_VERSION);
        const GLint minor = api.GetInteger(GL_MINOR_VERSION);
        caps.glMajorVersion = uint32_t(major);
        caps.glMinorVersion = uint32_t(minor);
        supported = SupportedGLContextLevel(level, major, minor);
    }
    level = std::min(level, supported);
    caps.level = level;
    const uint32_t L = level;

    // 2.
    engine.shaderCaps = GetGLLevelVersion(L).shaderCapabilities;
    // 3.
    const char* vendorText = api.GetDriverString(0);
    const char* rendererText = api.GetDriverString(1);
    const char* versionText = api.GetDriverString(2);
    const core::string vendor = vendorText != nullptr ? vendorText : "";
    const core::string renderer = rendererText != nullptr ? rendererText : "";
    const core::string version = versionText != nullptr ? versionText : "";
    // 4.
    const bool clamped = HasArgument("force-clamped");
    caps.clamped = clamped;
    // 5.
    const GLVersionTextGLES versionParts = ParseGLVersionText(version.c_str());
    caps.driverESVersion = versionParts.esVersion;
    engine.rendererString = renderer.c_str();
    engine.vendorString = vendor.c_str();
    engine.driverVersionString = version.c_str();
    engine.fixedVersionString = versionParts.apiDescription.c_str();
    engine.driverLibraryString = versionParts.driverDescription.c_str();
    engine.usesOpenGLTextureCoords = true;
    engine.usesNativeDepthRange = true;
    // 7. GPU family.
    caps.isVideoCore = Contains(renderer, "VideoCore");
    caps.isPowerVR = Contains(renderer, "PowerVR");
    caps.isMali = Contains(renderer, "Mali");
    caps.isAdreno = Contains(renderer, "Adreno");
    caps.isTegra = Contains(renderer, "Tegra");
    caps.isIntel = Contains(renderer, "Intel");
    caps.isNVIDIA = Contains(renderer, "NVIDIA");
    caps.isAMD = Contains(renderer, "AMD") || Contains(renderer, "ATI");
    caps.isVivante = Contains(vendor, "Vivante");
    caps.isLegacyES2Renderer = false;
    if (L == kGLContextLevelES20)
        for (const char* fragment : kLegacyES2Renderers)
            if (Contains(renderer, fragment))
            {
                caps.isLegacyES2Renderer = true;
                break;
            }
    // The device family this code was written for renders tile by tile
    // whatever the renderer text says.
    caps.isPowerVR = true;
    // 8.
    if (caps.isPowerVR)
    {
        caps.isTileBased = true;
        caps.invalidateOnDiscard = false;
    }
    else
    {
        caps.isTileBased = caps.isMali;
        caps.invalidateOnDiscard = caps.isMali ? false : HasFramebufferInvalidate(api, L, clamped);
    }
    // 9.
    caps.hasRenderToMipmap = L == kGLContextLevelES20 ? probe("GL_OES_fbo_render_mipmap") : true;
    engine.videoMemoryMB = GetGraphicsMemoryMB();
    engine.activeTier = DeviceGeneration() > 17 ? 1 : 0;
    caps.hasDebugOutput = false;
    caps.hasDebugLabels = probe("GL_EXT_debug_label");
    caps.hasDepthNonlinear = !clamped && probe("GL_NV_depth_nonlinear");
    caps.hasCoverageSample = !clamped && probe("GL_NV_coverage_sample");
    // 10. Compute and random writes.
    if (InRange(L, 3, 4) || InRange(L, 10, 12) ||
        (!clamped && probe("GL_ARB_compute_shader") && probe("GL_ARB_shader_image_load_store") &&
         probe("GL_ARB_shader_storage_buffer_object")))
        engine.shaderCaps |= kShaderCapsCompute;
    if (engine.shaderCaps & kShaderCapsCompute)
    {
        caps.maxStorageBufferBindings = int32_t(ClampedInteger(api, GL_MAX_SHADER_STORAGE_BUFFER_BINDINGS, 24));
        caps.maxAtomicCounterBufferBindings = ClampedInteger(api, GL_MAX_ATOMIC_COUNTER_BUFFER_BINDINGS, 8);
        const int32_t randomWrites =
            std::min<int32_t>(caps.maxStorageBufferBindings, api.GetInteger(GL_MAX_IMAGE_UNITS));
        engine.maxRandomWrites = randomWrites;
        if (randomWrites >= 1)
            engine.shaderCaps |= 0x8000;
        else
            engine.shaderCaps &= ~0x8000u;
    }
    // 11.
    caps.hasDrawIndirect = InRange(L, 3, 4) || InRange(L, 7, 12) || (!clamped && probe("GL_ARB_draw_indirect"));
    caps.hasBaseVertex = IsGLDesktopLevel(L) ||
                         (!clamped && (probe("GL_EXT_draw_elements_base_vertex") ||
                                       probe("GL_OES_draw_elements_base_vertex") ||
                                       probe("GL_ARB_draw_elements_base_vertex")));
    // 12. The console report.
    ConsolePrintf("Renderer: %s\n", renderer.c_str());
    ConsolePrintf("Vendor:   %s\n", vendor.c_str());
    ConsolePrintf("Version:  %s\n", version.c_str());
    ConsolePrintf("GLES:     %d\n", int(caps.driverESVersion));
    const core::string extensions = api.GetExtensionsString();
    if (!extensions.empty())
        ConsolePrintLines(extensions.c_str());
    else
        ConsolePrintf("glGetString(GL_EXTENSIONS) - failure");
    // 13.
    caps.scratchBufferTarget =
        InRange(L, 2, 12) || (!clamped && probe("GL_ARB_copy_buffer")) ? kGLBufferTargetCopyWrite : kGLBufferTargetArray;
    // 14. Multisampling.
    const bool autoResolve = HasMultisampledRenderToTexture(api, clamped);
    bool multisampling;
    if (InRange(L, 2, 12))
        multisampling = true;
    else if (clamped || autoResolve)
        multisampling = autoResolve;
    else if (probe("GL_ARB_framebuffer_object") || probe("GL_APPLE_framebuffer_multisample"))
        multisampling = true;
    else if (probe("GL_NV_framebuffer_multisample"))
        multisampling = probe("GL_NV_framebuffer_blit");
    else
        multisampling = false;
    bool hasAutoResolve = autoResolve;
    caps.maxSamples = 1;
    if (multisampling || hasAutoResolve)
    {
        const GLint samples =
            api.GetInteger(probe("GL_IMG_multisampled_render_to_texture") ? GL_MAX_SAMPLES_IMG : GL_MAX_SAMPLES);
        if (samples == 0)
            multisampling = hasAutoResolve = false;
        else
            caps.maxSamples = samples;
    }
    engine.hasMultiSampleRenderTextures = multisampling;
    engine.hasMultiSampleAutoResolve = hasAutoResolve;

    // 15. Framebuffers.
    if (IsGLDesktopLevel(L) || InRange(L, 2, 4))
    {
        caps.hasFramebufferBlit = caps.hasReadDrawFramebuffers = true;
    }
    else if (clamped)
    {
        caps.hasFramebufferBlit = false;
        caps.hasReadDrawFramebuffers = probe("GL_APPLE_framebuffer_multisample");
    }
    else if (probe("GL_NV_framebuffer_blit") && probe("GL_NV_read_buffer"))
    {
        caps.hasFramebufferBlit = caps.hasReadDrawFramebuffers = true;
    }
    else
    {
        caps.hasFramebufferBlit = probe("GL_ARB_framebuffer_blit");
        caps.hasReadDrawFramebuffers = caps.hasFramebufferBlit || probe("GL_APPLE_framebuffer_multisample");
    }
    caps.framebufferTarget =
        caps.isVivante && caps.hasReadDrawFramebuffers ? GL_DRAW_FRAMEBUFFER : GL_FRAMEBUFFER;
    caps.hasScaledMultisampleBlit = !clamped && probe("GL_EXT_framebuffer_multisample_blit_scaled");
    caps.hasInvalidateFramebuffer = HasFramebufferInvalidate(api, L, clamped);
    caps.hasDrawBuffers = HasDrawBuffers(api, L);
    caps.depthOnlyDrawBufferNone =
        IsGLDesktopLevel(L) && (!probe("GL_ARB_ES2_compatibility") || caps.isIntel || caps.isAMD);
    caps.hasDepth24 = L != kGLContextLevelES20 || probe("GL_OES_depth24");
    caps.hasPackedDepthStencil =
        InRange(L, 2, 12) ||
        (L == kGLContextLevelES20 && (probe("GL_OES_packed_depth_stencil") || probe("GL_EXT_packed_depth_stencil")));
    engine.maxMRTs = 1;
    if (caps.hasDrawBuffers)
    {
        const GLint attachments = api.GetInteger(GL_MAX_COLOR_ATTACHMENTS);
        engine.maxMRTs = std::clamp<GLint>(attachments, 1, 8);
        if (attachments >= 4)
            engine.shaderCaps |= 0x8;
        if (attachments >= 8)
            engine.shaderCaps |= 0x10;
    }
    engine.maxRenderTextureSize = api.GetInteger(GL_MAX_RENDERBUFFER_SIZE);

    // Textures.
    caps.hasSRGBDecode = !clamped && probe("GL_EXT_texture_sRGB_decode");
    caps.hasFramebufferSRGBSwitch = false;
    caps.hasTextureViews = InRange(L, 10, 12) || (!clamped && (probe("GL_ARB_texture_view") ||
                                                               probe("GL_OES_texture_view") ||
                                                               probe("GL_EXT_texture_view")));
    caps.hasBaseLevel = L != kGLContextLevelES20;
    caps.hasMaxLevel = L != kGLContextLevelES20 || (!clamped && probe("GL_APPLE_texture_max_level"));
    engine.hasMipMaxLevel = caps.hasMaxLevel;
    caps.hasTextureStorage = HasTextureStorage(api, L, clamped);
    caps.hasTextureBuffer =
        InRange(L, 10, 12) || (!clamped && InRange(L, 3, 4) && probe("GL_EXT_texture_buffer"));
    caps.hasES2TextureStorage = L == kGLContextLevelES20 && HasTextureStorage(api, 1, clamped);
    if (Contains(renderer, "Radeon HD 2") || Contains(renderer, "Radeon HD 3") || Contains(renderer, "Radeon HD 4"))
        caps.hasTextureSwizzle = false;
    else if (InRange(L, 2, 4) || InRange(L, 6, 12))
        caps.hasTextureSwizzle = true;
    else
        caps.hasTextureSwizzle =
            !clamped && (probe("GL_ARB_texture_swizzle") || probe("GL_EXT_texture_swizzle"));
    caps.hasRGTextures = clamped ? false : (L != kGLContextLevelES20 || probe("GL_EXT_texture_rg"));
    if (L != kGLContextLevelES20 && !caps.isVivante)
        engine.shaderCaps |= 0x400;
    if (InRange(L, 7, 12) ||
        (!clamped && !InRange(L, 1, 4) &&
         (probe("GL_ARB_texture_cube_map_array") || probe("GL_OES_texture_cube_map_array") ||
          probe("GL_EXT_texture_cube_map_array"))))
        engine.shaderCaps |= 0x2000;
    if (IsGLDesktopLevel(L) || ((L == kGLContextLevelES31AEP || !clamped) &&
                                (probe("GL_ARB_geometry_shader4") || probe("GL_OES_geometry_shader") ||
                                 probe("GL_EXT_geometry_shader"))))
        engine.shaderCaps |= 0x1000;
    if (InRange(L, 7, 12) || ((L == kGLContextLevelES31AEP || !clamped) &&
                              (probe("GL_ARB_tessellation_shader") || probe("GL_OES_tessellation_shader") ||
                               probe("GL_EXT_tessellation_shader"))))
        engine.shaderCaps |= 0x30000;
    caps.hasDirectStateAccess =
        L == kGLContextLevelGL45 ||
        (!clamped && (probe("GL_EXT_direct_state_access") || probe("GL_ARB_direct_state_access")));
    engine.copyTextureSupport =
        InRange(L, 4, 4) || InRange(L, 10, 12) ||
                (!clamped && (probe("GL_ARB_copy_image") || probe("GL_OES_copy_image") || probe("GL_EXT_copy_image")))
            ? 31
            : 0;
    caps.isDesktopContext = IsGLDesktopLevel(L) || (L < kGLContextLevelGL32 && HasArgument("force-desktop-glcontext"));
    caps.hasSamplerObjects =
        InRange(L, 2, 4) || InRange(L, 6, 12) || (!clamped && probe("GL_ARB_sampler_objects"));
    caps.hasInternalFormatQuery2 = InRange(L, 10, 12) || (!clamped && probe("GL_ARB_internalformat_query2"));
    engine.maxTexUnits = int(ClampedInteger(api, GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, 32));
    engine.hasSRGB = L != kGLContextLevelES20 || (probe("GL_EXT_sRGB") && probe("GL_EXT_pvrtc_sRGB"));
    engine.hasMirrorOnceWrap =
        InRange(L, 11, 12) ||
        (!clamped && (probe("GL_EXT_texture_mirror_clamp_to_edge") || probe("GL_ARB_texture_mirror_clamp_to_edge") ||
                      probe("GL_EXT_texture_mirror_clamp") || probe("GL_ATI_texture_mirror_once")));
    engine.has3DTextures = L != kGLContextLevelES20 || probe("GL_OES_texture_3D");
    engine.has3DRenderTextures = engine.has3DTextures && (engine.shaderCaps & 0x400) != 0;
    engine.npotSupport = L != kGLContextLevelES20                 ? 2
                         : (clamped || caps.isVideoCore)          ? 1
                         : probe("GL_OES_texture_npot")           ? 2
                                                                  : 1;
    engine.npotRenderTextureSupport = engine.npotSupport;
    engine.maxTextureSize = api.GetInteger(GL_MAX_TEXTURE_SIZE);
    engine.maxCubeMapSize = api.GetInteger(GL_MAX_CUBE_MAP_TEXTURE_SIZE);
    engine.maxTextureArraySlices = (engine.shaderCaps & 0x400) != 0 ? api.GetInteger(GL_MAX_ARRAY_TEXTURE_LAYERS) : 1;
    engine.maxAnisotropy = 1;
    if (!clamped && (probe("GL_EXT_texture_filter_anisotropic") || probe("WEBKIT_EXT_texture_filter_anisotropic")))
        engine.maxAnisotropy = api.GetInteger(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT);
    engine.hasAnisoFilter = engine.maxAnisotropy > 1;
    engine.hasDepthRenderTextures =
        L != kGLContextLevelES20 || probe("GL_OES_depth_texture") || probe("GL_GOOGLE_depth_texture") ||
        probe("WEBGL_depth_texture") || probe("GL_WEBGL_depth_texture") || probe("GL_ARB_depth_texture");
    caps.hasVertexTextures = api.GetInteger(GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS) > 0;
    caps.noDepthCubeMaps =
        L == kGLContextLevelES20 && caps.isAdreno && !probe("GL_OES_depth_texture_cube_map");
    engine.hasDepthStencilTextures =
        engine.hasDepthRenderTextures && caps.hasPackedDepthStencil && !caps.noDepthCubeMaps;
    engine.hasNativeShadowMap = probe("GL_EXT_shadow_samplers");

    // Limits and shader features.
    caps.maxVertexAttribs = ClampedInteger(api, GL_MAX_VERTEX_ATTRIBS, 15);
    if (L == kGLContextLevelES20)
        caps.maxTransformFeedbackBuffers = 0;
    else if (InRange(L, 7, 12) || (!clamped && probe("GL_ARB_transform_feedback3")))
        caps.maxTransformFeedbackBuffers = ClampedInteger(api, 0x8E70 /* GL_MAX_TRANSFORM_FEEDBACK_BUFFERS */, 4);
    else
        caps.maxTransformFeedbackBuffers = InRange(L, 2, 6) ? 1 : 0;
    // Transform feedback is what GPU skinning runs on here.
    if (caps.maxTransformFeedbackBuffers > 0)
        engine.skinningCaps |= 1u;
    else
        engine.skinningCaps &= ~1u;
    caps.maxVertexUniformComponents = L == kGLContextLevelES20
                                          ? uint32_t(api.GetInteger(GL_MAX_VERTEX_UNIFORM_VECTORS)) * 4
                                          : uint32_t(api.GetInteger(GL_MAX_VERTEX_UNIFORM_COMPONENTS));
    caps.minBufferSize = 64;
    caps.hasUniformBuffers = InRange(L, 2, 12) || (!clamped && probe("GL_ARB_uniform_buffer_object"));
    if (caps.hasUniformBuffers)
    {
        caps.maxUniformBlockSize = uint32_t(api.GetInteger(GL_MAX_UNIFORM_BLOCK_SIZE));
        caps.maxUniformBufferBindings = ClampedInteger(api, GL_MAX_UNIFORM_BUFFER_BINDINGS, 64);
    }
    engine.maxConstantBufferSize = caps.maxUniformBlockSize;
    const bool instancing =
        caps.hasUniformBuffers &&
        (InRange(L, 2, 12) || (!clamped && (probe("GL_NV_draw_instanced") || probe("GL_EXT_draw_instanced") ||
                                            probe("GL_ARB_draw_instanced") || probe("ANGLE_instanced_arrays"))));
    engine.hasInstancing = instancing;
    if (instancing)
        engine.shaderCaps |= kShaderCapsInstancing;
    else
        engine.shaderCaps &= ~kShaderCapsInstancing;
    if (InRange(L, 3, 12))
        engine.shaderCaps |= 0x100000;
    caps.hasES31Level = InRange(L, 3, 12);

    // The remaining flags of the section.
    caps.hasES3Compatibility = IsGLDesktopLevel(L) && probe("GL_ARB_ES3_compatibility");
    caps.hasES31Compatibility = IsGLDesktopLevel(L) && probe("GL_ARB_ES3_1_compatibility");
    caps.isES = !IsGLDesktopLevel(L);
    caps.hasMapBuffer =
        IsGLDesktopLevel(L) || (!clamped && (probe("GL_OES_mapbuffer") || probe("GL_ARB_vertex_buffer_object")));
    caps.hasMapBufferRange = InRange(L, 2, 12) || (!clamped && (probe("GL_EXT_map_buffer_range") ||
                                                                probe("GL_ARB_map_buffer_range")));
    caps.hasCopyBuffer = InRange(L, 2, 12) || (!clamped && probe("GL_ARB_copy_buffer"));
    engine.gles.presizedDynamicGeometry = false;
    caps.useVertexArrayObjects = InRange(L, 3, 12);
    caps.hasFenceSync = InRange(L, 2, 12);
    caps.isDesktop = IsGLDesktopLevel(L);
    caps.hasMultiview = !clamped && InRange(L, 2, 4) && probe("GL_OVR_multiview");
    caps.hasClipDistances = IsGLDesktopLevel(L) || (!clamped && probe("GL_EXT_clip_cull_distance"));
    caps.hasDepthClamp = IsGLDesktopLevel(L) || (!clamped && probe("GL_ARB_depth_clamp"));
    caps.hasMultisampleTextures = InRange(L, 3, 4) || InRange(L, 10, 12);
    caps.rebindProgramWorkaround = false;
    if (L == kGLContextLevelES20 && api.glGetShaderPrecisionFormat != nullptr)
    {
        GLint range[2] = {0, 0};
        GLint precision = 0;
        api.glGetShaderPrecisionFormat(GL_FRAGMENT_SHADER, GL_HIGH_FLOAT, range, &precision);
        caps.hasFragmentHighp = range[0] != 0 || range[1] != 0 || precision != 0;
    }
    else
    {
        caps.hasFragmentHighp = L != kGLContextLevelES20;
    }
    caps.hasShaderTextureLod = L == kGLContextLevelES20 ? probe("GL_EXT_shader_texture_lod") : true;
    caps.unbindBufferAfterUpdate = false;
    caps.finishBeforeTextureUpload = false;
    caps.disableCompressedStorage = caps.isVivante;
    caps.separateStencilInvalidate = false;
    caps.keepShadersAttached = false;
    caps.bindBuffersToOwnTargets = caps.isMali;
    caps.clearBeforePresent = false;
    caps.hasPolygonMode = IsGLDesktopLevel(L);
    caps.hasClearDepthf = InRange(L, 1, 4) || InRange(L, 8, 12) || (!clamped && probe("GL_ARB_ES2_compatibility"));
    caps.hasDisjointTimerQuery = HasDisjointTimerQuery(api, clamped);
    caps.hasES2Compatibility =
        InRange(L, 1, 4) || ((InRange(L, 8, 12) || (!clamped && probe("GL_ARB_ES2_compatibility"))) && !caps.isIntel);
    engine.has32BitIndexBuffer = InRange(L, 2, 12) || (!clamped && probe("GL_OES_element_index_uint"));
    const bool multisampledMultiview = !clamped && InRange(L, 2, 4) && probe("GL_OVR_multiview_multisampled_render_to_texture");
    engine.hasMultiviewMultiSample = multisampledMultiview;
    engine.hasMultiview = InRange(L, 4, 12) || multisampledMultiview;
    engine.hasBlendPerRenderTarget = InRange(L, 7, 12) || (IsGLDesktopLevel(L) && probe("GL_ARB_draw_buffers_blend"));
    engine.hasBlendMinMax = L != kGLContextLevelES20 || probe("GL_EXT_blend_minmax");
    engine.hasBlendAdvanced = (L == kGLContextLevelES31AEP || !clamped) &&
                              (probe("GL_KHR_blend_equation_advanced") || probe("GL_NV_blend_equation_advanced"));
    engine.hasBlendAdvancedCoherent = !clamped && (probe("GL_KHR_blend_equation_advanced_coherent") ||
                                                   probe("GL_NV_blend_equation_advanced_coherent"));
    engine.hasTimerQuery = InRange(L, 6, 12) || (!clamped && (probe("GL_ARB_timer_query") || probe("GL_NV_timer_query") ||
                                                              HasDisjointTimerQuery(api, false)));
    // Allowed component counts per vertex format (bit k: k + 1 components).
    const int halfMask = InRange(L, 2, 12) || (!clamped && probe("GL_OES_vertex_half_float")) ? 10 : 0;
    const int componentMasks[13] = {15, halfMask, 15, 8, 8, 10, 10, 8, 8, 10, 10, 15, 15};
    std::copy(std::begin(componentMasks), std::end(componentMasks), engine.vertexFormatComponents);
    const bool hasVertexShaderLayer = probe("GL_NV_viewport_array2") || probe("GL_AMD_vertex_shader_layer") ||
                                      probe("GL_ARB_shader_viewport_layer_array");
    engine.hasRenderTargetArrayIndexFromVertexShader = hasVertexShaderLayer;
    engine.singlePassStereoSupport = IsGLDesktopLevel(L) ? 1 : caps.hasMultiview ? 3 : hasVertexShaderLayer ? 2 : 0;
    engine.texture2DArraySupport = (engine.shaderCaps & 0x400) != 0 ? 0x4 : 0;
    engine.cubeArraySupport = (engine.shaderCaps & 0x2000) != 0 ? 0x20 : 0;
    engine.gles.glesLevel = int(L);
    engine.gles.driverMajor = int(caps.glMajorVersion);
    engine.gles.driverMinor = int(caps.glMinorVersion);

    // Program types, by preference.
    caps.programTypeCount = 0;
    auto append = [&](uint32_t type) { caps.programTypes[caps.programTypeCount++] = type; };
    if (IsGLDesktopLevel(L))
    {
        append(6);
        if (InRange(L, 8, 12))
            append(7);
        if (InRange(L, 10, 12))
            append(8);
    }
    else if (L == kGLContextLevelES20)
    {
        append(5);
    }
    else if (InRange(L, 2, 4))
    {
        append(4);
        if (InRange(L, 3, 4))
            append(3);
        if (L == kGLContextLevelES31AEP)
            append(2);
    }
    InitFormatCapsGLES(api, engine);
    engine.gles.supportedProgramTypeCount = int(caps.programTypeCount);
    for (uint32_t i = 0; i < caps.programTypeCount; ++i)
        engine.gles.supportedProgramTypes[i] = int(caps.programTypes[i]);
}
