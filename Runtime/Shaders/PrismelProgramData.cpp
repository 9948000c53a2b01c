#include "Runtime/Shaders/PrismelProgramData.h"

#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/ShaderKeywords.h"

namespace Prismel
{
namespace
{
// Every read checks what is left; lengths are 64-bit so padding never wraps.
class EntryReader
{
public:
    EntryReader(const uint8_t* data, const uint8_t* end) : m_Pos(data), m_End(end) {}

    bool U32(uint32_t& out)
    {
        if (Left() < 4)
            return false;
        out = uint32_t(m_Pos[0]) | uint32_t(m_Pos[1]) << 8 | uint32_t(m_Pos[2]) << 16 | uint32_t(m_Pos[3]) << 24;
        m_Pos += 4;
        return true;
    }
    bool I32(int32_t& out)
    {
        uint32_t v;
        if (!U32(v))
            return false;
        out = int32_t(v);
        return true;
    }
    // Bytes padded to a multiple of 4 (the length field is 4 bytes itself).
    bool Bytes(const uint8_t*& bytes, uint32_t& length)
    {
        if (!U32(length))
            return false;
        const uint64_t padded = (uint64_t(length) + 3) & ~uint64_t(3);
        if (padded > Left())
            return false;
        bytes = m_Pos;
        m_Pos += padded;
        return true;
    }
    bool String(core::string& out)
    {
        const uint8_t* bytes;
        uint32_t length;
        if (!Bytes(bytes, length))
            return false;
        out.assign(reinterpret_cast<const char*>(bytes), length);
        return true;
    }

private:
    uint64_t Left() const { return uint64_t(m_End - m_Pos); }
    const uint8_t* m_Pos;
    const uint8_t* m_End;
};

struct ValueParameter
{
    core::string name;
    int32_t type, rows, columns, isMatrix, arraySize, index;
};

bool ReadValues(EntryReader& in, ValueParameter& p)
{
    return in.I32(p.type) && in.I32(p.rows) && in.I32(p.columns) && in.I32(p.isMatrix) && in.I32(p.arraySize) &&
           in.I32(p.index);
}

template<class Param>
Param& AddNamed(dynamic_array<Param>& list, const char* name, size_t length)
{
    Param& added = list.emplace_back();
    added.m_Name.assign(name, length);
    added.m_NameIndex = -1;
    return added;
}

void AddValueParameter(dynamic_array<SerializedVectorParameter>& vectors,
                       dynamic_array<SerializedMatrixParameter>& matrices, const ValueParameter& p, const char* name,
                       size_t length)
{
    if (p.isMatrix != 0)
    {
        SerializedMatrixParameter& m = AddNamed(matrices, name, length);
        m.m_Index = p.index;
        m.m_ArraySize = p.arraySize;
        m.m_Type = p.type;
        m.m_RowCount = int8_t(p.rows);
    }
    else
    {
        SerializedVectorParameter& v = AddNamed(vectors, name, length);
        v.m_Index = p.index;
        v.m_ArraySize = p.arraySize;
        v.m_Type = p.type;
        v.m_Dim = int8_t(p.columns);
    }
}

// "Struct.member" goes into that struct of the last constant buffer; other
// names into the last constant buffer, or the top level while there is none.
void AddParameter(SerializedSubProgram& sub, const ValueParameter& p)
{
    SerializedConstantBuffer* cb = sub.m_ConstantBuffers.empty() ? nullptr : &sub.m_ConstantBuffers.back();
    const size_t dot = p.name.find('.');
    if (cb != nullptr && dot != core::string::npos)
    {
        for (SerializedStructParameter& s : cb->m_StructParams)
            if (s.m_Name.size() == dot && std::memcmp(s.m_Name.data(), p.name.data(), dot) == 0)
            {
                AddValueParameter(s.m_VectorMembers, s.m_MatrixMembers, p, p.name.data() + dot + 1,
                                  p.name.size() - dot - 1);
                return;
            }
    }
    if (cb != nullptr)
        AddValueParameter(cb->m_VectorParams, cb->m_MatrixParams, p, p.name.data(), p.name.size());
    else
        AddValueParameter(sub.m_VectorParams, sub.m_MatrixParams, p, p.name.data(), p.name.size());
}

bool ReadChannels(EntryReader& in, SerializedSubProgram& sub)
{
    uint32_t sourceMap, count;
    if (!in.U32(sourceMap) || !in.U32(count))
        return false;
    dynamic_array<ShaderBindChannel>& channels = sub.m_Channels.m_Channels;
    for (uint32_t i = 0; i < count; ++i)
    {
        int32_t source, target;
        if (!in.I32(source) || !in.I32(target))
            return false;
        bool replaced = false;
        if (target != -1)
            for (ShaderBindChannel& c : channels)
                if (c.target == target)
                {
                    c.source = source;
                    replaced = true;
                    break;
                }
        if (!replaced)
        {
            ShaderBindChannel& c = channels.emplace_back();
            c.source = source;
            c.target = target;
        }
        // A source outside the map's 32 bits marks nothing.
        if (source >= 0 && source < 32)
            sub.m_Channels.m_SourceMap |= int32_t(1u << source);
    }
    sub.m_Channels.m_SourceMap |= int32_t(sourceMap);
    return true;
}

bool ReadConstantBuffers(EntryReader& in, SerializedSubProgram& sub, uint32_t version)
{
    uint32_t bufferCount;
    if (!in.U32(bufferCount))
        return false;
    for (uint32_t i = 0; i < bufferCount; ++i)
    {
        core::string name;
        int32_t size;
        uint32_t paramCount;
        if (!in.String(name) || !in.I32(size) || !in.U32(paramCount))
            return false;
        // Buffer 0 holds the loose parameters: they become top-level ones.
        if (i != 0)
        {
            SerializedConstantBuffer& cb = sub.m_ConstantBuffers.emplace_back();
            cb.m_Name = name;
            cb.m_NameIndex = -1;
            cb.m_Size = size;
        }
        for (uint32_t p = 0; p < paramCount; ++p)
        {
            ValueParameter param;
            if (!in.String(param.name) || !ReadValues(in, param))
                return false;
            AddParameter(sub, param);
        }
        if (version < kProgramDataStructsVersion)
            continue;
        uint32_t structCount;
        if (!in.U32(structCount))
            return false;
        for (uint32_t s = 0; s < structCount; ++s)
        {
            core::string structName;
            int32_t index, arraySize, structSize;
            uint32_t memberCount;
            if (!in.String(structName) || !in.I32(index) || !in.I32(arraySize) || !in.I32(structSize) ||
                !in.U32(memberCount))
                return false;
            if (!sub.m_ConstantBuffers.empty())
            {
                SerializedStructParameter& added = AddNamed(sub.m_ConstantBuffers.back().m_StructParams,
                                                            structName.data(), structName.size());
                added.m_Index = index;
                added.m_ArraySize = arraySize;
                added.m_StructSize = structSize;
            }
            for (uint32_t m = 0; m < memberCount; ++m)
            {
                ValueParameter member;
                if (!in.String(member.name) || !ReadValues(in, member))
                    return false;
                member.name = structName + "." + member.name;
                AddParameter(sub, member);
            }
        }
    }
    return true;
}

bool ReadBindings(EntryReader& in, SerializedSubProgram& sub, uint32_t version)
{
    uint32_t count;
    if (!in.U32(count))
        return false;
    for (uint32_t i = 0; i < count; ++i)
    {
        core::string name;
        uint32_t kind;
        int32_t x, y;
        uint32_t z = 0;
        if (!in.String(name) || !in.U32(kind) || !in.I32(x) || !in.I32(y))
            return false;
        if (kind == 0 && version >= kProgramDataMultisampleVersion && !in.U32(z))
            return false;
        switch (kind)
        {
            case 0:
            {
                SerializedTextureParameter& t = AddNamed(sub.m_TextureParams, name.data(), name.size());
                t.m_Index = x;
                if (version >= kProgramDataSamplerVersion)
                {
                    t.m_SamplerIndex = y;
                    t.m_MultiSampled = (z & 1) != 0;
                    t.m_Dim = int32_t((z >> 1) & 0x7F);
                }
                else
                {
                    t.m_SamplerIndex = 0;
                    t.m_MultiSampled = version >= kProgramDataMultisampleVersion && z != 0;
                    t.m_Dim = int32_t(uint32_t(y) & 0xFF);
                }
                break;
            }
            case 1:
                AddNamed(sub.m_ConstantBufferBindings, name.data(), name.size()).m_Index = x;
                break;
            case 2:
                AddNamed(sub.m_BufferParams, name.data(), name.size()).m_Index = x;
                break;
            case 3:
            {
                SerializedUAVParameter& u = AddNamed(sub.m_UAVParams, name.data(), name.size());
                u.m_Index = x;
                u.m_OriginalIndex = y;
                break;
            }
            case 4:
            {
                SerializedSamplerParameter& s = sub.m_Samplers.emplace_back();
                s.sampler = uint32_t(y);
                s.bindPoint = x;
                break;
            }
            default:
                break;
        }
    }
    return true;
}

bool Decode(EntryReader& in, SerializedSubProgram& sub)
{
    uint32_t version, skipped;
    if (!in.U32(version) || version < kProgramDataFirstVersion || !in.I32(sub.m_GpuProgramType))
        return false;
    for (int i = 0; i < 4; ++i)
        if (!in.U32(skipped))
            return false;

    uint32_t keywordCount;
    if (!in.U32(keywordCount))
        return false;
    for (uint32_t i = 0; i < keywordCount; ++i)
    {
        core::string keyword;
        if (!in.String(keyword))
            return false;
        sub.m_KeywordSet.Enable(ShaderKeywordRegistry::GetOrCreateIndex(keyword.c_str()));
    }

    const uint8_t* code;
    uint32_t codeSize;
    if (!in.Bytes(code, codeSize))
        return false;
    sub.m_ProgramCode.assign(code, code + codeSize);

    return ReadChannels(in, sub) && ReadConstantBuffers(in, sub, version) && ReadBindings(in, sub, version);
}
} // namespace

SerializedSubProgram* ParseSubProgramData(const uint8_t* data, const uint8_t* end)
{
    if (data == nullptr || end < data)
        return nullptr;
    SerializedSubProgram* sub = BRUME_NEW(SerializedSubProgram, kMemShader)();
    sub->m_ShaderHardwareTier = 3;
    sub->m_ShaderRequirements = 0;
    sub->m_BlobIndex = SerializedSubProgram::kNoBlob;
    EntryReader in(data, end);
    if (!Decode(in, *sub))
    {
        BRUME_DELETE(sub, kMemShader);
        return nullptr;
    }
    return sub;
}

int32_t GetSubProgramDataType(const uint8_t* data, const uint8_t* end)
{
    if (data == nullptr || end < data)
        return 0;
    EntryReader in(data, end);
    uint32_t version;
    int32_t type;
    if (!in.U32(version) || !in.I32(type) || version < kProgramDataFirstVersion)
        return 0;
    return type;
}
} // namespace Prismel
