#include "Modules/Audio/Public/AudioMixer.h"

#include "Modules/Audio/Public/AudioMixerConstantTransfer.h"
#include "Runtime/Logging/LogAssert.h"
#include "serialize/TransferKinds.h"

BRUME_IMPLEMENT_OBJECT_CLASS(AudioMixer, &NamedObject::s_TypeRecord, "AudioMixer", "", 240, false, nullptr, nullptr, nullptr)
BRUME_IMPLEMENT_OBJECT_CLASS(AudioMixerGroup, &NamedObject::s_TypeRecord, "AudioMixerGroup", "", 273, false, nullptr, nullptr,
                             nullptr)
BRUME_IMPLEMENT_OBJECT_CLASS(AudioMixerSnapshot, &NamedObject::s_TypeRecord, "AudioMixerSnapshot", "", 272, false, nullptr,
                             nullptr, nullptr)

// ---------------------------------------------------------------- mixer
AudioMixer::AudioMixer(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode), m_Allocator(label)
{
}

AudioMixer::~AudioMixer()
{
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

void AudioMixer::Unload()
{
    DestroyAudioMixerConstant(m_MixerConstant, m_Allocator);
    m_MixerConstant = nullptr;
}

void AudioMixer::PrepareForDestroy()
{
    Unload();
    NamedObject::PrepareForDestroy();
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
