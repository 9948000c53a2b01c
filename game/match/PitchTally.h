#pragma once
// Where batted balls go and where the pitches they came from were, counted
// across matches by side (the fielding team's kind) and the hand that
// matters: a direction tally (left, centre, right) and two pitch-location
// tallies over the nine zone cells (the at-bat handlers count every batted
// ball in the first and all but outs in the second). Main thread only.
#include <cstdint>

namespace game
{
class PitchTally
{
public:
    static constexpr int32_t kCells = 9;
    static constexpr int32_t kDirections = 3;

    // To the first tally only when firstOnly, else to both. Cells outside
    // 0-8 are not counted.
    static void Add(int32_t side, bool hand, int32_t cell, int32_t count, bool firstOnly);
    // Direction 0 left, 1 centre, 2 right; others not counted.
    static void AddDirection(int32_t side, int32_t direction);

    static int32_t Get(int32_t side, bool hand, int32_t cell, bool first);
    static int32_t GetDirection(int32_t side, int32_t direction);
    static void Clear();
};
} // namespace game
