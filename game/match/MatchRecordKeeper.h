#pragma once
// The match's record keeping outside the player records (pitchers of
// record, per-play stat updates), as the match state creates and resets it
// until it lands. The keeper holds its match in a static slot so the play
// code can reach it.
#include <cstdint>

#include "platform/scripting-runtime/ScriptObject.h"

namespace game
{
class MatchState;

class MatchRecordKeeper : public sys::Object
{
public:
    explicit MatchRecordKeeper(MatchState* match) : Match(match) { s_Current = match; }
    void Init() { ++Inits; }
    // Clears the decisions and the static slot.
    void Reset()
    {
        ++Resets;
        if (s_Current == Match)
            s_Current = nullptr;
    }
    static MatchState* get_CurrentMatch() { return s_Current; }

    MatchState* Match; // borrowed: the match owns its keeper
    int32_t Inits = 0;
    int32_t Resets = 0;

private:
    static inline MatchState* s_Current = nullptr;
};
} // namespace game
