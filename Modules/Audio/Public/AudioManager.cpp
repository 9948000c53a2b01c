#include "Modules/Audio/Public/AudioManager.h"

#include <cmath>
#include <vector>
#include <cstring>

#include "Modules/Audio/Public/AudioClip.h"
#include "Modules/Audio/Public/AudioCustomFilter.h"
#include "Modules/Audio/Public/AudioKitCheck.h"
#include "Modules/Audio/Public/AudioEffectDefinition.h"
#include "Modules/Audio/Public/AudioListener.h"
#include "Modules/Audio/Public/AudioMixer.h"
#include "Modules/Audio/Public/AudioReverbZone.h"
#include "Modules/Audio/Public/AudioSampleProvider.h"
#include "Modules/Audio/Public/AudioScriptBuffers.h"
#include "Modules/BrumeWebRequest/Public/IWWWStream.h"
#include "Modules/Audio/Public/AudioSource.h"
#include "Modules/Audio/Public/sound/SoundManager.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingClassLookup.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Utilities/CommandLine.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "platform/audiokit/AudioKit.h"
#include "serialize/TransferKinds.h"

BRUME_IMPLEMENT_OBJECT_CLASS(AudioManager, &GlobalGameManager::s_TypeRecord, "AudioManager", "", 11, false, nullptr, nullptr,
                             nullptr)

namespace
{
const char kAudioModuleAssembly[] = "BrumeEngine.AudioModule.dll";

template<class T>
T Clamp(T value, T low, T high)
{
    return value < low ? low : value > high ? high : value;
}

// The master DSP passes its input on and counts the mixed samples.
audiokit::Result MasterDSPRead(audiokit::DSPState*, float* in, float* out, unsigned length, int inChannels, int)
{
    std::memcpy(out, in, size_t(length) * size_t(inChannels) * sizeof(float));
    GetAudioEffectState().sampleClock.fetch_add(length, std::memory_order_relaxed);
    return audiokit::kOK;
}

float RolloffNone(audiokit::Channel*, float)
{
    return 1.0f;
}

void InvokeAudioSettingsMethod(const char* name, const bool* argument)
{
    ScriptingMethodPtr method = ScriptingFindMethodByName(kAudioModuleAssembly, "BrumeEngine", "AudioSettings", name);
    if (method == nullptr)
        return;
    ScriptingInvocation invocation;
    invocation.InitWithMethod(method);
    if (argument)
        invocation.AddBoolean(*argument);
    invocation.Invoke();
}

bool IsZeroId(const uint8_t* id)
{
    static const uint8_t kZero[16] = {};
    return id == nullptr || std::memcmp(id, kZero, 16) == 0;
}
}

AudioEffectState& GetAudioEffectState()
{
    static AudioEffectState state;
    return state;
}

AudioManager& GetAudioManager()
{
    return *static_cast<AudioManager*>(GameManagerTable::GetByIndex(kAudioManagerSlot));
}

AudioManager* GetAudioManagerIfExists()
{
    return static_cast<AudioManager*>(GameManagerTable::GetByIndex(kAudioManagerSlot));
}

SoundManager* GetSoundManager()
{
    AudioManager* manager = GetAudioManagerIfExists();
    return manager ? manager->GetSoundManager() : nullptr;
}

bool ComputeScheduledStartClock(double time, int sampleRate, uint64_t pausedTicks, uint64_t now, uint64_t* clock)
{
    if (!std::isfinite(time) || sampleRate <= 0)
        return false;
    const double ticks = (time > 0 ? time : -time) * double(sampleRate);
    // 2^63: past this no sum below fits the clock.
    if (!(ticks < 9223372036854775808.0))
        return false;
    const uint64_t offset = uint64_t(ticks);
    const uint64_t base = time > 0 ? pausedTicks : now;
    if (offset > UINT64_MAX - base)
        return false;
    *clock = base + offset;
    return true;
}

AudioManager::AudioManager(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_DefaultSpatializerData(new SpatializerData())
{
    InitSpatializerData(*m_DefaultSpatializerData);
}

AudioManager::~AudioManager()
{
    delete m_ScriptBuffers;
    delete m_DefaultSpatializerData;
}

EffectDefinitionHolder* AudioManager::FindPluginDefinition(uint64_t kind, const core::string& name)
{
    if (name.empty())
        return nullptr;
    dynamic_array<EffectDefinitionHolder*> holders(kMemTempAlloc);
    GetAudioPluginDefinitionsWithFlags(holders, kind);
    for (EffectDefinitionHolder* holder : holders)
        if (std::strncmp(holder->GetDefinition()->name, name.c_str(), sizeof holder->GetDefinition()->name) == 0)
            return holder;
    return nullptr;
}

EffectDefinitionHolder* AudioManager::FindSpatializerDefinition(uint64_t kind)
{
    return FindPluginDefinition(kind, m_SpatializerPlugin);
}

EffectDefinitionHolder* AudioManager::FindAmbisonicDecoderDefinition(uint64_t kind)
{
    return FindPluginDefinition(kind, m_AmbisonicDecoderPlugin);
}

const char* AudioManager::GetPluginName(uint64_t kind, const core::string& setting, core::string& cached)
{
    if (!cached.empty() && cached == setting)
        return setting.c_str();
    EffectDefinitionHolder* holder = FindPluginDefinition(kind, setting);
    if (holder == nullptr)
        return "";
    cached = setting;
    return holder->GetDefinition()->name;
}

const char* AudioManager::GetSpatializerPluginName(uint64_t kind)
{
    return GetPluginName(kind, m_SpatializerPlugin, m_CachedSpatializerName);
}

const char* AudioManager::GetAmbisonicDecoderPluginName(uint64_t kind)
{
    return GetPluginName(kind, m_AmbisonicDecoderPlugin, m_CachedAmbisonicDecoderName);
}

AudioScriptBuffers& AudioManager::GetScriptBuffers()
{
    if (m_ScriptBuffers == nullptr)
        m_ScriptBuffers = new AudioScriptBuffers();
    return *m_ScriptBuffers;
}

void AudioManager::ResetToDefaults()
{
    m_Volume = 1.0f;
    m_RolloffScale = 1.0f;
    m_DopplerFactor = 1.0f;
    m_SpeakerMode = 2;
    m_SampleRate = 0;
    m_DSPBufferSize = 0;
    m_VirtualVoiceCount = 512;
    m_RealVoiceCount = 32;
    m_SpatializerPlugin.clear();
    m_AmbisonicDecoderPlugin.clear();
    m_DisableAudio = false;
    m_VirtualizeEffects = true;
    std::memset(m_ActiveDevice, 0, sizeof m_ActiveDevice);
    std::memset(m_RequestedDevice, 0, sizeof m_RequestedDevice);
}

void AudioManager::CheckConsistency()
{
    // NaN settings would pass every comparison below unchanged.
    if (std::isnan(m_Volume))
        m_Volume = 1.0f;
    if (std::isnan(m_RolloffScale))
        m_RolloffScale = 1.0f;
    if (std::isnan(m_DopplerFactor))
        m_DopplerFactor = 1.0f;
    m_Volume = Clamp(m_Volume, 0.0f, 1.0f);
    m_RolloffScale = Clamp(m_RolloffScale, 0.0f, 10.0f);
    m_DopplerFactor = Clamp(m_DopplerFactor, 0.0f, 10.0f);
    m_SpeakerMode = Clamp(m_SpeakerMode, 1, 7);
    m_SampleRate = Clamp(m_SampleRate, 0, 96000);
    m_DSPBufferSize = Clamp(m_DSPBufferSize, 0, 8192);
    m_VirtualVoiceCount = Clamp(m_VirtualVoiceCount, 1, 4095);
    m_RealVoiceCount = Clamp(m_RealVoiceCount, 1, 255);
}

void AudioManager::SetVolume(float volume)
{
    m_Volume = volume;
    CheckConsistency();
    ApplyVolume();
}

void AudioManager::ApplyVolume()
{
    m_AppliedVolume = m_Volume;
    if (m_ChannelGroup_FX_UseVolume)
        m_ChannelGroup_FX_UseVolume->setVolume(m_AppliedVolume);
    if (m_ChannelGroup_NoFX_UseVolume)
        m_ChannelGroup_NoFX_UseVolume->setVolume(m_AppliedVolume);
}

bool AudioManager::CheckStartup(int result, const char* message)
{
    if (result == audiokit::kOK)
        return true;
    m_LastErrorString = audiokit::ErrorString(result);
    m_LastError = result;
    LOG_ERROR("%s: \"%s\" (%d)", message, audiokit::ErrorString(result), result);
    return false;
}

SoundHandle::Instance* AudioManager::CreateSoundFromWWW(IWWWStream* stream, int soundType, int format, int frequency,
                                                       int channels, bool streamed, bool compressed, AudioClip* clip)
{
    if (m_FMODSystem == nullptr || m_SoundManager == nullptr || stream == nullptr)
        return nullptr;
    audiokit::CreateSoundExInfo exinfo;
    exinfo.cbsize = 216;
    exinfo.numChannels = channels;
    exinfo.defaultFrequency = frequency;
    exinfo.format = format;
    exinfo.decodeBufferSize = 16384;
    exinfo.suggestedSoundType = soundType;
    SetWebStreamFileCallbacks(exinfo);
    unsigned mode = soundType == 13 ? 0x8051u : 0x2000051u;
    mode |= streamed ? audiokit::kModeCreateStream : compressed ? audiokit::kModeCreateCompressedSample : audiokit::kModeCreateSample;
    SoundHandle::Instance* instance = nullptr;
    const audiokit::Result result = m_SoundManager->CreateFMODSound(&instance, stream->GetPointerName(), mode, clip, 0, 0, &exinfo);
    if (result != audiokit::kOK)
    {
        m_LastErrorString = audiokit::ErrorString(result);
        m_LastError = result;
        return nullptr;
    }
    return instance;
}

SoundHandle::Instance* AudioManager::CreateMovieSound(AudioClip* clip)
{
    if (m_FMODSystem == nullptr || m_SoundManager == nullptr)
        return nullptr;
    audiokit::CreateSoundExInfo exinfo;
    exinfo.cbsize = 216;
    exinfo.length = 0xFFFFFFFFu;
    exinfo.numChannels = 1;
    exinfo.defaultFrequency = 22050;
    exinfo.format = audiokit::kSoundFormatPcm16;
    exinfo.decodeBufferSize = 4096;
    SetMoviePCMCallback(exinfo);
    SoundHandle::Instance* instance = nullptr;
    if (!CheckStartup(m_SoundManager->CreateFMODSound(&instance, nullptr, 0x20004D1u, clip, 0, 0, &exinfo),
                      "Failed to create FMOD sound from movie"))
        return nullptr;
    return instance;
}

bool AudioManager::InitOutput(bool useDeviceRate, int outputType)
{
    CheckConsistency();
    audiokit::System* system = m_FMODSystem;
    const int output = m_DisableAudio ? int(audiokit::kOutputNoSound) : outputType;
    {
        char message[96];
        std::snprintf(message, sizeof message, "FMOD was unable to select requested output: %d", output);
        if (!CheckStartup(system->setOutput(output), message))
            return false;
    }
    int drivers = 0;
    if (!CheckStartup(system->getNumDrivers(&drivers), "FMOD failed to get number of drivers ... "))
        return false;
    if (drivers == 0)
        return false;
    int driver = 0;
    if (!CheckStartup(system->getDriver(&driver), "FMOD failed to get driver the current driver ... "))
        return false;
    unsigned caps = 0;
    int controlPanelRate = 0;
    if (!CheckStartup(system->getDriverCaps(driver, &caps, &controlPanelRate, &m_DriverSpeakerMode),
                      "FMOD failed to get driver capabilities ... "))
        return false;

    m_AppliedSpeakerMode = m_SpeakerMode;
    m_AppliedSampleRate = m_SampleRate;
    m_AppliedDSPBufferSize = m_DSPBufferSize;
    m_AppliedVirtualVoiceCount = m_VirtualVoiceCount;
    m_AppliedRealVoiceCount = m_RealVoiceCount;
    if (m_DriverSpeakerMode < m_SpeakerMode && m_SpeakerMode != 7)
        m_AppliedSpeakerMode = m_DriverSpeakerMode;

    if (system->setSpeakerMode(m_AppliedSpeakerMode) != audiokit::kOK)
    {
        LOG_WARNING("FMOD could not set speaker mode to the one specified in the project settings (%d). Falling back to stereo.",
                    m_SpeakerMode);
        m_AppliedSpeakerMode = 2;
        if (!CheckStartup(system->setSpeakerMode(2), "FMOD failed to set speaker mode ... "))
            return false;
    }

    unsigned bufferLength = 0;
    int bufferCount = 0;
    if (!CheckStartup(system->getDSPBufferSize(&bufferLength, &bufferCount), "FMOD failed to get number of DSP buffers"))
        return false;
    if (m_DefaultDSPBufferSize == 0)
        m_DefaultDSPBufferSize = bufferLength;
    const unsigned wantedLength = m_DSPBufferSize != 0 ? unsigned(m_DSPBufferSize) : m_DefaultDSPBufferSize;
    if (!CheckStartup(system->setDSPBufferSize(wantedLength, bufferCount), "FMOD failed to set DSP Buffer size ... "))
        return false;

    int readRate = 0;
    if (!CheckStartup(system->getSoftwareFormat(&readRate, nullptr), "FMOD failed to get software format ... "))
        return false;
    bool formatSet = false;
    if (!useDeviceRate)
    {
        if (m_SampleRate != 0)
        {
            formatSet = system->setSoftwareFormat(m_SampleRate, 0) == audiokit::kOK;
            if (!formatSet)
                LOG_WARNING("FMOD failed to set the software format to the custom sample rate %d, trying software fallback rate %d",
                            m_SampleRate, readRate);
        }
        if (!formatSet)
        {
            formatSet = system->setSoftwareFormat(readRate, 0) == audiokit::kOK;
            if (!formatSet)
                LOG_WARNING("FMOD failed to set the software format to the previously acquired software sample rate %d, trying "
                            "device driver's system output rate %d",
                            readRate, controlPanelRate);
        }
    }
    if (!formatSet)
    {
        LOG_WARNING("Forced to initialize FMOD to to the device driver's system output rate %d, this may impact performance "
                    "and/or give inconsistent experiences compared to selected sample rate %d",
                    controlPanelRate, m_SampleRate != 0 ? m_SampleRate : readRate);
        if (!CheckStartup(system->setSoftwareFormat(controlPanelRate, 0),
                          "FMOD failed to set the software format to the device driver's system output rate"))
            return false;
    }
    if (!CheckStartup(system->setSoftwareChannels(m_RealVoiceCount), "FMOD failed to set software channel count ... "))
        return false;
    if (!CheckStartup(system->init(m_VirtualVoiceCount, 0, nullptr), "FMOD failed to initialize the output device."))
        return false;
    if (system->getDSPBufferSize(&bufferLength, &bufferCount) == audiokit::kOK)
        m_DSPBufferSize = int(bufferLength);
    return true;
}

bool AudioManager::InitFMOD(int outputType)
{
    if (m_DisableAudio)
        return false;
    if (m_FMODSystem == nullptr &&
        !CheckStartup(audiokit::System::Create(&m_FMODSystem), "FMOD failed to create System object ... "))
        return false;
    audiokit::System* system = m_FMODSystem;
    unsigned version = 0;
    AUDIOKIT_CHECK(system->getVersion(&version));
    if (!CheckStartup(system->setStreamBufferSize(64000, audiokit::kTimeUnitRawBytes), "FMOD failed to set stream buffer size ... "))
        return false;
    if (!CheckStartup(system->setCallback(&AudioManager::SystemCallback), "FMOD failed to setup system callbacks ... "))
        return false;
    if (!CheckStartup(system->set3DRolloffCallback(&RolloffNone), "FMOD failed to setup 3D rolloffs ... "))
        return false;

    if (!InitOutput(false, outputType) && !InitOutput(true, outputType))
    {
        if (!InitOutput(false, audiokit::kOutputNoSound))
        {
            LOG_ERROR("Unable to initalize any audio device (even FMOD nosound device), please check your audio drivers and/or "
                      "hardware for malfunction");
            CloseFMOD();
            m_FMODSystem->release();
            m_FMODSystem = nullptr;
            m_DisableAudio = true;
            return false;
        }
        if (IsInteractiveRun())
        {
            ConsolePrintf("FMOD failed to initialize any audio devices, running on emulated software output with no sound. Please "
                          "check your audio drivers and/or hardware for malfunction.\n");
            m_EmulatedOutput = true;
        }
        else
            ConsolePrintf("FMOD initialized on nosound output\n");
    }

    if (!CheckStartup(system->getMasterChannelGroup(&m_ChannelGroup_FMODMaster), "FMOD failed to setup master channel groups ... "))
        return false;

    AudioEffectState& state = GetAudioEffectState();
    int rate = 0;
    system->getSoftwareFormat(&rate, nullptr);
    unsigned length = 0;
    system->getDSPBufferSize(&length, nullptr);
    state.sampleRate.store(rate, std::memory_order_relaxed);
    state.dspBufferLength.store(length, std::memory_order_relaxed);
    state.sampleClock.store(GetDSPClock(), std::memory_order_relaxed);

    audiokit::DSPDescription master;
    std::strncpy(master.name, "MasterDSP", sizeof master.name - 1);
    master.read = &MasterDSPRead;
    if (AUDIOKIT_CHECK(system->createDSP(&master, &m_MasterDSP)) == audiokit::kOK)
        AUDIOKIT_CHECK(m_ChannelGroup_FMODMaster->addDSP(m_MasterDSP, nullptr));

    const char kGroups[] = "FMOD failed to setup channel groups ... ";
    if (!CheckStartup(system->createChannelGroup("FX_IgnoreVol", &m_ChannelGroup_FX_IgnoreVolume), kGroups) ||
        !CheckStartup(system->createChannelGroup("FX_UseVol", &m_ChannelGroup_FX_UseVolume), kGroups) ||
        !CheckStartup(system->createChannelGroup("NoFX_IgnoreVol", &m_ChannelGroup_NoFX_IgnoreVolume), kGroups) ||
        !CheckStartup(system->createChannelGroup("NoFX_UseVol", &m_ChannelGroup_NoFX_UseVolume), kGroups) ||
        !CheckStartup(m_ChannelGroup_FMODMaster->addGroup(m_ChannelGroup_FX_IgnoreVolume), kGroups) ||
        !CheckStartup(m_ChannelGroup_FX_IgnoreVolume->addGroup(m_ChannelGroup_FX_UseVolume), kGroups) ||
        !CheckStartup(m_ChannelGroup_FMODMaster->addGroup(m_ChannelGroup_NoFX_IgnoreVolume), kGroups) ||
        !CheckStartup(m_ChannelGroup_NoFX_IgnoreVolume->addGroup(m_ChannelGroup_NoFX_UseVolume), kGroups))
        return false;

    RerouteReverbDSP();

    m_AppliedSpeakerMode = m_AppliedSpeakerMode != 0 ? m_AppliedSpeakerMode : m_SpeakerMode;
    m_AppliedSampleRate = m_SampleRate;
    m_AppliedDSPBufferSize = m_DSPBufferSize;
    m_AppliedVirtualVoiceCount = m_VirtualVoiceCount;
    m_AppliedRealVoiceCount = m_RealVoiceCount;
    CreateSoundManager();
    // Script arrays follow the new block length and channel count.
    if (m_ScriptBuffers != nullptr)
        m_ScriptBuffers->Refresh();
    return true;
}

void AudioManager::RerouteReverbDSP()
{
    if (m_FMODSystem == nullptr || m_ChannelGroup_FMODMaster == nullptr)
        return;
    AUDIOKIT_CHECK(m_FMODSystem->update());
    audiokit::DSP* head = nullptr;
    if (AUDIOKIT_CHECK(m_ChannelGroup_FMODMaster->getDSPHead(&head)) != audiokit::kOK || head == nullptr)
        return;
    audiokit::DSP* parent = nullptr;
    audiokit::DSP* first = nullptr;
    audiokit::DSP* target = nullptr;
    if (head->getOutput(0, &parent, nullptr) != audiokit::kOK || parent == nullptr)
        return;
    if (head->getInput(0, &first, nullptr) != audiokit::kOK || first == nullptr ||
        first->getInput(0, &target, nullptr) != audiokit::kOK || target == nullptr)
        return;
    int inputs = 0;
    AUDIOKIT_CHECK(parent->getNumInputs(&inputs));
    for (int i = 0; i < inputs; ++i)
    {
        audiokit::DSP* input = nullptr;
        if (AUDIOKIT_CHECK(parent->getInput(i, &input, nullptr)) != audiokit::kOK || input == nullptr)
            continue;
        char name[32] = {};
        AUDIOKIT_CHECK(input->getInfo(name, sizeof name, nullptr));
        if (std::strcmp(name, "SFX Reverb") != 0)
            continue;
        AUDIOKIT_CHECK(input->disconnectAll(false, true));
        AUDIOKIT_CHECK(target->addInput(input, nullptr));
        --i;
        --inputs;
    }
}

void AudioManager::CloseFMOD()
{
    if (m_FMODSystem == nullptr)
        return;
    ReleaseComponents();
    audiokit::ChannelGroup** groups[] = {&m_ChannelGroup_FX_IgnoreVolume, &m_ChannelGroup_NoFX_IgnoreVolume,
                                         &m_ChannelGroup_FX_UseVolume, &m_ChannelGroup_NoFX_UseVolume};
    for (audiokit::ChannelGroup** group : groups)
    {
        if (*group)
            AUDIOKIT_CHECK((*group)->release());
        *group = nullptr;
    }
    if (m_MasterDSP)
        AUDIOKIT_CHECK(m_MasterDSP->release());
    m_MasterDSP = nullptr;
    m_ChannelGroup_FMODMaster = nullptr;
    DestroySoundManager();
    AUDIOKIT_CHECK(m_FMODSystem->close());
}

void AudioManager::ReloadFMOD(int* previousOutputType)
{
    if (m_FMODSystem == nullptr)
        return;
    if (previousOutputType)
        AUDIOKIT_CHECK(m_FMODSystem->getOutput(previousOutputType));
    CloseFMOD();
    InitFMOD(0);
    ReloadComponents();
    m_ConfigurationChanged = true;
    m_DeviceWasChanged = false;
    NotifyConfigurationChanged();
}

void AudioManager::NotifyConfigurationChanged()
{
    if (!m_ConfigurationChanged)
        return;
    m_ConfigurationChanged = false;
    bool deviceWasChanged = m_DeviceWasChanged;
    m_DeviceWasChanged = false;
    if (m_NotifyRecursion++ < 2)
    {
        GetGlobalCallbacks().audioConfigurationChanged.Invoke();
        InvokeAudioSettingsMethod("InvokeOnAudioConfigurationChanged", &deviceWasChanged);
    }
    else
        LOG_ERROR("It appears that OnAudioConfigurationChanged is being called recursively and therefore the calls have been "
                  "aborted after two recursions. Use the deviceWasChanged argument to only call AudioSettings.SetConfiguration "
                  "in response to device changes.");
    --m_NotifyRecursion;
}

void AudioManager::AfterLoad(AfterLoadMode)
{
    if (m_DisableAudio)
        return;
    if (m_FMODSystem == nullptr)
    {
        InitFMOD(0);
        m_ListenerPause = false;
        if (m_FMODSystem == nullptr)
            return;
    }
    if (m_SampleRate != m_AppliedSampleRate || m_DSPBufferSize != m_AppliedDSPBufferSize || m_SpeakerMode != m_AppliedSpeakerMode ||
        m_VirtualVoiceCount != m_AppliedVirtualVoiceCount || m_RealVoiceCount != m_AppliedRealVoiceCount)
    {
        ReloadFMOD();
        if (m_FMODSystem == nullptr)
            return;
    }
    ApplyVolume();
    m_FMODSystem->set3DSettings(0.0f, 1.0f, m_RolloffScale);
}

void AudioManager::PrepareForDestroy()
{
    m_ReverbZones.Clear();
    m_Sources.Clear();
    m_Listeners.Clear();
    m_ScheduledSources.Clear();
    m_Mixers.Clear();
    if (m_FMODSystem)
    {
        CloseFMOD();
        m_FMODSystem->release();
        m_FMODSystem = nullptr;
    }
    delete m_ScriptBuffers;
    m_ScriptBuffers = nullptr;
    for (EffectDefinitionHolder* holder : m_EffectDefinitions)
        delete holder;
    m_EffectDefinitions.clear();
    GlobalGameManager::PrepareForDestroy();
}

uint64_t AudioManager::GetDSPClock() const
{
    if (m_FMODSystem == nullptr)
        return 0;
    unsigned hi = 0, lo = 0;
    if (m_FMODSystem->getDSPClock(&hi, &lo) != audiokit::kOK)
        return 0;
    return (uint64_t(hi) << 32) + lo;
}

int AudioManager::GetOutputSampleRate() const
{
    int rate = 0;
    if (m_FMODSystem == nullptr || m_FMODSystem->getSoftwareFormat(&rate, nullptr) != audiokit::kOK)
        return 0;
    return rate;
}

int AudioManager::GetDSPBufferSize() const
{
    unsigned length = 0;
    if (m_FMODSystem == nullptr || m_FMODSystem->getDSPBufferSize(&length, nullptr) != audiokit::kOK)
        return 0;
    return int(length);
}

int AudioManager::GetNumOutputDrivers() const
{
    int count = 0;
    if (m_FMODSystem == nullptr || m_FMODSystem->getNumDrivers(&count) != audiokit::kOK)
        return 0;
    return count;
}

int AudioManager::GetSpeakerModeChannelCount() const
{
    if (m_FMODSystem == nullptr)
        return 2;
    int mode = 2;
    m_FMODSystem->getSpeakerMode(&mode);
    return audiokit::SpeakerModeChannels(mode);
}

bool AudioManager::IsPaused(bool ignoreListenerPause) const
{
    return m_ApplicationPause || (m_ListenerPause && !ignoreListenerPause);
}

void AudioManager::SetPause(bool pause)
{
    if (m_ListenerPause == pause)
        return;
    m_ListenerPause = pause;
    UpdatePauseBookkeeping();
}

void AudioManager::SetApplicationPause(bool pause)
{
    if (m_ApplicationPause == pause)
        return;
    m_ApplicationPause = pause;
    if (!pause && m_EmulatedOutput)
    {
        ReloadFMOD();
        m_EmulatedOutput = false;
    }
    UpdatePauseBookkeeping();
}

void AudioManager::UpdatePauseBookkeeping()
{
    if (m_FMODSystem == nullptr)
        return;
    const uint64_t clock = GetDSPClock();
    const bool paused = m_ListenerPause || m_ApplicationPause;
    if (!paused && m_PauseStartClock != 0)
    {
        m_PausedTicks += clock - m_PauseStartClock;
        m_PauseStartClock = 0;
    }
    else if (paused && m_PauseStartClock == 0)
        m_PauseStartClock = clock;
    UpdateSourcesPauseState();
}

bool AudioManager::SetActiveOutputDevice(const uint8_t* deviceId)
{
    if (m_FMODSystem == nullptr)
        return false;
    if (IsZeroId(deviceId))
    {
        std::memset(m_ActiveDevice, 0, sizeof m_ActiveDevice);
        return AUDIOKIT_CHECK(m_FMODSystem->setDriver(0)) == audiokit::kOK;
    }
    int count = 0, current = 0;
    if (m_FMODSystem->getNumDrivers(&count) != audiokit::kOK || m_FMODSystem->getDriver(&current) != audiokit::kOK)
        return false;
    char name[64];
    uint8_t id[16];
    if (m_FMODSystem->getDriverInfo(current, name, sizeof name, id) == audiokit::kOK && std::memcmp(id, deviceId, 16) == 0)
        return true;
    for (int driver = 0; driver < count; ++driver)
    {
        if (m_FMODSystem->getDriverInfo(driver, name, sizeof name, id) != audiokit::kOK || std::memcmp(id, deviceId, 16) != 0)
            continue;
        const audiokit::Result result = m_FMODSystem->setDriver(driver);
        if (result == audiokit::kOK)
        {
            m_ConfigurationChanged = true;
            m_DeviceWasChanged = true;
            std::memcpy(m_ActiveDevice, deviceId, 16);
            return true;
        }
        if (result == audiokit::kErrOutputInit)
        {
            m_FMODSystem->setDriver(current);
            return false;
        }
    }
    return false;
}

void AudioManager::SetRequestedOutputDevice(const uint8_t* deviceId)
{
    if (deviceId)
        std::memcpy(m_RequestedDevice, deviceId, 16);
    else
        std::memset(m_RequestedDevice, 0, 16);
}

audiokit::Result AudioManager::SystemCallback(audiokit::System* system, int type, void*, void* data2)
{
    if (type == audiokit::kSystemCallbackDeviceListChanged)
    {
        int count = 0;
        const audiokit::Result result = system->getNumDrivers(&count);
        if (result != audiokit::kOK || count == 0)
            return result;
        AudioManager* manager = GetAudioManagerIfExists();
        if (manager == nullptr)
            return audiokit::kOK;
        if (manager->SetActiveOutputDevice(manager->m_ActiveDevice))
        {
            manager->m_ConfigurationChanged = true;
            manager->m_DeviceWasChanged = true;
        }
        else
        {
            LOG_WARNING("Default audio device was changed, but the audio system failed to initialize it. Attempting to reset sound "
                        "system.");
            manager->m_ResetRequested = true;
        }
        return audiokit::kOK;
    }
    if (type == 7)
        return data2 != nullptr ? audiokit::kErrInvalidParam : audiokit::kOK;
    return audiokit::kOK;
}

void AudioManager::Update()
{
    if (m_FMODSystem == nullptr)
        return;
    UpdateMixers();
    ProcessScheduledSources();
    UpdateComponents();
    AudioEffectState& state = GetAudioEffectState();
    state.sampleRate.store(GetOutputSampleRate(), std::memory_order_relaxed);
    uint32_t flags = 1;
    if (m_ApplicationPause)
        flags |= 2;
    state.flags.store(flags, std::memory_order_relaxed);
    AUDIOKIT_CHECK(m_FMODSystem->update());
    if (m_ResetRequested)
    {
        m_ResetRequested = false;
        ReloadFMOD();
    }
    NotifyConfigurationChanged();
    InvokeAudioSettingsMethod("InvokeOnAudioManagerUpdate", nullptr);
}

void AudioManager::UpdateMixers()
{
    TimeManager* time = GetTimeManagerPtr();
    m_Mixers.ForEach([time](AudioMixer* mixer) {
        float delta = 0.0f;
        if (time != nullptr)
            delta = mixer->GetUpdateMode() == 0 ? time->GetDeltaTime() : time->GetUnscaledDeltaTime();
        mixer->Update(delta);
    });
}

void AudioManager::RerouteMixerDependants(AudioMixer* mixer)
{
    // Sources play into a group of the mixer; mixers route their master.
    auto intoMixer = [mixer](const PPtr<AudioMixerGroup>& group) {
        return mixer == nullptr || GetMixerOfGroup(group) == mixer;
    };
    m_Sources.ForEach([&](AudioSource* source) {
        if (intoMixer(source->GetOutputAudioMixerGroup()))
            source->ApplyOutputRouting();
    });
    m_Mixers.ForEach([&](AudioMixer* other) {
        if (mixer == nullptr ? true : GetMixerOfGroup(other->GetOutputGroup()) == mixer)
            other->RouteOutput();
    });
}

void AudioManager::UnloadMixersRoutedInto(AudioMixer& mixer)
{
    std::vector<AudioMixer*> routed;
    m_Mixers.ForEach([&](AudioMixer* other) {
        AudioMixerGroup* group = other->GetOutputGroup().Get();
        if (group != nullptr && group->GetAudioMixer().GetInstanceID() == mixer.GetInstanceID())
            routed.push_back(other);
    });
    for (AudioMixer* other : routed)
        other->Unload();
}

void AudioManager::FixedUpdate()
{
    if (m_FMODSystem == nullptr)
        return;
    FixedUpdateComponents();
}

void AudioManager::ProcessScheduledSources()
{
    const uint64_t now = GetDSPClock();
    for (AudioListNode<AudioSource>* node = m_ScheduledSources.first(); node != nullptr;)
    {
        AudioListNode<AudioSource>* following = m_ScheduledSources.nextOf(node);
        AudioSource& source = *node->owner;
        SoundChannelInstance* instance = source.GetChannel().Get();
        if (instance != nullptr)
        {
            const double time = source.GetScheduledTime();
            uint64_t start = 0;
            if (time != 0 && ComputeScheduledStartClock(time, GetOutputSampleRate(), m_PausedTicks, now, &start))
            {
                instance->setDelay(audiokit::kDelayDspClockStart, unsigned(start >> 32), unsigned(start));
                source.SetHasScheduledStart(true);
            }
            else if (time != 0)
                LOG_WARNING_OBJ(source.GetInstanceID(), "Scheduled time %g cannot be reached by the DSP clock; the source plays now.",
                                time);
            node->Unlink();
            AddPlayingSource(source);
            source.UpdatePauseState();
        }
        node = following;
    }
    m_ScheduledSources.Clear();
}

void AudioManager::AddPlayingSource(AudioSource& source)
{
    m_Sources.push_back(source.m_PlayingNode);
}

void AudioManager::ScheduleSource(AudioSource& source, double time)
{
    source.SetScheduledTime(time);
    m_ScheduledSources.push_back(source.m_ScheduledNode);
}

void AudioManager::RemoveSource(AudioSource& source)
{
    source.m_ScheduledNode.Unlink();
    source.m_PlayingNode.Unlink();
}

void AudioManager::RemoveScheduledSource(AudioSource& source)
{
    source.m_ScheduledNode.Unlink();
}

void AudioManager::AddReverbZone(AudioReverbZone& zone)
{
    m_ReverbZones.push_back(zone.m_Node);
}

void AudioManager::RemoveReverbZone(AudioReverbZone& zone)
{
    zone.m_Node.Unlink();
}

void AudioManager::AddListener(AudioListener& listener)
{
    m_Listeners.push_back(listener.m_Node);
}

void AudioManager::RemoveListener(AudioListener& listener)
{
    listener.m_Node.Unlink();
}

AudioListener* AudioManager::GetListener()
{
    AudioListNode<AudioListener>* last = m_Listeners.last();
    return last ? last->owner : nullptr;
}

void AudioManager::UpdateListener(const Vector3f& position, const Vector3f& velocity, const Vector3f& up, const Vector3f& forward)
{
    if (m_FMODSystem == nullptr)
        return;
    const audiokit::Vector3 p{position.x, position.y, position.z}, v{velocity.x, velocity.y, velocity.z};
    const audiokit::Vector3 f{forward.x, forward.y, forward.z}, u{up.x, up.y, up.z};
    AUDIOKIT_CHECK(m_FMODSystem->set3DListenerAttributes(0, &p, &v, &f, &u));
    // Spatializers read the most recently enabled listener's matrix.
    if (AudioListener* listener = GetListener())
        std::memcpy(m_DefaultSpatializerData->listenerMatrix, listener->GetWorldToLocalMatrix().m_Data,
                    sizeof m_DefaultSpatializerData->listenerMatrix);
}

void AudioManager::CreateSoundManager()
{
    m_SoundManager = new SoundManager();
}

void AudioManager::DestroySoundManager()
{
    dynamic_array<Object*> clips(kMemTempAlloc);
    Object::FindAllObjectsOfType(&AudioClip::s_TypeRecord, clips);
    for (Object* clip : clips)
        static_cast<AudioClip*>(clip)->ReleaseSound();
    delete m_SoundManager;
    m_SoundManager = nullptr;
}

namespace
{
template<class F>
void ForEachCustomFilter(F&& function)
{
    dynamic_array<Object*> behaviours(kMemTempAlloc);
    Object::FindAllObjectsOfType(&MonoBehaviour::s_TypeRecord, behaviours);
    for (Object* behaviour : behaviours)
        if (AudioCustomFilter* filter = static_cast<MonoBehaviour*>(behaviour)->GetAudioCustomFilter())
            function(*filter);
}
} // namespace

void AudioManager::ReleaseComponents()
{
    // Script filters keep their bypass across the rebuild.
    ForEachCustomFilter([](AudioCustomFilter& filter) {
        if (audiokit::DSP* dsp = filter.GetDSP())
        {
            bool bypass = false;
            AUDIOKIT_CHECK(dsp->getBypass(&bypass));
            filter.SetSavedBypassState(bypass);
        }
    });
    AudioSampleProviderChannel::DropAllSoundChannels();
    dynamic_array<Object*> sources(kMemTempAlloc);
    Object::FindAllObjectsOfType(&AudioSource::s_TypeRecord, sources);
    for (Object* source : sources)
        static_cast<AudioSource*>(source)->ReleaseKitObjects();
    dynamic_array<Object*> listeners(kMemTempAlloc);
    Object::FindAllObjectsOfType(&AudioListener::s_TypeRecord, listeners);
    for (Object* listener : listeners)
        static_cast<AudioListener*>(listener)->ReleaseFilterDSPs();
    dynamic_array<Object*> zones(kMemTempAlloc);
    Object::FindAllObjectsOfType(&AudioReverbZone::s_TypeRecord, zones);
    for (Object* zone : zones)
        static_cast<AudioReverbZone*>(zone)->ReleaseKitReverb();
    dynamic_array<Object*> mixers(kMemTempAlloc);
    Object::FindAllObjectsOfType(&AudioMixer::s_TypeRecord, mixers);
    for (Object* mixer : mixers)
        static_cast<AudioMixer*>(mixer)->ReleaseRuntime();
    // Script filters outside any chain hold kit DSPs too.
    ForEachCustomFilter([](AudioCustomFilter& filter) { filter.Cleanup(); });
}

void AudioManager::ReloadComponents()
{
    dynamic_array<Object*> clips(kMemTempAlloc);
    Object::FindAllObjectsOfType(&AudioClip::s_TypeRecord, clips);
    for (Object* clip : clips)
        static_cast<AudioClip*>(clip)->Reload();
    dynamic_array<Object*> sources(kMemTempAlloc);
    Object::FindAllObjectsOfType(&AudioSource::s_TypeRecord, sources);
    for (Object* source : sources)
        static_cast<AudioSource*>(source)->AfterLoad(kAfterLoadDefault);
    m_Listeners.ForEach([](AudioListener* listener) {
        listener->ApplyFilters();
        listener->UpdateAttributes();
    });
    ForEachCustomFilter([](AudioCustomFilter& filter) {
        if (audiokit::DSP* dsp = filter.GetOrCreateDSP())
            AUDIOKIT_CHECK(dsp->setBypass(filter.GetSavedBypassState()));
    });
    m_ReverbZones.ForEach([](AudioReverbZone* zone) { zone->AddToManager(); });
}

void AudioManager::UpdateSourcesPauseState()
{
    m_Sources.ForEach([](AudioSource* source) { source->UpdatePauseState(); });
}

void AudioManager::UpdateComponents()
{
    m_Listeners.ForEach([](AudioListener* listener) { listener->Update(); });
    m_Sources.ForEach([](AudioSource* source) { source->Update(); });
    m_ReverbZones.ForEach([](AudioReverbZone* zone) { zone->Update(); });
}

void AudioManager::FixedUpdateComponents()
{
    m_Listeners.ForEach([](AudioListener* listener) { listener->FixedUpdate(); });
    m_Sources.ForEach([](AudioSource* source) { source->FixedUpdate(); });
}

template<class TransferFunction>
void AudioManager::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    transfer.Transfer(m_Volume, "m_Volume");
    transfer.Transfer(m_RolloffScale, "Rolloff Scale");
    transfer.Transfer(m_DopplerFactor, "Doppler Factor");
    transfer.Transfer(m_SpeakerMode, "Default Speaker Mode");
    transfer.Transfer(m_SampleRate, "m_SampleRate");
    transfer.Transfer(m_DSPBufferSize, "m_DSPBufferSize");
    transfer.Transfer(m_VirtualVoiceCount, "m_VirtualVoiceCount");
    transfer.Transfer(m_RealVoiceCount, "m_RealVoiceCount");
    transfer.Transfer(m_SpatializerPlugin, "m_SpatializerPlugin");
    transfer.Transfer(m_AmbisonicDecoderPlugin, "m_AmbisonicDecoderPlugin");
    transfer.Transfer(m_DisableAudio, "m_DisableAudio");
    transfer.Transfer(m_VirtualizeEffects, "m_VirtualizeEffects");
    transfer.Align();
}
IMPLEMENT_OBJECT_SERIALIZE(AudioManager)
