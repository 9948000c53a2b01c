#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingClassLookup.h"
#include "Runtime/Scripting/ScriptingClassProxy.h"
#include "Runtime/Scripting/tests/ScriptingTestClasses.h"
#include "platform/scripting-runtime/ScriptRuntime.h"

using namespace scriptingtests;

namespace
{
constexpr size_t kCoreEntries = sizeof(CoreScriptingClasses) / sizeof(void*);

size_t NonNullEntries(const CoreScriptingClasses& table)
{
    const void* const* fields = reinterpret_cast<const void* const*>(&table);
    size_t count = 0;
    for (size_t i = 0; i < kCoreEntries; ++i)
        count += fields[i] != nullptr;
    return count;
}

TEST(CoreScriptingClassTable, AllMissingTableIsStillPublishedAndLoggedOnce)
{
    ASSERT_EQ(318u, kCoreEntries);
    CleanupCoreScriptingClasses();
    LogCapture log;
    const CoreScriptingClasses* table = &GetCoreScriptingClasses();
    EXPECT_EQ(0u, NonNullEntries(*table));
    // Only the logged entries report, each once: 237 of them.
    EXPECT_EQ(237u, log.Count());
    EXPECT_EQ(1u, log.Count("Unable to find type [BrumeEngine.CoreModule.dll]BrumeEngine.Experimental.PlayerLoop."
                            "EarlyUpdate"));
    // A method of a missing class logs only the method line.
    EXPECT_EQ(1u, log.Count("Unable to find method RegisterUECatcher in "
                            "[BrumeEngine.CoreModule.dll]BrumeEngine.UnhandledExceptionHandler"));
    EXPECT_EQ(table, &GetCoreScriptingClasses());
    EXPECT_EQ(237u, log.Count());

    // Rebuilt and cleaned up any number of times, the pair enters the lists once.
    for (int i = 0; i < 3; ++i)
    {
        GetScriptingClassesRebuildLists().rebuild.Invoke();
        GetCoreScriptingClasses();
    }
    ScriptingClassesRebuildLists& lists = GetScriptingClassesRebuildLists();
    EXPECT_TRUE(lists.rebuild.Contains(&InitCoreScriptingClasses));
    lists.rebuild.Unregister(&InitCoreScriptingClasses);
    EXPECT_FALSE(lists.rebuild.Contains(&InitCoreScriptingClasses));
    lists.rebuild.Register(&InitCoreScriptingClasses);
    CleanupCoreScriptingClasses();
}

TEST(CoreScriptingClassTable, ReplacedTablesStayReadableUntilCleanup)
{
    LogCapture quiet;
    const CoreScriptingClasses* first = &GetCoreScriptingClasses();
    InitCoreScriptingClasses();
    const CoreScriptingClasses* second = &GetCoreScriptingClasses();
    EXPECT_NE(first, second);
    EXPECT_EQ(nullptr, first->Object); // a reader holding the old table reads freely
    CleanupCoreScriptingClasses();
}

TEST(CoreScriptingClassTable, ScriptManagerStartFillsTablesAndProxies)
{
    sys::RuntimeInitialize("Test Root Domain");
    Helpers() = HelperLog();
    MonoManager* manager;
    {
        LogCapture quiet;
        manager = MakeTestMonoManager();
    }
    const CoreScriptingClasses& core = GetCoreScriptingClasses();
    EXPECT_EQ(EngineObject::StaticClass(), core.Object);
    EXPECT_NE(nullptr, core.StackTraceUtility_ExtractStringFromExceptionInternal);
    EXPECT_EQ(nullptr, core.Camera);
    // The start initialised the synchronisation context and set the project folder.
    ASSERT_GE(Helpers().calls.size(), 2u);
    EXPECT_EQ("InitializeSynchronizationContext", Helpers().calls[0]);
    EXPECT_EQ(0u, Helpers().calls[1].rfind("SetProjectFolder ", 0));
    EXPECT_EQ('/', Helpers().calls[1].back());

    CommonScriptingClasses& common = GetCommonScriptingClasses();
    EXPECT_EQ(EngineObject::StaticClass()->image, common.coreModuleImage);
    EXPECT_STREQ("Single[]", common.floatSingleArray->name);
    EXPECT_NE(nullptr, common.iEnumeratorMoveNext);
    EXPECT_NE(nullptr, common.iDisposableDispose);

    size_t count = 0;
    ScriptingClassProxy* proxies = GetScriptingClassProxies(&count);
    ASSERT_EQ(317u, count);
    ASSERT_NE(nullptr, GetScriptingClassProxyRegistry());
    EXPECT_EQ(317u, GetScriptingClassProxyRegistry()->Count());
    std::set<std::string> names;
    for (size_t i = 0; i < count; ++i)
        names.insert(proxies[i].registryName);
    EXPECT_EQ(317u, names.size());
    EXPECT_TRUE(names.count("::Scripting::Brume::Collections::AllocatorProxy"));
    EXPECT_TRUE(names.count("::Scripting::BrumeEngine::XR::Tango::PoseDataProxy"));
    EXPECT_TRUE(names.count("::Scripting::BrumeEngine::Experimental::Rendering::CullResultsProxy"));

    ScriptingClassProxy* object = FindScriptingClassProxy("::Scripting::BrumeEngine::ObjectProxy");
    ASSERT_NE(nullptr, object);
    EXPECT_EQ(EngineObject::StaticClass(), object->klass);
    EXPECT_EQ(16, object->cachedPtrOffset);
    ASSERT_TRUE(object->holder.HasHandle());
    EXPECT_EQ(0u, ScriptingArrayLength(static_cast<ScriptingArrayPtr>(object->holder.Resolve())));
    // A stripped class leaves its proxy unresolved, holding nothing.
    ScriptingClassProxy* camera = FindScriptingClassProxy("::Scripting::BrumeEngine::CameraProxy");
    EXPECT_EQ(nullptr, camera->klass);
    EXPECT_FALSE(camera->holder.HasHandle());

    // Cleanup clears every proxy and table; the class of a wrapped type maps back.
    EXPECT_EQ(nullptr, manager->ClassToNativeType(GameScript::StaticClass()));
    EXPECT_NE(nullptr, manager->ClassToNativeType(TestObjectWrapper::StaticClass()));
    const uint32_t handlesBefore = ScriptingGCHandleLiveCount();
    uint32_t resolved = 0;
    for (size_t i = 0; i < count; ++i)
        resolved += proxies[i].holder.HasHandle();
    EXPECT_EQ(8u, resolved); // the test core module's classes that have proxies
    DestroyTestMonoManager(manager);
    EXPECT_EQ(nullptr, object->klass);
    EXPECT_FALSE(object->holder.HasHandle());
    EXPECT_EQ(-1, object->cachedPtrOffset);
    EXPECT_EQ(handlesBefore - resolved, ScriptingGCHandleLiveCount());
    EXPECT_EQ(nullptr, GetCommonScriptingClasses().systemObject);

    // A new start holds a fresh array under a handle of its own.
    {
        LogCapture quiet;
        manager = MakeTestMonoManager();
    }
    EXPECT_TRUE(object->holder.HasHandle());
    EXPECT_EQ(handlesBefore, ScriptingGCHandleLiveCount());
    DestroyTestMonoManager(manager);
    sys::RuntimeShutdown();
}
} // namespace
