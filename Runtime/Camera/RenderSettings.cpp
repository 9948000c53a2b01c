#include "Runtime/Camera/RenderSettings.h"

#include "Runtime/Graphics/GeneratedTextures.h"

// The generated textures need the graphics device: they are made in the
// post-initialisation hook, which runs once the device exists.
BRUME_IMPLEMENT_OBJECT_CLASS(RenderSettings, &LevelGameManager::s_TypeRecord, "RenderSettings", "", 104, false, nullptr,
                             InitializeGeneratedTextures, CleanupGeneratedTextures)
