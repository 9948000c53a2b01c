#include "Modules/AI/NavMeshSettings.h"

BRUME_IMPLEMENT_OBJECT_CLASS(NavMeshSettings, &LevelGameManager::s_TypeRecord, "NavMeshSettings", "", 196, false, nullptr, nullptr, nullptr)
