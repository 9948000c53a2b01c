#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Utilities/FixedCallbackList.h"
#include "Runtime/Utilities/GlobalCallbacks.h"

namespace
{
typedef FixedCallbackList<int> IntList;

std::vector<std::string> g_Calls;
IntList* g_List = nullptr;

void First(int value)
{
    g_Calls.push_back("first " + std::to_string(value));
}
void Second(int value)
{
    g_Calls.push_back("second " + std::to_string(value));
}
void WithData(void* userData, int value)
{
    g_Calls.push_back(std::string(static_cast<const char*>(userData)) + " " + std::to_string(value));
}
void RemovesItself(int)
{
    g_Calls.push_back("removes itself");
    g_List->Unregister(&RemovesItself);
}
void AddsSecond(int)
{
    g_Calls.push_back("adds second");
    g_List->Register(&Second);
}

// Removes itself, then raises the list again from inside the pass (as a log
// callback that logs does).
void RemovesItselfAndReinvokes(int value)
{
    g_Calls.push_back("reinvokes " + std::to_string(value));
    if (value != 0)
        return;
    g_List->Unregister(&RemovesItselfAndReinvokes);
    g_List->Invoke(1);
}
void Throws(int value)
{
    if (value == 0)
        throw std::runtime_error("callback failed");
}

class FixedCallbackListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_Calls.clear();
        g_List = &m_List;
    }
    IntList m_List;
};

TEST_F(FixedCallbackListTest, CallsInOrderWithOrWithoutUserData)
{
    static char tag[] = "tagged";
    m_List.Register(&First);
    m_List.Register(nullptr, &WithData, tag);
    m_List.Register(&WithData, tag);
    m_List.Invoke(3);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"first 3", "tagged 3", "tagged 3"}));
    // The same function and user data twice: one removal takes the first.
    m_List.Unregister(&WithData, tag);
    EXPECT_EQ(m_List.GetCount(), 2u);
    EXPECT_TRUE(m_List.Contains(&WithData, tag));
    EXPECT_FALSE(m_List.Contains(&WithData, nullptr));
    m_List.Unregister(&Second); // not registered: nothing
    EXPECT_EQ(m_List.GetCount(), 2u);
}

TEST_F(FixedCallbackListTest, RemovalDuringInvokeLeavesAHoleClosedAfterwards)
{
    m_List.Register(&RemovesItself);
    m_List.Register(&First);
    m_List.Invoke(1);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"removes itself", "first 1"}));
    EXPECT_EQ(m_List.GetCount(), 1u);
    g_Calls.clear();
    m_List.Invoke(2);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"first 2"}));
}

TEST_F(FixedCallbackListTest, EntryAddedDuringInvokeRunsInTheSamePass)
{
    m_List.Register(&AddsSecond);
    m_List.Invoke(5);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"adds second", "second 5"}));
    EXPECT_EQ(m_List.GetCount(), 2u);
}

TEST_F(FixedCallbackListTest, NestedInvokeLeavesTheOuterPassWhole)
{
    // The inner pass must not close the hole under the outer one, which
    // would then skip the entry that slid into the hole.
    m_List.Register(&RemovesItselfAndReinvokes);
    m_List.Register(&First);
    m_List.Invoke(0);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"reinvokes 0", "first 1", "first 0"}));
    EXPECT_EQ(m_List.GetCount(), 1u);
    EXPECT_FALSE(m_List.IsInvoking());
}

TEST_F(FixedCallbackListTest, ThrowingCallbackEndsTheInvocation)
{
    m_List.Register(&Throws);
    m_List.Register(&First);
    EXPECT_THROW(m_List.Invoke(0), std::runtime_error);
    EXPECT_FALSE(m_List.IsInvoking());
    // Removal outside a pass takes effect at once again.
    m_List.Unregister(&Throws);
    EXPECT_EQ(m_List.GetCount(), 1u);
}

TEST_F(FixedCallbackListTest, FullListRefusesAndLogsEachAttempt)
{
    LogCapture capture;
    for (uint32_t i = 0; i < IntList::kMaxCallback; ++i)
        ASSERT_TRUE(m_List.Register(&First));
    EXPECT_FALSE(m_List.Register(&Second));
    EXPECT_FALSE(m_List.Register(&Second));
    EXPECT_EQ(m_List.GetCount(), IntList::kMaxCallback);
    EXPECT_EQ(capture.Count("Callback registration failed. Increase kMaxCallback."), 2u);
    EXPECT_EQ(capture.Records()[0].type, LogType::Error);
}

TEST(GlobalCallbacks, OneRecordForTheProcess)
{
    EXPECT_EQ(&GetGlobalCallbacks(), &GetGlobalCallbacks());
    EXPECT_EQ(GetGlobalCallbacks().timeReset.GetCount(), 0u);
}
} // namespace
