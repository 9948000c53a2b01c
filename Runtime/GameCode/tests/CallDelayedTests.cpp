#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/tests/ObjectModelTestEnvironment.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/PlayerLoopCallbacks.h"

namespace
{
double g_Now = 0;
double TestClock()
{
    return g_Now;
}

std::vector<std::string>& DelayedCalls()
{
    static std::vector<std::string> calls;
    return calls;
}

// The user data is the call's name; the answer is in `g_Answer`.
int32_t g_Answer = 1;
int32_t Record(Object*, void* userData)
{
    DelayedCalls().push_back(static_cast<const char*>(userData));
    return g_Answer;
}

void CountCleanup(void* userData)
{
    DelayedCalls().push_back(std::string("cleanup ") + static_cast<const char*>(userData));
}

class DelayedCallTest : public testing::Test
{
protected:
    void SetUp() override
    {
        DelayedCalls().clear();
        g_Answer = 1;
        g_Now = 0;
        SetTimeManagerClock(&TestClock);
        m_Time = NewTestObject<TimeManager>();
        m_Time->ResetTime(true);
        GameManagerTable::Set(kTimeManagerSlot, m_Time);
        m_Calls = NewTestObject<DelayedCallManager>();
        GameManagerTable::Set(kDelayedCallManagerSlot, m_Calls);
        m_Object = NewTestObject<TestObject>();
        // The frames after a reset take fixed steps; from the third on,
        // frame time follows the clock (0.1 s a frame).
        for (int i = 0; i < 3; ++i)
            NextFrame();
    }
    void TearDown() override
    {
        if (m_Object != nullptr)
            Object::DestroyAndFree(m_Object);
        Object::DestroyAndFree(m_Calls);
        Object::DestroyAndFree(m_Time);
        SetTimeManagerClock(nullptr);
    }
    void NextFrame()
    {
        g_Now += 0.1;
        m_Time->Update();
        // The fixed-step clock catches up as the fixed-update phase makes it.
        while (m_Time->StepFixedTime())
        {
        }
    }
    void Add(const char* name, uint32_t mode, float delay, float repeatRate = 0, int32_t id = 0)
    {
        m_Calls->CallDelayed(Record, id != 0 ? id : m_Object->GetInstanceID(), const_cast<char*>(name), CountCleanup, mode, delay,
                             repeatRate);
    }
    std::vector<std::string> Take()
    {
        std::vector<std::string> out;
        out.swap(DelayedCalls());
        return out;
    }

    TimeManager* m_Time = nullptr;
    DelayedCallManager* m_Calls = nullptr;
    Object* m_Object = nullptr;
};

using Names = std::vector<std::string>;

TEST_F(DelayedCallTest, EqualTimesRunInTheOrderAdded)
{
    Add("first", 2, 0.05f);
    Add("second", 2, 0.05f);
    Add("later", 2, 0.5f);
    m_Calls->Update(2);
    EXPECT_EQ(Names{}, Take());
    NextFrame();
    m_Calls->Update(2);
    EXPECT_EQ((Names{"first", "cleanup first", "second", "cleanup second"}), Take());
    EXPECT_EQ(1u, m_Calls->GetCallCount());
}

TEST_F(DelayedCallTest, PassesRunOnlyTheirModes)
{
    Add("fixed", 1, 0);
    Add("dynamic", 2, 0);
    Add("startup", 4, 0);
    NextFrame();
    m_Calls->Update(2);
    EXPECT_EQ((Names{"dynamic", "cleanup dynamic"}), Take());
    m_Calls->Update(4);
    EXPECT_EQ((Names{"startup", "cleanup startup"}), Take());
    // The start call of a behaviour (mode 7, delay -10) runs in the first pass of any kind.
    Add("start", 7, -10);
    NextFrame();
    m_Calls->Update(1);
    EXPECT_EQ((Names{"start", "cleanup start", "fixed", "cleanup fixed"}), Take());
}

int32_t AddFromInside(Object* object, void*)
{
    DelayedCalls().push_back("outer");
    GetDelayedCallManager().CallDelayed(Record, object->GetInstanceID(), const_cast<char*>("inner"), nullptr, 2, 0, 0);
    return 0;
}

TEST_F(DelayedCallTest, AddedDuringAPassRunsInTheNext)
{
    m_Calls->CallDelayed(AddFromInside, m_Object->GetInstanceID(), nullptr, nullptr, 2, 0, 0);
    NextFrame();
    m_Calls->Update(2); // "Update" pass
    EXPECT_EQ(Names{"outer"}, Take());
    m_Calls->Update(2); // "PostLateUpdate" pass of the same frame
    EXPECT_EQ(Names{"inner"}, Take());
}

TEST_F(DelayedCallTest, NextFrameModeWaitsAFrame)
{
    Add("continuation", 10, 0);
    m_Calls->Update(2);
    m_Calls->Update(2);
    EXPECT_EQ(Names{}, Take());
    NextFrame();
    m_Calls->Update(2);
    EXPECT_EQ((Names{"continuation", "cleanup continuation"}), Take());
}

TEST_F(DelayedCallTest, RepeatingCallOfADestroyedObjectIsCleanedUpOnce)
{
    Add("repeat", 2, 0, 0.1f);
    NextFrame();
    m_Calls->Update(2);
    EXPECT_EQ(Names{"repeat"}, Take());
    EXPECT_EQ(1u, m_Calls->GetCallCount());
    Object::DestroyAndFree(m_Object);
    m_Object = nullptr;
    for (int i = 0; i < 3; ++i)
    {
        NextFrame();
        m_Calls->Update(2);
    }
    EXPECT_EQ(Names{"cleanup repeat"}, Take());
    EXPECT_EQ(0u, m_Calls->GetCallCount());
}

int32_t CancelNext(Object* object, void*)
{
    DelayedCalls().push_back("canceller");
    GetDelayedCallManager().CancelCallDelayed(object->GetInstanceID(), Record, [](void* a, void* b) { return a == b; },
                                              const_cast<char*>("victim"));
    return 1;
}

TEST_F(DelayedCallTest, CancellingTheNextRecordFromACallback)
{
    static const char* const kVictim = "victim";
    m_Calls->CallDelayed(CancelNext, m_Object->GetInstanceID(), nullptr, nullptr, 2, 0, 0);
    m_Calls->CallDelayed(Record, m_Object->GetInstanceID(), const_cast<char*>(kVictim), CountCleanup, 2, 0, 0);
    Add("after", 2, 0);
    NextFrame();
    m_Calls->Update(2);
    // The cancelled call only had its cleanup run, and the pass went on.
    EXPECT_EQ((Names{"canceller", "cleanup victim", "after", "cleanup after"}), Take());
}

TEST_F(DelayedCallTest, CallbackAnswerDecidesTheCleanupAndCancelMatches)
{
    g_Answer = 0;
    Add("handed on", 2, 0);
    NextFrame();
    m_Calls->Update(2);
    EXPECT_EQ(Names{"handed on"}, Take());

    Add("a", 2, 5);
    Add("b", 2, 5);
    EXPECT_TRUE(m_Calls->HasDelayedCall(m_Object->GetInstanceID(), Record, nullptr, nullptr));
    m_Calls->CancelCallDelayed(m_Object->GetInstanceID(), Record, nullptr, nullptr);
    EXPECT_EQ((Names{"cleanup a", "cleanup b"}), Take());
    EXPECT_FALSE(m_Calls->HasDelayedCall(m_Object->GetInstanceID(), Record, nullptr, nullptr));
}

TEST_F(DelayedCallTest, ClearRunsOnlyMode64WhileTheObjectExists)
{
    Add("kept", 2 | 64, 100);
    Add("dropped", 2, 100);
    Object* gone = NewTestObject<TestObject>();
    const int32_t goneID = gone->GetInstanceID();
    Object::DestroyAndFree(gone);
    Add("orphan", 2 | 64, 100, 0, goneID);
    m_Calls->Clear();
    EXPECT_EQ((Names{"kept", "cleanup kept", "cleanup dropped", "cleanup orphan"}), Take());
    EXPECT_EQ(0u, m_Calls->GetCallCount());
}

int32_t CancelItself(Object* object, void* userData)
{
    DelayedCalls().push_back("cancelling itself");
    GetDelayedCallManager().CancelCallDelayed(object->GetInstanceID(), CancelItself, nullptr, userData);
    return 1;
}

TEST_F(DelayedCallTest, CallCancellingItselfAtClearIsCleanedUpOnce)
{
    m_Calls->CallDelayed(CancelItself, m_Object->GetInstanceID(), const_cast<char*>("self"), CountCleanup, 2 | 64, 100, 0);
    m_Calls->Clear();
    EXPECT_EQ((Names{"cancelling itself", "cleanup self"}), Take());
}

TEST_F(DelayedCallTest, NaNDelayIsDueAtTheNextPass)
{
    // A NaN time would leave the ordered set's order undefined.
    Add("late", 2, 1000);
    Add("nan", 2, std::numeric_limits<float>::quiet_NaN());
    Add("early", 2, 0);
    NextFrame();
    m_Calls->Update(2);
    EXPECT_EQ((Names{"nan", "cleanup nan", "early", "cleanup early"}), Take());
    EXPECT_EQ(1u, m_Calls->GetCallCount());
}

TEST_F(DelayedCallTest, DestroyObjectDelayedAndThePlayerLoopPasses)
{
    Object* doomed = NewTestObject<TestObject>();
    const int32_t id = doomed->GetInstanceID();
    DestroyObjectDelayed(doomed, 0.05f);
    GetPlayerLoopCallbacks().systems[kUpdate_ScriptRunDelayedDynamicFrameRate]();
    EXPECT_NE(nullptr, Object::FindObjectByInstanceId(id));
    NextFrame();
    GetPlayerLoopCallbacks().systems[kPostLateUpdate_ScriptRunDelayedDynamicFrameRate]();
    EXPECT_EQ(nullptr, Object::FindObjectByInstanceId(id));
}
}
