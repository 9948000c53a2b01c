#include "game/core/generic/SoundBank.h"

#include <cstdio>

#include "game/core/generic/AudioFader.h"
#include "scripting-api/Core/Quaternion.h"
#include "scripting-api/Core/Transform.h"
#include "scripting-api/Core/Vectors.h"

namespace game
{
using BrumeEngine::AudioClip;
using BrumeEngine::AudioSource;
using BrumeEngine::GameObject;
using BrumeEngine::Object;

namespace
{
const char kDefaultRootName[] = "SoundBank";
} // namespace

SoundBankBase::Entry::Entry(BrumeEngine::GameObject* gameObject, float volume)
    : GameObject(gameObject), Volume(volume)
{
    if (Object::IsAlive(gameObject))
        Source = gameObject->GetComponent<AudioSource>();
}

SoundBankBase::~SoundBankBase() = default;

const char* SoundBankBase::KeyName(int32_t) const
{
    return nullptr;
}

bool SoundBankBase::Init(GameObject* root)
{
    m_Entries.clear();
    m_Index.clear();
    m_HasTable = true;
    m_Root = root;
    if (!Object::IsAlive(root))
        m_Root = GameObject::Create(sys::String::NewUTF8(kDefaultRootName));
    AudioFader* fader = m_Root->GetComponent<AudioFader>();
    if (!Object::IsAlive(fader))
        fader = m_Root->AddComponent<AudioFader>();
    m_Fader = fader;
    m_Volume = 1.0f;
    m_Enabled = true;
    return true;
}

void SoundBankBase::Release()
{
    m_Root = nullptr;
    if (m_HasTable)
    {
        StopAll(0.0f);
        for (auto& [key, entry] : m_Entries)
        {
            AudioSource* source = entry.Source.Get();
            if (!Object::IsAlive(source))
                continue;
            AudioClip* clip = source->get_clip();
            if (Object::IsAlive(clip))
                clip->UnloadAudioData();
        }
        m_Entries.clear();
        m_Index.clear();
        m_HasTable = false;
    }
    if (Object::IsAlive(m_Fader.Get()))
        m_Fader->Clear();
    m_Fader = nullptr;
}

SoundBankBase::Entry* SoundBankBase::Find(int32_t key)
{
    if (!m_HasTable)
        return nullptr;
    auto found = m_Index.find(key);
    return found != m_Index.end() ? &m_Entries[found->second].second : nullptr;
}

void SoundBankBase::AddSound(int32_t key, AudioClip* clip, bool loop, float volume)
{
    if (!HasTable())
        return;
    sys::Ref<GameObject> go;
    auto found = m_Index.find(key);
    if (found != m_Index.end())
        go = m_Entries[found->second].second.GameObject;
    else
    {
        char decimal[16];
        const char* name = KeyName(key);
        if (name == nullptr)
        {
            std::snprintf(decimal, sizeof(decimal), "%d", key);
            name = decimal;
        }
        go = GameObject::Create(sys::String::NewUTF8(name));
    }
    if (Object::IsAlive(go.Get()))
    {
        // A key added again gets a fresh source: the entry below takes the
        // first one the object has, so the earlier source is replaced.
        if (AudioSource* old = go->GetComponent<AudioSource>(); Object::IsAlive(old))
            Object::DestroyImmediate(old);
        AudioSource* source = go->AddComponent<AudioSource>();
        source->set_playOnAwake(false);
        if (Object::IsAlive(clip))
        {
            source->set_clip(clip);
            source->set_loop(loop);
        }
        AttachChild(go.Get(), m_Root.Get());
    }
    Entry entry(go.Get(), volume);
    if (found != m_Index.end())
        m_Entries[found->second].second = std::move(entry);
    else
    {
        m_Index.emplace(key, m_Entries.size());
        m_Entries.emplace_back(key, std::move(entry));
    }
}

void SoundBankBase::RemoveSound(int32_t key)
{
    if (!HasTable())
        return;
    auto found = m_Index.find(key);
    if (found == m_Index.end())
        return;
    m_Entries.erase(m_Entries.begin() + std::ptrdiff_t(found->second));
    m_Index.clear();
    for (size_t i = 0; i < m_Entries.size(); ++i)
        m_Index.emplace(m_Entries[i].first, i);
}

void SoundBankBase::SetClip(int32_t key, AudioClip* clip)
{
    if (Entry* entry = Find(key))
        entry->Source->set_clip(clip);
}

void SoundBankBase::SetLoop(int32_t key, bool loop)
{
    if (Entry* entry = Find(key))
        entry->Source->set_loop(loop);
}

void SoundBankBase::AttachTo(int32_t key, GameObject* parent)
{
    if (Entry* entry = Find(key))
        AttachChild(entry->GameObject.Get(), parent);
}

void SoundBankBase::SetAttached(int32_t key, bool attach)
{
    Entry* entry = Find(key);
    if (entry == nullptr)
        return;
    if (attach)
        AttachChild(entry->GameObject.Get(), m_Root.Get());
    else
        entry->GameObject->get_transform()->SetParent(nullptr, true);
}

void SoundBankBase::AttachChild(GameObject* child, GameObject* parent)
{
    if (!Object::IsAlive(child) || !Object::IsAlive(parent))
        return;
    BrumeEngine::Transform* transform = child->get_transform();
    transform->SetParent(parent->get_transform(), true);
    transform->set_localPosition(BrumeEngine::Vector3::get_zero());
    transform->set_localRotation(BrumeEngine::Quaternion::get_identity());
    transform->set_localScale(BrumeEngine::Vector3::get_one());
    if (child->get_layer() != parent->get_layer())
        child->set_layer(parent->get_layer());
}

bool SoundBankBase::IsPlaying(int32_t key)
{
    if (!CanPlay())
        return false;
    Entry* entry = Find(key);
    return entry != nullptr && entry->Source.Get() != nullptr && entry->Source->get_isPlaying();
}

void SoundBankBase::Start(Entry& entry, bool restart, float target, float fadeIn, float delay)
{
    AudioSource* source = entry.Source.Get();
    if (source == nullptr)
        return;
    if (!restart && source->get_isPlaying())
        return;
    if (!Object::IsAlive(source->get_clip()))
        return;
    source->set_volume(fadeIn > 0.0f ? 0.0f : target);
    if (delay > 0.0f)
        source->PlayDelayed(delay);
    else
        source->Play();
    if (fadeIn > 0.0f && Object::IsAlive(m_Fader.Get()))
        m_Fader->FadeIn(source, target, target / fadeIn);
}

void SoundBankBase::Play(int32_t key, bool restart, float fadeIn, float delay)
{
    if (!CanPlay())
        return;
    if (Entry* entry = Find(key))
        Start(*entry, restart, m_Volume * entry->Volume, fadeIn, delay);
}

void SoundBankBase::PlayAtVolume(int32_t key, bool restart, float volume, float fadeIn, float delay)
{
    if (!CanPlay())
        return;
    if (Entry* entry = Find(key))
        Start(*entry, restart, volume * entry->Volume, fadeIn, delay);
}

void SoundBankBase::Stop(int32_t key, float fade)
{
    if (!CanPlay())
        return;
    Entry* entry = Find(key);
    if (entry == nullptr || entry->Source.Get() == nullptr)
        return;
    if (fade > 0.0f && Object::IsAlive(m_Fader.Get()))
        m_Fader->FadeOut(entry->Source.Get(), 0.0f, fade);
    else
        entry->Source->Stop();
}

void SoundBankBase::StopAll(float fade)
{
    if (!CanPlay())
        return;
    for (auto& [key, entry] : m_Entries)
        Stop(key, fade);
}

void SoundBankBase::StopAllNow()
{
    if (!CanPlay())
        return;
    if (Object::IsAlive(m_Fader.Get()))
        m_Fader->Clear();
    for (auto& [key, entry] : m_Entries)
        if (entry.Source.Get() != nullptr)
            entry.Source->Stop();
}

void SoundBankBase::PauseAll()
{
    if (!CanPlay())
        return;
    for (auto& [key, entry] : m_Entries)
        if (entry.Source.Get() != nullptr)
            entry.Source->Pause();
}

void SoundBankBase::ResumeAll()
{
    if (!CanPlay())
        return;
    for (auto& [key, entry] : m_Entries)
        if (entry.Source.Get() != nullptr)
            entry.Source->UnPause();
}

void SoundBankBase::SetVolume(float volume)
{
    if (m_Volume == volume)
        return;
    m_Volume = volume;
    if (!m_HasTable)
        return;
    for (auto& [key, entry] : m_Entries)
        if (entry.Source.Get() != nullptr && entry.Source->get_isPlaying())
            entry.Source->set_volume(entry.Volume * volume);
}

void SoundBankBase::SetEnabled(bool enabled)
{
    StopAllNow();
    m_Enabled = enabled;
}
} // namespace game
