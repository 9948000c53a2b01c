#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
const int kSectionOfKind[ValuePatchLists::kKindCount] = {kShaderPropFloat, kShaderPropVector, kShaderPropMatrix,
                                                         kShaderPropTexture, kShaderPropBuffer};

bool IsBuiltinSelector(int32_t name)
{
    return name != -1 && (uint32_t(name) & kBuiltinTagMask) != 0;
}

// The property of `patch` in the call's sheet: the recorded index when it
// still names the same property there, else a lookup by name.
int FindSource(const ShaderPropertySheet* sheet, const ValuePatch& patch, int section)
{
    if (sheet == nullptr)
        return -1;
    const int index = patch.sourceIndex;
    if (index >= sheet->GetSectionStart(section) && index < sheet->GetSectionEnd(section) &&
        size_t(index) < sheet->m_Names.size() && sheet->m_Names[size_t(index)] == patch.name)
        return index;
    return sheet->FindProperty(patch.name, section);
}

void FillDefaults(int kind, uint8_t* destination, uint32_t from, uint32_t slots)
{
    const uint32_t unit = ThreadedDisplayList::kUnitSize[kind];
    if (kind != ValuePatchLists::kMatrices)
    {
        std::memset(destination + size_t(from) * unit, 0, size_t(slots - from) * unit);
        return;
    }
    Matrix4x4f identity;
    identity.SetIdentity();
    for (uint32_t i = from; i < slots; ++i)
        std::memcpy(destination + size_t(i) * unit, identity.m_Data, unit);
}
} // namespace

constexpr uint32_t ThreadedDisplayList::kUnitSize[ValuePatchLists::kKindCount];

ThreadedDisplayList::ThreadedDisplayList(GfxDeviceClient& client, const void* bytes, size_t size,
                                         const ValuePatchLists& patches)
    : m_Client(client), m_Bytes(kMemGfxDevice)
{
    m_Bytes.resize_uninitialized(size);
    if (size != 0)
        std::memcpy(m_Bytes.data(), bytes, size);
    // Entries that would write outside the bytes are dropped.
    for (int kind = 0; kind < ValuePatchLists::kKindCount; ++kind)
    {
        for (const ValuePatch& patch : patches.lists[kind])
        {
            const uint64_t slots = kind < ValuePatchLists::kTextures ? patch.elementCount : 1;
            if (patch.streamOffset > size || slots * kUnitSize[kind] > size - patch.streamOffset)
            {
                BRUME_ASSERT(false);
                continue;
            }
            m_Patches.lists[kind].push_back(patch);
            m_Patches.totals[kind] += uint32_t(slots);
            if (kind == ValuePatchLists::kTextures)
            {
                GfxTextureParam binding;
                std::memcpy(&binding, m_Bytes.data() + patch.streamOffset, sizeof(binding));
                m_TextureDimensions.push_back(binding.dimension);
            }
        }
    }
}

ThreadedDisplayList::~ThreadedDisplayList()
{
    for (ThreadedDisplayList* held : m_HeldLists)
        held->Release();
}

void ThreadedDisplayList::Release()
{
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    this->~ThreadedDisplayList();
    BRUME_FREE(kMemGfxDevice, this);
}

uint64_t ThreadedDisplayList::BlockSize(int kind) const
{
    return uint64_t(m_Patches.totals[kind]) * kUnitSize[kind];
}

void ThreadedDisplayList::ResolvePatchValues(int kind, const ValuePatch& patch, int32_t textureDimension,
                                             uint8_t* destination, const ShaderPropertySheet* properties,
                                             const BuiltinShaderValueBlock& builtins)
{
    const uint32_t unit = kUnitSize[kind];
    if (kind == ValuePatchLists::kTextures)
    {
        ShaderPropertyValue value;
        if (IsBuiltinSelector(patch.name))
            value = PropertySheetPair::FindTexture(nullptr, nullptr, patch.name, &builtins);
        else if (patch.sourceIndex >= 0)
        {
            const int index = FindSource(properties, patch, kShaderPropTexture);
            if (index >= 0)
            {
                value.data = properties->GetValuePointer(index);
                value.sourceKind = ShaderPropertyValue::kFirstSheet;
            }
        }
        GfxTextureParam binding;
        if (value.data != nullptr || IsBuiltinSelector(patch.name))
            MakeTextureBinding(value, patch.word0, patch.word1, textureDimension, binding);
        else
        {
            binding.bindIndex = 0;
            binding.samplerIndex = 0;
            binding.dimension = textureDimension;
        }
        std::memcpy(destination, &binding, sizeof(binding));
        return;
    }
    if (kind == ValuePatchLists::kBuffers)
    {
        int32_t value = 0;
        const int index = FindSource(properties, patch, kShaderPropBuffer);
        if (index >= 0 && properties->GetElementCount(index) > 0)
            std::memcpy(&value, properties->GetValuePointer(index), 4);
        std::memcpy(destination, &value, 4);
        return;
    }

    const uint32_t slots = patch.elementCount;
    uint32_t copied = 0;
    if (IsBuiltinSelector(patch.name))
    {
        // Built-ins are read when the list is called, not when it was recorded.
        const uint32_t tag = uint32_t(patch.name) & kBuiltinTagMask;
        const uint32_t index = uint32_t(patch.name) & ~kBuiltinTagMask;
        const uint8_t* source = nullptr;
        uint64_t bytes = 0;
        if (tag == kBuiltinVectorTag && index < uint32_t(kBuiltinVectorCount))
        {
            source = reinterpret_cast<const uint8_t*>(&builtins.vectors[index]);
            bytes = uint64_t(kBuiltinVectorCount - index) * sizeof(Vector4f);
        }
        else if (tag == kBuiltinMatrixTag && index < uint32_t(kBuiltinMatrixCount))
        {
            source = reinterpret_cast<const uint8_t*>(&builtins.matrices[index]);
            bytes = uint64_t(kBuiltinMatrixCount - index) * sizeof(Matrix4x4f);
        }
        if (source != nullptr)
        {
            copied = uint32_t(std::min<uint64_t>(slots, bytes / unit));
            std::memcpy(destination, source, size_t(copied) * unit);
        }
    }
    else
    {
        const int index = FindSource(properties, patch, kSectionOfKind[kind]);
        if (index >= 0)
        {
            copied = std::min<uint32_t>(slots, uint32_t(properties->GetElementCount(index)));
            if (copied != 0)
                std::memcpy(destination, properties->GetValuePointer(index), size_t(copied) * unit);
        }
    }
    if (copied < slots)
        FillDefaults(kind, destination, copied, slots);
}

void ThreadedDisplayList::WritePatchValues(int kind, const ShaderPropertySheet* properties, uint8_t* destination)
{
    const BuiltinShaderValueBlock& builtins = m_Client.GetBuiltinParamValues();
    const dynamic_array<ValuePatch>& list = m_Patches.lists[kind];
    for (size_t i = 0; i < list.size(); ++i)
    {
        const int32_t dimension = kind == ValuePatchLists::kTextures ? m_TextureDimensions[i] : 0;
        uint8_t* target = destination != nullptr ? destination : m_Bytes.data() + list[i].streamOffset;
        ResolvePatchValues(kind, list[i], dimension, target, properties, builtins);
        if (destination != nullptr)
            destination += size_t(kind < ValuePatchLists::kTextures ? list[i].elementCount : 1) * kUnitSize[kind];
    }
}

void ThreadedDisplayList::Call(const ShaderPropertySheet* properties)
{
    // Each play of this list releases one reference of every list it calls.
    for (ThreadedDisplayList* held : m_HeldLists)
        held->AddRef();
    if (m_Client.IsWritingCommands())
    {
        // Into the live queue the reference is the pending call's; into a
        // list being recorded it is held by that list for its lifetime.
        AddRef();
        if (m_Client.IsRecordingDisplayList())
            m_Client.HoldDisplayList(this);
        GfxCommandWriter& writer = m_Client.GetWriter();
        writer.WriteCommand(kGfxCmd_CallDisplayList);
        writer.WritePointer(this);
        dynamic_array<uint8_t> values(kMemTempAlloc);
        for (int kind = 0; kind < ValuePatchLists::kKindCount; ++kind)
        {
            if (m_Patches.lists[kind].empty())
                continue;
            values.resize_uninitialized(size_t(BlockSize(kind)));
            WritePatchValues(kind, properties, values.data());
            writer.WriteDataBlock(values.data(), values.size());
        }
        writer.Publish();
    }
    else
    {
        for (int kind = 0; kind < ValuePatchLists::kKindCount; ++kind)
            WritePatchValues(kind, properties, nullptr);
        m_Client.GetWorker()->PlayRecordedStream(*this);
    }
    if (m_UsesGpuPrograms)
        m_Client.ApplyStageFlags(m_StageFlags);
}

void ThreadedDisplayList::ApplyPatchValues(GfxCommandReader& reader)
{
    for (int kind = 0; kind < ValuePatchLists::kKindCount; ++kind)
    {
        const dynamic_array<ValuePatch>& list = m_Patches.lists[kind];
        if (list.empty())
            continue;
        const uint8_t* values = static_cast<const uint8_t*>(reader.ReadDataBlock(BlockSize(kind)));
        for (const ValuePatch& patch : list)
        {
            const size_t bytes =
                size_t(kind < ValuePatchLists::kTextures ? patch.elementCount : 1) * kUnitSize[kind];
            std::memcpy(m_Bytes.data() + patch.streamOffset, values, bytes);
            values += bytes;
        }
    }
}
