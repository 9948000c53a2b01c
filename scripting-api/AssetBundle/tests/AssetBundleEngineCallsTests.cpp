// The bundle's internal calls as the engine registers them, on a bundle
// loaded from bytes made by the project's writers.
#include <gtest/gtest.h>

#include "Modules/AssetBundle/AssetBundle.h"
#include "Modules/AssetBundle/AssetBundleManager.h"
#include "Modules/AssetBundle/tests/AssetBundleFixtures.h"
#include "Runtime/Export/AssetBundleBindings.h"
#include "platform/scripting-runtime/ScriptRuntime.h"
#include "scripting-api/AssetBundle/AssetBundle.h"
#include "scripting-api/Core/Bindings.h"
#include "scripting-api/Core/tests/ScriptingApiTestFixture.h"
#include "scripting-api/Core/tests/TestSupport.h"

using namespace scriptapitests;
namespace BE = BrumeEngine;

namespace
{
namespace Calls
{
BRUME_ASSET_BUNDLE_BINDINGS(BRUME_SCRIPT_SLOT)
}

sys::TypeObject* ObjectType()
{
    return sys::TypeObject::For(BE::Object::StaticClass());
}
} // namespace

TEST(AssetBundleEngineCalls, ABundleFromBytesGivesItsAssetsByName)
{
    StartScriptingApi();
    InstallAssetBundleInterface(); // registers the calls, as at module start

    BundleBuilder builder("bats", "CAB-bats");
    builder.Asset(2, "bat").Asset(3, "bat-part");
    builder.Entry("assets/bat.prefab", 2, {FileRef{0, 2}});
    builder.Entry("assets/bat.prefab", 3, {FileRef{0, 3}}); // a sub-asset under the same path
    const dynamic_array<uint8_t> bytes = builder.Build();
    sys::Ref<sys::Array> data = sys::RuntimeArrayNew(sys::RuntimeCorlibClass("System", "Byte"), bytes.size());
    std::memcpy(data->Data(), bytes.data(), bytes.size());

    // No bytes: no bundle, nothing raised.
    sys::Ref<sys::Array> empty = sys::RuntimeArrayNew(sys::RuntimeCorlibClass("System", "Byte"), 0);
    EXPECT_EQ(Calls::LoadFromMemory_Internal(empty.Get(), 0), nullptr);

    sys::Ref<sys::Object> bundle = Calls::LoadFromMemory_Internal(data.Get(), 0);
    ASSERT_NE(bundle.Get(), nullptr);
    // The module's own class wraps the bundle.
    ASSERT_EQ(bundle->GetClass(), BE::AssetBundle::StaticClass());
    auto* scripted = static_cast<BE::AssetBundle*>(bundle.Get());

    sys::Object* asset = Calls::LoadAsset_Internal(bundle.Get(), sys::String::NewUTF8("assets/bat.prefab"), ObjectType());
    ASSERT_NE(asset, nullptr);
    // Found by its name alone too (the bundle indexes file names).
    EXPECT_EQ(Calls::LoadAsset_Internal(scripted, sys::String::NewUTF8("bat"), ObjectType()), asset);
    EXPECT_EQ(Calls::LoadAsset_Internal(bundle.Get(), sys::String::NewUTF8("missing"), ObjectType()), nullptr);

    sys::Array* all = Calls::LoadAssetWithSubAssets_Internal(bundle.Get(), sys::String::NewUTF8(""), ObjectType());
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(all->ElementClass(), BE::Object::StaticClass());
    EXPECT_EQ(all->Length(), 2u);
    sys::Array* scenes = Calls::GetAllScenePaths(bundle.Get());
    ASSERT_NE(scenes, nullptr);
    EXPECT_EQ(scenes->Length(), 0u);

    // Unloaded: the bundle is gone and the calls say so.
    static_cast<AssetBundle*>(ScriptingObjectGetCachedPtr(bundle.Get()))->Unload(true, true);
    EXPECT_EQ(RaisedBy([&] { Calls::GetAllScenePaths(bundle.Get()); }).className, "NullReferenceException");
    EXPECT_EQ(RaisedBy([&] {
                  Calls::LoadAsset_Internal(bundle.Get(), sys::String::NewUTF8("bat"), ObjectType());
              }).className,
              "NullReferenceException");
    RemoveAssetBundleInterface();
    bundle = nullptr;
    sys::RuntimeCollectPending();
}
