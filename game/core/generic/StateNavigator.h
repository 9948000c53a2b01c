#pragma once
// A state machine with a back history, for the scene flow and the page
// controllers of screens. Each state that is a page (implements
// INavigationPage) says whether entering it clears the history and whether
// leaving it records it.
#include "game/core/generic/StateMachine.h"

namespace game
{
class INavigationPage
{
public:
    virtual ~INavigationPage() = default;
    // Entering this page empties the history; the page left is not recorded.
    virtual bool ClearsHistory() const = 0;
    // Leaving this page for another records its id.
    virtual bool KeepInHistory() const = 0;
};

template <class T>
class StateNavigator
{
public:
    // Owners pass 0 and 8.
    StateNavigator(int32_t machineCapacity, int32_t historyCapacity) : m_Machine(machineCapacity)
    {
        if (historyCapacity > 0)
            m_History.reserve(static_cast<size_t>(historyCapacity));
    }
    virtual ~StateNavigator() = default;

    StateMachine<T>& get_Machine() { return m_Machine; }
    // Most recent last.
    const dynamic_array<T>& get_History() const { return m_History; }
    T get_CurrentId() const { return m_Machine.get_CurrentId(); }
    INavigationPage* get_CurrentPage() const { return AsPage(m_Machine.get_CurrentState()); }
    T get_PreviousId() const { return m_Machine.get_PreviousId(); }
    INavigationPage* get_PreviousPage() const { return AsPage(m_Machine.get_PreviousState()); }
    int32_t get_HistoryCount() const { return static_cast<int32_t>(m_History.size()); }

    bool Setup() { return true; }
    void RegisterState(T id, IState* state) { m_Machine.RegisterState(id, state); }
    void Reset()
    {
        m_History.clear();
        m_Machine.Reset();
    }
    void Update() { m_Machine.Update(); }

    // False when the machine refuses, and when the new state is not a page
    // (the machine has changed all the same; the history is untouched).
    bool Change(T id, bool force)
    {
        if (!m_Machine.ChangeState(id, force))
            return false;
        INavigationPage* current = get_CurrentPage();
        if (current == nullptr)
            return false;
        const bool clears = current->ClearsHistory();
        if (clears)
            m_History.clear();
        // An id never stands in the history while it is current.
        for (auto it = m_History.begin(); it != m_History.end(); ++it)
            if (*it == id)
            {
                m_History.erase(it);
                break;
            }
        if (clears)
            return true;
        INavigationPage* previous = get_PreviousPage();
        if (previous == nullptr || !previous->KeepInHistory())
            return true;
        m_History.push_back(get_PreviousId());
        return true;
    }

    // The state left by a back step is never recorded. The id taken from the
    // history stays removed even when the change fails.
    bool Back()
    {
        if (m_History.empty())
            return false;
        T id = m_History.back();
        m_History.pop_back();
        if (!m_Machine.ChangeState(id, true))
            return false;
        return get_CurrentPage() != nullptr;
    }

private:
    static INavigationPage* AsPage(IState* state) { return dynamic_cast<INavigationPage*>(state); }

    StateMachine<T> m_Machine;
    dynamic_array<T> m_History;
};
} // namespace game
