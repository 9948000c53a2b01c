#pragma once
// The match engine's flow objects as the match state creates and calls them,
// until the engine's flow lands: the at-bat flow with its local and network
// steps and its two-argument call, the flow support object, the play work
// object reset on every mode change, and the field-side object the field's
// event relay forwards to. Each records what it is asked.
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/scripting-runtime/ScriptObject.h"

namespace game
{
class MatchState;

class MatchFlow : public sys::Object
{
public:
    explicit MatchFlow(MatchState* match) : Match(match) {}
    void Reset(int32_t state)
    {
        State = state;
        ++Resets;
    }
    void StepLocal() { ++LocalSteps; }
    void StepNetwork() { ++NetworkSteps; }
    void Call(int32_t a, int32_t b) { Calls.emplace_back(a, b); }
    // Both step holders move to the step; the flag and the event they are
    // given come along.
    struct StepChange
    {
        int32_t step;
        bool flag;
        int32_t event;
    };
    void SetStep(int32_t step, bool flag, int32_t event) { Steps.push_back({step, flag, event}); }
    void EnsureDriver() { HasDriver = true; }
    // Changes applied straight to a side's players (side, changes).
    void ApplySubstitutions(int32_t side, int32_t changes) { Substitutions.emplace_back(side, changes); }

    MatchState* Match; // borrowed: the match owns its flow
    int32_t State = 0;
    int32_t Resets = 0;
    int32_t LocalSteps = 0;
    int32_t NetworkSteps = 0;
    std::vector<std::pair<int32_t, int32_t>> Calls;
    std::vector<StepChange> Steps;
    bool HasDriver = false;
    std::vector<std::pair<int32_t, int32_t>> Substitutions;
};

class FlowSupport : public sys::Object
{
public:
    void Clear() { ++Clears; }
    int32_t Clears = 0;
};

class PlayWork : public sys::Object
{
public:
    void Reset() { ++Resets; }
    int32_t Resets = 0;
};

class FieldSide : public sys::Object
{
public:
    explicit FieldSide(MatchState* match) : Match(match) {}
    MatchState* Match; // borrowed
};
} // namespace game
