#pragma once
// core::hash_map: the engine's open-addressing map (see hash_table.h for the
// bucket layout and growth rules). Iteration runs in bucket order.
#include <tuple>
#include <utility>

#include "Runtime/Containers/hash_table.h"

namespace core
{
template<typename Key, typename Value, typename Hash, typename Equal>
class hash_map
{
    using table_type = hash_detail::table<std::pair<const Key, Value>, Key, hash_detail::MapKeyOf, Hash, Equal>;

public:
    using key_type = Key;
    using mapped_type = Value;
    using value_type = std::pair<const Key, Value>;
    using iterator = typename table_type::iterator;
    using const_iterator = typename table_type::const_iterator;

    hash_map() noexcept : m_Table(kMemHashMap) {}
    explicit hash_map(MemLabelId label) noexcept : m_Table(label) {}

    iterator begin() { return m_Table.begin(); }
    iterator end() { return m_Table.end(); }
    const_iterator begin() const { return m_Table.begin(); }
    const_iterator end() const { return m_Table.end(); }
    size_t size() const { return m_Table.size(); }
    bool empty() const { return m_Table.empty(); }
    size_t bucket_count() const { return m_Table.bucket_count(); }
    MemLabelId get_memory_label() const { return m_Table.get_memory_label(); }

    iterator find(const Key& key) { return m_Table.find(key); }
    const_iterator find(const Key& key) const { return m_Table.find(key); }
    size_t count(const Key& key) const { return m_Table.count(key); }
    bool contains(const Key& key) const { return m_Table.contains(key); }

    // An existing entry for the key stays unchanged.
    std::pair<iterator, bool> insert(const value_type& kv) { return m_Table.emplace_key(kv.first, kv); }
    std::pair<iterator, bool> insert(const Key& key, const Value& value) { return m_Table.emplace_key(key, key, value); }
    template<typename... Args>
    std::pair<iterator, bool> try_emplace(const Key& key, Args&&... args)
    {
        return m_Table.emplace_key(key, std::piecewise_construct, std::forward_as_tuple(key),
                                   std::forward_as_tuple(std::forward<Args>(args)...));
    }
    // Inserts a value-initialised entry when the key is missing.
    Value& operator[](const Key& key) { return try_emplace(key).first->second; }

    size_t erase(const Key& key) { return m_Table.erase(key); }
    iterator erase(const_iterator where) { return m_Table.erase(where); }
    void clear() { m_Table.clear(); }
    void clear_dealloc() { m_Table.clear_dealloc(); }
    void reserve(size_t n) { m_Table.reserve(n); }
    void swap(hash_map& other) noexcept { m_Table.swap(other.m_Table); }

private:
    table_type m_Table;
};
}
