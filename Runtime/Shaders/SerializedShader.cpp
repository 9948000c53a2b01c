#include "Runtime/Shaders/SerializedShader.h"

#include <algorithm>
#include <type_traits>
#include <utility>

#include "Runtime/Shaders/ShaderPropertyName.h"
#include "Runtime/Shaders/StoredStringMap.h"
#include "serialize/TransferKinds.h"

namespace
{
// A field stored as SInt8 and held as a 32-bit value: truncated to a byte
// on the way out, sign-extended on the way in.
template<class TransferFunction>
void TransferSInt8(TransferFunction& transfer, int32_t& value, const char* name)
{
    int8_t stored = int8_t(value);
    transfer.Transfer(stored, name);
    if constexpr (TransferFunction::IsReading())
        value = stored;
}

// A property name id stored as its string; "" is no name.
template<class TransferFunction>
void TransferPropertyName(TransferFunction& transfer, int32_t& id)
{
    core::string text(kMemTempAlloc);
    if constexpr (TransferFunction::IsWriting() || std::is_same_v<TransferFunction, SafeReadTransfer>)
    {
        // The tolerant read keeps the current name when the file has none.
        if (id != -1)
            text = ShaderPropertyName::GetName(id);
    }
    transfer.Transfer(text, "name");
    if constexpr (TransferFunction::IsReading())
        id = text.empty() ? -1 : ShaderPropertyName::IdFromString(text.c_str());
}

const char* const kRTBlendNames[SerializedShaderState::kRenderTargetCount] = {
    "rtBlend0", "rtBlend1", "rtBlend2", "rtBlend3", "rtBlend4", "rtBlend5", "rtBlend6", "rtBlend7"};
const char* const kProgramNames[6] = {nullptr, "progVertex", "progFragment", "progGeometry", "progHull", "progDomain"};
const char* const kDefValueNames[4] = {"m_DefValue[0]", "m_DefValue[1]", "m_DefValue[2]", "m_DefValue[3]"};

template<class F>
void ForEachVectorMatrix(dynamic_array<SerializedVectorParameter>& vectors, dynamic_array<SerializedMatrixParameter>& matrices, F& f)
{
    for (SerializedVectorParameter& p : vectors)
        f(p.m_Name, p.m_NameIndex);
    for (SerializedMatrixParameter& p : matrices)
        f(p.m_Name, p.m_NameIndex);
}

// f(name, nameIndex) for every parameter record that carries a name, in the
// order that hands out the table's indices.
template<class F>
void ForEachNamedParameter(SerializedSubProgram& sub, F f)
{
    ForEachVectorMatrix(sub.m_VectorParams, sub.m_MatrixParams, f);
    for (SerializedTextureParameter& p : sub.m_TextureParams)
        f(p.m_Name, p.m_NameIndex);
    for (SerializedUAVParameter& p : sub.m_UAVParams)
        f(p.m_Name, p.m_NameIndex);
    for (SerializedConstantBuffer& cb : sub.m_ConstantBuffers)
        f(cb.m_Name, cb.m_NameIndex);
    for (SerializedConstantBuffer& cb : sub.m_ConstantBuffers)
    {
        ForEachVectorMatrix(cb.m_VectorParams, cb.m_MatrixParams, f);
        for (SerializedStructParameter& s : cb.m_StructParams)
            f(s.m_Name, s.m_NameIndex);
        for (SerializedStructParameter& s : cb.m_StructParams)
            ForEachVectorMatrix(s.m_VectorMembers, s.m_MatrixMembers, f);
    }
    for (SerializedBufferBinding& p : sub.m_ConstantBufferBindings)
        f(p.m_Name, p.m_NameIndex);
    for (SerializedBufferBinding& p : sub.m_BufferParams)
        f(p.m_Name, p.m_NameIndex);
}

template<class F>
void ForEachPresentSubProgram(SerializedPass& pass, F f)
{
    for (int kind = 1; kind < 6; ++kind)
        if (pass.m_ProgramMask & (1u << kind))
            for (SerializedSubProgram& sub : pass.m_Programs[kind].m_SubPrograms)
                f(sub);
}
} // namespace

template<class TransferFunction>
void SerializedShaderFloatValue::Transfer(TransferFunction& transfer)
{
    TRANSFER(val);
    TransferPropertyName(transfer, name);
}
INSTANTIATE_TRANSFER(SerializedShaderFloatValue)

template<class TransferFunction>
void SerializedShaderVectorValue::Transfer(TransferFunction& transfer)
{
    TRANSFER(x);
    TRANSFER(y);
    TRANSFER(z);
    TRANSFER(w);
    TransferPropertyName(transfer, name);
}

template<class TransferFunction>
void SerializedStencilOp::Transfer(TransferFunction& transfer)
{
    TRANSFER(pass);
    TRANSFER(fail);
    TRANSFER(zFail);
    TRANSFER(comp);
}

template<class TransferFunction>
void SerializedShaderRTBlendState::Transfer(TransferFunction& transfer)
{
    TRANSFER(srcBlend);
    TRANSFER(destBlend);
    TRANSFER(srcBlendAlpha);
    TRANSFER(destBlendAlpha);
    TRANSFER(blendOp);
    TRANSFER(blendOpAlpha);
    TRANSFER(colMask);
}

template<class TransferFunction>
void SerializedTagValue::Transfer(TransferFunction& transfer)
{
    TRANSFER(first);
    TRANSFER(second);
}

template<class TransferFunction>
void SerializedTagMap::Transfer(TransferFunction& transfer)
{
    StoredStringMap<SerializedTagValue> stored;
    if constexpr (TransferFunction::IsWriting())
    {
        for (const ShaderTagMap::value_type& tag : tags)
        {
            SerializedTagValue& pair = stored.pairs.emplace_back();
            pair.first = ShaderTags::GetTagName(tag.first);
            pair.second = ShaderTags::GetTagName(tag.second);
        }
    }
    transfer.Transfer(stored, "tags");
    if constexpr (TransferFunction::IsReading())
    {
        SortKeepFirst(stored.pairs);
        for (const SerializedTagValue& pair : stored.pairs)
            tags[ShaderTags::GetTagId(pair.first.c_str())] = ShaderTags::GetTagId(pair.second.c_str());
    }
}

template<class TransferFunction>
void SerializedShaderState::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    TRANSFER(m_Name);
    for (int i = 0; i < kRenderTargetCount; ++i)
        transfer.Transfer(rtBlend[i], kRTBlendNames[i]);
    TRANSFER(rtSeparateBlend);
    transfer.Align();
    if (transfer.IsStoredVersion(1))
    {
        // One render target's blend fields lay in the state itself.
        SerializedShaderRTBlendState& blend = rtBlend[0];
        transfer.Transfer(blend.srcBlend, "srcBlend");
        transfer.Transfer(blend.destBlend, "destBlend");
        transfer.Transfer(blend.srcBlendAlpha, "srcBlendAlpha");
        transfer.Transfer(blend.destBlendAlpha, "destBlendAlpha");
        transfer.Transfer(blend.blendOp, "blendOp");
        transfer.Transfer(blend.blendOpAlpha, "blendOpAlpha");
        transfer.Transfer(blend.colMask, "colMask");
        rtSeparateBlend = false;
    }
    TRANSFER(zClip);
    TRANSFER(zTest);
    TRANSFER(zWrite);
    TRANSFER(culling);
    TRANSFER(offsetFactor);
    TRANSFER(offsetUnits);
    TRANSFER(alphaToMask);
    TRANSFER(stencilOp);
    TRANSFER(stencilOpFront);
    TRANSFER(stencilOpBack);
    TRANSFER(stencilReadMask);
    TRANSFER(stencilWriteMask);
    TRANSFER(stencilRef);
    TRANSFER(fogStart);
    TRANSFER(fogEnd);
    TRANSFER(fogDensity);
    TRANSFER(fogColor);
    TRANSFER(fogMode);
    TRANSFER(gpuProgramID);
    TRANSFER(m_Tags);
    TRANSFER(m_LOD);
    TRANSFER(lighting);
    transfer.Align();
}

template<class TransferFunction>
void ShaderBindChannel::Transfer(TransferFunction& transfer)
{
    TransferSInt8(transfer, source, "source");
    TransferSInt8(transfer, target, "target");
}

template<class TransferFunction>
void ParserBindChannels::Transfer(TransferFunction& transfer)
{
    TRANSFER(m_Channels);
    transfer.Align();
    TRANSFER(m_SourceMap);
}

template<class TransferFunction>
void SerializedVectorParameter::Transfer(TransferFunction& transfer)
{
    TRANSFER(m_NameIndex);
    TRANSFER(m_Index);
    TRANSFER(m_ArraySize);
    TransferSInt8(transfer, m_Type, "m_Type");
    TRANSFER(m_Dim);
    transfer.Align();
}

template<class TransferFunction>
void SerializedMatrixParameter::Transfer(TransferFunction& transfer)
{
    TRANSFER(m_NameIndex);
    TRANSFER(m_Index);
    TRANSFER(m_ArraySize);
    TransferSInt8(transfer, m_Type, "m_Type");
    TRANSFER(m_RowCount);
    transfer.Align();
}

template<class TransferFunction>
void SerializedTextureParameter::Transfer(TransferFunction& transfer)
{
    TRANSFER(m_NameIndex);
    TRANSFER(m_Index);
    TRANSFER(m_SamplerIndex);
    TRANSFER(m_MultiSampled);
    TransferSInt8(transfer, m_Dim, "m_Dim");
    transfer.Align();
}

template<class TransferFunction>
void SerializedBufferBinding::Transfer(TransferFunction& transfer)
{
    TRANSFER(m_NameIndex);
    TRANSFER(m_Index);
}

template<class TransferFunction>
void SerializedStructParameter::Transfer(TransferFunction& transfer)
{
    TRANSFER(m_NameIndex);
    TRANSFER(m_Index);
    TRANSFER(m_ArraySize);
    TRANSFER(m_StructSize);
    TRANSFER(m_VectorMembers);
    TRANSFER(m_MatrixMembers);
}

template<class TransferFunction>
void SerializedConstantBuffer::Transfer(TransferFunction& transfer)
{
    TRANSFER(m_NameIndex);
    TRANSFER(m_MatrixParams);
    TRANSFER(m_VectorParams);
    TRANSFER(m_StructParams);
    TRANSFER(m_Size);
}

template<class TransferFunction>
void SerializedUAVParameter::Transfer(TransferFunction& transfer)
{
    TRANSFER(m_NameIndex);
    TRANSFER(m_Index);
    TRANSFER(m_OriginalIndex);
}

template<class TransferFunction>
void SerializedSamplerParameter::Transfer(TransferFunction& transfer)
{
    TRANSFER(sampler);
    TRANSFER(bindPoint);
}

SerializedSubProgram::SerializedSubProgram()
{
    m_VectorParams.reserve(8);
    m_MatrixParams.reserve(4);
    m_TextureParams.reserve(4);
}

template<class TransferFunction>
void SerializedSubProgram::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    TRANSFER(m_BlobIndex);
    TRANSFER(m_Channels);
    TRANSFER(m_KeywordIndices);
    TransferSInt8(transfer, m_ShaderHardwareTier, "m_ShaderHardwareTier");
    TransferSInt8(transfer, m_GpuProgramType, "m_GpuProgramType");
    transfer.Align();
    TRANSFER(m_VectorParams);
    TRANSFER(m_MatrixParams);
    TRANSFER(m_TextureParams);
    TRANSFER(m_BufferParams);
    TRANSFER(m_ConstantBuffers);
    TRANSFER(m_ConstantBufferBindings);
    TRANSFER(m_UAVParams);
    TRANSFER(m_Samplers);
    TRANSFER(m_ShaderRequirements);
}

template<class TransferFunction>
void SerializedProgram::Transfer(TransferFunction& transfer)
{
    TRANSFER(m_SubPrograms);
}

template<class TransferFunction>
void SerializedNameIndex::Transfer(TransferFunction& transfer)
{
    TRANSFER(first);
    TRANSFER(second);
}

void SerializedPass::RestoreNames()
{
    // Index to name; the indices come from the file, so they are searched,
    // never used as positions.
    dynamic_array<std::pair<int32_t, const core::string*>> byIndex(kMemTempAlloc);
    byIndex.reserve(m_NameIndices.size());
    for (const SerializedNameIndex& entry : m_NameIndices)
        byIndex.emplace_back(entry.second, &entry.first);
    std::stable_sort(byIndex.begin(), byIndex.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    auto find = [&byIndex](int32_t index) -> const core::string* {
        auto it = std::lower_bound(byIndex.begin(), byIndex.end(), index,
                                   [](const auto& entry, int32_t key) { return entry.first < key; });
        return it != byIndex.end() && it->first == index ? it->second : nullptr;
    };
    ForEachPresentSubProgram(*this, [&find](SerializedSubProgram& sub) {
        ForEachNamedParameter(sub, [&find](core::string& name, int32_t& index) {
            if (index == -1)
                return;
            if (const core::string* stored = find(index))
                name = *stored;
        });
        sub.m_KeywordSet.Reset();
        for (uint16_t index : sub.m_KeywordIndices)
            if (const core::string* keyword = find(index))
                sub.m_KeywordSet.Enable(ShaderKeywordRegistry::GetOrCreateIndex(keyword->c_str()));
    });
}

void SerializedPass::BuildNameIndices()
{
    m_NameIndices.clear();
    auto indexOf = [this](const char* name) -> int32_t {
        for (const SerializedNameIndex& entry : m_NameIndices)
            if (entry.first == name)
                return entry.second;
        const int32_t index = int32_t(m_NameIndices.size());
        SerializedNameIndex& entry = m_NameIndices.emplace_back();
        entry.first = name;
        entry.second = index;
        return index;
    };
    ForEachPresentSubProgram(*this, [&indexOf](SerializedSubProgram& sub) {
        ForEachNamedParameter(sub, [&indexOf](core::string& name, int32_t& index) {
            index = name.empty() ? -1 : indexOf(name.c_str());
        });
        sub.m_KeywordIndices.clear();
        sub.m_KeywordSet.ForEach([&](int keyword) {
            const char* name = ShaderKeywordRegistry::GetName(keyword);
            if (name[0] != '\0')
                sub.m_KeywordIndices.push_back(uint16_t(indexOf(name)));
        });
    });
    SortKeepFirst(m_NameIndices);
}

void JoinWithSpaces(const dynamic_array<core::string>& names, core::string& out)
{
    size_t total = 0;
    for (const core::string& name : names)
        total += name.size();
    if (!names.empty())
        total += names.size() - 1;
    out.clear();
    out.reserve(total);
    for (size_t i = 0; i < names.size(); ++i)
    {
        if (i != 0)
            out += ' ';
        out += names[i];
    }
}

template<class TransferFunction>
void SerializedPass::Transfer(TransferFunction& transfer)
{
    if constexpr (TransferFunction::IsWriting())
        BuildNameIndices();
    TransferStoredStringMap(transfer, m_NameIndices, "m_NameIndices");
    TRANSFER(m_Type);
    TRANSFER(m_State);
    TRANSFER(m_ProgramMask);
    for (int kind = 1; kind < 6; ++kind)
        transfer.Transfer(m_Programs[kind], kProgramNames[kind]);
    TRANSFER(m_HasInstancingVariant);
    TRANSFER(m_HasProceduralInstancingVariant);
    transfer.Align();
    TRANSFER(m_UseName);
    TRANSFER(m_Name);
    TRANSFER(m_TextureName);
    TRANSFER(m_Tags);
    if constexpr (TransferFunction::IsReading())
        RestoreNames();
}

template<class TransferFunction>
void SerializedSubShader::Transfer(TransferFunction& transfer)
{
    TRANSFER(m_Passes);
    TRANSFER(m_Tags);
    TRANSFER(m_LOD);
}

template<class TransferFunction>
void SerializedTextureProperty::Transfer(TransferFunction& transfer)
{
    TRANSFER(m_DefaultName);
    TRANSFER(m_TexDim);
}

template<class TransferFunction>
void SerializedProperty::Transfer(TransferFunction& transfer)
{
    TRANSFER(m_Name);
    TRANSFER(m_Description);
    TRANSFER(m_Attributes);
    TRANSFER(m_Type);
    TRANSFER(m_Flags);
    for (int i = 0; i < 4; ++i)
        transfer.Transfer(m_DefValue[i], kDefValueNames[i]);
    TRANSFER(m_DefTexture);
}

template<class TransferFunction>
void SerializedProperties::Transfer(TransferFunction& transfer)
{
    TRANSFER(m_Props);
}

template<class TransferFunction>
void SerializedShaderDependency::Transfer(TransferFunction& transfer)
{
    TRANSFER(from);
    TRANSFER(to);
}

template<class TransferFunction>
void SerializedShader::Transfer(TransferFunction& transfer)
{
    TRANSFER(m_PropInfo);
    TRANSFER(m_SubShaders);
    TRANSFER(m_Name);
    TRANSFER(m_CustomEditorName);
    TRANSFER(m_FallbackName);
    TRANSFER(m_Dependencies);
    TRANSFER(m_DisableNoSubshadersMessage);
    transfer.Align();
}

template void SerializedShader::Transfer(StreamWriteTransfer&);
template void SerializedShader::Transfer(StreamReadTransfer&);
template void SerializedShader::Transfer(RemapTransfer&);
template void SerializedShader::Transfer(TypeTreeTransfer&);
template void SerializedShader::Transfer(SafeReadTransfer&);
template void SerializedPass::Transfer(StreamWriteTransfer&);
template void SerializedPass::Transfer(StreamReadTransfer&);
