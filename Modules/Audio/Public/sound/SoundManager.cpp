#include "Modules/Audio/Public/sound/SoundManager.h"

#include <cstdlib>

#include "Modules/Audio/Public/AudioClip.h"
#include "Modules/Audio/Public/AudioKitCheck.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/CRC32.h"
#include "platform/audiokit/AudioKit.h"

namespace
{
const char kInstanceUserDataString[] =
    "static const char *SoundUserDataGeneric::GetUserDataString() [T = SoundHandle::Instance]";

int ClipInstanceID(SampleClip* clip)
{
    return clip ? clip->GetInstanceID() : 0;
}

// The three outcomes of a failed play, as channel creation and the pending
// pass report them.
void LogPlayFailure(audiokit::Result result, SampleClip* clip)
{
    if (result == audiokit::kErrChannelAlloc)
        LOG_WARNING_OBJ(ClipInstanceID(clip), "Ran out of virtual channels. Sound will not be played.");
    else if (result == audiokit::kErrNotReady)
        LOG_WARNING_OBJ(ClipInstanceID(clip), "Streaming system overload -- deferring playback. FMOD Error: %s",
                        audiokit::ErrorString(result));
    else
        LOG_ERROR_OBJ(ClipInstanceID(clip), "Sound could not be played. FMOD Error: %s", audiokit::ErrorString(result));
}
}

void AudioCheckMainThread(const char* signature)
{
    if (Thread::IsMainThread())
        return;
    LOG_ERROR("Function %s may only be called from main thread!", signature);
    std::abort();
}

// ---------------------------------------------------------------- handles
SoundHandle::SoundHandle(WeakPtrSharedData<Instance>* data) : m_Data(data)
{
    if (m_Data)
        m_Data->AddRef();
}

SoundHandle::SoundHandle(const SoundHandle& other) : SoundHandle(other.m_Data)
{
}

SoundHandle& SoundHandle::operator=(const SoundHandle& other)
{
    if (other.m_Data)
        other.m_Data->AddRef();
    Drop();
    m_Data = other.m_Data;
    return *this;
}

SoundHandle::~SoundHandle()
{
    Drop();
}

void SoundHandle::Drop()
{
    WeakPtrSharedData<Instance>* data = m_Data;
    m_Data = nullptr;
    if (data == nullptr)
        return;
    Instance* instance = data->Get();
    data->Release();
    if (instance)
        instance->ReleaseIfNotReferenced();
}

void SoundHandle::Release()
{
    AudioCheckMainThread("void SoundHandle::Release()");
    Drop();
}

int SoundHandle::GetLoadState() const
{
    Instance* instance = GetInstance();
    return instance ? instance->GetLoadState() : kLoadStateNone;
}

SampleClip* SoundHandle::GetClip() const
{
    Instance* instance = GetInstance();
    return instance ? instance->GetClip() : nullptr;
}

audiokit::Sound* SoundHandle::GetSound() const
{
    Instance* instance = GetInstance();
    return instance ? instance->GetSound() : nullptr;
}

SoundChannel SoundHandle::CreateChannel(bool paused)
{
    AudioCheckMainThread("SoundChannel SoundHandle::CreateChannel(bool)");
    Instance* instance = GetInstance();
    if (instance == nullptr || instance->GetLoadState() == kLoadStateFailed)
        return SoundChannel();
    return instance->CreateChannel(*this, paused);
}

// ---------------------------------------------------------------- instances
uint32_t SoundHandle::Instance::GetUserDataTag()
{
    static const uint32_t tag = ComputeCRC32(kInstanceUserDataString, sizeof kInstanceUserDataString - 1);
    return tag;
}

SoundHandle::Instance::Instance(unsigned mode, SampleClip* clip, int loadState)
    : m_LoadState(loadState),
      m_Mode(mode),
      m_Clip(clip ? clip->GetWeakData() : nullptr),
      m_WeakData(new WeakPtrSharedData<Instance>(this))
{
    m_UserData.tag = GetUserDataTag();
    m_UserData.object = this;
    m_UserData.type = kInstanceUserDataString;
}

SoundHandle::Instance::~Instance()
{
    // Handles read none from here on, so stopping channels cannot reach
    // back into an instance being destroyed.
    DetachWeakData();
    while (AudioListNode<SoundChannelInstance>* node = m_Channels.first())
    {
        SoundChannelInstance* channel = node->owner;
        node->Unlink();
        channel->Stop();
    }
    LeaveSiblingRing();
    if (m_FSB)
        AUDIOKIT_CHECK(m_FSB->release());
    else if (m_Sound)
        AUDIOKIT_CHECK(m_Sound->release());
    m_ListNode.Unlink();
    m_Pending.Clear();
}

void SoundHandle::Instance::DetachWeakData()
{
    if (m_WeakData == nullptr)
        return;
    m_WeakData->Clear();
    m_WeakData->Release();
    m_WeakData = nullptr;
}

void SoundHandle::Instance::LeaveSiblingRing()
{
    m_SiblingPrev->m_SiblingNext = m_SiblingNext;
    m_SiblingNext->m_SiblingPrev = m_SiblingPrev;
    m_SiblingPrev = m_SiblingNext = this;
}

void SoundHandle::Instance::ResolveSubsound()
{
    int count = 0;
    AUDIOKIT_CHECK(m_FSB->getNumSubSounds(&count));
    audiokit::Sound* subsound = nullptr;
    if (count > 0 && m_SubsoundIndex >= 0 && m_FSB->getSubSound(m_SubsoundIndex, &subsound) == audiokit::kOK && subsound)
    {
        m_Sound = subsound;
        return;
    }
    m_Sound = m_FSB;
    m_FSB = nullptr;
}

void SoundHandle::Instance::UpdateLoadState()
{
    int state = 0;
    if (m_LoadState == kLoadStateOpening)
    {
        if (m_FSB == nullptr || m_FSB->getOpenState(&state, nullptr, nullptr) != audiokit::kOK)
            return;
        if (state == audiokit::kOpenStateReady)
        {
            ResolveSubsound();
            m_LoadState = m_FSB != nullptr ? kLoadStateSubsoundOpening : kLoadStateLoaded;
        }
        else if (state == audiokit::kOpenStateError)
            m_LoadState = kLoadStateFailed;
    }
    else if (m_LoadState == kLoadStateSubsoundOpening)
    {
        if (m_Sound == nullptr || m_Sound->getOpenState(&state, nullptr, nullptr) != audiokit::kOK)
            return;
        if (state == audiokit::kOpenStateReady)
        {
            AUDIOKIT_CHECK(m_Sound->setUserData(&m_UserData));
            m_LoadState = kLoadStateLoaded;
        }
        else if (state == audiokit::kOpenStateError)
            m_LoadState = kLoadStateFailed;
    }
}

SoundChannel SoundHandle::Instance::CreateChannel(SoundHandle& handle, bool paused)
{
    if (m_LoadState == kLoadStateFailed)
        return SoundChannel();
    if (m_Disposed)
    {
        LOG_ERROR("Error: Trying to play disposed sound!\n");
        return SoundChannel();
    }
    SoundManager* manager = GetSoundManager();
    if (manager == nullptr)
        return SoundChannel();
    if ((m_Flags & SoundHandle::kOwnInstancePerChannel) && !m_Channels.empty())
    {
        SoundHandle sibling = manager->GetHandle(m_Resource, m_SubsoundIndex, m_Mode, m_Flags, m_Clip.Get(), true);
        Instance* created = sibling.GetInstance();
        if (created == nullptr)
            return SoundChannel();
        created->m_SiblingNext = m_SiblingNext;
        created->m_SiblingPrev = this;
        m_SiblingNext->m_SiblingPrev = created;
        m_SiblingNext = created;
        if (created->m_LoadState == kLoadStateFailed)
        {
            created->Dispose();
            return SoundChannel();
        }
        handle = sibling;
        if (created->m_LoadState == kLoadStateLoaded)
            return created->CreateChannel(handle, paused);
        SoundChannel channel = SoundChannel::Create(handle, paused);
        created->m_Pending.push_back(channel->m_PendingNode);
        created->m_Channels.push_back(channel->m_InstanceNode);
        return channel;
    }
    SoundChannel channel = SoundChannel::Create(handle, paused);
    if (m_LoadState != kLoadStateLoaded)
    {
        m_Pending.push_back(channel->m_PendingNode);
        m_Channels.push_back(channel->m_InstanceNode);
        return channel;
    }
    audiokit::Channel* kitChannel = nullptr;
    audiokit::System* system = GetAudioManager().GetFMODSystem();
    const audiokit::Result result = system->playSound(audiokit::kChannelFree, m_Sound, true, &kitChannel);
    if (result == audiokit::kOK)
    {
        m_Channels.push_back(channel->m_InstanceNode);
        channel->SetFMODChannel(kitChannel);
        return channel;
    }
    LogPlayFailure(result, m_Clip.Get());
    if (result == audiokit::kErrNotReady)
    {
        m_Pending.push_back(channel->m_PendingNode);
        m_Channels.push_back(channel->m_InstanceNode);
        return channel;
    }
    channel->Stop();
    return SoundChannel();
}

void SoundHandle::Instance::ReleaseIfNotReferenced()
{
    if (m_WeakData == nullptr || m_WeakData->GetRefCount() != 1)
        return;
    if (m_LoadState != kLoadStateLoaded && m_LoadState != kLoadStateFailed)
        return;
    if (SoundManager* manager = GetSoundManager())
        manager->DisposeSound(this);
}

void SoundHandle::Instance::Dispose()
{
    SoundHandle hold = MakeHandle();
    while (AudioListNode<SoundChannelInstance>* node = m_Channels.first())
    {
        SoundChannelInstance* channel = node->owner;
        node->Unlink();
        channel->Stop();
    }
    DetachWeakData();
    LeaveSiblingRing();
    if (SoundManager* manager = GetSoundManager())
        manager->DisposeSound(this);
}

// ---------------------------------------------------------------- manager
SoundManager::SoundManager() = default;

SoundManager::~SoundManager()
{
    audiokit::System* system = GetAudioManager().GetFMODSystem();
    while (!m_Loading.empty())
    {
        Update();
        if (system == nullptr || system->update() != audiokit::kOK)
            break;
    }
    while (AudioListNode<SoundHandle::Instance>* node = m_Loaded.first())
        node->owner->Dispose();
    FlushDisposedSounds();
    // Whatever could not finish (no kit left to open it) goes now.
    m_Loading.ForEach([](SoundHandle::Instance* instance) { delete instance; });
    m_Channels.ForEach([](SoundChannelInstance* channel) { channel->m_ManagerNode.Unlink(); });
    m_ModifiedClips.Clear();
}

audiokit::Result SoundManager::CreateFMODSound(SoundHandle::Instance** instance, const char* nameOrData, unsigned mode,
                                               SampleClip* clip, uint64_t length, uint64_t fileOffset,
                                               audiokit::CreateSoundExInfo* exinfo)
{
    // Also called on the loading thread (clips open their sound there).
    if (instance == nullptr)
        return audiokit::kErrInvalidParam;
    audiokit::CreateSoundExInfo own;
    const bool ownInfo = exinfo == nullptr;
    if (ownInfo)
    {
        own.cbsize = 216;
        own.length = length;
        own.fileOffset = fileOffset;
        own.suggestedSoundType = (mode & audiokit::kModeNonBlocking) ? 0 : 8;
        exinfo = &own;
    }
    SoundHandle::Instance* created = new SoundHandle::Instance(
        mode, clip, (mode & audiokit::kModeNonBlocking) ? SoundHandle::kLoadStateOpening : SoundHandle::kLoadStateSubsoundOpening);
    exinfo->userData = created->GetUserData();
    audiokit::Sound* sound = nullptr;
    audiokit::System* system = GetAudioManager().GetFMODSystem();
    audiokit::Result result = system->createSound(nameOrData, mode, exinfo, &sound);
    if (result == audiokit::kErrFormat)
    {
        if (ownInfo)
            exinfo->suggestedSoundType = 0;
        result = system->createSound(nameOrData, mode, exinfo, &sound);
    }
    if (result != audiokit::kOK)
    {
        LOG_ERROR("Error: Cannot create FMOD::Sound instance for resource %s, (%s)", (mode & audiokit::kModeOpenMemory) || nameOrData == nullptr ? "(memory)" : nameOrData,
                  audiokit::ErrorString(result));
        delete created;
        *instance = nullptr;
        return result;
    }
    created->m_FSB = sound;
    created->m_Sound = nullptr;
    *instance = created;
    return audiokit::kOK;
}

SoundHandle SoundManager::IntegrateFMODSound(SoundHandle::Instance* instance, const StreamedResource& resource, uint32_t flags,
                                             int subsoundIndex, int loadState)
{
    AudioCheckMainThread("SoundHandle SoundManager::IntegrateFMODSound(SoundHandle::Instance *, const StreamedResource &, "
                         "UInt32, int, SoundHandle::LoadState)");
    instance->m_SubsoundIndex = subsoundIndex;
    if (loadState == SoundHandle::kLoadStateOpening && !(instance->m_Mode & audiokit::kModeNonBlocking))
    {
        instance->ResolveSubsound();
        loadState = SoundHandle::kLoadStateLoaded;
    }
    instance->m_Flags = flags;
    instance->m_LoadState = loadState;
    instance->m_Resource = resource;
    if (instance->m_Sound)
        AUDIOKIT_CHECK(instance->m_Sound->setUserData(instance->GetUserData()));
    if (loadState == SoundHandle::kLoadStateLoaded)
        m_Loaded.push_back(instance->m_ListNode);
    else
        m_Loading.push_back(instance->m_ListNode);
    SampleClip* clip = instance->GetClip();
    audiokit::Sound* sound = instance->m_FSB ? instance->m_FSB : instance->m_Sound;
    if (clip && clip->GetCompressionFormat() == kAudioCompressionAAC && sound)
    {
        const unsigned start = 2112;
        const unsigned end = start + unsigned(clip->GetLength() * float(clip->GetFrequency()));
        AUDIOKIT_CHECK(sound->setLoopPoints(start, audiokit::kTimeUnitPcm, end, audiokit::kTimeUnitPcm));
    }
    return instance->MakeHandle();
}

SoundHandle SoundManager::GetHandle(const StreamedResource& resource, int subsoundIndex, unsigned mode, uint32_t flags,
                                    SampleClip* clip, bool forceNew)
{
    AudioCheckMainThread("SoundHandle SoundManager::GetHandle(const StreamedResource &, int, FMOD_MODE, UInt32, SampleClip *, bool)");
    if (!forceNew)
    {
        for (AudioListNode<SoundHandle::Instance>* node = m_Loaded.first(); node; node = m_Loaded.nextOf(node))
        {
            SoundHandle::Instance* instance = node->owner;
            if (instance->m_Resource == resource && instance->m_SubsoundIndex == subsoundIndex && instance->m_Mode == mode &&
                !(instance->m_Flags & SoundHandle::kOwnInstancePerChannel))
                return instance->MakeHandle();
        }
    }
    SoundHandle::Instance* instance = nullptr;
    if (CreateFMODSound(&instance, resource.m_Source.c_str(), mode, clip, resource.m_Size, resource.m_Offset, nullptr) !=
        audiokit::kOK)
        return SoundHandle();
    return IntegrateFMODSound(instance, resource, flags, subsoundIndex, SoundHandle::kLoadStateOpening);
}

SoundHandle SoundManager::GetHandleFromFMODSound(SoundHandle::Instance* instance, uint32_t flags, SampleClip*)
{
    AudioCheckMainThread("SoundHandle SoundManager::GetHandleFromFMODSound(SoundHandle::Instance *, UInt32, SampleClip *)");
    audiokit::Sound* sound = instance->m_FSB ? instance->m_FSB : instance->m_Sound;
    if (sound == nullptr)
        return SoundHandle();
    for (AudioListNode<SoundHandle::Instance>* node = m_Loaded.first(); node; node = m_Loaded.nextOf(node))
        if (node->owner->m_LoadState == SoundHandle::kLoadStateLoaded && node->owner->m_Sound == sound)
            return node->owner->MakeHandle();
    instance->m_FSB = sound;
    instance->m_Sound = nullptr;
    return IntegrateFMODSound(instance, StreamedResource(), flags, -1, SoundHandle::kLoadStateOpening);
}

audiokit::Result SoundManager::CreateSoundInternal(const char* nameOrData, unsigned mode, audiokit::CreateSoundExInfo* exinfo,
                                                   SoundHandle& handle, uint32_t flags, SampleClip* clip)
{
    SoundHandle::Instance* instance = nullptr;
    const audiokit::Result result = CreateFMODSound(&instance, nameOrData, mode, clip, 0, 0, exinfo);
    if (result != audiokit::kOK)
    {
        handle = SoundHandle();
        return result;
    }
    instance->m_Sound = instance->m_FSB;
    instance->m_FSB = nullptr;
    handle = IntegrateFMODSound(instance, StreamedResource(), flags, -1, SoundHandle::kLoadStateLoaded);
    return audiokit::kOK;
}

void SoundManager::DisposeSound(SoundHandle::Instance* instance)
{
    if (instance->m_Disposed)
        return;
    instance->m_Disposed = true;
    m_Disposed.push_back(instance->m_ListNode);
}

bool SoundManager::PlayPending(SoundHandle::Instance& instance, SoundChannelInstance& channel)
{
    audiokit::Channel* kitChannel = nullptr;
    const audiokit::Result result =
        GetAudioManager().GetFMODSystem()->playSound(audiokit::kChannelFree, instance.m_Sound, true, &kitChannel);
    if (result != audiokit::kOK)
    {
        LogPlayFailure(result, instance.GetClip());
        return false;
    }
    channel.m_PendingNode.Unlink();
    channel.SetFMODChannel(kitChannel);
    return true;
}

void SoundManager::UpdateChannels()
{
    m_Channels.ForEach([](SoundChannelInstance* channel) { channel->Update(); });
}

void SoundManager::Update()
{
    AudioCheckMainThread("void SoundManager::Update()");
    UpdateChannels();
    int loading = 0;
    m_Loading.ForEach([&](SoundHandle::Instance* instance) {
        ++loading;
        ++instance->m_LoadingPasses;
        instance->UpdateLoadState();
        if (instance->m_LoadState == SoundHandle::kLoadStateLoaded)
        {
            instance->m_Pending.ForEach([&](SoundChannelInstance* channel) { PlayPending(*instance, *channel); });
            m_Loaded.push_back(instance->m_ListNode);
        }
        else if (instance->m_LoadState == SoundHandle::kLoadStateFailed)
            instance->Dispose();
    });
    // A channel deferred while its sound was already loaded (the kit was
    // not ready for it) is retried here, or it would never play.
    m_Loaded.ForEach([&](SoundHandle::Instance* instance) {
        instance->m_Pending.ForEach([&](SoundChannelInstance* channel) { PlayPending(*instance, *channel); });
    });
    int disposed = 0, disposedLoading = 0;
    m_Disposed.ForEach([&](SoundHandle::Instance* instance) {
        ++disposed;
        if (instance->m_LoadState == SoundHandle::kLoadStateLoaded || instance->m_LoadState == SoundHandle::kLoadStateFailed)
        {
            delete instance;
            return;
        }
        ++disposedLoading;
        instance->UpdateLoadState();
    });
    m_LoadingCount = loading;
    m_LoadedCount = m_Loaded.size();
    m_DisposedCount = disposed;
    m_DisposedLoadingCount = disposedLoading;
}

void SoundManager::FlushDisposedSounds()
{
    AudioCheckMainThread("void SoundManager::FlushDisposedSounds()");
    if (m_Disposed.empty())
        return;
    audiokit::System* system = GetAudioManager().GetFMODSystem();
    Update();
    if (system)
        system->update();
    while (!m_Disposed.empty())
    {
        Thread::Sleep(0.01);
        Update();
        if (system)
            system->update();
    }
}

void SoundManager::UnloadClip(SampleClip* clip)
{
    AudioCheckMainThread("void SoundManager::UnloadClip(const SampleClip *)");
    auto dispose = [clip](SoundHandle::Instance* instance) {
        SampleClip* owner = instance->GetClip();
        if (owner == clip || (owner == nullptr && clip != nullptr && instance->m_Resource == clip->GetResource()))
            instance->Dispose();
    };
    m_Loading.ForEach(dispose);
    m_Loaded.ForEach(dispose);
    FlushDisposedSounds();
    if (clip)
        clip->m_ModifiedNode.Unlink();
}

void SoundManager::RegisterModifiedClip(SampleClip& clip)
{
    m_ModifiedClips.push_back(clip.m_ModifiedNode);
}
