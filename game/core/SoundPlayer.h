#pragma once
// The one place through which the game asks for music and sound effects:
// its own sound table (rows by kind and id: clip, volume, loop; the master
// data's override table is asked first), the music registry (tracks 1-3)
// and the effect registry (101-153), with volumes from the settings.
#include <cstdint>

#include "game/core/SoundRegistries.h"
#include "game/core/generic/Singleton.h"
#include "game/data/SoundTables.h"

namespace game
{
class SoundPlayer : public Singleton<SoundPlayer>
{
public:
    static constexpr const char* kTableName = "sound";

    SoundPlayer() : m_Table(kTableName, 0) {}

    // Loads the sound table when it is empty, brings both registries up
    // under `root` and applies the volumes.
    static void Initialize(BrumeEngine::GameObject* root);
    static void Shutdown();
    // The override table's row, else the player's own; null when neither
    // has one.
    static const SoundRow* GetSoundRow(int32_t kind, int32_t id);

    static void PlayEffect(int32_t id, bool restart, float fadeSeconds, float delaySeconds);
    static void PlayEffectScaled(int32_t id, bool restart, float fadeSeconds, float volumeScale, float delaySeconds);
    static void StopEffect(int32_t id, float fade);
    static void SetEffectVolume(float volume);
    static void PlayMusic(int32_t id, bool restart, float fadeSeconds, float delaySeconds);
    static void StopMusic(int32_t id, float fade);
    static void SetMusicVolume(float volume);
    // Every track fades out over 0.5 s.
    static void StopAllMusic();
    // Starts the next track unless track 1 or 2 already plays.
    static void EnsureMenuMusic();
    // 0 while the channel is off, else level x kind volume x master factor.
    static void ApplyMusicVolume();
    static void ApplyEffectVolume();
    static void ApplyVolumes();

    SoundTable& get_Table() { return m_Table; }
    BgmRegistry& get_Music() { return m_Music; }
    SoundEffectRegistry& get_Effects() { return m_Effects; }

private:
    SoundTable m_Table;
    BgmRegistry m_Music;
    SoundEffectRegistry m_Effects;
};
} // namespace game
