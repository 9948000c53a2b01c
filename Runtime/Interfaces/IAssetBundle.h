#pragma once
// The asset-bundle module's interface (ModuleInterfaces::GetAssetBundle; null
// until the module has started): how the scene manager, scene loads, the
// unused-asset collection and the destroy rules reach loaded bundles.

#include <cstdint>

#include "Runtime/Containers/ContainersFwd.h"
#include "serialize/SharedNameString.h"

class Object;
struct TypeRecord;

class IAssetBundle
{
public:
    IAssetBundle() = default;
    IAssetBundle(const IAssetBundle&) = delete;
    IAssetBundle& operator=(const IAssetBundle&) = delete;
    virtual ~IAssetBundle() = default;

    // "archive:/": the root the files of loaded bundles appear under.
    virtual const char* GetArchivePrefix() = 0;
    // A scene of a loaded bundle of scenes, by name or path: its path in the
    // bundle, the path of its scene file and of its shared-assets file.
    virtual bool ResolveStreamedScene(const core::string& nameOrPath, core::string& scenePath, core::string& sceneFilePath,
                                      core::string& sharedAssetsPath) = 0;
    // Replaces `ids` by what must be loaded with them from the named bundles
    // (and the bundles those depend on), scripts first, then in file order;
    // with scriptsOnly only the scripts. Callable from the loading thread.
    virtual void LoadDependencies(const dynamic_array<SharedNameString>& bundleNames, dynamic_array<int32_t>& ids,
                                  bool scriptsOnly) = 0;
    // Appends the objects that pending asset loads hold.
    virtual void CollectPendingRequestObjects(dynamic_array<int32_t>& ids) = 0;
    virtual bool IsAssetBundleClass(const TypeRecord* type) = 0;
    // Appends the preload ranges of the bundle's entries for a path; false
    // when `bundle` is no bundle or nothing matches.
    virtual bool CollectPreloadForPath(Object* bundle, const char* path, dynamic_array<int32_t>& ids) = 0;
};
