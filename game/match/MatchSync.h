#pragma once
// The sync sender of a match that reports to the server (match kinds 2 and
// 3), as the match state creates, hooks and resets it until it lands.
#include <cstdint>

#include "platform/scripting-runtime/ScriptObject.h"

namespace game
{
class MatchState;

class MatchSync : public sys::Object
{
public:
    explicit MatchSync(MatchState* match) : Match(match) {}
    void Reset() { ++Resets; }
    // The hooks of the current match are installed when its play starts.
    static void InstallHooks() { ++s_HookInstalls; }
    static int32_t get_HookInstalls() { return s_HookInstalls; }

    MatchState* Match; // borrowed: the match owns its sender
    int32_t Resets = 0;

private:
    static inline int32_t s_HookInstalls = 0;
};
} // namespace game
