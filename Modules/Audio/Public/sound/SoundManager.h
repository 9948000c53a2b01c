#pragma once
// Shared kit sounds: a clip holds a SoundHandle, a counted reference to a
// SoundHandle::Instance that owns one kit sound (or a bank and the subsound
// taken from it). The SoundManager shares loaded instances between equal
// requests, follows sounds opening in the background, plays channels asked
// for while their sound was loading, and disposes instances nothing refers
// to. Main thread only.
#include <cstdint>

#include "Modules/Audio/Public/AudioList.h"
#include "Modules/Audio/Public/sound/SoundChannel.h"
#include "Runtime/Misc/StreamedResource.h"
#include "Runtime/Utilities/WeakPtr.h"
#include "platform/audiokit/AudioKitResult.h"

namespace audiokit
{
class Sound;
struct CreateSoundExInfo;
}
class SampleClip;

class SoundHandle
{
public:
    enum LoadState : int32_t
    {
        kLoadStateNone = 0,
        kLoadStateOpening = 1,
        kLoadStateSubsoundOpening = 2,
        kLoadStateLoaded = 3,
        kLoadStateFailed = 4,
    };
    enum Flags : uint32_t
    {
        kOwnInstancePerChannel = 1,
    };
    class Instance;

    SoundHandle() = default;
    explicit SoundHandle(WeakPtrSharedData<Instance>* data);
    SoundHandle(const SoundHandle& other);
    SoundHandle& operator=(const SoundHandle& other);
    ~SoundHandle();

    // Null when empty or once the instance was disposed.
    Instance* GetInstance() const { return m_Data ? m_Data->Get() : nullptr; }
    int GetLoadState() const;
    SampleClip* GetClip() const;
    audiokit::Sound* GetSound() const;
    SoundChannel CreateChannel(bool paused);
    void Release();
    bool SharesDataWith(const SoundHandle& other) const { return m_Data != nullptr && m_Data == other.m_Data; }

private:
    void Drop();
    WeakPtrSharedData<Instance>* m_Data = nullptr;
};

class SoundHandle::Instance
{
public:
    Instance(unsigned mode, SampleClip* clip, int loadState);
    ~Instance();
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    SoundChannel CreateChannel(SoundHandle& handle, bool paused);
    void Dispose();
    void ReleaseIfNotReferenced();
    void UpdateLoadState();
    void ResolveSubsound();
    SoundHandle MakeHandle() { return SoundHandle(m_WeakData); }

    int GetLoadState() const { return m_LoadState; }
    audiokit::Sound* GetSound() const { return m_Sound; }
    audiokit::Sound* GetBank() const { return m_FSB; }
    SampleClip* GetClip() const { return m_Clip.Get(); }
    unsigned GetMode() const { return m_Mode; }
    uint32_t GetFlags() const { return m_Flags; }
    int GetSubsoundIndex() const { return m_SubsoundIndex; }
    const StreamedResource& GetResource() const { return m_Resource; }
    bool IsDisposed() const { return m_Disposed; }
    int GetChannelCount() const { return m_Channels.size(); }
    Instance* GetNextSibling() const { return m_SiblingNext; }
    int GetReferenceCount() const { return m_WeakData ? m_WeakData->GetRefCount() : 0; }
    SoundUserData* GetUserData() { return &m_UserData; }
    static uint32_t GetUserDataTag();

private:
    friend class SoundManager;
    friend class SoundChannelInstance;
    void LeaveSiblingRing();
    void DetachWeakData();

    SoundUserData m_UserData;
    int m_SubsoundIndex = -1;
    AudioList<SoundChannelInstance> m_Channels;
    audiokit::Sound* m_FSB = nullptr;
    audiokit::Sound* m_Sound = nullptr;
    int m_LoadState;
    unsigned m_Mode;
    WeakPtr<SampleClip> m_Clip;
    uint32_t m_Flags = 0;
    StreamedResource m_Resource;
    AudioList<SoundChannelInstance> m_Pending;
    Instance* m_SiblingPrev = this;
    Instance* m_SiblingNext = this;
    int m_LoadingPasses = 0;
    bool m_Disposed = false;
    WeakPtrSharedData<Instance>* m_WeakData;
    AudioListNode<Instance> m_ListNode{this};
};

class SoundManager
{
public:
    SoundManager();
    ~SoundManager();
    SoundManager(const SoundManager&) = delete;
    SoundManager& operator=(const SoundManager&) = delete;

    SoundHandle GetHandle(const StreamedResource& resource, int subsoundIndex, unsigned mode, uint32_t flags, SampleClip* clip,
                          bool forceNew);
    audiokit::Result CreateSoundInternal(const char* nameOrData, unsigned mode, audiokit::CreateSoundExInfo* exinfo,
                                         SoundHandle& handle, uint32_t flags, SampleClip* clip);
    SoundHandle GetHandleFromFMODSound(SoundHandle::Instance* instance, uint32_t flags, SampleClip* clip);
    audiokit::Result CreateFMODSound(SoundHandle::Instance** instance, const char* nameOrData, unsigned mode, SampleClip* clip,
                                     uint64_t length, uint64_t fileOffset, audiokit::CreateSoundExInfo* exinfo);
    SoundHandle IntegrateFMODSound(SoundHandle::Instance* instance, const StreamedResource& resource, uint32_t flags,
                                   int subsoundIndex, int loadState);
    void DisposeSound(SoundHandle::Instance* instance);
    void Update();
    void UpdateChannels();
    void FlushDisposedSounds();
    void UnloadClip(SampleClip* clip);
    void RegisterModifiedClip(SampleClip& clip);

    // Every channel instance links itself here.
    AudioList<SoundChannelInstance>& GetChannelList() { return m_Channels; }
    int GetLoadingCount() const { return m_LoadingCount; }
    int GetLoadedCount() const { return m_LoadedCount; }
    int GetDisposedCount() const { return m_DisposedCount; }
    int GetDisposedLoadingCount() const { return m_DisposedLoadingCount; }

private:
    // Plays a loaded instance's sound on a free kit channel for `channel`;
    // false leaves the channel waiting.
    bool PlayPending(SoundHandle::Instance& instance, SoundChannelInstance& channel);

    AudioList<SoundChannelInstance> m_Channels;
    AudioList<SoundHandle::Instance> m_Loading;
    AudioList<SoundHandle::Instance> m_Loaded;
    AudioList<SoundHandle::Instance> m_Disposed;
    AudioList<SampleClip> m_ModifiedClips;
    int m_LoadingCount = 0;
    int m_LoadedCount = 0;
    int m_DisposedCount = 0;
    int m_DisposedLoadingCount = 0;
};

// Logs "Function %s may only be called from main thread!" and ends the
// process when called off the main thread.
void AudioCheckMainThread(const char* signature);
