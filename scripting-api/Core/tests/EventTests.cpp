// Engine events: call order, removal, destroyed targets, changes during an
// invoke, the argument-array path and fixed-argument calls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scripting-runtime/ScriptBuilder.h"
#include "platform/scripting-runtime/ScriptRuntime.h"
#include "scripting-api/Core/BrumeEvent.h"
#include "scripting-api/Core/Color.h"
#include "scripting-api/Core/Object.h"
#include "scripting-api/Core/tests/ScriptingApiTestFixture.h"
#include "scripting-api/Core/tests/TestSupport.h"

using namespace BrumeEngine::Events;
using namespace scriptapitests;
namespace BE = BrumeEngine;

namespace
{
std::vector<std::string>& Heard()
{
    static std::vector<std::string> heard;
    return heard;
}

// A listener target that is an engine object: clearing m_CachedPtr stands
// for its native object being destroyed.
class Recorder : public BE::Object
{
    BRUME_SCRIPT_CLASS(Recorder, BE::Object)
public:
    std::string name;
    void Note() { Heard().push_back(name); }
    void Hear(int32_t value) { Heard().push_back(name + ":" + std::to_string(value)); }
    void HearText(sys::Object* value) { Heard().push_back(name + ":" + (value != nullptr ? "obj" : "null")); }
    void HearColor(BE::Color c) { Heard().push_back(name + ":" + std::to_string(c.g)); }
};
} // namespace

BRUME_SCRIPT_CLASS_IMPL(Recorder, "Tests.dll", "", [](sys::ClassBuilder<Recorder>& c) {
    c.Method("Note", &Recorder::Note).Method("Hear", &Recorder::Hear).Method("HearText", &Recorder::HearText);
    c.Method("HearColor", &Recorder::HearColor);
})

namespace
{
int g_Alive = 0;

class EventTest : public testing::Test
{
protected:
    void SetUp() override
    {
        StartScriptingApi();
        Heard().clear();
    }
    void TearDown() override
    {
        for (auto& recorder : m_Recorders)
            recorder->m_CachedPtr = nullptr;
        m_Recorders.clear();
        sys::RuntimeCollectPending();
    }
    Recorder* MakeRecorder(const char* name)
    {
        sys::Ref<Recorder> recorder = sys::New<Recorder>();
        recorder->name = name;
        recorder->m_CachedPtr = &g_Alive;
        m_Recorders.push_back(recorder);
        return recorder.Get();
    }
    static sys::Ref<sys::Delegate> Action(Recorder* target, const char* method)
    {
        return sys::Delegate::Create(target, Recorder::StaticClass()->FindMethod(method));
    }
    static sys::ScriptMethod* Method(const char* name) { return Recorder::StaticClass()->FindMethod(name); }

    std::vector<sys::Ref<Recorder>> m_Recorders;
};

std::vector<std::string> List(std::initializer_list<const char*> items)
{
    return std::vector<std::string>(items.begin(), items.end());
}
} // namespace

TEST_F(EventTest, PersistentCallsRunFirstAndRemovalTakesEveryRuntimeMatch)
{
    Recorder* p1 = MakeRecorder("P1");
    Recorder* p2 = MakeRecorder("P2");
    Recorder* r1 = MakeRecorder("R1");
    Recorder* r2 = MakeRecorder("R2");
    sys::Ref<BrumeEvent1<int32_t>> event = sys::New<BrumeEvent1<int32_t>>();
    event->AddListener(Action(r1, "Hear").Get());
    event->AddPersistentCall(event->GetDelegate(p1, Method("Hear")).Get());
    event->AddListener(Action(r2, "Hear").Get());
    event->AddPersistentCall(event->GetDelegate(p2, Method("Hear")).Get());
    event->Invoke(7);
    EXPECT_EQ(List({"P1:7", "P2:7", "R1:7", "R2:7"}), Heard());

    // A doubled runtime listener goes twice over; the persistent call to the
    // same method stays.
    event->AddListener(Action(r1, "Hear").Get());
    event->AddPersistentCall(event->GetDelegate(r1, Method("Hear")).Get());
    event->RemoveListener(Action(r1, "Hear").Get());
    Heard().clear();
    event->Invoke(1);
    EXPECT_EQ(List({"P1:1", "P2:1", "R1:1", "R2:1"}), Heard());
    EXPECT_EQ(1u, event->GetCalls().RuntimeCount());

    event->ClearRuntimeListeners();
    Heard().clear();
    event->Invoke(2);
    EXPECT_EQ(List({"P1:2", "P2:2", "R1:2"}), Heard());
    EXPECT_EQ("NullReferenceException", RaisedBy([&] { event->RemoveListener(nullptr); }).className);
}

TEST_F(EventTest, DestroyedTargetsAreSilentOnBothPaths)
{
    Recorder* gone = MakeRecorder("gone");
    Recorder* kept = MakeRecorder("kept");
    sys::Ref<BrumeEvent1<int32_t>> event = sys::New<BrumeEvent1<int32_t>>();
    event->AddListener(Action(gone, "Hear").Get());
    event->AddListener(Action(gone, "Note").Get()); // a parameterless listener hears one-argument events
    sys::Ref<ListenerCallBase> fixed = sys::New<FixedArgListenerCall<sys::Object*>>(gone, Method("HearText"), nullptr);
    event->AddCall(fixed.Get());
    event->AddListener(Action(kept, "Hear").Get());
    gone->m_CachedPtr = nullptr;
    event->Invoke(3);
    EXPECT_EQ(List({"kept:3"}), Heard());

    // The argument-array path checks the length before the liveness test.
    sys::Ref<ListenerCall1<int32_t>> call = sys::New<ListenerCall1<int32_t>>(Action(gone, "Hear").Get());
    sys::Ref<sys::Array> empty = sys::Array::New(sys::Object::StaticClass(), 0);
    EXPECT_EQ("ArgumentException", RaisedBy([&] { call->InvokeArgs(empty.Get()); }).className);
    sys::Ref<sys::Array> one = sys::Array::New(sys::Object::StaticClass(), 1);
    one->SetRef(0, sys::Box(int32_t(5)));
    EXPECT_EQ("", RaisedBy([&] { call->InvokeArgs(one.Get()); }).className);
    EXPECT_EQ(List({"kept:3"}), Heard());
}

TEST_F(EventTest, ChangesDuringAnInvokeTakeEffectNextTime)
{
    Recorder* a = MakeRecorder("A");
    Recorder* late = MakeRecorder("late");
    sys::Ref<BrumeEvent> event = sys::New<BrumeEvent>();
    int depth = 0;
    // A listener that adds another, removes itself and invokes the event again.
    class Adder : public ListenerCallBase
    {
    public:
        BrumeEvent* event = nullptr;
        sys::Delegate* addition = nullptr;
        int* depth = nullptr;
        void InvokeArgs(sys::Array*) override
        {
            Heard().push_back("adder");
            if (++*depth > 1)
                return;
            event->ClearRuntimeListeners();
            event->AddListener(addition);
            event->Invoke(); // refills the execution list under the outer walk
        }
        bool MatchesTarget(sys::Object*, sys::ScriptMethod*) override { return false; }
        const void* Signature() const override { return this; }
    };
    sys::Ref<sys::Delegate> lateAction = Action(late, "Note");
    sys::Ref<Adder> adder = sys::New<Adder>();
    adder->event = event.Get();
    adder->addition = lateAction.Get();
    adder->depth = &depth;
    event->AddCall(adder.Get());
    event->AddListener(Action(a, "Note").Get());
    event->Invoke();
    // The inner invoke runs only what the adder left; the outer walk goes on
    // by index over the refilled list, which has one entry, so "A" is not
    // reached and the adder's frame never touched freed calls.
    EXPECT_EQ(List({"adder", "late"}), Heard());
    Heard().clear();
    event->Invoke();
    EXPECT_EQ(List({"late"}), Heard());
}

TEST_F(EventTest, AbsentActionRaisesAfterEarlierCallsRan)
{
    Recorder* a = MakeRecorder("A");
    sys::Ref<BrumeEvent1<int32_t>> event = sys::New<BrumeEvent1<int32_t>>();
    event->AddListener(Action(a, "Hear").Get());
    event->AddListener(nullptr);
    event->AddListener(Action(a, "Hear").Get());
    EXPECT_EQ("NullReferenceException", RaisedBy([&] { event->Invoke(4); }).className);
    EXPECT_EQ(List({"A:4"}), Heard());
}

TEST_F(EventTest, ArgumentArraysAndFixedArguments)
{
    Recorder* a = MakeRecorder("A");
    // A persistent Int32 constant and a parameterless listener on a
    // one-argument event of another type.
    sys::Ref<BrumeEvent1<BE::Color>> event = sys::New<BrumeEvent1<BE::Color>>();
    event->AddPersistentCall(sys::New<FixedArgListenerCall<int32_t>>(a, Method("Hear"), 42).Get());
    event->AddPersistentCall(sys::New<ListenerCall>(a, Method("Note")).Get());
    event->AddListener(Action(a, "HearColor").Get());
    event->Invoke(BE::Color(0, 0.5f, 0));
    EXPECT_EQ(List({"A:42", "A", "A:0.500000"}), Heard());

    // Wrong element types, null references and null values.
    sys::Ref<ListenerCall1<int32_t>> ints = sys::New<ListenerCall1<int32_t>>(Action(a, "Hear").Get());
    sys::Ref<ListenerCall1<sys::Object*>> objects = sys::New<ListenerCall1<sys::Object*>>(Action(a, "HearText").Get());
    sys::Ref<sys::Array> args = sys::Array::New(sys::Object::StaticClass(), 1);
    args->SetRef(0, sys::String::NewUTF8("x"));
    EXPECT_EQ("ArgumentException", RaisedBy([&] { ints->InvokeArgs(args.Get()); }).className);
    args->SetRef(0, nullptr);
    EXPECT_EQ("NullReferenceException", RaisedBy([&] { ints->InvokeArgs(args.Get()); }).className);
    EXPECT_EQ("NullReferenceException", RaisedBy([&] { ints->InvokeArgs(nullptr); }).className);
    Heard().clear();
    objects->InvokeArgs(args.Get());
    EXPECT_EQ(List({"A:null"}), Heard());

    // Matching is by the very target object and method.
    Recorder* twin = MakeRecorder("A");
    EXPECT_TRUE(ints->MatchesTarget(a, Method("Hear")));
    EXPECT_FALSE(ints->MatchesTarget(twin, Method("Hear")));
    EXPECT_FALSE(ints->MatchesTarget(a, Method("Note")));
    EXPECT_EQ("ArgumentNullException", RaisedBy([&] { sys::New<ListenerCall>(nullptr, Method("Note")); }).className);
    EXPECT_EQ("ArgumentNullException", RaisedBy([&] { sys::New<ListenerCall>(a, nullptr); }).className);
}

TEST_F(EventTest, DelegateHelpersCheckWhatTheyBind)
{
    Recorder* target = MakeRecorder("a");
    sys::TypeObject* actionType = sys::TypeObject::For(sys::Delegate::StaticClass());
    sys::Ref<sys::Delegate> made = BE::DelegateHelpers::CreateDelegate(Method("Note"), actionType, target);
    EXPECT_EQ(made->Target(), target);
    EXPECT_EQ(BE::DelegateHelpers::GetMethodInfo(made.Get()), Method("Note"));

    struct Case
    {
        const char* name;
        sys::ScriptMethod* method;
        sys::TypeObject* type;
        sys::Object* target;
        const char* raised;
    };
    const Case cases[] = {
        {"no method", nullptr, actionType, target, "ArgumentNullException"},
        {"no type", Method("Note"), nullptr, target, "ArgumentNullException"},
        {"not a delegate type", Method("Note"), sys::TypeObject::For(Recorder::StaticClass()), target,
         "ArgumentException"},
        {"instance method without a target", Method("Note"), actionType, nullptr, "ArgumentException"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RaisedBy([&] { BE::DelegateHelpers::CreateDelegate(c.method, c.type, c.target); }).className,
                  c.raised);
    }
    EXPECT_EQ(RaisedBy([] { BE::DelegateHelpers::GetMethodInfo(nullptr); }).className, "NullReferenceException");
}
