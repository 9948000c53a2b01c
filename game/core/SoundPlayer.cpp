#include "game/core/SoundPlayer.h"

namespace game
{
void SoundPlayer::StopAllMusic()
{
}

void SoundPlayer::EnsureMenuMusic()
{
}
} // namespace game
