#pragma once
// The input step of a scene load that replaces the loaded scenes.

// Forgets the recorded touches (the published list becomes empty).
void ResetInputState();
