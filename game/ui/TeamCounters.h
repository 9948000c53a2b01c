#pragma once
// Three counters per team and a list, filled from a setup snapshot and
// copied into the final score.
#include <cstdint>
#include <vector>

#include "platform/scripting-runtime/ScriptObject.h"

namespace game
{
class TeamCounters : public sys::Object
{
public:
    sys::Ref<TeamCounters> Clone() const
    {
        sys::Ref<TeamCounters> copy = sys::New<TeamCounters>();
        copy->CopyFrom(*this);
        return copy;
    }
    void CopyFrom(const TeamCounters& other)
    {
        for (int side = 0; side < 2; ++side)
            for (int i = 0; i < 3; ++i)
                Counters[side][i] = other.Counters[side][i];
        Values = other.Values;
    }

    int32_t Counters[2][3] = {{0, 0, 0}, {0, 0, 0}};
    std::vector<int32_t> Values;
};
} // namespace game
