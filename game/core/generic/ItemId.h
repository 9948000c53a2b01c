#pragma once
// The 32-bit id of an id-bearing item: its public `id` field, or its
// get_Id() when it has no such field.
#include <cstdint>

namespace game
{
template <class T>
int32_t ItemIdOf(const T& item)
{
    if constexpr (requires { item.id; })
        return item.id;
    else
        return item.get_Id();
}
} // namespace game
