#pragma once
// The game's current state and sub-state. The play mode is the sub-state
// (10 and 11 are the two competition modes whose match records the missions
// track).
#include <cstdint>

namespace game
{
class GameState
{
public:
    static void ChangeState(int32_t state, int32_t subState)
    {
        s_State = state;
        s_SubState = subState;
    }
    static int32_t get_State() { return s_State; }
    static int32_t get_SubState() { return s_SubState; }

private:
    static inline int32_t s_State = 0;
    static inline int32_t s_SubState = 0;
};

class GameMode
{
public:
    static int32_t get_Current() { return GameState::get_SubState(); }
};
} // namespace game
