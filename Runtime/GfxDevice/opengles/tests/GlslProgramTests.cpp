// GLSL programs on Mesa: stage split and preparation, attribute locations,
// instancing variants, reflection and the parameter upload.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/ProgramParameterSet.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/GfxDevice/opengles/tests/GfxDeviceGLESFixture.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Shaders/ShaderPropertyName.h"

namespace
{
// A GLSL text of the engine's form: shared declarations, then stage blocks.
std::string Program(const std::string& shared, const std::string& vertex, const std::string& fragment)
{
    return "#version 300 es\n" + shared + "#ifdef VERTEX\n" + vertex + "#endif\n#ifdef FRAGMENT\n" + fragment +
           "#endif\n";
}

size_t Containing(const LogCapture& capture, const std::string& text)
{
    size_t n = 0;
    for (const std::string& message : capture.Messages())
        n += message.find(text) != std::string::npos ? 1 : 0;
    return n;
}

// Console lines (ConsolePrintf) printed while it lives.
class ConsoleRecorder
{
public:
    ConsoleRecorder() : m_Previous(GetLogPrintHook()) { s_Lines.clear(), SetLogPrintHook(&Record); }
    ~ConsoleRecorder() { SetLogPrintHook(m_Previous); }
    size_t Containing(const std::string& text) const
    {
        size_t n = 0;
        for (const std::string& line : s_Lines)
            n += line.find(text) != std::string::npos ? 1 : 0;
        return n;
    }

private:
    static bool Record(LogType, const char* format, va_list arguments)
    {
        char buffer[4096];
        vsnprintf(buffer, sizeof(buffer), format, arguments);
        s_Lines.push_back(buffer);
        return false;
    }
    LogPrintHook m_Previous;
    static inline std::vector<std::string> s_Lines;
};

const char kPlainFragment[] = "out vec4 c;\nvoid main() { c = vec4(1.0); }\n";

class GlslProgramTest : public GfxDeviceGLESTest
{
protected:
    GlslGpuProgramGLES* Make(const std::string& text, uint32_t flags = 0)
    {
        m_Holders.push_back(std::make_unique<GpuProgramHolder>());
        GpuProgramHolder& holder = *m_Holders.back();
        holder.m_ShaderName = "Test/Shader";
        holder.m_Flags = flags;
        holder.m_UsedNames = &m_UsedNames;
        GpuProgramCode code{reinterpret_cast<const uint8_t*>(text.data()), text.size()};
        GpuProgram* program = CreateGlslGpuProgramGLES(code, holder);
        m_Programs.push_back(program);
        return static_cast<GlslGpuProgramGLES*>(program);
    }
    void TearDown() override
    {
        for (GpuProgram* program : m_Programs)
            m_Device->DestroyGpuProgram(program);
        GfxDeviceGLESTest::TearDown();
    }
    static const ValueParameter* FindValue(const ValueParameterList& list, const char* name)
    {
        const int32_t id = ShaderPropertyName::IdFromString(name);
        for (const ValueParameter& p : list.values)
            if (p.name == id)
                return &p;
        return nullptr;
    }

    std::vector<std::unique_ptr<GpuProgramHolder>> m_Holders;
    std::vector<GpuProgram*> m_Programs;
    dynamic_array<int32_t> m_UsedNames{kMemTempAlloc};
};

TEST(GLSLHeader, SplitsDirectivesCommentsAndBlockComments)
{
    struct Case
    {
        const char* text;
        const char* header;
    } cases[] = {
        {"#version 300 es\n#extension GL_EXT_x : enable\n// note\n/* block\n */\nvoid main() {}\n",
         "#version 300 es\n#extension GL_EXT_x : enable\n// note\n/* block\n */\n"},
        {"  \n\tvoid main() {}", "  \n\t"},
        {"#define A /* inside\n a directive */ int x;", "#define A /* inside\n a directive */ "},
        {"/* never closed", "/* never closed"},
        {"", ""},
    };
    for (const Case& c : cases)
    {
        std::string header, rest;
        SplitGLSLHeader(c.text, header, rest);
        EXPECT_EQ(header, c.header) << c.text;
        EXPECT_EQ(header + rest, c.text);
    }
}

TEST_F(GlslProgramTest, SharedDeclarationsPrefixEachStageAndAttributesTakeConsecutiveLocations)
{
    // Both names of channels 0 and 1 are used; texcoord 0 follows them.
    GlslGpuProgramGLES* program =
        Make(Program("uniform highp vec4 _Tint;\n",
                     "in highp vec4 _glesVertex;\nin highp vec3 _glesNormal;\nin highp vec2 in_TEXCOORD0;\n"
                     "out highp vec2 uv;\nvoid main() { uv = in_TEXCOORD0; gl_Position = _glesVertex + "
                     "vec4(_glesNormal, 0.0) + _Tint; }\n",
                     "in highp vec2 uv;\nout vec4 c;\nvoid main() { c = _Tint + vec4(uv, 0.0, 1.0); }\n"));
    ASSERT_TRUE(program->HasVariants());
    EXPECT_TRUE(program->IsSupported());
    EXPECT_EQ(program->m_VertexInputMask, 0b10011u);
    GLDispatch& api = m_Device->Api();
    const GLuint gl = program->GetGLProgram();
    EXPECT_EQ(api.glGetAttribLocation(gl, "_glesVertex"), 0);
    EXPECT_EQ(api.glGetAttribLocation(gl, "_glesNormal"), 1);
    EXPECT_EQ(api.glGetAttribLocation(gl, "in_TEXCOORD0"), 2);
    EXPECT_TRUE(program->hasStage[0] && program->hasStage[1] && !program->hasStage[2]);
    // The shared uniform was reflected once, into the global list.
    ASSERT_NE(FindValue(program->Layout()->m_Globals, "_Tint"), nullptr);
    EXPECT_TRUE(m_Device->IsShaderActive(kShaderVertex) == false);
}

TEST_F(GlslProgramTest, AttributeLimitLogsAndKeepsTheCallersMask)
{
    GraphicsCapsGLES& caps = GetGraphicsCapsGLES();
    const uint32_t saved = caps.maxVertexAttribs;
    caps.maxVertexAttribs = 2;
    LogCapture capture;
    GlslGpuProgramGLES* program =
        Make(Program("", "in vec4 _glesVertex;\nin vec4 _glesNormal;\nin vec4 _glesColor;\n"
                         "void main() { gl_Position = _glesVertex + _glesNormal + _glesColor; }\n",
                     kPlainFragment));
    caps.maxVertexAttribs = saved;
    ASSERT_TRUE(program->HasVariants()); // still links
    EXPECT_EQ(program->m_VertexInputMask, 0xFFFFFFFFu);
    EXPECT_EQ(Containing(capture, "Shader uses too many vertex attributes for this platform (max is 2)"), 1u);
}

TEST_F(GlslProgramTest, FailedCompilePrintsTheNoteAndLeavesNoVariant)
{
    ConsoleRecorder console;
    GlslGpuProgramGLES* program = Make(Program("", "void main() { undefined(); }\n", kPlainFragment));
    EXPECT_FALSE(program->HasVariants());
    EXPECT_FALSE(program->IsSupported());
    EXPECT_EQ(console.Containing("Note: Creation of internal variant of shader 'Test/Shader' failed."), 1u);
}

TEST_F(GlslProgramTest, InstancingSizesLinkOneVariantEach)
{
    const std::string text = Program(
        "#ifndef BRUME_RUNTIME_INSTANCING_ARRAY_SIZE\n#define BRUME_RUNTIME_INSTANCING_ARRAY_SIZE 1\n#endif\n"
        "uniform highp vec4 _Offsets[BRUME_RUNTIME_INSTANCING_ARRAY_SIZE];\nuniform highp vec4 _Tint;\n",
        "in highp vec4 _glesVertex;\nvoid main() { gl_Position = _glesVertex + _Offsets[gl_InstanceID] + _Tint; }\n",
        kPlainFragment);
    GlslGpuProgramGLES* program = Make(text);
    ASSERT_TRUE(program->HasVariants());
    EXPECT_TRUE(program->SelectInstancingVariant(64));
    EXPECT_TRUE(program->SelectInstancingVariant(16));
    EXPECT_TRUE(program->SelectInstancingVariant(64));
    ASSERT_EQ(program->variants.size(), 3u);
    EXPECT_EQ(program->variants[1].instancingArraySize, 16u);
    EXPECT_EQ(program->variants[2].instancingArraySize, 64u);
    EXPECT_EQ(program->CurrentVariant().instancingArraySize, 64u);
    // The later variants found the uniform by name in their own program.
    const GLuint gl = program->variants[2].glProgram;
    ASSERT_EQ(program->variants[2].uniformLocations.size(), program->uniformDescs.size());
    for (size_t i = 0; i < program->uniformDescs.size(); ++i)
        EXPECT_GE(program->variants[2].uniformLocations[i], 0) << i;
    EXPECT_NE(m_Device->Api().glGetUniformLocation(gl, "_Tint"), -1);

    // Without the placeholder no second variant is ever linked.
    GlslGpuProgramGLES* plain =
        Make(Program("", "in vec4 _glesVertex;\nvoid main() { gl_Position = _glesVertex; }\n", kPlainFragment));
    EXPECT_FALSE(plain->SelectInstancingVariant(16));
    EXPECT_EQ(plain->variants.size(), 1u);
}

TEST_F(GlslProgramTest, ReflectionDecodesTheTranslatorsNames)
{
    LogCapture capture;
    GlslGpuProgramGLES* program = Make(Program(
        "uniform highp vec4 hlslcc_mtx4x4brume_ObjectToWorld[4];\n"
        "uniform highp vec4 hlslcc_mtx4x3foo[6];\n"
        "uniform highp vec4 hlslcc_mtx4x[2];\n"
        "uniform highp float weights[8];\n"
        "uniform highp sampler2D hlslcc_zcmp_ShadowMap;\n"
        "uniform highp sampler2D _A;\nuniform highp sampler2D _B;\n"
        "struct Light { highp vec4 color; highp vec4 dir; };\n"
        "uniform Lights { Light lights[2]; };\n"
        "uniform BrumeInstancing_Props { highp vec4 _InstTint; };\n"
        "uniform BrumeInstancin { highp vec4 _NotInst; };\n",
        "in highp vec4 _glesVertex;\nvoid main() { gl_Position = hlslcc_mtx4x4brume_ObjectToWorld[0] * _glesVertex.x"
        " + hlslcc_mtx4x3foo[5] + hlslcc_mtx4x[1] + vec4(weights[7]) + lights[1].color + lights[0].dir + _InstTint"
        " + _NotInst; }\n",
        "out highp vec4 c;\nvoid main() { c = texture(hlslcc_zcmp_ShadowMap, vec2(0.0)) + texture(_A, vec2(0.0)) +"
        " texture(_B, vec2(0.0)); }\n"));
    ASSERT_TRUE(program->HasVariants());
    const ProgramParameterSet& layout = *program->Layout();

    // The built-in object-to-world matrix: only in its slot, vectorised.
    const InstanceMatrixSlot& world = layout.m_InstanceMatrices[0];
    EXPECT_TRUE(world.marked);
    EXPECT_EQ(world.rows, 4);
    EXPECT_EQ(world.columns, 4);
    EXPECT_TRUE(world.flags & kUniformVectorizedMatrix);
    EXPECT_EQ(FindValue(layout.m_Globals, "brume_ObjectToWorld"), nullptr);

    const ValueParameter* foo = FindValue(layout.m_Globals, "foo");
    ASSERT_NE(foo, nullptr);
    EXPECT_EQ(foo->rows, 4);
    EXPECT_EQ(foo->columns, 3);
    EXPECT_EQ(foo->arraySize, 2);
    EXPECT_TRUE(foo->flags & kUniformVectorizedMatrix);

    const ValueParameter* weights = FindValue(layout.m_Globals, "weights");
    ASSERT_NE(weights, nullptr);
    EXPECT_EQ(weights->arraySize, 8);

    // A name too short to hold its dimensions and a name.
    EXPECT_EQ(Containing(capture, "GLSL: Invalid matrix dimensions in shader!"), 1u);

    // Samplers take units in the order GL lists them; the comparison prefix goes.
    ASSERT_EQ(layout.m_Textures.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(layout.m_Textures[i].index, int(i));
    bool shadow = false;
    for (const TextureParameter& t : layout.m_Textures)
        shadow |= t.name == ShaderPropertyName::IdFromString("_ShadowMap");
    EXPECT_TRUE(shadow);

    // Struct arrays and the instancing block.
    const ConstantBufferParameter* lights = nullptr;
    int instancing = 0;
    for (const ConstantBufferParameter& cb : layout.m_ConstantBuffers)
    {
        if (cb.name == ShaderPropertyName::IdFromString("Lights"))
            lights = &cb;
        instancing += cb.instancing ? 1 : 0;
        if (cb.instancing)
            EXPECT_EQ(cb.name, ShaderPropertyName::IdFromString("BrumeInstancing_Props"));
    }
    EXPECT_EQ(instancing, 1);
    ASSERT_NE(lights, nullptr);
    ASSERT_EQ(lights->structs.size(), 1u);
    const StructParameter& light = lights->structs[0];
    EXPECT_EQ(light.arraySize, 2);
    EXPECT_EQ(light.structSize, 32);
    ASSERT_EQ(light.members.size(), 2u);
    for (const StructMember& m : light.members)
        EXPECT_EQ(m.index, m.name == ShaderPropertyName::IdFromString("color") ? 0 : 16);
}

// A value stream of global records, then empty sections.
struct StreamBuilder
{
    std::vector<uint8_t> bytes;
    void Word(uint32_t w) { bytes.insert(bytes.end(), reinterpret_cast<uint8_t*>(&w), reinterpret_cast<uint8_t*>(&w) + 4); }
    void Floats(std::initializer_list<float> values)
    {
        for (float f : values)
        {
            uint32_t w;
            std::memcpy(&w, &f, 4);
            Word(w);
        }
    }
    void Record(uint32_t index, uint32_t count) { Word(count << 16 | index); }
    void End(int constantBuffers)
    {
        Word(0xFFFF);
        for (int i = 0; i < constantBuffers; ++i)
            Word(0xFFFF);
        Word(0);          // textures
        Word(0xFFFFFFFF); // buffer pairs
        Word(0);          // samplers
    }
};

TEST_F(GlslProgramTest, ParameterUploadStampsOnlyChangesAndConvertsIntegers)
{
    GlslGpuProgramGLES* program = Make(Program(
        "uniform highp vec4 _V;\nuniform highp vec4 _Arr[5];\nuniform highp int _I;\nuniform highp ivec2 _IV;\n",
        "in highp vec4 _glesVertex;\nvoid main() { gl_Position = _glesVertex + _V + _Arr[4] + vec4(float(_I)) + "
        "vec4(vec2(_IV), 0.0, 0.0); }\n",
        kPlainFragment));
    ASSERT_TRUE(program->HasVariants());
    const ProgramParameterSet& layout = *program->Layout();
    auto indexOf = [&](const char* name) {
        const ValueParameter* p = FindValue(layout.m_Globals, name);
        return uint32_t(p - layout.m_Globals.values.data());
    };
    const uint32_t v = indexOf("_V"), arr = indexOf("_Arr"), i = indexOf("_I"), iv = indexOf("_IV");
    auto stampOf = [&](uint32_t index) { return program->uniformCache.entries[index].stamp; };
    auto wordsOf = [&](uint32_t index) {
        return reinterpret_cast<const int32_t*>(program->uniformCache.values.data() +
                                                program->uniformCache.entries[index].valueOffset);
    };

    // First write of zeros still counts: the cache starts as NaN.
    StreamBuilder first;
    first.Record(v, 1);
    first.Floats({0, 0, 0, 0});
    first.Record(arr, 5);
    for (int k = 0; k < 5; ++k)
        first.Floats({1, 2, 3, 4});
    first.Record(i, 1);
    first.Floats({2.9f});
    first.Record(iv, 1);
    first.Floats({-2.9f, NAN, 0, 0});
    first.End(0);
    ApplyGpuProgramParameters(*program, 7, layout, first.bytes.data(), first.bytes.size(), true);
    EXPECT_EQ(stampOf(v), 7);
    EXPECT_EQ(stampOf(arr), 7);
    EXPECT_EQ(wordsOf(i)[0], 2);
    EXPECT_EQ(wordsOf(iv)[0], -2);
    EXPECT_EQ(wordsOf(iv)[1], 0); // NaN into an integer

    // The same values again: the short ones are unchanged, the 20-word array
    // is stamped without comparing.
    ApplyGpuProgramParameters(*program, 8, layout, first.bytes.data(), first.bytes.size(), false);
    EXPECT_EQ(stampOf(v), 7);
    EXPECT_EQ(stampOf(i), 7);
    EXPECT_EQ(stampOf(arr), 8);

    // Huge floats saturate; more elements than the array holds are cut.
    StreamBuilder second;
    second.Record(i, 1);
    second.Floats({3e10f});
    second.Record(v, 3);
    second.Floats({1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3});
    second.End(0);
    ApplyGpuProgramParameters(*program, 9, layout, second.bytes.data(), second.bytes.size(), false);
    EXPECT_EQ(wordsOf(i)[0], 2147483647);
    EXPECT_EQ(stampOf(v), 9);
    EXPECT_EQ(program->uniformCache.values[program->uniformCache.entries[v].valueOffset], 1.0f);

    // An index past the layout stops the walk; a truncated stream too.
    StreamBuilder bad;
    bad.Record(uint32_t(layout.m_Globals.values.size()), 1);
    bad.Floats({5});
    bad.End(0);
    LogCapture capture;
    ApplyGpuProgramParameters(*program, 10, layout, bad.bytes.data(), bad.bytes.size(), false);
    EXPECT_EQ(capture.Count(), 1u);
    ApplyGpuProgramParameters(*program, 11, layout, first.bytes.data(), 10, false);
    EXPECT_NE(stampOf(arr), 11);
}
} // namespace
