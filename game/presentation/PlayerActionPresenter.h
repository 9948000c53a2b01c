#pragma once
// The player action presentation as the match asks for it until the
// presentation lands: when event 18 or 21 is raised the current batter's
// actor role is shown. Only the last request is kept.
#include <cstdint>

namespace game
{
class PlayerActionPresenter
{
public:
    struct Request
    {
        int32_t role = -1;
        int32_t a = 0;
        int32_t b = 0;
        int32_t c = 0;
        int32_t count = 0;
    };

    static void Show(int32_t role, int32_t a, int32_t b, int32_t c)
    {
        Request& last = Last();
        last = {role, a, b, c, last.count + 1};
    }
    static Request& Last()
    {
        static Request last;
        return last;
    }
};
} // namespace game
