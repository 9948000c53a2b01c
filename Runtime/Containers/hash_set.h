#pragma once
// core::hash_set: the engine's open-addressing set (see hash_table.h for the
// bucket layout and growth rules). Iteration runs in bucket order.
#include "Runtime/Containers/hash_table.h"

namespace core
{
template<typename Key, typename Hash, typename Equal>
class hash_set
{
    using table_type = hash_detail::table<Key, Key, hash_detail::SetKeyOf, Hash, Equal>;

public:
    using key_type = Key;
    using value_type = Key;
    using iterator = typename table_type::const_iterator; // keys are immutable in place
    using const_iterator = typename table_type::const_iterator;

    hash_set() noexcept : m_Table(kMemHashMap) {}
    explicit hash_set(MemLabelId label) noexcept : m_Table(label) {}

    const_iterator begin() const { return m_Table.begin(); }
    const_iterator end() const { return m_Table.end(); }
    size_t size() const { return m_Table.size(); }
    bool empty() const { return m_Table.empty(); }
    size_t bucket_count() const { return m_Table.bucket_count(); }
    MemLabelId get_memory_label() const { return m_Table.get_memory_label(); }

    const_iterator find(const Key& key) const { return m_Table.find(key); }
    size_t count(const Key& key) const { return m_Table.count(key); }
    bool contains(const Key& key) const { return m_Table.contains(key); }

    std::pair<const_iterator, bool> insert(const Key& key)
    {
        auto r = m_Table.emplace_key(key, key);
        return {r.first, r.second};
    }
    size_t erase(const Key& key) { return m_Table.erase(key); }
    const_iterator erase(const_iterator where) { return m_Table.erase(where); }
    void clear() { m_Table.clear(); }
    void clear_dealloc() { m_Table.clear_dealloc(); }
    void reserve(size_t n) { m_Table.reserve(n); }
    void swap(hash_set& other) noexcept { m_Table.swap(other.m_Table); }

private:
    table_type m_Table;
};
}
