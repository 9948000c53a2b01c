#include "Modules/Audio/Public/AudioEffectDefinition.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <vector>

#include "Modules/Audio/Public/AudioManager.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "platform/audiokit/AudioKit.h"

// The kit description built from a definition, the definition and its
// parameter definitions, shared by every unit made from it.
class EffectDefinitionWrapper
{
public:
    explicit EffectDefinitionWrapper(const AudioEffectDefinition& source);
    void Retain() { m_References.fetch_add(1, std::memory_order_relaxed); }
    void Release()
    {
        if (m_References.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }

    audiokit::DSPDescription description;
    AudioEffectDefinition definition;

private:
    std::vector<AudioEffectParameterDefinition> m_Parameters;
    std::vector<std::vector<char>> m_Descriptions;
    std::atomic<int> m_References{1};
};

namespace
{
bool IsSpatializer(const AudioEffectInstanceState& state);

uint32_t LoadFlags(AudioEffectInstanceState& state)
{
    return std::atomic_ref<uint32_t>(state.flags).load(std::memory_order_relaxed);
}

// The kit's sample rate, clock and block length as the effect sees them.
void RefreshState(AudioEffectInstanceState& state)
{
    AudioEffectState& shared = *state.sharedState;
    state.sampleRate = uint32_t(shared.sampleRate.load(std::memory_order_relaxed));
    state.currentDSPTick = shared.sampleClock.load(std::memory_order_relaxed);
    state.dspBufferLength = shared.dspBufferLength.load(std::memory_order_relaxed);
    const uint32_t sharedFlags = shared.flags.load(std::memory_order_relaxed) & 3u;
    std::atomic_ref<uint32_t> flags(state.flags);
    uint32_t old = flags.load(std::memory_order_relaxed);
    while (!flags.compare_exchange_weak(old, (old & ~3u) | sharedFlags, std::memory_order_relaxed))
    {
    }
}

audiokit::Result StateOf(audiokit::DSPState* kitState, AudioEffectInstanceState** state)
{
    void* data = nullptr;
    if (const audiokit::Result r = kitState->instance->getUserData(&data))
        return r;
    if (data == nullptr)
        return audiokit::kErrInvalidHandle;
    *state = static_cast<AudioEffectInstanceState*>(data);
    return audiokit::kOK;
}

audiokit::Result Forward(int result)
{
    return result != 0 ? audiokit::kErrUnsupported : audiokit::kOK;
}

void FreeState(AudioEffectInstanceState* state)
{
    if (IsSpatializer(*state) && state->spatializerData != nullptr)
        BRUME_FREE(kMemAudio, state->spatializerData);
    state->wrapper->Release();
    BRUME_FREE(kMemAudio, state);
}

bool IsSpatializer(const AudioEffectInstanceState& state)
{
    return (state.wrapper->definition.flags & kAudioEffectSpatializer) != 0;
}

audiokit::Result CreateCallback(audiokit::DSPState* kitState)
{
    AudioEffectInstanceState* state = nullptr;
    if (const audiokit::Result r = StateOf(kitState, &state))
        return r;
    RefreshState(*state);
    state->dsp = kitState->instance;
    if (IsSpatializer(*state))
    {
        SpatializerData* data =
            static_cast<SpatializerData*>(BRUME_MALLOC_ALIGNED(kMemAudio, sizeof(SpatializerData), alignof(SpatializerData)));
        InitSpatializerData(*data);
        state->spatializerData = data;
    }
    const AudioEffectDefinition& definition = state->wrapper->definition;
    return definition.create ? Forward(definition.create(state)) : audiokit::kOK;
}

audiokit::Result ReleaseCallback(audiokit::DSPState* kitState)
{
    AudioEffectInstanceState* state = nullptr;
    if (const audiokit::Result r = StateOf(kitState, &state))
        return r;
    kitState->instance->setUserData(nullptr);
    const AudioEffectDefinition& definition = state->wrapper->definition;
    const int result = definition.release ? definition.release(state) : 0;
    FreeState(state);
    return Forward(result);
}

audiokit::Result SetParameterCallback(audiokit::DSPState* kitState, int index, float value)
{
    AudioEffectInstanceState* state = nullptr;
    if (const audiokit::Result r = StateOf(kitState, &state))
        return r;
    const AudioEffectDefinition& definition = state->wrapper->definition;
    return definition.setFloatParameter ? Forward(definition.setFloatParameter(state, index, value)) : audiokit::kOK;
}

audiokit::Result ReadCallback(audiokit::DSPState* kitState, float* in, float* out, unsigned length, int inChannels,
                              int outChannels)
{
    AudioEffectInstanceState* state = nullptr;
    if (const audiokit::Result r = StateOf(kitState, &state))
        return r;
    RefreshState(*state);
    // A side-chain buffer is consumed once per block; one left over from
    // blocks this unit missed is stale and goes before processing.
    const bool sideChain = (LoadFlags(*state) & kAudioEffectStateSideChainTarget) != 0 && state->sideChainBuffer != nullptr;
    const size_t sideChainFloats = size_t(length) * size_t(inChannels);
    const bool stale = state->currentDSPTick - state->previousDSPTick > uint64_t(state->dspBufferLength);
    if (sideChain && stale)
        std::memset(state->sideChainBuffer, 0, sideChainFloats * sizeof(float));
    const AudioEffectDefinition& definition = state->wrapper->definition;
    int result = 0;
    if (definition.process)
        result = definition.process(state, in, out, length, inChannels, outChannels);
    if (sideChain && !stale)
        std::memset(state->sideChainBuffer, 0, sideChainFloats * sizeof(float));
    state->previousDSPTick = state->currentDSPTick;
    return Forward(result);
}

void CopyCut(char* to, size_t size, const char* from)
{
    std::strncpy(to, from, size - 1);
    to[size - 1] = 0;
}
} // namespace

EffectDefinitionWrapper::EffectDefinitionWrapper(const AudioEffectDefinition& source) : definition(source)
{
    CopyCut(description.name, sizeof description.name, source.name);
    description.channels = 0;
    description.numParameters = int(std::min<uint32_t>(source.numParameters, 256));
    if (source.parameterDefinitions != nullptr)
    {
        m_Parameters.assign(source.parameterDefinitions, source.parameterDefinitions + description.numParameters);
        for (AudioEffectParameterDefinition& parameter : m_Parameters)
        {
            parameter.name[sizeof parameter.name - 1] = 0;
            parameter.unit[sizeof parameter.unit - 1] = 0;
            const char* text = parameter.description != nullptr ? parameter.description : "";
            m_Descriptions.emplace_back(text, text + std::strlen(text) + 1);
            parameter.description = m_Descriptions.back().data();
        }
    }
    else
        description.numParameters = 0;
    definition.parameterDefinitions = m_Parameters.empty() ? nullptr : m_Parameters.data();
    definition.numParameters = uint32_t(description.numParameters);
    description.read = &ReadCallback;
    description.create = &CreateCallback;
    description.release = &ReleaseCallback;
    description.setParameter = &SetParameterCallback;
}

EffectDefinitionHolder::EffectDefinitionHolder(const AudioEffectDefinition& definition)
    : m_Wrapper(new EffectDefinitionWrapper(definition))
{
}

EffectDefinitionHolder::EffectDefinitionHolder(int type) : dspType(type)
{
}

EffectDefinitionHolder::~EffectDefinitionHolder()
{
    if (m_Wrapper)
        m_Wrapper->Release();
}

const AudioEffectDefinition* EffectDefinitionHolder::GetDefinition() const
{
    return m_Wrapper ? &m_Wrapper->definition : nullptr;
}

void InitSpatializerData(SpatializerData& data)
{
    std::memset(&data, 0, sizeof data);
    for (int i = 0; i < 4; ++i)
        data.listenerMatrix[i * 5] = data.sourceMatrix[i * 5] = 1.0f;
}

void InitAmbisonicDecoderData(AmbisonicDecoderData& data)
{
    std::memset(data.listenerMatrix, 0, sizeof data.listenerMatrix);
    std::memset(data.sourceMatrix, 0, sizeof data.sourceMatrix);
    for (int i = 0; i < 4; ++i)
        data.listenerMatrix[i * 5] = data.sourceMatrix[i * 5] = 1.0f;
    data.spatialBlend = data.reverbZoneMix = data.spread = data.stereoPan = 0.0f;
    data.distanceAttenuationCallback = nullptr;
    data.outputChannelCount = 0;
    data.volume = 1.0f;
    data.parameterValues.clear();
}

audiokit::DSP* EffectDefinitionHolder::CreateDSP(audiokit::System* system, void* effectData, float* sideChainBuffer,
                                                 void* ambisonicData, SpatializerData** spatialData)
{
    if (system == nullptr)
        return nullptr;
    audiokit::DSP* dsp = nullptr;
    if (dspType != 0 || m_Wrapper == nullptr)
        return system->createDSPByType(dspType, &dsp) == audiokit::kOK ? dsp : nullptr;

    void* memory = BRUME_MALLOC_ALIGNED(kMemAudio, sizeof(AudioEffectInstanceState), alignof(AudioEffectInstanceState));
    std::memset(memory, 0, sizeof(AudioEffectInstanceState));
    AudioEffectInstanceState* state = new (memory) AudioEffectInstanceState();
    state->structSize = 80;
    state->sideChainBuffer = sideChainBuffer;
    state->effectData = effectData;
    state->sharedState = &GetAudioEffectState();
    state->hostAPIVersion = kAudioEffectHostVersion;
    state->ambisonicData = ambisonicData;
    if ((m_Wrapper->definition.flags & kAudioEffectSideChainTarget) != 0)
        state->flags |= kAudioEffectStateSideChainTarget;
    state->wrapper = m_Wrapper;
    m_Wrapper->Retain();

    audiokit::DSPDescription description = m_Wrapper->description;
    description.userData = state;
    if (system->createDSP(&description, &dsp) != audiokit::kOK || dsp == nullptr)
    {
        // A failed create leaves the state to us.
        FreeState(state);
        return nullptr;
    }
    if (spatialData != nullptr && state->spatializerData != nullptr)
        *spatialData = static_cast<SpatializerData*>(state->spatializerData);
    // Effects that want the listener's matrix share the manager's record.
    if ((m_Wrapper->definition.flags & kAudioEffectNeedsListenerMatrix) != 0 && state->spatializerData == nullptr)
        if (AudioManager* manager = GetAudioManagerIfExists())
            state->spatializerData = &manager->GetDefaultSpatializerData();
    return dsp;
}

uint64_t GetAudioEffectDefinitionFlags(const AudioEffectInstanceState& state)
{
    return state.wrapper != nullptr ? state.wrapper->definition.flags : 0;
}

AudioEffectInstanceState* GetAudioEffectInstanceState(audiokit::DSP* dsp)
{
    void* data = nullptr;
    if (dsp == nullptr || dsp->getUserData(&data) != audiokit::kOK)
        return nullptr;
    return static_cast<AudioEffectInstanceState*>(data);
}

// ---------------------------------------------------------------- plug-in list
namespace
{
std::vector<AudioPluginLibraryDefinitions>& PluginLibraries()
{
    static std::vector<AudioPluginLibraryDefinitions> libraries;
    return libraries;
}
} // namespace

void RegisterAudioPluginLibrary(AudioPluginLibraryDefinitions library)
{
    auto& libraries = PluginLibraries();
    if (std::find(libraries.begin(), libraries.end(), library) == libraries.end())
        libraries.push_back(library);
}

void UnregisterAudioPluginLibrary(AudioPluginLibraryDefinitions library)
{
    auto& libraries = PluginLibraries();
    libraries.erase(std::remove(libraries.begin(), libraries.end(), library), libraries.end());
}

EffectDefinitionHolder** GetAudioPluginDefinitions(int* count)
{
    *count = 0;
    AudioManager* manager = GetAudioManagerIfExists();
    if (manager == nullptr || manager->IsAudioDisabled())
        return nullptr;
    dynamic_array<EffectDefinitionHolder*>& list = manager->GetEffectDefinitions();
    for (EffectDefinitionHolder* holder : list)
        holder->seen = holder->dspType != 0;
    for (AudioPluginLibraryDefinitions library : PluginLibraries())
    {
        AudioEffectDefinition** definitions = nullptr;
        const int n = library(&definitions);
        for (int i = 0; i < n && definitions != nullptr; ++i)
        {
            if (definitions[i] == nullptr)
                continue;
            bool listed = false;
            for (EffectDefinitionHolder* holder : list)
            {
                const AudioEffectDefinition* known = holder->GetDefinition();
                if (known != nullptr && std::strncmp(known->name, definitions[i]->name, sizeof known->name) == 0)
                {
                    holder->seen = listed = true;
                    break;
                }
            }
            if (!listed)
            {
                EffectDefinitionHolder* holder = new EffectDefinitionHolder(*definitions[i]);
                holder->seen = true;
                list.push_back(holder);
            }
        }
    }
    for (size_t i = 0; i < list.size();)
    {
        if (list[i]->seen)
        {
            ++i;
            continue;
        }
        delete list[i];
        list[i] = list.back();
        list.pop_back();
    }
    *count = int(list.size());
    return list.empty() ? nullptr : list.data();
}

void GetAudioPluginDefinitionsWithFlags(dynamic_array<EffectDefinitionHolder*>& list, uint64_t flags)
{
    int count = 0;
    EffectDefinitionHolder** holders = GetAudioPluginDefinitions(&count);
    for (int i = 0; i < count; ++i)
    {
        const AudioEffectDefinition* definition = holders[i]->GetDefinition();
        if (definition != nullptr && (definition->flags & flags) != 0)
            list.push_back(holders[i]);
    }
}
