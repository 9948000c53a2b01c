#include "Modules/AssetBundle/AssetBundleManager.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <set>

#include "Modules/AssetBundle/AssetBundle.h"
#include "Modules/AssetBundle/AssetBundleBindings.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/File/Archive/ArchiveStorageReader.h"
#include "Runtime/Interfaces/IAssetBundle.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/GlobalCallbackLists.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/RuntimeInitCallbacks.h"
#include "Runtime/Utilities/StringUtility.h"
#include "serialize/PersistentManager.h"

namespace
{
constexpr const char* kArchivePrefix = "archive:/";

std::atomic<AssetBundleManager*> g_Manager{nullptr};
Mutex g_ManagerCreation;

void CreateManager(void*)
{
    GetAssetBundleManager();
}

void DestroyManager(void*)
{
    AssetBundleManager* manager = g_Manager.exchange(nullptr, std::memory_order_acq_rel);
    if (manager != nullptr)
        BRUME_DELETE(manager, kMemManager);
}

RuntimeInitCallbacks::StaticRegistration s_ManagerLifetime(CreateManager, DestroyManager, 0);

// The scene name of a path: its last component without extension.
core::string SceneNameOfPath(const core::string& path)
{
    return DeletePathNameExtension(GetLastPathNameComponent(path.c_str()).c_str());
}

bool NameLess(const std::pair<SharedNameString, AssetBundle*>& entry, const char* name)
{
    return std::strcmp(entry.first.c_str(), name) < 0;
}

class AssetBundleInterfaceImpl : public IAssetBundle
{
public:
    const char* GetArchivePrefix() override { return kArchivePrefix; }
    bool ResolveStreamedScene(const core::string& nameOrPath, core::string& scenePath, core::string& sceneFilePath,
                              core::string& sharedAssetsPath) override
    {
        return GetAssetBundleManager().ResolveStreamedScene(nameOrPath, scenePath, sceneFilePath, sharedAssetsPath);
    }
    void LoadDependencies(const dynamic_array<SharedNameString>& bundleNames, dynamic_array<int32_t>& ids,
                          bool scriptsOnly) override
    {
        GetAssetBundleManager().LoadDependencies(nullptr, bundleNames, ids, scriptsOnly);
    }
    void CollectPendingRequestObjects(dynamic_array<int32_t>& ids) override
    {
        GetAssetBundleManager().CollectPendingRequestObjects(ids);
    }
    bool IsAssetBundleClass(const TypeRecord* type) override { return type == TypeOf<AssetBundle>(); }
    bool CollectPreloadForPath(Object* object, const char* path, dynamic_array<int32_t>& ids) override
    {
        if (object == nullptr || !object->Is<AssetBundle>())
            return false;
        AssetBundle* bundle = static_cast<AssetBundle*>(object);
        const AssetBundle::Range range = bundle->GetPathRange(path);
        for (AssetBundle::Iterator entry = range.first; entry != range.second; ++entry)
            bundle->CollectPreloadRange(entry->second, ids);
        return range.first != range.second;
    }
};

AssetBundleInterfaceImpl g_Interface;

void ModuleHook(void*)
{
}

const char kModuleDescriptor[] = "AssetBundle";

void RegisterModule(GlobalCallbackLists& lists)
{
    lists.moduleRecords.push_back(kModuleDescriptor);
    lists.moduleRegistered.Register(&ModuleHook);
    lists.moduleInitialize.Register(&InstallAssetBundleInterface);
    lists.moduleCleanup.Register(&RemoveAssetBundleInterface);
}

ModuleRegistration s_ModuleRegistration(&RegisterModule);
} // namespace

IAssetBundle& GetAssetBundleInterfaceImpl()
{
    return g_Interface;
}

void InstallAssetBundleInterface(void*)
{
    ModuleInterfaces::SetAssetBundle(&g_Interface);
    RegisterAssetBundleBindings();
}

void RemoveAssetBundleInterface(void*)
{
    ModuleInterfaces::SetAssetBundle(nullptr);
}

AssetBundleManager& GetAssetBundleManager()
{
    AssetBundleManager* manager = g_Manager.load(std::memory_order_acquire);
    if (manager != nullptr)
        return *manager;
    Mutex::AutoLock lock(g_ManagerCreation);
    manager = g_Manager.load(std::memory_order_acquire);
    if (manager == nullptr)
    {
        manager = BRUME_NEW(AssetBundleManager, kMemManager)();
        g_Manager.store(manager, std::memory_order_release);
    }
    return *manager;
}

AssetBundleManager::AssetBundleManager()
    : m_BundlesByName(kMemManager), m_SceneBundlesByPath(kMemManager), m_SceneBundlesByName(kMemManager)
{
}

AssetBundleManager::~AssetBundleManager() = default;

AssetBundle* AssetBundleManager::FindByNameLocked(const char* name) const
{
    auto at = std::lower_bound(m_BundlesByName.begin(), m_BundlesByName.end(), name, NameLess);
    return at != m_BundlesByName.end() && std::strcmp(at->first.c_str(), name) == 0 ? at->second : nullptr;
}

AssetBundle* AssetBundleManager::FindBundleByName(const char* name)
{
    m_Lock.ReadLock();
    AssetBundle* bundle = FindByNameLocked(name);
    m_Lock.ReadUnlock();
    return bundle;
}

void AssetBundleManager::RegisterAssetBundle(AssetBundle* bundle)
{
    const dynamic_array<core::string> scenePaths = bundle->GetAllScenePaths();
    m_Lock.WriteLock();
    if (!bundle->m_IsStreamedSceneAssetBundle)
    {
        const char* name = bundle->m_AssetBundleName.c_str();
        auto at = std::lower_bound(m_BundlesByName.begin(), m_BundlesByName.end(), name, NameLess);
        if (at == m_BundlesByName.end() || std::strcmp(at->first.c_str(), name) != 0)
            at = m_BundlesByName.insert(at, std::make_pair(bundle->m_AssetBundleName, bundle));
        at->second = bundle;
    }
    for (const core::string& path : scenePaths)
    {
        auto inserted = m_SceneBundlesByPath.insert(core::string(path, kMemManager), bundle);
        if (inserted.second)
        {
            m_SceneBundlesByName.insert(core::string(SceneNameOfPath(path), kMemManager), bundle);
            continue;
        }
        LOG_WARNING_OBJ(bundle->GetInstanceID(), "Scene '%s' from AssetBundle '%s' is already registered with another AssetBundle '%s'.",
                        path.c_str(), bundle->GetName(), inserted.first->second->GetName());
    }
    m_Lock.WriteUnlock();
}

void AssetBundleManager::UnregisterAssetBundle(AssetBundle* bundle)
{
    if (bundle == nullptr)
        return;
    const dynamic_array<core::string> scenePaths = bundle->GetAllScenePaths();
    m_Lock.WriteLock();
    if (!bundle->m_IsStreamedSceneAssetBundle)
    {
        const char* name = bundle->m_AssetBundleName.c_str();
        auto at = std::lower_bound(m_BundlesByName.begin(), m_BundlesByName.end(), name, NameLess);
        if (at != m_BundlesByName.end() && std::strcmp(at->first.c_str(), name) == 0)
            m_BundlesByName.erase(at);
    }
    for (const core::string& path : scenePaths)
    {
        auto byPath = m_SceneBundlesByPath.find(path);
        if (byPath != m_SceneBundlesByPath.end() && byPath->second == bundle)
            m_SceneBundlesByPath.erase(byPath);
        auto byName = m_SceneBundlesByName.find(SceneNameOfPath(path));
        if (byName != m_SceneBundlesByName.end() && byName->second == bundle)
            m_SceneBundlesByName.erase(byName);
    }
    m_Lock.WriteUnlock();
}

AssetBundle* AssetBundleManager::FindBundleContaining(int32_t instanceID, const AssetBundle* start,
                                                      const dynamic_array<SharedNameString>& names,
                                                      dynamic_array<int32_t>& ids, bool locked)
{
    if (!locked)
        m_Lock.ReadLock();
    AssetBundle* found = nullptr;
    if (start != nullptr && start->CollectPreloadForAsset(instanceID, ids))
        found = const_cast<AssetBundle*>(start);
    for (size_t i = 0; found == nullptr && i < names.size(); ++i)
    {
        AssetBundle* bundle = FindByNameLocked(names[i].c_str());
        if (bundle != nullptr && bundle->CollectPreloadForAsset(instanceID, ids))
            found = bundle;
    }
    if (!locked)
        m_Lock.ReadUnlock();
    return found;
}

void AssetBundleManager::CollectDependencies(const AssetBundle* start, const dynamic_array<SharedNameString>& names,
                                             dynamic_array<int32_t>& ids)
{
    struct Pending
    {
        int32_t instanceID;
        const AssetBundle* bundle;
        const dynamic_array<SharedNameString>* names;
    };
    std::set<int32_t> visited;
    dynamic_array<Pending> stack(kMemSceneLoad);
    dynamic_array<int32_t> scratch(kMemTempAlloc);
    ObjectRegistry* registry = ObjectRegistry::Get();
    auto push = [&](const dynamic_array<int32_t>& list, const AssetBundle* bundle, const dynamic_array<SharedNameString>* bundleNames) {
        for (int32_t id : list)
        {
            if (!visited.insert(id).second)
                continue;
            if (registry->Find(id) == nullptr)
                stack.push_back(Pending{id, bundle, bundleNames});
        }
    };

    // The bundles found and their dependency lists stay valid for the whole
    // walk: an unload unregisters its bundle (under the write lock) before
    // the bundle goes away.
    m_Lock.ReadLock();
    push(ids, start, &names);
    while (!stack.empty())
    {
        const Pending top = stack.back();
        stack.pop_back();
        AssetBundle* found = FindBundleContaining(top.instanceID, top.bundle, *top.names, scratch, true);
        if (found != nullptr)
            push(scratch, found, &found->m_Dependencies);
        scratch.clear();
    }
    m_Lock.ReadUnlock();

    ids.clear();
    for (int32_t id : visited)
        ids.push_back(id);
}

void AssetBundleManager::LoadDependencies(const AssetBundle* start, const dynamic_array<SharedNameString>& names,
                                          dynamic_array<int32_t>& ids, bool scriptsOnly)
{
    if (ids.empty() || (start != nullptr && start->m_ExplicitDataLayout))
        return;
    CollectDependencies(start, names, ids);
    OrderForLoading(ids, scriptsOnly);
}

void AssetBundleManager::OrderForLoading(dynamic_array<int32_t>& ids, bool scriptsOnly)
{
    if (ids.empty())
        return;
    PersistentManager* persistent = GetPersistentManager();
    if (persistent == nullptr)
        return;
    dynamic_array<const TypeRecord*> classes(kMemTempAlloc);
    dynamic_array<FileObjectId> positions(kMemTempAlloc);
    persistent->ClassesAndFileObjectsOf(ids.data(), ids.size(), classes, positions);
    struct Record
    {
        int32_t instanceID;
        int32_t fileIndex;
        int64_t localIdentifier;
        int32_t key;
    };
    dynamic_array<Record> records(kMemTempAlloc);
    for (size_t i = 0; i < ids.size(); ++i)
    {
        const bool script = classes[i] != nullptr && classes[i]->classID == MonoScript::s_TypeRecord.classID;
        if (scriptsOnly && !script)
            continue;
        // An object without a known file position loads after every file's.
        const int32_t fileIndex = positions[i].serializedFileIndex < 0 ? INT32_MAX : positions[i].serializedFileIndex;
        records.push_back(Record{ids[i], fileIndex, positions[i].localIdentifier, script ? -1 : 0});
    }
    std::stable_sort(records.begin(), records.end(), [](const Record& a, const Record& b) {
        if (a.key != b.key)
            return a.key < b.key;
        if (a.fileIndex != b.fileIndex)
            return a.fileIndex < b.fileIndex;
        return a.localIdentifier < b.localIdentifier;
    });
    ids.clear();
    for (const Record& record : records)
        ids.push_back(record.instanceID);
}

void AssetBundleManager::FindSceneBundleLocked(const core::string& nameOrPath, AssetBundle*& bundle, core::string& scenePath)
{
    if (nameOrPath.find('/') == core::string::npos)
    {
        auto found = m_SceneBundlesByName.find(nameOrPath);
        if (found == m_SceneBundlesByName.end())
            return;
        bundle = found->second;
        const AssetBundle::Range all = bundle->GetAll();
        for (AssetBundle::Iterator entry = all.first; entry != all.second; ++entry)
        {
            const core::string name = SceneNameOfPath(entry->first);
            if (name.size() == nameOrPath.size() && StringCompareIgnoreCase(name.c_str(), nameOrPath.c_str()) == 0)
            {
                scenePath = entry->first;
                break;
            }
        }
        return;
    }
    core::string key(kMemTempAlloc);
    if (StringStartsWithIgnoreCase(nameOrPath.c_str(), "Assets/") &&
        StringEndsWithIgnoreCase(nameOrPath.c_str(), nameOrPath.size(), ".brume", 6))
        key = nameOrPath;
    else
        key = BuildSettings::MakeFullScenePath(nameOrPath.c_str());
    auto found = m_SceneBundlesByPath.find(key);
    if (found == m_SceneBundlesByPath.end())
        return;
    scenePath = key;
    bundle = found->second;
}

void AssetBundleManager::FindSceneBundle(const core::string& nameOrPath, AssetBundle*& bundle, core::string& scenePath)
{
    m_Lock.ReadLock();
    FindSceneBundleLocked(nameOrPath, bundle, scenePath);
    m_Lock.ReadUnlock();
}

bool AssetBundleManager::ResolveStreamedScene(const core::string& nameOrPath, core::string& scenePath,
                                              core::string& sceneFilePath, core::string& sharedAssetsPath)
{
    m_Lock.ReadLock();
    AssetBundle* bundle = nullptr;
    FindSceneBundleLocked(nameOrPath, bundle, scenePath);
    ArchiveStorageReader* storage = bundle != nullptr ? bundle->m_ArchiveStorage : nullptr;
    if (storage == nullptr || !storage->IsDirectoryComplete() || storage->GetNodes().empty())
    {
        m_Lock.ReadUnlock();
        return false;
    }
    const core::string mount = PathAppendComponent(kArchivePrefix, storage->GetMountPoint().c_str());
    core::string fileName(kMemTempAlloc);
    if (!bundle->GetSceneHash(scenePath, fileName))
    {
        fileName = "BuildPlayer-";
        fileName.append(DeletePathNameExtension(GetLastPathNameComponent(nameOrPath.c_str()).c_str()));
    }
    m_Lock.ReadUnlock();
    sceneFilePath = PathAppendComponent(mount.c_str(), fileName.c_str());
    sharedAssetsPath = AppendPathNameExtension(sceneFilePath.c_str(), "sharedAssets");
    return true;
}

void AssetBundleManager::CollectPendingRequestObjects(dynamic_array<int32_t>&)
{
    // No asset-load requests are kept yet: nothing they hold needs keeping.
}
