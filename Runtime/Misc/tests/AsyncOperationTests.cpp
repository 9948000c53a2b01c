#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Utilities/RuntimeInitCallbacks.h"
#include "platform/scripting-runtime/ScriptBuilder.h"

class AsyncTarget : public EditorExtension
{
public:
    using EditorExtension::EditorExtension;
    BRUME_DECLARE_OBJECT_CLASS
};
BRUME_IMPLEMENT_OBJECT_CLASS(AsyncTarget, &EditorExtension::s_TypeRecord, "AsyncTarget", "", 90120, false, nullptr, nullptr, nullptr)

namespace
{
std::atomic<int> g_Destroyed{0};

class TestOperation : public AsyncOperation
{
public:
    explicit TestOperation(MemLabelId label) : AsyncOperation(label) {}
    ~TestOperation() override { ++g_Destroyed; }
    bool IsDone() override { return done; }
    float GetProgress() override { return progress; }
    bool done = false;
    float progress = 0.25f;
};

TestOperation* MakeOperation()
{
    return BRUME_NEW(TestOperation, kMemDefault)(kMemDefault);
}

struct Record
{
    int callbacks = 0;
    int cleanups = 0;
    Object* target = nullptr;
};

void Callback(Object* target, void* userData)
{
    Record& record = *static_cast<Record*>(userData);
    ++record.callbacks;
    record.target = target;
}

void Cleanup(void* userData)
{
    ++static_cast<Record*>(userData)->cleanups;
}

int g_CompletionEvents = 0;
ScriptingObjectPtr g_EventTarget = nullptr;
sys::Object* CompletionEventThunk(const sys::ScriptMethod&, void* target, void**)
{
    ++g_CompletionEvents;
    g_EventTarget = static_cast<ScriptingObjectPtr>(target);
    return nullptr;
}
sys::ScriptMethod MakeCompletionEvent()
{
    sys::ScriptMethod method;
    method.name = "InvokeCompletionEvent";
    method.klass = sys::Object::StaticClass();
    method.thunk = &CompletionEventThunk;
    return method;
}
sys::ScriptMethod g_CompletionEvent = MakeCompletionEvent();

// The scripting AsyncOperation: m_CachedPtr after the header.
class OperationWrapper : public sys::Object
{
    BRUME_SCRIPT_CLASS(OperationWrapper, sys::Object)
public:
    void* m_CachedPtr = nullptr;
};

std::vector<std::string>& RegisteredCalls()
{
    static std::vector<std::string> names;
    return names;
}
void RecordCall(const char* name, const void*)
{
    RegisteredCalls().push_back(name);
}

class AsyncOperationTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ScriptingAddInternalCallHook(&RecordCall);
        RuntimeInitCallbacks::RunInit();
        InitializeEngine();
    }
    static void TearDownTestSuite()
    {
        CleanupEngine();
        RuntimeInitCallbacks::RunCleanup();
    }
    void SetUp() override
    {
        g_Destroyed = 0;
        g_CompletionEvents = 0;
        g_EventTarget = nullptr;
        SetAsyncOperationCompletionEventMethod(&g_CompletionEvent);
    }
    void TearDown() override { SetAsyncOperationCompletionEventMethod(nullptr); }
};

TEST_F(AsyncOperationTest, DefaultsIgnoreTheirSetters)
{
    TestOperation* op = MakeOperation();
    EXPECT_EQ(1, op->GetRefCount());
    op->SetPriority(7);
    op->SetAllowSceneActivation(false);
    EXPECT_EQ(0, op->GetPriority());
    EXPECT_TRUE(op->GetAllowSceneActivation());
    EXPECT_FALSE(op->HasCompletionCallback());
    EXPECT_FALSE(op->GetScriptingObject().HasHandle());
    op->Release();
    EXPECT_EQ(1, g_Destroyed);
}

// The waiting script may be alive, destroyed, or absent: the callback only
// reaches a live target, the clean-up runs once in every case, and a second
// completion calls nothing.
TEST_F(AsyncOperationTest, CompletionCallsTheCallbackOnlyForALiveTargetAndCleansUpOnce)
{
    enum Target { kAlive, kDestroyed, kNone };
    for (Target kind : {kAlive, kDestroyed, kNone})
    {
        SCOPED_TRACE(int(kind));
        Object* target = kind == kNone ? nullptr
                                       : Object::Produce(&AsyncTarget::s_TypeRecord, &AsyncTarget::s_TypeRecord, 0,
                                                         kMemBaseObject, kCreateObjectDefault);
        ASSERT_TRUE(kind == kNone || target != nullptr);
        Record record;
        TestOperation* op = MakeOperation();
        op->SetCompletionCallback(&Callback, target, &record, &Cleanup);
        EXPECT_TRUE(op->HasCompletionCallback());
        if (kind == kDestroyed)
            Object::DestroyAndFree(target);

        op->InvokeCompletion();
        op->InvokeCompletion();
        EXPECT_EQ(kind == kAlive ? 1 : 0, record.callbacks);
        EXPECT_EQ(kind == kAlive ? target : nullptr, record.target);
        EXPECT_EQ(1, record.cleanups);
        EXPECT_FALSE(op->HasCompletionCallback());
        if (kind == kAlive)
            Object::DestroyAndFree(target);
        op->Release();
    }
}

TEST_F(AsyncOperationTest, CompletionFiresTheManagedEventOnceAndReleasesTheHandle)
{
    const uint32_t handlesBefore = ScriptingGCHandleLiveCount();
    sys::Ref<OperationWrapper> wrapper = sys::New<OperationWrapper>();
    TestOperation* op = MakeOperation();
    wrapper->m_CachedPtr = op;
    op->BindScriptingObject(wrapper.Get());
    EXPECT_EQ(handlesBefore + 1, ScriptingGCHandleLiveCount());

    op->InvokeCompletion();
    EXPECT_EQ(1, g_CompletionEvents);
    EXPECT_EQ(wrapper.Get(), g_EventTarget);
    EXPECT_EQ(handlesBefore, ScriptingGCHandleLiveCount());
    op->InvokeCompletion();
    EXPECT_EQ(1, g_CompletionEvents);

    // Nobody waiting and no managed event: completion only drops the handle.
    SetAsyncOperationCompletionEventMethod(nullptr);
    TestOperation* quiet = MakeOperation();
    quiet->BindScriptingObject(wrapper.Get());
    quiet->InvokeCompletion();
    EXPECT_EQ(handlesBefore, ScriptingGCHandleLiveCount());
    EXPECT_EQ(1, g_CompletionEvents);
    quiet->Release();
    op->Release();
}

TEST_F(AsyncOperationTest, BindingsCheckTheWrapperAndInternalDestroyDropsTheWrappersReference)
{
    EXPECT_NE(std::find(RegisteredCalls().begin(), RegisteredCalls().end(), "BrumeEngine.AsyncOperation::get_isDone"),
              RegisteredCalls().end());
    EXPECT_NE(std::find(RegisteredCalls().begin(), RegisteredCalls().end(), "BrumeEngine.AsyncOperation::InternalDestroy"),
              RegisteredCalls().end());

    sys::Ref<OperationWrapper> empty = sys::New<OperationWrapper>();
    for (ScriptingObjectPtr self : {static_cast<ScriptingObjectPtr>(nullptr), static_cast<ScriptingObjectPtr>(empty.Get())})
    {
        try
        {
            AsyncOperation_Get_isDone(self);
            ADD_FAILURE() << "no exception";
        }
        catch (const sys::ScriptException& e)
        {
            ASSERT_TRUE(e.Get()->IsInstanceOf(sys::ArgumentNullException::StaticClass()));
            EXPECT_EQ(u"_brume_self",
                      std::u16string(static_cast<sys::ArgumentNullException*>(e.Get())->m_ParamName->Chars()));
        }
        EXPECT_THROW(AsyncOperation_Get_progress(self), sys::ScriptException);
    }

    sys::Ref<OperationWrapper> wrapper = sys::New<OperationWrapper>();
    TestOperation* op = MakeOperation();
    wrapper->m_CachedPtr = op;
    op->BindScriptingObject(wrapper.Get());
    EXPECT_FALSE(AsyncOperation_Get_isDone(wrapper.Get()));
    op->done = true;
    EXPECT_TRUE(AsyncOperation_Get_isDone(wrapper.Get()));
    EXPECT_FLOAT_EQ(0.25f, AsyncOperation_Get_progress(wrapper.Get()));

    AsyncOperation_InternalDestroy(nullptr);
    op->AddRef(); // the executor's
    AsyncOperation_InternalDestroy(op);
    EXPECT_FALSE(op->GetScriptingObject().HasHandle());
    EXPECT_EQ(0, g_Destroyed);
    op->Release();
    EXPECT_EQ(1, g_Destroyed);
}

TEST_F(AsyncOperationTest, ReferencesFromSeveralThreadsAtOnce)
{
    TestOperation* op = MakeOperation();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([op] {
            for (int i = 0; i < 20000; ++i)
            {
                op->AddRef();
                op->Release();
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(1, op->GetRefCount());
    EXPECT_EQ(0, g_Destroyed);
    op->Release();
    EXPECT_EQ(1, g_Destroyed);
}
}

BRUME_SCRIPT_CLASS_IMPL(OperationWrapper, "AsyncOperationTests.dll", "", [](sys::ClassBuilder<OperationWrapper>& c) {
    c.Field("m_CachedPtr", &OperationWrapper::m_CachedPtr);
})
