// Waiting in coroutines: on a native asynchronous operation (its completion
// event runs once), on a script condition polled each frame, and the
// handles giving their native records back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "platform/scripting-runtime/Routine.h"
#include "platform/scripting-runtime/ScriptBuilder.h"
#include "platform/scripting-runtime/ScriptRuntime.h"
#include "scripting-api/Core/AsyncOperation.h"
#include "scripting-api/Core/GameObject.h"
#include "scripting-api/Core/MonoBehaviour.h"
#include "scripting-api/Core/tests/ScriptingApiTestFixture.h"
#include "scripting-api/Core/tests/TestSupport.h"

using namespace scriptapitests;
namespace BE = BrumeEngine;

namespace
{
std::vector<std::string>& Log()
{
    static std::vector<std::string> log;
    return log;
}

// A native operation the test completes.
class ManualOperation : public ::AsyncOperation
{
public:
    explicit ManualOperation(MemLabelId label) : ::AsyncOperation(label) {}
    bool IsDone() override { return done; }
    float GetProgress() override { return done ? 1.0f : 0.5f; }
    bool done = false;
};

// Still waiting on its first two polls, done on the third.
class ThirdPollWait : public BE::CustomWaitInstruction
{
    BRUME_SCRIPT_CLASS(ThirdPollWait, BE::CustomWaitInstruction)
public:
    bool get_stillWaiting() override
    {
        ++polls;
        Log().push_back("poll " + std::to_string(polls));
        return polls < 3;
    }
    int polls = 0;
};

class Waiter : public BE::MonoBehaviour
{
    BRUME_SCRIPT_CLASS(Waiter, BE::MonoBehaviour)
public:
    sys::Routine WaitFor(sys::Object* instruction)
    {
        Log().push_back("begin");
        co_yield instruction;
        Log().push_back("end");
    }
    void Completed(BE::AsyncOperation*) { Log().push_back("completed"); }
    void CompletedAndFail(BE::AsyncOperation*)
    {
        Log().push_back("completed");
        sys::RaiseNew("System", "InvalidOperationException", "callback failed");
    }
};
} // namespace

BRUME_SCRIPT_CLASS_IMPL(ThirdPollWait, "Tests.dll", "", [](sys::ClassBuilder<ThirdPollWait>&) {})
BRUME_SCRIPT_CLASS_IMPL(Waiter, "Tests.dll", "", [](sys::ClassBuilder<Waiter>& c) {
    c.Method("Completed", &Waiter::Completed).Method("CompletedAndFail", &Waiter::CompletedAndFail);
})

namespace
{
sys::String* S(const char* text)
{
    return sys::String::NewUTF8(text);
}

class AsyncOperationTest : public testing::Test
{
protected:
    void SetUp() override
    {
        StartScriptingApi();
        Log().clear();
        go = BE::GameObject::Create(S("Waiter"));
        waiter = go->AddComponent<Waiter>();
        ASSERT_NE(nullptr, waiter);
    }
    void TearDown() override
    {
        BE::Object::DestroyImmediate(go.Get());
        sys::RuntimeCollectPending();
    }
    static void Frame()
    {
        GetTimeManager().Update();
        GetDelayedCallManager().Update(DelayedCallManager::kRunDynamicFrameRate);
    }
    sys::Ref<sys::Delegate> Callback(const char* method)
    {
        return sys::Delegate::Create(waiter, Waiter::StaticClass()->FindMethod(method));
    }
    void Start(sys::Object* instruction)
    {
        sys::Ref<sys::Object> routine = waiter->WaitFor(instruction);
        ASSERT_NE(nullptr, waiter->StartCoroutine(routine.Get()));
    }

    sys::Ref<BE::GameObject> go;
    Waiter* waiter = nullptr;
};

TEST_F(AsyncOperationTest, ACoroutineWaitsForTheOperationAndTheCompletionEventRunsOnce)
{
    ManualOperation* native = BRUME_NEW(ManualOperation, kMemDefault)(kMemDefault);
    sys::Ref<BE::AsyncOperation> operation = sys::New<BE::AsyncOperation>();
    operation->m_Ptr = native; // its one reference belongs to the wrapper
    native->BindScriptingObject(operation.Get());
    operation->m_completeCallback = Callback("Completed");
    Start(operation.Get());
    for (int i = 0; i < 3; ++i)
        Frame();
    EXPECT_EQ((std::vector<std::string>{"begin"}), Log());
    EXPECT_FLOAT_EQ(0.5f, operation->get_progress());
    EXPECT_FALSE(operation->get_isDone());

    native->done = true;
    native->InvokeCompletion(); // the engine's completion step
    native->InvokeCompletion();
    EXPECT_EQ((std::vector<std::string>{"begin", "end", "completed"}), Log());
    EXPECT_TRUE(operation->get_isDone());
    EXPECT_EQ(nullptr, operation->m_completeCallback.Get());
    // The engine calls it by its class-table name.
    EXPECT_STREQ("InvokeCompletionEvent", GetCoreScriptingClasses().AsyncOperation_InvokeCompletionEvent->name);
}

TEST_F(AsyncOperationTest, CompletionEventRunsTheCallbackOnceAndKeepsOneThatRaises)
{
    sys::Ref<BE::AsyncOperation> operation = sys::New<BE::AsyncOperation>();
    operation->InvokeCompletionEvent(); // no callback: nothing
    operation->m_completeCallback = Callback("Completed");
    operation->InvokeCompletionEvent();
    operation->InvokeCompletionEvent();
    EXPECT_EQ((std::vector<std::string>{"completed"}), Log());

    operation->m_completeCallback = Callback("CompletedAndFail");
    EXPECT_EQ("InvalidOperationException", RaisedBy([&] { operation->InvokeCompletionEvent(); }).className);
    EXPECT_NE(nullptr, operation->m_completeCallback.Get());
}

TEST_F(AsyncOperationTest, ACustomWaitFalseOnItsThirdPollHoldsTwoFrames)
{
    sys::Ref<ThirdPollWait> wait = sys::New<ThirdPollWait>();
    Start(wait.Get());
    // The first poll runs when the wait is yielded.
    EXPECT_EQ((std::vector<std::string>{"begin", "poll 1"}), Log());
    Frame();
    EXPECT_EQ((std::vector<std::string>{"begin", "poll 1", "poll 2"}), Log());
    // The third poll answers false: the coroutine goes on in that frame.
    Frame();
    EXPECT_EQ((std::vector<std::string>{"begin", "poll 1", "poll 2", "poll 3", "end"}), Log());
    Frame();
    EXPECT_EQ(3, wait->polls);
    EXPECT_EQ(nullptr, wait->get_Current());
}
} // namespace
