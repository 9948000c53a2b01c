// Reads a linked program's uniforms, blocks and samplers into the
// sub-program's parameter layout, decoding the translator's naming rules
// (vectorised matrices, depth-comparison samplers, struct arrays).

#include <cstring>
#include <map>
#include <string>

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/ProgramParameterSet.h"
#include "Runtime/GfxDevice/opengles/GLDispatch.h"
#include "Runtime/GfxDevice/opengles/GLTranslation.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderPropertyName.h"

namespace
{
constexpr GLsizei kNameBuffer = 1024;

bool HasCompute()
{
    return (GetGraphicsCaps().shaderCaps & kShaderCapsCompute) != 0;
}

bool StartsWith(const std::string& s, const char* prefix)
{
    return s.compare(0, std::strlen(prefix), prefix) == 0;
}

bool EndsWith(const std::string& s, const char* suffix)
{
    const size_t n = std::strlen(suffix);
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

struct PendingCounter
{
    int32_t name;
    std::string text;
    int32_t binding;
    int32_t offset;
};

struct StorageEntry
{
    std::string name;
    int32_t binding = 0;
    int32_t counterBinding = -1;
    int32_t counterOffset = -1;
};

// Vector type: base type and component count; false for other types.
bool VectorType(GLenum type, int& base, int& components)
{
    switch (type)
    {
    case GL_FLOAT: base = 0, components = 1; return true;
    case GL_FLOAT_VEC2: base = 0, components = 2; return true;
    case GL_FLOAT_VEC3: base = 0, components = 3; return true;
    case GL_FLOAT_VEC4: base = 0, components = 4; return true;
    case GL_INT: base = 1, components = 1; return true;
    case GL_INT_VEC2: base = 1, components = 2; return true;
    case GL_INT_VEC3: base = 1, components = 3; return true;
    case GL_INT_VEC4: base = 1, components = 4; return true;
    case GL_BOOL: base = 2, components = 1; return true;
    case GL_BOOL_VEC2: base = 2, components = 2; return true;
    case GL_BOOL_VEC3: base = 2, components = 3; return true;
    case GL_BOOL_VEC4: base = 2, components = 4; return true;
    case GL_UNSIGNED_INT: base = 5, components = 1; return true;
    case GL_UNSIGNED_INT_VEC2: base = 5, components = 2; return true;
    case GL_UNSIGNED_INT_VEC3: base = 5, components = 3; return true;
    case GL_UNSIGNED_INT_VEC4: base = 5, components = 4; return true;
    default: return false;
    }
}

// Matrix type: rows and columns (GL_FLOAT_MATcxr has c columns, r rows).
bool MatrixType(GLenum type, int& rows, int& columns)
{
    switch (type)
    {
    case GL_FLOAT_MAT2: rows = 2, columns = 2; return true;
    case GL_FLOAT_MAT3: rows = 3, columns = 3; return true;
    case GL_FLOAT_MAT4: rows = 4, columns = 4; return true;
    case GL_FLOAT_MAT2x3: rows = 3, columns = 2; return true;
    case GL_FLOAT_MAT2x4: rows = 4, columns = 2; return true;
    case GL_FLOAT_MAT3x2: rows = 2, columns = 3; return true;
    case GL_FLOAT_MAT3x4: rows = 4, columns = 3; return true;
    case GL_FLOAT_MAT4x2: rows = 2, columns = 4; return true;
    case GL_FLOAT_MAT4x3: rows = 3, columns = 4; return true;
    default: return false;
    }
}

GLenum MatrixTypeFor(int columns, int rows)
{
    static const GLenum kTypes[3][3] = {{GL_FLOAT_MAT2, GL_FLOAT_MAT2x3, GL_FLOAT_MAT2x4},
                                        {GL_FLOAT_MAT3x2, GL_FLOAT_MAT3, GL_FLOAT_MAT3x4},
                                        {GL_FLOAT_MAT4x2, GL_FLOAT_MAT4x3, GL_FLOAT_MAT4}};
    return kTypes[columns - 2][rows - 2];
}

bool IsImageType(GLenum type, bool& isBuffer)
{
    switch (type)
    {
    case GL_IMAGE_BUFFER:
    case GL_INT_IMAGE_BUFFER:
    case GL_UNSIGNED_INT_IMAGE_BUFFER: isBuffer = true; return true;
    case GL_IMAGE_2D:
    case GL_IMAGE_3D:
    case GL_IMAGE_CUBE:
    case GL_IMAGE_2D_ARRAY:
    case GL_INT_IMAGE_2D:
    case GL_INT_IMAGE_3D:
    case GL_INT_IMAGE_CUBE:
    case GL_INT_IMAGE_2D_ARRAY:
    case GL_UNSIGNED_INT_IMAGE_2D:
    case GL_UNSIGNED_INT_IMAGE_3D:
    case GL_UNSIGNED_INT_IMAGE_CUBE:
    case GL_UNSIGNED_INT_IMAGE_2D_ARRAY: isBuffer = false; return true;
    default: return false;
    }
}

int FindStruct(const ConstantBufferParameter& cb, int32_t name)
{
    for (size_t i = 0; i < cb.structs.size(); ++i)
        if (cb.structs[i].name == name)
            return int(i);
    return -1;
}

int32_t NoteName(const char* name, dynamic_array<int32_t>* usedNames)
{
    const int32_t id = ShaderPropertyName::IdFromString(name);
    if (usedNames != nullptr && !ShaderPropertyName::IsBuiltin(id))
        usedNames->push_back(id);
    return id;
}
} // namespace

void ReflectGLSLProgram(GLuint program, ProgramParameterSet& layout, dynamic_array<int32_t>* usedNames,
                        UniformIndexMapGLES* indexMap)
{
    GLDispatch& api = *GLDispatch::s_Current;
    const GraphicsCapsGLES& caps = CurrentCapsGLES();
    const bool compute = HasCompute();
    char name[kNameBuffer];

    // Uniform blocks keep their index as binding.
    if (caps.hasUniformBuffers)
    {
        GLint blocks = 0;
        api.glGetProgramiv(program, GL_ACTIVE_UNIFORM_BLOCKS, &blocks);
        layout.m_ConstantBuffers.clear();
        layout.m_ConstantBuffers.reserve(size_t(blocks > 0 ? blocks : 0));
        for (GLint i = 0; i < blocks; ++i)
        {
            api.glUniformBlockBinding(program, GLuint(i), GLuint(i));
            GLsizei length = 0;
            api.glGetActiveUniformBlockName(program, GLuint(i), kNameBuffer, &length, name);
            GLint size = 0;
            api.glGetActiveUniformBlockiv(program, GLuint(i), GL_UNIFORM_BLOCK_DATA_SIZE, &size);
            NoteName(name, usedNames);
            ConstantBufferParameter& cb = layout.AddConstantBuffer(name, i, 0);
            cb.size = size;
            cb.instancing = std::strncmp(name, "BrumeInstancing", 15) == 0;
        }
    }

    dynamic_array<int32_t> counterBindings(kMemTempAlloc);
    if (compute)
    {
        GLint count = 0;
        api.glGetProgramInterfaceiv(program, GL_ATOMIC_COUNTER_BUFFER, GL_ACTIVE_RESOURCES, &count);
        for (GLint i = 0; i < count; ++i)
        {
            const GLenum property = GL_BUFFER_BINDING;
            GLint binding = 0;
            api.glGetProgramResourceiv(program, GL_ATOMIC_COUNTER_BUFFER, GLuint(i), 1, &property, 1, nullptr,
                                       &binding);
            counterBindings.push_back(binding);
        }
    }

    std::map<GLint, GLint> locationToIndex; // temporary, while reflecting
    dynamic_array<PendingCounter> counters(kMemTempAlloc);
    GLint uniforms = 0;
    api.glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &uniforms);
    int unit = 0;
    for (GLint l = 0; l < uniforms; ++l)
    {
        GLsizei length = 0;
        GLint glSize = 0;
        GLenum type = 0;
        api.glGetActiveUniform(program, GLuint(l), kNameBuffer, &length, &glSize, &type, name);
        std::string text(name, size_t(length > 0 ? length : 0));
        if (StartsWith(text, "gl_"))
            continue;
        GLint location = api.glGetUniformLocation(program, name);
        GLint block = -1;
        if (location == -1 && caps.hasUniformBuffers)
        {
            const GLuint index = GLuint(l);
            api.glGetActiveUniformsiv(program, 1, &index, GL_UNIFORM_OFFSET, &location);
            api.glGetActiveUniformsiv(program, 1, &index, GL_UNIFORM_BLOCK_INDEX, &block);
            if (block < 0 && compute)
            {
                const GLenum property = GL_ATOMIC_COUNTER_BUFFER_INDEX;
                api.glGetProgramResourceiv(program, GL_UNIFORM, index, 1, &property, 1, nullptr, &block);
            }
        }
        if (indexMap != nullptr && block == -1 && location != -1)
            locationToIndex[location] = l;

        // Struct members of a constant buffer.
        int structIndex = -1;
        {
            std::string structName, memberName, problem;
            int element = 0;
            if (SplitStructParamName(text.c_str(), structName, memberName, element, problem))
            {
                if (block == -1)
                {
                    LOG_ERROR("GLSL: struct parameter '%s' resides outside of a uniform block.", text.c_str());
                    continue;
                }
                if (!problem.empty())
                {
                    LOG_ERROR("GLSL: %s. Ignoring.", problem.c_str());
                    continue;
                }
                if (size_t(block) >= layout.m_ConstantBuffers.size())
                    continue;
                ConstantBufferParameter& cb = layout.m_ConstantBuffers[size_t(block)];
                const int32_t structId = ShaderPropertyName::IdFromString(structName.c_str());
                int found = FindStruct(cb, structId);
                if (element == 0)
                {
                    const std::string next = structName + "[1]." + memberName;
                    const char* nextName = next.c_str();
                    GLuint nextIndex = GL_INVALID_INDEX;
                    api.glGetUniformIndices(program, 1, &nextName, &nextIndex);
                    if (nextIndex == GL_INVALID_INDEX)
                    {
                        LOG_ERROR("GLSL: Cannot determine the struct size for '%s'.", structName.c_str());
                        continue;
                    }
                    GLint nextOffset = 0;
                    api.glGetActiveUniformsiv(program, 1, &nextIndex, GL_UNIFORM_OFFSET, &nextOffset);
                    if (found < 0)
                    {
                        NoteName(structName.c_str(), usedNames);
                        layout.AddStruct(block, structName.c_str(), location, 1, nextOffset - location);
                        found = int(cb.structs.size()) - 1;
                    }
                    StructParameter& s = cb.structs[size_t(found)];
                    if (location < s.index)
                    {
                        const int32_t shift = s.index - location;
                        for (StructMember& m : s.members)
                            m.index += shift;
                        s.index = location;
                    }
                    location -= s.index;
                    text = memberName;
                    structIndex = found;
                }
                else
                {
                    if (found < 0)
                        LOG_ERROR("GLSL: unexpected struct parameter '%s'.", text.c_str());
                    else if (cb.structs[size_t(found)].arraySize < element + 1)
                        cb.structs[size_t(found)].arraySize = element + 1;
                    continue;
                }
            }
        }

        // Vectorised matrices: "hlslcc_mtx" + columns + "x" + rows + name.
        bool vectorized = false;
        if (StartsWith(text, "hlslcc_mtx"))
        {
            if (type != GL_FLOAT_VEC4)
            {
                LOG_ERROR("GLSL: Invalid type in hlslcc vectorized matrix");
                continue;
            }
            // Shorter names than the prefix and its dimensions cannot be decoded.
            const int a = text.size() >= 13 ? text[10] - '0' : -1;
            const int b = text.size() >= 13 ? text[12] - '0' : -1;
            if (a < 2 || a > 4 || b < 2 || b > 4)
            {
                LOG_ERROR("GLSL: Invalid matrix dimensions in shader!");
                continue;
            }
            type = MatrixTypeFor(b, a);
            glSize /= b;
            text.erase(0, 13);
            if (glSize == 1 && text.size() >= 4 && text[text.size() - 3] == '[')
                text.erase(text.size() - 3);
            vectorized = true;
        }

        bool endsInZero = false;
        int arraySize = 0;
        if (!IsArrayParamName(text.c_str(), text.size(), glSize, endsInZero))
        {
            if (StartsWith(text, "hlslcc_zcmp"))
                text.erase(0, 11);
        }
        else if (endsInZero)
        {
            text.erase(text.size() - 3);
            arraySize = glSize;
        }
        else
        {
            LOG_ERROR("GLSL: unsupported array parameter '%s'", text.c_str());
            continue;
        }

        int base = 0, components = 0, rows = 0, columns = 0;
        bool isBufferImage = false;
        const GLTranslation& translation = api.Translation();
        if (VectorType(type, base, components))
        {
            layout.AddVectorParam(text.c_str(), location, arraySize, base, components, block, structIndex, usedNames);
        }
        else if (MatrixType(type, rows, columns))
        {
            layout.AddMatrixParam(text.c_str(), location, arraySize, 0, rows, columns, block, structIndex,
                                  1u | (vectorized ? uint32_t(kUniformVectorizedMatrix) : 0u), usedNames);
        }
        else if (type == GL_UNSIGNED_INT_ATOMIC_COUNTER)
        {
            if (compute && text.size() >= 9 && EndsWith(text, "_counter"))
            {
                text.erase(text.size() - 8);
                const int32_t binding =
                    block >= 0 && size_t(block) < counterBindings.size() ? counterBindings[size_t(block)] : -1;
                counters.push_back(
                    PendingCounter{ShaderPropertyName::IdFromString(text.c_str()), text, binding, location});
            }
        }
        else if (translation.GetSamplerDimension(type) >= 0)
        {
            const int dimension = translation.GetSamplerDimension(type);
            api.glUniform1i(location, unit);
            if (dimension == 7)
                layout.AddBufferParam(text.c_str(), int(uint32_t(unit) | 0x80000000u), -1, usedNames);
            else
                layout.AddTextureParam(text.c_str(), unit, -1, translation.IsMultisampleSampler(type), dimension,
                                       usedNames);
            ++unit;
            if (indexMap != nullptr)
                indexMap->samplerUniforms.push_back(l);
        }
        else if (IsImageType(type, isBufferImage))
        {
            GLint binding = 0;
            api.glGetUniformiv(program, location, &binding);
            layout.AddRandomWriteParam(text.c_str(), int(uint32_t(binding) | (isBufferImage ? 0x40000000u : 0u)),
                                       usedNames);
        }
    }

    if (compute)
    {
        GLint blocks = 0;
        api.glGetProgramInterfaceiv(program, GL_SHADER_STORAGE_BLOCK, GL_ACTIVE_RESOURCES, &blocks);
        dynamic_array<StorageEntry> entries(kMemTempAlloc);
        for (GLint i = 0; i < blocks; ++i)
        {
            GLsizei length = 0;
            api.glGetProgramResourceName(program, GL_SHADER_STORAGE_BLOCK, GLuint(i), kNameBuffer, &length, name);
            const GLenum property = GL_BUFFER_BINDING;
            GLint binding = 0;
            api.glGetProgramResourceiv(program, GL_SHADER_STORAGE_BLOCK, GLuint(i), 1, &property, 1, nullptr,
                                       &binding);
            if (binding < 0 || binding > 0xFFFF)
                continue;
            StorageEntry entry;
            entry.name = name;
            entry.binding = binding;
            const int32_t id = ShaderPropertyName::IdFromString(name);
            for (size_t c = 0; c < counters.size(); ++c)
                if (counters[c].name == id)
                {
                    entry.counterBinding = counters[c].binding;
                    entry.counterOffset = counters[c].offset;
                    counters.erase(counters.begin() + c);
                    break;
                }
            if (entries.size() < size_t(binding) + 1)
                entries.resize(size_t(binding) + 1);
            entries[size_t(binding)] = entry;
        }
        for (const StorageEntry& entry : entries)
            layout.AddBufferParam(entry.name.c_str(), entry.binding, entry.counterBinding, usedNames);
        for (const PendingCounter& counter : counters)
            layout.AddBufferParam(counter.text.c_str(), -1, counter.binding, usedNames);
    }

    if (indexMap != nullptr)
    {
        // The global list as the cache will see it (sorted into groups).
        ProgramParameterSet sorted = layout;
        sorted.MakeReady();
        indexMap->valueUniforms.clear();
        for (const ValueParameter& p : sorted.m_Globals.values)
        {
            const auto found = locationToIndex.find(p.index);
            indexMap->valueUniforms.push_back(found != locationToIndex.end() ? found->second : 0);
        }
        for (int k = 0; k < kBuiltinMatrixBindingCount; ++k)
        {
            const InstanceMatrixSlot& slot = layout.m_InstanceMatrices[k];
            const auto found = locationToIndex.find(slot.index);
            indexMap->builtinUniforms[k] =
                !slot.marked || slot.index == -1 || found == locationToIndex.end() ? -1 : found->second;
        }
    }
}

void RelinkUniformLocations(GLuint newProgram, GLuint program0, const UniformIndexMapGLES& indexMap,
                            dynamic_array<int32_t>& outLocations, int32_t outBuiltins[kBuiltinMatrixBindingCount])
{
    GLDispatch& api = *GLDispatch::s_Current;
    char name[kNameBuffer];
    auto locationOf = [&](GLint index) {
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        api.glGetActiveUniform(program0, GLuint(index), kNameBuffer, &length, &size, &type, name);
        return api.glGetUniformLocation(newProgram, name);
    };
    if (CurrentCapsGLES().hasUniformBuffers)
    {
        GLint blocks = 0;
        api.glGetProgramiv(newProgram, GL_ACTIVE_UNIFORM_BLOCKS, &blocks);
        for (GLint i = 0; i < blocks; ++i)
            api.glUniformBlockBinding(newProgram, GLuint(i), GLuint(i));
    }
    outLocations.resize(indexMap.valueUniforms.size());
    for (size_t i = 0; i < indexMap.valueUniforms.size(); ++i)
        outLocations[i] = locationOf(indexMap.valueUniforms[i]);
    for (int k = 0; k < kBuiltinMatrixBindingCount; ++k)
        if (indexMap.builtinUniforms[k] != -1)
            outBuiltins[k] = locationOf(indexMap.builtinUniforms[k]);
    for (size_t i = 0; i < indexMap.samplerUniforms.size(); ++i)
        api.glUniform1i(locationOf(indexMap.samplerUniforms[i]), GLint(i));
}
