#pragma once
// The sound player's two banks: music tracks 1-3 (sound rows of kind 1),
// one playing at a time and cycling, and sound effects 101-153 (kind 2).
// Each registers the ids of its range that its id type defines and the
// sound table has, with the clip loaded from the resources, under a root
// object kept across scene loads.
#include <cstdint>

#include "game/core/generic/SoundBank.h"

namespace game
{
enum class BgmId : int32_t
{
    Title = 1,
    Menu = 2,
    Extra = 3,
};
// 101-153; 102, 103 and 104 are the button sounds (104 back and cancel).
enum class SeId : int32_t
{
    First = 101,
    Tap = 102,
    Decide = 103,
    Cancel = 104,
    Last = 153,
};

class SoundIdRegistry : public SoundBankBase
{
public:
    // Makes the root under `parent` when there is none, registers the range.
    // Always true.
    bool Initialize(BrumeEngine::GameObject* parent);
    // Looks the id's row up and, with its clip loaded, registers it.
    void Register(int32_t id);
    // Releases the bank, then detaches the root and destroys it at the end
    // of the frame.
    void Shutdown();

    BrumeEngine::GameObject* get_RegistryRoot() const { return m_RegistryRoot.Get(); }

protected:
    SoundIdRegistry(int32_t kind, int32_t first, int32_t last, const char* rootName)
        : m_Kind(kind), m_First(first), m_Last(last), m_RootName(rootName)
    {
    }
    virtual bool IsDefined(int32_t id) const { return id >= m_First && id <= m_Last; }
    virtual void AfterRegistering() {}

private:
    int32_t m_Kind;
    int32_t m_First;
    int32_t m_Last;
    const char* m_RootName;
    sys::Ref<BrumeEngine::GameObject> m_RegistryRoot;
};

class BgmRegistry : public SoundIdRegistry
{
public:
    BgmRegistry() : SoundIdRegistry(1, 1, 3, "BgmRegistry") {}
    // Cycles 1, 2, 3 to the next registered track: the current one fades out
    // and the next fades in, unless it already plays.
    void PlayNext();
    // Every playing track fades out over 0.5 s.
    void FadeOutAll();

    int32_t get_CurrentTrack() const { return m_CurrentTrack; }
    void set_CurrentTrack(int32_t track) { m_CurrentTrack = track; }

protected:
    // The first track is 1 or 2, at random.
    void AfterRegistering() override;

private:
    int32_t m_CurrentTrack = 4;
};

class SoundEffectRegistry : public SoundIdRegistry
{
public:
    SoundEffectRegistry() : SoundIdRegistry(2, 101, 153, "SoundEffectRegistry") {}
};
} // namespace game
