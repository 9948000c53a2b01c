#include "Modules/Audio/Public/AudioMixer.h"

#include <algorithm>
#include <vector>

#include "Modules/Audio/Public/AudioKitCheck.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/AudioMixerConstantTransfer.h"
#include "Modules/Audio/Public/mixer/AudioMixerRuntime.h"
#include "Runtime/Logging/LogAssert.h"
#include "platform/audiokit/AudioKit.h"
#include "serialize/TransferKinds.h"

// Each also loads from objects stored under its alternative class id.
BRUME_IMPLEMENT_OBJECT_CLASS_WITH_FORMER_ID(AudioMixer, &NamedObject::s_TypeRecord, "AudioMixer", "", 240, 241, false,
                                            nullptr, nullptr, nullptr)
BRUME_IMPLEMENT_OBJECT_CLASS_WITH_FORMER_ID(AudioMixerGroup, &NamedObject::s_TypeRecord, "AudioMixerGroup", "", 273, 243,
                                            false, nullptr, nullptr, nullptr)
BRUME_IMPLEMENT_OBJECT_CLASS_WITH_FORMER_ID(AudioMixerSnapshot, &NamedObject::s_TypeRecord, "AudioMixerSnapshot", "", 272,
                                            245, false, nullptr, nullptr, nullptr)

// ---------------------------------------------------------------- mixer
AudioMixer::AudioMixer(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_Allocator(label), m_MixerNode(this), m_Sinks(kMemAudio)
{
}

AudioMixer::~AudioMixer()
{
    ReleaseSinks();
    // Unload normally ran at destroy; a mixer freed without it still lets go.
    if (m_Memory != nullptr && m_MixerConstant != nullptr)
    {
        AudioManager* manager = GetAudioManagerIfExists();
        DestroyAudioMixerMemory(m_Memory, *m_MixerConstant, manager ? manager->GetFMODSystem() : nullptr, m_Allocator);
    }
    DestroyAudioMixerConstant(m_MixerConstant, m_Allocator);
}

void AudioMixer::ResetToDefaults()
{
    m_SuspendThreshold = -80.0f;
    m_EnableSuspend = true;
}

void AudioMixer::CheckConsistency()
{
    if (m_StartSnapshot.Get() == nullptr)
        m_StartSnapshot = m_Snapshots.empty() ? PPtr<AudioMixerSnapshot>() : m_Snapshots[0];
}

namespace
{
AudioManager* EnabledAudioManager()
{
    AudioManager* manager = GetAudioManagerIfExists();
    return manager != nullptr && !manager->IsAudioDisabled() ? manager : nullptr;
}

const char kSinkPath[] = "Modules/Audio/Public/AudioMixer";
#define SINK_CHECK(call) AudioKitCheck((call), kSinkPath, __LINE__, #call)
} // namespace

AudioMixer* GetMixerOfGroup(const PPtr<AudioMixerGroup>& group, AudioMixerGroup** resolved)
{
    AudioMixerGroup* object = group.Get();
    if (resolved)
        *resolved = object;
    return object != nullptr ? object->GetAudioMixer().Get() : nullptr;
}

AudioManager* AudioMixer::ReadyAudioManager()
{
    AudioManager* manager = EnabledAudioManager();
    if (manager == nullptr)
        return nullptr;
    if (!EnsureInitialized())
    {
        LOG_ERROR("Mixer is not initialized");
        return nullptr;
    }
    return manager;
}

bool AudioMixer::EnsureInitialized()
{
    AudioManager* manager = EnabledAudioManager();
    if (manager == nullptr)
        return false;
    if (m_Memory != nullptr)
        return true;
    if (m_MixerConstant == nullptr)
        m_MixerConstant = GenerateConstant();
    if (m_MixerConstant == nullptr)
        return false;
    m_Memory = CreateAudioMixerMemory(*m_MixerConstant, manager->GetFMODSystem(), m_Allocator, GetStartSnapshotIndex(),
                                      m_EnableSuspend);
    if (m_Memory == nullptr)
        return false;
    UpdateSinks();
    OnRuntimeCreated();
    UpdateMuteSolo();
    if (EnabledAudioManager() != nullptr && m_Memory != nullptr)
        ApplyEffectBypass(*m_MixerConstant, *m_Memory);
    return m_Memory != nullptr;
}

void AudioMixer::Update(float deltaTime)
{
    AudioManager* manager = ReadyAudioManager();
    if (manager == nullptr)
        return;
    const float threshold = m_EnableSuspend ? DecibelsToPowerRatio(m_SuspendThreshold) : 0.0f;
    UpdateAudioMixerMemory(*m_MixerConstant, *m_Memory, manager->GetFMODSystem(), deltaTime, threshold);
}

audiokit::ChannelGroup* AudioMixer::GetGroupChannelGroup(const GUID& groupID)
{
    if (ReadyAudioManager() == nullptr)
        return nullptr;
    return LookupGroupChannelGroup(*m_MixerConstant, *m_Memory, groupID);
}

void AudioMixer::WakeUp()
{
    if (EnabledAudioManager() == nullptr)
        return;
    // Output chains should not loop; one that does is followed once round.
    std::vector<AudioMixer*> visited;
    for (AudioMixer* mixer = this; mixer != nullptr; mixer = GetMixerOfGroup(mixer->m_OutputGroup))
    {
        if (std::find(visited.begin(), visited.end(), mixer) != visited.end())
            break;
        visited.push_back(mixer);
        if (!mixer->EnsureInitialized())
        {
            LOG_ERROR("Mixer is not initialized");
            break;
        }
        SetMixerSuspended(*mixer->m_Memory, false);
    }
}

bool AudioMixer::SetFloat(const char* name, float value)
{
    if (ReadyAudioManager() == nullptr)
        return false;
    if (!CanSetFloat())
        return false;
    const uint32_t position = GetExposedParameterIndexByName(*m_MixerConstant, name);
    if (position == kAudioMixerNoIndex)
    {
        LOG_WARNING_OBJ(GetInstanceID(), "Exposed name does not exist: %s", name);
        return false;
    }
    SetExposedParameter(*m_Memory, position, value);
    return true;
}

bool AudioMixer::ClearFloat(const char* name)
{
    if (ReadyAudioManager() == nullptr)
        return false;
    const uint32_t position = GetExposedParameterIndexByName(*m_MixerConstant, name);
    if (position == kAudioMixerNoIndex)
    {
        LOG_WARNING_OBJ(GetInstanceID(), "Exposed name does not exist: %s", name);
        return false;
    }
    ClearExposedParameter(*m_Memory, position);
    return true;
}

void AudioMixer::ClearAllFloats()
{
    if (m_Memory != nullptr && m_MixerConstant != nullptr)
        ClearAllExposedParameters(*m_MixerConstant, *m_Memory);
}

int AudioMixer::GetSnapshotIndex(AudioMixerSnapshot* snapshot)
{
    if (m_MixerConstant == nullptr)
        m_MixerConstant = GenerateConstant();
    if (m_MixerConstant == nullptr || snapshot == nullptr)
        return 0;
    const uint32_t index = GetSnapshotIndexByName(*m_MixerConstant, snapshot->GetName());
    if (index == kAudioMixerNoIndex)
    {
        LOG_ERROR("Snapshot name does not exist: %s", snapshot->GetName());
        return 0;
    }
    return int(index);
}

int AudioMixer::GetStartSnapshotIndex()
{
    return GetSnapshotIndex(m_StartSnapshot.Get());
}

void AudioMixer::SetCurrentSnapshot(PPtr<AudioMixerSnapshot> snapshot)
{
    if (ReadyAudioManager() == nullptr)
        return;
    TransitionToSnapshot(*m_Memory, GetSnapshotIndex(snapshot.Get()), 0.0f);
    OnSnapshotChanged(snapshot);
}

void AudioMixer::ResetToStartSnapshot()
{
    if (m_Memory == nullptr)
        return;
    ClearAllExposedParameters(*m_MixerConstant, *m_Memory);
    SetCurrentSnapshot(m_StartSnapshot);
    Update(0.0f);
}

void AudioMixer::ApplyRouting()
{
    AudioManager* manager = ReadyAudioManager();
    if (manager == nullptr)
        return;
    RouteOutput();
    manager->RerouteMixerDependants(this);
}

void AudioMixer::RouteOutput()
{
    AudioManager* manager = ReadyAudioManager();
    if (manager == nullptr)
        return;
    audiokit::ChannelGroup* target = manager->GetChannelGroup_FX_UseVolume();
    AudioMixerGroup* group = nullptr;
    if (AudioMixer* output = GetMixerOfGroup(m_OutputGroup, &group))
    {
        if (audiokit::ChannelGroup* channelGroup = output->GetGroupChannelGroup(group->GetGroupID()))
            target = channelGroup;
        else
            LOG_ERROR("Invalid AudioMixerGroup output for mixer: %s, routing directly to device output.", GetName());
    }
    if (m_Memory != nullptr)
        AttachMasterToChannelGroup(*m_Memory, target);
}

void AudioMixer::UpdateMuteSolo()
{
    if (EnabledAudioManager() == nullptr || m_Memory == nullptr || m_MixerConstant == nullptr)
        return;
    const AudioMixerConstant& constant = *m_MixerConstant;
    auto anyUp = [&constant](uint32_t g, bool GroupConstant::*flag) {
        // Parent links were checked on load: every chain ends at the master.
        for (int32_t i = int32_t(g); i >= 0; i = constant.groups[i].parentConstantIndex)
            if (constant.groups[i].*flag)
                return true;
        return false;
    };
    bool anySolo = false;
    for (uint32_t g = 0; g < constant.groupCount; ++g)
        anySolo = anySolo || constant.groups[g].solo;
    for (uint32_t g = 0; g < constant.groupCount; ++g)
    {
        const bool muted = anySolo ? !anyUp(g, &GroupConstant::solo) : anyUp(g, &GroupConstant::mute);
        SetGroupMuted(constant, *m_Memory, g, muted);
    }
    AudioMixerGroup* group = nullptr;
    if (AudioMixer* output = GetMixerOfGroup(m_OutputGroup, &group))
        output->ApplyRouting();
    ApplyRouting();
    if (AudioManager* manager = EnabledAudioManager())
        manager->RerouteMixerDependants(this);
}

void AudioMixer::UpdateSinks()
{
    AudioManager* manager = EnabledAudioManager();
    if (manager == nullptr || m_Memory == nullptr)
    {
        LOG_ERROR("Mixer is not initialized");
        return;
    }
    for (size_t i = 0; i < m_Sinks.size();)
    {
        AudioMixerOutputSink* sink = m_Sinks[i];
        if (sink->buffer == nullptr)
        {
            if (sink->dsp)
                SINK_CHECK(sink->dsp->release());
            delete sink;
            m_Sinks[i] = m_Sinks.back();
            m_Sinks.pop_back();
            continue;
        }
        if (sink->dsp == nullptr && sink->group != nullptr)
        {
            AudioEffectDefinition definition;
            FillMixerSinkDefinition(definition);
            EffectDefinitionHolder holder(definition);
            sink->dsp = holder.CreateDSP(manager->GetFMODSystem(), sink, nullptr, nullptr);
            audiokit::ChannelGroup* outputGroup = GetGroupChannelGroup(sink->group->GetGroupID());
            if (sink->dsp != nullptr && outputGroup != nullptr)
                SINK_CHECK(outputGroup->addDSP(sink->dsp, NULL));
        }
        ++i;
    }
}

void AudioMixer::ReleaseSinks()
{
    for (AudioMixerOutputSink* sink : m_Sinks)
    {
        if (sink->dsp && EnabledAudioManager() != nullptr)
            SINK_CHECK(sink->dsp->release());
        delete sink;
    }
    m_Sinks.clear();
}

void AudioMixer::ReleaseRuntime()
{
    if (m_Memory == nullptr)
        return;
    ReleaseSinks();
    AudioManager* manager = GetAudioManagerIfExists();
    DestroyAudioMixerMemory(m_Memory, *m_MixerConstant, manager ? manager->GetFMODSystem() : nullptr, m_Allocator);
    m_Memory = nullptr;
}

void AudioMixer::Unload()
{
    // A loop of outputs would come back here: each mixer unloads once.
    if (m_Unloading)
        return;
    m_Unloading = true;
    ReleaseRuntime();
    DestroyAudioMixerConstant(m_MixerConstant, m_Allocator);
    m_MixerConstant = nullptr;
    if (AudioManager* manager = GetAudioManagerIfExists())
        manager->UnloadMixersRoutedInto(*this);
    m_Unloading = false;
}

void AudioMixer::PrepareForDestroy()
{
    Unload();
    m_MixerNode.Unlink();
    NamedObject::PrepareForDestroy();
}

void AudioMixer::AfterLoad(AfterLoadMode mode)
{
    NamedObject::AfterLoad(mode);
    m_MixerNode.Unlink();
    if (AudioManager* manager = GetAudioManagerIfExists())
        manager->GetMixers().push_back(m_MixerNode);
}

template<class TransferFunction>
void AudioMixer::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_OutputGroup, "m_OutputGroup");
    transfer.Transfer(m_MasterGroup, "m_MasterGroup");
    transfer.Transfer(m_Snapshots, "m_Snapshots");
    transfer.Transfer(m_StartSnapshot, "m_StartSnapshot");
    transfer.Transfer(m_SuspendThreshold, "m_SuspendThreshold");
    transfer.Transfer(m_EnableSuspend, "m_EnableSuspend");
    transfer.Align();
    transfer.Transfer(m_UpdateMode, "m_UpdateMode");
    transfer.Align();
    if constexpr (TransferFunction::IsWriting())
    {
        if (m_MixerConstant == nullptr)
            m_MixerConstant = GenerateConstant();
        if (m_MixerConstant == nullptr)
        {
            LOG_ERROR("Unable to generate valid runtime data for serialization of AudioMixer: %s.", GetName());
            m_MixerConstant = CreateAudioMixerConstant(m_Allocator);
        }
    }
    AudioMixerConstantField field{&m_MixerConstant, &m_Allocator};
    transfer.Transfer(field, "m_MixerConstant");
    transfer.Align();
    if (field.refused)
        LOG_ERROR_OBJ(GetInstanceID(), "AudioMixer %s: its stored graph is malformed (%s); the mixer stays silent.", GetName(),
                      field.reason.c_str());
}
IMPLEMENT_OBJECT_SERIALIZE(AudioMixer)

// ---------------------------------------------------------------- group
AudioMixerGroup::AudioMixerGroup(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode)
{
}

AudioMixerGroup::~AudioMixerGroup() = default;

void AudioMixerGroup::AfterLoad(AfterLoadMode mode)
{
    NamedObject::AfterLoad(mode);
    if ((mode & kAfterLoadCreated) != 0)
        m_GroupID = CreateGUID();
}

template<class TransferFunction>
void AudioMixerGroup::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_AudioMixer, "m_AudioMixer");
    transfer.Transfer(m_GroupID, "m_GroupID");
    transfer.Transfer(m_Children, "m_Children");
    transfer.Align();
}
IMPLEMENT_OBJECT_SERIALIZE(AudioMixerGroup)

// ---------------------------------------------------------------- snapshot
AudioMixerSnapshot::AudioMixerSnapshot(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode)
{
}

AudioMixerSnapshot::~AudioMixerSnapshot() = default;

void AudioMixerSnapshot::AfterLoad(AfterLoadMode mode)
{
    NamedObject::AfterLoad(mode);
    if ((mode & kAfterLoadCreated) != 0)
        m_SnapshotID = CreateGUID();
}

template<class TransferFunction>
void AudioMixerSnapshot::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_AudioMixer, "m_AudioMixer");
    transfer.Transfer(m_SnapshotID, "m_SnapshotID");
}
IMPLEMENT_OBJECT_SERIALIZE(AudioMixerSnapshot)
