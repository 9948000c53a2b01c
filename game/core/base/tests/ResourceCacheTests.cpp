// Asset loads through the resource cache, over stand-ins of the engine's
// resource and bundle loads that record what they are asked for.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/tests/ObjectModelTestEnvironment.h"
#include "Runtime/Transform/RectTransform.h"
#include "game/core/base/BundleList.h"
#include "game/core/base/DownloadConfig.h"
#include "game/core/base/FrameStatsOverlay.h"
#include "game/core/base/GameLog.h"
#include "game/core/base/ResourceCache.h"
#include "platform/scripting-runtime/ScriptCorlib.h"
#include "platform/scripting-runtime/ScriptRuntime.h"
#include "scripting-api/AssetBundle/AssetBundle.h"
#include "scripting-api/Core/GameObject.h"
#include "scripting-api/Core/RectTransform.h"
#include "scripting-api/Core/SceneManager.h"
#include "scripting-api/Core/Transform.h"
#include "scripting-api/Core/tests/ScriptingApiTestFixture.h"
#include "scripting-api/Core/tests/TestSupport.h"

namespace BE = BrumeEngine;

namespace
{
std::vector<std::string> g_Calls;
std::map<std::string, sys::Object*> g_Resources; // path -> asset
std::map<std::string, sys::Object*> g_InBundle;  // short name -> asset

sys::Object* ResourcesLoadStandIn(sys::String* path, sys::Object*)
{
    const std::string text = scriptapitests::Text(path);
    g_Calls.push_back("resources " + text);
    auto it = g_Resources.find(text);
    return it != g_Resources.end() ? it->second : nullptr;
}
sys::Object* BundleLoadStandIn(sys::Object*, sys::String* name, sys::Object*)
{
    const std::string text = scriptapitests::Text(name);
    g_Calls.push_back("bundle " + text);
    auto it = g_InBundle.find(text);
    return it != g_InBundle.end() ? it->second : nullptr;
}

class ResourceCacheTest : public testing::Test
{
protected:
    void SetUp() override
    {
        scriptapitests::StartScriptingApi();
        // Each test runs in its own process, before any load binds the calls.
        sys::RuntimeAddInternalCall("BrumeEngine.Resources::Load(System.String,System.Type)",
                                    reinterpret_cast<const void*>(&ResourcesLoadStandIn));
        sys::RuntimeAddInternalCall("BrumeEngine.AssetBundle::LoadAsset_Internal",
                                    reinterpret_cast<const void*>(&BundleLoadStandIn));
        game::DownloadConfig::Use(game::DownloadConfig());
        m_Asset = BE::GameObject::Create(sys::String::NewUTF8("asset"));
        game::GameLogBuffer::get_Instance()->Clear();
    }
    void TearDown() override
    {
        game::DownloadConfig::Use(game::DownloadConfig());
        Cache()->set_BundleList(nullptr);
        g_Calls.clear();
        g_Resources.clear();
        g_InBundle.clear();
        BE::Object::DestroyImmediate(m_Asset.Get());
        sys::RuntimeCollectPending();
    }
    static game::ResourceCache* Cache() { return game::ResourceCache::get_Instance(); }
    static BE::AssetBundle* NewBundle()
    {
        return static_cast<BE::AssetBundle*>(sys::RuntimeNewObject(BE::AssetBundle::StaticClass()));
    }
    static game::List<game::GLog>& Log() { return *game::GameLogBuffer::get_Instance()->get_Records(); }
    static std::string LogText(int32_t index) { return Log()[index].text.c_str(); }

    sys::Ref<BE::GameObject> m_Asset;
};
} // namespace

TEST_F(ResourceCacheTest, NamesDerivedFromPaths)
{
    EXPECT_EQ(game::ResourceCache::KindName(0), "Prefabs");
    EXPECT_EQ(game::ResourceCache::KindName(5), "Tables");
    EXPECT_EQ(game::ResourceCache::KindName(42), "42");
    EXPECT_EQ(game::ResourceCache::KindName(-1), "-1");
    const std::pair<const char*, const char*> shortNames[] = {
        {"Logo", "Logo"}, {"Icons/Bat", "Bat"}, {"a/b/c", "c"}, {"Icons/", "Icons/"}, {"", ""}};
    for (const auto& [name, expected] : shortNames)
        EXPECT_EQ(game::ResourceCache::ShortName(name), expected) << name;
    EXPECT_EQ(game::ResourceCache::BundleName("Prefabs/UI/Title"), "prefabs_ui_title");
}

// The path each load reaches by mode, bundle list and loaded bundles.
TEST_F(ResourceCacheTest, LoadsFromBundlesOrResourcesByMode)
{
    struct Row
    {
        const char* name;
        int32_t mode;
        bool listed;        // "prefabs_ui" is in the bundle list
        bool loaded;        // ... and loaded
        bool inBundle;      // the bundle holds the asset
        const char* subPath;
        const char* assetName;
        std::vector<std::string> calls;
        bool found;
    };
    const Row rows[] = {
        {"mode 0 goes to the resources", 0, false, false, false, "Title", "Logo",
         {"resources Prefabs/UI/Title/Logo"}, false},
        {"mode 0 without sub-path", 0, false, false, false, "", "Logo", {"resources Prefabs/UI/Logo"}, false},
        {"mode 1, listed but not loaded: no sub-path", 1, true, false, false, "Title", "Logo",
         {"resources Prefabs/UI/Logo"}, false},
        {"mode 1, not listed: the sub-path stays", 1, false, false, false, "Title", "Logo",
         {"resources Prefabs/UI/Title/Logo"}, false},
        {"other modes load as mode 0", 2, true, false, false, "Title", "Logo",
         {"resources Prefabs/UI/Title/Logo"}, false},
        // Loaded bundles stay for the process: these rows come last.
        {"mode 1, loaded", 1, true, true, true, "Title", "Logo", {"bundle Logo"}, true},
        {"mode 1, folder in the asset name", 1, true, true, true, "", "Icons/Logo", {"bundle Logo"}, true},
        {"mode 1, bundle miss falls back", 1, true, true, false, "Title", "Logo",
         {"bundle Logo", "resources Prefabs/UI/Logo"}, false},
    };
    sys::Ref<BE::AssetBundle> bundle = NewBundle();
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        game::DownloadConfig::Get().mode = row.mode;
        Cache()->set_BundleList(row.listed ? game::BundleList::Parse(
                                                 R"({"name": "main", "bundles": [{"name": "prefabs_ui"}]})")
                                                 .Get()
                                           : nullptr);
        if (row.loaded)
            Cache()->AddBundle("Prefabs_UI", bundle.Get());
        ASSERT_EQ(Cache()->HasBundle("prefabs_ui"), row.loaded);
        g_InBundle.clear();
        if (row.inBundle)
            g_InBundle["Logo"] = m_Asset.Get();
        g_Calls.clear();
        BE::GameObject* asset = Cache()->LoadAsset<BE::GameObject>(game::kAssetPrefabs, "UI", row.subPath, row.assetName);
        EXPECT_EQ(g_Calls, row.calls);
        EXPECT_EQ(asset, row.found ? m_Asset.Get() : nullptr);
    }
}

TEST_F(ResourceCacheTest, FoundInResourcesAndTypedLoads)
{
    g_Resources["Tables/Teams"] = m_Asset.Get();
    EXPECT_EQ(Cache()->LoadAssetNoSubPath<BE::GameObject>(game::kAssetTables, "", "Teams"), m_Asset.Get());
    g_Resources["Prefabs/Common/LoadingIndicator"] = m_Asset.Get();
    EXPECT_EQ(game::PrefabLoaders::LoadLoadingIndicator(), m_Asset->get_transform());
    g_Resources.clear();
    EXPECT_EQ(game::PrefabLoaders::LoadLoadingIndicator(), nullptr);

    // LoadAssetInto calls back only with a found asset.
    std::vector<BE::Object*> handed;
    auto keep = [&](BE::Object* asset) { handed.push_back(asset); };
    Cache()->LoadAssetInto("Missing", keep);
    g_Resources["Prefabs/Common/Banner"] = m_Asset.Get();
    Cache()->LoadAssetInto("Banner", keep);
    Cache()->LoadAssetInto("Banner", nullptr);
    EXPECT_EQ(handed, std::vector<BE::Object*>{m_Asset.Get()});
    // Nothing is logged unless the configuration is verbose.
    EXPECT_EQ(Log().Count(), 0);
}

TEST_F(ResourceCacheTest, VerboseMissesLogTwoWarningsThenAnError)
{
    game::DownloadConfig::Get().verbose = true;
    EXPECT_EQ(Cache()->LoadAsset<BE::GameObject>(game::kAssetSprites, "Icons", "Big", "Bat"), nullptr);
    ASSERT_EQ(Log().Count(), 3);
    EXPECT_EQ(Log()[0].level, game::kGameLogWarning);
    EXPECT_EQ(LogText(0), "No bundle sprites_icons_big for Bat");
    EXPECT_EQ(Log()[1].level, game::kGameLogWarning);
    EXPECT_EQ(LogText(1), "Loading Sprites/Icons/Big/Bat from the resources");
    EXPECT_EQ(Log()[2].level, game::kGameLogError);
    EXPECT_EQ(LogText(2), "Asset Sprites/Icons/Big/Bat not found");
}

TEST_F(ResourceCacheTest, BundleTableKeepsTheFirstBundleByLowerCaseName)
{
    sys::Ref<BE::AssetBundle> first = NewBundle();
    sys::Ref<BE::AssetBundle> second = NewBundle();
    EXPECT_TRUE(Cache()->AddBundle("Sounds_BGM", first.Get()));
    EXPECT_FALSE(Cache()->AddBundle("sounds_bgm", second.Get()));
    EXPECT_FALSE(Cache()->AddBundle(nullptr, second.Get()));
    EXPECT_FALSE(Cache()->AddBundle("empty", nullptr));
    BE::AssetBundle* found = nullptr;
    EXPECT_TRUE(Cache()->TryGetBundle("SOUNDS_bgm", found));
    EXPECT_EQ(found, first.Get());
    EXPECT_FALSE(Cache()->TryGetBundle("sounds", found));
    EXPECT_EQ(found, nullptr);
    EXPECT_FALSE(Cache()->HasBundle("empty"));
    EXPECT_EQ(Cache()->get_Bundles().get_Owner(), Cache());
}

TEST_F(ResourceCacheTest, ForwardsToItsLoader)
{
    game::ResourceCache* cache = Cache();
    ASSERT_NE(cache->get_Loader(), nullptr);
    EXPECT_EQ(cache->LoadFromLoader<BE::GameObject>(sys::String::NewUTF8("missing/thing")), nullptr);
    sys::Ref<game::AssetLoader> loader = cache->get_Loader();
    cache->set_Loader(nullptr);
    EXPECT_EQ(scriptapitests::RaisedBy([&] { cache->LoadFromLoader<BE::GameObject>(sys::String::NewUTF8("x")); })
                  .className,
              "NullReferenceException");
    cache->set_Loader(loader.Get());
}

TEST_F(ResourceCacheTest, ADestroyedAssetFromABundleFallsBackToTheResources)
{
    game::DownloadConfig::Get().mode = game::DownloadConfig::kModeBundles;
    sys::Ref<BE::AssetBundle> bundle = NewBundle();
    Cache()->AddBundle("textures_ball", bundle.Get());
    sys::Ref<BE::GameObject> destroyed = BE::GameObject::Create(sys::String::NewUTF8("gone"));
    BE::Object::DestroyImmediate(destroyed.Get());
    g_InBundle["Seam"] = destroyed.Get();
    g_Resources["Textures/Ball/Seam"] = m_Asset.Get();
    EXPECT_EQ(Cache()->LoadAssetNoSubPath<BE::GameObject>(game::kAssetTextures, "Ball", "Seam"), m_Asset.Get());
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"bundle Seam", "resources Textures/Ball/Seam"}));
}

// The cache hears the scene manager's events; they change nothing and are
// reported only with the verbose flag.
TEST_F(ResourceCacheTest, SceneChangesAreReportedOnlyWhenVerbose)
{
    ASSERT_TRUE(Cache()->IsSubscribedToScenes());
    const BE::Scene active = BE::SceneManager::GetActiveScene();
    BE::SceneManager::Internal_SceneLoaded(active, 1);
    BE::SceneManager::Internal_SceneUnloaded(active);
    EXPECT_EQ(0, Log().Count());

    game::DownloadConfig verbose;
    verbose.verbose = true;
    game::DownloadConfig::Use(verbose);
    Cache()->AddBundle("held", NewBundle());
    BE::SceneManager::Internal_SceneLoaded(active, 1);
    BE::SceneManager::Internal_SceneUnloaded(active);
    ASSERT_EQ(2, Log().Count());
    const std::string name = active.IsValid() ? scriptapitests::Text(active.get_name()) : "";
    EXPECT_EQ("[ResourceCache] scene " + name + " loaded (mode 1), 1 bundles", LogText(0));
    EXPECT_EQ("[ResourceCache] scene " + name + " unloaded, 1 bundles", LogText(1));
    EXPECT_TRUE(Cache()->HasBundle("held"));
}

// Each fixed loader finds its prefab in the shared folder and hands out the
// component it uses: null for a missing prefab or one without it.
TEST_F(ResourceCacheTest, FixedPrefabLoadersReturnTheirComponent)
{
    ::GameObject* native = NewTestObject<::GameObject>();
    native->SetName("rect");
    native->AddComponentInternal(NewTestObject<::RectTransform>());
    native->Activate();
    BE::GameObject* rect = scriptapitests::Wrap<BE::GameObject>(native);
    sys::Ref<BE::GameObject> overlayObject = BE::GameObject::Create(sys::String::NewUTF8("overlay"));
    game::FrameStatsOverlay* overlay = overlayObject->AddComponent<game::FrameStatsOverlay>();
    using Loader = BE::Component* (*)();
    struct Row
    {
        const char* name;
        Loader load;
        BE::GameObject* prefab;
        BE::Component* expected;
    };
    const Row rows[] = {
        {"LoadingIndicator", [] { return static_cast<BE::Component*>(game::PrefabLoaders::LoadLoadingIndicator()); },
         m_Asset.Get(), m_Asset->get_transform()},
        {"WaitIndicator", [] { return static_cast<BE::Component*>(game::PrefabLoaders::LoadWaitIndicator()); }, rect,
         rect->get_transform()},
        {"PopupLayer", [] { return static_cast<BE::Component*>(game::PrefabLoaders::LoadPopupLayer()); }, rect,
         rect->get_transform()},
        {"BlockingOverlay", [] { return static_cast<BE::Component*>(game::PrefabLoaders::LoadBlockingOverlay()); },
         m_Asset.Get(), nullptr}, // a plain transform is not the rect it needs
        {"FrameStatsOverlay", [] { return static_cast<BE::Component*>(game::PrefabLoaders::LoadFrameStatsOverlay()); },
         overlayObject.Get(), overlay},
    };
    for (const Row& row : rows)
    {
        g_Resources.clear();
        EXPECT_EQ(row.load(), nullptr) << row.name << " without its prefab";
        g_Resources[std::string("Prefabs/Common/") + row.name] = row.prefab;
        EXPECT_EQ(row.load(), row.expected) << row.name;
    }

    g_Resources.clear();
    g_Resources["Prefabs/Effects/Touch/Tap"] = m_Asset.Get();
    g_Resources["Prefabs/Effects/Touch/Release"] = rect;
    game::PrefabLoaders::LoadTouchEffects();
    EXPECT_EQ(game::PrefabLoaders::GetTouchEffect(0), m_Asset.Get());
    EXPECT_EQ(game::PrefabLoaders::GetTouchEffect(1), nullptr);
    EXPECT_EQ(game::PrefabLoaders::GetTouchEffect(2), rect);
    EXPECT_EQ(game::PrefabLoaders::GetTouchEffect(-1), nullptr);
    EXPECT_EQ(game::PrefabLoaders::GetTouchEffect(3), nullptr);
    g_Resources.clear();
    game::PrefabLoaders::LoadTouchEffects(); // a later load drops what is gone
    EXPECT_EQ(game::PrefabLoaders::GetTouchEffect(0), nullptr);
    BE::Object::DestroyImmediate(overlayObject.Get());
    DestroyTestGameObject(native);
}
