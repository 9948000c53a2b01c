#include "game/core/base/ResourceCache.h"

#include "game/core/base/AppEnvironment.h"
#include "game/core/base/BundleDownloader.h"

#include <cstdio>
#include <cstring>

#include "Runtime/File/FileUtilities.h"
#include "game/core/base/BundleList.h"
#include "game/core/base/DownloadConfig.h"
#include "game/core/base/FrameStatsOverlay.h"
#include "game/core/base/GameLog.h"
#include "scripting-api/AssetBundle/AssetBundle.h"
#include "platform/scripting-runtime/Delegate.h"
#include "platform/scripting-runtime/ScriptBuilder.h"
#include "platform/scripting-runtime/ScriptRuntime.h"
#include "scripting-api/Core/GameObject.h"
#include "scripting-api/Core/RectTransform.h"
#include "scripting-api/Core/SceneManager.h"
#include "scripting-api/Core/StringFormatter.h"
#include "scripting-api/Core/TextAsset.h"
#include "scripting-api/Core/Transform.h"

namespace game
{
void ResourceCache::set_MasterDataFolder(const char* folder)
{
    m_MasterDataFolder = folder != nullptr ? folder : "";
}

bool ResourceCache::LoadTableBytes(const char* name, core::string& bytes)
{
    bytes.clear();
    if (name == nullptr || name[0] == '\0')
        return false;
    if (m_MasterDataFolder.empty())
    {
        // The running game: the text asset of that name, built in or from
        // the tables' bundle.
        BrumeEngine::TextAsset* asset = LoadAssetNoSubPath<BrumeEngine::TextAsset>(kAssetTables, "", name);
        if (!BrumeEngine::Object::IsAlive(asset))
            return false;
        sys::Array* data = asset->get_bytes();
        bytes.assign(static_cast<const char*>(data->Data()), data->Length());
        return true;
    }
    // A table name stays inside the master-data folder.
    if (name[0] == '/' || name[0] == '\\' || std::strstr(name, "..") != nullptr)
        return false;
    core::string path = m_MasterDataFolder;
    path += "/";
    path += name;
    path += ".txt";
    return IsFileCreated(path.c_str()) && ReadAllBytes(path.c_str(), bytes);
}
} // namespace game

namespace game
{
namespace
{
const char* const kKindNames[] = {"Prefabs", "Textures", "Sprites", "Models", "Sounds", "Tables", "Fonts"};

// Bundles are built one per folder: the folder separators become this.
constexpr char kBundleSeparator = '_';

void Join(core::string& path, const char* piece)
{
    path += '/';
    path += piece;
}

bool IsEmpty(const char* text)
{
    return text == nullptr || text[0] == '\0';
}

sys::String* Text(const char* text)
{
    return sys::String::NewUTF8(text != nullptr ? text : "");
}
} // namespace

// The scene events reach the cache through static methods of a script class.
class ResourceCacheSceneEvents : public sys::Object
{
    BRUME_SCRIPT_CLASS(ResourceCacheSceneEvents, sys::Object)
public:
    static void Loaded(BrumeEngine::Scene scene, int32_t mode)
    {
        ResourceCache::get_Instance()->OnSceneLoaded(SceneName(scene).c_str(), mode);
    }
    static void Unloaded(BrumeEngine::Scene scene)
    {
        ResourceCache::get_Instance()->OnSceneUnloaded(SceneName(scene).c_str());
    }

private:
    static core::string SceneName(const BrumeEngine::Scene& scene)
    {
        sys::String* name = scene.IsValid() ? scene.get_name() : nullptr;
        return name != nullptr ? core::string(BrumeEngine::ToUTF8(name).c_str()) : core::string();
    }
};

ResourceCache::ResourceCache() : m_Loader(sys::New<AssetLoader>()), m_Bundles(this)
{
    SubscribeToScenes();
}
ResourceCache::~ResourceCache() = default;

void ResourceCache::SubscribeToScenes()
{
    if (m_SceneEvents || sys::RuntimeDomainGet() == nullptr)
        return;
    m_SceneEvents = true;
    sys::ScriptClass* events = ResourceCacheSceneEvents::StaticClass();
    sys::Ref<sys::Delegate> loaded = sys::Delegate::Create(nullptr, events->FindMethod("Loaded", 2));
    sys::Ref<sys::Delegate> unloaded = sys::Delegate::Create(nullptr, events->FindMethod("Unloaded", 1));
    BrumeEngine::SceneManager::sceneLoaded = sys::Delegate::Combine(BrumeEngine::SceneManager::sceneLoaded.Get(), loaded.Get());
    BrumeEngine::SceneManager::sceneUnloaded =
        sys::Delegate::Combine(BrumeEngine::SceneManager::sceneUnloaded.Get(), unloaded.Get());
}

void ResourceCache::OnSceneLoaded(const char* sceneName, int32_t mode)
{
    if (DownloadConfig::Get().verbose)
        GameLog::InfoFormat("[ResourceCache] scene {0} loaded (mode {1}), {2} bundles",
                            {Text(sceneName), sys::Box(mode), sys::Box(m_Bundles.Count())});
}

void ResourceCache::OnSceneUnloaded(const char* sceneName)
{
    if (DownloadConfig::Get().verbose)
        GameLog::InfoFormat("[ResourceCache] scene {0} unloaded, {1} bundles",
                            {Text(sceneName), sys::Box(m_Bundles.Count())});
}

BundleDownloader* ResourceCache::get_Downloader()
{
    if (m_Downloader == nullptr)
    {
        m_Downloader = std::make_unique<BundleDownloader>(this);
        m_Downloader->onComplete = [this] {
            if (m_OnUpdate)
                m_OnUpdate();
        };
        m_Downloader->onBytes = [this](int64_t received, int64_t total) {
            if (m_OnBytes)
                m_OnBytes(received, total);
        };
        m_Downloader->onProgress = [this](float fraction) {
            if (m_OnProgress)
                m_OnProgress(fraction);
        };
    }
    return m_Downloader.get();
}

void ResourceCache::StartUpdate(int32_t type, std::function<void()> callback, int32_t tag)
{
    m_OnUpdate = std::move(callback);
    switch (GetMode())
    {
    case DownloadConfig::kModeResources:
        if (m_OnUpdate)
            m_OnUpdate();
        break;
    case DownloadConfig::kModeBundles: get_Downloader()->Start(type, tag); break;
    default: break;
    }
}

bool ResourceCache::HasPendingDownloads() const
{
    return m_Downloader != nullptr && BundleDownloader::HasPendingDownloads();
}

bool ResourceCache::IsDownloading() const
{
    return m_Downloader != nullptr && m_Downloader->busy != 0;
}

void ResourceCache::ParseServerInfo(const char* json)
{
    AppEnvironment::ParseServerConfig(json);
}

void ResourceCache::ParseBundleList(const char* json)
{
    set_BundleList(BundleList::Parse(json).Get());
}

core::string ResourceCache::KindName(int32_t kind)
{
    if (kind >= 0 && kind < static_cast<int32_t>(sizeof(kKindNames) / sizeof(kKindNames[0])))
        return kKindNames[kind];
    char digits[16];
    std::snprintf(digits, sizeof(digits), "%d", kind);
    return digits;
}

core::string ResourceCache::ShortName(const char* assetName)
{
    if (assetName == nullptr)
        return core::string();
    const char* slash = std::strrchr(assetName, '/');
    if (slash == nullptr || slash[1] == '\0')
        return assetName;
    return slash + 1;
}

core::string ResourceCache::BundleName(const char* path)
{
    core::string name = AssetBundleTable::LowerCase(path);
    for (char& c : name)
        if (c == '/')
            c = kBundleSeparator;
    return name;
}

int32_t ResourceCache::GetMode()
{
    return DownloadConfig::Get().mode;
}

bool ResourceCache::IsBundleMode()
{
    return GetMode() == DownloadConfig::kModeBundles;
}

BundleList* ResourceCache::get_BundleList()
{
    if (m_BundleList.Get() == nullptr)
        m_BundleList = static_cast<BundleList*>(sys::RuntimeNewObject(BundleList::StaticClass()));
    return m_BundleList.Get();
}

void ResourceCache::set_BundleList(BundleList* list)
{
    m_BundleList = list;
}

bool ResourceCache::TryGetBundle(const char* name, BrumeEngine::AssetBundle*& bundle) const
{
    bundle = m_Bundles.Find(name);
    return bundle != nullptr;
}

BrumeEngine::Object* ResourceCache::LoadObject(int32_t kind, const char* folder, const char* subPath,
                                               const char* assetName, sys::TypeObject* type)
{
    if (!m_SceneEvents) [[unlikely]]
        SubscribeToScenes();
    core::string path = KindName(kind);
    if (!IsEmpty(folder))
        Join(path, folder);
    // Inside a listed bundle assets are addressed without their sub-path.
    bool inListedBundle = false;
    if (IsBundleMode())
        inListedBundle = get_BundleList()->FindByName(BundleName(path.c_str()).c_str()) != nullptr;
    if (!inListedBundle && !IsEmpty(subPath))
        Join(path, subPath);
    return LoadFromBundleOrResources(path.c_str(), assetName, type);
}

BrumeEngine::Object* ResourceCache::LoadFromBundleOrResources(const char* path, const char* assetName,
                                                              sys::TypeObject* type)
{
    const bool verbose = DownloadConfig::Get().verbose;
    BrumeEngine::Object* asset = nullptr;
    // With no bundle loaded (always so in mode 0) the names need not be derived.
    if (m_Bundles.Count() > 0 || verbose)
    {
        const core::string bundleName = BundleName(path);
        const core::string shortName = ShortName(assetName);
        if (BrumeEngine::AssetBundle* bundle = m_Bundles.Find(bundleName.c_str()))
            asset = bundle->LoadAsset(Text(shortName.c_str()), type);
        else if (verbose)
            GameLog::WarningFormat("No bundle {0} for {1}", {Text(bundleName.c_str()), Text(shortName.c_str())});
    }

    if (!BrumeEngine::Object::IsAlive(asset))
    {
        if (verbose)
            GameLog::WarningFormat("Loading {0}/{1} from the resources", {Text(path), Text(assetName)});
        core::string full = path != nullptr ? path : "";
        Join(full, assetName != nullptr ? assetName : "");
        asset = BrumeEngine::Resources::Load(Text(full.c_str()), type);
        if (asset == nullptr && verbose)
            GameLog::ErrorFormat("Asset {0}/{1} not found", {Text(path), Text(assetName)});
    }
    return asset;
}

void ResourceCache::LoadAssetInto(const char* assetName, const std::function<void(BrumeEngine::Object*)>& callback)
{
    BrumeEngine::Object* asset =
        LoadObject(kAssetPrefabs, kSharedPrefabFolder, "", assetName, BrumeEngine::TypeOfClass<BrumeEngine::Object>());
    if (asset != nullptr && callback)
        callback(asset);
}

namespace
{
template <class T>
T* LoadSharedPrefabComponent(const char* name)
{
    BrumeEngine::GameObject* prefab = ResourceCache::get_Instance()->LoadAssetNoSubPath<BrumeEngine::GameObject>(
        kAssetPrefabs, ResourceCache::kSharedPrefabFolder, name);
    return prefab != nullptr ? prefab->GetComponent<T>() : nullptr;
}
} // namespace

BrumeEngine::Transform* PrefabLoaders::LoadLoadingIndicator()
{
    return LoadSharedPrefabComponent<BrumeEngine::Transform>(kLoadingIndicatorName);
}

BrumeEngine::RectTransform* PrefabLoaders::LoadWaitIndicator()
{
    return LoadSharedPrefabComponent<BrumeEngine::RectTransform>(kWaitIndicatorName);
}

BrumeEngine::RectTransform* PrefabLoaders::LoadPopupLayer()
{
    return LoadSharedPrefabComponent<BrumeEngine::RectTransform>(kPopupLayerName);
}

BrumeEngine::RectTransform* PrefabLoaders::LoadBlockingOverlay()
{
    return LoadSharedPrefabComponent<BrumeEngine::RectTransform>(kBlockingOverlayName);
}

FrameStatsOverlay* PrefabLoaders::LoadFrameStatsOverlay()
{
    return LoadSharedPrefabComponent<FrameStatsOverlay>(kFrameStatsName);
}

namespace
{
sys::Ref<BrumeEngine::GameObject> g_TouchEffects[3];
} // namespace

void PrefabLoaders::LoadTouchEffects()
{
    for (int32_t i = 0; i < 3; ++i)
        g_TouchEffects[i] = ResourceCache::get_Instance()->LoadAsset<BrumeEngine::GameObject>(
            kAssetPrefabs, kEffectFolder, kTouchSubPath, kTouchEffectNames[i]);
}

BrumeEngine::GameObject* PrefabLoaders::GetTouchEffect(int32_t index)
{
    return index >= 0 && index < 3 ? g_TouchEffects[index].Get() : nullptr;
}
} // namespace game

BRUME_SCRIPT_CLASS_IMPL(game::ResourceCacheSceneEvents, "Game.dll", "",
                        [](sys::ClassBuilder<game::ResourceCacheSceneEvents>& c) {
                            c.Method("Loaded", &game::ResourceCacheSceneEvents::Loaded)
                                .Method("Unloaded", &game::ResourceCacheSceneEvents::Unloaded);
                        })
