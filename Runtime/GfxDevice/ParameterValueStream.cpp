#include "Runtime/GfxDevice/ParameterValueStream.h"

#include <algorithm>
#include <cstring>

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/ProgramParameterSet.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
constexpr uint32_t kListEnd = 0xFFFF;
constexpr uint32_t kRandomWriteEnd = 0xFFFFFFFFu;

// Appends within the reserved room; the estimate covers every write, and
// growing stays safe should it not.
class StreamWriter
{
public:
    explicit StreamWriter(dynamic_array<uint8_t>& stream) : m_Stream(stream) {}
    size_t Size() const { return m_Stream.size(); }
    void Word(uint32_t w) { Bytes(&w, 4); }
    void Bytes(const void* data, size_t n)
    {
        const size_t at = m_Stream.size();
        m_Stream.resize_uninitialized(at + n);
        if (n != 0)
            std::memcpy(m_Stream.data() + at, data, n);
    }
    void Zeros(size_t n)
    {
        const size_t at = m_Stream.size();
        m_Stream.resize_uninitialized(at + n);
        std::memset(m_Stream.data() + at, 0, n);
    }
    void Patch(size_t at, uint32_t w) { std::memcpy(m_Stream.data() + at, &w, 4); }

private:
    dynamic_array<uint8_t>& m_Stream;
};

int GroupOf(const ValueParameterList& list, size_t position)
{
    if (position < size_t(list.groupCounts[0]))
        return 0;
    if (position < size_t(list.groupCounts[0] + list.groupCounts[1]))
        return 1;
    return 2;
}

const size_t kElementSize[3] = {4, 16, 64};

uint32_t ElementCount(const ValueParameter& p)
{
    return p.arraySize > 0 ? uint32_t(std::min(p.arraySize, 0xFFFF)) : 1u;
}

void WriteListTwoSheets(const ValueParameterList& list, const ShaderPropertySheet* first,
                        const ShaderPropertySheet* second, const BuiltinShaderValueBlock* builtins, StreamWriter& w,
                        uint64_t patchBase, ValuePatchLists* patches)
{
    for (size_t i = 0; i < list.values.size(); ++i)
    {
        const ValueParameter& p = list.values[i];
        const int group = GroupOf(list, i);
        const ShaderPropertyValue v =
            group == 0   ? PropertySheetPair::FindFloat(first, second, p.name, builtins)
            : group == 1 ? PropertySheetPair::FindVector(first, second, p.name, builtins)
                         : PropertySheetPair::FindMatrix(first, second, p.name, builtins);
        const uint32_t count = ElementCount(p);
        w.Word(count << 16 | uint32_t(i & 0xFFFF));
        const size_t valueOffset = w.Size();
        const uint32_t copied = v.data != nullptr ? std::min<uint32_t>(count, uint32_t(std::max(v.available, 0))) : 0;
        if (copied != 0)
            w.Bytes(v.data, copied * kElementSize[group]);
        w.Zeros((count - copied) * kElementSize[group]);
        if (patches != nullptr && (v.sourceKind == 1 || v.sourceKind == 2 || v.sourceKind == 4))
        {
            patches->lists[group].push_back(ValuePatch{patchBase + valueOffset, p.name, v.sourceIndex, 0, 0,
                                                       uint16_t(std::min(v.available, 0xFFFF)), uint16_t(count)});
            patches->totals[group] += count;
        }
    }
    w.Word(kListEnd);
}

void WriteListOneSheet(const ValueParameterList& list, const ShaderPropertySheet& sheet, StreamWriter& w)
{
    static const int kSection[3] = {kShaderPropFloat, kShaderPropVector, kShaderPropMatrix};
    for (size_t i = 0; i < list.values.size(); ++i)
    {
        const ValueParameter& p = list.values[i];
        const int group = GroupOf(list, i);
        const int index = sheet.FindProperty(p.name, kSection[group]);
        if (index < 0)
            continue;
        const uint32_t count = std::min<uint32_t>(uint32_t(sheet.GetElementCount(index)),
                                                  uint32_t(std::max(p.arraySize, 1)));
        w.Word(count << 16 | uint32_t(i & 0xFFFF));
        w.Bytes(sheet.GetValuePointer(index), count * kElementSize[group]);
    }
    w.Word(kListEnd);
}
} // namespace

void WriteParameterValuesTwoSheets(const ProgramParameterSet& params, const ShaderPropertySheet* first,
                                   const ShaderPropertySheet* second, const BuiltinShaderValueBlock* builtins,
                                   dynamic_array<uint8_t>& stream, uint64_t patchBase, ValuePatchLists* patches,
                                   bool& usesDeferred)
{
    stream.reserve(stream.size() + params.m_ValueStreamSize);
    StreamWriter w(stream);
    WriteListTwoSheets(params.m_Globals, first, second, builtins, w, patchBase, patches);
    for (const ConstantBufferParameter& cb : params.m_ConstantBuffers)
    {
        if (cb.boundAsBuffer != 0)
            w.Word(kListEnd);
        else
            WriteListTwoSheets(cb.list, first, second, builtins, w, patchBase, patches);
    }
    const size_t countAt = w.Size();
    w.Word(0);
    uint32_t written = 0;
    for (const TextureParameter& t : params.m_Textures)
    {
        const ShaderPropertyValue v = PropertySheetPair::FindTexture(first, second, t.name, builtins);
        GfxTextureParam record;
        MakeTextureBinding(v, t.index, t.samplerIndex, t.dimension, record);
        if (patches != nullptr && (v.sourceKind == 1 || v.sourceKind == 2))
        {
            patches->lists[ValuePatchLists::kTextures].push_back(
                ValuePatch{patchBase + w.Size(), t.name, v.sourceIndex, t.index, t.samplerIndex, 1, 1});
            ++patches->totals[ValuePatchLists::kTextures];
        }
        if (v.sourceKind == ShaderPropertyValue::kDeferred)
            usesDeferred = true;
        w.Bytes(&record, sizeof(record));
        ++written;
    }
    if (written != 0)
        w.Patch(countAt, written);
    for (size_t i = 0; i < params.m_RandomWrites.size(); ++i)
    {
        const RandomWriteParameter& r = params.m_RandomWrites[i];
        const ShaderPropertyValue v = PropertySheetPair::FindBuffer(first, second, r.name);
        uint32_t value = 0;
        if (v.data != nullptr)
            std::memcpy(&value, v.data, 4);
        if (patches != nullptr && (v.sourceKind == 1 || v.sourceKind == 2 || v.sourceKind == 4))
        {
            patches->lists[ValuePatchLists::kBuffers].push_back(
                ValuePatch{patchBase + w.Size() + 4, r.name, v.sourceIndex, 0, 0, 1, 1});
            ++patches->totals[ValuePatchLists::kBuffers];
        }
        w.Word(uint32_t(i));
        w.Word(value);
    }
    w.Word(kRandomWriteEnd);
    w.Word(uint32_t(params.m_Samplers.size()));
    for (uint64_t s : params.m_Samplers)
        w.Bytes(&s, 8);
}

void WriteParameterValuesOneSheet(const ProgramParameterSet& params, const ShaderPropertySheet& sheet,
                                  dynamic_array<uint8_t>& stream)
{
    stream.reserve(stream.size() + params.m_ValueStreamSize);
    StreamWriter w(stream);
    WriteListOneSheet(params.m_Globals, sheet, w);
    for (const ConstantBufferParameter& cb : params.m_ConstantBuffers)
    {
        if (cb.boundAsBuffer == 2)
            w.Word(kListEnd);
        else
            WriteListOneSheet(cb.list, sheet, w);
    }
    const size_t countAt = w.Size();
    w.Word(0);
    uint32_t written = 0;
    for (const TextureParameter& t : params.m_Textures)
    {
        const int index = sheet.FindProperty(t.name, kShaderPropTexture);
        if (index < 0)
            continue;
        ShaderPropertyValue v;
        v.data = sheet.GetValuePointer(index);
        v.sourceKind = ShaderPropertyValue::kFirstSheet;
        GfxTextureParam record;
        MakeTextureBinding(v, t.index, t.samplerIndex, t.dimension, record);
        w.Bytes(&record, sizeof(record));
        ++written;
    }
    w.Patch(countAt, written);
    for (size_t i = 0; i < params.m_RandomWrites.size(); ++i)
    {
        const int index = sheet.FindProperty(params.m_RandomWrites[i].name, kShaderPropBuffer);
        if (index < 0)
            continue;
        uint32_t value;
        std::memcpy(&value, sheet.GetValuePointer(index), 4);
        w.Word(uint32_t(i));
        w.Word(value);
    }
    w.Word(kRandomWriteEnd);
    w.Word(0);
}
