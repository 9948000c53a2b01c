#pragma once
// The mixer asset: the mixer (its constant and settings), one object per
// group (the point a source or another mixer plays into) and one per
// snapshot. Groups are found in the constant by GUID, snapshots by the
// CRC-32 of their name.
#include <cstdint>

#include "Modules/Audio/Public/AudioList.h"
#include "Modules/Audio/Public/AudioMixerConstant.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Utilities/GUID.h"

class AudioMixerGroup;
class AudioMixerSnapshot;
struct AudioMixerMemory;
struct AudioMixerOutputSink;
namespace audiokit
{
class ChannelGroup;
}

class AudioMixer : public NamedObject
{
public:
    AudioMixer(MemLabelId label, ObjectCreationMode mode);
    ~AudioMixer() override;

    void ResetToDefaults() override;
    void CheckConsistency() override;
    void PrepareForDestroy() override;
    // Joins the audio manager's mixers again at the end of the update order.
    void AfterLoad(AfterLoadMode mode) override;

    virtual void OnSnapshotChanged(PPtr<AudioMixerSnapshot>) {}
    // Overrides an exposed parameter until cleared; the kit gets it at the
    // next update. False (with a warning) for an unknown name.
    virtual bool SetFloat(const char* name, float value);
    virtual bool ClearFloat(const char* name);
    virtual bool CanSetFloat() const { return true; }
    virtual int GetStartSnapshotIndex();
    virtual void OnRuntimeCreated() {}
    // Back to the start snapshot with no overrides, pushed to the kit now.
    virtual void ResetToStartSnapshot();
    virtual void ClearAllFloats();
    // Nothing compiles constants in the player.
    virtual AudioMixerConstant* GenerateConstant() { return nullptr; }

    // Builds the runtime on first need (and routes the mixer).
    bool EnsureInitialized();
    void Update(float deltaTime);
    // Where sources and other mixers play into the group (the mute group
    // for a muted group); null for a GUID the mixer does not hold.
    audiokit::ChannelGroup* GetGroupChannelGroup(const GUID& groupID);
    // Resumes this mixer and every mixer down its chain of outputs.
    void WakeUp();
    void SetCurrentSnapshot(PPtr<AudioMixerSnapshot> snapshot);
    int GetSnapshotIndex(AudioMixerSnapshot* snapshot);
    void ApplyRouting();
    void RouteOutput();
    void UpdateMuteSolo();
    // Releases the kit graph; the constant stays, so it can be built again.
    void ReleaseRuntime();
    // Releases the runtime and the constant (nothing builds it again), and
    // unloads the mixers that play into this one.
    void Unload();

    AudioMixerMemory* GetMemory() const { return m_Memory; }
    dynamic_array<AudioMixerOutputSink*>& GetSinks() { return m_Sinks; }
    AudioListNode<AudioMixer>& GetMixerNode() { return m_MixerNode; }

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
    void SetUpdateMode(int32_t mode) { m_UpdateMode = mode; }
    void SetEnableSuspend(bool enable) { m_EnableSuspend = enable; }
    void SetSuspendThreshold(float dB) { m_SuspendThreshold = dB; }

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

    void UpdateSinks();
    void ReleaseSinks();
    // The audio manager when audio is on and the runtime is built (logging
    // when it cannot be); null otherwise.
    class AudioManager* ReadyAudioManager();
    AudioMixerMemory* m_Memory = nullptr;
    AudioListNode<AudioMixer> m_MixerNode;
    dynamic_array<AudioMixerOutputSink*> m_Sinks;
    bool m_Unloading = false;
};

// The mixer a group belongs to, when both resolve.
AudioMixer* GetMixerOfGroup(const PPtr<AudioMixerGroup>& group, AudioMixerGroup** resolved = nullptr);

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
