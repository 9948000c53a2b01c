#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/core/generic/StateMachine.h"
#include "game/core/generic/StateNavigator.h"

namespace
{
enum class Step : int32_t
{
};

// Records "+id" on enter, "-id" on exit and "~id" on update.
class RecordingState : public game::IState
{
public:
    RecordingState(int id, std::string* log) : m_Id(id), m_Log(log) {}
    void OnEnter() override { Note('+'); }
    void OnUpdate() override { Note('~'); }
    void OnExit() override { Note('-'); }

private:
    void Note(char what)
    {
        if (!m_Log->empty())
            *m_Log += ' ';
        *m_Log += what;
        *m_Log += std::to_string(m_Id);
    }
    int m_Id;
    std::string* m_Log;
};

class RecordingPage : public RecordingState, public game::INavigationPage
{
public:
    RecordingPage(int id, std::string* log, bool clears, bool keep) : RecordingState(id, log), m_Clears(clears), m_Keep(keep) {}
    bool ClearsHistory() const override { return m_Clears; }
    bool KeepInHistory() const override { return m_Keep; }

private:
    bool m_Clears, m_Keep;
};

Step S(int id)
{
    return static_cast<Step>(id);
}

// 'c' change, 'C' forced change, 'b' back, 'u' update, 'r' reset; each op's
// result is 't' or 'f' ('-' for ops without one).
struct Op
{
    char kind;
    int id;
};

std::string RunOps(game::StateMachine<Step>& machine, const std::vector<Op>& ops)
{
    std::string results;
    for (const Op& op : ops)
    {
        switch (op.kind)
        {
            case 'c': results += machine.ChangeState(S(op.id), false) ? 't' : 'f'; break;
            case 'C': results += machine.ChangeState(S(op.id), true) ? 't' : 'f'; break;
            case 'u': machine.Update(); results += '-'; break;
            case 'r': machine.Reset(); results += '-'; break;
        }
    }
    return results;
}
} // namespace

TEST(StateMachine, SequencesOfChanges)
{
    struct Row
    {
        const char* name;
        std::vector<Op> ops;
        const char* results;
        const char* log;
        int current, previous;
        int previousState; // id of the previous state object, -1 for none
    };
    // States 0, 1 and 3 are registered; 2 is not.
    static const Row rows[] = {
        // A fresh machine is at id 0 already.
        {"zero refused, forced zero entered", {{'c', 0}, {'C', 0}}, "ft", "+0", 0, 0, -1},
        {"forced change to the current id", {{'c', 1}, {'C', 1}}, "tt", "+1 -1 +1", 1, 1, 1},
        {"current id refused without force", {{'c', 1}, {'c', 1}}, "tf", "+1", 1, 0, -1},
        // Leaving A for an unregistered id exits A once; the next change exits nothing.
        {"through an unregistered id", {{'c', 1}, {'c', 2}, {'c', 3}}, "ttt", "+1 -1 +3", 3, 2, -1},
        {"update only the current state", {{'u', 0}, {'c', 3}, {'u', 0}}, "-t-", "+3 ~3", 3, 0, -1},
        // Reset keeps the ids: the same id is still refused without force.
        {"reset keeps the current id", {{'c', 1}, {'r', 0}, {'c', 1}, {'C', 1}}, "t-ft", "+1 -1", 1, 1, -1},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        std::string log;
        RecordingState s0(0, &log), s1(1, &log), s3(3, &log);
        game::StateMachine<Step> machine(0);
        EXPECT_TRUE(machine.Setup());
        machine.RegisterState(S(0), &s0);
        machine.RegisterState(S(1), &s1);
        machine.RegisterState(S(3), &s3);
        EXPECT_EQ(RunOps(machine, row.ops), row.results);
        EXPECT_EQ(log, row.log);
        EXPECT_EQ(static_cast<int>(machine.get_CurrentId()), row.current);
        EXPECT_EQ(static_cast<int>(machine.get_PreviousId()), row.previous);
        game::IState* expected = row.previousState == 0 ? &s0 : row.previousState == 1 ? &s1 : row.previousState == 3 ? &s3 : nullptr;
        EXPECT_EQ(machine.get_PreviousState(), expected);
    }
}

TEST(StateMachine, ExitSeesOldFieldsAndEnterSeesNewOnes)
{
    game::StateMachine<Step> machine;
    struct Probe : game::IState
    {
        game::StateMachine<Step>* machine;
        std::string seen;
        void OnEnter() override { seen += "enter cur=" + std::to_string(int(machine->get_CurrentId())) + " prev=" + std::to_string(int(machine->get_PreviousId())) + ";"; }
        void OnUpdate() override {}
        void OnExit() override { seen += "exit cur=" + std::to_string(int(machine->get_CurrentId())) + ";"; }
    } a, b;
    a.machine = b.machine = &machine;
    machine.RegisterState(S(1), &a);
    machine.RegisterState(S(2), &b);
    machine.ChangeState(S(1), false);
    machine.ChangeState(S(2), false);
    EXPECT_EQ(a.seen, "enter cur=1 prev=0;exit cur=1;");
    EXPECT_EQ(b.seen, "enter cur=2 prev=1;");
    EXPECT_TRUE(machine.UnregisterState(S(2)));
    EXPECT_FALSE(machine.UnregisterState(S(2)));
    EXPECT_EQ(machine.GetState(S(2)), nullptr);
    EXPECT_EQ(machine.get_States().size(), 1u);
}

TEST(StateNavigator, SequencesOfChangesAndBackSteps)
{
    struct Row
    {
        const char* name;
        std::vector<Op> ops; // 'c' change, 'b' back
        const char* results;
        std::vector<int> history;
        int current;
    };
    // Pages 1-3 are kept; 4 clears the history; 5 is not kept; 6 is a state
    // but no page; 7 has no state.
    static const Row rows[] = {
        {"fresh", {}, "", {}, 0},
        {"back on an empty history", {{'c', 1}, {'b', 0}}, "tf", {}, 1},
        {"A B C", {{'c', 1}, {'c', 2}, {'c', 3}}, "ttt", {1, 2}, 3},
        {"A B C back", {{'c', 1}, {'c', 2}, {'c', 3}, {'b', 0}}, "tttt", {1}, 2},
        {"A B C back back", {{'c', 1}, {'c', 2}, {'c', 3}, {'b', 0}, {'b', 0}}, "ttttt", {}, 1},
        {"A B C back back back", {{'c', 1}, {'c', 2}, {'c', 3}, {'b', 0}, {'b', 0}, {'b', 0}}, "tttttf", {}, 1},
        {"A B A", {{'c', 1}, {'c', 2}, {'c', 1}}, "ttt", {2}, 1},
        {"clearing page records nothing", {{'c', 1}, {'c', 2}, {'c', 4}}, "ttt", {}, 4},
        {"leaving the clearing page records it", {{'c', 1}, {'c', 4}, {'c', 2}}, "ttt", {4}, 2},
        {"page not kept", {{'c', 5}, {'c', 1}, {'c', 2}}, "ttt", {1}, 2},
        {"not a page: false, but current", {{'c', 1}, {'c', 6}}, "tf", {}, 6},
        {"no state: false, but current", {{'c', 1}, {'c', 7}, {'c', 2}}, "tft", {}, 2},
        {"current id refused", {{'c', 1}, {'c', 1}}, "tf", {}, 1},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        std::string log;
        RecordingPage p1(1, &log, false, true), p2(2, &log, false, true), p3(3, &log, false, true);
        RecordingPage p4(4, &log, true, true), p5(5, &log, false, false);
        RecordingState s6(6, &log);
        game::StateNavigator<Step> navigator(0, 8);
        EXPECT_TRUE(navigator.Setup());
        game::IState* states[] = {&p1, &p2, &p3, &p4, &p5, &s6};
        for (int id = 1; id <= 6; ++id)
            navigator.RegisterState(S(id), states[id - 1]);
        std::string results;
        for (const Op& op : row.ops)
            results += (op.kind == 'c' ? navigator.Change(S(op.id), false) : navigator.Back()) ? 't' : 'f';
        EXPECT_EQ(results, row.results);
        std::vector<int> history;
        for (Step id : navigator.get_History())
            history.push_back(static_cast<int>(id));
        EXPECT_EQ(history, row.history);
        EXPECT_EQ(navigator.get_HistoryCount(), static_cast<int32_t>(row.history.size()));
        EXPECT_EQ(static_cast<int>(navigator.get_CurrentId()), row.current);
    }
}

TEST(StateNavigator, ResetEmptiesHistoryAndLeavesTheState)
{
    std::string log;
    RecordingPage p1(1, &log, false, true), p2(2, &log, false, true);
    game::StateNavigator<Step> navigator(0, 8);
    navigator.RegisterState(S(1), &p1);
    navigator.RegisterState(S(2), &p2);
    navigator.Change(S(1), false);
    navigator.Change(S(2), false);
    navigator.Update();
    navigator.Reset();
    EXPECT_EQ(navigator.get_HistoryCount(), 0);
    EXPECT_EQ(navigator.get_CurrentPage(), nullptr);
    EXPECT_EQ(log, "+1 -1 +2 ~2 -2");
    // The states are gone: back to 1 would find no page.
    EXPECT_FALSE(navigator.Change(S(1), false));
}
