#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/ui/CountdownBehaviour.h"
#include "platform/scripting-runtime/ScriptCorlib.h"
#include "platform/scripting-runtime/ScriptRuntime.h"
#include "scripting-api/Core/GameObject.h"
#include "scripting-api/Core/tests/ScriptingApiTestFixture.h"

namespace BE = BrumeEngine;

namespace
{
class CountdownTest : public testing::Test
{
protected:
    void SetUp() override
    {
        scriptapitests::StartScriptingApi();
        go = BE::GameObject::Create(sys::String::NewUTF8("countdown"));
        countdown = go->AddComponent<game::CountdownBehaviour>();
        ASSERT_NE(countdown, nullptr);
    }
    void TearDown() override
    {
        BE::Object::DestroyImmediate(go.Get());
        sys::RuntimeCollectPending();
    }
    game::CountdownBehaviour::Action Note(const char* what)
    {
        return [this, what] {
            seen.push_back(std::string(what) + " " +
                           std::to_string(countdown->get_Remaining() / game::CountdownBehaviour::kTicksPerSecond));
        };
    }

    sys::Ref<BE::GameObject> go;
    game::CountdownBehaviour* countdown = nullptr;
    std::vector<std::string> seen;
};
} // namespace

// Each step of the routine is one second of the engine's wait.
TEST_F(CountdownTest, TicksEverySecondThenEndsOnce)
{
    sys::Routine routine = countdown->Count(3, Note("end"), Note("tick"));
    while (routine->MoveNext())
    {
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"tick 3", "tick 2", "tick 1", "tick 0", "end 0"}));
    EXPECT_EQ(countdown->get_Remaining(), 0);

    seen.clear();
    sys::Routine none = countdown->Count(0, Note("end"), nullptr); // no tick action
    while (none->MoveNext())
    {
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"end 0"}));
}

TEST_F(CountdownTest, BeginRestartsAndStopClears)
{
    int firstEnds = 0;
    countdown->Begin(5, [&] { ++firstEnds; }, Note("first"));
    EXPECT_EQ(seen, (std::vector<std::string>{"first 5"})); // the first step runs at once
    countdown->Begin(2, Note("end"), Note("second"));
    EXPECT_EQ(countdown->get_Remaining(), 2 * game::CountdownBehaviour::kTicksPerSecond);
    countdown->Stop();
    EXPECT_EQ(countdown->get_Remaining(), 0);
    EXPECT_EQ(firstEnds, 0);
    countdown->Begin(1, nullptr, nullptr);
    countdown->OnDisable();
    EXPECT_EQ(countdown->get_Remaining(), 0);
}
