// The engine support operations of the application, gradient, culling-group
// and playable bindings.
#include <gtest/gtest.h>

#include "Runtime/Camera/CullingGroup.h"
#include "Runtime/Export/EngineApiSupport.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "platform/scripting-runtime/ScriptBuilder.h"
#include "platform/scripting-runtime/ScriptCorlib.h"
#include "platform/scripting-runtime/ScriptRuntime.h"
#include "scripting-api/Core/Gizmos.h"
#include "scripting-api/Core/tests/ScriptingApiTestFixture.h"
#include "scripting-api/Core/tests/TestSupport.h"

using namespace scriptapitests;

namespace
{
// A scripting culling-group handle: the native group first.
class CullingGroupHandle : public sys::Object
{
    BRUME_SCRIPT_CLASS(CullingGroupHandle, sys::Object)
public:
    void* m_Ptr = nullptr;
};

// The scripting GradientColorKey's layout: colour, then time.
struct TestColorKey
{
    float r, g, b, a, time;
};
} // namespace
BRUME_SCRIPT_VALUE_TYPE(TestColorKey)
BRUME_SCRIPT_CLASS_IMPL(CullingGroupHandle, "Tests.dll", "", [](sys::ClassBuilder<CullingGroupHandle>&) {})
BRUME_SCRIPT_VALUE_TYPE_IMPL(TestColorKey, "Tests.dll", "", [](sys::ClassBuilder<TestColorKey>& c) {
    c.Field("r", &TestColorKey::r).Field("g", &TestColorKey::g).Field("b", &TestColorKey::b);
    c.Field("a", &TestColorKey::a).Field("time", &TestColorKey::time);
})

TEST(EngineApiSupport, GradientKeysAndEvaluation)
{
    StartScriptingApi();
    Gradient* gradient = Gradient_Bindings::Init();
    auto keys = [](int count) {
        sys::Array* array = sys::Array::New(sys::ValueClass<TestColorKey>::Get(), static_cast<uintptr_t>(count));
        for (int i = 0; i < count; ++i)
            *static_cast<TestColorKey*>(array->ElementAddress(static_cast<uintptr_t>(i))) =
                TestColorKey{1.0f, 0.0f, 0.0f, 1.0f, count > 1 ? float(i) / float(count - 1) : 0.0f};
        return sys::Ref<sys::Array>(array);
    };
    {
        LogCapture log;
        Gradient_Bindings::SetColorKeys(*gradient, keys(9).Get());
        Gradient_Bindings::SetColorKeys(*gradient, nullptr);
        EXPECT_EQ(1u, log.Count("Max number of color keys is 8 (given 9)"));
        EXPECT_EQ(1u, log.Count("SetKeys: Invalid input ColorKey array"));
    }
    EXPECT_EQ(2, gradient->m_NumColorKeys);
    EXPECT_EQ(1.0f, Gradient_Bindings::Evaluate(*gradient, 0.5f).g);

    Gradient_Bindings::SetColorKeys(*gradient, keys(8).Get());
    EXPECT_EQ(8, gradient->m_NumColorKeys);
    const ColorRGBAf past = Gradient_Bindings::Evaluate(*gradient, 7.0f);
    const ColorRGBAf end = Gradient_Bindings::Evaluate(*gradient, 1.0f);
    EXPECT_EQ(end.r, past.r);
    EXPECT_EQ(1.0f, past.r);
    EXPECT_EQ(0.0f, past.g);
    Gradient_Bindings::Cleanup(gradient);
    Gradient_Bindings::Cleanup(nullptr);
}

TEST(EngineApiSupport, LogCallbackBridgeRegistersOnce)
{
    auto& list = GetGlobalCallbacks().logMessage;
    Application_Bindings::SetLogCallbackDefined(true);
    const auto count = list.GetCount();
    Application_Bindings::SetLogCallbackDefined(true);
    EXPECT_EQ(count, list.GetCount());
    EXPECT_TRUE(list.Contains(ApplicationLogCallback));
    Application_Bindings::SetLogCallbackDefined(false);
    EXPECT_FALSE(list.Contains(ApplicationLogCallback));
}

TEST(EngineApiSupport, CullingGroupFinalizer)
{
    LogCapture log;
    CullingGroup_Bindings::FinalizerFailure(new CullingGroup());
    CullingGroup_Bindings::Dispose(nullptr);
    EXPECT_EQ(1u, log.Count("Culling group was not disposed. You have to call Dispose explicitly from the main thread. "
                            "This will likely result in a crash."));
}

TEST(EngineApiSupport, CullingGroupCallsAreRegistered)
{
    StartScriptingApi();
    using Call = void (*)(sys::Object*);
    const Call dispose = reinterpret_cast<Call>(sys::RuntimeResolveInternalCall("BrumeEngine.CullingGroup::DisposeInternal()"));
    const Call finalizerFailure =
        reinterpret_cast<Call>(sys::RuntimeResolveInternalCall("BrumeEngine.CullingGroup::FinalizerFailure()"));
    ASSERT_NE(nullptr, dispose);
    ASSERT_NE(nullptr, finalizerFailure);
    LogCapture log;
    sys::Ref<CullingGroupHandle> handle = sys::New<CullingGroupHandle>();
    // A released handle is refused before anything is freed.
    const Raised released = RaisedBy([&] { dispose(handle.Get()); });
    EXPECT_EQ("ArgumentNullException", released.className);
    EXPECT_EQ("_brume_self", released.parameter);
    handle->m_Ptr = new CullingGroup();
    dispose(handle.Get());
    handle->m_Ptr = new CullingGroup();
    finalizerFailure(handle.Get());
    EXPECT_EQ(1u, log.Count("Culling group was not disposed. You have to call Dispose explicitly from the main thread. "
                            "This will likely result in a crash."));
}

TEST(EngineApiSupport, PlayableHandles)
{
    StartScriptingApi();
    PlayableNode node;
    node.version = 4;
    PlayableHandle current{&node, 5};
    EXPECT_TRUE(PlayableHandleCheck(current, false));
    node.version = 6; // destroyed: the version moved on
    const Raised stale = RaisedBy([&] { PlayableHandleCheck(current, true); });
    EXPECT_EQ("ArgumentException", stale.className);
    EXPECT_EQ("The Playable is invalid. It has either been Disposed or was never created.", stale.message);
    const Raised none = RaisedBy([] { PlayableHandleCheck(PlayableHandle::Null(), false); });
    EXPECT_EQ("ArgumentNullException", none.className);
    EXPECT_EQ("The Playable is null.", none.message);
    EXPECT_TRUE(PlayableHandleCheck(PlayableHandle::Null(), true));
    EXPECT_EQ("ArgumentException", RaisedBy([] { PlayableHandleCheck(PlayableHandle{}, true); }).className);
}

// Shapes keep the colour current when drawn; a caller drawing every frame
// without clearing keeps the newest shapes only, never an endless record.
TEST(GizmosTest, RecordsShapesWithTheirColourAndStaysBounded)
{
    using BrumeEngine::Color;
    using BrumeEngine::Gizmos;
    using BrumeEngine::Vector3;
    Gizmos::Clear();
    Gizmos::DrawLine(Vector3(0, 0, 0), Vector3(1, 0, 0));
    Gizmos::set_color(Color::get_green());
    Gizmos::DrawSphere(Vector3(0, 1, 0), 0.5f);
    ASSERT_EQ(Gizmos::GetLines().size(), 1u);
    EXPECT_EQ(Gizmos::GetLines()[0].color.r, 1.0f); // white before any colour
    ASSERT_EQ(Gizmos::GetSpheres().size(), 1u);
    EXPECT_EQ(Gizmos::GetSpheres()[0].color.g, 1.0f);
    EXPECT_EQ(Gizmos::GetSpheres()[0].color.r, 0.0f);

    for (int i = 0; i < 200000; ++i)
        Gizmos::DrawLine(Vector3(static_cast<float>(i), 0, 0), Vector3());
    EXPECT_LE(Gizmos::GetLines().size(), size_t{1} << 16);
    EXPECT_EQ(Gizmos::GetLines().back().from.x, 199999.0f);
    Gizmos::Clear();
    EXPECT_TRUE(Gizmos::GetLines().empty());
    EXPECT_EQ(Gizmos::get_color().b, 1.0f);
}
