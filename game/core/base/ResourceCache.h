#pragma once
// The game's single entry for loading assets. An asset is named by its kind
// (the kind's name is the top folder), a folder, an optional sub-path and a
// name; in bundle mode it comes from a loaded bundle whose name is derived
// from its path, otherwise (or when that bundle is not loaded) from the
// built-in resources. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>

#include "Runtime/Containers/basic_string.h"
#include "game/core/base/AssetBundleTable.h"
#include "game/core/generic/List.h"
#include "game/core/generic/Singleton.h"
#include "scripting-api/Core/Resources.h"

namespace BrumeEngine
{
class AssetBundle;
class GameObject;
class RectTransform;
class Transform;
}

namespace game
{
class AssetLoader : public sys::Object
{
public:
    template <class T>
    sys::Array* LoadAll(sys::String* path)
    {
        return BrumeEngine::Resources::LoadAll<T>(path);
    }
    template <class T>
    T* Load(sys::String* path)
    {
        return BrumeEngine::Resources::Load<T>(path);
    }
};

// The top folders of the asset kinds; kind 0 holds prefabs, kind 5 the
// master-data text tables.
enum AssetKind : int32_t
{
    kAssetPrefabs = 0,
    kAssetTextures = 1,
    kAssetSprites = 2,
    kAssetModels = 3,
    kAssetSounds = 4,
    kAssetTables = 5,
    kAssetFonts = 6,
};

class BundleList;
class BundleDownloader;

class ResourceCache : public Singleton<ResourceCache>
{
public:
    ResourceCache();
    ~ResourceCache();

    // The kind's member name; an unnamed kind is its decimal value.
    static core::string KindName(int32_t kind);
    // The path's last '/' piece of the asset name (the whole name when that
    // piece is empty), and the bundle that holds the path's assets.
    static core::string ShortName(const char* assetName);
    static core::string BundleName(const char* path);

    template <class T>
    T* LoadAsset(int32_t kind, const char* folder, const char* subPath, const char* assetName)
    {
        return sys::Cast<T>(LoadObject(kind, folder, subPath, assetName, BrumeEngine::TypeOfClass<T>()));
    }
    template <class T>
    T* LoadAssetNoSubPath(int32_t kind, const char* folder, const char* assetName)
    {
        return LoadAsset<T>(kind, folder, "", assetName);
    }
    template <class T>
    T* LoadFromBundleOrResources(const char* path, const char* assetName)
    {
        return sys::Cast<T>(LoadFromBundleOrResources(path, assetName, BrumeEngine::TypeOfClass<T>()));
    }
    // The untyped forms; a found object of another type is left to the
    // caller's cast.
    BrumeEngine::Object* LoadObject(int32_t kind, const char* folder, const char* subPath, const char* assetName,
                                    sys::TypeObject* type);
    BrumeEngine::Object* LoadFromBundleOrResources(const char* path, const char* assetName, sys::TypeObject* type);

    // Loads a prefab of the shared folder and hands it on when it is found.
    static constexpr const char* kSharedPrefabFolder = "Common";
    void LoadAssetInto(const char* assetName, const std::function<void(BrumeEngine::Object*)>& callback);

    // The first bundle added under a name stays.
    bool AddBundle(const char* name, BrumeEngine::AssetBundle* bundle) { return m_Bundles.Add(name, bundle); }
    bool HasBundle(const char* name) const { return m_Bundles.Contains(name); }
    bool TryGetBundle(const char* name, BrumeEngine::AssetBundle*& bundle) const;
    const AssetBundleTable& get_Bundles() const { return m_Bundles; }

    // Created empty on first use; the list download replaces its entries.
    BundleList* get_BundleList();
    void set_BundleList(BundleList* list);

    static int32_t GetMode();
    static bool IsBundleMode();

    // The bundle downloader with its update flow, made at first use.
    BundleDownloader* get_Downloader();
    // Mode 0: the callback runs at once; mode 1: the downloader starts the
    // update (1 check, 3 download category `tag`, 4 load cached bundles);
    // other modes: nothing.
    void StartUpdate(int32_t type, std::function<void()> callback, int32_t tag);
    bool HasPendingDownloads() const;
    bool IsDownloading() const;
    void set_BytesCallback(std::function<void(int64_t, int64_t)> callback) { m_OnBytes = std::move(callback); }
    void set_ProgressCallback(std::function<void(float)> callback) { m_OnProgress = std::move(callback); }
    // The downloaded server information into the application environment.
    static void ParseServerInfo(const char* json);
    // The downloaded bundle list becomes the cache's list.
    void ParseBundleList(const char* json);

    AssetLoader* get_Loader() const { return m_Loader.Get(); }
    void set_Loader(AssetLoader* loader) { m_Loader = loader; }

    // A cache without a loader raises NullReferenceException.
    template <class T>
    sys::Array* LoadAllAssets(sys::String* path)
    {
        return m_Loader->template LoadAll<T>(path);
    }
    template <class T>
    T* LoadFromLoader(sys::String* path)
    {
        return m_Loader->template Load<T>(path);
    }

    // The master-data text tables: the text asset of the name (kind 5, no
    // folder), or, while a master-data folder is set (tools and tests),
    // "<folder>/<name>.txt" through the engine's file systems, where a name
    // that would leave the folder is refused. False when there is no such
    // table.
    void set_MasterDataFolder(const char* folder);
    const core::string& get_MasterDataFolder() const { return m_MasterDataFolder; }
    bool LoadTableBytes(const char* name, core::string& bytes);

    // The scene manager's scene events, subscribed when the cache is made
    // (or at its first load, when the scripting runtime was not up yet).
    // Loaded bundles stay across scenes; with the verbose flag each scene
    // loaded or unloaded is written at info level with the bundle count, so
    // that load misses can be told apart by scene.
    bool IsSubscribedToScenes() const { return m_SceneEvents; }
    void OnSceneLoaded(const char* sceneName, int32_t mode);
    void OnSceneUnloaded(const char* sceneName);

private:
    void SubscribeToScenes();

    bool m_SceneEvents = false;
    sys::Ref<AssetLoader> m_Loader;
    core::string m_MasterDataFolder;
    AssetBundleTable m_Bundles;
    sys::Ref<BundleList> m_BundleList;
    std::unique_ptr<BundleDownloader> m_Downloader;
    std::function<void()> m_OnUpdate;
    std::function<void(int64_t, int64_t)> m_OnBytes;
    std::function<void(float)> m_OnProgress;
};

class FrameStatsOverlay;

// Prefabs of the shared folder the game loads by fixed name, each returning
// the component it uses: null when the prefab is not found or lacks it.
struct PrefabLoaders
{
    static constexpr const char* kLoadingIndicatorName = "LoadingIndicator";
    static constexpr const char* kWaitIndicatorName = "WaitIndicator";
    static constexpr const char* kPopupLayerName = "PopupLayer";
    static constexpr const char* kBlockingOverlayName = "BlockingOverlay";
    static constexpr const char* kFrameStatsName = "FrameStatsOverlay";
    static BrumeEngine::Transform* LoadLoadingIndicator();
    // The screen-space roots of the wait indicator, the popup layer and the
    // popups' blocking overlay.
    static BrumeEngine::RectTransform* LoadWaitIndicator();
    static BrumeEngine::RectTransform* LoadPopupLayer();
    static BrumeEngine::RectTransform* LoadBlockingOverlay();
    static FrameStatsOverlay* LoadFrameStatsOverlay();

    // The three touch-feedback prefabs (tap, hold, release) of
    // "Effects/Touch" into a static array of three; a missing one is null.
    static constexpr const char* kEffectFolder = "Effects";
    static constexpr const char* kTouchSubPath = "Touch";
    static constexpr const char* kTouchEffectNames[3] = {"Tap", "Hold", "Release"};
    static void LoadTouchEffects();
    // Null outside 0-2.
    static BrumeEngine::GameObject* GetTouchEffect(int32_t index);
};
} // namespace game
