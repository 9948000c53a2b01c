#pragma once
// The serialized form of the mixer constant ("m_MixerConstant" of type
// "AudioMixerConstant"): every pass goes through plain arrays, from which a
// read builds a new constant through the mixer's allocator. A read whose
// paired arrays differ in length, or whose constant fails the check, keeps
// no constant (the mixer then cannot initialise) and says why.
#include "Modules/Audio/Public/AudioMixerConstant.h"
#include "Runtime/Containers/basic_string.h"
#include "Runtime/Containers/dynamic_array.h"
#include "serialize/MathSerializeTraits.h"
#include "serialize/TransferUtility.h"

struct GroupConstantData
{
    int32_t parentConstantIndex = -1;
    uint32_t volumeIndex = 0;
    uint32_t pitchIndex = 0;
    bool mute = false;
    bool solo = false;
    bool bypassEffects = false;
    DECLARE_SERIALIZE(GroupConstant)
};

struct EffectConstantData
{
    int32_t type = -1;
    uint32_t groupConstantIndex = kAudioMixerNoIndex;
    uint32_t sendTargetEffectIndex = kAudioMixerNoIndex;
    uint32_t wetMixLevelIndex = kAudioMixerNoIndex;
    uint32_t prevEffectIndex = kAudioMixerNoIndex;
    bool bypass = false;
    dynamic_array<uint32_t> parameterIndices;
    DECLARE_SERIALIZE(EffectConstant)
};

struct SnapshotConstantData
{
    uint32_t nameHash = 0;
    dynamic_array<float> values;
    dynamic_array<uint32_t> transitionTypes;
    dynamic_array<uint32_t> transitionIndices;
    DECLARE_SERIALIZE(SnapshotConstant)
};

// The constant as plain arrays.
struct AudioMixerConstantData
{
    dynamic_array<GroupConstantData> groups;
    dynamic_array<GUID> groupGUIDs;
    dynamic_array<EffectConstantData> effects;
    dynamic_array<GUID> effectGUIDs;
    uint32_t numSideChainBuffers = 0;
    dynamic_array<SnapshotConstantData> snapshots;
    dynamic_array<GUID> snapshotGUIDs;
    dynamic_array<char> groupNameBuffer;
    dynamic_array<char> snapshotNameBuffer;
    dynamic_array<char> pluginEffectNameBuffer;
    dynamic_array<uint32_t> exposedParameterNames;
    dynamic_array<uint32_t> exposedParameterIndices;
    DECLARE_SERIALIZE(AudioMixerConstant)

    void From(const AudioMixerConstant& constant);
    // Null (with the reason) when paired arrays differ or the check fails.
    AudioMixerConstant* Build(RuntimeBaseAllocator& allocator, core::string* reason) const;
};

// The field as the mixer transfers it.
struct AudioMixerConstantField
{
    // Null in the probes the tolerant reader makes to describe the field.
    AudioMixerConstant** constant = nullptr;
    RuntimeBaseAllocator* allocator = nullptr;
    bool refused = false;
    core::string reason;
    static const char* GetTypeString() { return "AudioMixerConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

template<class TransferFunction>
void GroupConstantData::Transfer(TransferFunction& transfer)
{
    TRANSFER(parentConstantIndex);
    TRANSFER(volumeIndex);
    TRANSFER(pitchIndex);
    TRANSFER(mute);
    TRANSFER(solo);
    TRANSFER(bypassEffects);
    transfer.Align();
}

template<class TransferFunction>
void EffectConstantData::Transfer(TransferFunction& transfer)
{
    TRANSFER(type);
    TRANSFER(groupConstantIndex);
    TRANSFER(sendTargetEffectIndex);
    TRANSFER(wetMixLevelIndex);
    TRANSFER(prevEffectIndex);
    TRANSFER(bypass);
    transfer.Align();
    TRANSFER(parameterIndices);
}

template<class TransferFunction>
void SnapshotConstantData::Transfer(TransferFunction& transfer)
{
    TRANSFER(nameHash);
    TRANSFER(values);
    TRANSFER(transitionTypes);
    TRANSFER(transitionIndices);
}

template<class TransferFunction>
void AudioMixerConstantData::Transfer(TransferFunction& transfer)
{
    TRANSFER(groups);
    TRANSFER(groupGUIDs);
    TRANSFER(effects);
    TRANSFER(effectGUIDs);
    TRANSFER(numSideChainBuffers);
    TRANSFER(snapshots);
    TRANSFER(snapshotGUIDs);
    TRANSFER(groupNameBuffer);
    TRANSFER(snapshotNameBuffer);
    TRANSFER(pluginEffectNameBuffer);
    TRANSFER(exposedParameterNames);
    TRANSFER(exposedParameterIndices);
}

template<class TransferFunction>
void AudioMixerConstantField::Transfer(TransferFunction& transfer)
{
    AudioMixerConstantData data;
    // Fields missing from stored data keep what the constant held.
    if (constant != nullptr && *constant != nullptr)
        data.From(**constant);
    data.Transfer(transfer);
    if constexpr (TransferFunction::IsReading())
    {
        if (constant == nullptr || allocator == nullptr)
            return;
        AudioMixerConstant* built = data.Build(*allocator, &reason);
        DestroyAudioMixerConstant(*constant, *allocator);
        *constant = built;
        refused = built == nullptr;
    }
}
