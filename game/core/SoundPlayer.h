#pragma once
// The game's sound requests as the scene flow calls them. Only the two music
// calls of a scene change so far; they do nothing until the music players
// are brought up.
namespace game
{
struct SoundPlayer
{
    static void StopAllMusic();
    // Starts the menu music unless it already plays.
    static void EnsureMenuMusic();
};
} // namespace game
