// The hooks between the engine and scripts: sprite-atlas requests, the
// unhandled-exception chain and the native crash path, the console writer,
// the main thread's synchronization context and the engine's exception.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "PlatformDependent/iPhonePlayer/CrashReport.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Scripting/ScriptingClassLookup.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "platform/scripting-runtime/AppDomain.h"
#include "platform/scripting-runtime/ScriptBuilder.h"
#include "platform/scripting-runtime/ScriptRuntime.h"
#include "scripting-api/Core/BrumeLogWriter.h"
#include "scripting-api/Core/BrumeSynchronizationContext.h"
#include "scripting-api/Core/SpriteAtlasManager.h"
#include "scripting-api/Core/UnhandledExceptionHandler.h"
#include "scripting-api/Core/WaitForRealtimeSeconds.h"
#include "scripting-api/Core/YieldInstructions.h"
#include "scripting-api/Core/tests/ScriptingApiTestFixture.h"
#include "scripting-api/Core/tests/TestSupport.h"

using namespace scriptapitests;
namespace BE = BrumeEngine;
using BE::Z2I::SpriteAtlasManager;

namespace
{
std::vector<std::string>& Heard()
{
    static std::vector<std::string> heard;
    return heard;
}

std::string TextOrNull(sys::String* s)
{
    return Text(s);
}

class HookListener : public sys::Object
{
    BRUME_SCRIPT_CLASS(HookListener, sys::Object)
public:
    sys::Ref<sys::Delegate> lastCallback;
    void OnRequest(sys::String* tag, sys::Delegate* callback)
    {
        Heard().push_back("request:" + Text(tag));
        lastCallback = callback;
    }
    void OnRegistered(BE::Object* atlas) { Heard().push_back(atlas != nullptr ? "registered" : "registered:null"); }
    void Fail(sys::String*, sys::Delegate*) { sys::RaiseNew("System", "InvalidOperationException", "listener failed"); }
    void Work(sys::Object* state) { Heard().push_back(state != nullptr ? "work:obj" : "work:null"); }
    void FailWork(sys::Object*) { sys::RaiseNew("System", "InvalidOperationException", "work failed"); }
};

// The stand-in of the engine's crash path for tests that must not stop.
void RecordNativeHandler(ScriptingStringPtr type, ScriptingStringPtr message, ScriptingStringPtr stack)
{
    Heard().push_back("native:" + TextOrNull(type) + "|" + TextOrNull(message) + "|" + TextOrNull(stack));
}
void RecordRegister(BE::Object* atlas)
{
    Heard().push_back(atlas != nullptr ? "Register" : "Register:null");
}
} // namespace

BRUME_SCRIPT_CLASS_IMPL(HookListener, "Tests.dll", "", [](sys::ClassBuilder<HookListener>& c) {
    c.Method("OnRequest", &HookListener::OnRequest)
        .Method("OnRegistered", &HookListener::OnRegistered)
        .Method("Fail", &HookListener::Fail)
        .Method("Work", &HookListener::Work)
        .Method("FailWork", &HookListener::FailWork);
})

namespace
{
class RuntimeHooksTest : public testing::Test
{
protected:
    void SetUp() override
    {
        StartScriptingApi();
        Heard().clear();
        m_Listener = sys::New<HookListener>();
    }
    void TearDown() override
    {
        m_Listener = nullptr;
        sys::RuntimeCollectPending();
    }
    sys::Ref<sys::Delegate> Handler(const char* method)
    {
        return sys::Delegate::Create(m_Listener.Get(), HookListener::StaticClass()->FindMethod(method));
    }
    static void UseNativeStandIns()
    {
        sys::RuntimeAddInternalCall("BrumeEngine.UnhandledExceptionHandler::NativeUnhandledExceptionHandler",
                                    reinterpret_cast<const void*>(&RecordNativeHandler));
        sys::RuntimeAddInternalCall("BrumeEngine.Z2I.SpriteAtlasManager::Register",
                                    reinterpret_cast<const void*>(&RecordRegister));
    }

    sys::Ref<HookListener> m_Listener;
};

sys::Exception* Chain()
{
    sys::Exception* inner = sys::NewException("System", "ArgumentException", "inner");
    sys::Exception* outer = sys::NewException("System", "InvalidOperationException", "outer");
    outer->m_InnerException = inner;
    outer->m_StackTrace = sys::String::NewUTF8("at Game.Run()");
    return outer;
}
} // namespace

// --- sprite atlases ----------------------------------------------------------------------------

TEST_F(RuntimeHooksTest, AtlasRequestWithoutListenerMakesNoCallback)
{
    EXPECT_FALSE(SpriteAtlasManager::RequestAtlas(sys::String::NewUTF8("ui")));
    EXPECT_EQ(nullptr, SpriteAtlasManager::RegisterCallback());
    EXPECT_TRUE(Heard().empty());
}

TEST_F(RuntimeHooksTest, AtlasRequestsShareOneRegisterCallback)
{
    UseNativeStandIns();
    sys::Ref<sys::Delegate> onRequest = Handler("OnRequest");
    SpriteAtlasManager::add_atlasRequested(onRequest.Get());
    SpriteAtlasManager::remove_atlasRequested(Handler("Work").Get()); // never added: no change

    EXPECT_TRUE(SpriteAtlasManager::RequestAtlas(sys::String::NewUTF8("ui")));
    sys::Ref<sys::Delegate> first = m_Listener->lastCallback;
    EXPECT_TRUE(SpriteAtlasManager::RequestAtlas(sys::String::NewUTF8("icons")));
    ASSERT_NE(nullptr, first.Get());
    EXPECT_EQ(first, m_Listener->lastCallback);
    EXPECT_EQ(SpriteAtlasManager::RegisterCallback(), first.Get());
    EXPECT_EQ((std::vector<std::string>{"request:ui", "request:icons"}), Heard());

    // The listener answers through the callback, which reaches the native
    // manager's registration.
    sys::Ref<BE::Object> atlas = sys::New<BE::Object>();
    void* arguments[] = {atlas.Get()};
    sys::Object* raised = nullptr;
    first->Invoke(arguments, &raised);
    EXPECT_EQ(nullptr, raised);
    EXPECT_EQ("Register", Heard().back());

    SpriteAtlasManager::remove_atlasRequested(onRequest.Get());
    EXPECT_FALSE(SpriteAtlasManager::RequestAtlas(sys::String::NewUTF8("ui")));
}

TEST_F(RuntimeHooksTest, ListenerExceptionsReachTheEngine)
{
    sys::Ref<sys::Delegate> fail = Handler("Fail");
    SpriteAtlasManager::add_atlasRequested(fail.Get());
    EXPECT_EQ("InvalidOperationException",
              RaisedBy([] { SpriteAtlasManager::RequestAtlas(sys::String::NewUTF8("ui")); }).className);
    SpriteAtlasManager::remove_atlasRequested(fail.Get());

    SpriteAtlasManager::PostRegisteredAtlas(nullptr); // no listener: nothing
    EXPECT_TRUE(Heard().empty());
    sys::Ref<sys::Delegate> onRegistered = Handler("OnRegistered");
    SpriteAtlasManager::add_onAtlasRegistered(onRegistered.Get());
    SpriteAtlasManager::PostRegisteredAtlas(nullptr);
    SpriteAtlasManager::remove_onAtlasRegistered(onRegistered.Get());
    EXPECT_EQ((std::vector<std::string>{"registered:null"}), Heard());
}

// --- unhandled exceptions --------------------------------------------------------------------------

TEST_F(RuntimeHooksTest, UnhandledChainIsLoggedOutermostFirstThenHandedOn)
{
    UseNativeStandIns();
    // The script manager's start subscribed the catcher, once.
    ASSERT_NE(nullptr, sys::AppDomain::get_CurrentDomain()->UnhandledExceptionHandlers());
    EXPECT_EQ(1, sys::AppDomain::get_CurrentDomain()->UnhandledExceptionHandlers()->Count());
    LogCapture log;
    ASSERT_TRUE(sys::RuntimeRaiseUnhandledException(Chain()));
    ASSERT_EQ(2u, log.Count());
    EXPECT_NE(std::string::npos, log.Records()[0].message.find("outer"));
    EXPECT_NE(std::string::npos, log.Records()[1].message.find("inner"));
    EXPECT_EQ((std::vector<std::string>{"native:System.InvalidOperationException|outer|at Game.Run()"}), Heard());
}

TEST_F(RuntimeHooksTest, ThrownNonExceptionsGiveThreeNullsAndNoLog)
{
    UseNativeStandIns();
    LogCapture log;
    for (sys::Object* thrown : {static_cast<sys::Object*>(nullptr), static_cast<sys::Object*>(sys::String::NewUTF8("x"))})
    {
        sys::Ref<sys::UnhandledExceptionEventArgs> args = sys::New<sys::UnhandledExceptionEventArgs>(thrown, true);
        BE::UnhandledExceptionHandler::OnUnhandledException(nullptr, args.Get());
    }
    EXPECT_EQ(0u, log.Count());
    EXPECT_EQ((std::vector<std::string>{"native:<null>|<null>|<null>", "native:<null>|<null>|<null>"}), Heard());
}

TEST_F(RuntimeHooksTest, NativeHandlerStopsTheProcessOnlyOnTheMainThread)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    sys::Ref<sys::String> type = sys::String::NewUTF8("System.Exception");
    std::thread other([&] { BE::UnhandledExceptionHandler::NativeUnhandledExceptionHandler(type.Get(), nullptr, nullptr); });
    other.join();
    EXPECT_FALSE(CrashReport::HasManagedException());

    EXPECT_DEATH(
        {
            BE::UnhandledExceptionHandler::NativeUnhandledExceptionHandler(type.Get(), sys::String::NewUTF8("boom"),
                                                                           nullptr);
        },
        "");
}

// --- the console writer ------------------------------------------------------------------------------

namespace
{
std::string g_Printed;
bool CapturePrint(LogType, const char* format, va_list arguments)
{
    char buffer[256];
    std::vsnprintf(buffer, sizeof(buffer), format, arguments);
    g_Printed += buffer;
    return false;
}
} // namespace

TEST_F(RuntimeHooksTest, ConsoleOutputReachesTheEngineConsoleAsItStands)
{
    // The engine installs the writer through the class library's initializer.
    ScriptingMethodPtr init = ScriptingLookupMethod("BrumeEngine.dll", "BrumeEngine", "ClassLibraryInitializer", "Init");
    ASSERT_NE(nullptr, init);
    ScriptingInvocation invocation;
    invocation.InitWithMethod(init);
    invocation.Invoke();
    ASSERT_EQ(BE::BrumeLogWriter::StaticClass(), sys::Console::get_Out()->GetClass());
    EXPECT_EQ(sys::Encoding::get_UTF8(), sys::Console::get_Out()->get_Encoding());
    EXPECT_EQ("ArgumentNullException", RaisedBy([] { sys::Console::SetOut(nullptr); }).className);

    LogPrintHook previous = GetLogPrintHook();
    SetLogPrintHook(&CapturePrint);
    g_Printed.clear();
    sys::Console::Write(sys::String::NewUTF8("100% done"));
    sys::Console::Write(nullptr);
    sys::Console::get_Out()->Write(u'!');
    sys::Array* chars = sys::Array::New(sys::ValueClass<char16_t>::Get(), 4);
    const char16_t text[] = u"abcd";
    for (int i = 0; i < 4; ++i)
        static_cast<char16_t*>(chars->Data())[i] = text[i];
    sys::Console::get_Out()->Write(chars, 1, 2);
    Raised outside = RaisedBy([&] { sys::Console::get_Out()->Write(chars, 3, 2); });
    SetLogPrintHook(previous);

    EXPECT_EQ("100% done!bc", g_Printed);
    EXPECT_EQ("ArgumentOutOfRangeException", outside.className);
}

// --- the main thread's context ---------------------------------------------------------------------

TEST_F(RuntimeHooksTest, SynchronizationContextRunsWhatWasQueuedAtTheStart)
{
    using Context = BE::BrumeSynchronizationContext;
    Context::ExecuteTasks(); // no context on this thread yet: nothing
    Context::InitializeSynchronizationContext();
    sys::SynchronizationContext* installed = sys::SynchronizationContext::get_Current();
    ASSERT_NE(nullptr, installed);
    Context::InitializeSynchronizationContext();
    EXPECT_EQ(installed, sys::SynchronizationContext::get_Current());
    Context* context = static_cast<Context*>(installed);
    EXPECT_EQ(sys::RuntimeCurrentManagedThreadId(), context->MainThreadId());

    sys::Ref<sys::ManualResetEvent> done = sys::New<sys::ManualResetEvent>();
    context->Enqueue({Handler("Work"), m_Listener, done});
    context->Enqueue({Handler("Work"), nullptr, nullptr});
    Context::ExecuteTasks();
    EXPECT_TRUE(done->IsSet());
    EXPECT_EQ((std::vector<std::string>{"work:obj", "work:null"}), Heard());

    // A failing item leaves the lock: the next run starts again.
    context->Enqueue({Handler("FailWork"), nullptr, nullptr});
    EXPECT_EQ("InvalidOperationException", RaisedBy([] { Context::ExecuteTasks(); }).className);
    EXPECT_EQ("InvalidOperationException", RaisedBy([] { Context::ExecuteTasks(); }).className);
    EXPECT_EQ(6u, Heard().size());

    // Another thread has its own (empty) current context.
    sys::SynchronizationContext* seen = installed;
    std::thread([&] { seen = sys::SynchronizationContext::get_Current(); }).join();
    EXPECT_EQ(nullptr, seen);
    sys::SynchronizationContext::SetSynchronizationContext(nullptr);
}

TEST_F(RuntimeHooksTest, BrumeExceptionCarriesTheInvalidPointerCode)
{
    sys::Ref<BE::BrumeException> plain = sys::New<BE::BrumeException>();
    sys::Ref<BE::BrumeException> told = sys::New<BE::BrumeException>(sys::String::NewUTF8("told"));
    EXPECT_EQ(static_cast<int32_t>(0x80004003u), plain->m_HResult);
    EXPECT_EQ(static_cast<int32_t>(0x80004003u), told->m_HResult);
    EXPECT_FALSE(Text(plain->get_Message()).empty());
    EXPECT_EQ("told", Text(told->get_Message()));
}

// --- yield instructions ------------------------------------------------------------------------------

TEST_F(RuntimeHooksTest, RealtimeWaitsOfZeroOrLessEndAtTheFirstPoll)
{
    for (float seconds : {0.0f, -1.0f})
    {
        sys::Ref<BE::WaitForRealtimeSeconds> wait = sys::New<BE::WaitForRealtimeSeconds>(seconds);
        EXPECT_FALSE(wait->get_keepWaiting()) << seconds;
    }
    // The runner polls it as an enumerator: MoveNext through the interface.
    sys::Ref<BE::WaitForRealtimeSeconds> wait = sys::New<BE::WaitForRealtimeSeconds>(3600.0f);
    sys::ScriptMethod* moveNext =
        sys::RuntimeCorlibClass("System.Collections", "IEnumerator")->FindMethod("MoveNext", 0);
    sys::Object* raised = nullptr;
    sys::Object* result = sys::RuntimeInvoke(moveNext, wait.Get(), nullptr, &raised);
    ASSERT_EQ(nullptr, raised);
    EXPECT_TRUE(*static_cast<bool*>(sys::Unbox(result)));
    EXPECT_EQ(nullptr, wait->get_Current());
}
