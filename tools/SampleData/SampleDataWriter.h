#pragma once
// The sample data of the player's sample bundle, written with the project's
// serialized-file writer from the engine's own classes: "globalgamemanagers"
// (every global manager whose class exists, at local id slot + 1),
// "globalgamemanagers.assets" and "sharedassets0.assets" (preload data at
// id 1) and "level0" (the four level managers and a small hierarchy of game
// objects). "globalgamemanagers" also holds the built-in resources: the
// resource manager's text assets (SampleResources.h), the master tables read
// from `masterDataFolder`. The same bytes on every run: no times, no random
// identifiers. The engine must be started (InitializeEngine) before writing.

// False, with the failing file logged, when a file cannot be made.
bool WriteSampleData(const char* dataFolder, const char* masterDataFolder);

// The scene path the sample build lists at build index 0.
extern const char kSampleScenePath[];
