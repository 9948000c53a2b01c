#include "Runtime/Camera/RenderSettings.h"

BRUME_IMPLEMENT_OBJECT_CLASS(RenderSettings, &LevelGameManager::s_TypeRecord, "RenderSettings", "", 104, false, nullptr, nullptr, nullptr)
