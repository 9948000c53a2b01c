#pragma once
// Built-in filter components: each owns one kit effect unit of a built-in
// type and copies its settings into the unit's parameters. The audio source
// or listener on the same game object chains the units.
#include <cstdint>

#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/AnimationCurve.h"

namespace audiokit
{
class DSP;
}

class AudioFilter : public Behaviour
{
public:
    static const int kNoDSP = 65536;
    AudioFilter(MemLabelId label, ObjectCreationMode mode, int dspType) : Behaviour(label, mode), m_DSPType(dspType) {}

    void PrepareForDestroy() override;
    void AfterLoad(AfterLoadMode mode) override;
    void AddToManager() override;
    void RemoveFromManager() override;
    // Copies the settings into the unit (nothing without one).
    void Update() override;

    void CreateDSP();
    audiokit::DSP* GetOrCreateDSP();
    audiokit::DSP* GetDSP() const { return m_DSP; }
    void ReleaseDSP();

    BRUME_DECLARE_OBJECT_CLASS

protected:
    void SetParameter(int index, float value);
    virtual void ApplySettings() {}

private:
    int m_DSPType;
    audiokit::DSP* m_DSP = nullptr;
};

class AudioLowPassFilter : public AudioFilter
{
public:
    AudioLowPassFilter(MemLabelId label, ObjectCreationMode mode);
    void ResetToDefaults() override;
    void CheckConsistency() override;
    void SetCutoffFrequency(float hertz);
    void SetResonanceQ(float q) { m_LowpassResonanceQ = q; }
    float GetResonanceQ() const { return m_LowpassResonanceQ; }
    AnimationCurve& GetCustomLowpassLevelCurve() { return m_LowpassLevelCustomCurve; }
    DECLARE_OBJECT_SERIALIZE()
    BRUME_DECLARE_OBJECT_CLASS

protected:
    void ApplySettings() override;

private:
    float m_LowpassResonanceQ = 1.0f;
    AnimationCurve m_LowpassLevelCustomCurve;
};

class AudioHighPassFilter : public AudioFilter
{
public:
    AudioHighPassFilter(MemLabelId label, ObjectCreationMode mode) : AudioFilter(label, mode, 5) {}
    void CheckConsistency() override;
    float m_CutoffFrequency = 5000.0f;
    float m_HighpassResonanceQ = 1.0f;
    DECLARE_OBJECT_SERIALIZE()
    BRUME_DECLARE_OBJECT_CLASS

protected:
    void ApplySettings() override;
};

class AudioEchoFilter : public AudioFilter
{
public:
    AudioEchoFilter(MemLabelId label, ObjectCreationMode mode) : AudioFilter(label, mode, 6) {}
    void CheckConsistency() override;
    uint32_t m_Delay = 500;
    float m_DecayRatio = 0.5f;
    float m_DryMix = 1.0f;
    float m_WetMix = 1.0f;
    DECLARE_OBJECT_SERIALIZE()
    BRUME_DECLARE_OBJECT_CLASS

protected:
    void ApplySettings() override;
};

class AudioDistortionFilter : public AudioFilter
{
public:
    AudioDistortionFilter(MemLabelId label, ObjectCreationMode mode) : AudioFilter(label, mode, 8) {}
    void CheckConsistency() override;
    float m_DistortionLevel = 0.5f;
    DECLARE_OBJECT_SERIALIZE()
    BRUME_DECLARE_OBJECT_CLASS

protected:
    void ApplySettings() override;
};

class AudioChorusFilter : public AudioFilter
{
public:
    AudioChorusFilter(MemLabelId label, ObjectCreationMode mode) : AudioFilter(label, mode, 12) {}
    void CheckConsistency() override;
    float m_DryMix = 0.5f, m_WetMix1 = 0.5f, m_WetMix2 = 0.5f, m_WetMix3 = 0.5f;
    float m_Delay = 40.0f, m_Rate = 0.8f, m_Depth = 0.03f;
    DECLARE_OBJECT_SERIALIZE()
    BRUME_DECLARE_OBJECT_CLASS

protected:
    void ApplySettings() override;
};

// The 27 reverb presets (26 and below; 27 is the user's own settings).
struct ReverbPreset
{
    int room, roomHF, roomLF;
    float decayTime, decayHFRatio;
    int reflections;
    float reflectionsDelay;
    int reverb;
    float reverbDelay, hfReference, lfReference, diffusion, density;
};
const ReverbPreset* GetReverbPreset(int index);

class AudioReverbFilter : public AudioFilter
{
public:
    AudioReverbFilter(MemLabelId label, ObjectCreationMode mode) : AudioFilter(label, mode, 17) {}
    void CheckConsistency() override;
    float m_DryLevel = 0, m_Room = 0, m_RoomHF = 0, m_DecayTime = 1.0f, m_DecayHFRatio = 0.5f, m_ReflectionsLevel = -10000;
    float m_ReverbLevel = 0, m_ReverbDelay = 0.04f, m_Diffusion = 100, m_Density = 100, m_HFReference = 5000, m_RoomLF = 0;
    float m_LFReference = 250, m_ReflectionsDelay = 0;
    int32_t m_ReverbPreset = 27;
    DECLARE_OBJECT_SERIALIZE()
    BRUME_DECLARE_OBJECT_CLASS

protected:
    void ApplySettings() override;
};
