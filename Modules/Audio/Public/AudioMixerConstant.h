#pragma once
// The compiled description of an audio mixer's graph, read from the mixer
// asset: groups (tree by parent index), effects in insertion order,
// snapshots (one value per parameter), exposed parameters and the name
// buffers. Arrays are counts with self-relative pointers, all allocated
// through the owning mixer's allocator. A constant read from a file is
// checked before use (CheckAudioMixerConstant): nothing else checks it.
#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Animation/OffsetPtr.h"
#include "Runtime/Containers/ContainersFwd.h"
#include "Runtime/Utilities/GUID.h"

constexpr uint32_t kAudioMixerNoIndex = 0xFFFFFFFFu;

struct GroupConstant
{
    int32_t parentConstantIndex = -1;
    uint32_t volumeIndex = 0;
    uint32_t pitchIndex = 0;
    bool mute = false;
    bool solo = false;
    bool bypassEffects = false;
};

struct EffectConstant
{
    int32_t type = -1;
    uint32_t groupConstantIndex = kAudioMixerNoIndex;
    uint32_t sendTargetEffectIndex = kAudioMixerNoIndex;
    uint32_t wetMixLevelIndex = kAudioMixerNoIndex;
    uint32_t prevEffectIndex = kAudioMixerNoIndex;
    bool bypass = false;
    uint32_t parameterIndexCount = 0;
    OffsetPtr<uint32_t> parameterIndices;
};

struct SnapshotConstant
{
    uint32_t nameHash = 0;
    uint32_t valueCount = 0;
    OffsetPtr<float> values;
    uint32_t defaultTransitionType = 0; // no pass sets it
    uint32_t transitionCount = 0;
    OffsetPtr<uint32_t> transitionTypes;
    OffsetPtr<uint32_t> transitionIndices;
};

struct AudioMixerConstant
{
    uint32_t groupCount = 0;
    OffsetPtr<GroupConstant> groups;
    OffsetPtr<GUID> groupGUIDs;
    uint32_t effectCount = 0;
    OffsetPtr<EffectConstant> effects;
    OffsetPtr<GUID> effectGUIDs;
    uint32_t numSideChainBuffers = 0;
    uint32_t snapshotCount = 0;
    OffsetPtr<SnapshotConstant> snapshots;
    OffsetPtr<GUID> snapshotGUIDs;
    uint32_t groupNameBufferSize = 0;
    OffsetPtr<char> groupNameBuffer;
    uint32_t snapshotNameBufferSize = 0;
    OffsetPtr<char> snapshotNameBuffer;
    uint32_t pluginEffectNameBufferSize = 0;
    OffsetPtr<char> pluginEffectNameBuffer;
    uint32_t exposedParameterCount = 0;
    OffsetPtr<uint32_t> exposedParameterNames;
    OffsetPtr<uint32_t> exposedParameterIndices;
};

namespace audio::memory
{
// Takes memory from the memory manager under one label.
class HeapAllocator : public RuntimeBaseAllocator
{
public:
    explicit HeapAllocator(MemLabelId label) : m_Label(label) {}
    void* Allocate(size_t size, size_t alignment) override;
    void Deallocate(void* pointer) override;

private:
    MemLabelId m_Label;
};
} // namespace audio::memory

// An empty record (all counts 0, all pointers null).
AudioMixerConstant* CreateAudioMixerConstant(RuntimeBaseAllocator& allocator);
// Frees every array (null ones skipped) and the record.
void DestroyAudioMixerConstant(AudioMixerConstant* constant, RuntimeBaseAllocator& allocator);

// Refuses (false, with the reason) a constant whose indices, parent links,
// paired arrays or value counts do not hold together: group 0 the only
// root and every parent chain ending there, every index in range, every
// snapshot as many values as snapshot 0. An empty constant passes (the
// runtime refuses to build one); side-chain targets beyond the buffers are
// the runtime's to skip; names past a buffer's end read as "".
bool CheckAudioMixerConstant(const AudioMixerConstant& constant, core::string* reason);

// Lookups; kAudioMixerNoIndex when nothing matches.
uint32_t GetSnapshotIndexByName(const AudioMixerConstant& constant, const char* name);
uint32_t GetExposedParameterIndexByName(const AudioMixerConstant& constant, const char* name);
uint32_t FindGroupIndexByGUID(const AudioMixerConstant& constant, const GUID& guid);
// The (type - 1000)-th name of the plug-in buffer; null when the buffer
// holds fewer names or the type is below 1000.
const char* GetPluginEffectName(const AudioMixerConstant& constant, int32_t type);
// The index-th NUL-terminated name of a buffer, "" past its end.
const char* GetNameFromBuffer(const char* buffer, uint32_t size, uint32_t index);
// The number of parameters (snapshot 0's values).
uint32_t GetAudioMixerParameterCount(const AudioMixerConstant& constant);
// Effects that take a side-chain input from the mixer's own units.
bool IsMixerSideChainTarget(int32_t type);
