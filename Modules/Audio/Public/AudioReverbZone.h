#pragma once
// A sphere of environmental reverb: full inside the minimum distance, fading
// out to the maximum. Each enabled zone owns one kit 3D reverb.
#include <cstdint>

#include "Modules/Audio/Public/AudioList.h"
#include "Runtime/GameCode/Behaviour.h"
#include "platform/audiokit/AudioKit.h"

class AudioReverbZone : public Behaviour
{
public:
    AudioReverbZone(MemLabelId label, ObjectCreationMode mode);

    void ResetToDefaults() override;
    void CheckConsistency() override;
    void AfterLoad(AfterLoadMode mode) override;
    void PrepareForDestroy() override;
    void AddToManager() override;
    void RemoveFromManager() override;
    void Update() override;

    audiokit::ReverbProperties GetReverbProperties(int preset) const;
    void ChangeProperties();
    void ReleaseKitReverb();
    audiokit::Reverb* GetKitReverb() const { return m_KitReverb; }

    float m_MinDistance = 10.0f;
    float m_MaxDistance = 15.0f;
    int32_t m_ReverbPreset = 1;
    int32_t m_Room = 0, m_RoomHF = 0;
    float m_DecayTime = 0, m_DecayHFRatio = 0;
    int32_t m_Reflections = 0;
    float m_ReflectionsDelay = 0;
    int32_t m_Reverb = 0;
    float m_ReverbDelay = 0, m_HFReference = 0, m_Diffusion = 0, m_Density = 0, m_LFReference = 0;
    int32_t m_RoomLF = 0;

    AudioListNode<AudioReverbZone> m_Node{this};
    DECLARE_OBJECT_SERIALIZE()
    BRUME_DECLARE_OBJECT_CLASS

private:
    void Set3DAttributes();
    audiokit::Reverb* m_KitReverb = nullptr;
};
