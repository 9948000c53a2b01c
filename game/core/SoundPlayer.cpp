#include "game/core/SoundPlayer.h"

#include "game/core/base/GameSettings.h"
#include "game/data/TableReader.h"

namespace game
{
namespace
{
float ChannelVolume(int32_t onKey, int32_t levelKey, int32_t kind)
{
    if (!GameSettings::IsChannelOn(onKey))
        return 0.0f;
    return GameSettings::GetFloat(levelKey) * float(SoundVolumeTable::Get(kind)) * GameSettings::MasterVolumeFactor();
}
} // namespace

void SoundPlayer::Initialize(BrumeEngine::GameObject* root)
{
    SoundPlayer* self = get_Instance();
    if (self->m_Table.get_Rows().empty())
        self->m_Table.Load(TableReader::kMasterDataFolder, kTableName);
    self->m_Music.Initialize(root);
    self->m_Effects.Initialize(root);
    ApplyMusicVolume();
    ApplyEffectVolume();
}

void SoundPlayer::Shutdown()
{
    SoundPlayer* self = get_Instance();
    self->m_Effects.Shutdown();
    self->m_Music.Shutdown();
    self->m_Table.Clear();
}

const SoundRow* SoundPlayer::GetSoundRow(int32_t kind, int32_t id)
{
    if (const SoundRow* row = SoundTableOverride::Find(kind, id))
        return row;
    return get_Instance()->m_Table.Find(kind, id);
}

void SoundPlayer::PlayEffect(int32_t id, bool restart, float fadeSeconds, float delaySeconds)
{
    get_Instance()->m_Effects.Play(id, restart, fadeSeconds, delaySeconds);
}

void SoundPlayer::PlayEffectScaled(int32_t id, bool restart, float fadeSeconds, float volumeScale, float delaySeconds)
{
    SoundEffectRegistry& effects = get_Instance()->m_Effects;
    effects.PlayAtVolume(id, restart, effects.get_Volume() * volumeScale, fadeSeconds, delaySeconds);
}

void SoundPlayer::StopEffect(int32_t id, float fade)
{
    get_Instance()->m_Effects.Stop(id, fade);
}

void SoundPlayer::SetEffectVolume(float volume)
{
    get_Instance()->m_Effects.SetVolume(volume);
}

void SoundPlayer::PlayMusic(int32_t id, bool restart, float fadeSeconds, float delaySeconds)
{
    get_Instance()->m_Music.Play(id, restart, fadeSeconds, delaySeconds);
}

void SoundPlayer::StopMusic(int32_t id, float fade)
{
    get_Instance()->m_Music.Stop(id, fade);
}

void SoundPlayer::SetMusicVolume(float volume)
{
    get_Instance()->m_Music.SetVolume(volume);
}

void SoundPlayer::StopAllMusic()
{
    get_Instance()->m_Music.FadeOutAll();
}

void SoundPlayer::EnsureMenuMusic()
{
    BgmRegistry& music = get_Instance()->m_Music;
    if (music.IsPlaying(1) || music.IsPlaying(2))
        return;
    StopAllMusic();
    music.PlayNext();
}

void SoundPlayer::ApplyMusicVolume()
{
    SetMusicVolume(ChannelVolume(kSettingMusicOn, kSettingMusicVolume, 1));
}

void SoundPlayer::ApplyEffectVolume()
{
    SetEffectVolume(ChannelVolume(kSettingEffectOn, kSettingEffectVolume, 2));
}

void SoundPlayer::ApplyVolumes()
{
    ApplyMusicVolume();
    ApplyEffectVolume();
}
} // namespace game
