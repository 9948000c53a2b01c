#pragma once
// The scene's lightmap settings (manager-table slot 25). Its fields come with
// lightmapping; a scene without one gets a default object.
#include "Runtime/BaseClasses/GameManager.h"

class LightmapSettings : public LevelGameManager
{
public:
    explicit LightmapSettings(MemLabelId label, ObjectCreationMode mode) : LevelGameManager(label, mode) {}
    BRUME_DECLARE_OBJECT_CLASS
};
