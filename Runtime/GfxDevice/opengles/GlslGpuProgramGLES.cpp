#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Runtime/GfxDevice/ProgramParameterSet.h"
#include "Runtime/GfxDevice/opengles/GLDispatch.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/GraphicsCaps.h"

namespace
{
struct AttributeName
{
    const char* name;
    int channel;
};

// Two spellings per channel: hand-written GLSL, then translated programs.
const AttributeName kAttributeNames[] = {
    {"_glesVertex", 0},          {"in_POSITION0", 0},      {"_glesInternalTessPos", 0}, {"in_INTERNALTESSPOS0", 0},
    {"_glesNormal", 1},          {"in_NORMAL0", 1},        {"_glesTANGENT", 2},         {"in_TANGENT0", 2},
    {"_glesColor", 3},           {"in_COLOR0", 3},         {"_glesMultiTexCoord0", 4},  {"in_TEXCOORD0", 4},
    {"_glesMultiTexCoord1", 5},  {"in_TEXCOORD1", 5},      {"_glesMultiTexCoord2", 6},  {"in_TEXCOORD2", 6},
    {"_glesMultiTexCoord3", 7},  {"in_TEXCOORD3", 7},      {"_glesMultiTexCoord4", 8},  {"in_TEXCOORD4", 8},
    {"_glesMultiTexCoord5", 9},  {"in_TEXCOORD5", 9},      {"_glesMultiTexCoord6", 10}, {"in_TEXCOORD6", 10},
    {"_glesMultiTexCoord7", 11}, {"in_TEXCOORD7", 11},     {"_glesBLENDWEIGHT", 12},    {"in_BLENDWEIGHT0", 12},
    {"_glesBLENDINDICES", 13},   {"in_BLENDINDICES0", 13},
};

const char kInstancingPlaceholder[] = "#ifndef BRUME_RUNTIME_INSTANCING_ARRAY_SIZE";
const char* const kStageNames[6] = {nullptr, "VERTEX", "FRAGMENT", "GEOMETRY", "HULL", "DOMAIN"};

bool HasGeometryShaders()
{
    return (GetGraphicsCaps().shaderCaps & 0x1000) != 0;
}
bool HasTessellation()
{
    return (GetGraphicsCaps().shaderCaps & 0x30000) != 0;
}

bool Contains(const std::string& text, const char* what)
{
    return text.find(what) != std::string::npos;
}

void Trim(std::string& text)
{
    const char* blanks = " \n\t";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
    {
        text.clear();
        return;
    }
    const size_t last = text.find_last_not_of(blanks);
    text = text.substr(first, last - first + 1);
}

// Removes the "#extension" line naming the external-image extension (a
// vendor's vertex compiler rejects it); the newline stays.
void RemoveExternalImageExtension(std::string& text)
{
    const size_t at = text.find("GL_OES_EGL_image_external");
    if (at == std::string::npos)
        return;
    const size_t start = text.rfind("#extension", at);
    if (start == std::string::npos)
        return;
    const size_t end = text.find('\n', start);
    text.erase(start, end == std::string::npos ? std::string::npos : end - start);
}

GLenum GeometryInput(GLint type, bool& ok)
{
    ok = true;
    switch (type)
    {
    case GL_POINTS: return 5;
    case GL_LINES: return 3;
    case GL_LINE_STRIP: return 4;
    case GL_TRIANGLES: return 0;
    case GL_TRIANGLE_STRIP: return 1;
    default: ok = false; return 0;
    }
}
} // namespace

void SplitGLSLHeader(const std::string& text, std::string& outHeader, std::string& outRest)
{
    const size_t n = text.size();
    size_t i = 0;
    auto skipBlock = [&](size_t from) {
        const size_t close = text.find("*/", from + 2);
        return close == std::string::npos ? n : close + 2;
    };
    while (i < n)
    {
        const char c = text[i];
        if (std::isspace(static_cast<unsigned char>(c)))
        {
            ++i;
        }
        else if (c == '#')
        {
            // A directive line; a block comment inside it ends the line's scan.
            size_t j = i + 1;
            bool comment = false;
            while (j < n && text[j] != '\n' && text[j] != '\r')
            {
                if (text[j] == '/' && j + 1 < n && text[j + 1] == '*')
                {
                    j = skipBlock(j);
                    comment = true;
                    break;
                }
                ++j;
            }
            i = j;
            (void)comment;
        }
        else if (c == '/' && i + 1 < n && text[i + 1] == '/')
        {
            size_t j = i + 2;
            while (j < n && text[j] != '\n' && text[j] != '\r')
                ++j;
            i = j;
        }
        else if (c == '/' && i + 1 < n && text[i + 1] == '*')
        {
            i = skipBlock(i);
        }
        else
        {
            break;
        }
    }
    outHeader = text.substr(0, i);
    outRest = text.substr(i);
}

GLuint PrepareFragmentShader(const std::string& text)
{
    GLDispatch& api = *GLDispatch::s_Current;
    const GraphicsCapsGLES& caps = CurrentCapsGLES();
    if (IsGLESLevel(caps.level) && !Contains(text, "precision highp float") &&
        !Contains(text, "precision mediump float"))
    {
        std::string header, rest;
        SplitGLSLHeader(text, header, rest);
        const std::string prepared =
            header + (caps.hasFragmentHighp ? "precision highp float" : "precision mediump float") + ";\n" + rest;
        return api.CreateShader(kGLShaderStageFragment, prepared.c_str());
    }
    return api.CreateShader(kGLShaderStageFragment, text.c_str());
}

bool BindVertexAttributeLocations(const std::string& vertexText, GLuint program, uint32_t& inOutMask)
{
    GLDispatch& api = *GLDispatch::s_Current;
    const uint32_t limit = CurrentCapsGLES().maxVertexAttribs;
    uint32_t location = 0;
    uint32_t mask = 0;
    for (const AttributeName& row : kAttributeNames)
    {
        if (!Contains(vertexText, row.name))
            continue;
        if (location >= limit)
        {
            LOG_ERROR("Shader uses too many vertex attributes for this platform (max is %i)", int(limit));
            return false;
        }
        api.glBindAttribLocation(program, location, row.name);
        ++location;
        mask |= 1u << row.channel;
    }
    inOutMask = mask;
    return true;
}

bool CompileAndLinkGLSL(const std::string& vertex, const std::string& fragment, const std::string& geometry,
                        const std::string& hull, const std::string& domain, GLuint& outProgram,
                        uint32_t& inOutVertexMask)
{
    outProgram = 0;
    if ((!geometry.empty() && !HasGeometryShaders()) || ((!hull.empty() || !domain.empty()) && !HasTessellation()))
        return false;
    GLDispatch& api = *GLDispatch::s_Current;
    const GraphicsCapsGLES& caps = CurrentCapsGLES();
    GLuint shaders[5] = {0, 0, 0, 0, 0}; // vertex, fragment, geometry, hull, domain
    bool ok = true;
    if (!vertex.empty())
    {
        if (!caps.hasVertexTextures && (Contains(vertex, "texture2D") || Contains(vertex, "tex2D")))
        {
            LOG_ERROR("GLES20: vprog textures are used, but not supported.\n");
            ok = false;
        }
        else
        {
            std::string text = vertex;
            if (!caps.hasVertexTextures && GetGraphicsCaps().rendererString.find("NVIDIA") != std::string::npos)
                RemoveExternalImageExtension(text);
            shaders[0] = api.CreateShader(kGLShaderStageVertex, text.c_str());
        }
    }
    if (!fragment.empty())
        shaders[1] = PrepareFragmentShader(fragment);
    if (!geometry.empty())
        shaders[2] = api.CreateShader(kGLShaderStageGeometry, geometry.c_str());
    if (!hull.empty())
        shaders[3] = api.CreateShader(kGLShaderStageTessControl, hull.c_str());
    if (!domain.empty())
        shaders[4] = api.CreateShader(kGLShaderStageTessEvaluation, domain.c_str());
    for (GLuint& shader : shaders)
        if (shader != 0 && !api.CheckShader(shader))
        {
            shader = 0;
            ok = false;
        }
    if (ok)
    {
        GLuint program = api.CreateProgram(shaders[0], shaders[3], shaders[4], shaders[2], shaders[1]);
        BindVertexAttributeLocations(vertex, program, inOutVertexMask);
        api.LinkProgram(program);
        api.DetachShaders(program, shaders[0], shaders[3], shaders[4], shaders[2], shaders[1]);
        ok = api.CheckProgram(program);
        outProgram = program;
    }
    for (GLuint& shader : shaders)
        if (shader != 0)
            api.DeleteShader(shader);
    return ok;
}

// ---- the program

GlslGpuProgramGLES::GlslGpuProgramGLES(const char* text, size_t length, GpuProgramHolder& record)
    : variants(kMemShader), uniformCache(), uniformDescs(kMemShader)
{
    m_Kind = kGpuProgramTypeGLSL;
    if (text == nullptr || length == 0)
        return;
    m_NotSupported = 1;
    const char* shaderName = record.m_ShaderName != nullptr ? record.m_ShaderName : "<unknown>";

    std::string remaining(text, length);
    std::string stages[6];
    for (int stage = 1; stage <= 5; ++stage)
    {
        std::string rest;
        stages[stage] = ExtractIfdefBlocks(remaining, kStageNames[stage], &rest);
        remaining.swap(rest);
    }
    for (int stage = 1; stage <= 5; ++stage)
    {
        if (stages[stage].size() > 2)
            stages[stage] = remaining + stages[stage];
        Trim(stages[stage]);
    }
    bool anyPlaceholder = false;
    for (int stage = 1; stage <= 5; ++stage)
    {
        const size_t at = stages[stage].find(kInstancingPlaceholder);
        instancingPlaceholders[stage] = at == std::string::npos ? -1 : int64_t(at);
        anyPlaceholder |= at != std::string::npos;
    }
    if (anyPlaceholder)
        for (int stage = 1; stage <= 5; ++stage)
            stageSources[stage] = stages[stage];
    if (CurrentCapsGLES().hasClipDistances)
    {
        static const char kClip[] = "HLSLcc_ClipDistances_";
        for (size_t at = stages[1].find(kClip); at != std::string::npos; at = stages[1].find(kClip, at + 1))
            clipDistanceMask |= uint32_t(std::atoi(stages[1].c_str() + at + sizeof(kClip) - 1));
    }

    GLDispatch& api = *GLDispatch::s_Current;
    variants.push_back(ProgramVariantGLES());
    variants[0].uniformLocations.set_memory_label(kMemShader);
    uint32_t mask = m_VertexInputMask;
    bool ok = CompileAndLinkGLSL(stages[1], stages[2], stages[3], stages[4], stages[5], variants[0].glProgram, mask);
    if (ok)
    {
        for (int i = 0; i < 5; ++i)
            hasStage[i] = !stages[i + 1].empty();
        if (hasStage[3])
        {
            GLint vertices = 0;
            api.glGetProgramiv(variants[0].glProgram, GL_TESS_CONTROL_OUTPUT_VERTICES, &vertices);
            patchVertices = vertices;
        }
        if (hasStage[2])
        {
            GLint type = 0;
            api.glGetProgramiv(variants[0].glProgram, GL_GEOMETRY_INPUT_TYPE, &type);
            bool known = false;
            geometryInputTopology = int32_t(GeometryInput(type, known));
            if (!known)
            {
                LOG_ERROR("GLSL shader program has a geometry shader with unsupported primitive input type");
                ok = false;
            }
        }
    }
    if (!ok)
    {
        DeleteVariants();
        ConsolePrintf("Note: Creation of internal variant of shader '%s' failed.\n", shaderName);
        return;
    }
    m_VertexInputMask = mask;
    record.m_VertexInputMask = mask;
    ProgramParameterSet* layout = CreateOwnedProgramParameterSet(record);
    m_Layout = layout;
    UseCurrentVariant();
    const bool wantMap = (record.m_Flags & kGpuProgramRecordUniformIndexMap) != 0 || anyPlaceholder;
    ReflectGLSLProgram(variants[0].glProgram, *layout, record.m_UsedNames, wantMap ? &uniformIndexMap : nullptr);
    layout->MakeReady();

    // One cache entry per global value parameter, in layout order.
    for (const ValueParameter& p : layout->m_Globals.values)
        uniformDescs.push_back(UniformDescGLES{p.name, p.index, p.arraySize, p.type, p.rows, p.columns, p.flags});
    BuildUniformCache(uniformCache, uniformDescs, variants[0].uniformLocations);
    for (int i = 0; i < kBuiltinMatrixBindingCount; ++i)
        variants[0].builtinLocations[i] = layout->m_InstanceMatrices[i].marked ? layout->m_InstanceMatrices[i].index : -1;
    ConstantBufferSetGLES& buffers = GfxDeviceGLES::Current().State().constantBufferSet;
    for (const ConstantBufferParameter& cb : layout->m_ConstantBuffers)
        buffers.FindOrCreate(ConstantBufferSetGLES::MakeKey(uint32_t(cb.size), uint32_t(cb.name)), nullptr, 0);

    const int units = std::min(GetGraphicsCaps().maxTexUnits, 32);
    if (int(layout->m_Textures.size()) > units)
    {
        ConsolePrintf("Warning: Shader '%s' exceeds the number of texture image units, marking as unsupported.\n",
                      shaderName);
        return;
    }
    m_NotSupported = 0;
}

GlslGpuProgramGLES::~GlslGpuProgramGLES()
{
    DeleteVariants();
}

void GlslGpuProgramGLES::DeleteVariants()
{
    if (GLDispatch::s_Current != nullptr)
        for (ProgramVariantGLES& variant : variants)
            GLDispatch::s_Current->DeleteProgram(variant.glProgram);
    variants.clear();
    currentVariant &= 0x80000000u;
}

void GlslGpuProgramGLES::UseCurrentVariant()
{
    UseProgramGLES(GfxDeviceGLES::Current().State(), CurrentVariant().glProgram, UsesTessellation(),
                   uint32_t(patchVertices), clipDistanceMask);
}

bool GlslGpuProgramGLES::SelectInstancingVariant(uint32_t size)
{
    if (variants.empty() || CurrentVariant().instancingArraySize == size)
        return false;
    const auto found = std::lower_bound(variants.begin(), variants.end(), size,
                                        [](const ProgramVariantGLES& v, uint32_t s) { return v.instancingArraySize < s; });
    const size_t position = size_t(found - variants.begin());
    if (found != variants.end() && found->instancingArraySize == size)
    {
        currentVariant = (currentVariant & 0x80000000u) | uint32_t(position);
        return true;
    }
    if (stageSources[1].empty())
        return false;
    std::string texts[6];
    char define[96];
    std::snprintf(define, sizeof(define), "#define BRUME_RUNTIME_INSTANCING_ARRAY_SIZE %d\n", int(size));
    for (int stage = 1; stage <= 5; ++stage)
    {
        texts[stage] = stageSources[stage];
        if (instancingPlaceholders[stage] >= 0)
            texts[stage].insert(size_t(instancingPlaceholders[stage]), define);
    }
    GLuint program = 0;
    uint32_t mask = m_VertexInputMask;
    if (!CompileAndLinkGLSL(texts[1], texts[2], texts[3], texts[4], texts[5], program, mask))
    {
        GLDispatch::s_Current->DeleteProgram(program);
        return false;
    }
    ProgramVariantGLES variant;
    variant.uniformLocations.set_memory_label(kMemShader);
    variant.instancingArraySize = size;
    variant.glProgram = program;
    variants.insert(variants.begin() + position, variant);
    currentVariant = (currentVariant & 0x80000000u) | uint32_t(position);
    UseCurrentVariant();
    ProgramVariantGLES& inserted = variants[position];
    // Variant 0 (size 0) always stays first.
    RelinkUniformLocations(program, variants[0].glProgram, uniformIndexMap, inserted.uniformLocations,
                           inserted.builtinLocations);
    if (!debugName.empty())
        GLDispatch::s_Current->SetObjectLabel(2, program, debugName.c_str());
    return true;
}

void GlslGpuProgramGLES::PrepareForDraw(uint32_t stamp, uint32_t instancingArraySize)
{
    if (variants.empty())
        return;
    if (SelectInstancingVariant(instancingArraySize) || (currentVariant & 0x80000000u) != 0)
    {
        UseCurrentVariant();
        currentVariant &= 0x7FFFFFFFu;
    }
    ProgramVariantGLES& variant = variants[currentVariant & 0x7FFFFFFFu];
    if (variant.uniformLocations.size() == uniformDescs.size())
        UploadUniforms(uniformCache, int32_t(variant.uploadStamp), uniformDescs, variant.uniformLocations);
    variant.uploadStamp = stamp;
}

void GlslGpuProgramGLES::SetDebugName(const char* name)
{
    if (!stageSources[1].empty())
        debugName = name;
    for (ProgramVariantGLES& variant : variants)
        if (IsValidGLName(variant.glProgram))
            GLDispatch::s_Current->SetObjectLabel(2, variant.glProgram, name);
}
