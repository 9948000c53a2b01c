#include "Runtime/GfxDevice/opengles/tests/GLESTestContext.h"

#include <dlfcn.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GLContextLevel.h"
#include "Runtime/GfxDevice/opengles/TranslatedStatesGLES.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/CommandLine.h"

namespace
{
// ---- context levels

TEST(GLContextLevel, SupportedLevelFollowsDriverVersion)
{
    struct Row
    {
        uint32_t requested;
        int major, minor;
        uint32_t used;
    };
    static const Row kRows[] = {
        // ES requests
        {kGLContextLevelES31AEP, 3, 0, kGLContextLevelES30}, // an ES 3.0 driver lowers any ES request to 2
        {kGLContextLevelES31, 3, 1, kGLContextLevelES31},    // an ES 3.1 driver keeps 3
        {kGLContextLevelES31AEP, 3, 2, kGLContextLevelES31AEP},
        {kGLContextLevelES30, 3, 2, kGLContextLevelES30},    // this Mesa: the shell asks for ES 3
        {kGLContextLevelES30, 2, 0, kGLContextLevelES20},
        // desktop requests
        {kGLContextLevelGL45, 4, 1, kGLContextLevelGL41},
        {kGLContextLevelGL45, 3, 2, kGLContextLevelGL32},
        {kGLContextLevelGL45, 3, 3, kGLContextLevelGL33},
        {kGLContextLevelGL33, 9, 0, kGLContextLevelGL33}, // unexpected major keeps the request
    };
    for (const Row& row : kRows)
    {
        SCOPED_TRACE(testing::Message() << row.requested << " on " << row.major << "." << row.minor);
        EXPECT_EQ(std::min(row.requested, SupportedGLContextLevel(row.requested, row.major, row.minor)), row.used);
    }
    EXPECT_STREQ(GetContextLevelName(kGLContextLevelES30, false), " <OpenGL ES 3.0>");
    EXPECT_STREQ(GetContextLevelName(kGLContextLevelES31AEP, true), " <OpenGL ES 3.1 AEP (no extensions)>");
    EXPECT_STREQ(GetContextLevelName(kGLContextLevelNone, true), " <OpenGL>");
    EXPECT_EQ(GetGLLevelVersion(kGLContextLevelES30).shaderCapabilities, 0xEEBu);
    // Level 0 lies in no range.
    EXPECT_FALSE(IsGLESLevel(kGLContextLevelNone));
    EXPECT_FALSE(IsGLDesktopLevel(kGLContextLevelNone));
}

TEST(GLContextLevel, ForceClampedNamesComeFromTheLaunchArguments)
{
    const char* arguments[] = {"player", "-force-clamped"};
    InitCommandLine(2, arguments);
    EXPECT_STREQ(GetContextLevelName(kGLContextLevelES30), " <OpenGL ES 3.0 (no extensions)>");
    InitCommandLine(0, nullptr);
    EXPECT_STREQ(GetContextLevelName(kGLContextLevelES30), " <OpenGL ES 3.0>");
}

TEST(GLVersionText, SplitsTheDriverVersion)
{
    GLVersionTextGLES es = ParseGLVersionText("OpenGL ES 3.2 Mesa 22.3.6  extra");
    EXPECT_EQ(es.esVersion, 3u);
    EXPECT_STREQ(es.driverDescription.c_str(), "Mesa 22.3.6  extra");
    EXPECT_STREQ(es.apiDescription.c_str(), "OpenGL ES 3.2 Mesa 22.3.6  extra");
    GLVersionTextGLES desktop = ParseGLVersionText("4.5 (Core Profile) Mesa");
    EXPECT_EQ(desktop.esVersion, 0u);
    EXPECT_STREQ(desktop.driverDescription.c_str(), "n/a");
    EXPECT_STREQ(desktop.apiDescription.c_str(), "OpenGL 4.5 (Core Profile) Mesa");
}

// ---- entry points, extensions and the capabilities of this Mesa

using GLDispatchInit = GLESTestContext;

TEST_F(GLDispatchInit, LooksUpCoreEntryPointsFromTheProcessImage)
{
    EXPECT_EQ(reinterpret_cast<void*>(api.glClear), dlsym(RTLD_DEFAULT, "glClear"));
    // The driver exports no EXT multisample storage, so the core function stays.
    EXPECT_EQ(GetGLProcAddressFromImage("glRenderbufferStorageMultisampleEXT"), nullptr);
    EXPECT_EQ(reinterpret_cast<void*>(api.glRenderbufferStorageMultisample),
              dlsym(RTLD_DEFAULT, "glRenderbufferStorageMultisample"));
    // At level 2 the texture-buffer slot keeps what the core lookup found.
    EXPECT_EQ(reinterpret_cast<void*>(api.glTexBuffer), GetGLProcAddress("glTexBuffer"));
    EXPECT_EQ(GLDispatch::s_Current, &api);
}

TEST_F(GLDispatchInit, FillsTheCapabilitiesOfThisDriver)
{
    const GraphicsCapsGLES& caps = *GraphicsCapsGLES::s_Current;
    const GraphicsCaps& engine = GetGraphicsCaps();
    EXPECT_EQ(caps.level, uint32_t(kGLContextLevelES30));
    EXPECT_EQ(caps.glMajorVersion, 3u);
    EXPECT_EQ(caps.driverESVersion, 3u);
    EXPECT_TRUE(caps.isPowerVR);
    EXPECT_TRUE(caps.isTileBased);
    EXPECT_FALSE(caps.invalidateOnDiscard);
    EXPECT_LE(caps.maxVertexAttribs, 15u);
    EXPECT_EQ(caps.minBufferSize, 64u);
    EXPECT_TRUE(caps.hasUniformBuffers && caps.hasCopyBuffer && caps.hasSamplerObjects && caps.hasTextureStorage);
    EXPECT_FALSE(caps.useVertexArrayObjects); // level 3 and up
    EXPECT_EQ(caps.scratchBufferTarget, uint32_t(kGLBufferTargetCopyWrite));
    ASSERT_EQ(caps.programTypeCount, 1u);
    EXPECT_EQ(caps.programTypes[0], 4u);
    EXPECT_TRUE(engine.shaderCaps & kShaderCapsInstancing);
    EXPECT_FALSE(engine.shaderCaps & kShaderCapsCompute);
    EXPECT_LE(engine.maxTexUnits, 32u);
    EXPECT_TRUE(engine.hasMultiSampleRenderTextures);
    EXPECT_GE(caps.maxSamples, 4);
    EXPECT_EQ(CountLines("GLES:     3\n"), 1u);
    EXPECT_TRUE(engine.usesOpenGLTextureCoords);
    EXPECT_EQ(engine.maxMRTs, 8);
    EXPECT_EQ(engine.driverLibraryString.rfind("Mesa", 0), 0u) << engine.driverLibraryString;
    // Format usage: 8-bit RGBA and half-float RGBA (Mesa lists
    // GL_EXT_color_buffer_float) render and blend with every sample count;
    // 16-bit depth samples and renders but is not filtered at the ES levels.
    EXPECT_EQ(engine.formatUsage[8] & ~0x80u, 0x1E1Bu);
    EXPECT_EQ(engine.formatUsage[48] & 0x1E1Bu, 0x1E1Bu);
    EXPECT_EQ(engine.formatUsage[90] & ~0x80u, 0x1E19u);
    EXPECT_EQ(engine.defaultFormats[2], 48);
}

// The level-1 list holds longer names beginning with the one asked for.
const char* FakeExtensionString(GLenum name)
{
    static const char kList[] = "GL_EXT_sRGB_write_control GL_OES_texture_3D GL_EXT_sRGBX";
    static const char kWithExact[] = "GL_EXT_sRGB_write_control GL_EXT_sRGB";
    static bool exact = false;
    if (name == 0)
        exact = !exact;
    return exact ? kWithExact : kList;
}
const GLubyte* GL_APIENTRY FakeGetString(GLenum name)
{
    return reinterpret_cast<const GLubyte*>(FakeExtensionString(name == GL_EXTENSIONS ? 1 : 1));
}

TEST_F(GLDispatchInit, ExtensionTestMatchesWholeEntriesAndHonoursNoExtensions)
{
    GraphicsCapsGLES& caps = *GraphicsCapsGLES::s_Current;
    EXPECT_TRUE(api.QueryExtension("GL_EXT_color_buffer_float")); // listed by this Mesa
    EXPECT_FALSE(api.QueryExtension("GL_EXT_color_buffer"));
    EXPECT_EQ(api.GetExtensionsString().c_str()[0], ' ');

    const uint32_t level = caps.level;
    auto realGetString = api.glGetString;
    caps.level = kGLContextLevelES20;
    api.glGetString = &FakeGetString;
    EXPECT_FALSE(api.QueryExtension("GL_EXT_sRGB"));
    EXPECT_TRUE(api.QueryExtension("GL_OES_texture_3D"));
    FakeExtensionString(0);
    EXPECT_TRUE(api.QueryExtension("GL_EXT_sRGB"));
    FakeExtensionString(0);
    api.glGetString = realGetString;
    caps.level = level;

    const char* arguments[] = {"player", "-no-extensions"};
    InitCommandLine(2, arguments);
    EXPECT_FALSE(api.QueryExtension("GL_EXT_color_buffer_float"));
    InitCommandLine(0, nullptr);
}

// ---- state cache

struct CallCounts
{
    int activeTexture = 0, bindTexture = 0, enable = 0, useProgram = 0, bindVertexArray = 0;
    GLuint lastVertexArray = 0;
} g_Calls;
PFNGLACTIVETEXTUREPROC g_RealActiveTexture;
PFNGLBINDTEXTUREPROC g_RealBindTexture;
PFNGLENABLEPROC g_RealEnable;
PFNGLUSEPROGRAMPROC g_RealUseProgram;

void GL_APIENTRY CountActiveTexture(GLenum unit)
{
    ++g_Calls.activeTexture;
    g_RealActiveTexture(unit);
}
void GL_APIENTRY CountBindTexture(GLenum target, GLuint name)
{
    ++g_Calls.bindTexture;
    g_RealBindTexture(target, name);
}
void GL_APIENTRY CountEnable(GLenum capability)
{
    ++g_Calls.enable;
    g_RealEnable(capability);
}
void GL_APIENTRY CountUseProgram(GLuint program)
{
    ++g_Calls.useProgram;
    g_RealUseProgram(program);
}
void GL_APIENTRY RecordBindVertexArray(GLuint name)
{
    ++g_Calls.bindVertexArray;
    g_Calls.lastVertexArray = name;
}

class GLStateCache : public GLESTestContext
{
protected:
    void SetUp() override
    {
        GLESTestContext::SetUp();
        g_Calls = {};
        g_RealActiveTexture = api.glActiveTexture;
        g_RealBindTexture = api.glBindTexture;
        g_RealEnable = api.glEnable;
        g_RealUseProgram = api.glUseProgram;
        api.glActiveTexture = &CountActiveTexture;
        api.glBindTexture = &CountBindTexture;
        api.glEnable = &CountEnable;
        api.glUseProgram = &CountUseProgram;
    }
};

TEST_F(GLStateCache, NothingIsCachedBeforeTheFirstReset)
{
    api.BindTexture(0, 0, GL_TEXTURE_2D);
    api.BindTexture(0, 0, GL_TEXTURE_2D);
    api.Enable(kGLBlend);
    api.Enable(kGLBlend);
    api.UseProgram(0, false);
    api.UseProgram(0, false);
    EXPECT_EQ(g_Calls.activeTexture, 2);
    EXPECT_EQ(g_Calls.bindTexture, 2);
    EXPECT_EQ(g_Calls.enable, 2);
    EXPECT_EQ(g_Calls.useProgram, 2);
}

TEST_F(GLStateCache, RepeatedBindsMakeOneCall)
{
    Reset();
    ASSERT_TRUE(api.cacheValid);
    g_Calls = {};
    GLuint texture = 0;
    glGenTextures(1, &texture);
    api.BindTexture(3, texture, GL_TEXTURE_2D);
    api.BindTexture(3, texture, GL_TEXTURE_2D);
    EXPECT_EQ(g_Calls.activeTexture, 1);
    EXPECT_EQ(g_Calls.bindTexture, 1);
    // The target is not compared.
    api.BindTexture(3, texture, GL_TEXTURE_CUBE_MAP);
    EXPECT_EQ(g_Calls.bindTexture, 1);
    // Deleting unbinds it from every unit, then the active unit is restored.
    api.ActiveTexture(1);
    api.UnbindTextureEverywhere(texture);
    EXPECT_EQ(api.unitTextures[3], 0u);
    EXPECT_EQ(api.activeTextureUnit, 1u);
    glDeleteTextures(1, &texture);

    api.Enable(kGLBlend);
    api.Enable(kGLBlend);
    EXPECT_EQ(g_Calls.enable, 1);
    EXPECT_EQ(api.glIsEnabled(GL_BLEND), GL_TRUE);
    api.UseProgram(0, false);
    EXPECT_EQ(g_Calls.useProgram, 0); // the reset left program 0
}

TEST_F(GLStateCache, ObjectsOfAnotherContextAreNeverBound)
{
    Reset();
    api.glBindVertexArray = &RecordBindVertexArray;
    int other = 0;
    api.BindVertexArray(5, &other);
    EXPECT_EQ(g_Calls.lastVertexArray, kGLNoName);
    api.BindVertexArray(5, &other);
    EXPECT_EQ(g_Calls.bindVertexArray, 1);
}

TEST_F(GLStateCache, ConstantAttributesAndScratchTarget)
{
    Reset();
    api.SetVertexAttrib(1, 0, 2, 4, 0, 8);
    EXPECT_EQ(api.enabledAttributeMask & 2u, 0u);
    GLfloat value[4] = {};
    glGetVertexAttribfv(1, GL_CURRENT_VERTEX_ATTRIB, value);
    EXPECT_EQ(value[0], 1.0f);
    EXPECT_EQ(value[3], 1.0f);
    // Element-array data operations go to the scratch target on this GPU.
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    EXPECT_EQ(api.BindBuffer(buffer, kGLBufferTargetElementArray), GLenum(GL_COPY_WRITE_BUFFER));
    EXPECT_EQ(api.bufferBindings[kGLBufferTargetCopyWrite], buffer);
    api.DeleteBuffer(buffer);
    EXPECT_EQ(buffer, kGLNoName);
    EXPECT_EQ(api.bufferBindings[kGLBufferTargetCopyWrite], 0u);
}

// ---- translations

TEST(TranslateBlendState, EnablesBlendingOnlyForNonDefaultTargets)
{
    BlendStateGLES state = {};
    for (BlendTargetGLES& target : state.targets)
        target = {15, 1, 0, 1, 0, 0, 0};
    TranslatedBlendStateGLES out;
    TranslateBlendStateGLES(out, state);
    EXPECT_FALSE(out.blendEnable);
    state.perTargetBlending = 1;
    TranslateBlendStateGLES(out, state);
    EXPECT_TRUE(out.blendEnable);
    state.perTargetBlending = 0;
    state.targets[5].alphaOp = 4; // max on alpha alone
    TranslateBlendStateGLES(out, state);
    EXPECT_TRUE(out.blendEnable);
    EXPECT_EQ(out.targets[5].opKinds, 1);
    EXPECT_EQ(out.targets[5].alphaOp, GL_MAX);
    state.targets[5].colorOp = 21;
    TranslateBlendStateGLES(out, state);
    EXPECT_EQ(out.targets[5].opKinds, 3);
}

// ---- draws

struct DrawRecord
{
    std::string call;
    GLenum mode;
    GLsizei count;
};
std::vector<DrawRecord> g_Draws;
void GL_APIENTRY RecordDrawArrays(GLenum mode, GLint, GLsizei count) { g_Draws.push_back({"arrays", mode, count}); }
void GL_APIENTRY RecordDrawArraysInstanced(GLenum mode, GLint, GLsizei count, GLsizei)
{
    g_Draws.push_back({"arraysInstanced", mode, count});
}
void GL_APIENTRY RecordDrawElements(GLenum mode, GLsizei count, GLenum, const void*)
{
    g_Draws.push_back({"elements", mode, count});
}
void GL_APIENTRY RecordDrawElementsInstanced(GLenum mode, GLsizei count, GLenum, const void*, GLsizei)
{
    g_Draws.push_back({"elementsInstanced", mode, count});
}

TEST_F(GLDispatchInit, DrawsPickTheEntryPointTheContextOffers)
{
    api.glDrawArrays = &RecordDrawArrays;
    api.glDrawArraysInstanced = &RecordDrawArraysInstanced;
    api.glDrawElements = &RecordDrawElements;
    api.glDrawElementsInstanced = &RecordDrawElementsInstanced;
    GraphicsCaps& engine = GetGraphicsCaps();
    g_Draws.clear();
    api.DrawArrays(0, 0, 3, 1);
    api.DrawArrays(3, 0, 4, 2);
    api.programUsesPatches = true;
    api.DrawArrays(0, 0, 3, 1);
    api.programUsesPatches = false;
    // Without instancing the extra instances are dropped.
    const uint32_t shaderCaps = engine.shaderCaps;
    engine.shaderCaps &= ~kShaderCapsInstancing;
    api.DrawElements(0, nullptr, 6, 0, 2, 2);
    engine.shaderCaps = shaderCaps;
    // 32-bit indices on a GPU without them: nothing drawn, a warning.
    engine.has32BitIndexBuffer = false;
    LogCapture capture;
    api.DrawElements(0, nullptr, 6, 0, 1, 4);
    engine.has32BitIndexBuffer = true;
    EXPECT_EQ(capture.Count("OpenGL: GPU does not support 32 bit mesh index buffers; skipped draw call"), 1u);
    EXPECT_EQ(capture.Records()[0].type, LogType::Warning);
    ASSERT_EQ(g_Draws.size(), 4u);
    EXPECT_EQ(g_Draws[0].call, "arrays");
    EXPECT_EQ(g_Draws[0].mode, GLenum(GL_TRIANGLES));
    EXPECT_EQ(g_Draws[1].call, "arraysInstanced");
    EXPECT_EQ(g_Draws[1].mode, GLenum(GL_LINES));
    EXPECT_EQ(g_Draws[2].mode, GLenum(GL_PATCHES));
    EXPECT_EQ(g_Draws[3].call, "elements");
}

// ---- errors

std::deque<GLenum> g_QueuedErrors;
GLenum GL_APIENTRY FakeGetError()
{
    if (g_QueuedErrors.empty())
        return GL_NO_ERROR;
    GLenum error = g_QueuedErrors.front();
    g_QueuedErrors.pop_front();
    return error;
}

TEST_F(GLDispatchInit, ErrorDrainStopsAfterElevenReports)
{
    api.glGetError = &FakeGetError;
    g_QueuedErrors.assign(12, GL_INVALID_ENUM);
    LogCapture capture(true); // keeps the console recorder
    EXPECT_FALSE(CheckGLError(api, "OPENGL NATIVE PLUG-IN ERROR", "GfxDeviceGLES", 338));
    EXPECT_EQ(capture.Count("OPENGL NATIVE PLUG-IN ERROR: GL_INVALID_ENUM: enum argument out of range"), 11u);
    EXPECT_EQ(capture.Records()[0].type, LogType::Assert);
    EXPECT_EQ(CountLines("GLES: error count exceeds 10, stop reporting errors\n"), 1u);
    // The twelfth stays queued for the next check.
    ASSERT_EQ(g_QueuedErrors.size(), 1u);
    g_QueuedErrors[0] = 0x1234;
    EXPECT_FALSE(CheckGLError(api, nullptr, "", 0));
    EXPECT_EQ(capture.Count("Unknown error"), 1u);
    EXPECT_TRUE(CheckGLError(api, nullptr, "", 0));
    api.glGetError = nullptr;
    EXPECT_TRUE(CheckGLError(api, nullptr, "", 0));
}

TEST_F(GLDispatchInit, RealErrorsAreDrained)
{
    glBindBuffer(0xDEAD, 0);
    LogCapture capture;
    EXPECT_FALSE(CheckGLError(api, nullptr, "", 0));
    EXPECT_EQ(capture.Count("GL_INVALID_ENUM: enum argument out of range"), 1u);
    EXPECT_TRUE(CheckGLError(api, nullptr, "", 0));
}
} // namespace
