#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/Utilities/GlobalCallbacks.h"

namespace
{
std::mutex g_LogMutex;
std::vector<std::string> g_Log;
std::atomic<int> g_Destroyed{0};

void Log(const std::string& line)
{
    std::lock_guard<std::mutex> lock(g_LogMutex);
    g_Log.push_back(line);
}

std::vector<std::string> TakeLog()
{
    std::lock_guard<std::mutex> lock(g_LogMutex);
    std::vector<std::string> log;
    log.swap(g_Log);
    return log;
}

void SpendMilliseconds(int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end)
    {
    }
}

// An operation whose performing and integration the test controls.
class TestLoad : public PreloadManagerOperation
{
public:
    TestLoad(const char* name, int32_t priority) : PreloadManagerOperation(kMemDefault), m_Name(name)
    {
        SetPriority(priority);
    }
    ~TestLoad() override { ++g_Destroyed; }

    void Perform() override
    {
        char thread[32] = {};
        pthread_getname_np(pthread_self(), thread, sizeof(thread));
        threadName = thread;
        Log("perform " + m_Name);
    }
    bool IntegrateTimeSliced(int32_t budgetMs) override
    {
        budgets.push_back(budgetMs);
        SpendMilliseconds(integrationMs);
        return true;
    }
    void IntegrateMainThread() override
    {
        Log("integrate " + m_Name);
        SetProgress(1.0f);
    }
    bool GetAllowSceneActivation() override { return allowActivation; }
    void SetAllowSceneActivation(bool allow) override { allowActivation = allow; }
    bool MustCompleteNextFrame() override { return mustComplete; }
    bool CanPerformNextBeforeIntegration() override { return !waitForIntegration; }

    std::atomic<bool> allowActivation{true};
    bool mustComplete = false;
    bool waitForIntegration = false;
    int integrationMs = 0;
    std::string threadName;
    std::vector<int32_t> budgets;

private:
    std::string m_Name;
};

TestLoad* MakeLoad(const char* name, int32_t priority = 0)
{
    return BRUME_NEW(TestLoad, kMemDefault)(name, priority);
}

void WaitPerformed(PreloadManagerOperation* op)
{
    while (op->GetState() == PreloadManagerOperation::kQueued)
        std::this_thread::yield();
}

std::vector<bool> g_Activity;
void RecordActivity(bool loading)
{
    g_Activity.push_back(loading);
}

struct Cleanups
{
    int callbacks = 0;
    int cleanups = 0;
};

class PreloadManagerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        TakeLog();
        g_Destroyed = 0;
        g_Activity.clear();
        GetGlobalCallbacks().loadingProgress.Register(&RecordActivity);
    }
    void TearDown() override { GetGlobalCallbacks().loadingProgress.Unregister(&RecordActivity); }

    // Queues every operation; the test keeps its own reference.
    void Queue(std::initializer_list<TestLoad*> ops)
    {
        for (TestLoad* op : ops)
            m_Manager.AddToQueue(op);
    }

    PreloadManager m_Manager;
};

TEST_F(PreloadManagerTest, BudgetByThreadPriority)
{
    const int32_t cases[][2] = {{0, 2}, {1, 4}, {2, 10}, {3, 4}, {4, 50}, {5, 4}, {-1, 4}};
    for (const auto& c : cases)
        EXPECT_EQ(c[1], PreloadManager::IntegrationBudgetMs(c[0])) << c[0];
    EXPECT_EQ(1, m_Manager.GetThreadPriority());
}

TEST_F(PreloadManagerTest, EmptyManagerStartsNoThreadAndReportsNoActivity)
{
    m_Manager.UpdatePreloading();
    EXPECT_FALSE(m_Manager.IsLoadingThreadRunning());
    EXPECT_FALSE(m_Manager.HasPendingOperations());
    EXPECT_EQ(std::vector<bool>{false}, g_Activity);
}

// Highest priority first on the loading thread; equal priorities in queue
// order; integration follows the order of performing.
TEST_F(PreloadManagerTest, PriorityPicksTheNextOperation)
{
    struct Case
    {
        int32_t first, second;
        const char* performedFirst;
    };
    for (const Case& c : {Case{0, 5, "b"}, Case{3, 3, "a"}, Case{-2, -3, "a"}})
    {
        TestLoad* a = MakeLoad("a", c.first);
        TestLoad* b = MakeLoad("b", c.second);
        Queue({a, b});
        m_Manager.UpdatePreloading(); // starts the thread
        WaitPerformed(a);
        WaitPerformed(b);
        // A frame's budget is time: on a loaded machine one integration can
        // spend it, so the other waits for a later frame.
        for (int frame = 0; frame < 100 && !(a->IsDone() && b->IsDone()); ++frame)
            m_Manager.UpdatePreloading();
        EXPECT_TRUE(a->IsDone());
        EXPECT_TRUE(b->IsDone());
        EXPECT_FLOAT_EQ(1.0f, a->GetProgress());
        EXPECT_EQ("BrumePreload", a->threadName);
        // The frame that starts the thread may integrate the first one
        // before the second is performed: each kind is checked in its order.
        const std::string first = c.performedFirst;
        const std::string other = first == "a" ? "b" : "a";
        std::vector<std::string> performed, integrated;
        for (const std::string& line : TakeLog())
            (line.rfind("perform", 0) == 0 ? performed : integrated).push_back(line);
        EXPECT_EQ((std::vector<std::string>{"perform " + first, "perform " + other}), performed);
        EXPECT_EQ((std::vector<std::string>{"integrate " + first, "integrate " + other}), integrated);
        EXPECT_EQ(4, a->budgets.empty() ? -1 : (c.performedFirst[0] == 'a' ? a : b)->budgets[0]);
        a->Release();
        b->Release();
    }
    EXPECT_EQ(6, g_Destroyed);
}

TEST_F(PreloadManagerTest, HeldBackActivationBlocksLaterIntegrationButNotPerforming)
{
    TestLoad* scene = MakeLoad("scene");
    TestLoad* later = MakeLoad("later");
    scene->allowActivation = false;
    Queue({scene, later});
    m_Manager.UpdatePreloading();
    WaitPerformed(scene);
    WaitPerformed(later);
    for (int frame = 0; frame < 3; ++frame)
        m_Manager.UpdatePreloading();
    EXPECT_FALSE(scene->IsDone());
    EXPECT_FALSE(later->IsDone());
    EXPECT_EQ(PreloadManagerOperation::kPerformed, later->GetState());

    scene->SetAllowSceneActivation(true);
    for (int frame = 0; frame < 100 && !(scene->IsDone() && later->IsDone()); ++frame)
        m_Manager.UpdatePreloading();
    EXPECT_TRUE(scene->IsDone());
    EXPECT_TRUE(later->IsDone());
    EXPECT_EQ((std::vector<std::string>{"perform scene", "perform later", "integrate scene", "integrate later"}), TakeLog());
    scene->Release();
    later->Release();
}

TEST_F(PreloadManagerTest, MustCompleteNextFrameCompletesEverythingWhateverActivationSays)
{
    TestLoad* held = MakeLoad("held");
    TestLoad* urgent = MakeLoad("urgent");
    held->allowActivation = false;
    urgent->mustComplete = true;
    Queue({held, urgent});
    m_Manager.UpdatePreloading();
    EXPECT_TRUE(held->IsDone());
    EXPECT_TRUE(urgent->IsDone());
    EXPECT_FALSE(m_Manager.HasPendingOperations());
    EXPECT_EQ(16, held->budgets.back());
    EXPECT_EQ(1, m_Manager.GetThreadPriority());
    EXPECT_FALSE(g_Activity.empty());
    EXPECT_FALSE(g_Activity.back());
    held->Release();
    urgent->Release();
}

TEST_F(PreloadManagerTest, BudgetSpentOnTheFirstOfThreeLeavesTheOthersForLaterFrames)
{
    TestLoad* ops[] = {MakeLoad("1"), MakeLoad("2"), MakeLoad("3")};
    for (TestLoad* op : ops)
    {
        op->integrationMs = 5;
        m_Manager.AddToQueue(op);
    }
    // The frame that starts the thread may already integrate the first.
    m_Manager.UpdatePreloading();
    for (TestLoad* op : ops)
        WaitPerformed(op);
    int done = ops[0]->IsDone() ? 1 : 0;
    EXPECT_FALSE(ops[1]->IsDone());
    while (done < 3)
    {
        m_Manager.UpdatePreloading();
        ++done;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(i < done, ops[i]->IsDone()) << "after " << done << ", op " << i;
    }
    for (TestLoad* op : ops)
        op->Release();
}

TEST_F(PreloadManagerTest, AnOperationCanMakeTheThreadWaitForItsIntegration)
{
    TestLoad* first = MakeLoad("first");
    TestLoad* second = MakeLoad("second");
    first->waitForIntegration = true;
    first->allowActivation = false; // held until the test looks
    Queue({first, second});
    m_Manager.UpdatePreloading();
    WaitPerformed(first);
    m_Manager.UpdatePreloading();
    EXPECT_EQ(PreloadManagerOperation::kQueued, second->GetState());
    first->allowActivation = true;
    m_Manager.UpdatePreloading();
    EXPECT_TRUE(first->IsDone());
    WaitPerformed(second);
    m_Manager.UpdatePreloading();
    EXPECT_TRUE(second->IsDone());
    first->Release();
    second->Release();
}

void CountCallback(Object*, void* userData)
{
    ++static_cast<Cleanups*>(userData)->callbacks;
}
void CountCleanup(void* userData)
{
    ++static_cast<Cleanups*>(userData)->cleanups;
}

// Stop integrates what the thread has taken, runs only the clean-up of what it
// never performed, and a later queue starts a new thread.
TEST_F(PreloadManagerTest, StopDropsUnperformedOperationsAndALaterQueueRestarts)
{
    TestLoad* taken = MakeLoad("taken");
    TestLoad* never = MakeLoad("never");
    taken->waitForIntegration = true;
    taken->allowActivation = false; // only Stop integrates it
    Cleanups record;
    never->SetCompletionCallback(&CountCallback, nullptr, &record, &CountCleanup);
    Queue({taken, never});
    m_Manager.UpdatePreloading();
    WaitPerformed(taken);

    m_Manager.Stop();
    EXPECT_FALSE(m_Manager.IsLoadingThreadRunning());
    EXPECT_FALSE(m_Manager.HasPendingOperations());
    EXPECT_TRUE(taken->IsDone());
    EXPECT_EQ(PreloadManagerOperation::kQueued, never->GetState());
    EXPECT_EQ(0, record.callbacks);
    EXPECT_EQ(1, record.cleanups);
    EXPECT_FALSE(never->HasCompletionCallback());
    EXPECT_EQ(1, never->GetRefCount());

    TestLoad* again = MakeLoad("again");
    Queue({again});
    m_Manager.UpdatePreloading();
    EXPECT_TRUE(m_Manager.IsLoadingThreadRunning());
    WaitPerformed(again);
    m_Manager.UpdatePreloading();
    EXPECT_TRUE(again->IsDone());
    EXPECT_EQ((std::vector<std::string>{"perform taken", "integrate taken", "perform again", "integrate again"}), TakeLog());
    for (TestLoad* op : {taken, never, again})
        op->Release();
    EXPECT_EQ(3, g_Destroyed);
}

TEST(PreloadManagerGlobal, CreatedOnFirstUseAndDestroyedWithItsThread)
{
    StopPreloadManager(); // nothing to stop yet
    TestLoad* op = MakeLoad("global");
    GetPreloadManager().AddToQueue(op);
    GetPreloadManager().UpdatePreloading();
    WaitPerformed(op);
    DestroyPreloadManager();
    EXPECT_TRUE(op->IsDone());
    EXPECT_EQ(1, op->GetRefCount());
    op->Release();
    DestroyPreloadManager();
}
}
