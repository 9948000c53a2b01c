#include <gtest/gtest.h>

#include <random>
#include <string>

#include "Modules/AssetBundle/AssetBundle.h"
#include "Modules/AssetBundle/AssetBundleFileSystem.h"
#include "Modules/AssetBundle/AssetBundleLoadFromStreamAsyncOperation.h"
#include "Modules/AssetBundle/AssetBundleManager.h"
#include "Modules/AssetBundle/tests/AssetBundleFixtures.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/File/FileList.h"
#include "Runtime/File/VirtualFileSystem.h"
#include "Runtime/Interfaces/IAssetBundle.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Misc/Cache.h"
#include "Runtime/Misc/CachingManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/PreloadManager/LoadSceneOperation.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Utilities/StringUtility.h"
#include "serialize/PersistentManager.h"

namespace
{
// Folders under "mem:/" (bundles loaded from memory live in one each).
size_t MemoryFolderCount()
{
    FileList list;
    GetVirtualFileSystem()->Enumerate("mem:/", list, false, 0);
    size_t count = 0;
    for (size_t i = 0; i < list.size(); ++i)
        if (std::string(list[i].path).find("bundle-fixtures") == std::string::npos && list[i].isDirectory)
            ++count;
    return count;
}

AssetTypeFilter Native(const TypeRecord* type)
{
    AssetTypeFilter filter;
    filter.nativeType = type;
    return filter;
}

// A bundle "hero" of three assets: a prefab with a sub-asset under the same
// path (needing object 4), a texture, and a shared object in no entry.
dynamic_array<uint8_t> MakeHeroBundle(const char* name = "hero", const char* cab = "CAB-1234abcd", int32_t pathFlags = 7)
{
    BundleBuilder builder(name, cab);
    builder.Asset(2, "prefab").Asset(3, "texture").Asset(4, "shared").Asset(5, "prefab-part");
    builder.Entry("assets/prefabs/hero.prefab", 2, {FileRef{0, 2}, FileRef{0, 4}});
    builder.Entry("assets/prefabs/hero.prefab", 5, {FileRef{0, 5}});
    builder.Entry("assets/textures/hero.png", 3, {FileRef{0, 3}});
    builder.fields.m_PathFlags = pathFlags;
    return builder.Build();
}

class AssetBundleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InstallAssetBundleInterface();
        char pattern[] = "/tmp/brume-bundle-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Scratch = pattern;
        CachingManager::SetCachingRootOverride(m_Scratch.c_str());
        GetCachingManager().ResetCaching();
        m_MemoryFolders = MemoryFolderCount();
    }
    void TearDown() override
    {
        for (Cache* cache : GetCachingManager().GetCaches())
            cache->WaitForIndex();
        CachingManager::SetCachingRootOverride(nullptr);
        ASSERT_EQ(system(("rm -rf '" + m_Scratch + "'").c_str()), 0);
        RemoveAssetBundleInterface();
    }

    // Unloads a bundle loaded from memory and checks nothing of it stays
    // behind.
    void UnloadCompletely(AssetBundle* bundle)
    {
        const int32_t id = bundle->GetInstanceID();
        const size_t folders = MemoryFolderCount();
        bundle->Unload(true, true);
        EXPECT_EQ(ObjectRegistry::Get()->Find(id), nullptr);
        EXPECT_EQ(MemoryFolderCount(), folders - 1);
    }

    std::string m_Scratch;
    size_t m_MemoryFolders = 0;
};

TEST_F(AssetBundleTest, LoadsFromMemoryFindsAssetsByPathAndUnloadsCleanly)
{
    const dynamic_array<uint8_t> bytes = MakeHeroBundle();
    AssetBundle* bundle = LoadFromMemory(bytes.data(), bytes.size(), 0);
    ASSERT_NE(bundle, nullptr);
    EXPECT_TRUE(AssetBundleFileSystem::Get().IsMounted());
    EXPECT_TRUE(IsFileCreated("archive:/CAB-1234abcd/CAB-1234abcd"));
    EXPECT_TRUE(GetPersistentManager()->IsStreamFileOpen(core::string("archive:/CAB-1234abcd/CAB-1234abcd")));
    EXPECT_EQ(GetAssetBundleManager().FindBundleByName("hero"), bundle);
    EXPECT_EQ(bundle->GetHideFlags(), 61u);

    const struct
    {
        const char* path;
        size_t entries;
    } lookups[] = {
        {"Assets/Prefabs/Hero.prefab", 2}, {"assets\\prefabs\\hero.prefab", 2}, {"hero", 3}, {"HERO.PNG", 1},
        {"hero.prefab", 2},                {"prefabs/hero", 0},                 {"", 0},     {"villain", 0},
    };
    for (const auto& lookup : lookups)
    {
        const AssetBundle::Range range = bundle->GetPathRange(lookup.path);
        EXPECT_EQ(size_t(range.second - range.first), lookup.entries) << lookup.path;
    }

    // The first matching entry; its preload range (object 4) comes along.
    Object* prefab = bundle->LoadAsset("hero.prefab", Native(TypeOf<StoredAsset>()));
    ASSERT_NE(prefab, nullptr);
    EXPECT_STREQ(static_cast<StoredAsset*>(prefab)->m_Fields.m_Name.c_str(), "prefab");
    const int32_t shared = GetPersistentManager()->InstanceIdForPathAndLocalId(core::string("archive:/CAB-1234abcd/CAB-1234abcd"), 4);
    EXPECT_NE(ObjectRegistry::Get()->Find(shared), nullptr);
    EXPECT_EQ(bundle->LoadAsset("hero.prefab", Native(TypeOf<GameObject>())), nullptr);

    dynamic_array<Object*> both = bundle->LoadAssetWithSubAssets("Assets/Prefabs/Hero.prefab", Native(TypeOf<StoredAsset>()));
    ASSERT_EQ(both.size(), 2u);
    EXPECT_STREQ(static_cast<StoredAsset*>(both[1])->m_Fields.m_Name.c_str(), "prefab-part");
    EXPECT_EQ(bundle->LoadAssetWithSubAssets("", Native(TypeOf<Object>())).size(), 3u);
    EXPECT_TRUE(bundle->GetAllScenePaths().empty());

    const int32_t prefabId = prefab->GetInstanceID();
    UnloadCompletely(bundle);
    EXPECT_EQ(ObjectRegistry::Get()->Find(prefabId), nullptr);
    EXPECT_EQ(ObjectRegistry::Get()->Find(shared), nullptr);
    EXPECT_FALSE(AssetBundleFileSystem::Get().IsMounted());
    EXPECT_FALSE(GetPersistentManager()->IsStreamFileOpen(core::string("archive:/CAB-1234abcd/CAB-1234abcd")));
    EXPECT_EQ(GetAssetBundleManager().FindBundleByName("hero"), nullptr);

    // The same bytes load again once the first is gone.
    bundle = LoadFromMemory(bytes.data(), bytes.size(), 0);
    ASSERT_NE(bundle, nullptr);
    UnloadCompletely(bundle);
}

TEST_F(AssetBundleTest, ExactKeysOnlyWithoutNameIndexes)
{
    BundleBuilder builder("exact");
    builder.Asset(2, "a").Entry("Assets/A.prefab", 2, {});
    builder.fields.m_PathFlags = 0;
    builder.fields.m_ExplicitDataLayout = 1;
    const dynamic_array<uint8_t> bytes = builder.Build();
    AssetBundle* bundle = LoadFromMemory(bytes.data(), bytes.size(), 0);
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(bundle->m_PathFlags, 0);
    EXPECT_NE(bundle->LoadAsset("Assets/A.prefab", Native(TypeOf<StoredAsset>())), nullptr);
    EXPECT_EQ(bundle->LoadAsset("assets/a.prefab", Native(TypeOf<StoredAsset>())), nullptr);
    EXPECT_EQ(bundle->LoadAsset("A", Native(TypeOf<StoredAsset>())), nullptr);
    UnloadCompletely(bundle);
}

TEST_F(AssetBundleTest, PathFlagsGainLowerCaseLookupUnlessExplicitWithoutIndexes)
{
    const struct
    {
        int32_t stored;
        int32_t explicitLayout;
        int32_t expected;
    } cases[] = {{0, 0, 4}, {1, 0, 5}, {0, 1, 0}, {2, 1, 6}, {7, 1, 7}};
    for (const auto& c : cases)
    {
        StoredBundleFields fields;
        fields.m_PathFlags = c.stored;
        fields.m_ExplicitDataLayout = c.explicitLayout;
        dynamic_array<uint8_t> bytes = WriteStream(fields);
        AssetBundle* bundle = NewTestObject<AssetBundle>();
        ASSERT_TRUE(ReadStream(*bundle, bytes));
        EXPECT_EQ(bundle->m_PathFlags, c.expected) << c.stored << "/" << c.explicitLayout;
        EXPECT_EQ(bundle->m_RuntimeCompatibility, 1u);
        Object::DestroyAndFree(bundle);
    }
}

TEST_F(AssetBundleTest, PreloadRangesOutsideTheTableAreEmptied)
{
    StoredBundleFields fields;
    fields.m_PreloadTable.push_back(FileRef{0, 2});
    StoredPair<core::string, StoredAssetInfo> good{core::string("a"), StoredAssetInfo{0, 1, FileRef{0, 2}}};
    StoredPair<core::string, StoredAssetInfo> past{core::string("b"), StoredAssetInfo{1, 5, FileRef{0, 3}}};
    StoredPair<core::string, StoredAssetInfo> negative{core::string("c"), StoredAssetInfo{-3, 2, FileRef{0, 4}}};
    StoredPair<core::string, StoredAssetInfo> overflow{core::string("d"), StoredAssetInfo{0x7fffffff, 0x7fffffff, FileRef{0, 5}}};
    fields.m_Container.pairs = {good, past, negative, overflow};
    dynamic_array<uint8_t> bytes = WriteStream(fields);
    AssetBundle* bundle = NewTestObject<AssetBundle>();
    LogCapture log;
    ASSERT_TRUE(ReadStream(*bundle, bytes));
    EXPECT_EQ(log.Count(), 3u);
    ASSERT_EQ(bundle->m_Container.size(), 4u);
    for (size_t i = 1; i < 4; ++i)
    {
        EXPECT_EQ(bundle->m_Container[i].second.preloadIndex, 0);
        EXPECT_EQ(bundle->m_Container[i].second.preloadSize, 0);
    }
    EXPECT_EQ(bundle->m_Container[0].second.preloadSize, 1);
    Object::DestroyAndFree(bundle);
}

// Version 1 of the stored layout: paths mapped straight to objects.
struct FirstVersion
{
    static const char* GetTypeString() { return "AssetBundle"; }
    core::string m_Name{"old"};
    StoredMapOf<StoredPair<core::string, FileRef>> m_Container;
    FileRef m_MainAsset{0, 7};
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Name);
        TRANSFER(m_Container);
        TRANSFER(m_MainAsset);
    }
};

TEST_F(AssetBundleTest, FirstVersionDataGivesEmptyRanges)
{
    FirstVersion stored;
    stored.m_Container.pairs.push_back({core::string("b"), FileRef{0, 3}});
    stored.m_Container.pairs.push_back({core::string("a"), FileRef{0, 2}});
    TypeTree tree;
    MakeTypeTree(stored, "AssetBundle", tree);
    dynamic_array<uint8_t> bytes = WriteStream(stored);
    AssetBundle* bundle = NewTestObject<AssetBundle>();
    ASSERT_TRUE(SafeRead(*bundle, "AssetBundle", tree, bytes));
    ASSERT_EQ(bundle->m_Container.size(), 2u);
    EXPECT_STREQ(bundle->m_Container[0].first.c_str(), "a");
    EXPECT_EQ(bundle->m_Container[0].second.preloadSize, 0);
    EXPECT_EQ(bundle->m_MainAsset.preloadIndex, 0);
    EXPECT_EQ(bundle->m_RuntimeCompatibility, 0u);
    EXPECT_STREQ(bundle->GetName(), "old");
    Object::DestroyAndFree(bundle);
}

TEST_F(AssetBundleTest, DependenciesAreFollowedIntoTheBundlesDependedOn)
{
    BundleBuilder dependency("dep", "CAB-dep");
    dependency.Asset(2, "material").Asset(3, "texture");
    dependency.Entry("assets/material.mat", 2, {FileRef{0, 2}, FileRef{0, 3}});
    const dynamic_array<uint8_t> dependencyBytes = dependency.Build();

    BundleBuilder main("main", "CAB-main");
    main.Dependency("dep", "CAB-dep");
    // The model names the material only through its preload range: a
    // reference read with the model would load the material early, and an
    // object in memory has its own range (the texture) left alone.
    main.Asset(2, "model");
    main.Entry("assets/model.fbx", 2, {FileRef{0, 2}, FileRef{1, 2}});
    const dynamic_array<uint8_t> mainBytes = main.Build();

    AssetBundle* dep = LoadFromMemory(dependencyBytes.data(), dependencyBytes.size(), 0);
    AssetBundle* bundle = LoadFromMemory(mainBytes.data(), mainBytes.size(), 0);
    ASSERT_NE(dep, nullptr);
    ASSERT_NE(bundle, nullptr);
    PersistentManager* persistent = GetPersistentManager();
    const int32_t model = persistent->InstanceIdForPathAndLocalId(core::string("archive:/CAB-main/CAB-main"), 2);
    const int32_t material = persistent->InstanceIdForPathAndLocalId(core::string("archive:/CAB-dep/CAB-dep"), 2);
    const int32_t texture = persistent->InstanceIdForPathAndLocalId(core::string("archive:/CAB-dep/CAB-dep"), 3);

    // The material's own range (the texture) is found in the dependency.
    dynamic_array<int32_t> ids;
    ids.push_back(model);
    GetAssetBundleManager().CollectDependencies(bundle, bundle->m_Dependencies, ids);
    dynamic_array<int32_t> expected;
    expected.push_back(model);
    expected.push_back(material);
    expected.push_back(texture);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(std::vector<int32_t>(ids.begin(), ids.end()), std::vector<int32_t>(expected.begin(), expected.end()));

    Object* loaded = bundle->LoadAsset("model", Native(TypeOf<StoredAsset>()));
    ASSERT_NE(loaded, nullptr);
    EXPECT_NE(ObjectRegistry::Get()->Find(material), nullptr);
    EXPECT_NE(ObjectRegistry::Get()->Find(texture), nullptr);

    // Through the module interface, without a starting bundle.
    IAssetBundle* module = ModuleInterfaces::GetAssetBundle();
    ASSERT_NE(module, nullptr);
    EXPECT_TRUE(module->IsAssetBundleClass(TypeOf<AssetBundle>()));
    dynamic_array<int32_t> collected;
    EXPECT_TRUE(module->CollectPreloadForPath(dep, "material", collected));
    EXPECT_EQ(collected.size(), 2u);
    EXPECT_FALSE(module->CollectPreloadForPath(loaded, "material", collected));

    UnloadCompletely(bundle);
    UnloadCompletely(dep);
}

TEST_F(AssetBundleTest, OrderForLoadingPutsScriptsFirstThenFileOrder)
{
    SerializedFileWriter first;
    first.AddObject(9, first.AddType(115, nullptr), nullptr, 0);
    first.AddObject(3, first.AddType(kStoredAssetClassId, nullptr), nullptr, 0);
    first.AddObject(2, first.AddType(115, nullptr), nullptr, 0);
    SerializedFileWriter second;
    second.AddObject(1, second.AddType(kStoredAssetClassId, nullptr), nullptr, 0);
    const std::string a = FreshPath("order-a"), b = FreshPath("order-b");
    ASSERT_TRUE(first.WriteToFile(a.c_str()));
    ASSERT_TRUE(second.WriteToFile(b.c_str()));
    PersistentManager* persistent = GetPersistentManager();
    const int32_t a9 = persistent->InstanceIdForPathAndLocalId(core::string(a.c_str()), 9);
    const int32_t a3 = persistent->InstanceIdForPathAndLocalId(core::string(a.c_str()), 3);
    const int32_t a2 = persistent->InstanceIdForPathAndLocalId(core::string(a.c_str()), 2);
    const int32_t b1 = persistent->InstanceIdForPathAndLocalId(core::string(b.c_str()), 1);

    dynamic_array<int32_t> ids;
    for (int32_t id : {b1, a9, a3, a2})
        ids.push_back(id);
    AssetBundleManager::OrderForLoading(ids, false);
    EXPECT_EQ(std::vector<int32_t>(ids.begin(), ids.end()), (std::vector<int32_t>{a2, a9, a3, b1}));
    AssetBundleManager::OrderForLoading(ids, true);
    EXPECT_EQ(std::vector<int32_t>(ids.begin(), ids.end()), (std::vector<int32_t>{a2, a9}));
}

TEST_F(AssetBundleTest, SceneBundlesAreFoundByNameAndPath)
{
    auto sceneBundle = [](const char* name, const char* cab, bool hashed) {
        BundleBuilder builder(name, cab);
        builder.fields.m_IsStreamedSceneAssetBundle = true;
        builder.Entry("Assets/Scenes/Level1.brume", 0, {});
        builder.Entry("Assets/Scenes/Other.brume", 0, {});
        if (hashed)
            builder.fields.m_SceneHashes.pairs.push_back({core::string("Assets/Scenes/Other.brume"), core::string("abc123")});
        dynamic_array<uint8_t> empty;
        builder.File("BuildPlayer-Level1", empty, 0);
        return builder.Build();
    };
    const dynamic_array<uint8_t> firstBytes = sceneBundle("scenes", "CAB-1234", true);
    const dynamic_array<uint8_t> secondBytes = sceneBundle("more", "CAB-5678", false);
    AssetBundle* first = LoadFromMemory(firstBytes.data(), firstBytes.size(), 0);
    ASSERT_NE(first, nullptr);
    AssetBundle* second = nullptr;
    {
        LogCapture log;
        second = LoadFromMemory(secondBytes.data(), secondBytes.size(), 0);
        EXPECT_EQ(log.Count("Scene 'Assets/Scenes/Level1.brume' from AssetBundle 'more' is already registered with another "
                            "AssetBundle 'scenes'."),
                  1u);
    }
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->GetAllScenePaths().size(), 2u);
    ScriptingExceptionPtr exception = nullptr;
    EXPECT_EQ(first->LoadAsset("Level1", Native(TypeOf<Object>()), &exception), nullptr);
    EXPECT_NE(exception, nullptr);

    const struct
    {
        const char* name;
        AssetBundle* bundle;
        const char* scenePath;
    } cases[] = {
        {"Level1", first, "Assets/Scenes/Level1.brume"},
        {"Assets/Scenes/Level1.brume", first, "Assets/Scenes/Level1.brume"},
        {"Scenes/Level1", first, "Assets/Scenes/Level1.brume"},
        {"level1", nullptr, ""},
        {"Scenes/Missing", nullptr, ""},
    };
    for (const auto& c : cases)
    {
        AssetBundle* found = nullptr;
        core::string scenePath;
        GetAssetBundleManager().FindSceneBundle(core::string(c.name), found, scenePath);
        EXPECT_EQ(found, c.bundle) << c.name;
        EXPECT_STREQ(scenePath.c_str(), c.scenePath) << c.name;
    }

    IAssetBundle* module = ModuleInterfaces::GetAssetBundle();
    core::string scenePath, sceneFile, sharedAssets;
    ASSERT_TRUE(module->ResolveStreamedScene(core::string("Level1"), scenePath, sceneFile, sharedAssets));
    EXPECT_STREQ(sceneFile.c_str(), "archive:/CAB-1234/BuildPlayer-Level1");
    EXPECT_STREQ(sharedAssets.c_str(), "archive:/CAB-1234/BuildPlayer-Level1.sharedAssets");
    EXPECT_TRUE(IsFileCreated(sceneFile.c_str()));
    ASSERT_TRUE(module->ResolveStreamedScene(core::string("Assets/Scenes/Other.brume"), scenePath, sceneFile, sharedAssets));
    EXPECT_STREQ(sceneFile.c_str(), "archive:/CAB-1234/abc123");
    EXPECT_FALSE(module->ResolveStreamedScene(core::string("Nowhere"), scenePath, sceneFile, sharedAssets));

    // The first bundle's scenes leave with it; the second never had them.
    UnloadCompletely(first);
    AssetBundle* found = nullptr;
    GetAssetBundleManager().FindSceneBundle(core::string("Level1"), found, scenePath);
    EXPECT_EQ(found, nullptr);
    UnloadCompletely(second);
}

TEST_F(AssetBundleTest, FailedLoadsReportTheirStatus)
{
    BundleBuilder good("good");
    good.Asset(2, "x").Entry("x", 2, {});
    const dynamic_array<uint8_t> serialized = good.SerializedFile();
    const dynamic_array<uint8_t> bytes = PackArchive({{"CAB-good", serialized}}, {4});
    const uint32_t crc = ComputeCRC32(serialized.data(), serialized.size());

    BundleBuilder stale("stale");
    stale.fields.m_RuntimeCompatibility = 0;
    const dynamic_array<uint8_t> staleBytes = stale.Build();
    BundleBuilder bare("bare");
    bare.withBundleObject = false;
    bare.Asset(2, "x");
    const dynamic_array<uint8_t> bareBytes = bare.Build();
    dynamic_array<uint8_t> text;
    for (char c : std::string("not an archive at all, just some words"))
        text.push_back(uint8_t(c));
    const dynamic_array<uint8_t> noSerialized = PackArchive({{"readme.txt", text}}, {0});

    const std::string incompatible =
        "The AssetBundle 'Memory' could not be loaded because it is not compatible with this newer version of the Brume "
        "runtime. Rebuild the AssetBundle to fix this error.";
    const struct
    {
        const dynamic_array<uint8_t>* bytes;
        uint32_t crc;
        std::string message;
    } cases[] = {
        {&bytes, crc ^ 0x10u,
         FormatString("CRC Mismatch. Provided %x, calculated %x from data. Will not load AssetBundle 'Memory'", crc ^ 0x10u, crc).c_str()},
        {&text, 0, "Failed to decompress data for the AssetBundle 'Memory'."},
        {&noSerialized, 0, "The 'Memory' file is not a valid AssetBundle."},
        {&staleBytes, 0, incompatible},
        {&bareBytes, 0, incompatible},
    };
    for (const auto& c : cases)
    {
        LogCapture log;
        EXPECT_EQ(LoadFromMemory(c.bytes->data(), c.bytes->size(), c.crc), nullptr) << c.message;
        EXPECT_EQ(log.Count(c.message), 1u) << c.message << "\n" << (log.Count() ? log.Messages()[0] : "");
        EXPECT_EQ(MemoryFolderCount(), m_MemoryFolders);
        EXPECT_FALSE(AssetBundleFileSystem::Get().IsMounted());
    }
    EXPECT_EQ(LoadFromMemory(nullptr, 0, 0), nullptr);

    // The right CRC loads; the same files twice do not.
    AssetBundle* bundle = LoadFromMemory(bytes.data(), bytes.size(), crc);
    ASSERT_NE(bundle, nullptr);
    {
        LogCapture log;
        EXPECT_EQ(LoadFromMemory(bytes.data(), bytes.size(), 0), nullptr);
        EXPECT_EQ(log.Count("The AssetBundle 'Memory' can't be loaded because another AssetBundle with the same files is already "
                            "loaded."),
                  1u);
    }
    EXPECT_EQ(MemoryFolderCount(), m_MemoryFolders + 1);
    EXPECT_NE(bundle->LoadAsset("x", Native(TypeOf<StoredAsset>())), nullptr);
    UnloadCompletely(bundle);
}

// Opens an archive file directly, as a file load would.
class FileLoadOperation : public AssetBundleLoadFromAsyncOperation
{
public:
    FileLoadOperation() : AssetBundleLoadFromAsyncOperation(kMemFile) {}
};

TEST_F(AssetBundleTest, AnArchiveWithoutSerializedFilesHasNoSerializedData)
{
    dynamic_array<uint8_t> text;
    text.push_back('x');
    const dynamic_array<uint8_t> archive = PackArchive({{"CAB-text", text}}, {0});
    ASSERT_TRUE(WriteBytesToFile(archive.data(), archive.size(), "mem:/bundle-fixtures/no-serialized"));
    FileLoadOperation* operation = BRUME_NEW(FileLoadOperation, kMemFile)();
    ASSERT_EQ(operation->OpenArchive("mem:/bundle-fixtures/no-serialized", 0), AssetBundleLoadFromAsyncOperation::kArchiveOpened);
    LogCapture log;
    operation->Complete();
    EXPECT_EQ(operation->GetStatus(), kAssetBundleLoadNoSerializedData);
    EXPECT_STREQ(operation->GetErrorMessage().c_str(),
                 "The AssetBundle '<no name>' can't be loaded because it doesn't have serialized data.");
    EXPECT_EQ(log.Count(), 1u);
    EXPECT_TRUE(operation->IsDone());
    operation->Release();
}

TEST_F(AssetBundleTest, StreamsLoadFedInAnyPieces)
{
    const dynamic_array<uint8_t> bytes = MakeHeroBundle("pieces", "CAB-pieces");
    std::mt19937 random(7);
    for (bool threaded : {false, true})
    {
        for (int pieceMode = 0; pieceMode < 2; ++pieceMode)
        {
            AssetBundleLoadFromMemoryAsyncOperation* operation = BRUME_NEW(AssetBundleLoadFromMemoryAsyncOperation, kMemFile)(kMemFile);
            operation->m_ThreadedConversion = threaded;
            for (size_t at = 0; at < bytes.size();)
            {
                size_t piece = pieceMode == 0 ? 1 : 1 + random() % 300;
                piece = std::min(piece, bytes.size() - at);
                ASSERT_TRUE(operation->FeedData(bytes.data() + at, piece));
                at += piece;
            }
            ASSERT_TRUE(operation->FinishStream()) << operation->GetErrorMessage().c_str();
            EXPECT_FLOAT_EQ(operation->GetProgress(), 0.9f);
            // Once opened, more data is refused.
            EXPECT_FALSE(operation->FeedData(bytes.data(), 1));
            operation->Complete();
            EXPECT_EQ(operation->GetProgress(), 1.0f);
            Object* object = ResolveInstanceId(operation->GetBundleInstanceId(), false);
            operation->Release();
            ASSERT_NE(object, nullptr) << threaded << pieceMode;
            AssetBundle* bundle = static_cast<AssetBundle*>(object);
            EXPECT_NE(bundle->LoadAsset("hero.png", Native(TypeOf<StoredAsset>())), nullptr);
            UnloadCompletely(bundle);
        }
    }
}

TEST_F(AssetBundleTest, CancelGivesTheInFlightReferenceBackOnce)
{
    const dynamic_array<uint8_t> bytes = MakeHeroBundle("cancel", "CAB-cancel");
    // Cancel before Complete, then Complete: the load step refuses.
    AssetBundleLoadFromMemoryAsyncOperation* operation = BRUME_NEW(AssetBundleLoadFromMemoryAsyncOperation, kMemFile)(kMemFile);
    ASSERT_TRUE(operation->FeedData(bytes.data(), bytes.size() / 2));
    operation->AddRef(); // the caller's hold while it still looks
    operation->Cancel();
    EXPECT_EQ(operation->GetRefCount(), 2);
    operation->Complete();
    operation->Cancel();
    EXPECT_EQ(operation->GetRefCount(), 2);
    EXPECT_EQ(operation->GetStatus(), kAssetBundleLoadCancelled);
    EXPECT_STREQ(operation->GetErrorMessage().c_str(), "Cancelled loading AssetBundle 'Memory'.");
    operation->Release();
    operation->Release();

    // Complete, then Cancel (what a download handler does after taking the
    // bundle): the operation stays alive for its holder.
    operation = BRUME_NEW(AssetBundleLoadFromMemoryAsyncOperation, kMemFile)(kMemFile);
    ASSERT_TRUE(operation->FeedData(bytes.data(), bytes.size()));
    ASSERT_TRUE(operation->FinishStream());
    operation->Complete();
    EXPECT_EQ(operation->GetRefCount(), 1);
    operation->Cancel();
    EXPECT_EQ(operation->GetRefCount(), 1);
    // A late cancel does not change the outcome.
    EXPECT_EQ(operation->GetStatus(), kAssetBundleLoadCancelled);
    AssetBundle* bundle = static_cast<AssetBundle*>(ResolveInstanceId(operation->GetBundleInstanceId(), false));
    operation->Release();
    ASSERT_NE(bundle, nullptr);
    UnloadCompletely(bundle);

    // A failure first: Cancel keeps the failure and releases once.
    LogCapture log;
    operation = BRUME_NEW(AssetBundleLoadFromMemoryAsyncOperation, kMemFile)(kMemFile);
    EXPECT_FALSE(operation->FeedData("junk", 4) && operation->FinishStream());
    operation->Cancel();
    EXPECT_EQ(operation->GetStatus(), kAssetBundleLoadDecompressFailed);
    EXPECT_EQ(operation->GetRefCount(), 1);
    operation->Complete();
    EXPECT_EQ(operation->GetRefCount(), 1);
    operation->Release();
}

TEST_F(AssetBundleTest, TheFirstStatusWinsAcrossThreads)
{
    for (int round = 0; round < 20; ++round)
    {
        FileLoadOperation* operation = BRUME_NEW(FileLoadOperation, kMemFile)();
        std::thread other([operation] { operation->SetStatus(kAssetBundleLoadInvalidCrc, "from the worker"); });
        operation->SetStatus(kAssetBundleLoadCacheFailed, "from the caller");
        other.join();
        const std::string message = operation->GetErrorMessage().c_str();
        EXPECT_EQ(message, operation->GetStatus() == kAssetBundleLoadInvalidCrc ? "from the worker" : "from the caller");
        operation->Cancel();
        operation->Release();
    }
}

TEST_F(AssetBundleTest, DownloadsAreCachedAndLoadAgainFromTheCache)
{
    const dynamic_array<uint8_t> bytes = MakeHeroBundle("cached", "CAB-cached");
    const char* url = "https://example.invalid/bundles/cached.pack?v=3";
    Hash128 hash;
    hash.u32[0] = 42;
    auto makeOperation = [&]() {
        AssetBundleLoadFromCacheAsyncOperation* operation = BRUME_NEW(AssetBundleLoadFromCacheAsyncOperation, kMemFile)(kMemFile, url);
        operation->m_Hash = hash;
        operation->m_CacheFolderName = GetVersionFolderName(url, "", hash);
        return operation;
    };

    AssetBundleLoadFromCacheAsyncOperation* download = makeOperation();
    EXPECT_FALSE(download->TryLoadFromCache());
    ASSERT_TRUE(download->FeedData(bytes.data(), bytes.size()));
    ASSERT_TRUE(download->FinishStream()) << download->GetErrorMessage().c_str();
    download->Complete();
    AssetBundle* bundle = static_cast<AssetBundle*>(ResolveInstanceId(download->GetBundleInstanceId(), false));
    download->Release();
    ASSERT_NE(bundle, nullptr);
    Cache* cache = GetCachingManager().GetWritingCache();
    const core::string folder = cache->GetCachePath(GetVersionFolderName(url, "", hash).c_str(), false);
    EXPECT_TRUE(bundle->m_ArchiveInCache);
    EXPECT_STREQ(bundle->m_ArchivePath.c_str(), folder.c_str());
    EXPECT_TRUE(GetCachingManager().IsVersionCached(url, "", hash));
    EXPECT_FALSE(cache->UnmarkInUse(core::string("elsewhere")));
    bundle->Unload(true, true);
    // Handed back to the cache: no longer in use, still there.
    EXPECT_FALSE(cache->UnmarkInUse(folder));
    EXPECT_TRUE(IsFileCreated((std::string(folder.c_str()) + "/__data").c_str()));

    // An old last-use time is renewed when the cached version is used.
    dynamic_array<core::string> files;
    files.emplace_back("__data");
    ASSERT_NE(Cache::WriteVersionInfo(folder.c_str(), files, 1000), 0u);
    AssetBundleLoadFromCacheAsyncOperation* again = makeOperation();
    ASSERT_TRUE(again->TryLoadFromCache());
    int64_t time = 0;
    ASSERT_TRUE(Cache::ReadVersionInfo(folder.c_str(), &time, nullptr));
    EXPECT_GE(time, CacheTimeNow() - 5);
    EXPECT_FALSE(again->FeedData(bytes.data(), bytes.size()));
    again->Complete();
    bundle = static_cast<AssetBundle*>(ResolveInstanceId(again->GetBundleInstanceId(), false));
    again->Release();
    ASSERT_NE(bundle, nullptr);
    EXPECT_NE(bundle->LoadAsset("hero.prefab", Native(TypeOf<StoredAsset>())), nullptr);
    bundle->Unload(true, true);

    // A cached version failing its CRC is deleted and the load fails.
    AssetBundleLoadFromCacheAsyncOperation* corrupt = makeOperation();
    corrupt->m_ExpectedCrc = 1;
    EXPECT_FALSE(corrupt->TryLoadFromCache());
    EXPECT_EQ(corrupt->GetStatus(), kAssetBundleLoadInvalidCrc);
    EXPECT_FALSE(corrupt->FeedData(bytes.data(), bytes.size()));
    EXPECT_FALSE(IsDirectoryCreated(folder.c_str()));
    corrupt->Cancel();
    corrupt->Release();
}

TEST_F(AssetBundleTest, UncacheableNamesLoadFromMemory)
{
    const dynamic_array<uint8_t> bytes = MakeHeroBundle("hostile", "CAB-hostile");
    AssetBundleLoadFromCacheAsyncOperation* operation =
        BRUME_NEW(AssetBundleLoadFromCacheAsyncOperation, kMemFile)(kMemFile, "https://example.invalid/x/...");
    operation->m_CacheFolderName = GetVersionFolderName("https://example.invalid/x/...", "", Hash128());
    EXPECT_TRUE(operation->m_CacheFolderName.empty());
    EXPECT_FALSE(operation->TryLoadFromCache());
    ASSERT_TRUE(operation->FeedData(bytes.data(), bytes.size()));
    ASSERT_TRUE(operation->FinishStream());
    operation->Complete();
    AssetBundle* bundle = static_cast<AssetBundle*>(ResolveInstanceId(operation->GetBundleInstanceId(), false));
    operation->Release();
    ASSERT_NE(bundle, nullptr);
    EXPECT_FALSE(bundle->m_ArchiveInCache);
    EXPECT_EQ(bundle->m_ArchivePath.find("mem:/"), 0u);
    UnloadCompletely(bundle);
}

TEST_F(AssetBundleTest, UnloadWithoutArchiveOnlyUnregisters)
{
    AssetBundle* bundle = NewTestObject<AssetBundle>();
    bundle->m_AssetBundleName.Create("loose", kMemString);
    GetAssetBundleManager().RegisterAssetBundle(bundle);
    EXPECT_EQ(GetAssetBundleManager().FindBundleByName("loose"), bundle);
    LogCapture log;
    bundle->Unload(true, true);
    EXPECT_EQ(log.Count("Resource file has already been unloaded."), 1u);
    EXPECT_EQ(GetAssetBundleManager().FindBundleByName("loose"), nullptr);
    Object::DestroyAndFree(bundle);
}

TEST_F(AssetBundleTest, TheFileSystemMountsWithItsFirstArchive)
{
    AssetBundleFileSystem& files = AssetBundleFileSystem::Get();
    EXPECT_FALSE(files.IsMounted());
    EXPECT_NE(GetVirtualFileSystem()->FindHandler("archive:/CAB-x/CAB-x"), &files);
    FileEntry entry("archive:/anything");
    EXPECT_FALSE(files.Lock(entry, LockKind::Exclusive));
    EXPECT_EQ(entry.lastError, FileError::NotSupported);
    EXPECT_STREQ(files.GetName(), "ArchiveRedirect");
    EXPECT_STREQ(files.ToAbsolutePath("CAB-x/y").c_str(), "archive:/CAB-x/y");
}
} // namespace

namespace
{
TEST_F(AssetBundleTest, BundlesAreNeitherDestroyedDirectlyNorCollected)
{
    const dynamic_array<uint8_t> bytes = MakeHeroBundle("kept", "CAB-kept");
    AssetBundle* bundle = LoadFromMemory(bytes.data(), bytes.size(), 0);
    ASSERT_NE(bundle, nullptr);
    const int32_t id = bundle->GetInstanceID();
    {
        LogCapture log;
        DestroyObjectImmediate(bundle, false);
        EXPECT_EQ(log.Count("Destroying AssetBundle directly is not permitted.\nUse AssetBundle.UnloadBundle to destroy an "
                            "AssetBundle."),
                  1u);
    }
    ASSERT_EQ(ObjectRegistry::Get()->Find(id), bundle);
    UnloadUnusedAssets(false, false);
    ASSERT_EQ(ObjectRegistry::Get()->Find(id), bundle);
    UnloadCompletely(bundle);
}

TEST_F(AssetBundleTest, AScenePutInABundleLoadsByName)
{
    SerializedFileWriter sceneFile;
    AssetFields<FileRef> data = MakeAssetData("scene object", 1);
    AddStoredData(sceneFile, 1, kStoredAssetClassId, "StoredAsset", data);
    dynamic_array<uint8_t> sceneBytes;
    sceneFile.Write(sceneBytes);
    SerializedFileWriter assetsFile;
    AssetFields<FileRef> shared = MakeAssetData("shared", 2);
    AddStoredData(assetsFile, 2, kStoredAssetClassId, "StoredAsset", shared);
    dynamic_array<uint8_t> assetsBytes;
    assetsFile.Write(assetsBytes);

    BundleBuilder builder("levels", "CAB-levels");
    builder.fields.m_IsStreamedSceneAssetBundle = true;
    builder.Entry("Assets/Scenes/Arena.brume", 0, {});
    builder.File("BuildPlayer-Arena", sceneBytes, 4).File("BuildPlayer-Arena.sharedAssets", assetsBytes, 4);
    const dynamic_array<uint8_t> bytes = builder.Build();
    AssetBundle* bundle = LoadFromMemory(bytes.data(), bytes.size(), 0);
    ASSERT_NE(bundle, nullptr);

    // The last loaded scene cannot be unloaded: another one stays.
    if (GetSceneManager().GetSceneCount() == 0)
        GetSceneManager().CreateAndActivateEmptyScene();
    LogCapture log;
    LoadSceneOperation* operation = GetSceneManager().LoadSceneByNameOrIndex("Arena", -1, true, true);
    ASSERT_NE(operation, nullptr);
    GetPreloadManager().CompleteAll();
    EXPECT_TRUE(operation->IsDone());
    operation->Release();
    BrumeScene* scene = GetSceneManager().GetSceneByPath("Assets/Scenes/Arena.brume");
    ASSERT_NE(scene, nullptr);
    EXPECT_TRUE(scene->IsLoaded());
    EXPECT_EQ(log.Count(), 0u) << log.Messages()[0];
    EXPECT_TRUE(GetSceneManager().UnloadScene(scene));
    UnloadCompletely(bundle);
}
} // namespace
