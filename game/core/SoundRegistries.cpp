#include "game/core/SoundRegistries.h"

#include <string>

#include "game/core/SoundPlayer.h"
#include "game/data/SoundTables.h"
#include "scripting-api/Core/Quaternion.h"
#include "scripting-api/Core/Resources.h"
#include "scripting-api/Core/Transform.h"
#include "scripting-api/Core/Vectors.h"

namespace game
{
using BrumeEngine::GameObject;
using BrumeEngine::Object;

namespace
{
// Where the sound rows' clips live in the resources.
const char kSoundPathPrefix[] = "Sounds/";
constexpr float kTrackFade = 0.5f;
} // namespace

bool SoundIdRegistry::Initialize(GameObject* parent)
{
    if (m_RegistryRoot.Get() == nullptr)
    {
        m_RegistryRoot = GameObject::Create(sys::String::NewUTF8(m_RootName));
        Object::DontDestroyOnLoad(m_RegistryRoot.Get());
        if (Object::IsAlive(parent))
        {
            BrumeEngine::Transform* transform = m_RegistryRoot->get_transform();
            transform->SetParent(parent->get_transform(), true);
            transform->set_localPosition(BrumeEngine::Vector3::get_zero());
            transform->set_localScale(BrumeEngine::Vector3::get_one());
        }
    }
    Init(m_RegistryRoot.Get());
    for (int32_t id = m_First; id <= m_Last; ++id)
        if (IsDefined(id))
            Register(id);
    AfterRegistering();
    return true;
}

void SoundIdRegistry::Register(int32_t id)
{
    const SoundRow* row = SoundPlayer::GetSoundRow(m_Kind, id);
    if (row == nullptr)
        return;
    std::string path = kSoundPathPrefix;
    path += row->clipName.c_str();
    BrumeEngine::AudioClip* clip = BrumeEngine::Resources::Load<BrumeEngine::AudioClip>(sys::String::NewUTF8(path.c_str()));
    if (!Object::IsAlive(clip))
        return;
    AddSound(id, clip, row->loop, float(row->volumePercent) / 100.0f);
}

void SoundIdRegistry::Shutdown()
{
    Release();
    if (Object::IsAlive(m_RegistryRoot.Get()))
    {
        m_RegistryRoot->get_transform()->SetParent(nullptr, true);
        Object::Destroy(m_RegistryRoot.Get());
    }
    m_RegistryRoot = nullptr;
}

void BgmRegistry::AfterRegistering()
{
    m_CurrentTrack = BrumeEngine::Random::Range(1, 3);
}

void BgmRegistry::PlayNext()
{
    int32_t next = m_CurrentTrack;
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        next = next + 1 >= 4 ? 1 : next + 1;
        if (Find(next) != nullptr)
            break;
    }
    if (next != m_CurrentTrack && IsPlaying(m_CurrentTrack))
        Stop(m_CurrentTrack, kTrackFade);
    m_CurrentTrack = next;
    if (!IsPlaying(next))
        Play(next, false, kTrackFade, 0.0f);
}

void BgmRegistry::FadeOutAll()
{
    StopAll(kTrackFade);
}
} // namespace game
