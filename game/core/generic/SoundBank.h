#pragma once
// The game's container of playable sounds: one audio source per registered
// key, each on a child object of its own under one root, played, stopped,
// paused, faded and levelled by key. A key holds one clip; a key already
// sounding is left alone or restarted, never doubled. Fades go through the
// AudioFader on the root. The bank reads no settings and loads no clips:
// owners register keys with their clips and push bank volumes.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "game/core/generic/AudioFader.h"
#include "platform/scripting-runtime/ScriptCorlib.h"
#include "scripting-api/Audio/AudioSource.h"
#include "scripting-api/Core/GameObject.h"

namespace game
{
// The bank over the keys' integer values; SoundBank<TKey> gives it its key
// type.
class SoundBankBase
{
public:
    struct Entry
    {
        Entry(BrumeEngine::GameObject* gameObject, float volume);
        sys::Ref<BrumeEngine::GameObject> GameObject;
        sys::Ref<BrumeEngine::AudioSource> Source;
        // The sound's own volume, 0..1.
        float Volume = 0.0f;
    };

    SoundBankBase() = default;
    virtual ~SoundBankBase();
    SoundBankBase(const SoundBankBase&) = delete;
    SoundBankBase& operator=(const SoundBankBase&) = delete;

    // A null or destroyed root gets a new root object; the root's fader is
    // used, or one is added. Always true.
    bool Init(BrumeEngine::GameObject* root);
    // Silences the bank, unloads the clips' data and drops the table and the
    // fader; the root and key objects are the owner's.
    void Release();

    bool HasTable() const { return m_HasTable; }
    bool CanPlay() const { return m_Enabled && m_HasTable; }

    // Set-up (need the table).
    void AddSound(int32_t key, BrumeEngine::AudioClip* clip, bool loop, float volume);
    void RemoveSound(int32_t key);
    void SetClip(int32_t key, BrumeEngine::AudioClip* clip);
    void SetLoop(int32_t key, bool loop);
    void AttachTo(int32_t key, BrumeEngine::GameObject* parent);
    void SetAttached(int32_t key, bool attach);
    static void AttachChild(BrumeEngine::GameObject* child, BrumeEngine::GameObject* parent);

    // Play operations (need the table and the bank enabled).
    bool IsPlaying(int32_t key);
    void Play(int32_t key, bool restart, float fadeIn, float delay);
    // The given volume in place of the bank's.
    void PlayAtVolume(int32_t key, bool restart, float volume, float fadeIn, float delay);
    // A fade in volume units per second; 0 or less stops at once.
    void Stop(int32_t key, float fade);
    // Fades every playing sound out at `fade` units per second; 0 or less
    // stops them at once.
    void StopAll(float fade);
    // No fade survives: every sound stops at once.
    void StopAllNow();
    void PauseAll();
    void ResumeAll();
    // Re-levels the playing sounds; the rest take it when next started.
    void SetVolume(float volume);
    // Stops every sound at once, then stores the flag.
    void SetEnabled(bool enabled);

    float get_Volume() const { return m_Volume; }
    bool get_Enabled() const { return m_Enabled; }
    BrumeEngine::GameObject* get_Root() const { return m_Root.Get(); }
    AudioFader* get_Fader() const { return m_Fader.Get(); }
    // Null for a key the bank does not hold.
    Entry* Find(int32_t key);
    size_t get_Count() const { return m_Entries.size(); }

protected:
    // The name of a key's object; the decimal value when the key type has no
    // name for it.
    virtual const char* KeyName(int32_t key) const;

private:
    void Start(Entry& entry, bool restart, float target, float fadeIn, float delay);

    bool m_HasTable = false;
    sys::Ref<AudioFader> m_Fader;
    sys::Ref<BrumeEngine::GameObject> m_Root;
    float m_Volume = 0.0f;
    bool m_Enabled = false;
    // Registration order, as the bank enumerates its keys.
    std::vector<std::pair<int32_t, Entry>> m_Entries;
    std::unordered_map<int32_t, size_t> m_Index;
};

template <class TKey>
class SoundBank : public SoundBankBase
{
    static_assert(sizeof(TKey) == sizeof(int32_t), "sound keys are 32-bit enumerations");

public:
    void AddSound(TKey key, BrumeEngine::AudioClip* clip, bool loop, float volume)
    {
        SoundBankBase::AddSound(int32_t(key), clip, loop, volume);
    }
    void RemoveSound(TKey key) { SoundBankBase::RemoveSound(int32_t(key)); }
    void SetClip(TKey key, BrumeEngine::AudioClip* clip) { SoundBankBase::SetClip(int32_t(key), clip); }
    void SetLoop(TKey key, bool loop) { SoundBankBase::SetLoop(int32_t(key), loop); }
    void AttachTo(TKey key, BrumeEngine::GameObject* parent) { SoundBankBase::AttachTo(int32_t(key), parent); }
    void SetAttached(TKey key, bool attach) { SoundBankBase::SetAttached(int32_t(key), attach); }
    bool IsPlaying(TKey key) { return SoundBankBase::IsPlaying(int32_t(key)); }
    void Play(TKey key, bool restart, float fadeIn, float delay)
    {
        SoundBankBase::Play(int32_t(key), restart, fadeIn, delay);
    }
    void PlayAtVolume(TKey key, bool restart, float volume, float fadeIn, float delay)
    {
        SoundBankBase::PlayAtVolume(int32_t(key), restart, volume, fadeIn, delay);
    }
    void Stop(TKey key, float fade) { SoundBankBase::Stop(int32_t(key), fade); }
    Entry* Find(TKey key) { return SoundBankBase::Find(int32_t(key)); }
};
} // namespace game
