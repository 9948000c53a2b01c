#pragma once

// The OpenGL ES section of the capability record: what this device found in
// the driver at start-up. Filled once by InitGraphicsCapsGLES, read-only
// afterwards; nothing is probed again.

#include <cstdint>

#include "Runtime/Containers/basic_string.h"

struct GraphicsCapsGLES
{
    uint32_t level = 0;
    uint8_t clamped = 0;
    uint32_t maxVertexAttribs = 0;
    int32_t maxSamples = 0;
    uint32_t hasVertexTextures = 0;
    uint32_t maxUniformBufferBindings = 0;
    uint32_t maxTransformFeedbackBuffers = 0;
    int32_t maxStorageBufferBindings = 0;
    uint32_t maxAtomicCounterBufferBindings = 0;
    uint32_t maxUniformBlockSize = 0;
    uint32_t maxVertexUniformComponents = 0;
    uint64_t minBufferSize = 0;
    uint32_t driverESVersion = 0;
    uint32_t programTypes[10] = {};
    uint32_t programTypeCount = 0;
    uint32_t scratchBufferTarget = 0;
    uint8_t isVideoCore = 0;
    uint8_t isPowerVR = 0;
    uint8_t isMali = 0;
    uint8_t isAdreno = 0;
    uint8_t isTegra = 0;
    uint8_t isIntel = 0;
    uint8_t isNVIDIA = 0;
    uint8_t isAMD = 0;
    uint8_t isVivante = 0;
    uint8_t isLegacyES2Renderer = 0;
    uint8_t invalidateOnDiscard = 0;
    uint8_t isTileBased = 0;
    uint8_t hasSRGBDecode = 0;
    uint8_t hasFramebufferSRGBSwitch = 0;
    uint8_t hasTextureViews = 0;
    uint8_t hasES3Compatibility = 0;
    uint8_t hasES31Compatibility = 0;
    uint8_t hasUniformBuffers = 0;
    uint8_t hasDebugOutput = 0;
    uint8_t hasDebugLabels = 0;
    uint8_t hasFramebufferBlit = 0;
    uint8_t hasReadDrawFramebuffers = 0;
    uint32_t framebufferTarget = 0;
    uint8_t hasScaledMultisampleBlit = 0;
    uint8_t hasInvalidateFramebuffer = 0;
    uint8_t hasDrawBuffers = 0;
    uint8_t depthOnlyDrawBufferNone = 0;
    uint8_t hasDepth24 = 0;
    uint8_t hasTextureSwizzle = 0;
    uint8_t hasTextureStorage = 0;
    uint8_t hasTextureBuffer = 0;
    uint8_t isES = 0;
    uint8_t hasRGTextures = 0;
    uint8_t hasBaseLevel = 0;
    uint8_t hasDirectStateAccess = 0;
    uint8_t isDesktopContext = 0;
    uint8_t hasES2TextureStorage = 0;
    uint8_t hasSamplerObjects = 0;
    uint8_t hasMapBuffer = 0;
    uint8_t hasMapBufferRange = 0;
    uint8_t hasCopyBuffer = 0;
    uint8_t useVertexArrayObjects = 0;
    uint8_t hasDrawIndirect = 0;
    uint8_t hasBaseVertex = 0;
    uint8_t hasPackedDepthStencil = 0;
    uint8_t hasFenceSync = 0;
    uint8_t isDesktop = 0;
    uint8_t hasMultiview = 0;
    uint8_t hasClipDistances = 0;
    uint8_t hasDepthClamp = 0;
    uint8_t hasES31Level = 0;
    uint8_t hasMultisampleTextures = 0;
    uint8_t rebindProgramWorkaround = 0;
    uint8_t hasFragmentHighp = 0;
    uint8_t hasShaderTextureLod = 0;
    uint8_t unbindBufferAfterUpdate = 0;
    uint8_t finishBeforeTextureUpload = 0;
    uint8_t disableCompressedStorage = 0;
    uint8_t hasMaxLevel = 0;
    uint8_t noDepthCubeMaps = 0;
    uint8_t separateStencilInvalidate = 0;
    uint8_t keepShadersAttached = 0;
    uint8_t bindBuffersToOwnTargets = 0;
    uint8_t clearBeforePresent = 0;
    uint8_t hasPolygonMode = 0;
    uint8_t hasClearDepthf = 0;
    uint8_t hasDisjointTimerQuery = 0;
    uint8_t hasES2Compatibility = 0;
    uint8_t hasInternalFormatQuery2 = 0;
    uint8_t hasDepthNonlinear = 0;
    uint8_t hasCoverageSample = 0;
    uint8_t hasRenderToMipmap = 0;
    uint32_t glMajorVersion = 0;
    uint32_t glMinorVersion = 0;

    // The section of the running device; set first thing by
    // InitGraphicsCapsGLES and never cleared.
    static GraphicsCapsGLES* s_Current;
};

inline const GraphicsCapsGLES& CurrentCapsGLES()
{
    return *GraphicsCapsGLES::s_Current;
}

class GLDispatch;
struct GraphicsCaps;

// The section of the running device (storage for the process).
GraphicsCapsGLES& GetGraphicsCapsGLES();

// Settles the final context level (written back to `level`), reads the
// driver's strings and limits and fills both capability records. Runs once,
// inside GLDispatch::Init, after the entry points are loaded.
void InitGraphicsCapsGLES(GLDispatch& api, uint32_t& level);

// The per-format usage table and the default colour formats; the last step
// of InitGraphicsCapsGLES.
void InitFormatCapsGLES(const GLDispatch& api, GraphicsCaps& engine);

// Capability tests of the probing rules.
bool HasFramebufferInvalidate(const GLDispatch& api, uint32_t level, bool clamped);
bool HasMultisampledRenderToTexture(const GLDispatch& api, bool clamped);
bool HasTextureStorage(const GLDispatch& api, uint32_t level, bool clamped);
bool HasDrawBuffers(const GLDispatch& api, uint32_t level);
bool HasDisjointTimerQuery(const GLDispatch& api, bool clamped);

// The version text split as the device reads it: the ES major version after
// "OpenGL ES", the driver description (the rest, or "n/a") and the API
// description ("OpenGL " prefixed unless the text starts with "OpenGL").
struct GLVersionTextGLES
{
    uint32_t esVersion;
    core::string driverDescription;
    core::string apiDescription;
};
GLVersionTextGLES ParseGLVersionText(const char* version);

// Shader capability bits the device tests.
constexpr uint32_t kShaderCapsInstancing = 0x800;
constexpr uint32_t kShaderCapsCompute = 0x4000;
