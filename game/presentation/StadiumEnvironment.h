#pragma once
// The stadium's lighting and surroundings per half-inning until the stadium
// lands: only the last request is kept.
#include <cstdint>

namespace game
{
class StadiumEnvironment
{
public:
    struct Request
    {
        int32_t halfInningIndex = -1;
        int32_t arg = 0;
        float value = 0.0f;
        int32_t count = 0;
    };

    // Half-inning index 2 x inning - 2, plus 1 in the bottom half.
    static void Apply(int32_t halfInningIndex, int32_t arg, float value)
    {
        Request& last = Last();
        last = {halfInningIndex, arg, value, last.count + 1};
    }
    static Request& Last()
    {
        static Request last;
        return last;
    }
};
} // namespace game
