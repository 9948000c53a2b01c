// The animator's behaviours by type over a stand-in of its engine call.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scripting-runtime/ScriptBuilder.h"
#include "platform/scripting-runtime/ScriptRuntime.h"
#include "scripting-api/Animation/Animator.h"
#include "scripting-api/Core/ScriptableObject.h"
#include "scripting-api/Core/tests/ScriptingApiTestFixture.h"
#include "scripting-api/Core/tests/TestSupport.h"

using namespace scriptapitests;
namespace BE = BrumeEngine;

namespace
{
class SwingState : public BE::ScriptableObject
{
    BRUME_SCRIPT_CLASS(SwingState, BE::ScriptableObject)
};
class PitchState : public BE::ScriptableObject
{
    BRUME_SCRIPT_CLASS(PitchState, BE::ScriptableObject)
};

std::vector<std::string> g_Asked;
sys::Array* g_Behaviours = nullptr;

sys::Array* InternalGetBehavioursStandIn(sys::Object*, sys::Object* type)
{
    g_Asked.push_back(static_cast<sys::TypeObject*>(type)->Class()->name);
    return g_Behaviours;
}
} // namespace

BRUME_SCRIPT_CLASS_IMPL(SwingState, "Tests.dll", "", [](sys::ClassBuilder<SwingState>&) {})
BRUME_SCRIPT_CLASS_IMPL(PitchState, "Tests.dll", "", [](sys::ClassBuilder<PitchState>&) {})

TEST(AnimatorTest, BehavioursByTypeAreConvertedElementByElement)
{
    StartScriptingApi();
    sys::Ref<BE::Animator> animator = static_cast<BE::Animator*>(sys::RuntimeNewObject(BE::Animator::StaticClass()));
    EXPECT_EQ(RaisedBy([&] { animator->GetBehaviours<SwingState>(); }).className, "MissingMethodException");
    sys::RuntimeAddInternalCall("BrumeEngine.Animator::InternalGetBehaviours",
                                reinterpret_cast<const void*>(&InternalGetBehavioursStandIn));

    sys::Ref<SwingState> swing = static_cast<SwingState*>(sys::RuntimeNewObject(SwingState::StaticClass()));
    sys::Ref<PitchState> pitch = static_cast<PitchState*>(sys::RuntimeNewObject(PitchState::StaticClass()));
    sys::Ref<sys::Array> found = sys::Array::New(BE::ScriptableObject::StaticClass(), 3);
    found->SetRef(0, swing.Get());
    found->SetRef(2, swing.Get());
    g_Behaviours = found.Get();
    sys::Array* typed = animator->GetBehaviours<SwingState>();
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->ElementClass(), SwingState::StaticClass());
    EXPECT_EQ(typed->GetRef(0), swing.Get());
    EXPECT_EQ(typed->GetRef(1), nullptr);

    // A foreign element raises; nothing is returned.
    found->SetRef(1, pitch.Get());
    EXPECT_EQ(RaisedBy([&] { animator->GetBehaviours<SwingState>(); }).className, "InvalidCastException");
    g_Behaviours = nullptr;
    EXPECT_EQ(animator->GetBehaviours<PitchState>(), nullptr);
    EXPECT_EQ(g_Asked, (std::vector<std::string>{"SwingState", "SwingState", "PitchState"}));
    g_Behaviours = nullptr;
    found = nullptr;
    sys::RuntimeCollectPending();
}
