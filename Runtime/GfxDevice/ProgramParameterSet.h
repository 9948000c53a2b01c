#pragma once
// A GPU program's inputs and where each goes: values (global and per constant
// buffer), textures, buffers, random-write targets, samplers and the built-in
// instance matrices. MakeReady sorts the value lists into scalar, vector and
// matrix groups for the value stream.
#include <cstdint>
#include <string>

#include "Runtime/Containers/dynamic_array.h"

struct ValueParameter
{
    int32_t name;
    int32_t index;
    int32_t arraySize; // 0: not an array
    int32_t type;
    uint8_t rows;
    uint8_t columns;
    uint8_t flags; // bit 0 matrix
};

struct StructMember
{
    int32_t name;
    int32_t index;
    int32_t type;
    uint8_t rows;
    uint8_t columns;
};

struct StructParameter
{
    int32_t name = -1;
    int32_t index = 0;
    int32_t arraySize = 0;
    int32_t structSize = 0;
    dynamic_array<StructMember> members;
};

struct TextureParameter
{
    int32_t name;
    int32_t index;
    int32_t samplerIndex;
    int32_t multisampled;
    int32_t dimension;
};

struct BufferParameter
{
    int32_t name;
    int32_t index;
    int32_t count;
};

struct RandomWriteParameter
{
    int32_t name;
    int32_t index;
    int32_t sourceIndex;
    int32_t fourth;
};

struct ValueParameterList
{
    dynamic_array<ValueParameter> values;
    int32_t groupCounts[3] = {}; // scalar, vector, matrix
};

struct ConstantBufferParameter
{
    int32_t name = -1;
    ValueParameterList list;
    dynamic_array<StructParameter> structs;
    int32_t binding = 0;
    int32_t boundAsBuffer = 0; // 1 or 2: bound as a buffer
    int32_t size = 0;          // bytes, when the backend reports it
    bool instancing = false;   // the per-instance data block
};

struct InstanceMatrixSlot
{
    int32_t index = -1;
    int16_t rows = 0;
    int16_t columns = 0;
    uint64_t constantBuffer = 0; // binding word high, name low
    bool marked = false;
    uint8_t flags = 0; // the flags given with the matrix (bit 1: sent as four float4)
};

class ProgramParameterSet
{
public:
    ProgramParameterSet();

    // Each resolves the name; usedNames (when given) receives ordinary identifiers.
    void AddVectorParam(const char* name, int index, int arraySize, int type, int dimension, int constantBuffer,
                        int structNumber, dynamic_array<int32_t>* usedNames);
    void AddMatrixParam(const char* name, int index, int arraySize, int type, int rows, int columns,
                        int constantBuffer, int structNumber, uint32_t flags, dynamic_array<int32_t>* usedNames);
    void AddTextureParam(const char* name, int index, int samplerIndex, bool multisampled, int dimension,
                         dynamic_array<int32_t>* usedNames);
    void AddBufferParam(const char* name, int index, int count, dynamic_array<int32_t>* usedNames);
    void AddRandomWriteParam(const char* name, int index, dynamic_array<int32_t>* usedNames, int sourceIndex = -1,
                             int fourth = -1);
    void AddSamplerBinding(uint32_t sampler, uint32_t bindPoint);
    // Appends a constant buffer (and, for struct members, its structs) to fill.
    ConstantBufferParameter& AddConstantBuffer(const char* name, int binding, int boundAsBuffer);
    StructParameter& AddStruct(int constantBuffer, const char* name, int index, int arraySize, int structSize);

    void MakeReady();

    ValueParameterList m_Globals;
    dynamic_array<TextureParameter> m_Textures;
    dynamic_array<BufferParameter> m_Buffers;
    dynamic_array<RandomWriteParameter> m_RandomWrites;
    dynamic_array<uint64_t> m_Samplers; // sampler high 32 bits, bind point low
    dynamic_array<ConstantBufferParameter> m_ConstantBuffers;
    InstanceMatrixSlot m_InstanceMatrices[6];
    uint32_t m_ValueStreamSize = 0;
};

// True when the name ends in "[0]" (at least 4 characters) or the reported size is above 1.
bool IsArrayParamName(const char* name, size_t length, int reportedSize, bool& outEndsInZeroIndex);
// Recognises "s[i].m" and "sArray.m"; false when the name is no struct member.
// A malformed name (no "[" before "].", an index that is no number, nested
// arrays) gives true with an error text.
bool SplitStructParamName(const char* name, std::string& outStructName, std::string& outMemberName,
                          int& outArrayIndex, std::string& outError);
// The bodies of every "#ifdef <macro>" block; remainder (when given) gets the rest.
std::string ExtractIfdefBlocks(const std::string& source, const std::string& macro, std::string* outRemainder);
