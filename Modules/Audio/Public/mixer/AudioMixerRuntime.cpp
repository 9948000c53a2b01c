#include "Modules/Audio/Public/mixer/AudioMixerRuntime.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "Modules/Audio/Public/AudioMixerConstant.h"
#include "Runtime/Logging/LogAssert.h"
#include "platform/audiokit/AudioKit.h"

namespace
{
const char kRuntimePath[] = "Modules/Audio/Public/mixer/audiomixerruntime";
const float kNotSet = -std::numeric_limits<float>::infinity();

audiokit::Result MixerCheck(audiokit::Result result, int line, bool parameter)
{
    // A parameter refused as not a normal float is expected from curves.
    if (result != audiokit::kOK && !(parameter && result == audiokit::kErrInvalidFloat))
        ConsolePrintf("FMOD error in %s line %d: code=%s (%d)\n", kRuntimePath, line, audiokit::ErrorString(result), int(result));
    return result;
}
#define MIXER_CHECK(call) MixerCheck((call), __LINE__, false)
#define MIXER_CHECK_PARAMETER(call) MixerCheck((call), __LINE__, true)

template<class T>
T* NewArray(RuntimeBaseAllocator& allocator, size_t count)
{
    if (count == 0)
        return nullptr;
    T* items = static_cast<T*>(allocator.Allocate(sizeof(T) * count, alignof(T)));
    for (size_t i = 0; i < count; ++i)
        new (items + i) T();
    return items;
}

template<class T>
void DeleteArray(RuntimeBaseAllocator& allocator, T* items, size_t count)
{
    if (items == nullptr)
        return;
    for (size_t i = 0; i < count; ++i)
        items[i].~T();
    allocator.Deallocate(items);
}

audiokit::DSP* MakeUnit(audiokit::System* system, void (*fill)(AudioEffectDefinition&), void* data, float* sideChain)
{
    AudioEffectDefinition definition;
    fill(definition);
    EffectDefinitionHolder holder(definition);
    return holder.CreateDSP(system, data, sideChain, nullptr);
}

void AddUnit(audiokit::ChannelGroup* group, audiokit::DSP* dsp, bool bypass)
{
    if (bypass)
        MIXER_CHECK(dsp->setBypass(true));
    if (group != nullptr)
        MIXER_CHECK(group->addDSP(dsp, nullptr));
}

// Plug-in effects carry the side-chain flag in their definition.
bool IsSideChainTarget(const AudioMixerConstant& constant, const EffectConstant& effect)
{
    if (IsMixerSideChainTarget(effect.type))
        return true;
    if (effect.type < 1000)
        return false;
    const char* name = GetPluginEffectName(constant, effect.type);
    EffectDefinitionHolder* holder = name != nullptr ? FindMixerPluginDefinition(name) : nullptr;
    const AudioEffectDefinition* definition = holder != nullptr ? holder->GetDefinition() : nullptr;
    return definition != nullptr && (definition->flags & kAudioEffectSideChainTarget) != 0;
}

void BuildEffect(const AudioMixerConstant& constant, AudioMixerMemory& memory, audiokit::System* system, uint32_t index,
                 float sampleRate)
{
    const EffectConstant& effect = constant.effects[index];
    EffectMemory& record = memory.effects[index];
    audiokit::ChannelGroup* group = memory.groupChannelGroups[effect.groupConstantIndex];
    int reportedType = 1;
    switch (effect.type)
    {
    case -5:
        record.dsp = MakeUnit(system, &FillDuckVolumeDefinition, &record, record.sideChainBuffer);
        break;
    case -4:
        record.dsp = MakeUnit(system, &FillReceiveDefinition, &record, record.sideChainBuffer);
        break;
    case -3:
    {
        const uint32_t target = effect.sendTargetEffectIndex;
        if (target >= constant.effectCount || memory.effects[target].sideChainBuffer == nullptr)
            return;  // a send to nowhere does nothing
        record.sideChainBuffer = memory.effects[target].sideChainBuffer;
        record.dsp = MakeUnit(system, &FillSendDefinition, &record, record.sideChainBuffer);
        break;
    }
    case -2:
    {
        FaderState& fader = memory.faderStates[effect.groupConstantIndex];
        record.dsp = MakeUnit(system, &FillEmbeddedFaderDefinition, &fader, nullptr);
        if (record.dsp != nullptr)
        {
            InitFaderState(fader, sampleRate);
            fader.bits.fetch_or(kFaderApplyGain, std::memory_order_relaxed);
            // The group's volume is applied here now, not by its meter unit.
            memory.meterStates[effect.groupConstantIndex].bits.fetch_and(~uint32_t(kFaderApplyGain),
                                                                         std::memory_order_relaxed);
        }
        break;
    }
    default:
        if (effect.type < 0 || (effect.type > 0 && effect.type < 1000))
        {
            reportedType = effect.type < 0 ? 1 : effect.type;
            if (system->createDSPByType(reportedType, &record.dsp) != audiokit::kOK)
                record.dsp = nullptr;
            if (record.dsp == nullptr)
                LOG_ERROR("Could not initialise internal audio effect");
            else
                AddUnit(group, record.dsp, false);
        }
        else
        {
            // Type 0 names no plug-in: it is one that cannot be found.
            const char* name = GetPluginEffectName(constant, effect.type);
            EffectDefinitionHolder* holder = name != nullptr ? FindMixerPluginDefinition(name) : nullptr;
            if (holder == nullptr)
            {
                LOG_ERROR("Audio effect %s could not be found. Check that the project contains the correct native audio "
                          "plugin libraries and that the importer settings are set up correctly.",
                          name != nullptr ? name : "");
                return;
            }
            reportedType = 0;
            record.dsp = holder->CreateDSP(system, nullptr, record.sideChainBuffer, nullptr);
            if (record.dsp == nullptr)
                LOG_ERROR("Audio effect %s could not be found. Check that the project contains the correct native audio "
                          "plugin libraries and that the importer settings are set up correctly.",
                          holder->GetDefinition() ? holder->GetDefinition()->name : "");
            else
                AddUnit(group, record.dsp, false);
        }
        if (record.dsp == nullptr)
            LOG_ERROR("AudioMixer: Instantiation of DSP effect of type %d failed. The target platform does not seem to "
                      "support it.\n",
                      reportedType);
        return;
    }
    if (record.dsp == nullptr)
        LOG_ERROR("AudioMixer: Instantiation of DSP effect of type %d failed. The target platform does not seem to support "
                  "it.\n",
                  reportedType);
    else
        AddUnit(group, record.dsp, true);
}

bool EffectBypassed(const AudioMixerConstant& constant, const EffectConstant& effect, float wet)
{
    const bool candidate = effect.type >= 0 || (wet == 0.0f && effect.type == -3);
    return candidate && (wet == 0.0f || constant.groups[effect.groupConstantIndex].bypassEffects || effect.bypass);
}

void ApplyBypass(const AudioMixerConstant& constant, const EffectConstant& effect, EffectMemory& record)
{
    const bool bypass = EffectBypassed(constant, effect, record.wetLevel.load(std::memory_order_relaxed));
    bool current = false;
    MIXER_CHECK(record.dsp->getBypass(&current));
    if (current != bypass)
        MIXER_CHECK(record.dsp->setBypass(bypass));
}
} // namespace

float EvaluateTransitionCurve(uint32_t curve, float p, float s, float t)
{
    if (s == t)
        return t;
    switch (curve)
    {
    case 0: return s + p * (t - s);
    case 1:
    {
        const float c = std::clamp(p, 0.0f, 1.0f);
        return s + (3.0f * c * c - 2.0f * c * c * c) * (t - s);
    }
    case 2: return s + p * p * (t - s);
    case 3: return s + std::sqrt(p) * (t - s);
    case 4: return p > 1e-9f ? t : s;
    case 5: return p < 1.0f ? s : t;
    default: return 0.0f;
    }
}

AudioMixerMemory* CreateAudioMixerMemory(const AudioMixerConstant& constant, audiokit::System* system,
                                         RuntimeBaseAllocator& allocator, int startSnapshot, bool enableSuspend)
{
    // The build reads the master group and snapshot 0.
    if (system == nullptr || constant.groupCount == 0 || constant.snapshotCount == 0)
        return nullptr;
    startSnapshot = std::clamp(startSnapshot, 0, int(constant.snapshotCount) - 1);
    const uint32_t groups = constant.groupCount;
    const uint32_t effects = constant.effectCount;
    const uint32_t parameters = GetAudioMixerParameterCount(constant);

    AudioMixerMemory* memory = new (allocator.Allocate(sizeof(AudioMixerMemory), alignof(AudioMixerMemory))) AudioMixerMemory();
    memory->constant = &constant;
    memory->parameterCount = parameters;
    memory->groupChannelGroups = NewArray<audiokit::ChannelGroup*>(allocator, groups);
    memory->meterUnits = NewArray<audiokit::DSP*>(allocator, groups);
    memory->faderStates = NewArray<FaderState>(allocator, groups);
    memory->meterStates = NewArray<FaderState>(allocator, groups);
    memory->effects = NewArray<EffectMemory>(allocator, effects);
    memory->groupMuted = NewArray<uint8_t>(allocator, groups);
    memory->startValues = NewArray<float>(allocator, parameters);
    memory->currentValues = NewArray<float>(allocator, parameters);
    memory->appliedValues = NewArray<float>(allocator, parameters);
    memory->changed = NewArray<uint8_t>(allocator, parameters);
    memory->exposedOverrides = NewArray<float>(allocator, constant.exposedParameterCount);

    if (MIXER_CHECK(system->createChannelGroup("MuteGroup", &memory->muteGroup)) != audiokit::kOK)
        memory->muteGroup = nullptr;
    if (memory->muteGroup)
        MIXER_CHECK(memory->muteGroup->setMute(true));

    int sampleRate = 0, outputChannels = 0;
    MIXER_CHECK(system->getSoftwareFormat(&sampleRate, &outputChannels));
    sampleRate = sampleRate > 0 ? sampleRate : 48000;
    outputChannels = outputChannels > 0 ? outputChannels : 8;
    unsigned blockLength = 0;
    int blockCount = 0;
    MIXER_CHECK(system->getDSPBufferSize(&blockLength, &blockCount));

    for (uint32_t i = 0; i < groups; ++i)
    {
        const char* name = GetNameFromBuffer(constant.groupNameBuffer.Get(), constant.groupNameBufferSize, i);
        if (i == 0)
        {
            InitFaderState(memory->meterStates[0], float(sampleRate));
            memory->meterStates[0].bits.fetch_or(kFaderMeters, std::memory_order_relaxed);
        }
        memory->meterStates[i].bits.fetch_or(kFaderApplyGain, std::memory_order_relaxed);
        if (MIXER_CHECK(system->createChannelGroup(name, &memory->groupChannelGroups[i])) != audiokit::kOK)
            memory->groupChannelGroups[i] = nullptr;
    }
    // Silent until routed.
    if (memory->muteGroup && memory->groupChannelGroups[0])
        MIXER_CHECK(memory->muteGroup->addGroup(memory->groupChannelGroups[0]));
    for (uint32_t i = 1; i < groups; ++i)
    {
        audiokit::ChannelGroup* parent = memory->groupChannelGroups[constant.groups[i].parentConstantIndex];
        if (parent && memory->groupChannelGroups[i])
            MIXER_CHECK(parent->addGroup(memory->groupChannelGroups[i]));
    }

    // Side-chain targets beyond the stored buffer count get none.
    const size_t slice = size_t(blockLength) * size_t(outputChannels);
    memory->sideChainStorage = NewArray<float>(allocator, size_t(constant.numSideChainBuffers) * slice);
    uint32_t nextBuffer = 0;
    for (uint32_t k = 0; k < effects && slice != 0; ++k)
        if (nextBuffer < constant.numSideChainBuffers && IsSideChainTarget(constant, constant.effects[k]))
            memory->effects[k].sideChainBuffer = memory->sideChainStorage + size_t(nextBuffer++) * slice;

    for (uint32_t k = 0; k < effects; ++k)
        BuildEffect(constant, *memory, system, k, float(sampleRate));

    for (uint32_t j = 0; j < groups; ++j)
    {
        FaderState& meter = memory->meterStates[j];
        if ((meter.bits.load(std::memory_order_relaxed) & (kFaderApplyGain | kFaderMeters)) == 0)
            continue;
        memory->meterUnits[j] = MakeUnit(system, &FillVUFaderDefinition, &meter, nullptr);
        if (memory->meterUnits[j])
            AddUnit(memory->groupChannelGroups[j], memory->meterUnits[j], true);
    }

    for (uint32_t k = 0; k < effects; ++k)
    {
        const EffectConstant& effect = constant.effects[k];
        EffectMemory& record = memory->effects[k];
        record.wetConnection = record.dryConnection = nullptr;
        record.wetLevel.store(record.dsp ? 1.0f : 0.0f, std::memory_order_relaxed);
        if (effect.type < -2 || record.dsp == nullptr || effect.wetMixLevelIndex == kAudioMixerNoIndex)
            continue;
        // A dry path around the unit, so its wet level can blend.
        audiokit::DSP* input = nullptr;
        audiokit::DSP* output = nullptr;
        audiokit::DSPConnection* wet = nullptr;
        MIXER_CHECK(record.dsp->getInput(0, &input, nullptr));
        MIXER_CHECK(record.dsp->getOutput(0, &output, &wet));
        if (input == nullptr || output == nullptr)
            continue;
        record.wetConnection = wet;
        MIXER_CHECK(output->addInput(input, &record.dryConnection));
    }

    memory->currentSnapshot = startSnapshot;
    std::copy(constant.snapshots[0].values.Get(), constant.snapshots[0].values.Get() + parameters, memory->startValues);
    std::fill(memory->appliedValues, memory->appliedValues + parameters, kNotSet);
    std::fill(memory->exposedOverrides, memory->exposedOverrides + constant.exposedParameterCount, kNotSet);
    memory->transitionProgress = 1.0f;
    memory->transitionDuration = 0.0f;

    for (uint32_t k = 0; k < effects; ++k)
        if (memory->effects[k].dsp)
            MIXER_CHECK(memory->effects[k].dsp->setBypass(false));
    for (uint32_t j = 0; j < groups; ++j)
        if (memory->meterUnits[j])
            MIXER_CHECK(memory->meterUnits[j]->setBypass(false));
    if (enableSuspend)
        memory->meterStates[0].bits.fetch_or(kFaderSuspendDetection, std::memory_order_relaxed);

    UpdateAudioMixerMemory(constant, *memory, system, 0.0f, 10000.0f);
    return memory;
}

void UpdateAudioMixerMemory(const AudioMixerConstant& constant, AudioMixerMemory& memory, audiokit::System*,
                            float deltaTime, float suspendThreshold)
{
    if (memory.transitionDuration <= 0.0f)
        memory.transitionProgress = 1.0f;
    else
        memory.transitionProgress += deltaTime / memory.transitionDuration;
    memory.transitionProgress = std::min(memory.transitionProgress, 1.0f);
    const float p = memory.transitionProgress;

    const uint32_t parameters = memory.parameterCount;
    const SnapshotConstant& snapshot = constant.snapshots[memory.currentSnapshot];
    const float* target = snapshot.values.Get();
    for (uint32_t i = 0; i < parameters; ++i)
        memory.currentValues[i] = EvaluateTransitionCurve(0, p, memory.startValues[i], target[i]);
    for (uint32_t e = 0; e < snapshot.transitionCount; ++e)
    {
        const uint32_t i = snapshot.transitionIndices[e];
        memory.currentValues[i] = EvaluateTransitionCurve(snapshot.transitionTypes[e], p, memory.startValues[i], target[i]);
    }
    for (uint32_t k = 0; k < constant.exposedParameterCount; ++k)
        if (memory.exposedOverrides[k] != kNotSet)
            memory.currentValues[constant.exposedParameterIndices[k]] = memory.exposedOverrides[k];
    for (uint32_t i = 0; i < parameters; ++i)
        memory.changed[i] = memory.currentValues[i] != memory.appliedValues[i];

    for (uint32_t g = 0; g < constant.groupCount; ++g)
    {
        const GroupConstant& group = constant.groups[g];
        audiokit::ChannelGroup* channelGroup = memory.groupChannelGroups[g];
        if (group.volumeIndex < parameters && memory.changed[group.volumeIndex])
        {
            const float gain = DecibelsToGain(memory.currentValues[group.volumeIndex]);
            for (FaderState* state : {&memory.meterStates[g], &memory.faderStates[g]})
            {
                if ((state->bits.load(std::memory_order_relaxed) & kFaderApplyGain) == 0)
                    continue;
                state->targetGain.store(gain, std::memory_order_relaxed);
                if (channelGroup)
                    MIXER_CHECK(channelGroup->setAudibilityFactor(gain));
            }
        }
        if (group.pitchIndex < parameters && memory.changed[group.pitchIndex] && channelGroup)
            MIXER_CHECK(channelGroup->setPitch(memory.currentValues[group.pitchIndex]));
    }

    for (uint32_t k = 0; k < constant.effectCount; ++k)
    {
        const EffectConstant& effect = constant.effects[k];
        EffectMemory& record = memory.effects[k];
        if (record.dsp == nullptr)
            continue;
        if (effect.wetMixLevelIndex < parameters && memory.changed[effect.wetMixLevelIndex])
        {
            const float wet = DecibelsToGain(memory.currentValues[effect.wetMixLevelIndex]);
            record.wetLevel.store(wet, std::memory_order_relaxed);
            if (record.wetConnection)
            {
                MIXER_CHECK(record.wetConnection->setMix(wet));
                if (record.dryConnection)
                {
                    float previous = 1.0f;
                    if (effect.prevEffectIndex < constant.effectCount && memory.effects[effect.prevEffectIndex].dryConnection)
                        previous = memory.effects[effect.prevEffectIndex].wetLevel.load(std::memory_order_relaxed);
                    MIXER_CHECK(record.dryConnection->setMix((1.0f - wet) * previous));
                }
            }
            ApplyBypass(constant, effect, record);
        }
        for (uint32_t j = 0; j < effect.parameterIndexCount; ++j)
        {
            const uint32_t i = effect.parameterIndices[j];
            if (i < parameters && memory.changed[i])
                MIXER_CHECK_PARAMETER(record.dsp->setParameter(int(j), memory.currentValues[i]));
        }
    }

    std::copy(memory.currentValues, memory.currentValues + parameters, memory.appliedValues);

    FaderState& master = memory.meterStates[0];
    if (IsChannelGroupPlaying(memory.groupChannelGroups[0]))
        SetMixerSuspended(memory, false);
    else if ((master.bits.load(std::memory_order_relaxed) & kFaderSuspendDetection) != 0 &&
             master.suspendLevel.load(std::memory_order_relaxed) < suspendThreshold &&
             master.suspendHoldOff.load(std::memory_order_relaxed) == 0)
    {
        master.suspendHoldOff.store(-1, std::memory_order_relaxed);
        SetMixerSuspended(memory, true);
    }
}

void DestroyAudioMixerMemory(AudioMixerMemory* memory, const AudioMixerConstant& constant, audiokit::System* system,
                             RuntimeBaseAllocator& allocator)
{
    if (memory == nullptr)
        return;
    const uint32_t groups = constant.groupCount;
    const uint32_t effects = constant.effectCount;
    for (uint32_t k = 0; k < effects; ++k)
        if (memory->effects[k].dsp)
            MIXER_CHECK(memory->effects[k].dsp->release());
    for (uint32_t g = 0; g < groups; ++g)
    {
        if (memory->meterUnits[g])
            MIXER_CHECK(memory->meterUnits[g]->release());
        if (memory->groupChannelGroups[g])
            MIXER_CHECK(memory->groupChannelGroups[g]->release());
    }
    if (memory->muteGroup)
        MIXER_CHECK(memory->muteGroup->release());
    if (system)
        MIXER_CHECK(system->update());
    DeleteArray(allocator, memory->groupMuted, groups);
    DeleteArray(allocator, memory->faderStates, groups);
    DeleteArray(allocator, memory->meterStates, groups);
    DeleteArray(allocator, memory->groupChannelGroups, groups);
    DeleteArray(allocator, memory->meterUnits, groups);
    DeleteArray(allocator, memory->effects, effects);
    DeleteArray(allocator, memory->startValues, memory->parameterCount);
    DeleteArray(allocator, memory->currentValues, memory->parameterCount);
    DeleteArray(allocator, memory->appliedValues, memory->parameterCount);
    DeleteArray(allocator, memory->changed, memory->parameterCount);
    DeleteArray(allocator, memory->exposedOverrides, constant.exposedParameterCount);
    allocator.Deallocate(memory->sideChainStorage);
    memory->~AudioMixerMemory();
    allocator.Deallocate(memory);
}

void TransitionToSnapshot(AudioMixerMemory& memory, int snapshot, float duration)
{
    if (snapshot != memory.currentSnapshot)
    {
        std::copy(memory.currentValues, memory.currentValues + memory.parameterCount, memory.startValues);
        memory.transitionProgress = 0.0f;
        memory.currentSnapshot = snapshot;
    }
    memory.transitionDuration = duration;
}

void SetExposedParameter(AudioMixerMemory& memory, uint32_t position, float value)
{
    if (position < memory.constant->exposedParameterCount)
        memory.exposedOverrides[position] = value;
}

void ClearExposedParameter(AudioMixerMemory& memory, uint32_t position)
{
    if (position < memory.constant->exposedParameterCount)
        memory.exposedOverrides[position] = kNotSet;
}

void ClearAllExposedParameters(const AudioMixerConstant& constant, AudioMixerMemory& memory)
{
    std::fill(memory.exposedOverrides, memory.exposedOverrides + constant.exposedParameterCount, kNotSet);
}

audiokit::ChannelGroup* LookupGroupChannelGroup(const AudioMixerConstant& constant, const AudioMixerMemory& memory,
                                                const GUID& guid)
{
    const uint32_t index = FindGroupIndexByGUID(constant, guid);
    if (index == kAudioMixerNoIndex)
        return nullptr;
    return memory.groupMuted[index] ? memory.muteGroup : memory.groupChannelGroups[index];
}

void SetGroupMuted(const AudioMixerConstant& constant, AudioMixerMemory& memory, uint32_t group, bool muted)
{
    if (group >= constant.groupCount)
        return;
    memory.groupMuted[group] = muted;
    for (uint32_t k = 0; k < constant.effectCount; ++k)
    {
        const EffectConstant& effect = constant.effects[k];
        if (effect.groupConstantIndex != group || effect.type < 0 || memory.effects[k].dsp == nullptr)
            continue;
        void* data = nullptr;
        MIXER_CHECK(memory.effects[k].dsp->getUserData(&data));
        // Built-in kit units have no plug-in state.
        if (data == nullptr)
            continue;
        std::atomic_ref<uint32_t> flags(static_cast<AudioEffectInstanceState*>(data)->flags);
        if (muted)
            flags.fetch_or(kAudioEffectStateMuted, std::memory_order_relaxed);
        else
            flags.fetch_and(~uint32_t(kAudioEffectStateMuted), std::memory_order_relaxed);
    }
}

void ApplyEffectBypass(const AudioMixerConstant& constant, AudioMixerMemory& memory)
{
    for (uint32_t k = 0; k < constant.effectCount; ++k)
        if (memory.effects[k].dsp)
            ApplyBypass(constant, constant.effects[k], memory.effects[k]);
}

void AttachMasterToChannelGroup(AudioMixerMemory& memory, audiokit::ChannelGroup* target)
{
    if (target && memory.groupChannelGroups[0])
        MIXER_CHECK(target->addGroup(memory.groupChannelGroups[0]));
}

void SetMixerSuspended(AudioMixerMemory& memory, bool suspend)
{
    audiokit::DSP* head = nullptr;
    if (memory.groupChannelGroups[0] == nullptr || MIXER_CHECK(memory.groupChannelGroups[0]->getDSPHead(&head)) != audiokit::kOK ||
        head == nullptr)
        return;
    bool active = false;
    MIXER_CHECK(head->getActive(&active));
    if (active && !suspend)
    {
        // A second during which the mixer may not suspend.
        audiokit::System* system = nullptr;
        int rate = 0;
        if (MIXER_CHECK(head->getSystemObject(&system)) == audiokit::kOK && system != nullptr)
            MIXER_CHECK(system->getSoftwareFormat(&rate, nullptr));
        memory.meterStates[0].suspendHoldOff.store(rate, std::memory_order_relaxed);
    }
    MIXER_CHECK(head->setActive(!suspend));
}

bool IsMixerSuspended(const AudioMixerMemory& memory)
{
    audiokit::DSP* head = nullptr;
    bool active = true;
    if (memory.groupChannelGroups[0] && memory.groupChannelGroups[0]->getDSPHead(&head) == audiokit::kOK && head)
        head->getActive(&active);
    return !active;
}

bool IsChannelGroupPlaying(audiokit::ChannelGroup* group)
{
    if (group == nullptr)
        return false;
    int channels = 0;
    if (MIXER_CHECK(group->getNumChannels(&channels)) == audiokit::kOK)
        for (int i = 0; i < channels; ++i)
        {
            audiokit::Channel* channel = nullptr;
            if (MIXER_CHECK(group->getChannel(i, &channel)) != audiokit::kOK || channel == nullptr)
                continue;
            bool playing = false;
            if (channel->isPlaying(&playing) == audiokit::kOK && playing)
                return true;
        }
    int children = 0;
    if (MIXER_CHECK(group->getNumGroups(&children)) != audiokit::kOK)
        return false;
    for (int i = 0; i < children; ++i)
    {
        audiokit::ChannelGroup* child = nullptr;
        if (MIXER_CHECK(group->getGroup(i, &child)) == audiokit::kOK && IsChannelGroupPlaying(child))
            return true;
    }
    return false;
}

EffectDefinitionHolder* FindMixerPluginDefinition(const char* name)
{
    int count = 0;
    EffectDefinitionHolder** holders = GetAudioPluginDefinitions(&count);
    for (int i = 0; i < count; ++i)
    {
        const AudioEffectDefinition* definition = holders[i]->GetDefinition();
        if (definition != nullptr && std::strncmp(definition->name, name, sizeof definition->name) == 0)
            return holders[i];
    }
    return nullptr;
}
