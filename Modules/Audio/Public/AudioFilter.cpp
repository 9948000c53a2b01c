#include "Modules/Audio/Public/AudioFilter.h"

#include <algorithm>

#include "Modules/Audio/Public/AudioClip.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Runtime/Math/AnimationCurveTransfer.h"
#include "platform/audiokit/AudioKit.h"
#include "serialize/TransferKinds.h"

BRUME_IMPLEMENT_OBJECT_CLASS(AudioFilter, &Behaviour::s_TypeRecord, "AudioFilter", "", 181, true, nullptr, nullptr, nullptr)
BRUME_IMPLEMENT_MODULE_OBJECT_CLASS(AudioLowPassFilter, &AudioFilter::s_TypeRecord, "AudioLowPassFilter", "", "Audio", 169, false, nullptr,
                             nullptr, nullptr)
BRUME_IMPLEMENT_MODULE_OBJECT_CLASS(AudioHighPassFilter, &AudioFilter::s_TypeRecord, "AudioHighPassFilter", "", "Audio", 165, false, nullptr,
                             nullptr, nullptr)
BRUME_IMPLEMENT_MODULE_OBJECT_CLASS(AudioEchoFilter, &AudioFilter::s_TypeRecord, "AudioEchoFilter", "", "Audio", 168, false, nullptr, nullptr,
                             nullptr)
BRUME_IMPLEMENT_MODULE_OBJECT_CLASS(AudioDistortionFilter, &AudioFilter::s_TypeRecord, "AudioDistortionFilter", "", "Audio", 170, false, nullptr,
                             nullptr, nullptr)
BRUME_IMPLEMENT_MODULE_OBJECT_CLASS(AudioChorusFilter, &AudioFilter::s_TypeRecord, "AudioChorusFilter", "", "Audio", 166, false, nullptr, nullptr,
                             nullptr)
BRUME_IMPLEMENT_MODULE_OBJECT_CLASS(AudioReverbFilter, &AudioFilter::s_TypeRecord, "AudioReverbFilter", "", "Audio", 164, false, nullptr, nullptr,
                             nullptr)

namespace
{
template<class T>
void Keep(T& value, T low, T high)
{
    value = value < low ? low : value > high ? high : value;
}

const float kDefaultLowpassLevel = 0.22727273f;

// off, generic, padded cell, room, bathroom, living room, stone room,
// auditorium, concert hall, cave, arena, hangar, carpeted hallway, hallway,
// stone corridor, alley, forest, city, mountains, quarry, plain, car park,
// sewer pipe, underwater, drugged, dizzy, psychotic.
const ReverbPreset kPresets[27] = {
    {-10000, -10000, 0, 1.0f, 1.0f, -2602, 0.007f, 200, 0.011f, 5000, 250, 0, 0},
    {-1000, -100, 0, 1.49f, 0.83f, -2602, 0.007f, 200, 0.011f, 5000, 250, 100, 100},
    {-1000, -6000, 0, 0.17f, 0.1f, -1204, 0.001f, 207, 0.002f, 5000, 250, 100, 100},
    {-1000, -454, 0, 0.4f, 0.83f, -1646, 0.002f, 53, 0.003f, 5000, 250, 100, 100},
    {-1000, -1200, 0, 1.49f, 0.54f, -370, 0.007f, 1030, 0.011f, 5000, 250, 100, 60},
    {-1000, -6000, 0, 0.5f, 0.1f, -1376, 0.003f, -1104, 0.004f, 5000, 250, 100, 100},
    {-1000, -300, 0, 2.31f, 0.64f, -711, 0.012f, 83, 0.017f, 5000, 250, 100, 100},
    {-1000, -476, 0, 4.32f, 0.59f, -789, 0.02f, -289, 0.03f, 5000, 250, 100, 100},
    {-1000, -500, 0, 3.92f, 0.7f, -1230, 0.02f, -2, 0.029f, 5000, 250, 100, 100},
    {-1000, 0, 0, 2.91f, 1.3f, -602, 0.015f, -302, 0.022f, 5000, 250, 100, 100},
    {-1000, -698, 0, 7.24f, 0.33f, -1166, 0.02f, 16, 0.03f, 5000, 250, 100, 100},
    {-1000, -1000, 0, 10.05f, 0.23f, -602, 0.02f, 198, 0.03f, 5000, 250, 100, 100},
    {-1000, -4000, 0, 0.3f, 0.1f, -1831, 0.002f, -1630, 0.03f, 5000, 250, 100, 100},
    {-1000, -300, 0, 1.49f, 0.59f, -1219, 0.007f, 441, 0.011f, 5000, 250, 100, 100},
    {-1000, -237, 0, 2.7f, 0.79f, -1214, 0.013f, 395, 0.02f, 5000, 250, 100, 100},
    {-1000, -270, 0, 1.49f, 0.86f, -1204, 0.007f, -4, 0.011f, 5000, 250, 100, 100},
    {-1000, -3300, 0, 1.49f, 0.54f, -2560, 0.162f, -229, 0.088f, 5000, 250, 79, 100},
    {-1000, -800, 0, 1.49f, 0.67f, -2273, 0.007f, -1691, 0.011f, 5000, 250, 50, 100},
    {-1000, -2500, 0, 1.49f, 0.21f, -2780, 0.3f, -1434, 0.1f, 5000, 250, 27, 100},
    {-1000, -1000, 0, 1.49f, 0.83f, -10000, 0.061f, 500, 0.025f, 5000, 250, 100, 100},
    {-1000, -2000, 0, 1.49f, 0.5f, -2466, 0.179f, -1926, 0.1f, 5000, 250, 21, 100},
    {-1000, 0, 0, 1.65f, 1.5f, -1363, 0.008f, -1153, 0.012f, 5000, 250, 100, 100},
    {-1000, -1000, 0, 2.81f, 0.14f, 429, 0.014f, 1023, 0.021f, 5000, 250, 80, 60},
    {-1000, -4000, 0, 1.49f, 0.1f, -449, 0.007f, 1700, 0.011f, 5000, 250, 100, 100},
    {-1000, 0, 0, 8.39f, 1.39f, -115, 0.002f, 985, 0.03f, 5000, 250, 100, 100},
    {-1000, -400, 0, 17.23f, 0.56f, -1713, 0.02f, -613, 0.03f, 5000, 250, 100, 100},
    {-1000, -151, 0, 7.56f, 0.91f, -626, 0.02f, 774, 0.03f, 5000, 250, 100, 100},
};
}

const ReverbPreset* GetReverbPreset(int index)
{
    return index >= 0 && index < 27 ? &kPresets[index] : nullptr;
}

// ---------------------------------------------------------------- base
void AudioFilter::CreateDSP()
{
    AudioManager* manager = GetAudioManagerIfExists();
    if (manager == nullptr || manager->GetDisableAudio() || manager->GetFMODSystem() == nullptr || m_DSP != nullptr ||
        m_DSPType == kNoDSP)
        return;
    manager->GetFMODSystem()->createDSPByType(m_DSPType, &m_DSP);
    if (m_DSP)
        m_DSP->setBypass(!GetEnabled());
}

audiokit::DSP* AudioFilter::GetOrCreateDSP()
{
    if (m_DSP == nullptr)
        CreateDSP();
    return m_DSP;
}

void AudioFilter::ReleaseDSP()
{
    if (m_DSP)
        m_DSP->release();
    m_DSP = nullptr;
}

void AudioFilter::PrepareForDestroy()
{
    ReleaseDSP();
    Behaviour::PrepareForDestroy();
}

void AudioFilter::AfterLoad(AfterLoadMode mode)
{
    Behaviour::AfterLoad(mode);
    Update();
}

void AudioFilter::AddToManager()
{
    if (!IsAudioEnabled())
        return;
    CreateDSP();
    Update();
    if (m_DSP)
        m_DSP->setBypass(false);
}

void AudioFilter::RemoveFromManager()
{
    if (m_DSP)
        m_DSP->setBypass(true);
}

void AudioFilter::Update()
{
    if (m_DSP)
        ApplySettings();
}

void AudioFilter::SetParameter(int index, float value)
{
    m_DSP->setParameter(index, value);
}

// ---------------------------------------------------------------- low-pass
AudioLowPassFilter::AudioLowPassFilter(MemLabelId label, ObjectCreationMode mode) : AudioFilter(label, mode, 3)
{
    const AnimationCurve::Keyframe key(0.0f, kDefaultLowpassLevel);
    m_LowpassLevelCustomCurve.Assign(&key, &key + 1);
}

void AudioLowPassFilter::ResetToDefaults()
{
    AudioFilter::ResetToDefaults();
    m_LowpassResonanceQ = 1.0f;
    const AnimationCurve::Keyframe key(0.0f, kDefaultLowpassLevel);
    m_LowpassLevelCustomCurve.Assign(&key, &key + 1);
}

void AudioLowPassFilter::CheckConsistency()
{
    AudioFilter::CheckConsistency();
    Keep(m_LowpassResonanceQ, 1.0f, 10.0f);
    if (m_LowpassLevelCustomCurve.GetKeyCount() == 0)
    {
        const AnimationCurve::Keyframe key(0.0f, kDefaultLowpassLevel);
        m_LowpassLevelCustomCurve.Assign(&key, &key + 1);
    }
}

void AudioLowPassFilter::SetCutoffFrequency(float hertz)
{
    if (GetDSP())
        SetParameter(0, hertz);
}

void AudioLowPassFilter::ApplySettings()
{
    SetParameter(1, m_LowpassResonanceQ);
}

// ---------------------------------------------------------------- the others
void AudioHighPassFilter::CheckConsistency()
{
    AudioFilter::CheckConsistency();
    Keep(m_CutoffFrequency, 10.0f, 22000.0f);
    Keep(m_HighpassResonanceQ, 1.0f, 10.0f);
}

void AudioHighPassFilter::ApplySettings()
{
    SetParameter(0, m_CutoffFrequency);
    SetParameter(1, m_HighpassResonanceQ);
}

void AudioEchoFilter::CheckConsistency()
{
    AudioFilter::CheckConsistency();
    Keep(m_Delay, 10u, 5000u);
    Keep(m_DecayRatio, 0.0f, 1.0f);
    Keep(m_WetMix, 0.0f, 1.0f);
    Keep(m_DryMix, 0.0f, 1.0f);
}

void AudioEchoFilter::ApplySettings()
{
    SetParameter(0, float(m_Delay));
    SetParameter(1, m_DecayRatio);
    SetParameter(4, m_WetMix);
    SetParameter(3, m_DryMix);
}

void AudioDistortionFilter::CheckConsistency()
{
    AudioFilter::CheckConsistency();
    Keep(m_DistortionLevel, 0.0f, 1.0f);
}

void AudioDistortionFilter::ApplySettings()
{
    SetParameter(0, m_DistortionLevel);
}

void AudioChorusFilter::CheckConsistency()
{
    AudioFilter::CheckConsistency();
    Keep(m_DryMix, 0.0f, 1.0f);
    Keep(m_WetMix1, 0.0f, 1.0f);
    Keep(m_WetMix2, 0.0f, 1.0f);
    Keep(m_WetMix3, 0.0f, 1.0f);
    Keep(m_Delay, 0.1f, 100.0f);
    Keep(m_Rate, 0.0f, 20.0f);
    Keep(m_Depth, 0.0f, 1.0f);
}

void AudioChorusFilter::ApplySettings()
{
    const float values[] = {m_DryMix, m_WetMix1, m_WetMix2, m_WetMix3, m_Delay, m_Rate, m_Depth};
    for (int i = 0; i < 7; ++i)
        SetParameter(i, values[i]);
}

void AudioReverbFilter::CheckConsistency()
{
    AudioFilter::CheckConsistency();
    Keep(m_DryLevel, -10000.0f, 0.0f);
    Keep(m_Room, -10000.0f, 0.0f);
    Keep(m_RoomHF, -10000.0f, 0.0f);
    Keep(m_DecayTime, 0.1f, 20.0f);
    Keep(m_DecayHFRatio, 0.1f, 2.0f);
    Keep(m_ReflectionsLevel, -10000.0f, 1000.0f);
    Keep(m_ReverbLevel, -10000.0f, 2000.0f);
    Keep(m_ReverbDelay, 0.0f, 0.1f);
    Keep(m_Diffusion, 0.0f, 100.0f);
    Keep(m_Density, 0.0f, 100.0f);
    Keep(m_HFReference, 20.0f, 20000.0f);
    Keep(m_RoomLF, -10000.0f, 0.0f);
    Keep(m_LFReference, 20.0f, 10000.0f);
}

void AudioReverbFilter::ApplySettings()
{
    if (const ReverbPreset* preset = m_ReverbPreset <= 26 ? GetReverbPreset(m_ReverbPreset) : nullptr)
    {
        m_Room = float(preset->room);
        m_RoomHF = float(preset->roomHF);
        m_DecayTime = preset->decayTime;
        m_DecayHFRatio = preset->decayHFRatio;
        m_ReflectionsLevel = float(preset->reflections);
        m_ReverbLevel = float(preset->reverb);
        m_ReverbDelay = preset->reverbDelay;
        m_Diffusion = preset->diffusion;
        m_Density = preset->density;
        m_HFReference = preset->hfReference;
        m_RoomLF = float(preset->roomLF);
        m_LFReference = preset->lfReference;
    }
    const float values[] = {m_DryLevel,    m_Room,        m_RoomHF,    m_DecayTime, m_DecayHFRatio, m_ReflectionsLevel, m_ReflectionsDelay,
                            m_ReverbLevel, m_ReverbDelay, m_Diffusion, m_Density,   m_HFReference,  m_RoomLF,           m_LFReference};
    for (int i = 0; i < 14; ++i)
        SetParameter(i, values[i]);
}

// ---------------------------------------------------------------- transfers
template<class TransferFunction>
void AudioLowPassFilter::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_LowpassResonanceQ, "m_LowpassResonanceQ");
    transfer.Transfer(m_LowpassLevelCustomCurve, "lowpassLevelCustomCurve");
}
IMPLEMENT_OBJECT_SERIALIZE(AudioLowPassFilter)

template<class TransferFunction>
void AudioHighPassFilter::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.Transfer(m_CutoffFrequency, "m_CutoffFrequency");
    transfer.Transfer(m_HighpassResonanceQ, "m_HighpassResonanceQ");
}
IMPLEMENT_OBJECT_SERIALIZE(AudioHighPassFilter)

template<class TransferFunction>
void AudioEchoFilter::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.Transfer(m_Delay, "m_Delay");
    transfer.Transfer(m_DecayRatio, "m_DecayRatio");
    transfer.Transfer(m_WetMix, "m_WetMix");
    transfer.Transfer(m_DryMix, "m_DryMix");
}
IMPLEMENT_OBJECT_SERIALIZE(AudioEchoFilter)

template<class TransferFunction>
void AudioDistortionFilter::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.Transfer(m_DistortionLevel, "m_DistortionLevel");
}
IMPLEMENT_OBJECT_SERIALIZE(AudioDistortionFilter)

template<class TransferFunction>
void AudioChorusFilter::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.Transfer(m_DryMix, "m_DryMix");
    transfer.Transfer(m_WetMix1, "m_WetMix1");
    transfer.Transfer(m_WetMix2, "m_WetMix2");
    transfer.Transfer(m_WetMix3, "m_WetMix3");
    transfer.Transfer(m_Delay, "m_Delay");
    transfer.Transfer(m_Rate, "m_Rate");
    transfer.Transfer(m_Depth, "m_Depth");
}
IMPLEMENT_OBJECT_SERIALIZE(AudioChorusFilter)

template<class TransferFunction>
void AudioReverbFilter::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.Transfer(m_DryLevel, "m_DryLevel");
    transfer.Transfer(m_Room, "m_Room");
    transfer.Transfer(m_RoomHF, "m_RoomHF");
    transfer.Transfer(m_DecayTime, "m_DecayTime");
    transfer.Transfer(m_DecayHFRatio, "m_DecayHFRatio");
    transfer.Transfer(m_ReflectionsLevel, "m_ReflectionsLevel");
    transfer.Transfer(m_ReverbLevel, "m_ReverbLevel");
    transfer.Transfer(m_ReverbDelay, "m_ReverbDelay");
    transfer.Transfer(m_Diffusion, "m_Diffusion");
    transfer.Transfer(m_Density, "m_Density");
    transfer.Transfer(m_HFReference, "m_HFReference");
    transfer.Transfer(m_RoomLF, "m_RoomLF");
    transfer.Transfer(m_LFReference, "m_LFReference");
    transfer.Transfer(m_ReflectionsDelay, "m_ReflectionsDelay");
    transfer.Transfer(m_ReverbPreset, "m_ReverbPreset");
}
IMPLEMENT_OBJECT_SERIALIZE(AudioReverbFilter)
