#pragma once
// The fielding simulation's fixed tuning floats (entries 0-114). Entries not
// named by the simulation are 0. An index outside the table logs and gives 0.
#include <cstdint>

namespace game
{
class FieldTuning
{
public:
    static constexpr int32_t kCount = 115;
    static float Get(int32_t index);
};
} // namespace game
