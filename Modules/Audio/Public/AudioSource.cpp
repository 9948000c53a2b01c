#include "Modules/Audio/Public/AudioSource.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "Modules/Audio/Public/AudioClip.h"
#include "Modules/Audio/Public/AudioCustomFilter.h"
#include "Modules/Audio/Public/AudioFilter.h"
#include "Modules/Audio/Public/AudioKitCheck.h"
#include "Modules/Audio/Public/AudioListener.h"
#include "Modules/Audio/Public/AudioEffectDefinition.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/AudioMixer.h"
#include "Modules/Audio/Public/sound/SoundManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/AnimationCurveTransfer.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingClassLookup.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Transform/Transform.h"
#include "platform/audiokit/AudioKit.h"
#include "serialize/TransferKinds.h"

BRUME_IMPLEMENT_MODULE_OBJECT_CLASS(AudioSource, &AudioBehaviour::s_TypeRecord, "AudioSource", "", "Audio", 82, false, nullptr, nullptr, nullptr)

namespace
{
template<class T>
T Clamp(T value, T low, T high)
{
    return value < low ? low : value > high ? high : value;
}

void SetSingleKey(AnimationCurve& curve, float value)
{
    const AnimationCurve::Keyframe key(0.0f, value);
    curve.Assign(&key, &key + 1);
}

void ClampSingleKey(AnimationCurve& curve, float high)
{
    AnimationCurve::Keyframe key = curve.GetKey(0);
    key.value = Clamp(key.value, 0.0f, high);
    curve.Assign(&key, &key + 1);
}

void InvokeOnAudioSourcePlay(AudioSource& source)
{
    ScriptingMethodPtr method =
        ScriptingFindMethodByName("BrumeEngine.AudioModule.dll", "BrumeEngine", "AudioSettings", "InvokeOnAudioSourcePlay");
    ScriptingObjectPtr wrapper = source.GetCachedScriptingObject();
    if (method == nullptr || wrapper == nullptr)
        return;
    ScriptingInvocation invocation;
    invocation.InitWithMethod(method);
    invocation.AddObject(wrapper);
    invocation.Invoke();
}
}

AudioSource::AudioSource(MemLabelId label, ObjectCreationMode mode) : AudioBehaviour(label, mode)
{
    SetSingleKey(m_PanLevelCustomCurve, 1.0f);
    SetSingleKey(m_SpreadCustomCurve, 0.0f);
    SetSingleKey(m_ReverbZoneMixCustomCurve, 1.0f);
    m_Cache.sourceMatrix.SetIdentity();
    m_Cache.listenerMatrix.SetIdentity();
}

AudioSource::~AudioSource()
{
    m_ScheduledNode.Unlink();
    m_PlayingNode.Unlink();
    delete m_AmbisonicData;
}

void AudioSource::ResetToDefaults()
{
    AudioBehaviour::ResetToDefaults();
    m_AudioClip = PPtr<AudioClip>();
    m_PlayOnAwake = true;
    m_Volume = 1.0f;
    m_Pitch = 1.0f;
    m_Loop = m_Mute = m_Spatialize = m_SpatializePostEffects = false;
    m_Priority = 128;
    m_DopplerLevel = 1.0f;
    m_MinDistance = 1.0f;
    m_MaxDistance = 500.0f;
    m_Pan2D = 0.0f;
    m_RolloffMode = kRolloffLogarithmic;
    m_BypassEffects = m_BypassListenerEffects = m_BypassReverbZones = false;
    const AnimationCurve::Keyframe rolloff[] = {AnimationCurve::Keyframe(0, 1), AnimationCurve::Keyframe(1, 0)};
    m_RolloffCustomCurve.Assign(rolloff, rolloff + 2);
    SetSingleKey(m_PanLevelCustomCurve, 0.0f);
    SetSingleKey(m_SpreadCustomCurve, 0.0f);
    SetSingleKey(m_ReverbZoneMixCustomCurve, 1.0f);
    m_Cache = AudioSourceCache();
}

void AudioSource::CheckConsistency()
{
    AudioBehaviour::CheckConsistency();
    m_Volume = Clamp(m_Volume, 0.0f, 1.0f);
    m_Pitch = Clamp(m_Pitch, -3.0f, 3.0f);
    m_Priority = Clamp(m_Priority, 0, 256);
    m_DopplerLevel = Clamp(m_DopplerLevel, 0.0f, 5.0f);
    m_MinDistance = std::max(m_MinDistance, 0.0f);
    m_MaxDistance = std::max(m_MaxDistance, m_MinDistance + 0.000001f);
    if (m_RolloffCustomCurve.GetKeyCount() == 0)
    {
        m_RolloffCustomCurve.InsertKey(AnimationCurve::Keyframe(0, 1));
        m_RolloffCustomCurve.InsertKey(AnimationCurve::Keyframe(1, 0));
    }
    else if (m_RolloffCustomCurve.GetKeyCount() == 1)
        ClampSingleKey(m_RolloffCustomCurve, 1.0f);
    AnimationCurve* unitCurves[] = {&m_PanLevelCustomCurve, &m_SpreadCustomCurve};
    for (AnimationCurve* curve : unitCurves)
    {
        if (curve->GetKeyCount() == 0)
            SetSingleKey(*curve, 0.0f);
        else if (curve->GetKeyCount() == 1)
            ClampSingleKey(*curve, 1.0f);
    }
    if (m_ReverbZoneMixCustomCurve.GetKeyCount() == 0)
        SetSingleKey(m_ReverbZoneMixCustomCurve, 1.0f);
    else if (m_ReverbZoneMixCustomCurve.GetKeyCount() == 1)
        ClampSingleKey(m_ReverbZoneMixCustomCurve, 1.1f);
}

AnimationCurve& AudioSource::GetCustomCurve(int which)
{
    AnimationCurve* curves[] = {&m_RolloffCustomCurve, &m_PanLevelCustomCurve, &m_SpreadCustomCurve, &m_ReverbZoneMixCustomCurve};
    return *curves[Clamp(which, 0, 3)];
}

void AudioSource::SetSpatialBlend(float blend)
{
    SetSingleKey(m_PanLevelCustomCurve, Clamp(blend, 0.0f, 1.0f));
}

AudioClip* AudioSource::GetAudioClip() const
{
    return m_AudioClip.Get();
}

void AudioSource::SetAudioClip(AudioClip* clip)
{
    if (m_AudioClip == PPtr<AudioClip>(clip))
        return;
    StopPlayback();
    m_AudioClip = PPtr<AudioClip>(clip);
}

void AudioSource::SetVolume(float volume)
{
    volume = Clamp(volume, 0.0f, 1.0f);
    if (volume != m_Volume)
        m_Volume = volume;
}

void AudioSource::SetPitch(float pitch)
{
    if (std::isinf(pitch))
    {
        LOG_WARNING_OBJ(GetInstanceID(), "Attempt to set pitch to infinite value in AudioSource::SetPitch ignored!");
        return;
    }
    if (std::isnan(pitch))
    {
        LOG_WARNING_OBJ(GetInstanceID(), "Attempt to set pitch to NaN value in AudioSource::SetPitch ignored!");
        return;
    }
    if (AudioClip* clip = GetAudioClip())
    {
        if (pitch < 0 && clip->GetCompressionFormat() != kAudioCompressionPCM && clip->GetLoadType() != kDecompressOnLoad)
        {
            LOG_WARNING_OBJ(GetInstanceID(),
                            "Attempt to set pitch to a negative value in AudioSource::SetPitch ignored! This is only supported "
                            "for AudioClips which are stored in an uncompressed format or will be decompressed at load time.");
            return;
        }
    }
    if (pitch != m_Pitch)
        m_Pitch = pitch;
    if (SoundChannelInstance* instance = m_Channel.Get())
    {
        instance->SetPitch(pitch);
        instance->UpdatePitch();
    }
}

void AudioSource::SetLoop(bool loop)
{
    if (loop != m_Loop)
        m_Loop = loop;
    if (SoundChannelInstance* instance = m_Channel.Get())
        instance->SetLoop(loop);
}

void AudioSource::SetPlayOnAwake(bool playOnAwake)
{
    m_PlayOnAwake = playOnAwake;
    // A start still waiting for the first update was play-on-awake's own:
    // a source switched off before then must not start by itself.
    if (!playOnAwake)
        m_PlayOnAwakePending = false;
}

void AudioSource::PlayWithTime(double time)
{
    AudioManager* manager = GetAudioManagerIfExists();
    if (manager == nullptr || manager->GetDisableAudio() || manager->GetFMODSystem() == nullptr)
        return;
    GameObject* go = GetGameObjectPtr();
    if (go == nullptr || !go->IsActiveInHierarchy() || !GetEnabled())
    {
        LOG_WARNING_OBJ(GetInstanceID(), "Can not play a disabled audio source");
        return;
    }
    AudioClip* clip = GetAudioClip();
    if (clip && clip->IsAmbisonic() && m_Spatialize)
        LOG_WARNING_OBJ(GetInstanceID(), "Playing an ambisonic audio clip on a spatialized audio source is not expected. "
                                         "Spatialization, distance attenuation, and SetSpatializerFloat script calls may not "
                                         "work as expected.");
    SetupGroups();
    if (clip && clip->GetLoadState() == SoundHandle::kLoadStateNone)
        clip->LoadAudioData();
    if (SoundChannelInstance* instance = m_Channel.Get())
    {
        instance->setChannelGroup(m_DryGroup);
        if (instance->GetPaused())
        {
            // A paused source resumes where it was.
            ApplyParameters();
            UpdateChannel(m_Channel);
            m_PausedByScript = false;
            UpdatePauseState();
            return;
        }
        StopPlayback();
    }
    if (clip)
        m_Channel = clip->CreateChannel(true);
    else
    {
        PlayCustomFilter();
        if (m_PlayingCustomFilter != nullptr && m_Channel.IsNull())
            return;  // the kit refused the voice (logged)
    }
    if (SoundChannelInstance* instance = m_Channel.Get())
    {
        instance->setChannelGroup(m_DryGroup);
        if (clip && clip->IsAmbisonic())
            UpdateAmbisonicDecoder(m_Channel);
        ApplyFilters();
        ApplyParameters();
        UpdateChannel(m_Channel);
        CopyMatricesToSpatializer();
        CopyMatricesToAmbisonicDecoder();
        m_PausedByScript = false;
        instance->SetPositionPCM(0);
        manager->ScheduleSource(*this, time);
    }
    InvokeOnAudioSourcePlay(*this);
}

void AudioSource::PlayCustomFilter()
{
    GameObject& go = GetGameObject();
    for (size_t i = 0; i < go.GetComponentCount(); ++i)
    {
        Brume::Component* component = go.GetComponentAtIndex(i);
        if (component->GetTypeRecord()->IsDerivedFrom(&AudioFilter::s_TypeRecord))
        {
            LOG_WARNING_OBJ(0, "Only custom filters can be played. Please add a custom filter or an audioclip to the "
                               "audiosource (%s).",
                            go.GetName());
            return;
        }
        if (!component->GetTypeRecord()->IsDerivedFrom(&MonoBehaviour::s_TypeRecord))
            continue;
        MonoBehaviour& behaviour = *static_cast<MonoBehaviour*>(component);
        if (audiokit::DSP* dsp = behaviour.GetOrCreateAudioFilterDSP())
        {
            PlayCustomFilterDSP(behaviour, dsp);
            return;
        }
    }
}

void AudioSource::PlayCustomFilterDSP(MonoBehaviour& behaviour, audiokit::DSP* dsp)
{
    AudioCustomFilter* filter = behaviour.GetAudioCustomFilter();
    if (filter == nullptr)
        return;
    m_PlayingCustomFilter = filter;
    filter->SetPlayingSource(this);
    AUDIOKIT_CHECK(dsp->remove());
    audiokit::System* system = GetAudioManager().GetFMODSystem();
    audiokit::Channel* kitChannel = nullptr;
    const audiokit::Result result = system->playDSP(audiokit::kChannelFree, dsp, true, &kitChannel);
    if (result == audiokit::kErrChannelAlloc)
    {
        LOG_WARNING_OBJ(GetInstanceID(), "Ran out of virtual channels. Sound will not be played.");
        return;
    }
    if (result != audiokit::kOK || kitChannel == nullptr)
    {
        LOG_ERROR_OBJ(GetInstanceID(), "Sound could not be played. FMOD Error: %s", audiokit::ErrorString(result));
        return;
    }
    AUDIOKIT_CHECK(kitChannel->setMode(0x52));
    int rate = 0;
    AUDIOKIT_CHECK(system->getSoftwareFormat(&rate, nullptr));
    AUDIOKIT_CHECK(kitChannel->setFrequency(float(rate)));
    m_Channel = SoundChannel::Create(SoundHandle(), true);
    if (SoundChannelInstance* instance = m_Channel.Get())
        instance->SetFMODChannel(kitChannel);
}

void AudioSource::StopPlayback()
{
    m_PlayOnAwakePending = false;
    m_HasScheduledStart = false;
    if (SoundChannelInstance* instance = m_Channel.Get())
        instance->Stop();
    m_Channel = SoundChannel();
    if (AudioCustomFilter* filter = m_PlayingCustomFilter)
    {
        if (audiokit::DSP* dsp = filter->GetDSP())
            AUDIOKIT_CHECK(dsp->remove());
        filter->SetPlayingSource(nullptr);
        m_PlayingCustomFilter = nullptr;
    }
    ReleaseFiltersWhenIdle(false);
}

void AudioSource::ReleaseFiltersWhenIdle(bool)
{
    if (!m_Channel.IsNull())
        return;
    // Idle sources cost no mixing: their filters leave the graph.
    std::vector<audiokit::DSP*> dsps;
    CollectFilterDSPs(false, dsps);
    for (audiokit::DSP* dsp : dsps)
        AUDIOKIT_CHECK(dsp->remove());
    if (AudioManager* manager = GetAudioManagerIfExists())
        manager->RemoveScheduledSource(*this);
}

bool AudioSource::CollectFilterDSPs(bool create, std::vector<audiokit::DSP*>& out) const
{
    GameObject* go = GetGameObjectPtr();
    if (go == nullptr)
        return false;
    for (size_t i = 0; i < go->GetComponentCount(); ++i)
    {
        Brume::Component* component = go->GetComponentAtIndex(i);
        audiokit::DSP* dsp = nullptr;
        if (component->GetTypeRecord()->IsDerivedFrom(&AudioFilter::s_TypeRecord))
        {
            AudioFilter* filter = static_cast<AudioFilter*>(component);
            dsp = create ? filter->GetOrCreateDSP() : filter->GetDSP();
        }
        else if (component->GetTypeRecord()->IsDerivedFrom(&MonoBehaviour::s_TypeRecord))
        {
            MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(component);
            dsp = create ? behaviour->GetOrCreateAudioFilterDSP() : behaviour->GetAudioFilterDSP();
        }
        if (dsp != nullptr)
            out.push_back(dsp);
    }
    return !out.empty();
}

void AudioSource::ApplyFilters()
{
    if (m_WetGroup == nullptr)
        return;
    std::vector<audiokit::DSP*> dsps;
    CollectFilterDSPs(true, dsps);
    audiokit::DSP* playing = m_PlayingCustomFilter != nullptr ? m_PlayingCustomFilter->GetDSP() : nullptr;
    for (audiokit::DSP* dsp : dsps)
    {
        if (dsp == playing)
            continue;
        AUDIOKIT_CHECK(dsp->remove());
        AUDIOKIT_CHECK(m_WetGroup->addDSP(dsp, nullptr));
    }
    // After the effects, or before them in the dry group.
    if (m_SpatializerDSP)
    {
        AUDIOKIT_CHECK(m_SpatializerDSP->remove());
        if (m_SpatializePostEffects && !m_BypassEffects)
            AUDIOKIT_CHECK(m_WetGroup->addDSP(m_SpatializerDSP, NULL));
        else if (m_DryGroup)
            AUDIOKIT_CHECK(m_DryGroup->addDSP(m_SpatializerDSP, NULL));
    }
    SetSpatializerActive(!m_EffectsVirtualized);
}

void AudioSource::SetSpatializerActive(bool active)
{
    if (m_SpatializerDSP)
        AUDIOKIT_CHECK(m_SpatializerDSP->setActive(active));
    GameObject* go = GetGameObjectPtr();
    if (go == nullptr)
        return;
    for (size_t i = 0; i < go->GetComponentCount(); ++i)
    {
        Brume::Component* component = go->GetComponentAtIndex(i);
        if (component->GetTypeRecord()->IsDerivedFrom(&AudioFilter::s_TypeRecord))
            if (audiokit::DSP* dsp = static_cast<AudioFilter*>(component)->GetOrCreateDSP())
                AUDIOKIT_CHECK(dsp->setActive(active && !m_BypassEffects));
    }
}

void AudioSource::UpdateLowPassByDistance()
{
    GameObject* go = GetGameObjectPtr();
    AudioLowPassFilter* filter = go ? go->QueryComponent<AudioLowPassFilter>() : nullptr;
    if (filter == nullptr)
        return;
    const float level = LookupCurve(filter->GetCustomLowpassLevelCurve());
    filter->SetCutoffFrequency(level < 0 ? 10.0f : std::min(level, 1.0f) * 21990.0f + 10.0f);
}

void AudioSource::Pause()
{
    m_PausedByScript = true;
    UpdatePauseState();
}

void AudioSource::UnPause()
{
    m_PausedByScript = false;
    UpdatePauseState();
}

void AudioSource::UpdatePauseState()
{
    AudioManager* manager = GetAudioManagerIfExists();
    if (manager == nullptr)
        return;
    const bool paused = manager->IsPaused(false);
    if (paused && m_PauseStartClock == 0)
        m_PauseStartClock = manager->GetDSPClock();
    else if (!paused && m_PauseStartClock != 0)
    {
        // A start still ahead moves by the time spent paused.
        SoundChannelInstance* instance = m_Channel.Get();
        if (m_HasScheduledStart && instance)
        {
            unsigned high = 0, low = 0;
            instance->getDelay(audiokit::kDelayDspClockStart, &high, &low);
            const uint64_t start = ((uint64_t(high) << 32) | low) + (manager->GetDSPClock() - m_PauseStartClock);
            instance->setDelay(audiokit::kDelayDspClockStart, unsigned(start >> 32), unsigned(start));
        }
        m_PauseStartClock = 0;
    }
    if (SoundChannelInstance* instance = m_Channel.Get())
    {
        instance->SetPaused(paused || m_PausedByScript);
        instance->UpdatePauseState();
    }
}

bool AudioSource::IsPlaying() const
{
    if (m_ScheduledNode.IsInList() && !m_PausedByScript)
        return true;
    SoundChannelInstance* instance = m_Channel.Get();
    if (instance == nullptr)
        return m_PlayOnAwakePending;
    if (instance->GetPaused())
        return false;
    if (instance->isPlaying())
        return true;
    return instance->m_PendingNode.IsInList();
}

void AudioSource::SetupGroups()
{
    AudioManager& manager = GetAudioManager();
    audiokit::System* system = manager.GetFMODSystem();
    if (system == nullptr)
        return;
    if (m_DryGroup == nullptr)
        AUDIOKIT_CHECK(system->createChannelGroup("ASrcDryGroup", &m_DryGroup));
    if (m_WetGroup == nullptr)
        AUDIOKIT_CHECK(system->createChannelGroup("ASrcWetGroup", &m_WetGroup));
    if (!m_Spatialize)
    {
        m_SpatializerData = nullptr;
        if (m_SpatializerDSP)
            AUDIOKIT_CHECK(m_SpatializerDSP->release());
        m_SpatializerDSP = nullptr;
    }
    else if (m_SpatializerDSP == nullptr && manager.HasSpatializerPlugin())
    {
        if (EffectDefinitionHolder* definition = manager.FindSpatializerDefinition())
        {
            SpatializerData* data = nullptr;
            m_SpatializerDSP = definition->CreateDSP(system, nullptr, nullptr, nullptr, &data);
            if (m_SpatializerDSP != nullptr)
            {
                m_SpatializerData = data;
                ApplyFilters();
            }
            else
                LOG_WARNING_OBJ(GetInstanceID(), "Audio source failed to initialize audio spatializer. Please check that the "
                                                 "project audio settings and make sure that the selected spatializer is "
                                                 "compatible with the target.");
        }
        else
            LOG_WARNING_OBJ(GetInstanceID(),
                            "Audio source failed to initialize audio spatializer. An audio spatializer is specified in the audio "
                            "project settings, but the associated plugin was not found or initialized properly. Please make sure "
                            "that the selected spatializer is compatible with the target.");
    }
    ApplyOutputRouting();
    if (AudioMixer* mixer = GetMixerOfGroup(m_OutputAudioMixerGroup))
        mixer->WakeUp();
}

void AudioSource::SetSpatialize(bool spatialize)
{
    m_Spatialize = spatialize;
    if (spatialize == (m_SpatializerDSP == nullptr))
        SetupGroups();
}

void AudioSource::SetDSPInputMix(audiokit::DSP* dsp, float gain)
{
    audiokit::DSPConnection* connection = nullptr;
    if (AUDIOKIT_CHECK(dsp->getInput(0, nullptr, &connection)) == audiokit::kOK && connection != nullptr)
        AUDIOKIT_CHECK(connection->setMix(gain));
}

void AudioSource::CopyMatricesToAmbisonicDecoder()
{
    if (m_AmbisonicData == nullptr)
        return;
    std::memcpy(m_AmbisonicData->listenerMatrix, m_Cache.listenerMatrix.m_Data, sizeof m_AmbisonicData->listenerMatrix);
    std::memcpy(m_AmbisonicData->sourceMatrix, m_Cache.sourceMatrix.m_Data, sizeof m_AmbisonicData->sourceMatrix);
    m_AmbisonicData->outputChannelCount = m_Cache.speakerChannels;
}

void AudioSource::UpdateAmbisonicDecoder(SoundChannel& channel)
{
    if (m_AmbisonicData == nullptr)
    {
        m_AmbisonicData = new AmbisonicDecoderData();
        InitAmbisonicDecoderData(*m_AmbisonicData);
    }
    AudioManager& manager = GetAudioManager();
    if (EffectDefinitionHolder* definition = manager.FindAmbisonicDecoderDefinition(kAudioEffectAmbisonicDecoder))
    {
        const uint32_t count = definition->GetDefinition()->numParameters;
        if (count != m_AmbisonicData->parameterValues.size())
        {
            m_AmbisonicData->parameterValues.clear();
            m_AmbisonicData->parameterValues.resize_initialized(count, std::numeric_limits<float>::infinity());
        }
    }
    SoundChannelInstance* instance = channel.Get();
    if (instance == nullptr || instance->GetAmbisonicDecoderDSP() != nullptr)
        return;
    audiokit::DSP* decoder = instance->AttachAmbisonicDecoder(kAudioEffectAmbisonicDecoder, m_AmbisonicData);
    if (decoder == nullptr)
    {
        LOG_WARNING_OBJ(GetInstanceID(), "Audio source is playing an ambisonic audio clip, but an ambisonic decoder could not "
                                         "be created successfully. Make sure an ambisonic decoder is selected in the audio "
                                         "settings.");
        return;
    }
    dynamic_array<float>& values = m_AmbisonicData->parameterValues;
    for (size_t i = 0; i < values.size(); ++i)
    {
        if (values[i] == std::numeric_limits<float>::infinity())
        {
            float value = 0.0f;
            if (decoder->getParameter(int(i), &value) == audiokit::kOK)
                values[i] = value;
        }
        else
            decoder->setParameter(int(i), values[i]);
    }
}

void AudioSource::CopyMatricesToSpatializer()
{
    if (m_SpatializerData == nullptr)
        return;
    std::memcpy(m_SpatializerData->listenerMatrix, m_Cache.listenerMatrix.m_Data, sizeof m_SpatializerData->listenerMatrix);
    std::memcpy(m_SpatializerData->sourceMatrix, m_Cache.sourceMatrix.m_Data, sizeof m_SpatializerData->sourceMatrix);
}

void AudioSource::SetOutputAudioMixerGroup(PPtr<AudioMixerGroup> group)
{
    m_OutputAudioMixerGroup = group;
    ApplyOutputRouting();
    if (AudioMixer* mixer = GetMixerOfGroup(m_OutputAudioMixerGroup))
        mixer->WakeUp();
}

void AudioSource::ApplyOutputRouting()
{
    if (m_DryGroup == nullptr || m_WetGroup == nullptr)
        return;
    AudioManager& manager = GetAudioManager();
    audiokit::ChannelGroup* output = nullptr;
    AudioMixerGroup* group = nullptr;
    if (AudioMixer* mixer = GetMixerOfGroup(m_OutputAudioMixerGroup, &group))
        output = mixer->GetGroupChannelGroup(group->GetGroupID());
    if (output == nullptr)
        output = m_BypassListenerEffects ? manager.GetChannelGroup_NoFX_UseVolume() : manager.GetChannelGroup_FX_UseVolume();
    audiokit::ChannelGroup* parent = nullptr;
    audiokit::ChannelGroup* dryTarget = m_BypassEffects ? output : m_WetGroup;
    AUDIOKIT_CHECK(m_DryGroup->getParentGroup(&parent));
    if (parent != dryTarget)
        AUDIOKIT_CHECK(dryTarget->addGroup(m_DryGroup));
    parent = nullptr;
    AUDIOKIT_CHECK(m_WetGroup->getParentGroup(&parent));
    if (parent != output)
        AUDIOKIT_CHECK(output->addGroup(m_WetGroup));
    ApplyFilters();
}

void AudioSource::ApplyParameters()
{
    ApplyOutputRouting();
    const float doppler = Clamp(m_DopplerLevel, 0.0f, 5.0f);
    if (doppler != m_DopplerLevel)
        m_DopplerLevel = doppler;
    SetPitch(m_Pitch);
    m_Priority = Clamp(m_Priority, 0, 256);
    m_MinDistance = std::max(m_MinDistance, 0.0f);
    m_MaxDistance = std::max(m_MaxDistance, m_MinDistance);
    m_Pan2D = Clamp(m_Pan2D, -1.0f, 1.0f);
    m_Volume = Clamp(m_Volume, 0.0f, 1.0f);
    SetLoop(m_Loop);
    SetSpatialize(m_Spatialize);
    UpdateCache();
}

void AudioSource::ReleaseKitObjects()
{
    StopPlayback();
    if (GameObject* go = GetGameObjectPtr())
        for (size_t i = 0; i < go->GetComponentCount(); ++i)
        {
            Brume::Component* component = go->GetComponentAtIndex(i);
            if (component->GetTypeRecord()->IsDerivedFrom(&AudioFilter::s_TypeRecord))
                static_cast<AudioFilter*>(component)->ReleaseDSP();
            else if (component->GetTypeRecord()->IsDerivedFrom(&MonoBehaviour::s_TypeRecord))
                if (AudioCustomFilter* filter = static_cast<MonoBehaviour*>(component)->GetAudioCustomFilter())
                    filter->Cleanup();
        }
    m_SpatializerData = nullptr;
    if (m_SpatializerDSP)
        AUDIOKIT_CHECK(m_SpatializerDSP->release());
    m_SpatializerDSP = nullptr;
    delete m_AmbisonicData;
    m_AmbisonicData = nullptr;
    if (m_DryGroup)
        AUDIOKIT_CHECK(m_DryGroup->release());
    m_DryGroup = nullptr;
    if (m_WetGroup)
        AUDIOKIT_CHECK(m_WetGroup->release());
    m_WetGroup = nullptr;
}

void AudioSource::AfterLoad(AfterLoadMode mode)
{
    GameObject* go = GetGameObjectPtr();
    if (go && go->IsActiveInHierarchy() && GetEnabled())
    {
        if (mode & (0x1 | 0x4 | 0x8))
            if (Transform* transform = GetTransform())
                m_Cache.position = transform->GetWorldPosition();
        ApplyParameters();
    }
    else if (GetTransform())
        UpdateCache();
    AudioBehaviour::AfterLoad(mode);
}

void AudioSource::PrepareForDestroy()
{
    StopPlayback();
    AudioBehaviour::PrepareForDestroy();
}

void AudioSource::AddToManager()
{
    AudioManager& manager = GetAudioManager();
    manager.AddPlayingSource(*this);
    if (m_PlayOnAwake && IsWorldPlaying())
    {
        if (manager.GetListener() != nullptr)
        {
            m_PlayOnAwakePending = false;
            PlayWithTime(0);
        }
        else
        {
            m_PlayOnAwakePending = true;
            if (AudioClip* clip = GetAudioClip())
                clip->LoadAudioData();
        }
    }
}

void AudioSource::RemoveFromManager()
{
    ReleaseKitObjects();
    if (AudioManager* manager = GetAudioManagerIfExists())
        manager->RemoveSource(*this);
}

void AudioSource::Update()
{
    if (m_PlayOnAwakePending)
    {
        m_PlayOnAwakePending = false;
        UpdateCache();
        PlayWithTime(0);
    }
    if (ResolveVelocityUpdateMode() == 2)
        DoUpdate();
}

void AudioSource::FixedUpdate()
{
    if (ResolveVelocityUpdateMode() == 1)
        DoUpdate();
}

// ---------------------------------------------------------------- per update
void AudioSource::DoUpdate()
{
    GameObject* go = GetGameObjectPtr();
    if (go == nullptr || !go->IsActiveInHierarchy() || !GetEnabled())
        return;
    if (m_Channel.IsNull())
    {
        m_HasScheduledStart = false;
        GetAudioManager().RemoveScheduledSource(*this);
        return;
    }
    UpdateCache();
    bool allVirtual = UpdateChannel(m_Channel);
    allVirtual = allVirtual && GetAudioManager().GetVirtualizeEffects();
    if (allVirtual != m_EffectsVirtualized)
    {
        SetSpatializerActive(!allVirtual);
        m_EffectsVirtualized = allVirtual;
    }
    CopyMatricesToSpatializer();
    CopyMatricesToAmbisonicDecoder();
    UpdateLowPassByDistance();
}

float AudioSource::LookupCurve(const AnimationCurve& curve) const
{
    if (curve.GetKeyCount() == 0)
        return 0.0f;
    if (m_MaxDistance > 0 && curve.GetKeyCount() != 1)
        return curve.EvaluateAt(m_Cache.distance / m_MaxDistance);
    return curve.GetKey(0).value;
}

void AudioSource::UpdateCache()
{
    UpdatePositions();
    UpdateSpatialBlend();
    m_Cache.minDistance = m_MinDistance;
    m_Cache.maxDistance = m_MaxDistance;
    UpdateReverbZoneMix();
    UpdateDoppler();
    m_Cache.dopplerLevel = m_DopplerLevel;
    UpdateMatrices();
    AudioManager* manager = GetAudioManagerIfExists();
    m_Cache.speakerChannels = manager ? manager->GetSpeakerModeChannelCount() : 2;
    UpdateAttenuation();
    UpdateVolume();
    m_Cache.mute = m_Mute;
    m_Cache.priority = m_Priority;
}

void AudioSource::UpdatePositions()
{
    Transform* transform = GetTransform();
    const Vector3f position = transform ? transform->GetWorldPosition() : m_Cache.position;
    TimeManager* time = GetTimeManagerPtr();
    const float inverseDelta = time ? SafeInverseDeltaTime(time->GetDeltaTime()) : 1.0f;
    const Vector3f velocity = (position - m_Cache.position) * inverseDelta;
    AudioManager* manager = GetAudioManagerIfExists();
    AudioListener* listener = manager ? manager->GetListener() : nullptr;
    if (listener)
    {
        m_Cache.listenerToSource = position - listener->GetPosition();
        m_Cache.distance = Magnitude(m_Cache.listenerToSource);
        m_Cache.relativeVelocity = velocity - listener->GetVelocity();
    }
    else
    {
        m_Cache.distance = 0;
        m_Cache.relativeVelocity = Vector3f{0, 0, 0};
        m_Cache.listenerToSource = Vector3f{0, 0, 1};
    }
    m_Cache.position = position;
    m_Cache.velocity = velocity;
}

void AudioSource::UpdateSpatialBlend()
{
    m_Cache.spatialBlendLevel = Clamp(LookupCurve(m_PanLevelCustomCurve), 0.0f, 1.0f);
    m_Cache.spread = Clamp(LookupCurve(m_SpreadCustomCurve), 0.0f, 1.0f) * 360.0f;
    m_Cache.stereoPan = Clamp(m_Pan2D, -1.0f, 1.0f);
}

void AudioSource::UpdateReverbZoneMix()
{
    const float mix = m_BypassReverbZones ? 0.0f : Clamp(LookupCurve(m_ReverbZoneMixCustomCurve), 0.0f, 1.1f);
    m_Cache.reverbZoneMix = mix;
    double level;
    if (mix > 1.0f)
        level = (double(mix) - 1.0) * 10000.0;
    else if (mix > 0.0f)
        level = std::log10(double(mix)) * 2000.0;
    else
        level = -10000.0;
    m_Cache.reverbLevel = int32_t(level);
}

void AudioSource::UpdateDoppler()
{
    if (m_DopplerLevel > 0 && m_Cache.spatialBlendLevel > 0)
    {
        AudioManager* manager = GetAudioManagerIfExists();
        const float k = (manager ? manager->GetDopplerFactor() : 1.0f) * m_Cache.dopplerLevel;
        const float s = Magnitude(m_Cache.listenerToSource);
        const float u = s > 0 ? Dot(m_Cache.relativeVelocity, m_Cache.listenerToSource) / s : 0.0f;
        const float f = std::max((340.0f - k * u) / 340.0f, 0.000001f);
        m_Cache.dopplerPitch = (1.0f - m_Cache.spatialBlendLevel) + m_Cache.spatialBlendLevel * f;
    }
    else
        m_Cache.dopplerPitch = 1.0f;
}

void AudioSource::UpdateMatrices()
{
    if (Transform* transform = GetTransform())
        m_Cache.sourceMatrix = transform->GetLocalToWorldMatrix();
    AudioManager* manager = GetAudioManagerIfExists();
    AudioListener* listener = manager ? manager->GetListener() : nullptr;
    m_Cache.listenerMatrix = listener ? listener->GetWorldToLocalMatrix() : m_Cache.sourceMatrix;
}

float AudioSource::ComputeRolloff(float distance) const
{
    const float low = m_MinDistance, high = m_MaxDistance;
    float attenuation = 1.0f;
    switch (m_RolloffMode)
    {
    case kRolloffLogarithmic:
    {
        AudioManager* manager = GetAudioManagerIfExists();
        const float scale = manager ? manager->GetRolloffScale() : 1.0f;
        if (scale != 1.0f && low < distance)
            distance = low + (distance - low) * scale;
        attenuation = low / std::max(distance, 0.000001f);
        break;
    }
    case kRolloffLinear:
        attenuation = high - low > 0 ? (high - distance) / (high - low) : 1.0f;
        break;
    case kRolloffCustom:
        attenuation = high > 0 ? m_RolloffCustomCurve.EvaluateAt(distance / high) : 1.0f;
        break;
    default:
        break;
    }
    return Clamp(attenuation, 0.0f, 1.0f);
}

void AudioSource::UpdateAttenuation()
{
    float attenuation = ComputeRolloff(m_Cache.distance);
    if (m_SpatializerDSP && m_SpatializerData && m_SpatializerData->distanceAttenuationCallback)
        if (AudioEffectInstanceState* state = GetAudioEffectInstanceState(m_SpatializerDSP))
        {
            float out = attenuation;
            if (m_SpatializerData->distanceAttenuationCallback(state, m_Cache.distance, attenuation, &out) == 0)
                attenuation = out;
        }
    m_Cache.attenuation = attenuation;
}

void AudioSource::UpdateVolume()
{
    float volume = m_Volume;
    float audibility = 1.0f;
    if (m_SpatializerDSP && m_SpatializerData)
    {
        // The blend the record got at the previous channel update.
        const float g = (m_Cache.attenuation - 1.0f) * m_SpatializerData->spatialBlend + 1.0f;
        AudioEffectInstanceState* state = GetAudioEffectInstanceState(m_SpatializerDSP);
        if (state != nullptr && (GetAudioEffectDefinitionFlags(*state) & kAudioEffectAppliesDistanceAttenuation) != 0)
        {
            SetDSPInputMix(m_SpatializerDSP, 1.0f);
            audibility = g;
        }
        else if (!m_SpatializePostEffects || m_BypassEffects)
        {
            SetDSPInputMix(m_SpatializerDSP, 1.0f);
            volume *= g;
        }
        else
        {
            SetDSPInputMix(m_SpatializerDSP, g);
            audibility = g;
        }
    }
    if (m_DryGroup)
        AUDIOKIT_CHECK(m_DryGroup->setAudibilityFactor(audibility));
    m_Cache.volume = volume;
}

bool AudioSource::UpdateChannel(SoundChannel& channel)
{
    SoundChannelInstance* instance = channel.Get();
    if (instance == nullptr)
        return true;
    const AudioSourceCache& cache = m_Cache;
    SpatializerData* spatial = m_SpatializerDSP ? m_SpatializerData : nullptr;
    audiokit::DSP* decoder = instance->GetAmbisonicDecoderDSP();
    AmbisonicDecoderData* ambisonic = decoder ? m_AmbisonicData : nullptr;
    instance->SetDistanceAttenuation(spatial || ambisonic
                                         ? 1.0f
                                         : cache.attenuation * cache.spatialBlendLevel + (1.0f - cache.spatialBlendLevel));
    instance->UpdateVolume();
    if (ambisonic)
    {
        float attenuation = cache.attenuation;
        if (ambisonic->distanceAttenuationCallback)
            if (AudioEffectInstanceState* state = GetAudioEffectInstanceState(decoder))
            {
                float out = attenuation;
                if (ambisonic->distanceAttenuationCallback(state, cache.distance, attenuation, &out) == 0)
                    attenuation = out;
            }
        instance->SetAmbisonicGain((attenuation - 1.0f) * ambisonic->spatialBlend + 1.0f);
    }
    const audiokit::Vector3 position{cache.position.x, cache.position.y, cache.position.z};
    const audiokit::Vector3 velocity{cache.velocity.x, cache.velocity.y, cache.velocity.z};
    instance->set3DAttributes(&position, &velocity);
    if (m_SpatializerDSP || decoder)
    {
        // The plug-in pans.
        instance->set3DPanLevel(0.0f);
        instance->setPan(0.0f);
    }
    else
    {
        instance->set3DPanLevel(cache.spatialBlendLevel);
        instance->set3DSpread(cache.spread);
        instance->setPan(cache.stereoPan);
    }
    if (spatial)
    {
        spatial->spatialBlend = cache.spatialBlendLevel;
        spatial->spread = cache.spread;
        spatial->stereoPan = cache.stereoPan;
        spatial->minDistance = cache.minDistance;
        spatial->maxDistance = cache.maxDistance;
        spatial->reverbZoneMix = cache.reverbZoneMix;
    }
    if (ambisonic)
    {
        ambisonic->spatialBlend = cache.spatialBlendLevel;
        ambisonic->spread = cache.spread;
        ambisonic->stereoPan = cache.stereoPan;
        ambisonic->reverbZoneMix = cache.reverbZoneMix;
    }
    instance->set3DMinMaxDistance(cache.minDistance, cache.maxDistance);
    audiokit::ReverbChannelProperties properties;
    instance->getReverbProperties(&properties);
    properties.room = spatial || ambisonic ? -10000 : cache.reverbLevel;
    instance->setReverbProperties(&properties);
    instance->SetDopplerPitch(cache.dopplerPitch);
    instance->UpdatePitch();
    if (ambisonic)
    {
        instance->SetSourceVolume(cache.volume * instance->GetAmbisonicGain());
        ambisonic->volume = cache.mute ? 0.0f : cache.volume;
    }
    else
        instance->SetSourceVolume(cache.volume);
    instance->UpdateVolume();
    instance->setMute(cache.mute);
    instance->setPriority(cache.priority);
    return instance->isVirtual();
}

template<class TransferFunction>
void AudioSource::Transfer(TransferFunction& transfer)
{
    AudioBehaviour::Transfer(transfer);
    transfer.SetVersion(4);
    transfer.Transfer(m_OutputAudioMixerGroup, "OutputAudioMixerGroup");
    transfer.Transfer(m_AudioClip, "m_audioClip");
    transfer.Transfer(m_PlayOnAwake, "m_PlayOnAwake");
    transfer.Align();
    transfer.Transfer(m_Volume, "m_Volume");
    transfer.Transfer(m_Pitch, "m_Pitch");
    transfer.Transfer(m_Loop, "Loop");
    transfer.Transfer(m_Mute, "Mute");
    transfer.Transfer(m_Spatialize, "Spatialize");
    transfer.Transfer(m_SpatializePostEffects, "SpatializePostEffects");
    transfer.Align();
    transfer.Transfer(m_Priority, "Priority");
    transfer.Transfer(m_DopplerLevel, "DopplerLevel");
    transfer.Transfer(m_MinDistance, "MinDistance");
    transfer.Transfer(m_MaxDistance, "MaxDistance");
    transfer.Transfer(m_Pan2D, "Pan2D");
    transfer.Transfer(m_RolloffMode, "rolloffMode");
    transfer.Transfer(m_BypassEffects, "BypassEffects");
    transfer.Transfer(m_BypassListenerEffects, "BypassListenerEffects");
    transfer.Transfer(m_BypassReverbZones, "BypassReverbZones");
    transfer.Align();
    transfer.Transfer(m_RolloffCustomCurve, "rolloffCustomCurve");
    transfer.Transfer(m_PanLevelCustomCurve, "panLevelCustomCurve");
    transfer.Transfer(m_SpreadCustomCurve, "spreadCustomCurve");
    transfer.Transfer(m_ReverbZoneMixCustomCurve, "reverbZoneMixCustomCurve");
}
IMPLEMENT_OBJECT_SERIALIZE(AudioSource)
