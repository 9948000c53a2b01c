#pragma once
// Registers the audio classes' internal calls (Runtime/Export/
// AudioBindings.h); the module does it when it initialises.
void RegisterAudioBindings();
