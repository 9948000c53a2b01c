#pragma once

// Our own software audio kit: a system that mixes sounds played on channels
// through nested channel groups and a graph of DSP units into an output.
// Every call answers a Result (0 success). Handles are owned by the system.
// The manual outputs mix only when asked (System::mix / update), on the
// calling thread, so renders are repeatable.

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/audiokit/AudioKitResult.h"

namespace audiokit
{
class System;
class Sound;
class Channel;
class ChannelGroup;
class DSP;
class DSPConnection;
class BuiltinEffect;
class Reverb;

// Mode bits of sound creation (the kit's numbers).
enum Mode : unsigned
{
    kModeLoopOff = 0x1,
    kModeLoopNormal = 0x2,
    kMode2D = 0x8,
    kMode3D = 0x10,
    kModeSoftware = 0x40,
    kModeCreateStream = 0x80,
    kModeCreateSample = 0x100,
    kModeCreateCompressedSample = 0x200,
    kModeOpenUser = 0x400,
    kModeOpenMemory = 0x800,
    kModeOpenMemoryPoint = 0x1000,
    kModeNonBlocking = 0x10000,
};

enum OutputType : int
{
    kOutputAutodetect = 0,
    kOutputNoSound = 2,          // null device
    kOutputWavWriter = 3,
    kOutputNoSoundManual = 4,    // null device mixed on the calling thread
    kOutputWavWriterManual = 5,  // WAV file mixed on the calling thread
};

enum TimeUnit : unsigned { kTimeUnitMs = 1, kTimeUnitPcm = 2, kTimeUnitRawBytes = 8 };
enum DelayType : int { kDelayDspClockStart = 1, kDelayDspClockEnd = 2 };
enum OpenState : int { kOpenStateReady = 0, kOpenStateLoading = 1, kOpenStateError = 2 };
enum ChannelCallbackType : int { kChannelCallbackEnd = 0 };
enum SystemCallbackType : int { kSystemCallbackDeviceListChanged = 0 };
const int kChannelFree = -1;

typedef Result (*ChannelCallback)(Channel* channel, int type, void* data1, void* data2);
// User sounds (kModeOpenUser): the kit asks for `length` bytes of PCM in the
// sound's format, and tells where the next read starts.
typedef Result (*SoundPCMReadCallback)(Sound* sound, void* data, unsigned length);
typedef Result (*SoundPCMSetPosCallback)(Sound* sound, int subsound, unsigned position, unsigned timeUnit);
// A file system of the caller's for one sound (a download, say): open
// reports the size, read answers 22 at the end and 54 while the bytes are
// still to come.
typedef Result (*FileOpenCallback)(const char* name, uint64_t* fileSize, void** handle, void** userData);
typedef Result (*FileCloseCallback)(void* handle, void* userData);
typedef Result (*FileReadCallback)(void* handle, void* buffer, unsigned size, unsigned* read, void* userData);
typedef Result (*FileSeekCallback)(void* handle, uint64_t position, void* userData);
// Sample formats of user sounds (the kit's numbers).
enum SoundFormat : int { kSoundFormatPcm16 = 2, kSoundFormatPcmFloat = 5 };
typedef Result (*SystemCallback)(System* system, int type, void* data1, void* data2);
// Attenuation of a 3D voice at a distance (1 = none).
typedef float (*RolloffCallback)(Channel* channel, float distance);

// Speaker modes (the kit's numbers) and their output channel counts.
enum SpeakerMode : int
{
    kSpeakerModeRaw = 0,
    kSpeakerModeMono = 1,
    kSpeakerModeStereo = 2,
    kSpeakerModeQuad = 3,
    kSpeakerModeSurround = 4,
    kSpeakerMode5Point1 = 5,
    kSpeakerMode7Point1 = 6,
    kSpeakerModePrologic = 7,
};
int SpeakerModeChannels(int mode);

// What the software driver reports as its control-panel settings, and what
// the automatic output choice resolves to. Process-wide; tests pick the
// manual null output and a driver shape here.
struct SoftwareDriver
{
    int speakerMode = kSpeakerModeStereo;
    int rate = 48000;
};
void SetSoftwareDriver(const SoftwareDriver& driver);
const SoftwareDriver& GetSoftwareDriver();
void SetAutodetectOutput(int output);
// The clock real-time outputs pace their mixing by (seconds); null restores
// the steady clock.
void SetTimeSource(double (*seconds)());

struct Vector3
{
    float x = 0, y = 0, z = 0;
};

struct ReverbChannelProperties
{
    int direct = 0;
    int room = 0;
    unsigned flags = 0;
    DSP* connectionPoint = nullptr;
};

// What a custom DSP unit does with a block: `in` holds the mix of its inputs
// (inChannels interleaved), `out` receives outChannels interleaved.
struct DSPState
{
    DSP* instance;
    void* pluginData;
};
typedef Result (*DSPReadCallback)(DSPState* state, float* in, float* out, unsigned length, int inChannels, int outChannels);
typedef Result (*DSPCallback)(DSPState* state);
typedef Result (*DSPSetParameterCallback)(DSPState* state, int index, float value);

struct DSPDescription
{
    char name[32] = {};
    int channels = 0;  // 0: the system's output channel count
    DSPReadCallback read = nullptr;
    int numParameters = 0;
    // Also the unit's user data from creation on.
    void* userData = nullptr;
    // Optional: run by createDSP (a failure refuses the unit), by release
    // (and by System::close for units still alive), and by setParameter.
    DSPCallback create = nullptr;
    DSPCallback release = nullptr;
    DSPSetParameterCallback setParameter = nullptr;
};

// Optional create-info of sound creation.
struct CreateSoundExInfo
{
    int cbsize = 0;
    uint64_t length = 0;      // bytes of an in-memory file, or of the data inside a file
    uint64_t fileOffset = 0;  // start of the data inside a larger file
    int numChannels = 0;
    int defaultFrequency = 0;
    int format = 0;
    unsigned decodeBufferSize = 0;
    int suggestedSoundType = 0;
    void* userData = nullptr;
    // User sounds: a sample reads its whole length at creation, a stream
    // reads as it plays (from the start again when it loops).
    SoundPCMReadCallback pcmReadCallback = nullptr;
    SoundPCMSetPosCallback pcmSetPosCallback = nullptr;
    // The sound's file comes through these instead of the disk.
    FileOpenCallback fileOpen = nullptr;
    FileCloseCallback fileClose = nullptr;
    FileReadCallback fileRead = nullptr;
    FileSeekCallback fileSeek = nullptr;
};

// The kit's environmental reverb record (the 20 fields of its presets).
struct ReverbProperties
{
    int instance = 0;
    int environment = -1;
    float environmentDiffusion = 1.0f;
    int room = -10000, roomHF = -10000, roomLF = 0;
    float decayTime = 1.0f, decayHFRatio = 1.0f, decayLFRatio = 1.0f;
    int reflections = -2602;
    float reflectionsDelay = 0.007f;
    int reverb = 200;
    float reverbDelay = 0.011f, modulationTime = 0.25f, modulationDepth = 0.0f;
    float hfReference = 5000.0f, lfReference = 250.0f, diffusion = 0.0f, density = 0.0f;
    unsigned flags = 831;
};

// A 3D reverb zone: full inside its minimum distance, fading out to its
// maximum; voices send to it by their reverb properties' room level.
class Reverb
{
public:
    Result release();
    Result set3DAttributes(const Vector3* position, float minDistance, float maxDistance);
    Result get3DAttributes(Vector3* position, float* minDistance, float* maxDistance) const;
    Result setProperties(const ReverbProperties* properties);
    Result getProperties(ReverbProperties* properties) const;
    Result setActive(bool active);
    Result getActive(bool* active) const;

private:
    friend class System;
    System* m_System = nullptr;
    Vector3 m_Position;
    float m_MinDistance = 0, m_MaxDistance = 0;
    ReverbProperties m_Properties;
    bool m_Active = true;
};

class DSPConnection
{
public:
    Result setMix(float volume);
    Result getMix(float* volume) const;
    Result getInputUnit(DSP** dsp) const;
    Result getOutputUnit(DSP** dsp) const;

private:
    friend class DSP;
    friend class System;
    DSP* m_Input = nullptr;
    DSP* m_Output = nullptr;
    float m_Mix = 1.0f;
};

class DSP
{
public:
    Result release();
    Result getSystemObject(System** system) const;
    // Makes `input` feed this unit; a link that would close a loop is refused.
    Result addInput(DSP* input, DSPConnection** connection);
    Result disconnectFrom(DSP* input);
    Result disconnectAll(bool inputs, bool outputs);
    // Takes the unit out of the graph, joining its inputs to its outputs.
    Result remove();
    Result getNumInputs(int* count) const;
    Result getNumOutputs(int* count) const;
    Result getInput(int index, DSP** input, DSPConnection** connection) const;
    Result getOutput(int index, DSP** output, DSPConnection** connection) const;
    Result setActive(bool active);
    Result getActive(bool* active) const;
    Result setBypass(bool bypass);
    Result getBypass(bool* bypass) const;
    Result setParameter(int index, float value);
    Result getParameter(int index, float* value) const;
    Result getInfo(char* name, int nameLength, int* channels) const;
    Result setUserData(void* data);
    Result getUserData(void** data) const;

private:
    friend class System;
    friend class Channel;
    friend class ChannelGroup;
    enum Kind { kUnit, kCustom, kChannelSource, kBuiltin, kReverbSend };
    const float* Render(int frames);
    void RunReleaseCallback();

    System* m_System = nullptr;
    Kind m_Kind = kUnit;
    DSPDescription m_Description;
    std::vector<DSPConnection*> m_Inputs;   // owned
    std::vector<DSPConnection*> m_Outputs;  // borrowed from the outputs' lists
    std::vector<float> m_Parameters;
    std::vector<float> m_Buffer;
    std::vector<float> m_Scratch;
    uint64_t m_RenderedAt = UINT64_MAX;
    float m_Gain = 1.0f;  // group volume and mute
    bool m_Active = true;
    bool m_Bypass = false;
    void* m_UserData = nullptr;
    Channel* m_Channel = nullptr;
    std::unique_ptr<BuiltinEffect> m_Effect;
};

class Sound
{
public:
    Result release();
    Result getNumSubSounds(int* count) const;
    Result getSubSound(int index, Sound** sound) const;
    Result getOpenState(int* state, unsigned* percentBuffered, bool* starving) const;
    Result setLoopPoints(unsigned start, unsigned startType, unsigned end, unsigned endType);
    Result getLoopPoints(unsigned* start, unsigned startType, unsigned* end, unsigned endType) const;
    Result getLength(unsigned* length, unsigned type) const;
    Result getFormat(int* channels, int* frequency) const;
    Result setUserData(void* data);
    Result getUserData(void** data) const;
    Result getMode(unsigned* mode) const;

private:
    friend class System;
    friend class Channel;
    System* m_System = nullptr;
    unsigned m_Mode = 0;
    int m_OpenState = kOpenStateReady;
    Result m_OpenResult = kOK;
    int m_Channels = 0;
    int m_Frequency = 0;
    uint64_t m_Frames = 0;
    std::vector<float> m_Samples;
    uint64_t m_LoopStart = 0;
    uint64_t m_LoopEnd = 0;  // inclusive last frame
    void* m_UserData = nullptr;
    std::vector<Sound*> m_SubSounds;  // owned
    // User streams.
    bool m_UserStream = false;
    int m_Format = 0;
    SoundPCMReadCallback m_PcmRead = nullptr;
    SoundPCMSetPosCallback m_PcmSetPos = nullptr;
    Result ReadUser(float* out, uint64_t frames, std::vector<uint8_t>& raw);
};

class Channel
{
public:
    Result stop();
    Result setPaused(bool paused);
    Result getPaused(bool* paused) const;
    Result setVolume(float volume);
    Result getVolume(float* volume) const;
    Result setFrequency(float frequency);
    Result getFrequency(float* frequency) const;
    Result setPan(float pan);
    Result setDelay(int type, unsigned hi, unsigned lo);
    Result setMute(bool mute);
    Result getMute(bool* mute) const;
    Result setPriority(int priority);
    Result setPosition(unsigned position, unsigned unit);
    Result getPosition(unsigned* position, unsigned unit) const;
    Result setReverbProperties(const ReverbChannelProperties* props);
    Result getReverbProperties(ReverbChannelProperties* props) const;
    Result setChannelGroup(ChannelGroup* group);
    Result getChannelGroup(ChannelGroup** group) const;
    Result setCallback(ChannelCallback callback);
    Result set3DAttributes(const Vector3* position, const Vector3* velocity);
    Result set3DMinMaxDistance(float minDistance, float maxDistance);
    Result set3DConeSettings(float insideAngle, float outsideAngle, float outsideVolume);
    Result set3DConeOrientation(const Vector3* orientation);
    Result set3DSpread(float angle);
    Result set3DPanLevel(float level);
    Result isPlaying(bool* playing) const;
    Result isVirtual(bool* isVirtual) const;
    Result setMode(unsigned mode);
    Result getMode(unsigned* mode) const;
    Result setUserData(void* data);
    Result getUserData(void** data) const;
    Result getCurrentSound(Sound** sound) const;
    Result getDSPHead(DSP** dsp) const;
    Result addDSP(DSP* dsp, DSPConnection** connection);

private:
    friend class System;
    friend class DSP;
    friend class ChannelGroup;
    void Produce(float* out, int frames, int outChannels);
    void ProduceFromDsp(float* out, int frames, int outChannels);
    void ProduceFromStream(float* out, int frames, int outChannels);
    // Resamples what `pull` (length frames into a buffer) delivers.
    template<class Pull>
    void ProduceResampled(float* out, int frames, int outChannels, int channels, Pull pull);
    void Gains(float& left, float& right, float& gain);
    float Audibility() const;
    void End();

    System* m_System = nullptr;
    int m_Index = 0;
    bool m_InUse = false;
    bool m_Ending = false;
    bool m_Virtual = false;  // beyond the real voices: advances silently
    Sound* m_Sound = nullptr;   // borrowed
    DSP* m_PlayDsp = nullptr;   // a unit played as the voice (playDSP)
    std::vector<float> m_DspFifo, m_DspIn;
    double m_DspPosition = 0;
    uint64_t m_StreamRead = 0;       // frames of a user stream read so far
    bool m_StreamEnded = false;      // the stream ran out: FIFO ends with padding
    size_t m_StreamValidFrames = 0;  // valid frames left in the FIFO once ended
    std::vector<uint8_t> m_StreamRaw;
    DSP* m_Dsp = nullptr;       // the channel's source unit, owned by the system
    DSP* m_Top = nullptr;       // last unit of the channel's chain
    ChannelGroup* m_Group = nullptr;
    double m_Position = 0;      // frames into the sound
    float m_Volume = 1.0f;
    float m_Frequency = 0;
    float m_Pan = 0;
    bool m_Paused = false;
    bool m_Mute = false;
    int m_Priority = 128;
    unsigned m_Mode = 0;
    uint64_t m_StartClock = 0;
    uint64_t m_EndClock = 0;    // 0: none
    ReverbChannelProperties m_Reverb;
    ChannelCallback m_Callback = nullptr;
    void* m_UserData = nullptr;
    Vector3 m_Position3D, m_Velocity3D, m_ConeOrientation;
    float m_MinDistance = 1.0f, m_MaxDistance = 10000.0f, m_Spread = 0, m_PanLevel = 1.0f;
    float m_ConeInside = 360.0f, m_ConeOutside = 360.0f, m_ConeOutsideVolume = 1.0f;
};

class ChannelGroup
{
public:
    Result release();
    Result setVolume(float volume);
    Result getVolume(float* volume) const;
    Result setPitch(float pitch);
    Result getPitch(float* pitch) const;
    Result setMute(bool mute);
    Result getMute(bool* mute) const;
    // Weighs the group's voices when choosing which go virtual.
    Result setAudibilityFactor(float factor);
    // Moves `group` (and its subtree) under this group.
    Result addGroup(ChannelGroup* group);
    Result getNumGroups(int* count) const;
    Result getGroup(int index, ChannelGroup** group) const;
    Result getParentGroup(ChannelGroup** group) const;
    Result getDSPHead(DSP** dsp) const;
    // Puts `dsp` after the group's chain, so it processes the group's mix.
    Result addDSP(DSP* dsp, DSPConnection** connection);
    Result getNumChannels(int* count) const;
    Result getChannel(int index, Channel** channel) const;

private:
    friend class System;
    friend class Channel;
    void UpdateGain();
    float EffectivePitch() const;
    float EffectiveAudibility() const;

    System* m_System = nullptr;
    DSP* m_Head = nullptr;  // sums members, applies volume and mute
    DSP* m_Top = nullptr;   // last unit of the chain; feeds the parent's head
    ChannelGroup* m_Parent = nullptr;
    std::vector<ChannelGroup*> m_Children;
    float m_Volume = 1.0f;
    float m_Pitch = 1.0f;
    float m_Audibility = 1.0f;
    bool m_Mute = false;
};

class System
{
public:
    static Result Create(System** system);
    Result release();

    Result setOutput(int output);
    Result getOutput(int* output) const;
    Result getNumDrivers(int* count) const;
    Result getDriverInfo(int id, char* name, int nameLength, uint8_t guid[16]) const;
    Result getDriverCaps(int id, unsigned* caps, int* controlPanelRate, int* controlPanelSpeakerMode) const;
    Result setSpeakerMode(int mode);
    Result getSpeakerMode(int* mode) const;
    Result setStreamBufferSize(unsigned size, unsigned unit);
    Result set3DRolloffCallback(RolloffCallback callback);
    Result set3DSettings(float dopplerScale, float distanceFactor, float rolloffScale);
    Result get3DSettings(float* dopplerScale, float* distanceFactor, float* rolloffScale) const;
    Result set3DListenerAttributes(int listener, const Vector3* position, const Vector3* velocity, const Vector3* forward,
                                   const Vector3* up);
    Result get3DListenerAttributes(int listener, Vector3* position, Vector3* velocity, Vector3* forward, Vector3* up) const;
    Result setDriver(int driver);
    Result getDriver(int* driver) const;
    Result setSoftwareChannels(int count);
    // outputChannels 0: the speaker mode's count.
    Result setSoftwareFormat(int sampleRate, int outputChannels);
    Result getSoftwareFormat(int* sampleRate, int* outputChannels) const;
    Result setDSPBufferSize(unsigned length, int count);
    Result getDSPBufferSize(unsigned* length, int* count) const;
    Result setCallback(SystemCallback callback);
    Result getVersion(unsigned* version) const;
    // `extraDriverData` is the file path of the WAV writers.
    Result init(int maxChannels, unsigned flags, const char* extraDriverData);
    // Manual outputs mix one DSP block here; real-time outputs (null, WAV
    // writer) mix the blocks the wall clock says are due since the last
    // update, on the calling thread.
    Result update();
    Result close();

    Result createSound(const char* nameOrData, unsigned mode, const CreateSoundExInfo* exinfo, Sound** sound);
    Result createDSP(const DSPDescription* description, DSP** dsp);
    Result createReverb(Reverb** reverb);
    // The built-in effects (BuiltinDSP.h); 80 for a type the kit lacks.
    Result createDSPByType(int type, DSP** dsp);
    Result createChannelGroup(const char* name, ChannelGroup** group);
    Result playSound(int channelIndex, Sound* sound, bool paused, Channel** channel);
    // Plays a custom unit's read output as a voice (resampled by the
    // channel's frequency, which starts at the output rate).
    Result playDSP(int channelIndex, DSP* dsp, bool paused, Channel** channel);
    Result getMasterChannelGroup(ChannelGroup** group) const;
    Result getDSPClock(unsigned* hi, unsigned* lo) const;
    Result getChannelsPlaying(int* count) const;

    // Manual outputs: mixes `frames` frames into `out` (interleaved, output
    // channel count) and into the WAV file when writing one.
    Result mix(float* out, unsigned frames);

    ~System();

private:
    friend class DSP;
    friend class Channel;
    friend class ChannelGroup;
    friend class Sound;
    friend class Reverb;
    System() = default;
    DSP* NewDsp(DSP::Kind kind, int channels);
    Result AllocateChannel(int channelIndex, Channel** channel);
    void StartChannel(Channel& channel, Sound* sound, bool paused);
    void DestroyDsp(DSP* dsp);
    ChannelGroup* NewGroup();
    void DestroySound(Sound* sound);
    Result CreateUserSound(unsigned mode, const CreateSoundExInfo* exinfo, Sound** sound);
    void DestroyGroup(ChannelGroup* group);
    void OnRemove(DSP* dsp, DSP* replacement);
    Result WriteWavHeader(bool final);
    Result MixBlocks(float* out, unsigned frames);
    void UpdateVirtualVoices();
    std::vector<Channel*> m_Ranked;

    int m_Output = kOutputAutodetect;
    int m_Driver = 0;
    int m_SampleRate = 48000;
    int m_OutChannels = 2;
    int m_RequestedOutChannels = 2;  // 0: from the speaker mode
    int m_SpeakerMode = kSpeakerModeStereo;
    unsigned m_StreamBufferSize = 16384;
    RolloffCallback m_Rolloff = nullptr;
    float m_DopplerScale = 1.0f, m_DistanceFactor = 1.0f, m_RolloffScale = 1.0f;
    Vector3 m_ListenerPosition, m_ListenerVelocity, m_ListenerForward{0, 0, 1}, m_ListenerUp{0, 1, 0};
    unsigned m_BlockLength = 1024;
    int m_BlockCount = 4;
    int m_SoftwareChannels = 64;
    bool m_Initialized = false;
    uint64_t m_Clock = 0;
    double m_LastMixTime = -1;  // real-time outputs: wall time mixed up to
    SystemCallback m_Callback = nullptr;
    std::vector<std::unique_ptr<DSP>> m_Dsps;
    std::vector<std::unique_ptr<ChannelGroup>> m_Groups;
    std::vector<std::unique_ptr<Sound>> m_Sounds;
    std::mutex m_SoundsMutex;  // sounds are also created on loading threads
    std::vector<std::unique_ptr<Channel>> m_Channels;
    std::vector<std::unique_ptr<Reverb>> m_Reverbs;
    DSP* m_ReverbSend = nullptr;  // sums the voices' sends
    DSP* m_ReverbUnit = nullptr;  // "SFX Reverb" under the master head
    void UpdateReverbUnit();
    void MixReverbSends(float* out, int frames);
    float m_ReverbWeight = 0.0f;
    ChannelGroup* m_Master = nullptr;
    std::vector<float> m_Block;
    std::vector<Channel*> m_Ending;  // ran out during the block being mixed
    struct WavFile;
    std::unique_ptr<WavFile> m_WavFile;
};
}
