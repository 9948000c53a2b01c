#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/tests/ObjectModelTestEnvironment.h"
#include "Runtime/Transform/Transform.h"
#include "game/core/generic/HierarchyUtil.h"
#include "game/core/generic/ReflectionUtil.h"
#include "platform/scripting-runtime/ScriptBuilder.h"
#include "platform/scripting-runtime/ScriptCorlib.h"
#include "platform/scripting-runtime/ScriptRuntime.h"
#include "scripting-api/Core/ManagedStreamHelpers.h"
#include "scripting-api/Core/Transform.h"
#include "scripting-api/Core/tests/ScriptingApiTestFixture.h"

using namespace scriptapitests;
using ScriptTransform = BrumeEngine::Transform;

namespace
{
std::string Name(BrumeEngine::Object* object)
{
    sys::String* name = object->get_name();
    std::string text;
    for (int32_t i = 0; name != nullptr && i < name->Length(); ++i)
        text += static_cast<char>(name->Chars()[i]);
    return text;
}

class HierarchyTest : public testing::Test
{
protected:
    void SetUp() override { StartScriptingApi(); }
    void TearDown() override
    {
        for (GameObject* go : m_Roots)
            DestroyTestGameObject(go);
        sys::RuntimeCollectPending();
    }
    GameObject* Root(const char* name)
    {
        m_Roots.push_back(MakeGameObject(name));
        return m_Roots.back();
    }
    std::vector<GameObject*> m_Roots;
};

// Public reference fields of the class itself are searched in order.
class FieldOwnerBase : public sys::Object
{
    BRUME_SCRIPT_CLASS(FieldOwnerBase, sys::Object)
public:
    sys::Ref<ScriptTransform> inherited;
};
class FieldOwner : public FieldOwnerBase
{
    BRUME_SCRIPT_CLASS(FieldOwner, FieldOwnerBase)
public:
    int32_t number = 0;
    sys::Ref<ScriptTransform> hidden;
    sys::Ref<ScriptTransform> gone;
    sys::Ref<sys::Object> other;
    sys::Ref<ScriptTransform> first;
    sys::Ref<ScriptTransform> second;
};
} // namespace

BRUME_SCRIPT_CLASS_IMPL(FieldOwnerBase, "GameGenericTests.dll", "", [](sys::ClassBuilder<FieldOwnerBase>& c) {
    c.Field("inherited", &FieldOwnerBase::inherited);
})
BRUME_SCRIPT_CLASS_IMPL(FieldOwner, "GameGenericTests.dll", "", [](sys::ClassBuilder<FieldOwner>& c) {
    c.Field("number", &FieldOwner::number)
        .Field("hidden", &FieldOwner::hidden, sys::kFieldPrivate)
        .Field("gone", &FieldOwner::gone)
        .Field("other", &FieldOwner::other)
        .Field("first", &FieldOwner::first)
        .Field("second", &FieldOwner::second);
})

TEST_F(HierarchyTest, ForEachComponentVisitsRootThenEachSubtree)
{
    GameObject* root = Root("root");
    GameObject* a = MakeGameObject("a", root);
    MakeGameObject("a1", a);
    GameObject* a2 = MakeGameObject("a2", a);
    MakeGameObject("a2x", a2);
    GameObject* b = MakeGameObject("b", root);
    MakeGameObject("b1", b);
    std::vector<std::string> seen;
    game::HierarchyUtil::ForEachComponent<ScriptTransform>(Wrap<ScriptTransform>(root->QueryTransform()),
                                                           [&](ScriptTransform* t) { seen.push_back(Name(t)); });
    EXPECT_EQ(seen, (std::vector<std::string>{"root", "a", "a1", "a2", "a2x", "b", "b1"}));
}

TEST_F(HierarchyTest, ForEachComponentWalksADeepChainWithoutRecursion)
{
    GameObject* root = Root("root");
    GameObject* tip = root;
    const int depth = 2000;
    for (int i = 0; i < depth; ++i)
        tip = MakeGameObject("link", tip);
    int visits = 0;
    game::HierarchyUtil::ForEachComponent<ScriptTransform>(Wrap<ScriptTransform>(root->QueryTransform()),
                                                           [&](ScriptTransform*) { ++visits; });
    EXPECT_EQ(visits, depth + 1);
    // A missing action is only an error once something is found.
    using Action = std::function<void(ScriptTransform*)>;
    EXPECT_THROW(game::HierarchyUtil::ForEachComponent<ScriptTransform>(Wrap<ScriptTransform>(root->QueryTransform()), Action()),
                 sys::ScriptException);
}

TEST_F(HierarchyTest, FindFieldValueTakesTheFirstLivePublicFieldOfItsOwnClass)
{
    GameObject* live = Root("live");
    GameObject* later = Root("later");
    GameObject* doomed = MakeGameObject("doomed");
    auto owner = sys::New<FieldOwner>();
    owner->inherited = Wrap<ScriptTransform>(Root("inherited")->QueryTransform());
    owner->hidden = Wrap<ScriptTransform>(Root("hidden")->QueryTransform());
    owner->gone = Wrap<ScriptTransform>(doomed->QueryTransform());
    owner->other = sys::String::NewUTF8("not a transform");
    DestroyTestGameObject(doomed);
    EXPECT_THROW(game::ReflectionUtil::FindFieldValue<ScriptTransform>(owner.Get()), sys::ScriptException);
    try
    {
        game::ReflectionUtil::FindFieldValue<ScriptTransform>(owner.Get());
    }
    catch (const sys::ScriptException& e)
    {
        EXPECT_TRUE(e.Get()->IsInstanceOf(BrumeEngine::ObjectMissingException::StaticClass()));
    }
    owner->second = Wrap<ScriptTransform>(later->QueryTransform());
    EXPECT_EQ(Name(game::ReflectionUtil::FindFieldValue<ScriptTransform>(owner.Get())), "later");
    owner->first = Wrap<ScriptTransform>(live->QueryTransform());
    EXPECT_EQ(Name(game::ReflectionUtil::FindFieldValue<ScriptTransform>(owner.Get())), "live");
    EXPECT_THROW(game::ReflectionUtil::FindFieldValue<ScriptTransform>(nullptr), sys::ScriptException);
}
