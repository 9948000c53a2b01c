#pragma once
// The scene's occlusion settings (manager-table slot 23). Its fields come with
// occlusion culling; a scene without one gets a default object.
#include "Runtime/BaseClasses/GameManager.h"

class OcclusionCullingSettings : public LevelGameManager
{
public:
    explicit OcclusionCullingSettings(MemLabelId label, ObjectCreationMode mode) : LevelGameManager(label, mode) {}
    BRUME_DECLARE_OBJECT_CLASS
};
