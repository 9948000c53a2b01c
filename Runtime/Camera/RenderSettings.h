#pragma once
// The scene's render settings (manager-table slot 24). Its fields come with the
// lighting module; a scene without one gets a default object.
#include "Runtime/BaseClasses/GameManager.h"

class RenderSettings : public LevelGameManager
{
public:
    explicit RenderSettings(MemLabelId label, ObjectCreationMode mode) : LevelGameManager(label, mode) {}
    BRUME_DECLARE_OBJECT_CLASS
};
