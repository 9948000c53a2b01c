#pragma once
// Audio clips: the format facts, load settings and resource location of one
// sound, and the handle to the shared kit sound made from it.
#include <cstdint>

#include "Modules/Audio/Public/AudioList.h"
#include "Modules/Audio/Public/sound/SoundManager.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Misc/StreamedResource.h"
#include "Runtime/Utilities/WeakPtr.h"

enum AudioClipLoadType : int32_t
{
    kDecompressOnLoad = 0,
    kCompressedInMemory = 1,
    kStreaming = 2,
};

enum AudioCompressionFormat : int32_t
{
    kAudioCompressionPCM = 0,
    kAudioCompressionVorbis = 1,
    kAudioCompressionADPCM = 2,
    kAudioCompressionMP3 = 3,
    kAudioCompressionAAC = 7,
};

class IWWWStream;

// The kit callbacks of web-stream files and of movie PCM.
void SetWebStreamFileCallbacks(audiokit::CreateSoundExInfo& exinfo);
void SetMoviePCMCallback(audiokit::CreateSoundExInfo& exinfo);

// Kit sound type of a URL's extension ("ogg", "wav", "mp3", tracker
// formats...), 0 when it names none.
int32_t GetSoundTypeFromURL(const char* url);

class SampleClip : public NamedObject
{
public:
    SampleClip(MemLabelId label, ObjectCreationMode mode);
    ~SampleClip() override;
    void PrepareForDestroy() override;

    void LoadSound();
    bool LoadAudioData();
    bool UnloadAudioData();
    int GetLoadState() const;
    SoundChannel CreateChannel(bool paused, uint64_t startTime = 0);
    unsigned GetMode() const;
    bool NeedsOwnSoundInstance() const;
    void ReleaseSoundHandle(const SoundHandle& handle);

    int32_t GetCompressionFormat() const { return m_CompressionFormat; }
    const StreamedResource& GetResource() const { return m_Resource; }
    int32_t GetFrequency() const { return m_Frequency; }
    int32_t GetChannels() const { return m_Channels; }
    float GetLength() const { return m_Length; }
    int32_t GetLoadType() const { return m_LoadType; }
    bool IsAmbisonic() const { return m_Ambisonic; }
    bool GetLegacy3D() const { return m_Legacy3D; }
    bool GetPreloadAudioData() const { return m_PreloadAudioData; }
    const SoundHandle& GetSoundHandle() const { return m_Sound; }
    WeakPtrSharedData<SampleClip>* GetWeakData() const { return m_WeakData; }

    // Settings as an importer or a test sets them.
    void SetResource(const StreamedResource& resource) { m_Resource = resource; }
    void SetFormat(int frequency, int channels, int bitsPerSample, float length)
    {
        m_Frequency = frequency;
        m_Channels = channels;
        m_BitsPerSample = bitsPerSample;
        m_Length = length;
    }
    void SetLoadType(int32_t loadType) { m_LoadType = loadType; }
    void SetAmbisonic(bool ambisonic) { m_Ambisonic = ambisonic; }
    void SetCompressionFormat(int32_t format) { m_CompressionFormat = format; }
    void SetTrackerFormat(bool tracker) { m_IsTrackerFormat = tracker; }
    void SetPreloadAudioData(bool preload) { m_PreloadAudioData = preload; }
    void SetLoadInBackground(bool background) { m_LoadInBackground = background; }
    void SetSubsoundIndex(int32_t index) { m_SubsoundIndex = index; }

    BRUME_DECLARE_OBJECT_CLASS

protected:
    friend class SoundManager;
    int32_t m_Frequency = 0;
    int32_t m_Channels = 0;
    int32_t m_BitsPerSample = 0;
    bool m_IsTrackerFormat = false;
    bool m_Ambisonic = false;
    float m_Length = 0;
    int32_t m_LoadType = kDecompressOnLoad;
    SoundHandle m_Sound;
    int32_t m_SubsoundIndex = 0;
    bool m_PreloadAudioData = true;
    bool m_LoadInBackground = false;
    bool m_Legacy3D = false;
    StreamedResource m_Resource;
    int32_t m_CompressionFormat = kAudioCompressionPCM;
    WeakPtrSharedData<SampleClip>* m_WeakData;
    AudioListNode<SampleClip> m_ModifiedNode{this};
};

class AudioClip : public SampleClip
{
public:
    AudioClip(MemLabelId label, ObjectCreationMode mode);
    ~AudioClip() override;
    void PrepareForDestroy() override;
    void AfterLoadThreaded() override;
    void AfterLoad(AfterLoadMode mode) override;

    bool Reload();
    void ReleaseSound();

    // A clip whose samples come from its scripting object: `reader` is
    // called with a float array to fill, `positionSetter` (may be null)
    // with the sample position the next read starts at. A stream reads as
    // it plays; otherwise the whole length is read when the sound is made.
    bool InitScriptFed(int32_t lengthInFrames, int32_t channels, int32_t frequency, bool stream, ScriptingMethodPtr reader,
                       ScriptingMethodPtr positionSetter);

    // A clip that plays a download (`stream`, whose type comes from the
    // URL's extension when `soundType` is 0) or, given a `movie`, the PCM
    // queued for it (mono 16-bit at 22050 Hz).
    bool InitFromWebStream(IWWWStream* stream, const char* url, const void* movie, bool playWhileDownloading,
                           bool compressed, int32_t soundType);
    // Movie PCM: queued by the movie's decoder, taken by the kit; a take
    // of more than is queued takes nothing.
    void QueueAudioData(const void* data, size_t bytes);
    bool GetQueuedAudioData(void* destination, unsigned bytes);

    // What scripts, movies and downloads feed a clip with instead of a
    // resource file; made on first need.
    struct Legacy
    {
        int32_t soundType = 0;
        int32_t soundFormat = 0;
        dynamic_array<uint8_t> queuedData;
        bool scriptFed = false;
        int32_t lengthInFrames = 0;
        bool scriptStream = true;
        IWWWStream* webStream = nullptr;
        bool hasExternalSource = false;
        const void* movie = nullptr;
        int32_t state = 3;
        ScriptingDomainPtr domain = nullptr;
        ScriptingMethodPtr pcmReader = nullptr;
        ScriptingMethodPtr pcmPositionSetter = nullptr;
        bool playWhileDownloading = false;
        bool compressed = false;
    };
    const Legacy* GetLegacy() const { return m_Legacy; }

    DECLARE_OBJECT_SERIALIZE()
    BRUME_DECLARE_OBJECT_CLASS

private:
    friend struct AudioClipCallbacks;
    bool CreateScriptFedSound();
    Legacy& GetOrCreateLegacy();
    void ReleaseWebStream();
    Legacy* m_Legacy = nullptr;
    // Opened on the loading thread, handed to the sound manager on the main
    // thread.
    SoundHandle::Instance* m_PendingSound = nullptr;
};

// True when audio runs: a manager exists and audio is not disabled.
bool IsAudioEnabled();
