#pragma once
// A table of rows keyed by their 32-bit id, and the store that holds one
// table per row class.
#include <cstdint>
#include <tuple>
#include <type_traits>

#include "Runtime/Containers/hash_map.h"
#include "platform/scripting-runtime/ScriptObject.h"

namespace game
{
template <class Row>
class KeyedTable
{
public:
    // Replaces the row already under the id.
    void Set(int32_t id, Row* row) { m_Rows[id] = sys::Ref<Row>(row); }
    // Null when the id is absent.
    Row* Find(int32_t id) const
    {
        auto it = m_Rows.find(id);
        return it != m_Rows.end() ? it->second.Get() : nullptr;
    }
    size_t Count() const { return m_Rows.size(); }

private:
    core::hash_map<int32_t, sys::Ref<Row>> m_Rows;
};

template <class... Rows>
class RowStore
{
public:
    template <class Row>
    KeyedTable<Row>& Table()
    {
        return std::get<KeyedTable<Row>>(m_Tables);
    }

    // The row of class T under the id; null when it is absent or when the
    // store holds no table of rows T.
    template <class T>
    T* Get(int32_t id) const
    {
        if constexpr ((std::is_same_v<T, Rows> || ...))
            return std::get<KeyedTable<T>>(m_Tables).Find(id);
        else
            return nullptr;
    }

private:
    std::tuple<KeyedTable<Rows>...> m_Tables;
};
} // namespace game
