#include "Runtime/GfxDevice/opengles/tests/GLESTestContext.h"

#include <cmath>
#include <cstring>

#include "Runtime/Containers/basic_string.h"
#include "Runtime/GfxDevice/opengles/GLBlitHelper.h"
#include "Runtime/GfxDevice/opengles/UniformCacheGLES.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
const char kVertex[] = "#version 300 es\nin vec4 vertex;\nout vec2 uv;\nvoid main() { uv = vertex.zw; gl_Position = vertex; }\n";

using GLSLPrograms = GLESTestContext;

TEST_F(GLSLPrograms, CompileFailurePrintsTheDriverLogAndDeletesTheShader)
{
    GLuint shader = api.CreateShader(kGLShaderStageFragment, "#version 300 es\nvoid main() { undefined_call(); }\n");
    ASSERT_TRUE(IsValidGLName(shader));
    s_Lines.clear();
    EXPECT_FALSE(api.CheckShader(shader));
    EXPECT_EQ(shader, kGLNoName);
    ASSERT_EQ(s_Lines.size(), 1u);
    EXPECT_NE(s_Lines[0].find("undefined_call"), std::string::npos) << s_Lines[0];

    GLuint good = api.CreateShader(kGLShaderStageVertex, kVertex);
    EXPECT_TRUE(api.CheckShader(good));
    api.DeleteShader(good);
    EXPECT_EQ(good, kGLNoName);
}

TEST_F(GLSLPrograms, LinkFailureLogsAndClearsTheCurrentProgram)
{
    Reset();
    GLuint vertex = api.CreateShader(kGLShaderStageVertex, kVertex);
    // Reads a varying the vertex stage does not write.
    GLuint fragment = api.CreateShader(kGLShaderStageFragment,
                                       "#version 300 es\nprecision mediump float;\nin vec3 missing;\nout vec4 c;\n"
                                       "void main() { c = vec4(missing, 1.0); }\n");
    ASSERT_TRUE(api.CheckShader(vertex) && api.CheckShader(fragment));
    GLuint program = api.CreateProgram(vertex, 0, 0, 0, fragment);
    api.LinkProgram(program);
    api.UseProgram(program, true);
    LogCapture capture;
    EXPECT_FALSE(api.CheckProgram(program));
    EXPECT_EQ(program, kGLNoName);
    ASSERT_EQ(capture.Count(), 1u);
    EXPECT_EQ(capture.Records()[0].message.rfind("-------- GLSL link error: ", 0), 0u);
    EXPECT_EQ(capture.Records()[0].type, LogType::Error);
    EXPECT_EQ(api.currentProgram, 0u);
    EXPECT_FALSE(api.programUsesPatches);
    EXPECT_EQ(api.GetInteger(GL_CURRENT_PROGRAM), 0);
    api.DeleteShader(vertex);
    api.DeleteShader(fragment);
}

TEST(GLBlitHelperSources, ES2SRGBKeepingAlpha)
{
    core::string vertex, fragment;
    GLBlitHelper::BuildSources(kGLContextLevelES20, 1, true, vertex, fragment);
    EXPECT_EQ(fragment.find("#version"), core::string::npos);
    EXPECT_EQ(fragment.find("\n#define ATTRIBUTE_IN attribute\n"), 0u);
    EXPECT_NE(fragment.find("vec3 LinearToSRGB(vec3 c)\n"), core::string::npos);
    EXPECT_NE(fragment.find("FRAG_COLOR = vec4(LinearToSRGB(c.rgb), c.a);\n"), core::string::npos);
    GLBlitHelper::BuildSources(kGLContextLevelES30, 0, false, vertex, fragment);
    EXPECT_EQ(vertex.find("#version 300 es\n#define ATTRIBUTE_IN in\n"), 0u);
    EXPECT_NE(fragment.find("FRAG_COLOR = vec4(c.rgb, 1.0);\n"), core::string::npos);
    EXPECT_EQ(fragment.find("LinearToSRGB"), core::string::npos);
}

TEST_F(GLSLPrograms, UniformCacheUploadsThroughACompiledProgram)
{
    Reset();
    GLuint vertex = api.CreateShader(kGLShaderStageVertex,
                                     "#version 300 es\nuniform vec3 offsets[4];\nuniform mat4 m;\nuniform uvec2 u;\n"
                                     "uniform ivec2 i;\nin vec4 vertex;\nflat out uvec2 fu;\nflat out ivec2 fi;\n"
                                     "void main() { fu = u; fi = i; gl_Position = m * vertex + vec4(offsets[3], 0.0); }\n");
    GLuint fragment = api.CreateShader(kGLShaderStageFragment,
                                       "#version 300 es\nprecision mediump float;\nflat in uvec2 fu;\nflat in ivec2 fi;\n"
                                       "out vec4 c;\nvoid main() { c = vec4(fu.x + uint(fi.y)); }\n");
    GLuint program = api.CreateProgram(vertex, 0, 0, 0, fragment);
    api.LinkProgram(program);
    ASSERT_TRUE(api.CheckProgram(program));
    api.UseProgram(program, false);

    dynamic_array<UniformDescGLES> uniforms(kMemTempAlloc);
    uniforms.push_back({1, api.glGetUniformLocation(program, "offsets"), 4, 0, 1, 3, 0});
    uniforms.push_back({2, api.glGetUniformLocation(program, "m"), 0, 0, 4, 4, 0});
    uniforms.push_back({3, api.glGetUniformLocation(program, "u"), 0, 5, 1, 2, 0});
    uniforms.push_back({4, api.glGetUniformLocation(program, "i"), 0, 1, 1, 2, 0});
    UniformCacheGLES cache;
    dynamic_array<int32_t> locations(kMemTempAlloc);
    BuildUniformCache(cache, uniforms, locations);
    ASSERT_EQ(cache.values.size(), 12u + 16u + 2u + 2u);
    EXPECT_EQ(cache.entries[1].valueOffset, 12);
    EXPECT_EQ(cache.entries[2].valueOffset, 28);
    EXPECT_TRUE(std::isnan(cache.values[0]));

    for (int k = 0; k < 28; ++k)
        cache.values[size_t(k)] = float(k);
    const uint32_t u[2] = {7, 4000000000u};
    const int32_t i[2] = {-3, 9};
    memcpy(&cache.values[28], u, sizeof(u));
    memcpy(&cache.values[30], i, sizeof(i));
    // Only entries stamped at or after the upload stamp are sent.
    cache.entries[3].stamp = -1;
    UploadUniforms(cache, 0, uniforms, locations);

    GLfloat offset3[3];
    glGetUniformfv(program, api.glGetUniformLocation(program, "offsets[3]"), offset3);
    EXPECT_EQ(offset3[0], 9.0f);
    EXPECT_EQ(offset3[2], 11.0f);
    GLfloat matrix[16];
    glGetUniformfv(program, locations[1], matrix);
    EXPECT_EQ(matrix[15], 27.0f);
    GLuint gotU[2];
    glGetUniformuiv(program, locations[2], gotU);
    EXPECT_EQ(gotU[1], 4000000000u);
    GLint gotI[2];
    glGetUniformiv(program, locations[3], gotI);
    EXPECT_EQ(gotI[0], 0); // skipped by its stamp

    api.DeleteProgram(program);
    api.DeleteShader(vertex);
    api.DeleteShader(fragment);
}
} // namespace
