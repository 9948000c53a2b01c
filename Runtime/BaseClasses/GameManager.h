#pragma once
// Game managers (project-wide and per-scene settings and services) and the
// 27-slot table through which the engine reaches them.
#include <cstdint>

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Containers/ContainersFwd.h"
#include "serialize/TransferUtility.h"

class GameManager : public Object
{
public:
    explicit GameManager(MemLabelId label, ObjectCreationMode mode) : Object(label, mode) {}
    // Empties every table slot that holds this manager.
    void PrepareForDestroy() override;
    BRUME_DECLARE_OBJECT_CLASS
};

// Managers that exist once per project and live in the settings file.
class GlobalGameManager : public GameManager
{
public:
    explicit GlobalGameManager(MemLabelId label, ObjectCreationMode mode) : GameManager(label, mode) {}
    const char* GetName() const override { return GetClassName(); }
    // The "Base" root around the Object part (no fields of its own).
    DECLARE_OBJECT_SERIALIZE()
    BRUME_DECLARE_OBJECT_CLASS
};

// Managers that belong to a scene.
class LevelGameManager : public GameManager
{
public:
    explicit LevelGameManager(MemLabelId label, ObjectCreationMode mode) : GameManager(label, mode) {}
    const char* GetName() const override { return GetClassName(); }
    DECLARE_OBJECT_SERIALIZE()
    BRUME_DECLARE_OBJECT_CLASS
};

enum ManagerSlot : int32_t
{
    kPlayerSettingsSlot = 0,
    kInputManagerSlot = 1,
    kTagManagerSlot = 2,
    kAudioManagerSlot = 3,
    kScriptMapperSlot = 4,
    kScriptingManagerSlot = 5,
    kGraphicsSettingsSlot = 6,
    kTimeManagerSlot = 7,
    kDelayedCallManagerSlot = 8,
    kPhysicsManagerSlot = 9,
    kBuildSettingsSlot = 10,
    kQualitySettingsSlot = 11,
    kResourceManagerSlot = 12,
    kNavMeshProjectSettingsSlot = 13,
    kPhysics2DSettingsSlot = 14,
    kClusterInputManagerSlot = 15,
    kRuntimeInitializeOnLoadManagerSlot = 16,
    kCloudWebServicesManagerSlot = 17,
    kAnalyticsManagerSlot = 18,
    kConnectSettingsSlot = 19,
    kCrashReportManagerSlot = 20,
    kPerformanceReportingManagerSlot = 21,
    kStreamingManagerSlot = 22,
    kOcclusionCullingSettingsSlot = 23,
    kRenderSettingsSlot = 24,
    kLightmapSettingsSlot = 25,
    kNavMeshSettingsSlot = 26,
    kGlobalManagerSlotCount = 23,
    kManagerSlotCount = 27,
};

struct GameManagerTable
{
    GameManager* managers[kManagerSlotCount];
    // Looked up by class name at engine start; null for a class no code
    // registered.
    const TypeRecord* expectedTypes[kManagerSlotCount];

    static GameManagerTable& Get();
    static GameManager* GetByIndex(int32_t slot) { return Get().managers[slot]; }
    static void Set(int32_t slot, GameManager* manager) { Get().managers[slot] = manager; }
    static bool Has(int32_t slot) { return Get().managers[slot] != nullptr; }
    // The expected class name of a slot.
    static const char* GetSlotClassName(int32_t slot);

    // Engine start: expected types by exact class name.
    static void FillExpectedTypes();
    // Player settings, input, build, graphics and quality settings and the
    // runtime-initialise manager from the settings file; an empty text on
    // success, else the reason.
    static core::string LoadNoGraphicsManagers(const char* fileName);
    // The other global slots of `slotMask`, then the preload data and the
    // assets it names; an empty text on success.
    static core::string LoadGraphicsManagers(const char* fileName, const char* preloadFileName, uint32_t slotMask);
};
