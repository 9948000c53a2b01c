#pragma once

// The OpenGL ES call layer of the device: the entry-point table looked up by
// name, the GL state last set (only changes reach the GL) and the wrapper
// operations every GLES class calls instead of the entry points.

#include <cstddef>
#include <cstdint>

#include "Runtime/Containers/ContainersFwd.h"
#include "Runtime/GfxDevice/opengles/GLContextLevel.h"
#include "Runtime/GfxDevice/opengles/GLEntryPoints.h"
#include "Runtime/Threads/Thread.h"

class GLTranslation;
struct TranslatedStencilStateGLES;

// The address of a GL function by its exact name: the process image first,
// then EGL for what the image lacks (EGL answers any name, also ones the
// driver lacks, so optional functions stay behind their capability flags).
void* GetGLProcAddress(const char* name);
// The process image alone.
void* GetGLProcAddressFromImage(const char* name);

enum GLBufferTarget : uint32_t
{
    kGLBufferTargetElementArray = 0,
    kGLBufferTargetArray = 1,
    kGLBufferTargetCopyWrite = 2,
    kGLBufferTargetCopyRead = 3,
    kGLBufferTargetDispatchIndirect = 4,
    kGLBufferTargetDrawIndirect = 5,
    kGLBufferTargetUniform = 6,
    kGLBufferTargetTransformFeedback = 7,
    kGLBufferTargetShaderStorage = 8,
    kGLBufferTargetAtomicCounter = 9,
    kGLBufferTargetCount = 10,
};
GLenum GetGLBufferTargetEnum(uint32_t target);

enum GLCapability : uint32_t
{
    kGLBlend = 0,
    kGLCullFace,
    kGLDebugOutput,
    kGLDebugOutputSynchronous,
    kGLDepthTest,
    kGLDither,
    kGLFramebufferSRGB,
    kGLLineSmooth,
    kGLMultisample,
    kGLPolygonOffsetFill,
    kGLPolygonOffsetLine,
    kGLRasterizerDiscard,
    kGLSampleAlphaToCoverage,
    kGLScissorTest,
    kGLStencilTest,
    kGLTextureCubeMapSeamless,
    kGLProgramPointSize,
    kGLDepthClamp,
    kGLCapabilityCount,
};

enum GLShaderStage : uint32_t
{
    kGLShaderStageVertex = 0,
    kGLShaderStageTessControl,
    kGLShaderStageTessEvaluation,
    kGLShaderStageGeometry,
    kGLShaderStageFragment,
    kGLShaderStageCompute,
};

// A GL object that belongs to one context (framebuffers, vertex arrays).
struct GLContextObject
{
    GLuint name = 0;
    void* context = nullptr;
    bool operator==(const GLContextObject& other) const { return name == other.name && context == other.context; }
};

// The all-ones context handle of "framebuffer 0 of any context".
inline void* const kGLAnyContext = reinterpret_cast<void*>(~uintptr_t(0));

// GL names 0 and all-ones both mean no object.
constexpr GLuint kGLNoName = 0xFFFFFFFFu;
constexpr bool IsValidGLName(GLuint name) { return name != 0 && name != kGLNoName; }

// The engine's stencil record as the layer reads it (u8 fields).
struct StencilStateGLES
{
    uint8_t enabled;
    uint8_t readMask;
    uint8_t writeMask;
    uint8_t padding;
    uint8_t frontCompare, frontPass, frontFail, frontDepthFail;
    uint8_t backCompare, backPass, backFail, backDepthFail;
};

// Sampling parameters written onto a texture.
struct TextureSamplerStateGLES
{
    int32_t filter = 1; // 0 point, 1 bilinear, 2 trilinear
    int32_t wrapU = 0, wrapV = 0, wrapW = 0; // 0 repeat, 1 clamp, 2 mirror, 3 mirror once
    int32_t anisotropy = 1;
    float mipBias = 0;
    bool hasMipmaps = false;
    int32_t compareMode = -1; // 0 compare, 1 no compare, other: untouched
};

// Counts of the framebuffer bound for drawing.
struct FramebufferBits
{
    int32_t redBits, greenBits, blueBits, alphaBits, depthBits, stencilBits;
    int32_t samples, sampleBuffers, coverageSamples, coverageBuffers;
};

constexpr int kGLMaxTextureUnits = 32;
constexpr int kGLMaxVertexAttributes = 15;
constexpr int kGLBufferBindingCount = 106;
constexpr int kGLUniformBindingFirst = 6;      // 64 uniform-buffer points
constexpr int kGLTransformFeedbackBindingFirst = 70; // 4 points
constexpr int kGLShaderStorageBindingFirst = 74;    // 24 points
constexpr int kGLAtomicCounterBindingFirst = 98;    // 8 points

class GLDispatch : public GLEntryPoints
{
public:
    static constexpr uintptr_t kNoContextValue = 0xdeaddeaddeaddeadull;
    static void* const kNoContext;
    // The layer of the running device; set by Init, never cleared.
    static GLDispatch* s_Current;

    GLDispatch();
    ~GLDispatch();
    GLDispatch(const GLDispatch&) = delete;
    GLDispatch& operator=(const GLDispatch&) = delete;

    // ---- entry points and context (GLDispatch.cpp)
    static void* GetProc(const char* name) { return GetGLProcAddress(name); }
    void LoadEntryPoints(uint32_t level);
    bool QueryExtension(const char* name) const;
    // Every extension name, each preceded by one blank when they come from
    // the indexed list; the driver's own string at level 1.
    core::string GetExtensionsString() const;
    const char* GetDriverString(int index) const;
    // Binds the layer to the current context: loads the entry points, fills
    // the capabilities (which may lower `level`) and the translation tables.
    void Init(uint32_t& level);
    bool SetCurrentContext(void* handle);
    void* GetCurrentContext() const { return currentContext; }
    const GLTranslation& Translation() const { return *translation; }

    // ---- state cache (GLDispatchState.cpp)
    void UseProgram(GLuint program, bool usesPatches);
    void Enable(GLCapability capability);
    void Disable(GLCapability capability);
    GLint GetInteger(GLenum pname) const;
    void ActiveTexture(uint32_t unit);
    void BindTexture(uint32_t unit, GLuint name, GLenum target);
    void BindTextureToActiveUnit(GLuint name, GLenum target);
    void UnbindTextureEverywhere(GLuint name);
    void BindSampler(uint32_t unit, GLuint sampler);
    GLenum BindBuffer(GLuint name, uint32_t target);
    // Cached, on the target itself (the vertex setup, copies and indirect
    // arguments never take the scratch target).
    void BindBufferToOwnTarget(GLuint name, uint32_t target);
    void UnbindBuffer(uint32_t target);
    void BindElementArrayBuffer(GLuint name);
    void BindUniformBuffer(uint32_t index, GLuint name);
    void BindTransformFeedbackBuffer(uint32_t index, GLuint name);
    void BindShaderStorageBuffer(uint32_t index, GLuint name);
    void BindAtomicCounterBuffer(uint32_t index, GLuint name);
    void BindVertexArray(GLuint name, void* context);
    bool IsVertexArray(GLuint name, void* context);
    GLContextObject GenVertexArray();
    void SetVertexAttrib(uint32_t attribute, GLuint buffer, uint32_t format, uint32_t components, uint32_t stride,
                         uint64_t offset);
    void DisableVertexAttrib(uint32_t attribute);
    void SetCullMode(uint32_t mode);
    void SetWireframe(bool on);
    void SetClipDistances(uint32_t mask);
    void SetPatchVertices(uint32_t count);
    void SetStencilState(const TranslatedStencilStateGLES* record, int32_t ref);
    // Brings the current context into the layer's default state; every
    // cached call reaches the GL until the last step validates the cache.
    void ResetState(const GLContextObject& defaultFramebuffer, const GLContextObject& defaultVertexArray);

    // ---- draw, clear and debug wrappers (GLDispatchDraw.cpp)
    void DrawArrays(uint32_t primitive, uint32_t first, uint32_t count, uint32_t instances);
    void DrawElements(uint32_t primitive, const void* indices, uint32_t count, int32_t baseVertex, uint32_t instances,
                      uint32_t indexFormat);
    void DrawCapture(uint32_t primitive, uint32_t count);
    void DrawArraysIndirect(uint32_t primitive, GLuint argumentBuffer, uintptr_t offset);
    void DrawElementsIndirect(uint32_t primitive, GLuint argumentBuffer, uintptr_t offset, uint32_t indexFormat);
    void DispatchCompute(uint32_t x, uint32_t y, uint32_t z);
    void DispatchComputeIndirect(GLuint argumentBuffer, intptr_t offset);
    void Clear(GLbitfield bits, const float color[4], bool alphaOnly, int32_t stencil, float depth);
    void Submit(int mode);
    void SetObjectLabel(uint32_t kind, GLuint name, const char* label);
    void GetObjectLabel(uint32_t kind, GLuint name, GLsizei bufferSize, GLsizei* length, char* label);
    void InsertDebugMessage(const char* text);

    // ---- shaders and programs (GLDispatchProgram.cpp)
    GLuint CreateShader(GLShaderStage stage, const char* source);
    bool CheckShader(GLuint& name);
    void DeleteShader(GLuint& name);
    GLuint CreateProgram(GLuint vertex, GLuint tessControl, GLuint tessEvaluation, GLuint geometry, GLuint fragment);
    GLuint CreateEmptyProgram();
    GLuint CreateComputeProgram(GLuint compute);
    void LinkProgram(GLuint name);
    bool CheckProgram(GLuint& name);
    void DeleteProgram(GLuint& name);
    void DetachShaders(GLuint program, GLuint vertex, GLuint tessControl, GLuint tessEvaluation, GLuint geometry,
                       GLuint fragment);

    // ---- framebuffers and renderbuffers (GLDispatchFramebuffer.cpp)
    GLContextObject GenFramebuffer();
    void BindFramebuffer(uint32_t index, GLuint name, void* context);
    GLContextObject GetFramebufferBinding(uint32_t index) const { return framebuffers[index]; }
    void DeleteFramebuffer(GLContextObject& handle, GLuint fallbackName, void* fallbackContext);
    void BlitFramebuffer(const GLContextObject& source, int readBufferSelector, const GLContextObject& destination,
                         const GLContextObject& intermediate, const int32_t sourceOrigin[2],
                         const int32_t sourceSize[2], const int32_t destinationOrigin[2],
                         const int32_t destinationSize[2], int maskSelector);
    void ResolveFramebuffer(const GLContextObject& source, int readBufferSelector,
                            const GLContextObject& destination, int32_t width, int32_t height, int maskSelector);
    void SetDrawBuffers(GLsizei count, const GLenum* buffers);
    void GetFramebufferAttachment(const GLContextObject& handle, GLenum attachment, GLint& objectType,
                                  GLint& objectName);
    GLuint CreateRenderbuffer(uint32_t samples, GLenum internalFormat, GLsizei width, GLsizei height);
    void DeleteRenderbuffer(GLuint& name);
    FramebufferBits GetFramebufferBits() const;

    // ---- textures and samplers (GLDispatchTexture.cpp)
    GLuint GenTexture();
    GLuint CreateTexture(GLenum target, uint32_t format, int mipCount, int samples, int width, int height, int depth);
    void DeleteTexture(GLuint& name);
    // The number of mip levels allocated: levels below one block of the
    // format's minimum size are not.
    int TextureStorage(GLuint name, GLenum target, uint32_t format, int mipCount, int samples, int width, int height,
                       int depth);
    void GenerateMipmap(GLuint name, GLenum target);
    // Whole images: one mip level of one slice or face (depth and image
    // size in bytes describe volumes and compressed data).
    void UploadTexture(GLuint name, GLenum target, int sliceOrFace, uint32_t format, int level, int width, int height,
                       int depth, int imageSize, const void* data);
    void UploadTextureSubData(GLuint name, GLenum target, uint32_t format, int level, int x, int y, int z, int width,
                              int height, int depth, int imageSize, const void* data);
    struct TextureRegionGLES
    {
        GLuint name;
        GLenum target;
        int slice, level, x, y, z;
    };
    // Copies slices and mips; nothing without copy support.
    void CopyTextureImage(const TextureRegionGLES& source, const TextureRegionGLES& destination, int sliceCount,
                          int mipCount, int width, int height, int depth);
    void TextureBuffer(GLuint name, uint32_t format, GLuint buffer);
    // Sparse storage of the texture bound to the target: false (and an error)
    // unless the size is a whole number of tiles; the mip tail is committed.
    bool TextureStorageSparse(GLenum target, uint32_t format, int levels, int width, int height, int& tileWidth,
                              int& tileHeight, int& sparseLevels);
    // Swizzle sources 0 red, 1 green, 2 blue, 3 alpha.
    void SetTextureSwizzle(GLenum target, int r, int g, int b, int a);
    void SetTextureSamplerState(GLenum target, const TextureSamplerStateGLES& state, bool sRGBDecode);
    GLuint CreateSampler(int filter, int wrapU, int wrapV, int wrapW, int anisotropy);
    void DeleteSampler(GLuint& sampler);

    // ---- buffers (GLDispatchBuffer.cpp)
    GLuint CreateBuffer(uint32_t target, GLsizeiptr size, const void* data, GLenum glUsage);
    void DeleteBuffer(GLuint& name);
    GLuint BufferData(GLuint name, uint32_t target, GLsizeiptr size, const void* data, GLenum glUsage);
    void BufferSubData(GLuint name, uint32_t target, GLintptr offset, GLsizeiptr size, const void* data);
    void* MapBuffer(GLuint name, uint32_t target, GLintptr offset, GLsizeiptr length, GLbitfield access);
    void UnmapBuffer(GLuint name, uint32_t target);
    void FlushMappedBuffer(GLuint name, uint32_t target, GLintptr offset, GLsizeiptr length);
    void CopyBufferSubData(GLuint sourceName, GLuint destinationName, GLintptr sourceOffset,
                           GLintptr destinationOffset, GLsizeiptr size);
    void ClearBuffer(GLuint name, uint32_t target, GLintptr offset, GLsizeiptr length);

    // ---- cached state (public: the device and tests read it)
    bool cacheValid = false;
    void* currentContext;
    ThreadId ownerThread;
    GLuint currentProgram = 0;
    bool programUsesPatches = false;
    GLContextObject framebuffers[2];
    GLuint bufferBindings[kGLBufferBindingCount] = {};
    GLContextObject vertexArray;
    GLContextObject defaultVertexArray;
    struct VertexAttribute
    {
        GLuint buffer = 0;
        uint16_t format = 0;
        uint8_t components = 0;
        uint32_t stride = 0xFFFFFFFFu;
        uint64_t offset = 0;
    } vertexAttributes[kGLMaxVertexAttributes];
    uint32_t enabledAttributeMask = 0;
    uint32_t enabledCapabilities = 0;
    uint32_t cullMode = 0;
    uint32_t patchVertices = 0;
    bool wireframe = false;
    uint32_t clipDistanceMask = 0;
    const TranslatedStencilStateGLES* lastStencilState = nullptr;
    int32_t lastStencilRef = 0;
    uint32_t activeTextureUnit = 0;
    GLuint unitTextures[kGLMaxTextureUnits] = {};
    GLenum unitTargets[kGLMaxTextureUnits] = {};
    GLuint unitSamplers[kGLMaxTextureUnits] = {};
    // Raised when the element-array binding (part of the bound vertex
    // array) changes; the device's vertex setup reads and clears it.
    bool vertexInputChanged = false;

private:
    GLenum FramebufferTargetFor(uint32_t index) const;
    GLTranslation* translation = nullptr; // owned
};

// True when the GL reported no error; drains and logs at most 11 errors.
bool CheckGLError(GLDispatch& dispatch, const char* message, const char* file, int line);
void ReportGLError(const char* message, const char* text, const char* file, int line);
// The text of a GL error code.
const char* GetGLErrorText(GLenum error);
