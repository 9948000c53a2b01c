#pragma once
// Every loaded bundle: bundles of assets by their build name (so objects
// referenced across bundles are found in the bundles a bundle depends on)
// and bundles of scenes by scene path and scene name. Computes what must be
// loaded together with a set of objects (the preload ranges of the bundles
// holding them, followed across dependency bundles) and in which order.
// One reader/writer lock guards the registry; the loading thread reads it.
#include <cstdint>
#include <utility>

#include "Runtime/Containers/basic_string.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Containers/hash_map.h"
#include "Runtime/GfxDevice/metal/ReadWriteLock.h"
#include "serialize/SharedNameString.h"

class AssetBundle;
class IAssetBundle;

class AssetBundleManager
{
public:
    AssetBundleManager();
    ~AssetBundleManager();
    AssetBundleManager(const AssetBundleManager&) = delete;
    AssetBundleManager& operator=(const AssetBundleManager&) = delete;

    void RegisterAssetBundle(AssetBundle* bundle);
    void UnregisterAssetBundle(AssetBundle* bundle);

    // The bundle (start first, then the named ones) whose entries hold the
    // object; its preload range is appended to `ids`. The caller holds the
    // read lock when `locked`.
    AssetBundle* FindBundleContaining(int32_t instanceID, const AssetBundle* start,
                                      const dynamic_array<SharedNameString>& names, dynamic_array<int32_t>& ids,
                                      bool locked = false);
    // Replaces `ids` by their closure over preload ranges, ascending.
    void CollectDependencies(const AssetBundle* start, const dynamic_array<SharedNameString>& names, dynamic_array<int32_t>& ids);
    // The closure in loading order (scripts first, then by file and local
    // identifier); with scriptsOnly only the scripts.
    void LoadDependencies(const AssetBundle* start, const dynamic_array<SharedNameString>& names, dynamic_array<int32_t>& ids,
                          bool scriptsOnly);
    static void OrderForLoading(dynamic_array<int32_t>& ids, bool scriptsOnly);

    bool ResolveStreamedScene(const core::string& nameOrPath, core::string& scenePath, core::string& sceneFilePath,
                              core::string& sharedAssetsPath);
    // Sets neither output when no bundle of scenes has the scene.
    void FindSceneBundle(const core::string& nameOrPath, AssetBundle*& bundle, core::string& scenePath);
    void CollectPendingRequestObjects(dynamic_array<int32_t>& ids);

    AssetBundle* FindBundleByName(const char* name);

private:
    // Call with m_Lock held.
    AssetBundle* FindByNameLocked(const char* name) const;
    void FindSceneBundleLocked(const core::string& nameOrPath, AssetBundle*& bundle, core::string& scenePath);

    dynamic_array<std::pair<SharedNameString, AssetBundle*>> m_BundlesByName;
    core::hash_map<core::string, AssetBundle*> m_SceneBundlesByPath;
    core::hash_map<core::string, AssetBundle*> m_SceneBundlesByName;
    ReadWriteLock m_Lock;
};

// Made by the engine's start-up callbacks (and on first use), freed at clean-up.
AssetBundleManager& GetAssetBundleManager();

// The module's interface object, installed into ModuleInterfaces at module
// start-up and removed at module clean-up.
IAssetBundle& GetAssetBundleInterfaceImpl();
void InstallAssetBundleInterface(void* = nullptr);
void RemoveAssetBundleInterface(void* = nullptr);
