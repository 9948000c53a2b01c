#pragma once
// An item and a count of it, as master tables and rewards hand them out
// (built from two columns, the id first); read-only once made.
#include <cstdint>

namespace game
{
class ItemStack
{
public:
    ItemStack() = default;
    ItemStack(int32_t id, int64_t count) : m_Id(id), m_Count(count) {}

    int32_t get_Id() const { return m_Id; }
    int64_t get_Count() const { return m_Count; }
    bool operator==(const ItemStack& other) const { return m_Id == other.m_Id && m_Count == other.m_Count; }

private:
    int32_t m_Id = 0;
    int64_t m_Count = 0;
};
} // namespace game
