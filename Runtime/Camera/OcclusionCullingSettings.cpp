#include "Runtime/Camera/OcclusionCullingSettings.h"

BRUME_IMPLEMENT_OBJECT_CLASS(OcclusionCullingSettings, &LevelGameManager::s_TypeRecord, "OcclusionCullingSettings", "", 29, false, nullptr, nullptr, nullptr)
