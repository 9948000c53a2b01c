// The coroutine entry points the engine calls by name, the marker
// attributes and the time calls.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/BaseClasses/tests/ObjectModelTestEnvironment.h"
#include "Runtime/Export/TimeBindings.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogCapture.h"
#include "platform/scripting-runtime/Routine.h"
#include "platform/scripting-runtime/ScriptBuilder.h"
#include "platform/scripting-runtime/ScriptRuntime.h"
#include "scripting-api/Core/Bindings.h"
#include "scripting-api/Core/ScriptableObject.h"
#include "scripting-api/Core/tests/ScriptingApiTestFixture.h"
#include "scripting-api/Core/tests/TestSupport.h"

using namespace scriptapitests;
using BrumeEngine::SetupCoroutine;

namespace
{
namespace TimeCalls
{
BRUME_TIME_BINDINGS(BRUME_SCRIPT_SLOT)
}

// A behaviour stand-in whose methods record how they were reached.
class InvokeTarget : public sys::Object
{
    BRUME_SCRIPT_CLASS(InvokeTarget, sys::Object)
public:
    std::string log;
    void Ping() { log += "Ping()"; }
    void Ping(int32_t value) { log += "Ping(" + std::to_string(value) + ")"; }
    void Named(sys::String* text) { log += "Named(" + Text(text) + ")"; }
    sys::Routine Twice()
    {
        co_yield nullptr;
        co_yield nullptr;
    }
};

class DerivedTarget : public InvokeTarget
{
    BRUME_SCRIPT_CLASS(DerivedTarget, InvokeTarget)
};

class SetupCoroutineTest : public testing::Test
{
protected:
    void SetUp() override { StartScriptingApi(); }
    void TearDown() override { sys::RuntimeCollectPending(); }
};
} // namespace

BRUME_SCRIPT_CLASS_IMPL(InvokeTarget, "Tests.dll", "", [](sys::ClassBuilder<InvokeTarget>& c) {
    c.Method("Ping", static_cast<void (InvokeTarget::*)()>(&InvokeTarget::Ping))
        .Method("Ping", static_cast<void (InvokeTarget::*)(int32_t)>(&InvokeTarget::Ping))
        .Method("Named", &InvokeTarget::Named);
})
BRUME_SCRIPT_CLASS_IMPL(DerivedTarget, "Tests.dll", "", [](sys::ClassBuilder<DerivedTarget>&) {})

TEST_F(SetupCoroutineTest, InvokeMoveNextWritesOneByte)
{
    sys::Ref<InvokeTarget> target = sys::New<InvokeTarget>();
    sys::Routine routine = target->Twice();
    uint8_t moved = 7;
    const Raised zero = RaisedBy([&] { SetupCoroutine::InvokeMoveNext(routine.Get(), 0); });
    EXPECT_EQ("ArgumentException", zero.className);
    EXPECT_EQ("returnValueAddress", zero.parameter);
    EXPECT_EQ(7, moved);
    for (uint8_t expected : {1, 1, 0})
    {
        SetupCoroutine::InvokeMoveNext(routine.Get(), reinterpret_cast<intptr_t>(&moved));
        EXPECT_EQ(expected, moved);
    }
    EXPECT_EQ("NullReferenceException",
              RaisedBy([&] { SetupCoroutine::InvokeMoveNext(nullptr, reinterpret_cast<intptr_t>(&moved)); }).className);
}

TEST_F(SetupCoroutineTest, InvokeMemberPicksByArgument)
{
    sys::Ref<DerivedTarget> target = sys::New<DerivedTarget>();
    SetupCoroutine::InvokeMember(target.Get(), sys::String::NewUTF8("Ping"), nullptr);
    SetupCoroutine::InvokeMember(target.Get(), sys::String::NewUTF8("Ping"), sys::Box(int32_t(5)));
    SetupCoroutine::InvokeMember(target.Get(), sys::String::NewUTF8("Named"), sys::String::NewUTF8("x"));
    EXPECT_EQ("Ping()Ping(5)Named(x)", target->log);
    // No overload takes a float, and none of the name exists.
    EXPECT_EQ("MissingMethodException",
              RaisedBy([&] { SetupCoroutine::InvokeMember(target.Get(), sys::String::NewUTF8("Ping"), sys::Box(1.5f)); })
                  .className);
    EXPECT_EQ("MissingMethodException",
              RaisedBy([&] { SetupCoroutine::InvokeMember(target.Get(), sys::String::NewUTF8("Gone"), nullptr); })
                  .className);
    EXPECT_EQ("NullReferenceException",
              RaisedBy([] { SetupCoroutine::InvokeMember(nullptr, sys::String::NewUTF8("Ping"), nullptr); }).className);
}

TEST_F(SetupCoroutineTest, MarkerAttributesAndYieldFields)
{
    auto formerly = sys::New<BrumeEngine::FormerlySerializedAsAttribute>(sys::String::NewUTF8("m_Old"));
    EXPECT_EQ("m_Old", Text(formerly->m_oldName.Get()));
    EXPECT_STREQ("BrumeEngine.Serialization", formerly->GetClass()->nameSpace);
    sys::TypeObject* type = sys::TypeObject::For(BrumeEngine::ScriptableObject::StaticClass());
    auto required = sys::New<BrumeEngine::RequireComponent>(type);
    EXPECT_EQ(type, required->m_Type0.Get());
    EXPECT_EQ(nullptr, required->m_Type1.Get());
    // The engine reads the seconds as the first field.
    auto wait = sys::New<BrumeEngine::WaitForSeconds>(0.25f);
    EXPECT_EQ(0.25f, *reinterpret_cast<const float*>(reinterpret_cast<const char*>(wait.Get()) + 16));
    EXPECT_EQ(16, BrumeEngine::WaitForSeconds::StaticClass()->FindField("m_Seconds")->offset);
}

TEST_F(SetupCoroutineTest, TimeScaleRefusesNegativeValues)
{
    TimeCalls::set_timeScale(0.5f);
    EXPECT_EQ(0.5f, TimeCalls::get_timeScale());
    {
        LogCapture log;
        TimeCalls::set_timeScale(-1.0f);
        EXPECT_EQ(1u, log.Count("Time.timeScale is out of range. The value cannot be less than 0.0"));
    }
    EXPECT_EQ(0.5f, TimeCalls::get_timeScale());
    TimeCalls::set_timeScale(1.0f);
    EXPECT_EQ(static_cast<float>(GetTimeManager().GetCurTime()), TimeCalls::get_time());
    EXPECT_EQ(static_cast<int32_t>(GetTimeManager().GetFrameCount()), TimeCalls::get_frameCount());
}
