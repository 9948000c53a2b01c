#pragma once
// The object that drives a match from outside (the match simulator, two
// kinds) until it lands: it keeps the match it was started with and counts
// its runs.
#include <cstdint>

#include "platform/scripting-runtime/ScriptObject.h"

namespace game
{
class MatchState;

class MatchDriver : public sys::Object
{
public:
    explicit MatchDriver(int32_t kind) : Kind(kind) {}
    void Start(MatchState* match, int32_t kind)
    {
        Match = match;
        StartKind = kind;
    }
    void Run() { ++Runs; }

    int32_t Kind;
    MatchState* Match = nullptr; // borrowed
    int32_t StartKind = -1;
    int32_t Runs = 0;
};
} // namespace game
