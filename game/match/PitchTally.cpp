#include "game/match/PitchTally.h"

#include <array>
#include <cstddef>
#include <map>

namespace game
{
namespace
{
struct SideTally
{
    // [hand][first or second][cell]
    std::array<std::array<std::array<int32_t, PitchTally::kCells>, 2>, 2> cells{};
    std::array<int32_t, PitchTally::kDirections> directions{};
};

std::map<int32_t, SideTally>& Tallies()
{
    static std::map<int32_t, SideTally> s_Tallies;
    return s_Tallies;
}

const SideTally* Find(int32_t side)
{
    const auto found = Tallies().find(side);
    return found != Tallies().end() ? &found->second : nullptr;
}
} // namespace

void PitchTally::Add(int32_t side, bool hand, int32_t cell, int32_t count, bool firstOnly)
{
    if (cell < 0 || cell >= kCells)
        return;
    SideTally& tally = Tallies()[side];
    tally.cells[hand ? 1 : 0][0][static_cast<std::size_t>(cell)] += count;
    if (!firstOnly)
        tally.cells[hand ? 1 : 0][1][static_cast<std::size_t>(cell)] += count;
}

void PitchTally::AddDirection(int32_t side, int32_t direction)
{
    if (direction >= 0 && direction < kDirections)
        ++Tallies()[side].directions[static_cast<std::size_t>(direction)];
}

int32_t PitchTally::Get(int32_t side, bool hand, int32_t cell, bool first)
{
    const SideTally* tally = Find(side);
    if (tally == nullptr || cell < 0 || cell >= kCells)
        return 0;
    return tally->cells[hand ? 1 : 0][first ? 0 : 1][static_cast<std::size_t>(cell)];
}

int32_t PitchTally::GetDirection(int32_t side, int32_t direction)
{
    const SideTally* tally = Find(side);
    return tally != nullptr && direction >= 0 && direction < kDirections ? tally->directions[static_cast<std::size_t>(direction)] : 0;
}

void PitchTally::Clear()
{
    Tallies().clear();
}
} // namespace game
