// The shader's batching scan and the per-draw layout builder.
#include "Runtime/Shaders/ShaderBatching.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "Runtime/GfxDevice/ProgramParameterSet.h"
#include "Runtime/Shaders/ParsedShader.h"
#include "Runtime/Shaders/PrismelProgram.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
// The per-draw built-ins: rows, group, and distance from the group's base.
struct PerDrawBuiltin
{
    const char* name;
    int32_t rows;
    int32_t group;
    int32_t position;
};

const PerDrawBuiltin kPerDrawBuiltins[] = {
    {"brume_ObjectToWorld", 4, 0, 0},
    {"brume_WorldToObject", 4, 1, 0},
    {"brume_LODFade", 1, 2, 0},
    {"brume_WorldTransformParams", 1, 2, 16},
    {"brume_LightData", 1, 3, 0},
    {"brume_LightIndices", 2, 3, 16},
    {"brume_ProbesOcclusion", 1, 4, 0},
    {"brume_SpecCube0_HDR", 1, 5, 0},
    {"brume_LightmapST", 1, 6, 0},
    {"brume_DynamicLightmapST", 1, 6, 16},
    {"brume_SHAr", 1, 7, 0},
    {"brume_SHAg", 1, 7, 16},
    {"brume_SHAb", 1, 7, 32},
    {"brume_SHBr", 1, 7, 48},
    {"brume_SHBg", 1, 7, 64},
    {"brume_SHBb", 1, 7, 80},
    {"brume_SHC", 1, 7, 96},
    {"brume_MatrixPreviousM", 4, 8, 0},
    {"brume_MatrixPreviousMI", 4, 8, 64},
};
constexpr int kPerDrawBuiltinCount = int(sizeof(kPerDrawBuiltins) / sizeof(kPerDrawBuiltins[0]));

const char* const kBuiltinTextureNames[kBatchBuiltinTextureCount] = {
    "brume_DynamicLightmap", "brume_DynamicDirectionality", "brume_Lightmap", "brume_LightmapInd",
    "brume_ProbeVolumeSH",   "brume_SpecCube0",             "brume_SpecCube1"};

struct NameIds
{
    int32_t perDraw[kPerDrawBuiltinCount];
    int32_t builtinTextures[kBatchBuiltinTextureCount];
    int32_t perMaterialBuffer;
    int32_t perDrawBuffer;
};

const NameIds& GetNameIds()
{
    static NameIds ids;
    static std::once_flag made;
    std::call_once(made, [] {
        for (int i = 0; i < kPerDrawBuiltinCount; ++i)
            ids.perDraw[i] = ShaderPropertyName::IdFromString(kPerDrawBuiltins[i].name);
        for (int i = 0; i < kBatchBuiltinTextureCount; ++i)
            ids.builtinTextures[i] = ShaderPropertyName::IdFromString(kBuiltinTextureNames[i]);
        ids.perMaterialBuffer = ShaderPropertyName::IdFromString("BrumePerMaterial");
        ids.perDrawBuffer = ShaderPropertyName::IdFromString("BrumePerDraw");
    });
    return ids;
}

int FindPerDrawBuiltin(int32_t nameID)
{
    const NameIds& ids = GetNameIds();
    for (int i = 0; i < kPerDrawBuiltinCount; ++i)
        if (ids.perDraw[i] == nameID)
            return i;
    return -1;
}
} // namespace

bool IsPerDrawBuiltinName(const char* name)
{
    for (const PerDrawBuiltin& builtin : kPerDrawBuiltins)
        if (std::strcmp(builtin.name, name) == 0)
            return true;
    return false;
}

void PerDrawLayoutBuilder::Reset()
{
    error = kErrorNone;
    groupMask = 0;
    size = 0;
    for (int i = 0; i < kSlotCount; ++i)
    {
        m_SlotEntry[i] = -1;
        m_SlotName[i] = -1;
        m_SlotRow[i] = 0;
    }
}

void PerDrawLayoutBuilder::SetSize(int32_t newSize)
{
    if (size == 0)
        size = newSize;
    else if (newSize != size)
        error = kErrorSize;
}

void PerDrawLayoutBuilder::AddMember(const Member& member)
{
    if (error != kErrorNone)
        return;
    const int entry = FindPerDrawBuiltin(member.nameID);
    if (entry < 0)
        return;
    const PerDrawBuiltin& builtin = kPerDrawBuiltins[entry];
    if (member.type != 0)
    {
        error = kErrorType;
        return;
    }
    if ((member.columns != 3 && member.columns != 4) || member.rows != builtin.rows)
    {
        error = kErrorShape;
        return;
    }
    if (member.offset < 0 || member.offset % 16 != 0)
    {
        error = kErrorAlignment;
        return;
    }
    if (int64_t(member.offset) + int64_t(member.rows) * 16 > int64_t(size))
    {
        error = kErrorPastSize;
        return;
    }
    const int first = member.offset / 16;
    if (first + member.rows > kSlotCount)
        return;
    for (int r = 0; r < member.rows; ++r)
        if (m_SlotEntry[first + r] != -1 && m_SlotName[first + r] != member.nameID)
        {
            error = kErrorOverlap;
            return;
        }
    for (int r = 0; r < member.rows; ++r)
    {
        m_SlotEntry[first + r] = int16_t(entry);
        m_SlotName[first + r] = member.nameID;
        m_SlotRow[first + r] = int16_t(r);
    }
    groupMask |= 1u << builtin.group;
}

bool PerDrawLayoutBuilder::Finalize(int32_t* offsets, int groupCount) const
{
    for (int g = 0; g < groupCount; ++g)
        offsets[g] = -1;
    for (int slot = 0; slot < kSlotCount; ++slot)
    {
        if (m_SlotEntry[slot] < 0)
            continue;
        const PerDrawBuiltin& builtin = kPerDrawBuiltins[m_SlotEntry[slot]];
        const int32_t base = slot * 16 - (builtin.position + m_SlotRow[slot] * 16);
        if (base < 0)
            return false;
        if (builtin.group >= groupCount)
            continue;
        if (offsets[builtin.group] == -1)
            offsets[builtin.group] = base;
        else if (offsets[builtin.group] != base)
            return false;
    }
    return true;
}

namespace
{
enum : int32_t
{
    kErrorPerDrawOutside = 7,
    kErrorMaterialOutside = 8,
    kErrorMaterialBuffer = 9,
    kErrorBuiltinStages = 10,
};

struct BatchingScan
{
    ShaderBatchingInfo& info;
    const ShaderPropertySheet* defaults;
    dynamic_array<int32_t>& materialNames;
    PerDrawLayoutBuilder& layout;
    int32_t& error; // the scan's own codes
    int builtinStage;

    bool IsMaterialProperty(int32_t name) const { return defaults != nullptr && defaults->HasProperty(name); }

    void ScanTextures(Prismel::SubProgram& sub, int stage)
    {
        const NameIds& ids = GetNameIds();
        SubProgramBatchingRecord& record = sub.GetBatching();
        for (const TextureParameter& t : sub.GetHolder().m_Params.m_Textures)
        {
            int builtin = -1;
            for (int e = 0; e < kBatchBuiltinTextureCount && builtin < 0; ++e)
                if (ids.builtinTextures[e] == t.name)
                    builtin = e;
            if (builtin >= 0)
            {
                if (builtinStage == -1)
                    builtinStage = stage;
                else if (builtinStage != stage)
                    error = kErrorBuiltinStages;
                record.builtinTextureSlots[builtin] =
                    int32_t(uint32_t(uint16_t(t.samplerIndex)) << 16 | uint16_t(t.index));
                ++record.builtinTextureCount;
                continue;
            }
            if (defaults == nullptr || defaults->FindProperty(t.name, kShaderPropTexture) < 0)
                continue;
            size_t index = std::find(materialNames.begin(), materialNames.end(), t.name) - materialNames.begin();
            if (index == materialNames.size())
            {
                // The table has room for so many textures; a shader using more does not batch.
                if (index >= size_t(kBatchMaterialTextureLimit))
                {
                    info.compatible = false;
                    continue;
                }
                materialNames.push_back(t.name);
                info.materialTextures[index].nameID = t.name;
                info.materialTextures[index].dimension = t.dimension;
                ++info.materialTextureCount;
            }
            SubProgramBatchingRecord::MaterialTextureBinding binding;
            binding.tableIndex = uint32_t(index);
            binding.bindIndex = uint16_t(t.index);
            binding.samplerIndex = uint16_t(t.samplerIndex);
            if (!sub.AddBatchBinding(binding))
                info.compatible = false;
        }
    }

    void AddPerMaterialMember(const ValueParameter& v)
    {
        for (const PerMaterialMember& m : info.perMaterialMembers)
            if (m.nameID == v.name)
                return;
        PerMaterialMember& m = info.perMaterialMembers.emplace_back();
        m.nameID = v.name;
        m.kind = (v.flags & 1) != 0 ? PerMaterialMember::kMatrix
                 : v.columns > 1    ? PerMaterialMember::kVector
                                    : PerMaterialMember::kScalar;
        m.offset = v.index;
        m.size = v.arraySize >= 1 ? v.arraySize * v.rows * 4 : v.rows * v.columns;
        m.isInteger = (v.type == 1 || v.type == 2 || v.type == 5) ? 1 : 0;
    }

    void ScanConstantBuffers(Prismel::SubProgram& sub)
    {
        const NameIds& ids = GetNameIds();
        const ProgramParameterSet& params = sub.GetHolder().m_Params;
        SubProgramBatchingRecord& record = sub.GetBatching();
        for (const ConstantBufferParameter& cb : params.m_ConstantBuffers)
        {
            const dynamic_array<ValueParameter>& members = cb.list.values;
            if (cb.name != ids.perMaterialBuffer)
            {
                for (const ValueParameter& v : members)
                    if (IsMaterialProperty(v.name))
                        error = kErrorMaterialOutside;
            }
            else
            {
                if (info.perMaterialBufferSize == -1)
                    info.perMaterialBufferSize = cb.size;
                if (record.perMaterialBindIndex == -1)
                    record.perMaterialBindIndex = cb.binding;
                for (const ValueParameter& v : members)
                    AddPerMaterialMember(v);
            }
            if (cb.name != ids.perDrawBuffer)
            {
                for (const ValueParameter& v : members)
                    if (FindPerDrawBuiltin(v.name) >= 0)
                        error = kErrorPerDrawOutside;
                continue;
            }
            layout.SetSize(cb.size);
            for (const ValueParameter& v : members)
                layout.AddMember(PerDrawLayoutBuilder::Member{v.name, v.index, v.rows, v.columns, v.arraySize, v.type,
                                                              v.flags});
            for (int m = 0; m < 2; ++m)
            {
                const InstanceMatrixSlot& matrix = params.m_InstanceMatrices[m];
                if (matrix.index >= 0)
                    layout.AddMember(PerDrawLayoutBuilder::Member{ids.perDraw[m], matrix.index, matrix.rows,
                                                                  matrix.columns, 0, 0, 0});
            }
            if (record.perDrawBindIndex == -1)
                record.perDrawBindIndex = cb.binding;
        }
    }

    void ScanResources(Prismel::SubProgram& sub)
    {
        const ProgramParameterSet& params = sub.GetHolder().m_Params;
        for (const BufferParameter& b : params.m_Buffers)
            if (IsMaterialProperty(b.name))
                error = kErrorMaterialBuffer;
        for (const RandomWriteParameter& r : params.m_RandomWrites)
            if (IsMaterialProperty(r.name))
                error = kErrorMaterialBuffer;
    }
};
} // namespace

bool Prismel::SubProgram::AddBatchBinding(const SubProgramBatchingRecord::MaterialTextureBinding& binding)
{
    if (m_Batching.materialTextureBindingCount >= kBatchMaterialTextureLimit)
        return false;
    m_Batching.materialTextureBindings[m_Batching.materialTextureBindingCount++] = binding;
    return true;
}

bool Shader::AnalyseBatching()
{
    Prismel::ParsedShader* parsed = m_ParsedShader;
    if (parsed == nullptr)
        return false;
    ShaderBatchingInfo& info = m_Batching;
    info.compatible = true;
    info.perMaterialMembers.clear();
    info.materialTextureCount = 0;
    for (ShaderBatchingInfo::MaterialTexture& texture : info.materialTextures)
        texture = ShaderBatchingInfo::MaterialTexture();
    info.perMaterialBufferSize = -1;
    dynamic_array<int32_t> materialNames(kMemTempAlloc);

    for (const Prismel::SubShader* subShader : parsed->subShaders)
    {
        if (subShader->fromFallback)
            continue;
        for (const Prismel::Pass* pass : subShader->passes)
        {
            size_t variants = 0;
            for (int stage = 1; stage < 6; ++stage)
            {
                const Prismel::Program* program = pass->programs[stage];
                const size_t count = program != nullptr ? program->GetSubProgramCount() : 0;
                if (count > 0 && (variants == 0 || count < variants))
                    variants = count;
            }
            for (size_t l = 0; l < variants; ++l)
            {
                PerDrawLayoutBuilder layout;
                int32_t scanError = 0;
                BatchingScan scan{info, parsed->defaultProperties, materialNames, layout, scanError, -1};
                Prismel::SubProgram* scanned[6] = {};
                for (int stage = 1; stage < 6; ++stage)
                {
                    const Prismel::Program* program = pass->programs[stage];
                    if (program == nullptr || program->GetSubProgramCount() <= l)
                        continue;
                    Prismel::SubProgram* sub = program->GetSubProgram(l);
                    scanned[stage] = sub;
                    sub->ResetBatchBindings();
                    scan.ScanTextures(*sub, stage);
                    scan.ScanConstantBuffers(*sub);
                    scan.ScanResources(*sub);
                }
                if (!info.compatible)
                    continue;
                if (scanError != 0 || layout.error != 0)
                {
                    info.compatible = false;
                    continue;
                }
                int32_t offsets[kPerDrawGroupCount];
                if (!layout.Finalize(offsets, kPerDrawGroupCount))
                    continue;
                for (Prismel::SubProgram* sub : scanned)
                {
                    if (sub == nullptr)
                        continue;
                    SubProgramBatchingRecord& record = sub->GetBatching();
                    record.perDrawGroupMask = layout.groupMask;
                    record.perDrawSize = layout.size;
                    std::memcpy(record.perDrawGroupOffsets, offsets, sizeof(offsets));
                }
            }
        }
    }
    std::sort(info.perMaterialMembers.begin(), info.perMaterialMembers.end(),
              [](const PerMaterialMember& a, const PerMaterialMember& b) { return a.nameID < b.nameID; });
    return true;
}
