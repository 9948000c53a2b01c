#pragma once
// Seam until engine initialisation and shutdown land: the steps of a
// replacing scene load that need no graphics device. The whole routine
// (device jobs, render buffers, the renderer scene, quality settings,
// garbage collection) replaces this file.

// Destroys every game object that is neither persistent nor kept (hide flag
// 4, set by the scene load on what survives it), drops the loaded scenes
// (all but those still loading) and prints "UnloadTime: %f ms".
void UnloadSceneObjects();
// After a replacing load has integrated its scene: the reset callbacks, and
// once-only messages may appear again.
void ResetAfterSingleSceneLoad();
