#include "Modules/Audio/Public/AudioListener.h"

#include "Modules/Audio/Public/AudioCustomFilter.h"
#include "Modules/Audio/Public/AudioFilter.h"
#include "Modules/Audio/Public/AudioKitCheck.h"
#include "Modules/Audio/Public/AudioManager.h"

#include <algorithm>
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TypeRegistry.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Transform/Transform.h"
#include "platform/audiokit/AudioKit.h"

BRUME_IMPLEMENT_MODULE_OBJECT_CLASS(AudioBehaviour, &Behaviour::s_TypeRecord, "AudioBehaviour", "", "Audio", 180, true, nullptr, nullptr, nullptr)
BRUME_IMPLEMENT_MODULE_OBJECT_CLASS(AudioListener, &AudioBehaviour::s_TypeRecord, "AudioListener", "", "Audio", 81, false, nullptr, nullptr,
                             nullptr)

namespace
{
Vector3f NormalizedOrZero(const Vector3f& v)
{
    const float length = Magnitude(v);
    return length > 1e-5f ? v / length : Vector3f{0, 0, 0};
}
}

Transform* AudioBehaviour::GetTransform() const
{
    GameObject* go = GetGameObjectPtr();
    return go ? go->QueryComponent<Transform>() : nullptr;
}

int AudioBehaviour::ResolveVelocityUpdateMode()
{
    if (m_VelocityUpdateMode == 0)
    {
        // A rigid body moves its object in the fixed step; without one
        // (there is no physics body component yet) the frame is the step.
        const TypeRecord* rigidbody = TypeRegistry::Get() ? TypeRegistry::Get()->FindByName("Rigidbody") : nullptr;
        m_VelocityUpdateMode = 2;
        for (Transform* t = GetTransform(); t != nullptr && rigidbody != nullptr; t = t->GetParent())
            if (t->GetGameObject().QueryComponentByType(rigidbody) != nullptr)
            {
                m_VelocityUpdateMode = 1;
                break;
            }
    }
    return m_VelocityUpdateMode;
}

AudioListener::AudioListener(MemLabelId label, ObjectCreationMode mode) : AudioBehaviour(label, mode)
{
    m_WorldToLocal.SetIdentity();
}

void AudioListener::AddToManager()
{
    if (Transform* transform = GetTransform())
        m_LastPosition = transform->GetWorldPosition();
    GetAudioManager().AddListener(*this);
    ApplyFilters();
    UpdateAttributes();
}

void AudioListener::RemoveFromManager()
{
    if (AudioManager* manager = GetAudioManagerIfExists())
        manager->RemoveListener(*this);
    m_Node.Unlink();
}

void AudioListener::Update()
{
    if (ResolveVelocityUpdateMode() == 2)
        UpdateAttributes();
}

void AudioListener::FixedUpdate()
{
    if (ResolveVelocityUpdateMode() == 1)
        UpdateAttributes();
}

void AudioListener::UpdateAttributes()
{
    Transform* transform = GetTransform();
    if (transform == nullptr)
        return;
    const Vector3f position = transform->GetWorldPosition();
    m_WorldToLocal = transform->GetWorldToLocalMatrix();
    TimeManager* time = GetTimeManagerPtr();
    const float inverseDelta = time ? SafeInverseDeltaTime(time->GetDeltaTime()) : 1.0f;
    m_Velocity = (position - m_LastPosition) * inverseDelta;
    const Vector3f up = NormalizedOrZero(transform->DirectionToWorld(Vector3f{0, 1, 0}));
    const Vector3f forward = NormalizedOrZero(transform->DirectionToWorld(Vector3f{0, 0, 1}));
    GetAudioManager().UpdateListener(position, m_Velocity, up, forward);
    m_LastPosition = position;
    // The listener hears itself at distance 0: only the curve's first key counts.
    AudioLowPassFilter* lowPass = GetGameObject().QueryComponent<AudioLowPassFilter>();
    if (lowPass && lowPass->GetDSP() && lowPass->GetCustomLowpassLevelCurve().GetKeyCount() > 0)
    {
        const float level = lowPass->GetCustomLowpassLevelCurve().GetKey(0).value;
        lowPass->SetCutoffFrequency(level < 0 ? 10.0f : std::min(level, 1.0f) * 21990.0f + 10.0f);
    }
}

void AudioListener::ApplyFilters()
{
    AudioManager& manager = GetAudioManager();
    GameObject* go = GetGameObjectPtr();
    if (go == nullptr || manager.GetChannelGroup_FX_IgnoreVolume() == nullptr)
        return;
    for (size_t i = 0; i < go->GetComponentCount(); ++i)
    {
        Brume::Component* component = go->GetComponentAtIndex(i);
        audiokit::DSP* dsp = nullptr;
        if (component->GetTypeRecord()->IsDerivedFrom(&AudioFilter::s_TypeRecord))
            dsp = static_cast<AudioFilter*>(component)->GetOrCreateDSP();
        else if (component->GetTypeRecord()->IsDerivedFrom(&MonoBehaviour::s_TypeRecord))
        {
            MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(component);
            dsp = behaviour->GetOrCreateAudioFilterDSP();
            AudioCustomFilter* filter = behaviour->GetAudioCustomFilter();
            if (dsp == nullptr || filter == nullptr)
                continue;
            if (filter->GetPlayingSource() != nullptr)
            {
                LOG_WARNING_OBJ(GetInstanceID(),
                                "GameObject has both an AudioSource and an AudioListener attached. While built-in filters like "
                                "lowpass are instantiated separately, the custom script DSP filter components may only be used by "
                                "either the AudioSource or AudioListener at a time. In this case it was attached to the AudioSource "
                                "firstly, so it remains connected to that.");
                continue;
            }
            filter->SetListener(this);
        }
        if (dsp == nullptr)
            continue;
        AUDIOKIT_CHECK(dsp->remove());
        AUDIOKIT_CHECK(manager.GetChannelGroup_FX_IgnoreVolume()->addDSP(dsp, nullptr));
    }
}

void AudioListener::ReleaseFilterDSPs()
{
    GameObject* go = GetGameObjectPtr();
    if (go == nullptr)
        return;
    for (size_t i = 0; i < go->GetComponentCount(); ++i)
    {
        Brume::Component* component = go->GetComponentAtIndex(i);
        if (component->GetTypeRecord()->IsDerivedFrom(&AudioFilter::s_TypeRecord))
            static_cast<AudioFilter*>(component)->ReleaseDSP();
        else if (component->GetTypeRecord()->IsDerivedFrom(&MonoBehaviour::s_TypeRecord))
            if (AudioCustomFilter* filter = static_cast<MonoBehaviour*>(component)->GetAudioCustomFilter())
                filter->Cleanup();
    }
}
