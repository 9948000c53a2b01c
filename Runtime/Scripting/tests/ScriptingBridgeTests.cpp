#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/BaseClasses/tests/ObjectModelTestEnvironment.h"
#include "Runtime/Containers/basic_string.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingClassLookup.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/tests/ScriptingTestClasses.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Transform/RectTransform.h"
#include "platform/scripting-runtime/ScriptRuntime.h"

using namespace scriptingtests;

namespace
{
class ScriptingBridge : public testing::Test
{
protected:
    void SetUp() override
    {
        sys::RuntimeInitialize("Test Root Domain");
        LogCapture quiet; // the test core module lacks most core classes
        m_Manager = MakeTestMonoManager();
        Helpers() = HelperLog();
    }
    void TearDown() override
    {
        DestroyTestMonoManager(m_Manager);
        sys::RuntimeShutdown();
    }
    static std::string Core(ScriptingStringPtr s) { return ScriptingStringToCore(s).c_str(); }
    static ScriptingMethodPtr Method(const char* name)
    {
        return ScriptingClassGetMethod(GameScript::StaticClass(), name);
    }

    MonoManager* m_Manager = nullptr;
};

TEST_F(ScriptingBridge, WrappersAreMadeOnceAndUnboundOnDestroy)
{
    TestObject* native = NewTestObject<TestObject>();
    ScriptingObjectPtr wrapper = ScriptingWrapperForObject(native);
    ASSERT_NE(nullptr, wrapper);
    EXPECT_EQ(TestObjectWrapper::StaticClass(), ScriptingObjectGetClass(wrapper));
    EXPECT_EQ(wrapper, ScriptingWrapperForObject(native));
    sys::RuntimeCollectPending(); // the strong handle keeps it across safe points
    EXPECT_EQ(wrapper, ScriptingWrapperForInstanceID(native->GetInstanceID()));
    EXPECT_EQ(native->GetInstanceID(), ScriptingObjectGetInstanceID(wrapper));

    // A second object connected to the same native stays unbound.
    sys::Ref<sys::Object> second(ScriptingNewObject(TestObjectWrapper::StaticClass()));
    EXPECT_EQ(wrapper, ScriptingConnectWrapper(second.Get(), native));
    EXPECT_EQ(nullptr, ScriptingObjectGetCachedPtr(second.Get()));

    sys::Ref<sys::Object> kept(wrapper);
    Object::DestroyAndFree(native);
    EXPECT_EQ(nullptr, ScriptingObjectGetCachedPtr(wrapper));
    EXPECT_EQ(0, ScriptingObjectGetInstanceID(wrapper));

    // A type without a class of its own gets its base's.
    TestObjectChild* child = NewTestObject<TestObjectChild>();
    EXPECT_EQ(TestObjectWrapper::StaticClass(), ScriptingObjectGetClass(ScriptingWrapperForObject(child)));
    Object::DestroyAndFree(child);
    EXPECT_EQ(nullptr, ScriptingWrapperForObject(nullptr));
    EXPECT_EQ(nullptr, ScriptingWrapperForInstanceID(0));
}

TEST_F(ScriptingBridge, ConcurrentRequestsShareOneWrapper)
{
    TestObject* native = NewTestObject<TestObject>();
    std::vector<ScriptingObjectPtr> seen(6, nullptr);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i, native] { seen[i] = ScriptingWrapperForObject(native); });
    for (std::thread& thread : threads)
        thread.join();
    for (ScriptingObjectPtr wrapper : seen)
        EXPECT_EQ(seen[0], wrapper);
    EXPECT_EQ(native, ScriptingObjectGetCachedPtr(seen[0]));
    Object::DestroyAndFree(native);
}

TEST_F(ScriptingBridge, ScriptDestroyingItsPeerInItsOwnMethodCarriesOn)
{
    TestObject* native = NewTestObject<TestObject>();
    GameScript* script = static_cast<GameScript*>(ScriptingNewWrapper(GameScript::StaticClass(), native));
    ASSERT_EQ(native, ScriptingObjectGetCachedPtr(script));
    ScriptingInvocation invocation;
    invocation.InitWithObjectAndMethod(script, Method("DestroyPeer"));
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
    EXPECT_EQ(nullptr, exception);
    EXPECT_EQ("after destroy", script->log); // released by its peer, freed only at the next safe point
    EXPECT_EQ(nullptr, ScriptingObjectGetCachedPtr(script));
}

TEST_F(ScriptingBridge, StringsConvertToEngineStrings)
{
    EXPECT_EQ("", Core(nullptr));
    EXPECT_EQ("", Core(ScriptingStringNew("")));
    EXPECT_EQ(0, ScriptingStringLength(nullptr));
    // 499 units convert on the stack, 500 through temporary memory: same text.
    for (int units : {499, 500})
    {
        std::string text;
        for (int i = 0; i < units; ++i)
            text += "\xE2\x82\xAC"; // one unit, three bytes
        ScriptingStringPtr s = ScriptingStringFromUTF8(text.data(), text.size());
        EXPECT_EQ(units, ScriptingStringLength(s));
        EXPECT_EQ(text, Core(s)) << units;
    }
    // An illegal UTF-16 sequence gives an empty string.
    const char16_t lone[] = {u'a', 0xdc00};
    EXPECT_EQ("", Core(sys::String::New(lone, 2)));
}

TEST_F(ScriptingBridge, InternalCallsReachHooksAndResolveByName)
{
    static std::vector<std::string> seen;
    seen.clear();
    static int f1, f2;
    ScriptingRegisterInternalCall("Bridge.Before::Call", &f1); // before the hook: not seen
    ScriptingAddInternalCallHook([](const char* name, const void*) { seen.push_back(name); });
    ScriptingRegisterInternalCall("Bridge.Test::get_clip", &f1);
    ScriptingRegisterInternalCall("Bridge.Test::get_clip", &f2);
    ScriptingRegisterInternalCall("Bridge.Test/Nested::Run", &f1);
    EXPECT_EQ((std::vector<std::string>{"Bridge.Test::get_clip", "Bridge.Test::get_clip", "Bridge.Test/Nested::Run"}),
              seen);
    static const struct
    {
        const char* name;
        const void* expected;
    } kCases[] = {
        {"Bridge.Before::Call()", &f1},
        {"Bridge.Test::get_clip()", &f2}, // the second registration wins
        {"Bridge.Test::get_clip(System.Int32,BrumeEngine.StateInfoIndex&)", &f2},
        {"Bridge.Test/Nested::Run()", &f1},
        {"Bridge.Test::get_clip2()", nullptr},
        {"Bridge.Test::unknown", nullptr},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(c.expected, ScriptingResolveInternalCall(c.name)) << c.name;
}

TEST_F(ScriptingBridge, ClassesAreFoundByAssemblyNamespaceAndNestedName)
{
    EXPECT_EQ(Inner::Deep::StaticClass(), ScriptingFindClass("Game.dll", "", "GameScript/Inner/Deep"));
    EXPECT_EQ(nullptr, ScriptingFindClass("Game.dll", "", "GameScript/Missing/Deep"));
    EXPECT_EQ(GameScript::StaticClass(), ScriptingFindClass("Game", "", "GameScript")); // without ".dll"
    // A miss in assembly 0 falls back to the module assemblies (type bits 1, 2) only.
    EXPECT_EQ(EngineObject::StaticClass(), ScriptingFindClass("BrumeEngine.dll", "BrumeEngine", "Object"));
    EXPECT_EQ(nullptr, ScriptingFindClass("BrumeEngine.dll", "", "PlainOnly"));
    EXPECT_NE(nullptr, ScriptingFindClass("Plain.dll", "", "PlainOnly"));
    EXPECT_EQ(nullptr, ScriptingFindClass("Missing.dll", "", "GameScript"));
    EXPECT_NE(nullptr, ScriptingFindClass("mscorlib.dll", "System", "String"));

    LogCapture log;
    EXPECT_EQ(nullptr, ScriptingFindClassOrLogError("Game.dll", "Ns", "Nope"));
    EXPECT_EQ(nullptr, ScriptingFindMethodByNameOrLogError("Game.dll", "", "GameScript", "Nope"));
    EXPECT_EQ((std::vector<std::string>{"Unable to find type [Game.dll]Ns.Nope",
                                        "Unable to find method Nope in [Game.dll].GameScript"}),
              log.Messages());

    EXPECT_EQ(0, m_Manager->GetAssemblyIndexFromImage(sys::RuntimeAssemblyFind("BrumeEngine.dll")));
    EXPECT_EQ(-1, m_Manager->GetAssemblyIndexFromImage(sys::RuntimeGetCorlib()));
    EXPECT_EQ(-1, m_Manager->GetAssemblyIndex("")); // an empty name takes an index but no entry
    EXPECT_EQ(3, m_Manager->GetAssemblyIndex("Game"));
}

TEST_F(ScriptingBridge, MethodSearchFollowsItsFlags)
{
    ScriptingClassPtr derived = FlagDerived::StaticClass();
    ScriptingClassPtr base = FlagBase::StaticClass();
    static const struct
    {
        const char* name;
        int32_t count;
        uint32_t flags;
        ScriptingClassPtr expectedClass; // null: not found
    } kCases[] = {
        {"Only", -1, 0, derived},                           // first match, any kind
        {"Only", -1, kFindInstanceOnly, base},              // the static one is passed over
        {"Only", -1, kFindStaticOnly, derived},
        {"Only", -1, kFindInstanceOnly | kFindNoBaseClasses, nullptr},
        {"Go", -1, kFindNoParameters, base},                // Go(int) skipped for the base's Go()
        {"Go", 1, 0, derived},
        {"Go", 2, 0, nullptr},
        {"Missing", -1, 0, nullptr},
    };
    for (const auto& c : kCases)
    {
        ScriptingMethodPtr method = ScriptingFindMethod(derived, c.name, c.count, c.flags, nullptr);
        EXPECT_EQ(c.expectedClass, method != nullptr ? method->klass : nullptr) << c.name << " " << c.flags;
    }
    EXPECT_EQ(base, ScriptingFindMethodUpTo("Go", base, nullptr)->klass);
    EXPECT_EQ(nullptr, ScriptingFindMethodUpTo("Go", base, base));
}

TEST_F(ScriptingBridge, InvocationPassesEveryArgumentKind)
{
    sys::Ref<GameScript> script = sys::New<GameScript>();
    float byAddress = 1.5f;
    sys::Array* array = ScriptingNewArray(sys::ValueClass<int32_t>::Get(), 4, 3);
    ScriptingInvocation invocation;
    invocation.InitWithObjectAndMethod(script.Get(), Method("Record"));
    invocation.AddBoolean(true);
    invocation.AddInt(-3);
    invocation.AddFloat(0.5f);
    invocation.AddDouble(2.25);
    invocation.AddString("text");
    invocation.AddObject(script.Get());
    invocation.AddPointer(&byAddress);
    invocation.AddArray(array);
    invocation.AddEnum(4);
    invocation.AddInt64(int64_t(1) << 40);
    invocation.AddRefValue(11);
    invocation.AddIntPtr(12);
    EXPECT_TRUE(invocation.Check());
    // A 13th argument is refused, not written past the record.
    LogCapture log;
    EXPECT_FALSE(invocation.AddInt(13));
    EXPECT_EQ(12, invocation.argumentCount);
    EXPECT_EQ(1u, log.Count());

    // Replayed from a copy: values live in the copy's own slots.
    ScriptingInvocation copy(invocation);
    ScriptingExceptionPtr exception = nullptr;
    copy.Invoke(&exception);
    EXPECT_EQ(nullptr, exception);
    EXPECT_EQ("1 -3 0.500000 2.250000 text GameScript 3 4 1099511627776 11 12", script->log);
    EXPECT_EQ(2.5f, byAddress);

    // Out references, and a static call.
    ScriptingObjectPtr out = nullptr;
    invocation.InitWithObjectAndMethod(script.Get(), Method("Fill"));
    invocation.AddOutReference(&out);
    invocation.Invoke();
    EXPECT_EQ("filled", Core(static_cast<ScriptingStringPtr>(out)));
    invocation.InitWithClassMethodName(GameScript::StaticClass(), "Static");
    invocation.AddInt(1);
    EXPECT_EQ(2, invocation.InvokeInt());
}

TEST_F(ScriptingBridge, InvocationResultsExceptionsAndArgumentCounts)
{
    TestObject* native = NewTestObject<TestObject>();
    GameScript* script = static_cast<GameScript*>(ScriptingNewWrapper(GameScript::StaticClass(), native));
    ScriptingInvocation invocation;

    invocation.InitWithObjectAndMethod(script, Method("True"));
    EXPECT_TRUE(invocation.InvokeBool());
    invocation.InitWithObjectAndMethod(script, Method("Seven"));
    EXPECT_EQ(7, invocation.InvokeInt());
    // Null results read as false and 0.
    invocation.InitWithObjectAndMethod(script, Method("Nothing"));
    EXPECT_FALSE(invocation.InvokeBool());
    EXPECT_EQ(0, invocation.InvokeInt());

    // An exception: null result, the slot filled, one entry with the instance id.
    LogCapture log;
    invocation.InitWithObjectAndMethod(script, Method("TrueThenThrow"));
    invocation.objectInstanceID = native->GetInstanceID();
    EXPECT_FALSE(invocation.InvokeBool());
    ASSERT_EQ(1u, log.Records().size());
    EXPECT_EQ("InvalidOperationException: after true", log.Records()[0].message);
    EXPECT_EQ(LogType::Exception, log.Records()[0].type);
    EXPECT_EQ(native->GetInstanceID(), log.Records()[0].instanceID);
    log.Clear();
    invocation.InitWithObjectAndMethod(script, Method("Throw"));
    invocation.logException = false;
    ScriptingExceptionPtr exception = nullptr;
    EXPECT_EQ(nullptr, invocation.Invoke(&exception));
    ASSERT_NE(nullptr, exception);
    EXPECT_EQ(0u, log.Count());

    // Three arguments for two parameters: refused until adjusted.
    invocation.InitWithObjectAndMethod(script, Method("Two"));
    invocation.AddInt(1);
    invocation.AddInt(2);
    invocation.AddInt(3);
    EXPECT_FALSE(invocation.Check());
    invocation.AdjustArgumentCount();
    EXPECT_TRUE(invocation.Check());
    EXPECT_EQ(12, invocation.InvokeInt());
    invocation.InitWithMethod(nullptr);
    EXPECT_FALSE(invocation.Check());
    EXPECT_EQ(1u, log.Count("Failed to call function because it was null"));
    Object::DestroyAndFree(native);

    // A failing extraction is reported and the entry logged with empty text.
    Helpers().extractThrows = true;
    log.Clear();
    invocation.InitWithObjectAndMethod(script, Method("Throw"));
    invocation.Invoke();
    EXPECT_EQ((std::vector<std::string>{"Couldn't extract exception string from exception (another exception of "
                                        "class 'NotSupportedException' was thrown while processing the stack trace)",
                                        ""}),
              log.Messages());
}

TEST_F(ScriptingBridge, StackTraceHookHonoursItsFlagsAndThreads)
{
    core::string stripped, trace, file("Game.cs");
    int32_t line = 12;
    ScriptingLogStackTraceHook(core::string("message"), stripped, trace, 0, file, &line, 0, 0);
    EXPECT_STREQ("at Game.Frame()\n[Game.cs line 12]", trace.c_str());
    EXPECT_STREQ("processed at Game.Frame()\n[Game.cs line 12]", stripped.c_str());

    trace = stripped = "";
    ScriptingLogStackTraceHook(core::string("message"), stripped, trace, 0, file, &line, 0x4000, 0);
    EXPECT_STREQ("at Game.Frame()", trace.c_str());

    trace = stripped = "";
    ScriptingLogStackTraceHook(core::string("message"), stripped, trace, 0, file, &line, 0x40000, 0);
    EXPECT_STREQ("", trace.c_str());

    // An unattached thread gets none and stays unattached.
    Helpers().calls.clear();
    bool attached = true;
    std::thread worker([&] {
        core::string s, t, f;
        int32_t l = 0;
        ScriptingLogStackTraceHook(core::string("m"), s, t, 0, f, &l, 0, 0);
        attached = ScriptingIsThreadAttached() || !t.empty();
    });
    worker.join();
    EXPECT_FALSE(attached);
    EXPECT_TRUE(Helpers().calls.empty());
}

TEST_F(ScriptingBridge, ExceptionMessagesAreCutOnCharacterBoundaries)
{
    // 5,117 ASCII bytes then a 3-byte character: the character does not fit.
    std::string text(5117, 'a');
    text += "\xE2\x82\xAC";
    ScriptingExceptionPtr e = ScriptingCreateArgumentException("%s", text.c_str());
    const std::string message = Core(static_cast<sys::Exception*>(e)->m_Message.Get());
    EXPECT_EQ(std::string(5117, 'a'), message);
    // Short messages and their classes.
    EXPECT_STREQ("ArgumentException", ScriptingObjectGetClass(e)->name);
    EXPECT_STREQ("IndexOutOfRangeException",
                 ScriptingObjectGetClass(ScriptingCreateIndexOutOfRangeException("%d", 3))->name);
    ScriptingExceptionPtr brume = ScriptingCreateBrumeException("bad %s", "thing");
    EXPECT_STREQ("BrumeException", ScriptingObjectGetClass(brume)->name);
    EXPECT_EQ("bad thing", Core(static_cast<sys::Exception*>(brume)->m_Message.Get()));
    ScriptingExceptionPtr nullArgument = ScriptingCreateArgumentNullException("_brume_self");
    EXPECT_EQ("Value cannot be null.\nParameter name: _brume_self",
              Core(static_cast<sys::Exception*>(nullArgument)->m_Message.Get()));
}

TEST(ScriptingBridgeWithoutManager, BrumeExceptionFallsBackToInvalidOperation)
{
    ScriptingExceptionPtr e = ScriptingCreateBrumeException("%s", "no core module");
    EXPECT_STREQ("InvalidOperationException", ScriptingObjectGetClass(e)->name);
}

class FinishedOperation : public AsyncOperation
{
public:
    FinishedOperation() : AsyncOperation(kMemDefault) {}
    bool IsDone() override { return true; }
    float GetProgress() override { return 1; }
};

TEST_F(ScriptingBridge, AsyncOperationsFireTheirCompletionEventThroughTheCoreTable)
{
    FinishedOperation* operation = new FinishedOperation();
    sys::Ref<sys::Object> wrapper(ScriptingNewObject(ScriptingFindClass("BrumeEngine.CoreModule.dll", "BrumeEngine",
                                                                         "AsyncOperation")));
    ASSERT_NE(nullptr, wrapper.Get());
    operation->BindScriptingObject(wrapper.Get());
    Helpers().calls.clear();
    operation->InvokeCompletion();
    EXPECT_EQ((std::vector<std::string>{"InvokeCompletionEvent"}), Helpers().calls);
    operation->Release();
}

TEST_F(ScriptingBridge, RectTransformsTellTheScriptingSideThroughTheCoreTable)
{
    RectTransform* rect = NewTestObject<RectTransform>();
    Helpers().calls.clear();
    rect->SendReapplyDrivenProperties();
    EXPECT_EQ((std::vector<std::string>{"SendReapplyDrivenProperties RectTransform"}), Helpers().calls);
    Object::DestroyAndFree(rect);
}

// Loaded, unloaded and active-scene notifications, the active-scene change
// coming before the unload of the scene that was active.
TEST_F(ScriptingBridge, SceneNotificationsReachTheScriptingSide)
{
    RuntimeSceneManager& scenes = GetSceneManager();
    Helpers().calls.clear();
    BrumeScene* first = scenes.CreateAndActivateEmptyScene();
    BrumeScene* second = scenes.AddNewScene(core::string("Assets/Second.brume"), core::string(), nullptr, 1);
    second->SetLoadingState(BrumeScene::kLoading);
    scenes.AddPendingLoad(second);
    scenes.BeginIntegration(second);
    scenes.EndIntegration(second, 1);
    const std::string a = std::to_string(first->GetHandle()), b = std::to_string(second->GetHandle());
    ASSERT_TRUE(scenes.UnloadScene(first));
    EXPECT_EQ((std::vector<std::string>{"active 0 " + a, "loaded " + b + " 1", "active " + a + " " + b, "unloaded " + a}),
              Helpers().calls);
    scenes.UnloadAllScenes();
}

TEST_F(ScriptingBridge, AttributeQueriesGoThroughTheCoreModule)
{
    EXPECT_EQ(42, ScriptingGetDefaultExecutionOrderFor(GameScript::StaticClass()));
    EXPECT_EQ(0, ScriptingGetDefaultExecutionOrderFor(FlagBase::StaticClass()));
    EXPECT_EQ(EngineObject::StaticClass(), ScriptingGetParentTypeDisallowingMultipleInclusion(GameScript::StaticClass()));
    EXPECT_EQ(nullptr, ScriptingGetRequiredComponents(GameScript::StaticClass())); // not in the test module
}
} // namespace
