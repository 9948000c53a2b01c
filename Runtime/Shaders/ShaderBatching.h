#pragma once
// What a batching renderer needs of a shader: the built-in lightmap and probe
// textures each program binds, the material textures the shader uses, the
// layout of the per-material ("BrumePerMaterial") and per-draw
// ("BrumePerDraw") constant buffers, and whether every program keeps the
// rules that let draws share them.
#include <cstdint>

#include "Runtime/Containers/dynamic_array.h"

constexpr int kBatchBuiltinTextureCount = 7;
constexpr int kBatchMaterialTextureLimit = 64;
constexpr int kPerDrawGroupCount = 9;

// One sub-program's part, reset and filled by the shader's scan.
struct SubProgramBatchingRecord
{
    struct MaterialTextureBinding
    {
        uint32_t tableIndex = 0xFFFFFFFFu;
        uint16_t bindIndex = 0xFFFF;
        uint16_t samplerIndex = 0xFFFF;
    };

    int32_t builtinTextureCount = 0;
    int32_t builtinTextureSlots[kBatchBuiltinTextureCount] = {-1, -1, -1, -1, -1, -1, -1}; // sampler << 16 | bind
    int32_t perMaterialBindIndex = -1;
    int32_t perDrawBindIndex = -1;
    uint32_t perDrawGroupMask = 0;
    int32_t perDrawSize = -1;
    int32_t perDrawGroupOffsets[kPerDrawGroupCount] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};
    int32_t materialTextureBindingCount = 0;
    MaterialTextureBinding materialTextureBindings[kBatchMaterialTextureLimit];
};

// Members of the per-material buffer, kept by the Shader.
struct PerMaterialMember
{
    enum Kind : int32_t
    {
        kScalar = 0,
        kVector = 1,
        kMatrix = 2,
    };
    int32_t nameID;
    int32_t kind;
    int32_t offset;
    int32_t size; // in 32-bit components
    uint8_t isInteger;
};

struct ShaderBatchingInfo
{
    struct MaterialTexture
    {
        int32_t nameID = -1;
        int32_t dimension = 0;
    };
    bool compatible = false;
    int32_t materialTextureCount = 0;
    MaterialTexture materialTextures[kBatchMaterialTextureLimit];
    dynamic_array<PerMaterialMember> perMaterialMembers; // sorted by name id
    int32_t perMaterialBufferSize = -1;
};

// The per-draw buffer's layout: built-in members in 16-byte slots, each in a
// group whose members sit at fixed distances from the group's base.
class PerDrawLayoutBuilder
{
public:
    struct Member
    {
        int32_t nameID;
        int32_t offset;
        int32_t rows;
        int32_t columns;
        int32_t arraySize;
        int32_t type;
        uint32_t flags;
    };
    enum Error : int32_t
    {
        kErrorNone = 0,
        kErrorShape = 1,
        kErrorType = 2,
        kErrorAlignment = 3,
        kErrorPastSize = 4,
        kErrorOverlap = 5,
        kErrorSize = 6,
    };
    static constexpr int kSlotCount = 64;

    PerDrawLayoutBuilder() { Reset(); }
    void Reset();
    void SetSize(int32_t size);
    void AddMember(const Member& member);
    // One base offset per group (-1 for absent groups); false when a member
    // sits before its group could start or two members of a group disagree.
    bool Finalize(int32_t* offsets, int groupCount) const;

    int32_t error;
    uint32_t groupMask;
    int32_t size;

private:
    // Per slot: the built-in table entry and the member's name, -1 when empty.
    int16_t m_SlotEntry[kSlotCount];
    int32_t m_SlotName[kSlotCount];
    int16_t m_SlotRow[kSlotCount];
};

// Whether the name is one of the per-draw built-in values.
bool IsPerDrawBuiltinName(const char* name);
