#include "Modules/Audio/Public/AudioMixerConstant.h"

#include <cstring>
#include <new>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Containers/basic_string.h"
#include "Runtime/Utilities/CRC32.h"
#include "Runtime/Utilities/StringUtility.h"

namespace audio::memory
{
void* HeapAllocator::Allocate(size_t size, size_t alignment)
{
    return BRUME_MALLOC_ALIGNED(m_Label, size, alignment);
}

void HeapAllocator::Deallocate(void* pointer)
{
    if (pointer != nullptr)
        BRUME_FREE(m_Label, pointer);
}
} // namespace audio::memory

AudioMixerConstant* CreateAudioMixerConstant(RuntimeBaseAllocator& allocator)
{
    void* memory = allocator.Allocate(sizeof(AudioMixerConstant), 8);
    return memory != nullptr ? new (memory) AudioMixerConstant() : nullptr;
}

void DestroyAudioMixerConstant(AudioMixerConstant* constant, RuntimeBaseAllocator& allocator)
{
    if (constant == nullptr)
        return;
    for (uint32_t i = 0; i < constant->effectCount && !constant->effects.IsNull(); ++i)
        allocator.Deallocate(constant->effects[i].parameterIndices.Get());
    for (uint32_t i = 0; i < constant->snapshotCount && !constant->snapshots.IsNull(); ++i)
    {
        SnapshotConstant& snapshot = constant->snapshots[i];
        allocator.Deallocate(snapshot.values.Get());
        allocator.Deallocate(snapshot.transitionTypes.Get());
        allocator.Deallocate(snapshot.transitionIndices.Get());
    }
    void* arrays[] = {constant->groups.Get(),          constant->groupGUIDs.Get(),        constant->effects.Get(),
                      constant->effectGUIDs.Get(),     constant->snapshots.Get(),         constant->snapshotGUIDs.Get(),
                      constant->groupNameBuffer.Get(), constant->snapshotNameBuffer.Get(), constant->pluginEffectNameBuffer.Get(),
                      constant->exposedParameterNames.Get(), constant->exposedParameterIndices.Get()};
    for (void* array : arrays)
        allocator.Deallocate(array);
    constant->~AudioMixerConstant();
    allocator.Deallocate(constant);
}

namespace
{
bool Refuse(core::string* reason, const core::string& text)
{
    if (reason != nullptr)
        *reason = text;
    return false;
}

bool InRange(uint32_t index, uint32_t count)
{
    return index < count;
}

bool InRangeOrNone(uint32_t index, uint32_t count)
{
    return index == kAudioMixerNoIndex || index < count;
}
} // namespace

bool CheckAudioMixerConstant(const AudioMixerConstant& c, core::string* reason)
{
    // Paired arrays share one count: each must have storage for it.
    if (c.groupCount != 0 && (c.groups.IsNull() || c.groupGUIDs.IsNull()))
        return Refuse(reason, "group records or GUIDs missing");
    if (c.effectCount != 0 && (c.effects.IsNull() || c.effectGUIDs.IsNull()))
        return Refuse(reason, "effect records or GUIDs missing");
    if (c.snapshotCount != 0 && (c.snapshots.IsNull() || c.snapshotGUIDs.IsNull()))
        return Refuse(reason, "snapshot records or GUIDs missing");
    if (c.exposedParameterCount != 0 && (c.exposedParameterNames.IsNull() || c.exposedParameterIndices.IsNull()))
        return Refuse(reason, "exposed parameter names or indices missing");

    const uint32_t parameters = GetAudioMixerParameterCount(c);
    for (uint32_t s = 0; s < c.snapshotCount; ++s)
    {
        const SnapshotConstant& snapshot = c.snapshots[s];
        if (snapshot.valueCount != parameters || (parameters != 0 && snapshot.values.IsNull()))
            return Refuse(reason, FormatString("snapshot %u holds %u values, snapshot 0 %u", s, snapshot.valueCount, parameters));
        if (snapshot.transitionCount != 0 && (snapshot.transitionTypes.IsNull() || snapshot.transitionIndices.IsNull()))
            return Refuse(reason, FormatString("snapshot %u transition arrays missing", s));
        for (uint32_t t = 0; t < snapshot.transitionCount; ++t)
            if (!InRange(snapshot.transitionIndices[t], parameters))
                return Refuse(reason, FormatString("snapshot %u transition %u names parameter %u", s, t, snapshot.transitionIndices[t]));
    }

    if (c.groupCount != 0 && c.groups[0].parentConstantIndex >= 0)
        return Refuse(reason, "group 0 has a parent");
    for (uint32_t g = 0; g < c.groupCount; ++g)
    {
        const GroupConstant& group = c.groups[g];
        if (g != 0 && (group.parentConstantIndex < 0 || uint32_t(group.parentConstantIndex) >= c.groupCount))
            return Refuse(reason, FormatString("group %u has parent %d", g, group.parentConstantIndex));
        if (!InRange(group.volumeIndex, parameters) || !InRange(group.pitchIndex, parameters))
            return Refuse(reason, FormatString("group %u names a parameter beyond %u", g, parameters));
        // Every chain of parents reaches the master within groupCount steps.
        uint32_t at = g, steps = 0;
        while (at != 0 && steps++ <= c.groupCount)
            at = uint32_t(c.groups[at].parentConstantIndex);
        if (at != 0)
            return Refuse(reason, FormatString("group %u is in a loop of parents", g));
    }

    for (uint32_t e = 0; e < c.effectCount; ++e)
    {
        const EffectConstant& effect = c.effects[e];
        if (!InRange(effect.groupConstantIndex, c.groupCount))
            return Refuse(reason, FormatString("effect %u is in group %u", e, effect.groupConstantIndex));
        if (!InRangeOrNone(effect.sendTargetEffectIndex, c.effectCount) || !InRangeOrNone(effect.prevEffectIndex, c.effectCount) ||
            !InRangeOrNone(effect.wetMixLevelIndex, parameters))
            return Refuse(reason, FormatString("effect %u names an effect or parameter out of range", e));
        if (effect.parameterIndexCount != 0 && effect.parameterIndices.IsNull())
            return Refuse(reason, FormatString("effect %u parameter indices missing", e));
        for (uint32_t j = 0; j < effect.parameterIndexCount; ++j)
            if (!InRange(effect.parameterIndices[j], parameters))
                return Refuse(reason, FormatString("effect %u parameter %u names %u", e, j, effect.parameterIndices[j]));
    }

    for (uint32_t k = 0; k < c.exposedParameterCount; ++k)
        if (!InRange(c.exposedParameterIndices[k], parameters))
            return Refuse(reason, FormatString("exposed parameter %u names %u", k, c.exposedParameterIndices[k]));
    return true;
}

uint32_t GetAudioMixerParameterCount(const AudioMixerConstant& constant)
{
    return constant.snapshotCount != 0 && !constant.snapshots.IsNull() ? constant.snapshots[0].valueCount : 0;
}

uint32_t GetSnapshotIndexByName(const AudioMixerConstant& constant, const char* name)
{
    const uint32_t hash = ComputeCRC32(name, std::strlen(name));
    for (uint32_t i = 0; i < constant.snapshotCount; ++i)
        if (constant.snapshots[i].nameHash == hash)
            return i;
    return kAudioMixerNoIndex;
}

uint32_t GetExposedParameterIndexByName(const AudioMixerConstant& constant, const char* name)
{
    const uint32_t hash = ComputeCRC32(name, std::strlen(name));
    for (uint32_t i = 0; i < constant.exposedParameterCount; ++i)
        if (constant.exposedParameterNames[i] == hash)
            return i;
    return kAudioMixerNoIndex;
}

uint32_t FindGroupIndexByGUID(const AudioMixerConstant& constant, const GUID& guid)
{
    for (uint32_t i = 0; i < constant.groupCount && !constant.groupGUIDs.IsNull(); ++i)
        if (constant.groupGUIDs[i] == guid)
            return i;
    return kAudioMixerNoIndex;
}

const char* GetNameFromBuffer(const char* buffer, uint32_t size, uint32_t index)
{
    uint32_t at = 0;
    for (uint32_t n = 0; n < index && at < size; ++n)
    {
        const void* end = std::memchr(buffer + at, 0, size - at);
        if (end == nullptr)
            return "";
        at = uint32_t(static_cast<const char*>(end) - buffer) + 1;
    }
    // A name must end inside the buffer.
    if (buffer == nullptr || at >= size || std::memchr(buffer + at, 0, size - at) == nullptr)
        return "";
    return buffer + at;
}

const char* GetPluginEffectName(const AudioMixerConstant& constant, int32_t type)
{
    if (type < 1000)
        return nullptr;
    const char* name =
        GetNameFromBuffer(constant.pluginEffectNameBuffer.Get(), constant.pluginEffectNameBufferSize, uint32_t(type - 1000));
    return *name != 0 ? name : nullptr;
}

bool IsMixerSideChainTarget(int32_t type)
{
    return type == -5 || type == -4;
}

// ---------------------------------------------------------------- plain arrays
#include "Modules/Audio/Public/AudioMixerConstantTransfer.h"

namespace
{
template<class T>
T* AllocateArray(RuntimeBaseAllocator& allocator, size_t count, size_t alignment)
{
    if (count == 0)
        return nullptr;
    T* items = static_cast<T*>(allocator.Allocate(sizeof(T) * count, alignment));
    for (size_t i = 0; i < count; ++i)
        new (items + i) T();
    return items;
}

template<class T>
void CopyOut(const T* items, uint32_t count, dynamic_array<T>& out)
{
    out.clear();
    if (items != nullptr)
        out.assign(items, items + count);
}

template<class T>
void CopyIn(const dynamic_array<T>& in, RuntimeBaseAllocator& allocator, size_t alignment, OffsetPtr<T>& out)
{
    T* items = AllocateArray<T>(allocator, in.size(), alignment);
    if (items != nullptr)
        std::memcpy(static_cast<void*>(items), in.data(), sizeof(T) * in.size());
    out.Set(items);
}
} // namespace

void AudioMixerConstantData::From(const AudioMixerConstant& c)
{
    groups.resize_initialized(c.groupCount);
    for (uint32_t i = 0; i < c.groupCount && !c.groups.IsNull(); ++i)
    {
        const GroupConstant& g = c.groups[i];
        groups[i] = {g.parentConstantIndex, g.volumeIndex, g.pitchIndex, g.mute, g.solo, g.bypassEffects};
    }
    CopyOut(c.groupGUIDs.Get(), c.groupCount, groupGUIDs);
    effects.resize_initialized(c.effectCount);
    for (uint32_t i = 0; i < c.effectCount && !c.effects.IsNull(); ++i)
    {
        const EffectConstant& e = c.effects[i];
        EffectConstantData& d = effects[i];
        d.type = e.type;
        d.groupConstantIndex = e.groupConstantIndex;
        d.sendTargetEffectIndex = e.sendTargetEffectIndex;
        d.wetMixLevelIndex = e.wetMixLevelIndex;
        d.prevEffectIndex = e.prevEffectIndex;
        d.bypass = e.bypass;
        CopyOut(e.parameterIndices.Get(), e.parameterIndexCount, d.parameterIndices);
    }
    CopyOut(c.effectGUIDs.Get(), c.effectCount, effectGUIDs);
    numSideChainBuffers = c.numSideChainBuffers;
    snapshots.resize_initialized(c.snapshotCount);
    for (uint32_t i = 0; i < c.snapshotCount && !c.snapshots.IsNull(); ++i)
    {
        const SnapshotConstant& s = c.snapshots[i];
        SnapshotConstantData& d = snapshots[i];
        d.nameHash = s.nameHash;
        CopyOut(s.values.Get(), s.valueCount, d.values);
        CopyOut(s.transitionTypes.Get(), s.transitionCount, d.transitionTypes);
        CopyOut(s.transitionIndices.Get(), s.transitionCount, d.transitionIndices);
    }
    CopyOut(c.snapshotGUIDs.Get(), c.snapshotCount, snapshotGUIDs);
    CopyOut(c.groupNameBuffer.Get(), c.groupNameBufferSize, groupNameBuffer);
    CopyOut(c.snapshotNameBuffer.Get(), c.snapshotNameBufferSize, snapshotNameBuffer);
    CopyOut(c.pluginEffectNameBuffer.Get(), c.pluginEffectNameBufferSize, pluginEffectNameBuffer);
    CopyOut(c.exposedParameterNames.Get(), c.exposedParameterCount, exposedParameterNames);
    CopyOut(c.exposedParameterIndices.Get(), c.exposedParameterCount, exposedParameterIndices);
}

AudioMixerConstant* AudioMixerConstantData::Build(RuntimeBaseAllocator& allocator, core::string* reason) const
{
    // Arrays that share one count must agree, or the shorter would be read
    // past its end.
    const char* mismatch = nullptr;
    if (groups.size() != groupGUIDs.size())
        mismatch = "groups and groupGUIDs";
    else if (effects.size() != effectGUIDs.size())
        mismatch = "effects and effectGUIDs";
    else if (snapshots.size() != snapshotGUIDs.size())
        mismatch = "snapshots and snapshotGUIDs";
    else if (exposedParameterNames.size() != exposedParameterIndices.size())
        mismatch = "exposedParameterNames and exposedParameterIndices";
    for (size_t i = 0; mismatch == nullptr && i < snapshots.size(); ++i)
        if (snapshots[i].transitionTypes.size() != snapshots[i].transitionIndices.size())
            mismatch = "transitionTypes and transitionIndices";
    if (mismatch != nullptr)
    {
        if (reason != nullptr)
            *reason = FormatString("%s differ in length", mismatch);
        return nullptr;
    }

    AudioMixerConstant* c = CreateAudioMixerConstant(allocator);
    c->groupCount = uint32_t(groups.size());
    GroupConstant* g = AllocateArray<GroupConstant>(allocator, groups.size(), 4);
    for (size_t i = 0; i < groups.size(); ++i)
        g[i] = {groups[i].parentConstantIndex, groups[i].volumeIndex, groups[i].pitchIndex, groups[i].mute, groups[i].solo,
                groups[i].bypassEffects};
    c->groups.Set(g);
    CopyIn(groupGUIDs, allocator, 4, c->groupGUIDs);
    c->effectCount = uint32_t(effects.size());
    EffectConstant* e = AllocateArray<EffectConstant>(allocator, effects.size(), 8);
    c->effects.Set(e);
    for (size_t i = 0; i < effects.size(); ++i)
    {
        const EffectConstantData& d = effects[i];
        e[i].type = d.type;
        e[i].groupConstantIndex = d.groupConstantIndex;
        e[i].sendTargetEffectIndex = d.sendTargetEffectIndex;
        e[i].wetMixLevelIndex = d.wetMixLevelIndex;
        e[i].prevEffectIndex = d.prevEffectIndex;
        e[i].bypass = d.bypass;
        e[i].parameterIndexCount = uint32_t(d.parameterIndices.size());
        CopyIn(d.parameterIndices, allocator, 4, e[i].parameterIndices);
    }
    CopyIn(effectGUIDs, allocator, 4, c->effectGUIDs);
    c->numSideChainBuffers = numSideChainBuffers;
    c->snapshotCount = uint32_t(snapshots.size());
    SnapshotConstant* s = AllocateArray<SnapshotConstant>(allocator, snapshots.size(), 8);
    c->snapshots.Set(s);
    for (size_t i = 0; i < snapshots.size(); ++i)
    {
        const SnapshotConstantData& d = snapshots[i];
        s[i].nameHash = d.nameHash;
        s[i].valueCount = uint32_t(d.values.size());
        CopyIn(d.values, allocator, 4, s[i].values);
        s[i].transitionCount = uint32_t(d.transitionTypes.size());
        CopyIn(d.transitionTypes, allocator, 4, s[i].transitionTypes);
        CopyIn(d.transitionIndices, allocator, 4, s[i].transitionIndices);
    }
    CopyIn(snapshotGUIDs, allocator, 4, c->snapshotGUIDs);
    c->groupNameBufferSize = uint32_t(groupNameBuffer.size());
    CopyIn(groupNameBuffer, allocator, 1, c->groupNameBuffer);
    c->snapshotNameBufferSize = uint32_t(snapshotNameBuffer.size());
    CopyIn(snapshotNameBuffer, allocator, 1, c->snapshotNameBuffer);
    c->pluginEffectNameBufferSize = uint32_t(pluginEffectNameBuffer.size());
    CopyIn(pluginEffectNameBuffer, allocator, 1, c->pluginEffectNameBuffer);
    c->exposedParameterCount = uint32_t(exposedParameterNames.size());
    CopyIn(exposedParameterNames, allocator, 4, c->exposedParameterNames);
    CopyIn(exposedParameterIndices, allocator, 4, c->exposedParameterIndices);
    if (!CheckAudioMixerConstant(*c, reason))
    {
        DestroyAudioMixerConstant(c, allocator);
        return nullptr;
    }
    return c;
}
