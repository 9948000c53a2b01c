#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Misc/AssetReferenceStorage.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/Misc/tests/ComponentTestClasses.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "serialize/TransferKinds.h"

// An asset holding a reference (a material and its texture).
class RefAsset : public NamedObject
{
public:
    using NamedObject::NamedObject;
    PPtr<Object> reference;
    DECLARE_OBJECT_SERIALIZE()
    BRUME_DECLARE_OBJECT_CLASS
};

// A component holding an asset (a renderer and its material).
class RefComponent : public Brume::Component
{
public:
    using Brume::Component::Component;
    PPtr<Object> asset;
    DECLARE_OBJECT_SERIALIZE()
    BRUME_DECLARE_OBJECT_CLASS
};

template<class TransferFunction>
void RefAsset::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    TRANSFER(reference);
}
IMPLEMENT_OBJECT_SERIALIZE(RefAsset)

template<class TransferFunction>
void RefComponent::Transfer(TransferFunction& transfer)
{
    Brume::Component::Transfer(transfer);
    TRANSFER(asset);
}
IMPLEMENT_OBJECT_SERIALIZE(RefComponent)

BRUME_IMPLEMENT_OBJECT_CLASS(RefAsset, &NamedObject::s_TypeRecord, "RefAsset", "", 96001, false, nullptr, nullptr, nullptr)
BRUME_IMPLEMENT_OBJECT_CLASS(RefComponent, &Brume::Component::s_TypeRecord, "RefComponent", "", 96002, false, nullptr, nullptr, nullptr)

namespace
{
class UnusedAssetTest : public EngineTest
{
protected:
    static std::vector<std::string>& Console()
    {
        static std::vector<std::string> lines;
        return lines;
    }
    static bool Record(LogType, const char* format, va_list arguments)
    {
        char text[512];
        vsnprintf(text, sizeof(text), format, arguments);
        Console().push_back(text);
        return false;
    }
    void SetUp() override
    {
        Console().clear();
        m_PreviousHook = GetLogPrintHook();
        SetLogPrintHook(Record);
    }
    void TearDown() override
    {
        SetLogPrintHook(m_PreviousHook);
        for (int32_t id : m_Made)
            if (Object* object = ObjectRegistry::Get()->Find(id))
                DestroyObjectImmediate(object);
        FlushDeletions();
    }
    RefAsset* Asset(Object* reference = nullptr)
    {
        RefAsset* asset = NewObject<RefAsset>();
        asset->reference = PPtr<Object>(reference);
        m_Made.push_back(asset->GetInstanceID());
        return asset;
    }
    static void Collect(bool runtimeObjectsAsRoots = false) { UnloadUnusedAssets(true, runtimeObjectsAsRoots); }
    LogPrintHook m_PreviousHook = nullptr;
    std::vector<int32_t> m_Made;
};

TEST_F(UnusedAssetTest, AMaterialAndItsTextureLiveAsLongAsTheirRenderer)
{
    RefAsset* texture = Asset();
    RefAsset* material = Asset(texture);
    const int32_t textureId = texture->GetInstanceID();
    const int32_t materialId = material->GetInstanceID();
    GameObject* go = MakeGameObject("Renderer");
    m_Made.push_back(go->GetInstanceID());
    static_cast<RefComponent*>(AddComponent(*go, TypeOf<RefComponent>(), nullptr, nullptr))->asset = PPtr<Object>(material);
    Collect();
    EXPECT_TRUE(IsLive(textureId));
    EXPECT_TRUE(IsLive(materialId));

    DestroyObjectImmediate(go);
    Collect();
    EXPECT_FALSE(IsLive(materialId));
    EXPECT_FALSE(IsLive(textureId));
}

TEST_F(UnusedAssetTest, RootsFlagsAndStoredReferencesKeepAssets)
{
    RefAsset* kept = Asset();
    kept->SetHideFlags(1u << 5); // flags-word bit 18: not to be unloaded
    RefAsset* reachedFromKept = Asset();
    kept->reference = PPtr<Object>(reachedFromKept);
    RefAsset* stored = Asset();
    RefAsset* loose = Asset();
    const int32_t ids[] = {kept->GetInstanceID(), reachedFromKept->GetInstanceID(), stored->GetInstanceID(),
                           loose->GetInstanceID()};
    {
        AssetReferenceHandle reference(stored->GetInstanceID());
        Collect(true); // every run-time object is a root
        for (int32_t id : ids)
            EXPECT_TRUE(IsLive(id));
        Collect();
        EXPECT_TRUE(IsLive(ids[0]));
        EXPECT_TRUE(IsLive(ids[1]));
        EXPECT_TRUE(IsLive(ids[2]));
        EXPECT_FALSE(IsLive(ids[3]));
    }
    Collect();
    EXPECT_FALSE(IsLive(ids[2]));
    EXPECT_TRUE(IsLive(ids[0]));
}

TEST_F(UnusedAssetTest, PrintsTheUnloadedCountAndFiveTimes)
{
    Collect();
    Console().clear();
    const int32_t before = static_cast<int32_t>(ObjectRegistry::Get()->GetObjectCount());
    Asset(Asset()); // a chain of two, both unreferenced
    Collect();
    ASSERT_EQ(Console().size(), 2u);
    EXPECT_EQ(Console()[0], "\nUnloading 2 unused Assets to reduce memory usage. Loaded Objects now: " + std::to_string(before) + ".\n");
    const std::string& times = Console()[1];
    double total, find, mapping, mark, del;
    ASSERT_EQ(std::sscanf(times.c_str(), "Total: %lf ms (FindLiveObjects: %lf ms CreateObjectMapping: %lf ms MarkObjects: %lf ms  DeleteObjects: %lf ms)",
                          &total, &find, &mapping, &mark, &del), 5) << times;
    EXPECT_GE(total, find + mapping + mark + del - 1e-3);
    EXPECT_EQ(times.substr(times.size() - 3), ")\n\n");

    Console().clear();
    Collect();
    EXPECT_EQ(Console()[0].rfind("\nUnloading 0 unused Assets", 0), 0u);
}

TEST_F(UnusedAssetTest, ObjectsMadeDuringThePassAreReportedAndKept)
{
    static int32_t s_MadeId;
    auto makeOne = [](GenericSlowGarbageCollector&) { s_MadeId = NewObject<RefAsset>()->GetInstanceID(); };
    GetGlobalCallbacks().unloadingUnusedAssets.Register(makeOne);
    LogCapture log;
    Collect();
    GetGlobalCallbacks().unloadingUnusedAssets.Unregister(makeOne);
    m_Made.push_back(s_MadeId);
    EXPECT_EQ(log.Count("UnloadUnusedAssets incorrect caused some assets to load. This can easily cause deadlocks or crashes."), 1u);
    EXPECT_TRUE(IsLive(s_MadeId));
}
}
