#pragma once
// The game's list object: a counted scripting object (held by sys::Ref, null
// when missing) so that a list is shared by whoever holds it, as the game's
// flows expect. Indexing is checked: an index outside the list raises
// ArgumentOutOfRangeException.
#include <cstdint>

#include "Runtime/Containers/dynamic_array.h"
#include "platform/scripting-runtime/ScriptObject.h"

namespace game
{
[[noreturn]] void RaiseListIndexOutOfRange();
// Raises NullReferenceException (a missing list, delegate or argument).
[[noreturn]] void RaiseNullReference();
[[noreturn]] void RaiseArrayIndexOutOfRange();

template <class T>
class List : public sys::Object
{
public:
    List() = default;
    explicit List(int32_t capacity)
    {
        if (capacity > 0)
            m_Items.reserve(static_cast<size_t>(capacity));
    }

    int32_t Count() const { return static_cast<int32_t>(m_Items.size()); }
    T& operator[](int32_t index)
    {
        if (index < 0 || index >= Count())
            RaiseListIndexOutOfRange();
        return m_Items[static_cast<size_t>(index)];
    }
    const T& operator[](int32_t index) const { return const_cast<List&>(*this)[index]; }

    void Add(const T& item) { m_Items.push_back(item); }
    void Clear() { m_Items.clear(); }
    // -1 when absent.
    int32_t IndexOf(const T& item) const
    {
        for (size_t i = 0; i < m_Items.size(); ++i)
            if (m_Items[i] == item)
                return static_cast<int32_t>(i);
        return -1;
    }
    void RemoveAt(int32_t index)
    {
        if (index < 0 || index >= Count())
            RaiseListIndexOutOfRange();
        m_Items.erase(m_Items.begin() + index);
    }
    // Removes the first occurrence.
    bool Remove(const T& item)
    {
        int32_t index = IndexOf(item);
        if (index < 0)
            return false;
        RemoveAt(index);
        return true;
    }
    bool Contains(const T& item) const { return IndexOf(item) >= 0; }

    T* begin() { return m_Items.begin(); }
    T* end() { return m_Items.end(); }
    const T* begin() const { return m_Items.begin(); }
    const T* end() const { return m_Items.end(); }
    dynamic_array<T>& Items() { return m_Items; }

private:
    dynamic_array<T> m_Items;
};

template <class T>
sys::Ref<List<T>> NewList(int32_t capacity = 0)
{
    return sys::New<List<T>>(capacity);
}
} // namespace game
