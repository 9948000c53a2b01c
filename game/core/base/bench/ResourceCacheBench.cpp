// ResourceCache::LoadAsset of an asset in a loaded bundle (mode 1) and of one
// in the built-in resources (mode 0), against AssetBundle::LoadAsset and
// Resources::Load of the same assets called directly. Both sides start from
// a C string, as the game's callers do. The summary prints each cache load as
// a ratio of its direct peer in the same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

#include "Modules/AssetBundle/AssetBundleManager.h"
#include "Modules/AssetBundle/tests/AssetBundleFixtures.h"
#include "Runtime/Allocator/BenchRatioReporter.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/tests/ObjectModelTestEnvironment.h"
#include "Runtime/Export/AssetBundleBindings.h"
#include "Runtime/File/VirtualFileSystem.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Utilities/RuntimeInitCallbacks.h"
#include "game/core/base/BundleList.h"
#include "game/core/base/DownloadConfig.h"
#include "game/core/base/ResourceCache.h"
#include "platform/scripting-runtime/ScriptRuntime.h"
#include "scripting-api/AssetBundle/AssetBundle.h"
#include "scripting-api/Core/Bindings.h"
#include "scripting-api/Core/GameObject.h"
#include "scripting-api/Core/tests/ScriptingApiTestFixture.h"

namespace BE = BrumeEngine;

namespace
{
namespace BundleCalls
{
BRUME_ASSET_BUNDLE_BINDINGS(BRUME_SCRIPT_SLOT)
}

BE::AssetBundle* g_Bundle = nullptr;

void BM_CacheLoadFromBundle(benchmark::State& state)
{
    game::DownloadConfig::Use(game::DownloadConfig());
    game::DownloadConfig::Get().mode = game::DownloadConfig::kModeBundles;
    game::ResourceCache* cache = game::ResourceCache::get_Instance();
    for (auto _ : state)
        benchmark::DoNotOptimize(cache->LoadAsset<BE::Object>(game::kAssetPrefabs, "Bench", "Sub", "bat"));
    if (cache->LoadAsset<BE::Object>(game::kAssetPrefabs, "Bench", "Sub", "bat") == nullptr)
        state.SkipWithError("not found");
}

void BM_BundleLoadAssetDirect(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(g_Bundle->LoadAsset<BE::Object>(sys::String::NewUTF8("bat")));
    if (g_Bundle->LoadAsset<BE::Object>(sys::String::NewUTF8("bat")) == nullptr)
        state.SkipWithError("not found");
}

void BM_CacheLoadFromResources(benchmark::State& state)
{
    game::DownloadConfig::Get().mode = game::DownloadConfig::kModeResources;
    game::ResourceCache* cache = game::ResourceCache::get_Instance();
    for (auto _ : state)
        benchmark::DoNotOptimize(cache->LoadAsset<BE::GameObject>(game::kAssetPrefabs, "Built", "Sub", "Pitcher"));
    if (cache->LoadAsset<BE::GameObject>(game::kAssetPrefabs, "Built", "Sub", "Pitcher") == nullptr)
        state.SkipWithError("not found");
}

void BM_ResourcesLoadDirect(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(BE::Resources::Load<BE::GameObject>(sys::String::NewUTF8("Prefabs/Built/Sub/Pitcher")));
    if (BE::Resources::Load<BE::GameObject>(sys::String::NewUTF8("Prefabs/Built/Sub/Pitcher")) == nullptr)
        state.SkipWithError("not found");
}

BENCHMARK(BM_CacheLoadFromBundle);
BENCHMARK(BM_BundleLoadAssetDirect);
BENCHMARK(BM_CacheLoadFromResources);
BENCHMARK(BM_ResourcesLoadDirect);
} // namespace

int main(int argc, char** argv)
{
    InitializeMemory();
    // As the player starts: files first (the bundle builder writes under mem:/).
    VirtualFileSystem::Create();
    GetVirtualFileSystem()->AcquireMemoryFileSystem();
    RuntimeInitCallbacks::RunInit();
    InitializeEngine();
    InitializeEngineGraphics();
    scriptapitests::StartScriptingApi();
    InstallAssetBundleInterface();

    // A bundle "prefabs_bench" holding "bat", listed and loaded in the cache.
    BundleBuilder builder("prefabs_bench", "CAB-prefabs_bench");
    builder.Asset(2, "bat");
    builder.Entry("assets/bat.prefab", 2, {FileRef{0, 2}});
    const dynamic_array<uint8_t> bytes = builder.Build();
    sys::Ref<sys::Array> data = sys::RuntimeArrayNew(sys::RuntimeCorlibClass("System", "Byte"), bytes.size());
    std::memcpy(data->Data(), bytes.data(), bytes.size());
    sys::Ref<sys::Object> bundle = BundleCalls::LoadFromMemory_Internal(data.Get(), 0);
    if (bundle.Get() == nullptr)
    {
        std::fprintf(stderr, "the bench bundle did not load\n");
        return 1;
    }
    g_Bundle = static_cast<BE::AssetBundle*>(bundle.Get());
    game::ResourceCache* cache = game::ResourceCache::get_Instance();
    cache->set_BundleList(game::BundleList::Parse(R"({"name": "bench", "bundles": [{"name": "prefabs_bench"}]})").Get());
    cache->AddBundle("prefabs_bench", g_Bundle);

    // A built-in prefab, among a few others so the lookup is not trivial.
    if (!GameManagerTable::Has(kResourceManagerSlot))
        GameManagerTable::Set(kResourceManagerSlot, NewTestObject<ResourceManager>());
    ResourceManager* resources = GetResourceManager();
    GameObject* pitcher = scriptapitests::MakeGameObject("Pitcher");
    const char* const others[] = {"prefabs/a/one", "prefabs/built/sub/catcher", "textures/x", "prefabs/z/last"};
    for (const char* path : others)
        resources->m_Container.push_back(
            ResourcePathEntry{core::string(path), PPtr<Object>(scriptapitests::MakeGameObject("other")->GetInstanceID())});
    resources->m_Container.push_back(
        ResourcePathEntry{core::string("prefabs/built/sub/pitcher"), PPtr<Object>(pitcher->GetInstanceID())});
    resources->SortAfterRead();

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    BenchRatioReporter reporter("resource cache / direct load", {
        {"BM_CacheLoadFromBundle", "BM_BundleLoadAssetDirect"},
        {"BM_CacheLoadFromResources", "BM_ResourcesLoadDirect"},
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
