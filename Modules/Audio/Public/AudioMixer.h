#pragma once
// The mixer asset: the mixer (its constant and settings), one object per
// group (the point a source or another mixer plays into) and one per
// snapshot. Groups are found in the constant by GUID, snapshots by the
// CRC-32 of their name.
#include <cstdint>

#include "Modules/Audio/Public/AudioMixerConstant.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Utilities/GUID.h"

class AudioMixerGroup;
class AudioMixerSnapshot;

class AudioMixer : public NamedObject
{
public:
    AudioMixer(MemLabelId label, ObjectCreationMode mode);
    ~AudioMixer() override;

    void ResetToDefaults() override;
    void CheckConsistency() override;
    void PrepareForDestroy() override;

    // Frees the constant; nothing builds it again.
    void Unload();

    const AudioMixerConstant* GetConstant() const { return m_MixerConstant; }
    RuntimeBaseAllocator& GetAllocator() { return m_Allocator; }
    PPtr<AudioMixerGroup> GetOutputGroup() const { return m_OutputGroup; }
    void SetOutputGroup(PPtr<AudioMixerGroup> group) { m_OutputGroup = group; }
    PPtr<AudioMixerSnapshot> GetStartSnapshot() const { return m_StartSnapshot; }
    void SetStartSnapshot(PPtr<AudioMixerSnapshot> snapshot) { m_StartSnapshot = snapshot; }
    dynamic_array<PPtr<AudioMixerSnapshot>>& GetSnapshots() { return m_Snapshots; }
    float GetSuspendThreshold() const { return m_SuspendThreshold; }
    bool GetEnableSuspend() const { return m_EnableSuspend; }
    int32_t GetUpdateMode() const { return m_UpdateMode; }
    // Nothing compiles constants in the player.
    AudioMixerConstant* GenerateConstant() { return nullptr; }

    DECLARE_OBJECT_SERIALIZE()
    BRUME_DECLARE_OBJECT_CLASS

private:
    audio::memory::HeapAllocator m_Allocator;
    PPtr<AudioMixerGroup> m_OutputGroup;
    PPtr<AudioMixerGroup> m_MasterGroup;
    dynamic_array<PPtr<AudioMixerSnapshot>> m_Snapshots;
    PPtr<AudioMixerSnapshot> m_StartSnapshot;
    float m_SuspendThreshold = -80.0f;
    bool m_EnableSuspend = true;
    int32_t m_UpdateMode = 0;
    AudioMixerConstant* m_MixerConstant = nullptr;
};

class AudioMixerGroup : public NamedObject
{
public:
    AudioMixerGroup(MemLabelId label, ObjectCreationMode mode);
    ~AudioMixerGroup() override;
    // Groups made at run time get a fresh GUID; loaded ones keep theirs.
    void AfterLoad(AfterLoadMode mode) override;

    PPtr<AudioMixer> GetAudioMixer() const { return m_AudioMixer; }
    void SetAudioMixer(PPtr<AudioMixer> mixer) { m_AudioMixer = mixer; }
    const GUID& GetGroupID() const { return m_GroupID; }
    void SetGroupID(const GUID& id) { m_GroupID = id; }

    DECLARE_OBJECT_SERIALIZE()
    BRUME_DECLARE_OBJECT_CLASS

private:
    PPtr<AudioMixer> m_AudioMixer;
    GUID m_GroupID;
    dynamic_array<PPtr<AudioMixerGroup>> m_Children;
};

class AudioMixerSnapshot : public NamedObject
{
public:
    AudioMixerSnapshot(MemLabelId label, ObjectCreationMode mode);
    ~AudioMixerSnapshot() override;
    void AfterLoad(AfterLoadMode mode) override;

    PPtr<AudioMixer> GetAudioMixer() const { return m_AudioMixer; }
    void SetAudioMixer(PPtr<AudioMixer> mixer) { m_AudioMixer = mixer; }
    const GUID& GetSnapshotID() const { return m_SnapshotID; }

    DECLARE_OBJECT_SERIALIZE()
    BRUME_DECLARE_OBJECT_CLASS

private:
    PPtr<AudioMixer> m_AudioMixer;
    GUID m_SnapshotID;
};
