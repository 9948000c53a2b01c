#pragma once
// The game's finite-state machine over an enumeration T: state objects keyed
// by id, the current and the previous state, and one change that leaves the
// current state and enters the next. Main thread only.
//
// State objects are borrowed: the owner keeps them alive while they are
// registered (they usually are the owner's members).
#include <cstdint>
#include <type_traits>
#include <utility>

#include "Runtime/Containers/dynamic_array.h"

namespace game
{
class IState
{
public:
    virtual ~IState() = default;
    virtual void OnEnter() = 0;
    virtual void OnUpdate() = 0;
    virtual void OnExit() = 0;
};

template <class T>
class StateMachine
{
    static_assert(std::is_enum_v<T>, "states are keyed by an enumeration");

public:
    using StateTable = dynamic_array<std::pair<T, IState*>>;

    // The capacity is a hint for the state table (owners pass 0).
    explicit StateMachine(int32_t capacity = 0)
    {
        if (capacity > 0)
            m_States.reserve(static_cast<size_t>(capacity));
    }

    // In order of registration.
    const StateTable& get_States() const { return m_States; }
    T get_CurrentId() const { return m_CurrentId; }
    void set_CurrentId(T id) { m_CurrentId = id; }
    IState* get_CurrentState() const { return m_CurrentState; }
    void set_CurrentState(IState* state) { m_CurrentState = state; }
    T get_PreviousId() const { return m_PreviousId; }
    void set_PreviousId(T id) { m_PreviousId = id; }
    IState* get_PreviousState() const { return m_PreviousState; }
    void set_PreviousState(IState* state) { m_PreviousState = state; }

    bool Setup() { return true; }

    // A second registration of an id replaces its state.
    void RegisterState(T id, IState* state)
    {
        for (auto& entry : m_States)
            if (entry.first == id)
            {
                entry.second = state;
                return;
            }
        m_States.emplace_back(id, state);
    }
    bool UnregisterState(T id)
    {
        for (auto it = m_States.begin(); it != m_States.end(); ++it)
            if (it->first == id)
            {
                m_States.erase(it);
                return true;
            }
        return false;
    }
    IState* GetState(T id) const
    {
        for (const auto& entry : m_States)
            if (entry.first == id)
                return entry.second;
        return nullptr;
    }
    bool IsCurrent(T id) const { return m_CurrentId == id; }

    // Refused (false) only for the current id without force. A change to an id
    // without a state succeeds and leaves no current state.
    bool ChangeState(T id, bool force)
    {
        if (!force && IsCurrent(id))
            return false;
        // The old state still sees itself as current while it exits.
        if (m_CurrentState != nullptr)
            m_CurrentState->OnExit();
        m_PreviousId = m_CurrentId;
        m_PreviousState = m_CurrentState;
        m_CurrentId = id;
        m_CurrentState = GetState(id);
        if (m_CurrentState != nullptr)
            m_CurrentState->OnEnter();
        return true;
    }

    void Update()
    {
        if (m_CurrentState != nullptr)
            m_CurrentState->OnUpdate();
    }

    // Leaves the current state and forgets every state; the ids are kept, so
    // a change to the id that was current is still refused without force.
    void Reset()
    {
        if (m_CurrentState != nullptr)
        {
            IState* leaving = m_CurrentState;
            leaving->OnExit();
            m_CurrentState = nullptr;
        }
        m_PreviousState = nullptr;
        m_States.clear();
    }

private:
    StateTable m_States;
    T m_CurrentId{};
    IState* m_CurrentState = nullptr;
    T m_PreviousId{};
    IState* m_PreviousState = nullptr;
};
} // namespace game
