#pragma once
// What the active graphics device can do. The backend fills it in while the
// device is created, FinishDeviceCaps derives a few flags, then every thread
// reads it without locking.
#include <cstdint>
#include <string>

#include "Runtime/Graphics/GraphicsFormat.h"

struct GraphicsCaps
{
    GraphicsCaps();
    GraphicsCaps(const GraphicsCaps&) = default;
    GraphicsCaps& operator=(const GraphicsCaps&) = default;

    std::string rendererString;
    std::string vendorString;
    std::string driverVersionString;
    std::string fixedVersionString;
    std::string driverLibraryString;
    int vendorID = 0;
    int rendererID = 0;
    uint32_t shaderCaps = 1;
    int activeTier = 2;
    // The compiler platform of the shaders this device runs; the graphics
    // settings pick their per-platform defines by it.
    int shaderPlatform = 0;
    float videoMemoryMB = 16;
    bool usesOpenGLTextureCoords = false;
    bool usesReversedZBuffer = false;
    int maxAnisotropy = 1;
    int maxTexUnits = 8;
    uint32_t maxConstantBufferSize = 0;
    int maxTextureSize = 256;
    int maxCubeMapSize = 64;
    int maxRenderTextureSize = 128;
    int maxTextureArraySlices = 1;
    int maxMRTs = 1;
    int maxRandomWrites = 0;
    bool hasAnisoFilter = false;
    bool hasMipMaxLevel = false;
    bool hasMultiSampleRenderTextures = false;
    bool hasMultiSampleAutoResolve = false;
    bool hasMultiview = false;
    bool hasMultiviewMultiSample = false;
    bool hasMemorylessMSAA = false;
    bool hasBlendPerRenderTarget = false;
    bool hasBlendMinMax = true;
    bool hasBlendLogicOps = false;
    bool hasBlendAdvanced = false;
    bool hasBlendAdvancedCoherent = false;
    bool has32BitIndexBuffer = true;
    bool hasTimerQuery = false;
    bool hasMipMapRenderTextures = true;
    uint32_t formatUsage[kFormatCount];
    int defaultFormats[6] = {4, 8, 48, 92, 90, 141};
    bool hasMirrorOnceWrap = true;
    int attenuationTextureFormat = -1;
    bool hasNativeQuads = false;
    bool has3DTextures = false;
    bool hasCubemapDepthRenderTextures = false;
    int npotSupport = 0;
    int npotRenderTextureSupport = 0;
    bool hasSRGB = false;
    bool hasScissoredClear = true;
    bool hasRenderToCubemap = true;
    bool has3DRenderTextures = false;
    bool hasNativeShadowMap = true;
    bool hasRenderTargetArrayIndexFromVertexShader = false;
    bool hasDepthRenderTextures = false;
    bool hasDepthStencilTextures = false;
    bool hasShadowSamplingRenderTextures = true;
    uint32_t skinningCaps = 0;
    int vertexFormatComponents[13] = {};
    bool hasDynamicResolution = false;
    bool supportsRenderPath2 = false;
    bool supportsRenderPath3 = false;
    int singlePassStereoSupport = 0;
    int copyTextureSupport = 0;
    bool usesDrawnClear = false;

    // Fields of this device layer (read by device creation and the device base).
    bool usesNativeDepthRange = false;  // clip depth is [-w, w] natively (OpenGL)
    bool hasGPUFences = false;
    bool hasMemorylessSurfaces = false; // surfaces whose contents are not stored
    bool noDefaultVertexBufferRecreate = false;
    bool hasInstancing = false;
    int texture2DArraySupport = 0;       // bit 0x4
    int cubeArraySupport = 0;            // bit 0x20
    uint32_t physicalMemoryMB = 0;       // 0 when unknown

    struct GLES
    {
        int glesLevel = 0;
        int supportedProgramTypes[10] = {};
        int supportedProgramTypeCount = 0;
        int driverMajor = 0;
        int driverMinor = 0;
        // Dynamic geometry in large presized buffers (dynamic buffers and
        // CPU-skinned vertex buffers in usage mode 2).
        bool presizedDynamicGeometry = false;
    } gles;
    struct Metal
    {
        bool metalGPUFamily2 = false;
    } metal;

    // mode 0 exact, mode 1 also accepts a usable format on the fallback chain.
    bool IsFormatSupported(GraphicsFormat format, FormatUsage usage, int mode) const;
    GraphicsFormat FindSupportedFallback(GraphicsFormat format, FormatUsage usage) const;
    void InitFormatUsage(uint32_t extraBits, const uint8_t textureFormatSupported[kTextureFormatTableCount],
                         const uint8_t renderTextureFormatSupported[kRenderTextureFormatTableCount]);
    // Derives the render-path flags; renderer is the device's GfxDeviceRenderer code.
    void FinishDeviceCaps(int renderer);
    void ReleaseStrings();
    // Back to the initial values (device destruction).
    void Reset();
};

GraphicsCaps& GetGraphicsCaps();

// Why the device cannot run the build, empty when it can: a device without
// sRGB support (other than the null device) cannot render in linear colour
// space. `renderer` is the device's GfxDeviceRenderer code.
std::string CheckGraphicsRequirements(const GraphicsCaps& caps, int renderer);
