#include "Runtime/Graphics/LightmapSettings.h"

BRUME_IMPLEMENT_OBJECT_CLASS(LightmapSettings, &LevelGameManager::s_TypeRecord, "LightmapSettings", "", 157, false, nullptr, nullptr, nullptr)
