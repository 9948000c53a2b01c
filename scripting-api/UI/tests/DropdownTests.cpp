// The dropdown's component helper: the existing component, else a new one.
#include <gtest/gtest.h>

#include "platform/scripting-runtime/ScriptBuilder.h"
#include "scripting-api/Core/MonoBehaviour.h"
#include "scripting-api/Core/Transform.h"
#include "scripting-api/Core/tests/ScriptingApiTestFixture.h"
#include "scripting-api/Core/tests/TestSupport.h"
#include "scripting-api/UI/Dropdown.h"

using namespace scriptapitests;
namespace BE = BrumeEngine;

namespace
{
class ItemLabel : public BE::MonoBehaviour
{
    BRUME_SCRIPT_CLASS(ItemLabel, BE::MonoBehaviour)
};
} // namespace

BRUME_SCRIPT_CLASS_IMPL(ItemLabel, "Tests.dll", "", [](sys::ClassBuilder<ItemLabel>&) {})

TEST(DropdownTest, EnsureComponentKeepsALiveOneAndAddsOtherwise)
{
    StartScriptingApi();
    EXPECT_EQ(RaisedBy([] { BE::UI::Dropdown::EnsureComponent<ItemLabel>(nullptr); }).className,
              "NullReferenceException");

    sys::Ref<BE::GameObject> go = BE::GameObject::Create(sys::String::NewUTF8("Item"));
    EXPECT_EQ(BE::UI::Dropdown::EnsureComponent<BE::Transform>(go.Get()), go->get_transform());
    sys::Ref<ItemLabel> added = BE::UI::Dropdown::EnsureComponent<ItemLabel>(go.Get());
    ASSERT_NE(added.Get(), nullptr);
    EXPECT_EQ(BE::UI::Dropdown::EnsureComponent<ItemLabel>(go.Get()), added.Get());
    sys::Ref<sys::Array> all = go->GetComponents<ItemLabel>();
    EXPECT_EQ(all->Length(), 1u);

    // A destroyed one is replaced.
    BE::Object::DestroyImmediate(added.Get());
    ItemLabel* replaced = BE::UI::Dropdown::EnsureComponent<ItemLabel>(go.Get());
    ASSERT_NE(replaced, nullptr);
    EXPECT_NE(replaced, added.Get());
    BE::Object::DestroyImmediate(go.Get());
}
