#pragma once
// The missions a match record tracks, as the record holds them and the
// match takes them over, until the missions land: the ids in the record's
// order.
#include <cstdint>
#include <vector>

#include "platform/scripting-runtime/ScriptObject.h"

namespace game
{
class MissionList : public sys::Object
{
public:
    int32_t get_Count() const { return static_cast<int32_t>(Ids.size()); }
    std::vector<int32_t> Ids;
};
} // namespace game
