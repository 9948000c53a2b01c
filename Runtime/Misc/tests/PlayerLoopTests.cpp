#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/RuntimeInitCallbacks.h"
#include "platform/scripting-runtime/ScriptClass.h"
#include "platform/scripting-runtime/ScriptObject.h"

namespace
{
const char kRecursionError[] =
    "An abnormal situation has occurred: the PlayerLoop internal function has been called recursively. Please "
    "contact Customer Support with a sample project so that we can reproduce the problem and troubleshoot it.";

std::vector<int>& Calls()
{
    static std::vector<int> calls;
    return calls;
}

template<int I>
void Record()
{
    Calls().push_back(I);
}

template<size_t... I>
constexpr std::array<PlayerLoopFunction, sizeof...(I)> MakeRecorders(std::index_sequence<I...>)
{
    return {&Record<int(I)>...};
}
const std::array<PlayerLoopFunction, kPlayerLoopSystemCount> kRecorders =
    MakeRecorders(std::make_index_sequence<kPlayerLoopSystemCount>());

double g_Now = 0;
double TestClock()
{
    return g_Now;
}

std::vector<int> Range(int first, int last)
{
    std::vector<int> out;
    for (int i = first; i <= last; ++i)
        out.push_back(i);
    return out;
}

class PlayerLoopTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        RuntimeInitCallbacks::RunInit();
        InitializeEngine();
        InitializeEngineGraphics();
    }
    static void TearDownTestSuite()
    {
        CleanupEngine();
        RuntimeInitCallbacks::RunCleanup();
    }
    void SetUp() override
    {
        std::memcpy(&m_Saved, &GetPlayerLoopCallbacks(), sizeof(m_Saved));
        std::memset(GetPlayerLoopCallbacks().systems, 0, sizeof(GetPlayerLoopCallbacks().systems));
        Calls().clear();
        SetTimeManagerClock(&TestClock);
    }
    void TearDown() override
    {
        CleanupPlayerLoop();
        std::memcpy(&GetPlayerLoopCallbacks(), &m_Saved, sizeof(m_Saved));
        if (m_Time != nullptr)
            Object::DestroyAndFree(m_Time);
        SetTimeManagerClock(nullptr);
    }
    TimeManager& MakeTimeManager()
    {
        m_Time = static_cast<TimeManager*>(Object::Produce(&TimeManager::s_TypeRecord, &TimeManager::s_TypeRecord, 0,
                                                           kMemBaseObject, kCreateObjectDefault));
        GameManagerTable::Set(kTimeManagerSlot, m_Time);
        return *m_Time;
    }
    static PlayerLoopFunction& Entry(int system) { return GetPlayerLoopCallbacks().systems[system]; }

    PlayerLoopCallbacks m_Saved;
    TimeManager* m_Time = nullptr;
};

TEST_F(PlayerLoopTest, DefaultTreeShape)
{
    // The rect-transform step is installed by its module.
    EXPECT_EQ(&RectTransform::UpdateMovedRectTransforms, m_Saved.systems[kPostLateUpdate_UpdateRectTransform]);

    BuildDefaultPlayerLoop();
    const PlayerLoopNodeArray& nodes = GetDefaultPlayerLoop();
    ASSERT_EQ(120u, nodes.size());
    EXPECT_EQ(120u, nodes.capacity());
    EXPECT_EQ(119u, nodes[0].descendantCount);
    EXPECT_EQ(&nodes[0], GetCurrentPlayerLoopRoot());

    const std::vector<std::pair<size_t, uint64_t>> kPhases = {{1, 5}, {7, 33}, {41, 12}, {54, 9},
                                                              {64, 4}, {69, 10}, {80, 39}};
    std::vector<std::pair<size_t, uint64_t>> phases;
    int system = 0;
    for (size_t i = 1; i < nodes.size(); ++i)
    {
        if (!nodes[i].IsSystem())
        {
            phases.emplace_back(i, nodes[i].descendantCount);
            EXPECT_EQ(i == 41, nodes[i].loopCondition != nullptr) << i;
            continue;
        }
        EXPECT_EQ(&GetPlayerLoopCallbacks().systems[system++], nodes[i].updateFunction) << i;
        EXPECT_EQ(0u, nodes[i].descendantCount);
    }
    EXPECT_EQ(kPhases, phases);
    EXPECT_EQ(kPlayerLoopSystemCount, system);
}

TEST_F(PlayerLoopTest, SystemsRunInTableOrderAndEmptyEntriesAreSkipped)
{
    // Without a time manager no fixed step is due.
    for (int i = 0; i < kPlayerLoopSystemCount; ++i)
        Entry(i) = kRecorders[i];
    Entry(kPreLateUpdate_OrlinUpdate) = nullptr;
    PlayerLoopRun();
    std::vector<int> expected = Range(0, 37);
    for (int i : Range(50, 111))
        if (i != kPreLateUpdate_OrlinUpdate)
            expected.push_back(i);
    EXPECT_EQ(expected, Calls());
    EXPECT_TRUE(PlayerLoopEntryState());

    // Set between frames: runs from the next frame.
    Calls().clear();
    Entry(kPreLateUpdate_OrlinUpdate) = kRecorders[kPreLateUpdate_OrlinUpdate];
    Entry(kEarlyUpdate_GpuTimestamp) = nullptr;
    PlayerLoopRun();
    EXPECT_EQ(112u - 12u - 1u, Calls().size());
    EXPECT_NE(Calls().end(), std::find(Calls().begin(), Calls().end(), int(kPreLateUpdate_OrlinUpdate)));
    EXPECT_EQ(Calls().end(), std::find(Calls().begin(), Calls().end(), int(kEarlyUpdate_GpuTimestamp)));
}

// The fixed phase as the time manager drives it: its systems repeat while a
// step is due and see the fixed clock; later phases see the frame's.
std::vector<double>& SeenTimes()
{
    static std::vector<double> times;
    return times;
}

TEST_F(PlayerLoopTest, FixedPhaseRepeatsWhileAStepIsDue)
{
    TimeManager& time = MakeTimeManager();
    g_Now = 10.0;
    time.ResetTime(true);
    Entry(kInitialization_PlayerUpdateTime) = [] {
        g_Now += 0.02;
        GetTimeManager().Update();
    };
    Entry(kFixedUpdate_ScriptRunBehaviourFixedUpdate) = [] { SeenTimes().push_back(GetTimeManager().GetCurTime()); };
    Entry(kUpdate_ScriptRunBehaviourUpdate) = [] { SeenTimes().push_back(-GetTimeManager().GetCurTime()); };

    SeenTimes().clear();
    PlayerLoopRun(); // the first step after a reset runs at fixed time 0
    PlayerLoopRun(); // frame time 0.02: one step
    const double kFirstFrames[] = {0.0, -0.0, 0.02, -0.02};
    ASSERT_EQ(4u, SeenTimes().size());
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(kFirstFrames[i], SeenTimes()[i], 1e-7) << i;

    // Frame time 0.07, 0.05 ahead of fixed time 0.02: two steps, and the
    // fixed clock ends 0.01 behind the frame's.
    Entry(kInitialization_PlayerUpdateTime) = [] {
        g_Now += 0.05;
        GetTimeManager().Update();
    };
    SeenTimes().clear();
    PlayerLoopRun();
    ASSERT_EQ(3u, SeenTimes().size());
    EXPECT_NEAR(0.04, SeenTimes()[0], 1e-7);
    EXPECT_NEAR(0.06, SeenTimes()[1], 1e-7);
    EXPECT_NEAR(-0.07, SeenTimes()[2], 1e-7);
    EXPECT_NEAR(0.01, time.GetCurTime() - time.GetFixedTime(), 1e-7);

    // Refused scales leave the loop finite.
    LogCapture log;
    time.SetTimeScale(std::numeric_limits<float>::quiet_NaN());
    time.SetTimeScale(std::numeric_limits<float>::infinity());
    EXPECT_EQ(2u, log.Count());
    SeenTimes().clear();
    PlayerLoopRun();
    EXPECT_GE(SeenTimes().size(), 3u);
    EXPECT_LE(SeenTimes().size(), 4u);
    GameManagerTable::Set(kTimeManagerSlot, nullptr);
}

TEST_F(PlayerLoopTest, RecursiveRunIsRefusedAndTheOuterFrameCompletes)
{
    Entry(kUpdate_ScriptRunBehaviourUpdate) = [] {
        PlayerLoopRun();
        PlayerLoopRun();
    };
    Entry(kPostLateUpdate_ProfilerEndFrame) = kRecorders[kPostLateUpdate_ProfilerEndFrame];
    LogCapture log;
    PlayerLoopRun();
    EXPECT_EQ(2u, log.Count(kRecursionError));
    EXPECT_EQ(LogMode::kError, log.Records()[0].mode);
    EXPECT_EQ(std::vector<int>{kPostLateUpdate_ProfilerEndFrame}, Calls());

    // A throwing system ends the frame but not the loop.
    Entry(kUpdate_ScriptRunBehaviourUpdate) = [] { throw std::runtime_error("system failed"); };
    EXPECT_THROW(PlayerLoopRun(), std::runtime_error);
    Entry(kUpdate_ScriptRunBehaviourUpdate) = nullptr;
    log.Clear();
    Calls().clear();
    PlayerLoopRun();
    EXPECT_EQ(0u, log.Count());
    EXPECT_EQ(std::vector<int>{kPostLateUpdate_ProfilerEndFrame}, Calls());
}

// A replacement tree: a root over one phase holding a native system, a
// delegate system and a group with one more native system.
PlayerLoopFunction g_ReplacementEntry = nullptr;

sys::Object* DelegateThunk(const sys::ScriptMethod&, void* target, void**)
{
    Calls().push_back(target != nullptr ? 1000 : -1000);
    return nullptr;
}
sys::Object* ThrowingThunk(const sys::ScriptMethod&, void*, void**)
{
    throw std::runtime_error("delegate failed");
}
sys::ScriptMethod MakeDelegateMethod(sys::ScriptThunk thunk)
{
    sys::ScriptMethod method;
    method.name = "Invoke";
    method.klass = sys::Object::StaticClass();
    method.thunk = thunk;
    return method;
}
sys::ScriptMethod g_Delegate = MakeDelegateMethod(&DelegateThunk);
sys::ScriptMethod g_ThrowingDelegate = MakeDelegateMethod(&ThrowingThunk);
sys::Ref<sys::Object> g_Target = sys::New<sys::Object>();

PlayerLoopNode* BuildReplacement(int tag)
{
    PlayerLoopNodeArray& nodes = GetPlayerLoopReplacementArray();
    nodes.clear_dealloc();
    nodes.resize(6);
    nodes[0].descendantCount = 5;
    nodes[1].descendantCount = 4;
    nodes[2].updateFunction = &g_ReplacementEntry;
    nodes[3].updateMethod = &g_ThrowingDelegate;
    nodes[3].updateDelegate.AcquireStrong(g_Target.Get());
    nodes[4].updateMethod = &g_Delegate;
    nodes[4].updateDelegate.AcquireStrong(g_Target.Get());
    nodes[5].updateFunction = &GetPlayerLoopCallbacks().systems[tag];
    SetPendingPlayerLoop(&nodes[0]);
    return &nodes[0];
}

TEST_F(PlayerLoopTest, ReplacementTreesResetAndCleanup)
{
    const uint32_t handlesBefore = ScriptingGCHandleLiveCount();
    Entry(kInitialization_PlayerUpdateTime) = kRecorders[0];
    Entry(1) = kRecorders[1];
    Entry(2) = kRecorders[2];
    g_ReplacementEntry = kRecorders[7];
    PlayerLoopRun();
    const PlayerLoopNode* defaultRoot = &GetDefaultPlayerLoop()[0];

    // First replacement: in spare 0, current from the next run on.
    PlayerLoopNode* first = BuildReplacement(1);
    EXPECT_EQ(first, GetPendingPlayerLoopRoot());
    Calls().clear();
    LogCapture log;
    PlayerLoopRun();
    EXPECT_EQ(first, GetCurrentPlayerLoopRoot());
    EXPECT_EQ(nullptr, GetPendingPlayerLoopRoot());
    // The throwing delegate is logged and the walk goes on.
    EXPECT_EQ((std::vector<int>{7, 1000, 1}), Calls());
    EXPECT_EQ(1u, log.Count("Exception: delegate failed"));

    // Second replacement: built in the other spare; switching frees the first.
    PlayerLoopNode* second = BuildReplacement(2);
    EXPECT_NE(first, second);
    Calls().clear();
    PlayerLoopRun();
    EXPECT_EQ((std::vector<int>{7, 1000, 2}), Calls());
    EXPECT_EQ(6u, GetPlayerLoopSpareArray(1).size() + GetPlayerLoopSpareArray(0).size());
    EXPECT_EQ(handlesBefore + 2, ScriptingGCHandleLiveCount());

    // Reset: both spares freed, the default tree pending, then current.
    ResetPlayerLoopToDefault();
    EXPECT_TRUE(GetPlayerLoopSpareArray(0).empty() && GetPlayerLoopSpareArray(1).empty());
    EXPECT_EQ(handlesBefore, ScriptingGCHandleLiveCount());
    Calls().clear();
    PlayerLoopRun();
    EXPECT_EQ(defaultRoot, GetCurrentPlayerLoopRoot());
    EXPECT_EQ((std::vector<int>{0, 1, 2}), Calls());

    // Reset from inside a running replacement: freed only at the next entry.
    BuildReplacement(1);
    PlayerLoopRun();
    g_ReplacementEntry = [] { ResetPlayerLoopToDefault(); };
    Calls().clear();
    PlayerLoopRun();
    EXPECT_EQ((std::vector<int>{1000, 1}), Calls());
    Calls().clear();
    PlayerLoopRun();
    EXPECT_EQ((std::vector<int>{0, 1, 2}), Calls());
    EXPECT_TRUE(GetPlayerLoopSpareArray(0).empty() && GetPlayerLoopSpareArray(1).empty());

    // Cleanup: back to the state before the first run; a run rebuilds.
    BuildReplacement(1);
    CleanupPlayerLoop();
    EXPECT_EQ(nullptr, GetCurrentPlayerLoopRoot());
    EXPECT_EQ(nullptr, GetPendingPlayerLoopRoot());
    EXPECT_TRUE(GetDefaultPlayerLoop().empty());
    EXPECT_EQ(handlesBefore, ScriptingGCHandleLiveCount());
    Calls().clear();
    PlayerLoopRun();
    EXPECT_EQ(120u, GetDefaultPlayerLoop().size());
    EXPECT_EQ((std::vector<int>{0, 1, 2}), Calls());
}

TEST_F(PlayerLoopTest, RebuildsRegisterTheResetOnce)
{
    FixedCallbackList<>& list = GetGlobalCallbacks().cleanupBegin;
    g_ReplacementEntry = nullptr;
    GetCoreScriptingClasses(); // built first: without a core module its lookups log
    LogCapture log;
    for (int cycle = 0; cycle < 200; ++cycle)
    {
        PlayerLoopRun();
        CleanupPlayerLoop();
    }
    EXPECT_EQ(0u, log.Count());
    EXPECT_TRUE(list.Contains(&ResetPlayerLoopToDefault));
    list.Unregister(&ResetPlayerLoopToDefault);
    EXPECT_FALSE(list.Contains(&ResetPlayerLoopToDefault));

    // Invoking the list resets to the default tree.
    PlayerLoopRun();
    BuildReplacement(1);
    PlayerLoopRun();
    list.Invoke();
    EXPECT_EQ(&GetDefaultPlayerLoop()[0], GetPendingPlayerLoopRoot());
    EXPECT_TRUE(GetPlayerLoopSpareArray(0).empty() && GetPlayerLoopSpareArray(1).empty());
    list.Unregister(&ResetPlayerLoopToDefault);
}
}
