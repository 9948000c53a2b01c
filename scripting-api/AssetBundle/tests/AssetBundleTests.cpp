// Loads from a bundle: the checks before the engine call, the name it is
// given and the conversions of what comes back (stand-ins of the engine's
// bundle calls, which record what they are given).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/tests/ObjectModelTestEnvironment.h"
#include "platform/scripting-runtime/ScriptRuntime.h"
#include "scripting-api/AssetBundle/AssetBundle.h"
#include "scripting-api/Core/GameObject.h"
#include "scripting-api/Core/Transform.h"
#include "scripting-api/Core/tests/ScriptingApiTestFixture.h"
#include "scripting-api/Core/tests/TestSupport.h"

using namespace scriptapitests;
namespace BE = BrumeEngine;

namespace
{
std::vector<std::string> g_Calls;
sys::Object* g_Asset = nullptr;
sys::Array* g_Assets = nullptr;

sys::Object* LoadAssetStandIn(sys::Object*, sys::String* name, sys::Object* type)
{
    g_Calls.push_back("LoadAsset " + Text(name) + " " + static_cast<sys::TypeObject*>(type)->Class()->name);
    return g_Asset;
}
sys::Array* LoadAllStandIn(sys::Object*, sys::String* name, sys::Object* type)
{
    g_Calls.push_back("LoadAll '" + Text(name) + "' " + static_cast<sys::TypeObject*>(type)->Class()->name);
    return g_Assets;
}

sys::String* S(const char* text)
{
    return sys::String::NewUTF8(text);
}
sys::TypeObject* TypeOf(sys::ScriptClass* klass)
{
    return sys::TypeObject::For(klass);
}
} // namespace

TEST(AssetBundleTest, ChecksInOrderThenTheEngineCallAndTheCasts)
{
    StartScriptingApi();
    sys::Ref<BE::AssetBundle> bundle =
        static_cast<BE::AssetBundle*>(sys::RuntimeNewObject(BE::AssetBundle::StaticClass()));

    // Stand-ins in place of the engine's calls.
    sys::RuntimeAddInternalCall("BrumeEngine.AssetBundle::LoadAsset_Internal",
                                reinterpret_cast<const void*>(&LoadAssetStandIn));
    sys::RuntimeAddInternalCall("BrumeEngine.AssetBundle::LoadAssetWithSubAssets_Internal",
                                reinterpret_cast<const void*>(&LoadAllStandIn));

    struct Case
    {
        const char* name;
        sys::String* assetName;
        sys::TypeObject* type;
        const char* raised;
    };
    const Case cases[] = {
        {"null name and null type", nullptr, nullptr, "NullReferenceException"},
        {"empty name and null type", S(""), nullptr, "ArgumentException"},
        {"null type", S("bat"), nullptr, "NullReferenceException"},
    };
    std::vector<std::string> messages;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Raised raised = RaisedBy([&] { bundle->LoadAsset(c.assetName, c.type); });
        EXPECT_EQ(raised.className, c.raised);
        messages.push_back(raised.message);
    }
    // The null name is reported, not the null type.
    EXPECT_NE(messages[0], messages[2]);
    EXPECT_EQ(RaisedBy([&] { bundle->LoadAllAssets(nullptr); }).message, messages[2]);
    EXPECT_TRUE(g_Calls.empty());

    GameObject* native = MakeGameObject("Bat");
    BE::GameObject* go = Wrap<BE::GameObject>(native);
    g_Asset = go;
    EXPECT_EQ(bundle->LoadAsset<BE::GameObject>(S("bat")), go);
    const Raised raised = RaisedBy([&] { bundle->LoadAsset<BE::Transform>(S("bat")); });
    EXPECT_EQ(raised.className, "InvalidCastException");
    EXPECT_EQ(raised.message, "Unable to cast object of type 'GameObject' to type 'Transform'.");
    g_Asset = nullptr;
    EXPECT_EQ(bundle->LoadAsset<BE::Transform>(S("missing")), nullptr);

    // All assets: the empty name; a foreign element stops the conversion.
    sys::Ref<sys::Array> assets = sys::Array::New(BE::Object::StaticClass(), 2);
    assets->SetRef(0, go);
    assets->SetRef(1, go->get_transform());
    g_Assets = assets.Get();
    EXPECT_EQ(RaisedBy([&] { bundle->LoadAllAssets<BE::GameObject>(); }).className, "InvalidCastException");
    sys::Array* objects = bundle->LoadAllAssets<BE::Object>();
    ASSERT_NE(objects, nullptr);
    EXPECT_EQ(objects->ElementClass(), BE::Object::StaticClass());
    EXPECT_EQ(objects->Length(), 2u);
    g_Assets = nullptr;
    EXPECT_EQ(bundle->LoadAllAssets<BE::Object>(), nullptr);

    EXPECT_EQ(g_Calls, (std::vector<std::string>{"LoadAsset bat GameObject", "LoadAsset bat Transform",
                                                 "LoadAsset missing Transform", "LoadAll '' GameObject",
                                                 "LoadAll '' Object", "LoadAll '' Object"}));
    BE::Object::DestroyImmediate(go);
    assets = nullptr;
    sys::RuntimeCollectPending();
}
