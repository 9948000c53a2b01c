#include "Modules/Audio/Public/AudioClip.h"

#include "Modules/Audio/Public/AudioKitCheck.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "platform/audiokit/AudioKit.h"
#include "serialize/TransferKinds.h"

BRUME_IMPLEMENT_OBJECT_CLASS(SampleClip, &NamedObject::s_TypeRecord, "SampleClip", "", 271, false, nullptr, nullptr, nullptr)
BRUME_IMPLEMENT_OBJECT_CLASS(AudioClip, &SampleClip::s_TypeRecord, "AudioClip", "", 83, false, nullptr, nullptr, nullptr)

bool IsAudioEnabled()
{
    AudioManager* manager = GetAudioManagerIfExists();
    return manager != nullptr && !manager->GetDisableAudio() && manager->GetSoundManager() != nullptr;
}

SampleClip::SampleClip(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_WeakData(new WeakPtrSharedData<SampleClip>(this))
{
}

SampleClip::~SampleClip()
{
    if (m_WeakData)
    {
        m_WeakData->Clear();
        m_WeakData->Release();
    }
}

void SampleClip::PrepareForDestroy()
{
    m_ModifiedNode.Unlink();
    // Sound instances may outlive the clip; they read none from now on.
    if (m_WeakData)
    {
        m_WeakData->Clear();
        m_WeakData->Release();
        m_WeakData = nullptr;
    }
    NamedObject::PrepareForDestroy();
}

unsigned SampleClip::GetMode() const
{
    const bool hardware = m_CompressionFormat == 4 || m_CompressionFormat == 5 || m_CompressionFormat == 8;
    unsigned mode = hardware ? 0x32u : 0x52u;
    if (m_IsTrackerFormat)
    {
        mode |= 0x4000;
        if (m_LoadInBackground)
            LOG_ERROR_OBJ(GetInstanceID(),
                          "At present background loading of tracked music files is not supported and will therefore block the "
                          "system. Consider changing the load type of the AudioClip such that it is loaded when the scene is "
                          "initialized.");
    }
    else if (m_LoadInBackground)
        mode |= audiokit::kModeNonBlocking;
    int loadType = m_LoadType;
    if (m_Channels >= 3 && m_CompressionFormat != kAudioCompressionPCM && loadType == kCompressedInMemory)
        loadType = kStreaming;
    else if (m_Channels < 3 && m_Length < 0.5f && loadType == kStreaming)
        loadType = kCompressedInMemory;
    if (loadType == kDecompressOnLoad)
        mode |= audiokit::kModeCreateSample;
    else if (loadType == kCompressedInMemory)
        mode |= audiokit::kModeCreateCompressedSample;
    else
        mode |= audiokit::kModeCreateStream;
    return mode;
}

bool SampleClip::NeedsOwnSoundInstance() const
{
    const bool stream = (GetMode() & audiokit::kModeCreateStream) != 0;
    return m_IsTrackerFormat ? stream || m_LoadType == kCompressedInMemory : stream;
}

void SampleClip::LoadSound()
{
    if (!IsAudioEnabled() || m_Resource.m_Source.empty())
        return;
    m_Sound = GetSoundManager()->GetHandle(m_Resource, m_SubsoundIndex, GetMode(),
                                           NeedsOwnSoundInstance() ? SoundHandle::kOwnInstancePerChannel : 0, this, false);
}

bool SampleClip::LoadAudioData()
{
    if (!IsAudioEnabled())
        return true;
    LoadSound();
    if (!m_PreloadAudioData)
        GetSoundManager()->RegisterModifiedClip(*this);
    return true;
}

bool SampleClip::UnloadAudioData()
{
    if (!IsAudioEnabled())
        return true;
    const int state = m_Sound.GetLoadState();
    if (m_Sound.GetInstance() != nullptr && state != SoundHandle::kLoadStateLoaded && state != SoundHandle::kLoadStateFailed)
        LOG_WARNING_OBJ(GetInstanceID(),
                        "Dynamically unloading a sound that hasn't finished loading yet. If you see this message a lot, some "
                        "scripts may be doing too many dynamic load/unload operations which will negatively affect performance.");
    m_Sound.Release();
    GetSoundManager()->UnloadClip(this);
    if (m_PreloadAudioData)
        GetSoundManager()->RegisterModifiedClip(*this);
    return true;
}

int SampleClip::GetLoadState() const
{
    if (!IsAudioEnabled())
        return SoundHandle::kLoadStateNone;
    return m_Sound.GetLoadState();
}

SoundChannel SampleClip::CreateChannel(bool paused, uint64_t startTime)
{
    if (!IsAudioEnabled())
        return SoundChannel();
    if (m_Sound.GetInstance() == nullptr)
        LoadSound();
    SoundChannel channel = m_Sound.CreateChannel(paused);
    if (channel && startTime != 0)
        AudioKitCheck(channel->setDelay(audiokit::kDelayDspClockStart, unsigned(startTime >> 32), unsigned(startTime)), __FILE__,
                      __LINE__,
                      "channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_START, Brume_HiWord(startTime), Brume_LoWord(startTime))");
    return channel;
}

void SampleClip::ReleaseSoundHandle(const SoundHandle& handle)
{
    if (m_Sound.SharesDataWith(handle))
        m_Sound.Release();
}

AudioClip::AudioClip(MemLabelId label, ObjectCreationMode mode) : SampleClip(label, mode)
{
}

AudioClip::~AudioClip()
{
    delete m_PendingSound;
}

void AudioClip::PrepareForDestroy()
{
    ReleaseSound();
    SampleClip::PrepareForDestroy();
}

void AudioClip::AfterLoadThreaded()
{
    // Opening the sound here keeps the decoding off the main thread; the
    // sound manager takes it over in AfterLoad.
    AudioManager* manager = GetAudioManagerIfExists();
    if (manager == nullptr || !IsAudioEnabled() || !m_PreloadAudioData || m_LoadType == kStreaming || m_Resource.m_Source.empty())
        return;
    SoundHandle::Instance* instance = nullptr;
    if (GetSoundManager()->CreateFMODSound(&instance, m_Resource.m_Source.c_str(), GetMode(), this, m_Resource.m_Size,
                                           m_Resource.m_Offset, nullptr) == audiokit::kOK)
        m_PendingSound = instance;
}

void AudioClip::AfterLoad(AfterLoadMode mode)
{
    SampleClip::AfterLoad(mode);
    if (!IsAudioEnabled())
        return;
    if ((mode & 2) && m_PendingSound)
    {
        m_Sound = GetSoundManager()->IntegrateFMODSound(m_PendingSound, m_Resource,
                                                        NeedsOwnSoundInstance() ? SoundHandle::kOwnInstancePerChannel : 0,
                                                        m_SubsoundIndex, SoundHandle::kLoadStateOpening);
        m_PendingSound = nullptr;
    }
    else if (m_PreloadAudioData && m_LoadType != kStreaming)
        Reload();
}

bool AudioClip::Reload()
{
    if (!IsAudioEnabled())
        return false;
    ReleaseSound();
    LoadSound();
    return m_Sound.GetInstance() != nullptr;
}

void AudioClip::ReleaseSound()
{
    m_Sound.Release();
    if (SoundManager* manager = GetSoundManager())
        manager->UnloadClip(this);
}

template<class TransferFunction>
void AudioClip::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_LoadType, "m_LoadType");
    transfer.Transfer(m_Channels, "m_Channels");
    transfer.Transfer(m_Frequency, "m_Frequency");
    transfer.Transfer(m_BitsPerSample, "m_BitsPerSample");
    transfer.Transfer(m_Length, "m_Length");
    transfer.Transfer(m_IsTrackerFormat, "m_IsTrackerFormat");
    transfer.Transfer(m_Ambisonic, "m_Ambisonic");
    transfer.Align();
    transfer.Transfer(m_SubsoundIndex, "m_SubsoundIndex");
    transfer.Transfer(m_PreloadAudioData, "m_PreloadAudioData");
    transfer.Transfer(m_LoadInBackground, "m_LoadInBackground");
    transfer.Transfer(m_Legacy3D, "m_Legacy3D");
    transfer.Align();
    transfer.Transfer(m_Resource, "m_Resource");
    transfer.Transfer(m_CompressionFormat, "m_CompressionFormat");
    transfer.Align();
}
IMPLEMENT_OBJECT_SERIALIZE(AudioClip)
