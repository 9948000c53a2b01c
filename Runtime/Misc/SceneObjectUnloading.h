#pragma once
// What a replacing scene load does around its integration; the routines live
// with the engine start and shutdown (EngineInitialization.cpp).

// Destroys every game object that is neither persistent nor kept (hide flag
// 4, set by the scene load on what survives it), drops the loaded scenes
// (all but those still loading) and prints "UnloadTime: %f ms".
void UnloadSceneObjects();
// After a replacing load has integrated its scene: the reset callbacks, the
// device's cached state, once-only messages, a garbage collection, the
// physics and delayed-call managers' post-load steps and the quality level.
void ResetAfterSingleSceneLoad();
