#pragma once
// Plays the short presentation sequences of a situation code: of the
// reaction groups whose conditions fit the game situation one is drawn by
// weight (out of at least 100) and its rows set the camera shot and the
// players' motions; a group may chain a follow-up code once its time is over.
#include <cstdint>
#include <vector>

#include "game/data/MatchEngineTables.h"
#include "platform/scripting-runtime/ScriptObject.h"

namespace game
{
class MatchState;

class ReactionDirector : public sys::Object
{
public:
    explicit ReactionDirector(MatchState* match) : Match(match) {}

    // The duration of the group it started; 0 when none plays.
    float Play(int32_t code, int32_t position);
    // Each frame: chains the follow-up code once the group's time is over.
    void Update(float deltaTime);
    void ClearPlaying()
    {
        Elapsed = 0.0f;
        NextCode = 0;
    }
    float get_Duration() const { return Duration; }

    MatchState* Match; // borrowed
    float Elapsed = 0.0f;
    float Duration = 0.0f;
    int32_t NextCode = 0;
    // Codes asked for, in order (what the presentation would show).
    std::vector<int32_t> Played;
    // Motions started: (action kind, variant).
    std::vector<std::pair<int32_t, int32_t>> Motions;

private:
    float PlayRows(const std::vector<ReactionRow>& rows, int32_t position);
    bool RowPasses(const ReactionRow& row, int32_t leadState, int32_t runDiff) const;
};
} // namespace game
