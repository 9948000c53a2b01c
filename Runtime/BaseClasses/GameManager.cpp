#include "Runtime/BaseClasses/GameManager.h"

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/TypeRegistry.h"
#include "Runtime/Containers/basic_string.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/PreloadManager/PreloadData.h"
#include "Runtime/Utilities/StringUtility.h"
#include "serialize/PersistentManager.h"
#include "serialize/TransferKinds.h"

BRUME_IMPLEMENT_OBJECT_CLASS(GameManager, &Object::s_TypeRecord, "GameManager", "", 9, true, nullptr, nullptr, nullptr)
BRUME_IMPLEMENT_OBJECT_CLASS(GlobalGameManager, &GameManager::s_TypeRecord, "GlobalGameManager", "", 6, true, nullptr, nullptr, nullptr)
BRUME_IMPLEMENT_OBJECT_CLASS(LevelGameManager, &GameManager::s_TypeRecord, "LevelGameManager", "", 3, true, nullptr, nullptr, nullptr)

namespace
{
GameManagerTable g_Table;

const char* const kSlotClassNames[kManagerSlotCount] = {
    "PlayerSettings", "InputManager", "TagManager", "AudioManager", "ScriptMapper", "MonoManager", "GraphicsSettings",
    "TimeManager", "DelayedCallManager", "PhysicsManager", "BuildSettings", "QualitySettings", "ResourceManager",
    "NavMeshProjectSettings", "Physics2DSettings", "ClusterInputManager", "RuntimeInitializeOnLoadManager",
    "CloudWebServicesManager", "BrumeAnalyticsManager", "BrumeConnectSettings", "CrashReportManager",
    "PerformanceReportingManager", "StreamingManager", "OcclusionCullingSettings", "RenderSettings", "LightmapSettings",
    "NavMeshSettings",
};

// The manager of a slot is stored at local identifier slot + 1 of its file.
Object* ResolveSlotObject(const char* fileName, int32_t slot)
{
    PersistentManager* persistent = GetPersistentManager();
    if (persistent == nullptr)
        return nullptr;
    return PPtr<Object>::Resolve(persistent->InstanceIdForPathAndLocalId(core::string(fileName), slot + 1));
}

// The manager when it is of the slot's expected class, else null.
GameManager* AsExpectedManager(Object* obj, int32_t slot)
{
    const TypeRecord* expected = g_Table.expectedTypes[slot];
    if (obj == nullptr || expected == nullptr || !obj->IsDerivedFrom(expected) || !obj->Is<GameManager>())
        return nullptr;
    return static_cast<GameManager*>(obj);
}

core::string SlotLoadFailure(int32_t slot)
{
    return FormatString("Failed to load %s (internal index #%i).\r\nMost likely data file is corrupted, or built with "
                        "mismatching\r\neditor and platform support versions.",
                        kSlotClassNames[slot], slot);
}
}

template<class TransferFunction>
void GlobalGameManager::Transfer(TransferFunction& transfer)
{
    GameManager::Transfer(transfer);
}
IMPLEMENT_OBJECT_SERIALIZE(GlobalGameManager)

template<class TransferFunction>
void LevelGameManager::Transfer(TransferFunction& transfer)
{
    GameManager::Transfer(transfer);
}
IMPLEMENT_OBJECT_SERIALIZE(LevelGameManager)

void GameManager::PrepareForDestroy()
{
    for (GameManager*& slot : g_Table.managers)
        if (slot == this)
            slot = nullptr;
}

GameManagerTable& GameManagerTable::Get()
{
    return g_Table;
}

const char* GameManagerTable::GetSlotClassName(int32_t slot)
{
    return kSlotClassNames[slot];
}

void GameManagerTable::FillExpectedTypes()
{
    TypeRegistry* registry = TypeRegistry::Get();
    for (int32_t slot = 0; slot < kManagerSlotCount; ++slot)
        g_Table.expectedTypes[slot] = registry->FindByName(kSlotClassNames[slot]);
}

core::string GameManagerTable::LoadNoGraphicsManagers(const char* fileName)
{
    static const int32_t kSlots[] = {kPlayerSettingsSlot, kInputManagerSlot, kBuildSettingsSlot,
                                     kGraphicsSettingsSlot, kQualitySettingsSlot, kRuntimeInitializeOnLoadManagerSlot};
    for (int32_t slot : kSlots)
    {
        GameManager* manager = AsExpectedManager(ResolveSlotObject(fileName, slot), slot);
        g_Table.managers[slot] = manager;
        if (manager == nullptr)
            return SlotLoadFailure(slot);
    }
    return core::string();
}

core::string GameManagerTable::LoadGraphicsManagers(const char* fileName, const char* preloadFileName, uint32_t slotMask)
{
    for (int32_t slot = 0; slot < kGlobalManagerSlotCount; ++slot)
    {
        if ((slotMask & (1u << slot)) == 0 || g_Table.expectedTypes[slot] == nullptr)
            continue;
        // A missing manager leaves the slot empty; one of another class is
        // refused as the no-graphics step refuses it, so that typed getters
        // never cast an object of the wrong class.
        Object* found = ResolveSlotObject(fileName, slot);
        GameManager* manager = AsExpectedManager(found, slot);
        if (found != nullptr && manager == nullptr)
        {
            g_Table.managers[slot] = nullptr;
            return SlotLoadFailure(slot);
        }
        g_Table.managers[slot] = manager;
    }

    PersistentManager* persistent = GetPersistentManager();
    Object* preload = persistent != nullptr
                          ? PPtr<Object>::Resolve(persistent->InstanceIdForPathAndLocalId(core::string(preloadFileName), 1))
                          : nullptr;
    if (preload == nullptr || !preload->Is<PreloadData>())
        return core::string("PreloadData is missing. It should always be there.");

    dynamic_array<int32_t> assets(kMemTempAlloc);
    static_cast<PreloadData*>(preload)->GetAssets(assets);
    // Loaded in file order; activated with the whole preload file.
    LoadProgress progress;
    persistent->LoadObjects(assets.data(), static_cast<int32_t>(assets.size()), progress, true);
    if (persistent->LoadFileAndActivate(core::string(preloadFileName)) != 0)
        return core::string("PlayerInitEngineGraphics: Loading game manager assets failed");
    return core::string();
}
