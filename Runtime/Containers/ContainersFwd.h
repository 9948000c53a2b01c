#pragma once
// Forward declarations of the engine containers, so headers that only name
// them (members by pointer, parameters by reference) skip the templates.
#include <cstddef>
#include <cstdint>

struct MemLabelId;

template<typename T, size_t Align = alignof(T)>
class dynamic_array;

namespace core
{
template<typename TChar>
class basic_string;
using string = basic_string<char>;
using u16string = basic_string<char16_t>;

template<typename T>
struct hash;
template<typename T>
struct equal_to;

template<typename Key, typename Value, typename Hash = hash<Key>, typename Equal = equal_to<Key>>
class hash_map;
template<typename Key, typename Hash = hash<Key>, typename Equal = equal_to<Key>>
class hash_set;

// Containers that cannot get memory throw std::bad_alloc (after the memory
// manager's out-of-memory report); they never hand out a null buffer.
[[noreturn]] void ThrowContainerOutOfMemory();
}

// The engine's map keyed by a 32-bit integer (instance ids and the like).
template<typename Value>
using IntKeyHashMap = core::hash_map<int32_t, Value>;
