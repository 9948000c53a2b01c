#pragma once
// The game configuration's match values that the match records read (the
// configuration screens that change them are still to come).
#include <cstdint>

namespace game
{
struct GameConfig
{
    // Last regular inning of a new match record.
    static int32_t get_DefaultMaxInnings() { return s_DefaultMaxInnings; }
    static void set_DefaultMaxInnings(int32_t innings) { s_DefaultMaxInnings = innings; }

private:
    static inline int32_t s_DefaultMaxInnings = 9;
};
} // namespace game
