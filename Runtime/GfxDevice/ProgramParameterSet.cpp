#include "Runtime/GfxDevice/ProgramParameterSet.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/ShaderPropertyName.h"

namespace
{
int32_t ResolveName(const char* name, dynamic_array<int32_t>* usedNames)
{
    const int32_t id = ShaderPropertyName::IdFromString(name);
    if (usedNames != nullptr && (id == -1 || uint32_t(id) < 0x40000000u))
        usedNames->push_back(id);
    return id;
}

// Shader data cannot describe a negative element count; such a count would
// shrink the stream estimate that the writers fill.
bool CheckArraySize(const char* name, int arraySize)
{
    if (arraySize >= 0)
        return true;
    LOG_ERROR("Shader parameter '%s' has a negative array size %d", name, arraySize);
    return false;
}

void AddValue(ProgramParameterSet& set, const ValueParameter& p, int constantBuffer)
{
    if (constantBuffer < 0)
        set.m_Globals.values.push_back(p);
    else if (size_t(constantBuffer) < set.m_ConstantBuffers.size())
        set.m_ConstantBuffers[size_t(constantBuffer)].list.values.push_back(p);
    else
        LOG_ERROR("Shader parameter refers to constant buffer %d of %d", constantBuffer,
                  int(set.m_ConstantBuffers.size()));
}

void AddMember(ProgramParameterSet& set, const StructMember& m, int constantBuffer, int structNumber)
{
    if (constantBuffer < 0 || size_t(constantBuffer) >= set.m_ConstantBuffers.size() ||
        size_t(structNumber) >= set.m_ConstantBuffers[size_t(constantBuffer)].structs.size())
    {
        LOG_ERROR("Shader struct member refers to struct %d of constant buffer %d, which does not exist", structNumber,
                  constantBuffer);
        return;
    }
    set.m_ConstantBuffers[size_t(constantBuffer)].structs[size_t(structNumber)].members.push_back(m);
}

uint32_t MakeListReady(ValueParameterList& list)
{
    std::sort(list.values.begin(), list.values.end(), [](const ValueParameter& a, const ValueParameter& b) {
        if (a.rows != b.rows)
            return a.rows < b.rows;
        if (a.columns != b.columns)
            return a.columns < b.columns;
        return (a.flags & 1) < (b.flags & 1);
    });
    const size_t n = list.values.size();
    size_t i = 0;
    while (i < n && list.values[i].columns == 1)
        ++i;
    const size_t scalars = i;
    while (i < n && (list.values[i].flags & 1) == 0)
        ++i;
    list.groupCounts[0] = int32_t(scalars);
    list.groupCounts[1] = int32_t(i - scalars);
    list.groupCounts[2] = int32_t(n - i);
    uint64_t bytes = 4;
    for (size_t k = 0; k < n; ++k)
    {
        const uint64_t element = k < scalars ? 4 : k < i ? 16 : 64;
        const uint64_t count = list.values[k].arraySize > 0 ? uint64_t(list.values[k].arraySize) : 1;
        bytes += element * count + 4;
    }
    return uint32_t(std::min<uint64_t>(bytes, 0xFFFFFFFFu));
}
} // namespace

ProgramParameterSet::ProgramParameterSet() = default;

void ProgramParameterSet::AddVectorParam(const char* name, int index, int arraySize, int type, int dimension,
                                         int constantBuffer, int structNumber, dynamic_array<int32_t>* usedNames)
{
    if (!CheckArraySize(name, arraySize))
        return;
    const int32_t id = ResolveName(name, usedNames);
    if (structNumber == -1)
        AddValue(*this, ValueParameter{id, index, arraySize, type, 1, uint8_t(dimension), 0}, constantBuffer);
    else
        AddMember(*this, StructMember{id, index, type, 1, uint8_t(dimension)}, constantBuffer, structNumber);
}

void ProgramParameterSet::AddMatrixParam(const char* name, int index, int arraySize, int type, int rows, int columns,
                                         int constantBuffer, int structNumber, uint32_t flags,
                                         dynamic_array<int32_t>* usedNames)
{
    if (!CheckArraySize(name, arraySize))
        return;
    if (structNumber == -1)
    {
        int instance = -1;
        if (FindBuiltinInstanceMatrix(name, instance))
        {
            InstanceMatrixSlot& slot = m_InstanceMatrices[instance];
            slot.index = index;
            slot.rows = int16_t(rows);
            slot.columns = int16_t(columns);
            if (constantBuffer >= 0 && size_t(constantBuffer) < m_ConstantBuffers.size())
            {
                const ConstantBufferParameter& cb = m_ConstantBuffers[size_t(constantBuffer)];
                slot.constantBuffer = uint64_t(uint32_t(cb.binding)) << 32 | uint32_t(cb.name);
            }
            slot.marked = true;
            slot.flags = uint8_t(flags);
            if (instance <= 1)
                return;
        }
    }
    const int32_t id = ResolveName(name, usedNames);
    if (structNumber == -1)
        AddValue(*this, ValueParameter{id, index, arraySize, type, uint8_t(rows), uint8_t(columns), uint8_t(flags)},
                 constantBuffer);
    else
        AddMember(*this, StructMember{id, index, type, uint8_t(rows), uint8_t(columns)}, constantBuffer, structNumber);
}

void ProgramParameterSet::AddTextureParam(const char* name, int index, int samplerIndex, bool multisampled,
                                          int dimension, dynamic_array<int32_t>* usedNames)
{
    m_Textures.push_back(TextureParameter{ResolveName(name, usedNames), index, samplerIndex, multisampled ? 1 : 0,
                                          dimension});
}

void ProgramParameterSet::AddBufferParam(const char* name, int index, int count, dynamic_array<int32_t>* usedNames)
{
    m_Buffers.push_back(BufferParameter{ResolveName(name, usedNames), index, count});
}

void ProgramParameterSet::AddRandomWriteParam(const char* name, int index, dynamic_array<int32_t>* usedNames,
                                              int sourceIndex, int fourth)
{
    m_RandomWrites.push_back(RandomWriteParameter{ResolveName(name, usedNames), index, sourceIndex, fourth});
}

void ProgramParameterSet::AddSamplerBinding(uint32_t sampler, uint32_t bindPoint)
{
    m_Samplers.push_back(uint64_t(sampler) << 32 | bindPoint);
}

ConstantBufferParameter& ProgramParameterSet::AddConstantBuffer(const char* name, int binding, int boundAsBuffer)
{
    m_ConstantBuffers.push_back(ConstantBufferParameter());
    ConstantBufferParameter& cb = m_ConstantBuffers.back();
    cb.name = ShaderPropertyName::IdFromString(name);
    cb.binding = binding;
    cb.boundAsBuffer = boundAsBuffer;
    return cb;
}

StructParameter& ProgramParameterSet::AddStruct(int constantBuffer, const char* name, int index, int arraySize,
                                                int structSize)
{
    dynamic_array<StructParameter>& structs = m_ConstantBuffers[size_t(constantBuffer)].structs;
    structs.push_back(StructParameter());
    StructParameter& s = structs.back();
    s.name = ShaderPropertyName::IdFromString(name);
    s.index = index;
    s.arraySize = arraySize;
    s.structSize = structSize;
    return s;
}

void ProgramParameterSet::MakeReady()
{
    uint64_t size = 12 + 16 * uint64_t(m_Textures.size()) + 8 * uint64_t(m_Samplers.size()) +
                    20 * uint64_t(m_RandomWrites.size());
    size += MakeListReady(m_Globals);
    for (ConstantBufferParameter& cb : m_ConstantBuffers)
    {
        const uint32_t listBytes = MakeListReady(cb.list);
        size += cb.boundAsBuffer != 0 ? 4 : listBytes;
    }
    m_ValueStreamSize = uint32_t(std::min<uint64_t>(size, 0xFFFFFFFFu));
}

bool IsArrayParamName(const char* name, size_t length, int reportedSize, bool& outEndsInZeroIndex)
{
    outEndsInZeroIndex = length >= 4 && std::memcmp(name + length - 3, "[0]", 3) == 0;
    return outEndsInZeroIndex || reportedSize > 1;
}

bool SplitStructParamName(const char* name, std::string& outStructName, std::string& outMemberName,
                          int& outArrayIndex, std::string& outError)
{
    const std::string text(name);
    const size_t close = text.find("].");
    if (close != std::string::npos)
    {
        if (text.find("].", close + 2) != std::string::npos)
        {
            outError = "struct parameter '" + text + "' has nested arrays";
            return true;
        }
        // The "[" must precede the "]."; without it the index text would start before the name.
        const size_t open = text.rfind('[', close);
        if (open == std::string::npos)
        {
            outError = "array index of struct parameter '" + text + "' cannot be recognized";
            return true;
        }
        const std::string indexText = text.substr(open + 1, close - open - 1);
        char* end = nullptr;
        errno = 0;
        const long value = indexText.empty() ? 0 : std::strtol(indexText.c_str(), &end, 10);
        const bool isNumber = !indexText.empty() && end == indexText.c_str() + indexText.size() && errno == 0 &&
                              value >= 0 && value <= 0x7FFFFFFF;
        if (isNumber && (indexText == "0" || value != 0))
        {
            outArrayIndex = int(value);
            outStructName = text.substr(0, open);
            outMemberName = text.substr(close + 2);
        }
        else
        {
            outError = "array index of struct parameter '" + text + "' cannot be recognized";
        }
        return true;
    }
    const size_t array = text.find("Array.");
    if (array != std::string::npos)
    {
        outStructName = text.substr(0, array + 5);
        outMemberName = text.substr(array + 6);
        outArrayIndex = 0;
        return true;
    }
    return false;
}

std::string ExtractIfdefBlocks(const std::string& source, const std::string& macro, std::string* outRemainder)
{
    const std::string open = "#ifdef " + macro;
    static const char kEndif[] = "#endif";
    const size_t endifLength = 6;
    std::string result;
    std::string remainder;
    size_t copyFrom = 0; // start of the remainder text not yet copied
    size_t search = 0;
    for (;;)
    {
        size_t at = source.find(open, search);
        if (at == std::string::npos)
        {
            remainder.append(source, copyFrom, std::string::npos);
            break;
        }
        const size_t bodyStart = at + open.size();
        if (bodyStart >= source.size() || std::strchr("\t\n\v\f\r ", source[bodyStart]) == nullptr)
        {
            search = at + 1;
            continue;
        }
        int depth = 1;
        size_t cursor = bodyStart;
        size_t endifAt = std::string::npos;
        while (depth > 0)
        {
            const size_t nextIf = source.find("#if", cursor);
            const size_t nextEndif = source.find(kEndif, cursor);
            if (nextEndif == std::string::npos)
                break;
            if (nextIf != std::string::npos && nextIf < nextEndif)
            {
                ++depth;
                cursor = nextIf + 1;
            }
            else
            {
                --depth;
                cursor = nextEndif + 1;
                if (depth == 0)
                    endifAt = nextEndif;
            }
        }
        if (endifAt == std::string::npos)
        {
            // No matching #endif: the text from here on is neither block nor remainder.
            remainder.append(source, copyFrom, at - copyFrom);
            break;
        }
        remainder.append(source, copyFrom, at - copyFrom);
        result.append(source, bodyStart, endifAt - bodyStart);
        // Skip "#endif" and the one character after it, when there is one.
        copyFrom = std::min(source.size(), endifAt + endifLength + 1);
        search = copyFrom;
    }
    if (outRemainder != nullptr)
        *outRemainder = result.empty() ? source : remainder;
    return result;
}
