#pragma once
// The audio module's face to the rest of the engine (IAudio): published
// when the engine starts its modules, withdrawn at module clean-up.

// Publish and withdraw by hand (the module start and clean-up call these).
void RegisterAudioModule();
void UnregisterAudioModule();
