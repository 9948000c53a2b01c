#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Utilities/GlobalCallbackLists.h"
#include "Runtime/Utilities/LazyStatic.h"
#include "Runtime/Utilities/LogMessageOnce.h"
#include "Runtime/Utilities/RuntimeInitCallbacks.h"

namespace
{
std::vector<std::string> g_Events;

void Init(void* name)
{
    g_Events.push_back(std::string("init ") + static_cast<const char*>(name));
}
void Cleanup(void* name)
{
    g_Events.push_back(std::string("cleanup ") + static_cast<const char*>(name));
}

TEST(RuntimeInitCallbacks, RunByOrderAndOnlyOnce)
{
    static char one[] = "1", minusOne[] = "-1", zero[] = "0", noInit[] = "no init";
    RuntimeInitCallbacks::Node nodes[4];
    RuntimeInitCallbacks::Register(&nodes[0], Init, Cleanup, 1, one);
    RuntimeInitCallbacks::Register(&nodes[1], Init, Cleanup, -1, minusOne);
    RuntimeInitCallbacks::Register(&nodes[2], Init, Cleanup, 0, zero);
    // Without an init callback a node is still marked, so its cleanup runs.
    RuntimeInitCallbacks::Register(&nodes[3], nullptr, Cleanup, 5, noInit);

    g_Events.clear();
    RuntimeInitCallbacks::RunInit();
    RuntimeInitCallbacks::RunInit();
    EXPECT_EQ(g_Events, (std::vector<std::string>{"init -1", "init 0", "init 1"}));

    g_Events.clear();
    RuntimeInitCallbacks::RunCleanup();
    RuntimeInitCallbacks::RunCleanup();
    EXPECT_EQ(g_Events, (std::vector<std::string>{"cleanup no init", "cleanup 1", "cleanup 0", "cleanup -1"}));

    // A node registered after a pass is picked up by the next one.
    static char late[] = "late";
    RuntimeInitCallbacks::Node lateNode;
    RuntimeInitCallbacks::Register(&lateNode, Init, nullptr, 0, late);
    g_Events.clear();
    RuntimeInitCallbacks::RunInit();
    EXPECT_EQ(std::count(g_Events.begin(), g_Events.end(), "init late"), 1);

    for (RuntimeInitCallbacks::Node& node : nodes)
        RuntimeInitCallbacks::Unregister(&node);
    RuntimeInitCallbacks::Unregister(&lateNode);
    g_Events.clear();
    RuntimeInitCallbacks::RunCleanup();
    RuntimeInitCallbacks::RunInit();
    EXPECT_TRUE(g_Events.empty());
}

struct Counted
{
    static int alive;
    Counted() { ++alive; }
    ~Counted() { --alive; }
    int value = 7;
};
int Counted::alive = 0;

LazyStatic<Counted> g_Counted(kMemUtility, "An area name longer than thirty-one characters", "Counted");

TEST(LazyStatic, CreatedOnceAndAnewAfterCleanup)
{
    RuntimeInitCallbacks::RunCleanup();
    EXPECT_EQ(g_Counted.GetIfExists(), nullptr);
    // First use before the init pass creates it; the pass keeps that object.
    Counted* first = &g_Counted.Get();
    EXPECT_EQ(&g_Counted.Get(), first);
    RuntimeInitCallbacks::RunInit();
    EXPECT_EQ(g_Counted.GetIfExists(), first);
    EXPECT_EQ(Counted::alive, 1);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(first) % 16, 0u);

    RuntimeInitCallbacks::RunCleanup();
    EXPECT_EQ(g_Counted.GetIfExists(), nullptr);
    EXPECT_EQ(Counted::alive, 0);
    // The next init pass creates a new one.
    RuntimeInitCallbacks::RunInit();
    ASSERT_NE(g_Counted.GetIfExists(), nullptr);
    EXPECT_EQ(g_Counted.Get().value, 7);
    EXPECT_EQ(Counted::alive, 1);
    EXPECT_EQ(std::string(g_Counted.GetAreaName()), "An area name longer than thirty");
}

TEST(LogMessageOnce, OncePerTextModeAndObject)
{
    RuntimeInitCallbacks::RunCleanup();
    LogCapture capture;
    // Before the init pass there is no key set: every call logs.
    LogMessageOnce("early", LogMode::kWarning);
    LogMessageOnce("early", LogMode::kWarning);
    EXPECT_EQ(capture.Count("early"), 2u);

    RuntimeInitCallbacks::RunInit();
    capture.Clear();
    LogMessageOnce("missing asset", LogMode::kWarning, 10);
    LogMessageOnce("missing asset", LogMode::kWarning, 10);
    LogMessageOnce("missing asset", LogMode::kWarning, 11); // another object
    LogMessageOnce("missing asset", LogMode::kError, 10);   // another mode
    LogMessageOnce("other text", LogMode::kWarning, 10);
    EXPECT_EQ(capture.Count("missing asset"), 3u);
    EXPECT_EQ(capture.Count("other text"), 1u);
    EXPECT_EQ(capture.Records()[0].instanceID, 10);

    ClearLogMessageOnce();
    LogMessageOnce("missing asset", LogMode::kWarning, 10);
    EXPECT_EQ(capture.Count("missing asset"), 4u);
}

int g_RegistrationRuns = 0;
int g_InitializeCalls = 0;
GlobalCallbackLists* g_ReportedRecord = nullptr;
char g_TestModuleDescriptor[] = "TestModule";

void TestModuleInitialize(void*)
{
    ++g_InitializeCalls;
}
void TestModuleHook(void*)
{
}
void ModulesInitialized(GlobalCallbackLists* record)
{
    g_ReportedRecord = record;
}

void RegisterTestModule(GlobalCallbackLists& lists)
{
    ++g_RegistrationRuns;
    lists.moduleRecords.push_back(g_TestModuleDescriptor);
    lists.moduleRegistered.Register(&TestModuleHook);
    lists.moduleInitialize.Register(&TestModuleInitialize);
    lists.moduleCleanup.Register(&TestModuleHook);
    lists.modulesInitialized.Register(&ModulesInitialized);
}
ModuleRegistration g_TestModule(&RegisterTestModule);

TEST(GlobalCallbackLists, ModuleStartupRunsOnce)
{
    // A fresh record: another suite of this executable may have started the
    // engine, and with it the modules, on a record its cleanup freed.
    RuntimeInitCallbacks::RunInit();
    RuntimeInitCallbacks::RunCleanup();
    g_RegistrationRuns = 0;
    g_InitializeCalls = 0;
    GlobalCallbackLists& lists = GlobalCallbackLists::Get();
    EXPECT_EQ(&GlobalCallbackLists::Get(), &lists);
    RunModuleStartupOnce(lists);
    RunModuleStartupOnce(lists);
    EXPECT_EQ(g_RegistrationRuns, 1);
    EXPECT_TRUE(lists.startupDone);
    EXPECT_EQ(g_ReportedRecord, &lists);
    // The core module first, then the registered modules.
    ASSERT_EQ(lists.moduleRecords.size(), 2u);
    EXPECT_EQ(lists.moduleRecords[1], g_TestModuleDescriptor);
    EXPECT_EQ(lists.moduleInitialize.GetCount(), 2u);
    lists.moduleInitialize.Invoke(nullptr);
    EXPECT_EQ(g_InitializeCalls, 1);
}
} // namespace
