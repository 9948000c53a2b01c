#pragma once
// Input steps of a scene load that replaces the loaded scenes.

// Forgets the recorded touches (the published list becomes empty).
void ResetInputState();
// Tells the on-screen keyboard that text input lost focus; there is no
// keyboard yet, so nothing happens.
void KeyboardLoseFocus();
