#pragma once
// The scene's navigation settings (manager-table slot 26). Its fields come with
// navigation; a scene without one gets a default object.
#include "Runtime/BaseClasses/GameManager.h"

class NavMeshSettings : public LevelGameManager
{
public:
    explicit NavMeshSettings(MemLabelId label, ObjectCreationMode mode) : LevelGameManager(label, mode) {}
    BRUME_DECLARE_OBJECT_CLASS
};
