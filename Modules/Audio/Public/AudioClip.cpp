#include "Modules/Audio/Public/AudioClip.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Modules/Audio/Public/AudioKitCheck.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/AudioScriptBuffers.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"
#include "Modules/BrumeWebRequest/Public/IWWWStream.h"
#include "platform/audiokit/AudioKit.h"
#include "serialize/TransferKinds.h"

BRUME_IMPLEMENT_OBJECT_CLASS(SampleClip, &NamedObject::s_TypeRecord, "SampleClip", "", 271, false, nullptr, nullptr, nullptr)
BRUME_IMPLEMENT_MODULE_OBJECT_CLASS(AudioClip, &SampleClip::s_TypeRecord, "AudioClip", "", "Audio", 83, false, nullptr, nullptr, nullptr)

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
    ReleaseWebStream();
    delete m_Legacy;
}

AudioClip::Legacy& AudioClip::GetOrCreateLegacy()
{
    if (m_Legacy == nullptr)
        m_Legacy = new Legacy();
    return *m_Legacy;
}

void AudioClip::ReleaseWebStream()
{
    if (m_Legacy != nullptr && m_Legacy->webStream != nullptr)
    {
        m_Legacy->webStream->Release();
        m_Legacy->webStream = nullptr;
    }
}

void AudioClip::PrepareForDestroy()
{
    ReleaseSound();
    ReleaseWebStream();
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
    AudioManager& manager = GetAudioManager();
    if (m_Legacy != nullptr && m_Legacy->hasExternalSource && m_Legacy->webStream != nullptr)
    {
        if (m_Legacy->playWhileDownloading || m_Legacy->webStream->IsDone())
            if (SoundHandle::Instance* instance = manager.CreateSoundFromWWW(
                    m_Legacy->webStream, m_Legacy->soundType, m_Legacy->soundFormat, m_Frequency, m_Channels,
                    m_Legacy->playWhileDownloading, m_Legacy->compressed, this))
                m_Sound = GetSoundManager()->GetHandleFromFMODSound(instance, 0, this);
    }
    else if (m_Legacy != nullptr && m_Legacy->hasExternalSource && m_Legacy->movie != nullptr)
    {
        if (SoundHandle::Instance* instance = manager.CreateMovieSound(this))
            m_Sound = GetSoundManager()->GetHandleFromFMODSound(instance, 0, this);
    }
    else if (m_Legacy != nullptr && m_Legacy->scriptFed)
        CreateScriptFedSound();
    else
        LoadSound();
    if (m_Sound.GetInstance() == nullptr)
        return false;
    if (m_Legacy != nullptr)
        m_Legacy->state = 0;
    return true;
}

void AudioClip::ReleaseSound()
{
    m_Sound.Release();
    if (SoundManager* manager = GetSoundManager())
        manager->UnloadClip(this);
}

// ---------------------------------------------------------------- script-fed clips
// Kit callbacks: they reach the clip through the sound's user data and its
// weak cell, so a clip that is gone is never touched.
struct AudioClipCallbacks
{
    static AudioClip* ClipOf(audiokit::Sound* sound, const char* signature)
    {
        void* data = nullptr;
        if (sound == nullptr || sound->getUserData(&data) != audiokit::kOK || data == nullptr)
            return nullptr;
        const SoundUserData* record = static_cast<const SoundUserData*>(data);
        if (record->tag != SoundHandle::Instance::GetUserDataTag() || record->object == nullptr)
            return nullptr;
        SampleClip* clip = static_cast<SoundHandle::Instance*>(record->object)->GetClip();
        if (clip == nullptr || !clip->Is<AudioClip>())
            return nullptr;
        AudioClip* audioClip = static_cast<AudioClip*>(clip);
        if (audioClip->m_Legacy == nullptr)
        {
            LOG_ERROR("Trying to call %s on non-legacy AudioClip!", signature);
            return nullptr;
        }
        return audioClip;
    }

    static audiokit::Result Read(audiokit::Sound* sound, void* data, unsigned length)
    {
        AudioClip* clip =
            ClipOf(sound, "static FMOD_RESULT AudioClip::ScriptPCMReadCallback(FMOD_SOUND *, void *, unsigned int)");
        AudioManager* manager = GetAudioManagerIfExists();
        if (clip == nullptr || manager == nullptr)
            return audiokit::kErrFileEof;
        const AudioClip::Legacy& legacy = *clip->m_Legacy;
        ScriptingObjectPtr instance = clip->GetCachedScriptingObject();
        if (legacy.pcmReader == nullptr || instance == nullptr)
            return audiokit::kOK;
        ScriptingAttachCurrentThreadIfNeeded(legacy.domain);
        AudioScriptBuffers& buffers = manager->GetScriptBuffers();
        Mutex::AutoLock lock(buffers.GetPCMMutex());
        // The array holds a few thousand floats: longer reads go in pieces.
        const uint32_t piece = buffers.GetPCMArrayLength();
        float* out = static_cast<float*>(data);
        const uint32_t total = length / sizeof(float);
        for (uint32_t done = 0; done < total && piece != 0;)
        {
            const uint32_t count = std::min(piece, total - done);
            ScriptingArrayPtr array = buffers.GetPCMReadArray(count);
            if (array == nullptr)
                break;
            float* values = static_cast<float*>(ScriptingArrayElementAddress(array, 0, sizeof(float)));
            ScriptingInvocation invocation;
            invocation.InitWithObjectAndMethod(instance, legacy.pcmReader);
            invocation.AddArray(array);
            invocation.objectInstanceID = clip->GetInstanceID();
            invocation.logException = true;
            ScriptingExceptionPtr exception = nullptr;
            invocation.Invoke(&exception);
            if (exception == nullptr)
                std::memcpy(out + done, values, count * sizeof(float));
            done += count;
        }
        return audiokit::kOK;
    }

    static audiokit::Result MovieRead(audiokit::Sound* sound, void* data, unsigned length)
    {
        AudioClip* clip = ClipOf(sound, "static FMOD_RESULT AudioClip::moviepcmread(FMOD_SOUND *, void *, unsigned int)");
        if (clip == nullptr)
            return audiokit::kErrFileNotFound;
        return clip->GetQueuedAudioData(data, length) ? audiokit::kOK : audiokit::kErrNotReady;
    }

    static audiokit::Result SetPosition(audiokit::Sound* sound, int, unsigned position, unsigned)
    {
        AudioClip* clip = ClipOf(
            sound, "static FMOD_RESULT AudioClip::ScriptPCMSetPositionCallback(FMOD_SOUND *, int, unsigned int, FMOD_TIMEUNIT)");
        if (clip == nullptr)
            return audiokit::kErrCouldNotSeek;
        const AudioClip::Legacy& legacy = *clip->m_Legacy;
        ScriptingObjectPtr instance = clip->GetCachedScriptingObject();
        if (legacy.pcmPositionSetter == nullptr || instance == nullptr)
            return audiokit::kOK;
        ScriptingAttachCurrentThreadIfNeeded(legacy.domain);
        ScriptingInvocation invocation;
        invocation.InitWithObjectAndMethod(instance, legacy.pcmPositionSetter);
        invocation.AddInt(int(position));
        invocation.objectInstanceID = clip->GetInstanceID();
        invocation.logException = true;
        invocation.Invoke();
        return audiokit::kOK;
    }
};

// ---------------------------------------------------------------- downloads and movies
namespace
{
Mutex& AudioQueueMutex()
{
    static Mutex mutex;
    return mutex;
}

// Where a web-stream file is read from.
struct WebStreamCursor
{
    IWWWStream* stream;
    uint64_t position;
    uint64_t size;
};

audiokit::Result WebStreamOpen(const char* name, uint64_t* fileSize, void** handle, void**)
{
    char* end = nullptr;
    const uintptr_t address = name != nullptr ? uintptr_t(std::strtoull(name, &end, 16)) : 0;
    void* pointer = reinterpret_cast<void*>(address);
    if (name == nullptr || end == name || *end != 0 || std::strncmp(name, "0x", 2) != 0 || pointer == nullptr)
    {
        LOG_ERROR("Error obtaining IWWWStream from formatted string: %s", name ? name : "");
        return audiokit::kErrInvalidParam;
    }
    IWWWStream* stream = static_cast<IWWWStream*>(pointer);
    // A download that ended short of it never will.
    while (!stream->HasEnoughDataToOpen() && !stream->IsDone())
        Thread::Sleep(0.001);
    *fileSize = stream->GetTotalSize();
    *handle = new WebStreamCursor{stream, 0, stream->GetTotalSize()};
    return audiokit::kOK;
}

audiokit::Result WebStreamClose(void* handle, void*)
{
    delete static_cast<WebStreamCursor*>(handle);
    return audiokit::kOK;
}

audiokit::Result WebStreamRead(void* handle, void* buffer, unsigned size, unsigned* read, void*)
{
    WebStreamCursor& cursor = *static_cast<WebStreamCursor*>(handle);
    *read = 0;
    cursor.stream->LockPartialData();
    const uint64_t arrived = cursor.stream->GetPartialSize();
    audiokit::Result result = audiokit::kOK;
    if (arrived < cursor.position)
        result = audiokit::kErrNotReady;
    else
    {
        const uint64_t copied = std::min<uint64_t>(arrived - cursor.position, size);
        std::memcpy(buffer, cursor.stream->GetPartialData() + cursor.position, size_t(copied));
        cursor.position += copied;
        *read = unsigned(copied);
        if (copied < size)
            result = audiokit::kErrFileEof;
    }
    cursor.stream->UnlockPartialData();
    return result;
}

audiokit::Result WebStreamSeek(void* handle, uint64_t position, void*)
{
    WebStreamCursor& cursor = *static_cast<WebStreamCursor*>(handle);
    cursor.stream->LockPartialData();
    const uint64_t arrived = cursor.stream->GetPartialSize();
    cursor.stream->UnlockPartialData();
    if (position > arrived || position > cursor.size)
        return audiokit::kErrCouldNotSeek;
    cursor.position = position;
    return audiokit::kOK;
}
} // namespace

void SetWebStreamFileCallbacks(audiokit::CreateSoundExInfo& exinfo)
{
    exinfo.fileOpen = &WebStreamOpen;
    exinfo.fileClose = &WebStreamClose;
    exinfo.fileRead = &WebStreamRead;
    exinfo.fileSeek = &WebStreamSeek;
}

int32_t GetSoundTypeFromURL(const char* url)
{
    std::string text = url != nullptr ? url : "";
    const size_t slash = text.find_last_of('/');
    const std::string last = slash == std::string::npos ? text : text.substr(slash + 1);
    const size_t dot = last.find_last_of('.');
    std::string extension = dot == std::string::npos ? std::string() : last.substr(dot + 1);
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    const struct
    {
        const char* extension;
        int32_t type;
    } kTypes[] = {{"ogg", 14}, {"mp2", 13}, {"mp3", 13}, {"wav", 20}, {"it", 10}, {"xm", 21}, {"s3m", 17}, {"mod", 12}};
    for (const auto& entry : kTypes)
        if (extension == entry.extension)
            return entry.type;
    return 0;
}

bool AudioClip::InitFromWebStream(IWWWStream* stream, const char* url, const void* movie, bool playWhileDownloading,
                                  bool compressed, int32_t soundType)
{
    Legacy& legacy = GetOrCreateLegacy();
    if (movie != nullptr)
    {
        ReleaseWebStream();
        m_Frequency = 22050;
        m_Channels = 1;
        m_BitsPerSample = 16;
        legacy.movie = movie;
        legacy.soundType = 16;  // raw
        legacy.soundFormat = audiokit::kSoundFormatPcm16;
        legacy.state = 3;
        legacy.hasExternalSource = true;
        return Reload();
    }
    if (stream == nullptr)
        return false;
    if (soundType == 0)
        soundType = GetSoundTypeFromURL(url);
    if (soundType == 0)
    {
        LOG_ERROR("Unable to determine the audio type from the URL (%s) . Please specify the type.", url ? url : "");
        return false;
    }
    const bool tracker = soundType == 10 || soundType == 12 || soundType == 17 || soundType == 21;
    if (playWhileDownloading && tracker)
    {
        LOG_ERROR("Tracker files (XM/IT/MOD/S3M) cannot be streamed in realtime but must be fully downloaded before they can "
                  "play.");
        return false;
    }
    stream->AddRef();
    ReleaseWebStream();
    legacy.webStream = stream;
    legacy.soundType = soundType;
    legacy.hasExternalSource = true;
    legacy.playWhileDownloading = playWhileDownloading;
    legacy.compressed = compressed;
    {
        Mutex::AutoLock lock(AudioQueueMutex());
        legacy.queuedData.reserve(65536);
    }
    return Reload();
}

void AudioClip::QueueAudioData(const void* data, size_t bytes)
{
    Legacy& legacy = GetOrCreateLegacy();
    Mutex::AutoLock lock(AudioQueueMutex());
    const uint8_t* begin = static_cast<const uint8_t*>(data);
    legacy.queuedData.insert(legacy.queuedData.end(), begin, begin + bytes);
}

bool AudioClip::GetQueuedAudioData(void* destination, unsigned bytes)
{
    if (!IsAudioEnabled())
        return false;
    if (m_Legacy == nullptr)
    {
        LOG_ERROR("Trying to call %s on non-legacy AudioClip!", "bool AudioClip::GetQueuedAudioData(void **, unsigned int)");
        return false;
    }
    Mutex::AutoLock lock(AudioQueueMutex());
    dynamic_array<uint8_t>& queue = m_Legacy->queuedData;
    if (queue.size() < bytes)
        return false;
    std::memcpy(destination, queue.data(), bytes);
    queue.erase(queue.begin(), queue.begin() + bytes);
    return true;
}

bool AudioClip::InitScriptFed(int32_t lengthInFrames, int32_t channels, int32_t frequency, bool stream,
                              ScriptingMethodPtr reader, ScriptingMethodPtr positionSetter)
{
    if (lengthInFrames < 0 || channels <= 0 || frequency <= 0)
        return false;
    GetOrCreateLegacy();
    m_Legacy->scriptFed = true;
    m_Legacy->lengthInFrames = lengthInFrames;
    m_Legacy->scriptStream = stream;
    m_Legacy->soundFormat = audiokit::kSoundFormatPcmFloat;
    m_Legacy->pcmReader = reader;
    m_Legacy->pcmPositionSetter = positionSetter;
    m_Legacy->domain = ScriptingGetRootDomain();
    m_Frequency = frequency;
    m_Channels = channels;
    m_BitsPerSample = 32;
    m_Length = float(double(lengthInFrames) / double(frequency));
    return Reload();
}

void SetMoviePCMCallback(audiokit::CreateSoundExInfo& exinfo)
{
    exinfo.pcmReadCallback = &AudioClipCallbacks::MovieRead;
}

bool AudioClip::CreateScriptFedSound()
{
    audiokit::CreateSoundExInfo exinfo;
    exinfo.cbsize = 216;
    // Frames x channels x 4 passes 32 bits for long clips.
    exinfo.length = uint64_t(uint32_t(m_Legacy->lengthInFrames)) * uint64_t(uint32_t(m_Channels)) * 4u;
    exinfo.numChannels = m_Channels;
    exinfo.defaultFrequency = m_Frequency;
    exinfo.format = m_Legacy->soundFormat;
    exinfo.suggestedSoundType = m_Legacy->soundType;
    exinfo.pcmReadCallback = &AudioClipCallbacks::Read;
    exinfo.pcmSetPosCallback = &AudioClipCallbacks::SetPosition;
    const unsigned mode = m_Legacy->scriptStream ? 0x4D2u : 0x552u;
    const audiokit::Result result = GetSoundManager()->CreateSoundInternal(GetName(), mode, &exinfo, m_Sound, 0, this);
    AudioKitCheck(result, __FILE__, __LINE__, "GetSoundManager()->CreateSoundInternal(GetName(), mode, &exinfo, m_Sound, 0, this)");
    return result == audiokit::kOK;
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
