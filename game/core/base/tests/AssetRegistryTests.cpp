#include <gtest/gtest.h>

#include "Runtime/BaseClasses/tests/ObjectModelTestEnvironment.h"
#include "game/core/base/AssetRegistry.h"
#include "game/core/base/ExpireTimer.h"
#include "game/core/base/ResourceCache.h"
#include "platform/scripting-runtime/ScriptCorlib.h"
#include "platform/scripting-runtime/ScriptRuntime.h"
#include "scripting-api/Core/GameObject.h"
#include "scripting-api/Core/Transform.h"
#include "scripting-api/Core/tests/ScriptingApiTestFixture.h"

namespace BE = BrumeEngine;

namespace
{
class AssetRegistryTest : public testing::Test
{
protected:
    void SetUp() override
    {
        scriptapitests::StartScriptingApi();
        m_Object = BE::GameObject::Create(sys::String::NewUTF8("asset"));
    }
    void TearDown() override
    {
        game::AssetRegistry::SetBootSettings(nullptr);
        BE::Object::DestroyImmediate(m_Object.Get());
        sys::RuntimeCollectPending();
    }
    sys::Ref<BE::GameObject> m_Object;
};

bool RaisesNullReference(const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (const sys::ScriptException& e)
    {
        return e.Get()->IsInstanceOf(sys::NullReferenceException::StaticClass());
    }
    return false;
}
} // namespace

TEST_F(AssetRegistryTest, GetFollowsTheLoadMode)
{
    game::AssetRegistry registry;
    EXPECT_TRUE(RaisesNullReference([&] { registry.Get<BE::GameObject>("UI/Icon"); }));
    game::AssetBootSettings settings;
    game::AssetRegistry::SetBootSettings(&settings);

    EXPECT_TRUE(registry.Register("UI\\Icon", m_Object.Get()));
    EXPECT_FALSE(registry.Register("ui/icon", nullptr)); // the path is taken
    struct Row
    {
        int32_t mode;
        const char* path;
        bool found;
    };
    static const Row rows[] = {
        {1, "ui/icon", true}, {1, "UI/ICON", true}, {1, "ui/other", false},
        // Mode 0 loads directly (nothing is built in under that path).
        {0, "ui/icon", false},
        {2, "ui/icon", false}, {-1, "ui/icon", false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.mode);
        SCOPED_TRACE(row.path);
        settings.loadMode = row.mode;
        EXPECT_EQ(registry.Get<BE::GameObject>(row.path), row.found ? m_Object.Get() : nullptr);
    }
    // A registered object of another class is no T.
    settings.loadMode = 1;
    EXPECT_EQ(registry.Get<BE::Transform>("ui/icon"), nullptr);
    EXPECT_TRUE(RaisesNullReference([&] { registry.Get<BE::GameObject>(nullptr); }));
    settings.loadMode = 2;
    EXPECT_EQ(registry.Get<BE::GameObject>(nullptr), nullptr);
}

TEST_F(AssetRegistryTest, ResourceCacheForwardsToItsLoader)
{
    game::ResourceCache* cache = game::ResourceCache::get_Instance();
    ASSERT_NE(cache->get_Loader(), nullptr);
    EXPECT_EQ(cache->LoadFromLoader<BE::GameObject>(sys::String::NewUTF8("missing/thing")), nullptr);
    sys::Array* all = cache->LoadAllAssets<BE::GameObject>(sys::String::NewUTF8("missing"));
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(all->Length(), 0u);
    sys::Ref<game::AssetLoader> loader = cache->get_Loader();
    cache->set_Loader(nullptr);
    EXPECT_TRUE(RaisesNullReference([&] { cache->LoadAllAssets<BE::GameObject>(sys::String::NewUTF8("x")); }));
    EXPECT_TRUE(RaisesNullReference([&] { cache->LoadFromLoader<BE::GameObject>(sys::String::NewUTF8("x")); }));
    cache->set_Loader(loader.Get());
}
