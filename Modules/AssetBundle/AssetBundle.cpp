#include "Modules/AssetBundle/AssetBundle.h"

#include <algorithm>
#include <cstring>

#include "Modules/AssetBundle/AssetBundleFileSystem.h"
#include "Modules/AssetBundle/AssetBundleLoadFromAsyncOperation.h"
#include "Modules/AssetBundle/AssetBundleManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/File/Archive/ArchiveStorageReader.h"
#include "Runtime/File/FileUtilities.h"
#include "Runtime/File/VirtualFileSystem.h"
#include "Runtime/GfxDevice/AsyncUploadManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/CachingManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "serialize/PersistentManager.h"
#include "serialize/TransferKinds.h"

BRUME_IMPLEMENT_MODULE_OBJECT_CLASS(AssetBundle, &NamedObject::s_TypeRecord, "AssetBundle", "", "AssetBundle", 142, false, nullptr, nullptr, nullptr)

namespace
{
constexpr uint32_t kHideFlagsOfBundles = 61;

// Byte-wise over the shorter length, then the shorter first.
bool KeyLess(const core::string& a, const core::string& b)
{
    const size_t common = std::min(a.size(), b.size());
    const int order = std::memcmp(a.c_str(), b.c_str(), common);
    return order < 0 || (order == 0 && a.size() < b.size());
}

struct EntryLess
{
    bool operator()(const AssetBundle::ContainerEntry& a, const AssetBundle::ContainerEntry& b) const
    {
        return KeyLess(a.first, b.first);
    }
    bool operator()(const AssetBundle::ContainerEntry& a, const core::string& key) const { return KeyLess(a.first, key); }
    bool operator()(const core::string& key, const AssetBundle::ContainerEntry& b) const { return KeyLess(key, b.first); }
};

AssetBundle::Range EqualRange(const dynamic_array<AssetBundle::ContainerEntry>& entries, const core::string& key)
{
    auto range = std::equal_range(entries.begin(), entries.end(), key, EntryLess());
    return AssetBundle::Range(range.first, range.second);
}

// A stored "map": a 32-bit count, then the pairs.
template<class Pair>
struct StoredMap
{
    static const char* GetTypeString() { return "map"; }
    dynamic_array<Pair> pairs{kMemTempAlloc};
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(pairs, 0);
    }
};

struct SceneHashPair
{
    static const char* GetTypeString() { return "pair"; }
    core::string first;
    core::string second;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(first);
        TRANSFER(second);
    }
};

// Version 1 stored the container as path -> object reference.
struct FirstVersionPair
{
    static const char* GetTypeString() { return "pair"; }
    core::string first;
    PPtr<Object> second;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(first);
        TRANSFER(second);
    }
};

core::string LowerAscii(core::string text)
{
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] >= 'A' && text[i] <= 'Z')
            text[i] = char(text[i] - 'A' + 'a');
    return text;
}

bool FilterMatchesClass(const AssetTypeFilter& filter, const TypeRecord* type)
{
    if (filter.scriptClass != nullptr)
    {
        ScriptingClassPtr wrapper = ScriptingManagerWrapperClassForType(type->runtimeTypeIndex);
        return wrapper != nullptr && (wrapper == filter.scriptClass || ScriptingClassIsSubclassOf(wrapper, filter.scriptClass));
    }
    return filter.nativeType == nullptr || type->IsDerivedFrom(filter.nativeType);
}

bool FilterMatchesObject(const AssetTypeFilter& filter, Object* object)
{
    if (filter.scriptClass != nullptr)
    {
        ScriptingObjectPtr wrapper = ScriptingWrapperForObject(object);
        if (wrapper == nullptr)
            return false;
        ScriptingClassPtr klass = ScriptingObjectGetClass(wrapper);
        return klass == filter.scriptClass || ScriptingClassIsSubclassOf(klass, filter.scriptClass);
    }
    return filter.nativeType == nullptr || object->IsDerivedFrom(filter.nativeType);
}

void ResolveAll(const dynamic_array<int32_t>& ids)
{
    for (int32_t id : ids)
        ResolveInstanceId(id, false);
}
} // namespace

template<class TransferFunction>
void AssetInfo::Transfer(TransferFunction& transfer)
{
    TRANSFER(preloadIndex);
    TRANSFER(preloadSize);
    TRANSFER(asset);
}

template<class TransferFunction>
void AssetBundle::ContainerEntry::Transfer(TransferFunction& transfer)
{
    TRANSFER(first);
    TRANSFER(second);
}

AssetBundle::AssetBundle(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_PreloadTable(label), m_Container(label), m_ArchivePath(kMemString),
      m_Dependencies(label), m_SceneHashes(label), m_ContainerByName(label), m_ContainerByFileName(label),
      m_AssetInfoById(label), m_ClassById(label)
{
    SetHideFlags(kHideFlagsOfBundles);
}

AssetBundle::~AssetBundle() = default;

void AssetBundle::ApplyPathFlagRule()
{
    if ((m_PathFlags & (kIndexByName | kIndexByFileName)) != 0 || !m_ExplicitDataLayout)
        m_PathFlags |= kLookUpInLowerCase;
}

template<class TransferFunction>
void AssetBundle::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.SetVersion(3);
    constexpr bool kTolerant = requires { transfer.DidReadLastField(); };
    if constexpr (TransferFunction::IsReading())
    {
        m_RuntimeCompatibility = 0;
        m_PathFlags = kIndexByName | kIndexByFileName | kLookUpInLowerCase;
    }
    if constexpr (kTolerant)
    {
        if (transfer.IsStoredVersion(1))
        {
            StoredMap<FirstVersionPair> stored;
            transfer.Transfer(stored, "m_Container");
            if (transfer.DidReadLastField())
            {
                m_Container.clear();
                for (const FirstVersionPair& pair : stored.pairs)
                {
                    ContainerEntry entry;
                    entry.first = pair.first;
                    entry.second.asset = pair.second;
                    m_Container.push_back(entry);
                }
                std::stable_sort(m_Container.begin(), m_Container.end(), EntryLess());
            }
            PPtr<Object> mainAsset;
            transfer.Transfer(mainAsset, "m_MainAsset");
            if (transfer.DidReadLastField())
            {
                m_MainAsset = AssetInfo();
                m_MainAsset.asset = mainAsset;
            }
            BuildLookupIndexes();
            return;
        }
    }

    TRANSFER(m_PreloadTable);
    {
        StoredMap<ContainerEntry> stored;
        stored.pairs.swap(m_Container);
        transfer.Transfer(stored, "m_Container");
        stored.pairs.swap(m_Container);
        // Written in key order; stored data is taken as it comes but looked
        // up by key, so it is put in key order (equal keys keep theirs).
        if constexpr (TransferFunction::IsReading())
            std::stable_sort(m_Container.begin(), m_Container.end(), EntryLess());
    }
    TRANSFER(m_MainAsset);
    bool readCompatibility = true;
    if constexpr (kTolerant)
        readCompatibility = !transfer.IsStoredVersion(2);
    if (readCompatibility)
        TRANSFER(m_RuntimeCompatibility);

    {
        core::string name(m_AssetBundleName.c_str(), kMemTempAlloc);
        transfer.Transfer(name, "m_AssetBundleName");
        bool present = true;
        if constexpr (kTolerant)
            present = transfer.DidReadLastField();
        if constexpr (TransferFunction::IsReading())
            if (present)
                m_AssetBundleName.Create(name.c_str(), GetMemoryLabel());
    }
    {
        dynamic_array<core::string> names(kMemTempAlloc);
        if constexpr (TransferFunction::IsWriting())
            for (const SharedNameString& name : m_Dependencies)
                names.emplace_back(name.c_str(), kMemTempAlloc);
        transfer.Transfer(names, "m_Dependencies");
        bool present = true;
        if constexpr (kTolerant)
            present = transfer.DidReadLastField();
        if constexpr (TransferFunction::IsReading())
        {
            if (present)
            {
                m_Dependencies.clear();
                m_Dependencies.resize(names.size());
                for (size_t i = 0; i < names.size(); ++i)
                    m_Dependencies[i].Create(names[i].c_str(), GetMemoryLabel());
            }
        }
    }
    TRANSFER(m_IsStreamedSceneAssetBundle);
    transfer.Align();
    int32_t explicitLayout = m_ExplicitDataLayout ? 1 : 0;
    transfer.Transfer(explicitLayout, "m_ExplicitDataLayout");
    if constexpr (TransferFunction::IsReading())
        m_ExplicitDataLayout = explicitLayout != 0;
    TRANSFER(m_PathFlags);
    ApplyPathFlagRule();

    {
        StoredMap<SceneHashPair> stored;
        if constexpr (TransferFunction::IsWriting())
            for (const auto& pair : m_SceneHashes)
                stored.pairs.push_back(SceneHashPair{core::string(pair.first, kMemTempAlloc), core::string(pair.second, kMemTempAlloc)});
        transfer.Transfer(stored, "m_SceneHashes");
        bool present = true;
        if constexpr (kTolerant)
            present = transfer.DidReadLastField();
        if constexpr (TransferFunction::IsReading())
        {
            if (present)
            {
                m_SceneHashes.clear();
                for (const SceneHashPair& pair : stored.pairs)
                    m_SceneHashes.insert(core::string(pair.first, kMemSceneManager), core::string(pair.second, kMemSceneManager));
            }
        }
    }
    BuildLookupIndexes();
}

IMPLEMENT_OBJECT_SERIALIZE(AssetBundle)

void AssetBundle::BuildLookupIndexes()
{
    // Ranges come from the file: every one must lie inside the preload table
    // before anything (here or on the loading thread) reads through it.
    const int64_t tableSize = int64_t(m_PreloadTable.size());
    auto checkRange = [&](AssetInfo& info, const char* path) {
        const int64_t first = info.preloadIndex;
        const int64_t count = info.preloadSize;
        if (first >= 0 && count >= 0 && first + count <= tableSize)
            return;
        LOG_ERROR_OBJ(GetInstanceID(),
                      "AssetBundle '%s': the preload range %d+%d of '%s' lies outside its preload table of %lld objects; it "
                      "is ignored.",
                      GetName(), info.preloadIndex, info.preloadSize, path, (long long)tableSize);
        info.preloadIndex = 0;
        info.preloadSize = 0;
    };
    for (ContainerEntry& entry : m_Container)
        checkRange(entry.second, entry.first.c_str());
    checkRange(m_MainAsset, "<main asset>");

    m_ContainerByName.clear();
    m_ContainerByFileName.clear();
    m_AssetInfoById.clear();
    m_ClassById.clear();
    dynamic_array<int32_t> ids(kMemTempAlloc);
    for (const ContainerEntry& entry : m_Container)
    {
        const int32_t id = entry.second.asset.GetInstanceID();
        ids.push_back(id);
        if (m_PathFlags & (kIndexByName | kIndexByFileName))
        {
            const core::string fileName = GetLastPathNameComponent(entry.first.c_str());
            if (m_PathFlags & kIndexByName)
                m_ContainerByName.push_back(ContainerEntry{DeletePathNameExtension(fileName.c_str()), entry.second});
            if (m_PathFlags & kIndexByFileName)
                m_ContainerByFileName.push_back(ContainerEntry{fileName, entry.second});
        }
        m_AssetInfoById.insert(id, &entry.second);
    }
    std::stable_sort(m_ContainerByName.begin(), m_ContainerByName.end(), EntryLess());
    std::stable_sort(m_ContainerByFileName.begin(), m_ContainerByFileName.end(), EntryLess());

    PersistentManager* persistent = GetPersistentManager();
    if (persistent == nullptr || ids.empty())
        return;
    dynamic_array<const TypeRecord*> classes(kMemTempAlloc);
    persistent->ClassesOfPersistentObjects(ids.data(), ids.size(), classes);
    for (size_t i = 0; i < ids.size() && i < classes.size(); ++i)
        if (classes[i] != nullptr)
            m_ClassById.insert(ids[i], classes[i]);
}

AssetBundle::Range AssetBundle::GetAll() const
{
    return Range(m_Container.begin(), m_Container.end());
}

AssetBundle::Range AssetBundle::GetPathRange(const char* path) const
{
    core::string key(path != nullptr ? path : "", kMemTempAlloc);
    for (size_t i = 0; i < key.size(); ++i)
        if (key[i] == '\\')
            key[i] = '/';
    if (m_PathFlags & kLookUpInLowerCase)
        key = LowerAscii(key);
    Range range = EqualRange(m_Container, key);
    if (range.first != range.second || key.find('/') != core::string::npos)
        return range;
    range = EqualRange(m_ContainerByName, key);
    if (range.first != range.second)
        return range;
    return EqualRange(m_ContainerByFileName, key);
}

void AssetBundle::CollectPreloadRange(const AssetInfo& info, dynamic_array<int32_t>& ids) const
{
    const int64_t end = int64_t(info.preloadIndex) + info.preloadSize;
    if (info.preloadIndex < 0 || info.preloadSize < 0 || end > int64_t(m_PreloadTable.size()))
        return;
    for (int64_t i = info.preloadIndex; i < end; ++i)
        ids.push_back(m_PreloadTable[size_t(i)].GetInstanceID());
}

bool AssetBundle::CollectPreloadForAsset(int32_t instanceID, dynamic_array<int32_t>& ids) const
{
    auto found = m_AssetInfoById.find(instanceID);
    if (found == m_AssetInfoById.end())
        return false;
    CollectPreloadRange(*found->second, ids);
    return true;
}

bool AssetBundle::GetSceneHash(const core::string& scenePath, core::string& out) const
{
    auto found = m_SceneHashes.find(scenePath);
    if (found == m_SceneHashes.end())
        return false;
    out = found->second;
    return true;
}

const TypeRecord* AssetBundle::GetClassOfAsset(int32_t instanceID) const
{
    auto found = m_ClassById.find(instanceID);
    return found != m_ClassById.end() ? found->second : nullptr;
}

dynamic_array<core::string> AssetBundle::GetAllScenePaths() const
{
    dynamic_array<core::string> paths(kMemTempAlloc);
    if (m_IsStreamedSceneAssetBundle)
        for (const ContainerEntry& entry : m_Container)
            paths.push_back(entry.first);
    return paths;
}

dynamic_array<Object*> AssetBundle::LoadAssetsFromRange(Range range, const AssetTypeFilter& filter, bool firstOnly)
{
    dynamic_array<int32_t> found(kMemTempAlloc);
    dynamic_array<int32_t> dependencies(kMemTempAlloc);
    ObjectRegistry* registry = ObjectRegistry::Get();
    for (Iterator entry = range.first; entry != range.second; ++entry)
    {
        const int32_t id = entry->second.asset.GetInstanceID();
        const TypeRecord* type = GetClassOfAsset(id);
        if (type == nullptr || type->factory == nullptr)
            continue;
        const bool matches = FilterMatchesClass(filter, type);
        if (matches || type->classID == kMonoBehaviourClassId)
        {
            found.push_back(id);
            if (registry->Find(id) == nullptr)
                CollectPreloadRange(entry->second, dependencies);
        }
        if (firstOnly && matches)
            break;
    }

    AssetBundleManager& manager = GetAssetBundleManager();
    if (!m_ExplicitDataLayout)
    {
        std::sort(dependencies.begin(), dependencies.end());
        dependencies.erase(std::unique(dependencies.begin(), dependencies.end()), dependencies.end());
        dynamic_array<int32_t> scripts(dependencies, kMemTempAlloc);
        manager.LoadDependencies(this, m_Dependencies, scripts, true);
        ResolveAll(scripts);
        ResolveAll(found);
    }
    dynamic_array<int32_t> everything(dependencies, kMemTempAlloc);
    manager.LoadDependencies(this, m_Dependencies, everything, false);
    ResolveAll(everything);

    dynamic_array<Object*> result(kMemTempAlloc);
    for (int32_t id : found)
    {
        Object* object = ResolveInstanceId(id, false);
        if (object != nullptr && FilterMatchesObject(filter, object))
            result.push_back(object);
    }
    return result;
}

Object* AssetBundle::LoadAsset(const char* path, const AssetTypeFilter& filter, ScriptingExceptionPtr* exception)
{
    if (m_IsStreamedSceneAssetBundle)
    {
        if (exception != nullptr)
            *exception = ScriptingCreateInvalidOperationException("This method cannot be used on a streamed scene AssetBundle.");
        return nullptr;
    }
    dynamic_array<Object*> objects = LoadAssetsFromRange(GetPathRange(path), filter, true);
    return objects.empty() ? nullptr : objects[0];
}

dynamic_array<Object*> AssetBundle::LoadAssetWithSubAssets(const char* path, const AssetTypeFilter& filter,
                                                           ScriptingExceptionPtr* exception)
{
    if (m_IsStreamedSceneAssetBundle)
    {
        if (exception != nullptr)
            *exception = ScriptingCreateInvalidOperationException("This method cannot be used on a streamed scene AssetBundle.");
        return dynamic_array<Object*>(kMemTempAlloc);
    }
    const Range range = path == nullptr || path[0] == 0 ? GetAll() : GetPathRange(path);
    return LoadAssetsFromRange(range, filter, false);
}

void AssetBundle::Unload(bool unloadAllLoadedObjects, bool forgetIdentifiers)
{
    GetAssetBundleManager().UnregisterAssetBundle(this);
    if (m_ArchiveStorage == nullptr)
    {
        LOG_ERROR_OBJ(GetInstanceID(), "Resource file has already been unloaded.");
        return;
    }
    ArchiveStorageReader* storage = m_ArchiveStorage;
    m_ArchiveStorage = nullptr;
    const core::string archivePath(m_ArchivePath, kMemTempAlloc);
    const bool inCache = m_ArchiveInCache;
    const dynamic_array<ArchiveNode>& nodes = storage->GetNodes();
    const core::string mountPath =
        AssetBundleLoadFromAsyncOperation::GetArchiveMountPath(nodes.empty() ? "" : nodes[0].path.c_str());
    PersistentManager* persistent = GetPersistentManager();

    dynamic_array<core::string> serializedFiles(kMemTempAlloc);
    for (const ArchiveNode& node : nodes)
    {
        const core::string path = PathAppendComponent(mountPath.c_str(), node.path.c_str());
        if ((node.flags & NodeFlag_SerializedFile) != 0 && persistent != nullptr)
        {
            serializedFiles.push_back(path);
            if (unloadAllLoadedObjects)
            {
                dynamic_array<int32_t> ids(kMemTempAlloc);
                persistent->LoadedObjectsOfFile(path, ids);
                ObjectRegistry* registry = ObjectRegistry::Get();
                // Components added at run time to the file's game objects go
                // with them.
                for (int32_t id : ids)
                {
                    Object* object = registry->Find(id);
                    if (object == nullptr || !object->Is<GameObject>())
                        continue;
                    GameObject* go = static_cast<GameObject*>(object);
                    for (size_t i = go->GetComponentCount(); i-- > 0;)
                    {
                        Brume::Component* component = go->GetComponentAtIndex(i);
                        if (component->IsPersistent())
                            continue;
                        go->RemoveComponentAtIndex(i);
                        DestroyObjectById(component->GetInstanceID(), false);
                    }
                }
                for (int32_t id : ids)
                    if (id != GetInstanceID())
                        DestroyObjectById(id, false);
            }
            if (forgetIdentifiers)
                persistent->ForgetFileObjects(path);
        }
        AsyncUploadManager::CloseFile(path.c_str());
    }

    DestroyObjectById(GetInstanceID(), forgetIdentifiers);
    // `this` is gone: only the copies are used from here on.
    if (persistent != nullptr)
        for (const core::string& path : serializedFiles)
            persistent->CloseFileByPath(path, true);
    AssetBundleFileSystem::Get().RemoveArchive(storage);
    storage->Release();
    if (!archivePath.empty())
    {
        if (inCache)
            GetCachingManager().UnmarkVersionInUse(archivePath);
        else
        {
            DeleteFileOrDirectory(archivePath.c_str(), true);
            GetVirtualFileSystem()->ReleaseMemoryFileSystem();
        }
    }
}
