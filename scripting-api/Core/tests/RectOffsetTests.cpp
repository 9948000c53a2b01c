// RectOffset handles over the immediate-mode GUI module's native records.
#include <gtest/gtest.h>

#include "Modules/IMGUI/RectOffset.h"
#include "Modules/IMGUI/RectOffsetBindings.h"
#include "Runtime/Utilities/GlobalCallbackLists.h"
#include "platform/scripting-runtime/ScriptRuntime.h"
#include "scripting-api/Core/RectOffset.h"
#include "scripting-api/Core/tests/ScriptingApiTestFixture.h"
#include "scripting-api/Core/tests/TestSupport.h"

using namespace scriptapitests;
using ScriptRectOffset = BrumeEngine::RectOffset;

namespace
{
class RectOffsetTest : public testing::Test
{
protected:
    void SetUp() override
    {
        StartScriptingApi();
        RegisterIMGUIBindings();
    }
    void TearDown() override { sys::RuntimeCollectPending(); }
};
} // namespace

TEST_F(RectOffsetTest, OwnedRecordIsSetInOrderAndSummed)
{
    sys::Ref<ScriptRectOffset> offset = sys::New<ScriptRectOffset>(3, 4, 5, 6);
    ASSERT_NE(0, offset->m_NativeOffset);
    const ::RectOffset& record = *reinterpret_cast<const ::RectOffset*>(offset->m_NativeOffset);
    EXPECT_EQ(3, record.left);
    EXPECT_EQ(4, record.right);
    EXPECT_EQ(5, record.top);
    EXPECT_EQ(6, record.bottom);
    EXPECT_EQ(7, offset->get_horizontal());
    EXPECT_EQ(11, offset->get_vertical());
    EXPECT_EQ("RectOffset (l:3 r:4 t:5 b:6)", Text(offset->ToString()));

    sys::Ref<ScriptRectOffset> zero = sys::New<ScriptRectOffset>();
    EXPECT_EQ(0, zero->get_left() | zero->get_right() | zero->get_top() | zero->get_bottom());
}

TEST_F(RectOffsetTest, DestroyFreesOnceAndLeavesAHandleThatRaises)
{
    sys::Ref<ScriptRectOffset> offset = sys::New<ScriptRectOffset>(1, 2, 3, 4);
    offset->Destroy();
    EXPECT_EQ(0, offset->m_NativeOffset);
    offset->Destroy(); // nothing left to free (the sanitizer sees a second free)
    Raised raised = RaisedBy([&] { offset->get_left(); });
    EXPECT_EQ("ArgumentNullException", raised.className);
    EXPECT_EQ("_brume_self", raised.parameter);
    offset = nullptr;
    sys::RuntimeCollectPending(); // the finalizer frees nothing more
}

TEST_F(RectOffsetTest, BorrowedRecordOutlivesItsWrapper)
{
    ::RectOffset record;
    record.left = 9;
    sys::Ref<sys::Object> owner = sys::New<sys::Object>();
    {
        sys::Ref<ScriptRectOffset> borrowed = sys::New<ScriptRectOffset>(owner.Get(), reinterpret_cast<intptr_t>(&record));
        EXPECT_EQ(2u, owner->GetRefCount()); // the wrapper holds its owner
        borrowed->set_top(12);
        EXPECT_EQ(9, borrowed->get_left());
    }
    sys::RuntimeCollectPending(); // finalizing a borrower frees nothing
    EXPECT_EQ(1u, owner->GetRefCount());
    EXPECT_EQ(12, record.top);
    EXPECT_EQ(9, record.left);
}

TEST(IMGUIModule, TakesPartInTheEngineStartOfModules)
{
    // Linked whole, the module adds its record and its start hook, which
    // registers the calls above when the engine initialises its modules.
    GlobalCallbackLists& lists = GlobalCallbackLists::Get();
    RunModuleStartupOnce(lists);
    bool found = false;
    for (const void* record : lists.moduleRecords)
        found = found || std::string(static_cast<const char*>(record)) == "IMGUI";
    EXPECT_TRUE(found);
}
