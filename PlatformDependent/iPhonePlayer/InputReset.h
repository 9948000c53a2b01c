#pragma once
// The input step of a scene load that replaces the loaded scenes.

// Forgets the tracked touches (the published list becomes empty).
void ResetInputState();
