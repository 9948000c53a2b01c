#pragma once
// The stored description of a shader: properties, subshaders, passes with
// their fixed-function state and their program variants. Every transfer kind
// visits the fields in the stored order; property names and tags are held as
// identifiers in memory and stored as strings. Fields missing from an older
// file keep the defaults the constructors set.
#include <cstdint>

#include "Runtime/Containers/basic_string.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "serialize/TransferUtility.h"

#define SERIALIZED_SHADER_RECORD(Name) SERIALIZED_SHADER_RECORD_STORED_AS(#Name)
// Parameter records are stored under shorter type names than their C++ ones.
#define SERIALIZED_SHADER_RECORD_STORED_AS(typeName)                                                                   \
    static const char* GetTypeString() { return typeName; }                                                           \
    template<class TransferFunction>                                                                                   \
    void Transfer(TransferFunction& transfer);

// A number of the render state that may name a float property instead.
struct SerializedShaderFloatValue
{
    SERIALIZED_SHADER_RECORD(SerializedShaderFloatValue)
    SerializedShaderFloatValue() = default;
    explicit SerializedShaderFloatValue(float value) : val(value) {}
    float val = 0.0f;
    int32_t name = -1; // property name id; stored as its string ("" for none)
};

struct SerializedShaderVectorValue
{
    SERIALIZED_SHADER_RECORD(SerializedShaderVectorValue)
    SerializedShaderFloatValue x, y, z, w;
    int32_t name = -1;
};

struct SerializedStencilOp
{
    SERIALIZED_SHADER_RECORD(SerializedStencilOp)
    SerializedShaderFloatValue pass, fail, zFail, comp;
};

struct SerializedShaderRTBlendState
{
    SERIALIZED_SHADER_RECORD(SerializedShaderRTBlendState)
    SerializedShaderFloatValue srcBlend{1.0f};
    SerializedShaderFloatValue destBlend{0.0f};
    SerializedShaderFloatValue srcBlendAlpha{1.0f};
    SerializedShaderFloatValue destBlendAlpha{0.0f};
    SerializedShaderFloatValue blendOp{0.0f};
    SerializedShaderFloatValue blendOpAlpha{0.0f};
    SerializedShaderFloatValue colMask{15.0f};
};

// A tag map stored as strings ("tags": name to value).
struct SerializedTagMap
{
    SERIALIZED_SHADER_RECORD(SerializedTagMap)
    ShaderTagMap tags;
};

// Stored with version 2; version 1 held one render target's blend fields
// directly in the state, which the tolerant read moves to rtBlend[0].
struct SerializedShaderState
{
    SERIALIZED_SHADER_RECORD(SerializedShaderState)
    static constexpr int kRenderTargetCount = 8;
    core::string m_Name;
    SerializedShaderRTBlendState rtBlend[kRenderTargetCount];
    bool rtSeparateBlend = false;
    SerializedShaderFloatValue zClip, zTest, zWrite, culling, offsetFactor, offsetUnits, alphaToMask;
    SerializedStencilOp stencilOp, stencilOpFront, stencilOpBack;
    SerializedShaderFloatValue stencilReadMask, stencilWriteMask, stencilRef;
    SerializedShaderFloatValue fogStart, fogEnd, fogDensity;
    SerializedShaderVectorValue fogColor;
    int32_t fogMode = -1;
    int32_t gpuProgramID = -1;
    SerializedTagMap m_Tags;
    int32_t m_LOD = 0;
    bool lighting = false;
};

struct ShaderBindChannel
{
    SERIALIZED_SHADER_RECORD(ShaderBindChannel)
    int32_t source = -1; // stored as SInt8
    int32_t target = -1; // stored as SInt8; 13-28 are vertex attribute slots 0-15
};

struct ParserBindChannels
{
    SERIALIZED_SHADER_RECORD(ParserBindChannels)
    dynamic_array<ShaderBindChannel> m_Channels;
    int32_t m_SourceMap = 0;
};

// Parameter records: m_NameIndex indexes the pass's name table (-1 none);
// m_Name is filled from it after a read (memory only).
struct SerializedVectorParameter
{
    SERIALIZED_SHADER_RECORD_STORED_AS("VectorParameter")
    core::string m_Name;
    int32_t m_NameIndex = -1;
    int32_t m_Index = 0;
    int32_t m_ArraySize = 0;
    int32_t m_Type = 0; // stored as SInt8
    int8_t m_Dim = 0;
};

struct SerializedMatrixParameter
{
    SERIALIZED_SHADER_RECORD_STORED_AS("MatrixParameter")
    core::string m_Name;
    int32_t m_NameIndex = -1;
    int32_t m_Index = 0;
    int32_t m_ArraySize = 0;
    int32_t m_Type = 0; // stored as SInt8
    int8_t m_RowCount = 0;
};

struct SerializedTextureParameter
{
    SERIALIZED_SHADER_RECORD_STORED_AS("TextureParameter")
    core::string m_Name;
    int32_t m_NameIndex = -1;
    int32_t m_Index = 0;
    int32_t m_SamplerIndex = 0;
    bool m_MultiSampled = false;
    int32_t m_Dim = 0; // stored as SInt8
};

struct SerializedBufferBinding
{
    SERIALIZED_SHADER_RECORD_STORED_AS("BufferBinding")
    core::string m_Name;
    int32_t m_NameIndex = -1;
    int32_t m_Index = 0;
};

struct SerializedStructParameter
{
    SERIALIZED_SHADER_RECORD_STORED_AS("StructParameter")
    core::string m_Name;
    int32_t m_NameIndex = -1;
    int32_t m_Index = 0;
    int32_t m_ArraySize = 0;
    int32_t m_StructSize = 0;
    dynamic_array<SerializedVectorParameter> m_VectorMembers;
    dynamic_array<SerializedMatrixParameter> m_MatrixMembers;
};

// Matrices are stored before vectors here.
struct SerializedConstantBuffer
{
    SERIALIZED_SHADER_RECORD_STORED_AS("ConstantBuffer")
    core::string m_Name;
    int32_t m_NameIndex = -1;
    dynamic_array<SerializedMatrixParameter> m_MatrixParams;
    dynamic_array<SerializedVectorParameter> m_VectorParams;
    dynamic_array<SerializedStructParameter> m_StructParams;
    int32_t m_Size = 0;
};

struct SerializedUAVParameter
{
    SERIALIZED_SHADER_RECORD_STORED_AS("UAVParameter")
    core::string m_Name;
    int32_t m_NameIndex = -1;
    int32_t m_Index = 0;
    int32_t m_OriginalIndex = 0;
};

struct SerializedSamplerParameter
{
    SERIALIZED_SHADER_RECORD_STORED_AS("SamplerParameter")
    uint32_t sampler = 0;
    int32_t bindPoint = 0;
};

// One compiled variant of a program kind (record version 2).
struct SerializedSubProgram
{
    SERIALIZED_SHADER_RECORD(SerializedSubProgram)
    static constexpr uint32_t kNoBlob = 0xFFFFFFFFu;
    SerializedSubProgram();
    uint32_t m_BlobIndex = kNoBlob;
    ParserBindChannels m_Channels;
    dynamic_array<uint16_t> m_KeywordIndices;
    int32_t m_ShaderHardwareTier = 3; // 0-2 one tier, above 2 any (stored as SInt8)
    int32_t m_GpuProgramType = 0;     // stored as SInt8
    dynamic_array<SerializedVectorParameter> m_VectorParams;
    dynamic_array<SerializedMatrixParameter> m_MatrixParams;
    dynamic_array<SerializedTextureParameter> m_TextureParams;
    dynamic_array<SerializedBufferBinding> m_BufferParams;
    dynamic_array<SerializedConstantBuffer> m_ConstantBuffers;
    dynamic_array<SerializedBufferBinding> m_ConstantBufferBindings;
    dynamic_array<SerializedUAVParameter> m_UAVParams;
    dynamic_array<SerializedSamplerParameter> m_Samplers;
    int32_t m_ShaderRequirements = 0;
    // Memory only: the keywords as indices of this process (restored from
    // m_KeywordIndices after a read) and the code of a decoded entry.
    ShaderKeywordSet m_KeywordSet;
    dynamic_array<uint8_t> m_ProgramCode;
};

struct SerializedProgram
{
    SERIALIZED_SHADER_RECORD(SerializedProgram)
    dynamic_array<SerializedSubProgram> m_SubPrograms;
};

// One entry of a stored string-keyed map.
struct SerializedNameIndex
{
    static const char* GetTypeString() { return "pair"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    core::string first;
    int32_t second = 0;
};

struct SerializedPass
{
    SERIALIZED_SHADER_RECORD(SerializedPass)
    enum Type : int32_t
    {
        kTypeNormal = 0,
        kTypeUse = 1,
        kTypeGrab = 2,
    };
    // Parameter name to index, sorted by name, the first of equal names kept.
    dynamic_array<SerializedNameIndex> m_NameIndices;
    int32_t m_Type = kTypeNormal;
    SerializedShaderState m_State;
    uint32_t m_ProgramMask = 0; // bit n: program kind n present (1 vertex ... 5 domain)
    SerializedProgram m_Programs[6]; // by program kind; slot 0 is never stored
    bool m_HasInstancingVariant = false;
    bool m_HasProceduralInstancingVariant = false;
    core::string m_UseName;
    core::string m_Name;
    core::string m_TextureName;
    SerializedTagMap m_Tags;

    // After a read: every named record whose index the table holds takes that
    // name (others keep theirs); the keyword sets are made again from the
    // keyword names with this process's indices.
    void RestoreNames();
    // Before a write: the table made again in first-use order from the
    // records' names and the keyword names, and every index set from it.
    void BuildNameIndices();
};

struct SerializedTagValue
{
    static const char* GetTypeString() { return "pair"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    core::string first;
    core::string second;
};

struct SerializedSubShader
{
    SERIALIZED_SHADER_RECORD(SerializedSubShader)
    dynamic_array<SerializedPass> m_Passes;
    SerializedTagMap m_Tags;
    int32_t m_LOD = 0;
};

struct SerializedTextureProperty
{
    SERIALIZED_SHADER_RECORD(SerializedTextureProperty)
    core::string m_DefaultName;
    int32_t m_TexDim = 1;
};

struct SerializedProperty
{
    SERIALIZED_SHADER_RECORD(SerializedProperty)
    core::string m_Name;
    core::string m_Description;
    dynamic_array<core::string> m_Attributes;
    int32_t m_Type = 0;
    uint32_t m_Flags = 0;
    float m_DefValue[4] = {};
    SerializedTextureProperty m_DefTexture;
};

struct SerializedProperties
{
    SERIALIZED_SHADER_RECORD(SerializedProperties)
    dynamic_array<SerializedProperty> m_Props;
};

struct SerializedShaderDependency
{
    SERIALIZED_SHADER_RECORD(SerializedShaderDependency)
    core::string from;
    core::string to;
};

struct SerializedShader
{
    SERIALIZED_SHADER_RECORD(SerializedShader)
    SerializedProperties m_PropInfo;
    dynamic_array<SerializedSubShader> m_SubShaders;
    core::string m_Name;
    core::string m_CustomEditorName;
    core::string m_FallbackName;
    dynamic_array<SerializedShaderDependency> m_Dependencies;
    bool m_DisableNoSubshadersMessage = false;
};

// The names in order, one space between two; the storage reserved first.
void JoinWithSpaces(const dynamic_array<core::string>& names, core::string& out);

#undef SERIALIZED_SHADER_RECORD
#undef SERIALIZED_SHADER_RECORD_STORED_AS
