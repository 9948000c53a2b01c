#pragma once
// A loaded asset bundle: its table of contents (the paths it offers, the
// object each stands for, the objects to load with it as a range of the
// preload table), the bundles it depends on, the scenes of a bundle of
// scenes, and, while loaded, the archive its files are read from. Lookups
// by path follow m_PathFlags; loading an asset pulls in its preload range
// and, through the manager, what it needs from the bundles this one
// depends on.
#include <cstdint>
#include <utility>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/basic_string.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Containers/hash_map.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "serialize/SharedNameString.h"

class ArchiveStorageReader;

struct AssetInfo
{
    static const char* GetTypeString() { return "AssetInfo"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    int32_t preloadIndex = 0;
    int32_t preloadSize = 0;
    PPtr<Object> asset;
};

// What a load accepts: the assets whose class derives from a native class,
// or whose script wrapper class is (or derives from) a script class.
struct AssetTypeFilter
{
    const TypeRecord* nativeType = nullptr;
    ScriptingClassPtr scriptClass = nullptr;
};

class AssetBundle : public NamedObject
{
public:
    enum PathFlags : int32_t
    {
        kIndexByName = 1,         // file name without folders and extension
        kIndexByFileName = 2,     // file name with extension
        kLookUpInLowerCase = 4,
    };
    // One stored "pair" of the container: a path and its entry.
    struct ContainerEntry
    {
        static const char* GetTypeString() { return "pair"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer);
        core::string first;
        AssetInfo second;
    };
    typedef const ContainerEntry* Iterator;
    typedef std::pair<Iterator, Iterator> Range;

    explicit AssetBundle(MemLabelId label, ObjectCreationMode mode);
    ~AssetBundle() override;

    bool ExcludedFromReferenceWalk() const override { return true; }

    // The entries of a path: exact key, else (for a path without '/') by
    // file name without extension, then with extension.
    Range GetPathRange(const char* path) const;
    Range GetAll() const;
    // Null (and `exception` set) for a bundle of scenes; null when nothing fits.
    Object* LoadAsset(const char* path, const AssetTypeFilter& filter, ScriptingExceptionPtr* exception = nullptr);
    // An empty path takes the whole bundle.
    dynamic_array<Object*> LoadAssetWithSubAssets(const char* path, const AssetTypeFilter& filter,
                                                  ScriptingExceptionPtr* exception = nullptr);
    dynamic_array<core::string> GetAllScenePaths() const;
    // Appends the preload range of the asset's first entry; false when the
    // bundle does not hold the asset.
    bool CollectPreloadForAsset(int32_t instanceID, dynamic_array<int32_t>& ids) const;
    // Appends the range of one entry.
    void CollectPreloadRange(const AssetInfo& info, dynamic_array<int32_t>& ids) const;
    bool GetSceneHash(const core::string& scenePath, core::string& out) const;
    const TypeRecord* GetClassOfAsset(int32_t instanceID) const;
    // Destroys what the bundle loaded (when asked), unmounts and releases
    // its archive and hands its folder back; the bundle object is destroyed.
    void Unload(bool unloadAllLoadedObjects, bool forgetIdentifiers);

    // Clears ranges outside the preload table (logged), rebuilds the name,
    // file-name, identifier and class indexes. Run after every transfer.
    void BuildLookupIndexes();

    uint32_t m_RuntimeCompatibility = 1;
    AssetInfo m_MainAsset;
    dynamic_array<PPtr<Object>> m_PreloadTable;
    // Sorted by key bytes (shorter first on a common prefix); equal keys keep
    // their stored order.
    dynamic_array<ContainerEntry> m_Container;
    ArchiveStorageReader* m_ArchiveStorage = nullptr;
    core::string m_ArchivePath;
    bool m_ArchiveInCache = false;
    SharedNameString m_AssetBundleName;
    dynamic_array<SharedNameString> m_Dependencies;
    bool m_IsStreamedSceneAssetBundle = false;
    bool m_ExplicitDataLayout = false;
    int32_t m_PathFlags = kIndexByName | kIndexByFileName | kLookUpInLowerCase;
    core::hash_map<core::string, core::string> m_SceneHashes;

    DECLARE_OBJECT_SERIALIZE()
    BRUME_DECLARE_OBJECT_CLASS

private:
    dynamic_array<Object*> LoadAssetsFromRange(Range range, const AssetTypeFilter& filter, bool firstOnly);
    void ApplyPathFlagRule();

    dynamic_array<ContainerEntry> m_ContainerByName;
    dynamic_array<ContainerEntry> m_ContainerByFileName;
    core::hash_map<int32_t, const AssetInfo*> m_AssetInfoById;
    core::hash_map<int32_t, const TypeRecord*> m_ClassById;
};
