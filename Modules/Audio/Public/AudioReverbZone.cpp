#include "Modules/Audio/Public/AudioReverbZone.h"

#include "Modules/Audio/Public/AudioClip.h"
#include "Modules/Audio/Public/AudioFilter.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Transform/Transform.h"
#include "serialize/TransferKinds.h"

BRUME_IMPLEMENT_MODULE_OBJECT_CLASS(AudioReverbZone, &Behaviour::s_TypeRecord, "AudioReverbZone", "", "Audio", 167, false, nullptr, nullptr,
                             nullptr)

namespace
{
template<class T>
void Keep(T& value, T low, T high)
{
    value = value < low ? low : value > high ? high : value;
}

audiokit::ReverbProperties FromPreset(int index)
{
    const ReverbPreset& p = *GetReverbPreset(index);
    audiokit::ReverbProperties r;
    r.environment = index - 1;
    r.room = p.room;
    r.roomHF = p.roomHF;
    r.roomLF = p.roomLF;
    r.decayTime = p.decayTime;
    r.decayHFRatio = p.decayHFRatio;
    r.reflections = p.reflections;
    r.reflectionsDelay = p.reflectionsDelay;
    r.reverb = p.reverb;
    r.reverbDelay = p.reverbDelay;
    r.hfReference = p.hfReference;
    r.lfReference = p.lfReference;
    r.diffusion = p.diffusion;
    r.density = p.density;
    return r;
}
}

AudioReverbZone::AudioReverbZone(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode)
{
    ChangeProperties();
}

void AudioReverbZone::ResetToDefaults()
{
    Behaviour::ResetToDefaults();
    m_MinDistance = 10.0f;
    m_MaxDistance = 15.0f;
    m_ReverbPreset = 1;
    ChangeProperties();
}

void AudioReverbZone::CheckConsistency()
{
    Behaviour::CheckConsistency();
    m_MinDistance = std::max(m_MinDistance, 0.0f);
    m_MaxDistance = std::max(m_MaxDistance, m_MinDistance);
    Keep(m_Room, -10000, 0);
    Keep(m_RoomHF, -10000, 0);
    Keep(m_DecayTime, 0.1f, 20.0f);
    Keep(m_DecayHFRatio, 0.1f, 2.0f);
    Keep(m_Reflections, -10000, 1000);
    Keep(m_ReflectionsDelay, 0.0f, 0.3f);
    Keep(m_Reverb, -10000, 2000);
    Keep(m_ReverbDelay, 0.0f, 0.1f);
    Keep(m_HFReference, 1000.0f, 20000.0f);
    Keep(m_Diffusion, 0.0f, 100.0f);
    Keep(m_Density, 0.0f, 100.0f);
    Keep(m_LFReference, 20.0f, 1000.0f);
    Keep(m_RoomLF, -10000, 0);
}

audiokit::ReverbProperties AudioReverbZone::GetReverbProperties(int preset) const
{
    if (preset >= 0 && preset <= 26)
        return FromPreset(preset);
    audiokit::ReverbProperties r = FromPreset(0);
    r.room = m_Room;
    r.roomHF = m_RoomHF;
    r.roomLF = m_RoomLF;
    r.decayTime = m_DecayTime;
    r.decayHFRatio = m_DecayHFRatio;
    r.reflections = m_Reflections;
    r.reflectionsDelay = m_ReflectionsDelay;
    r.reverb = m_Reverb;
    r.reverbDelay = m_ReverbDelay;
    r.hfReference = m_HFReference;
    r.lfReference = m_LFReference;
    r.diffusion = m_Diffusion;
    r.density = m_Density;
    return r;
}

void AudioReverbZone::Set3DAttributes()
{
    GameObject* go = GetGameObjectPtr();
    Transform* transform = go ? go->QueryComponent<Transform>() : nullptr;
    Vector3f p = transform ? transform->GetWorldPosition() : Vector3f(0, 0, 0);
    const audiokit::Vector3 position{p.x, p.y, p.z};
    m_KitReverb->set3DAttributes(&position, m_MinDistance, m_MaxDistance);
}

void AudioReverbZone::ChangeProperties()
{
    const audiokit::ReverbProperties r = GetReverbProperties(m_ReverbPreset);
    m_Room = r.room;
    m_RoomHF = r.roomHF;
    m_RoomLF = r.roomLF;
    m_DecayTime = r.decayTime;
    m_DecayHFRatio = r.decayHFRatio;
    m_Reflections = r.reflections;
    m_ReflectionsDelay = r.reflectionsDelay;
    m_Reverb = r.reverb;
    m_ReverbDelay = r.reverbDelay;
    m_HFReference = r.hfReference;
    m_LFReference = r.lfReference;
    m_Diffusion = r.diffusion;
    m_Density = r.density;
    if (m_KitReverb != nullptr)
    {
        Set3DAttributes();
        m_KitReverb->setProperties(&r);
    }
}

void AudioReverbZone::ReleaseKitReverb()
{
    if (m_KitReverb)
        m_KitReverb->release();
    m_KitReverb = nullptr;
}

void AudioReverbZone::AfterLoad(AfterLoadMode mode)
{
    Behaviour::AfterLoad(mode);
    ChangeProperties();
}

void AudioReverbZone::PrepareForDestroy()
{
    ReleaseKitReverb();
    m_Node.Unlink();
    Behaviour::PrepareForDestroy();
}

void AudioReverbZone::AddToManager()
{
    if (!IsAudioEnabled())
        return;
    AudioManager& manager = GetAudioManager();
    if (m_KitReverb == nullptr)
        if (audiokit::Result result = manager.GetFMODSystem()->createReverb(&m_KitReverb))
            LOG_ERROR("%s", audiokit::ErrorString(result));
    if (m_KitReverb)
        m_KitReverb->setActive(true);
    manager.RerouteReverbDSP();
    ChangeProperties();
    manager.GetFMODSystem()->update();
    manager.AddReverbZone(*this);
}

void AudioReverbZone::RemoveFromManager()
{
    if (m_KitReverb)
        m_KitReverb->setActive(false);
    if (AudioManager* manager = GetAudioManagerIfExists())
        manager->RemoveReverbZone(*this);
}

void AudioReverbZone::Update()
{
    if (m_KitReverb && IsAudioEnabled())
        Set3DAttributes();
}

template<class TransferFunction>
void AudioReverbZone::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.Transfer(m_MinDistance, "m_MinDistance");
    transfer.Transfer(m_MaxDistance, "m_MaxDistance");
    transfer.Transfer(m_ReverbPreset, "m_ReverbPreset");
    transfer.Transfer(m_Room, "m_Room");
    transfer.Transfer(m_RoomHF, "m_RoomHF");
    transfer.Transfer(m_DecayTime, "m_DecayTime");
    transfer.Transfer(m_DecayHFRatio, "m_DecayHFRatio");
    transfer.Transfer(m_Reflections, "m_Reflections");
    transfer.Transfer(m_ReflectionsDelay, "m_ReflectionsDelay");
    transfer.Transfer(m_Reverb, "m_Reverb");
    transfer.Transfer(m_ReverbDelay, "m_ReverbDelay");
    transfer.Transfer(m_HFReference, "m_HFReference");
    transfer.Transfer(m_Diffusion, "m_Diffusion");
    transfer.Transfer(m_Density, "m_Density");
    transfer.Transfer(m_LFReference, "m_LFReference");
    transfer.Transfer(m_RoomLF, "m_RoomLF");
}
IMPLEMENT_OBJECT_SERIALIZE(AudioReverbZone)
