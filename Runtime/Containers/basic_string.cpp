#include "Runtime/Containers/basic_string.h"

#include <new>

namespace core
{
void ThrowContainerOutOfMemory()
{
    throw std::bad_alloc();
}

template<typename TChar>
size_t basic_string<TChar>::Length(const TChar* text)
{
    if (text == nullptr)
        return 0;
    const TChar* p = text;
    while (*p != TChar(0))
        ++p;
    return static_cast<size_t>(p - text);
}

template<typename TChar>
basic_string<TChar>::basic_string(basic_string&& other) noexcept : m_Heap(other.m_Heap), m_Size(other.m_Size), m_Label(other.m_Label)
{
    std::memcpy(m_Inline, other.m_Inline, sizeof(m_Inline)); // inline characters or the capacity
    other.m_Heap = nullptr;
    other.m_Size = 0;
    other.m_Inline[0] = TChar(0);
}

template<typename TChar>
basic_string<TChar>& basic_string<TChar>::operator=(basic_string&& other) noexcept
{
    if (this != &other)
    {
        release();
        m_Heap = other.m_Heap;
        m_Size = other.m_Size;
        m_Label = other.m_Label;
        std::memcpy(m_Inline, other.m_Inline, sizeof(m_Inline));
        other.m_Heap = nullptr;
        other.m_Size = 0;
        other.m_Inline[0] = TChar(0);
    }
    return *this;
}

template<typename TChar>
void basic_string<TChar>::release()
{
    if (m_Heap != nullptr && m_Capacity != 0)
        MemoryManagerFree(m_Heap, m_Label);
    m_Heap = nullptr;
}

// Owned storage for at least n characters (plus the zero), keeping the current
// characters; an external or inline string moves to a buffer of its own.
template<typename TChar>
TChar* basic_string<TChar>::grow_to(size_t n, bool doubling)
{
    bool owned = m_Heap == nullptr || m_Capacity != 0;
    size_t cap = capacity();
    if (n <= cap && owned)
        return m_Heap != nullptr ? m_Heap : m_Inline;
    if (m_Heap == nullptr && n <= kInlineCapacity)
        return m_Inline;
    // An external string's characters are all copied, however little room
    // the caller asked for.
    if (n < m_Size)
        n = m_Size;
    if (doubling && cap * 2 > n)
        n = cap * 2;
    if (n > (size_t(-1) / sizeof(TChar)) - 1)
        ThrowContainerOutOfMemory();
    size_t bytes = (n + 1) * sizeof(TChar);
    TChar* fresh;
    if (m_Heap != nullptr && m_Capacity != 0)
    {
        fresh = static_cast<TChar*>(MemoryManagerReallocate(m_Heap, bytes, 16, m_Label, kAllocateOptionNone, __FILE__, __LINE__));
        if (fresh == nullptr)
            ThrowContainerOutOfMemory();
    }
    else
    {
        fresh = static_cast<TChar*>(MemoryManagerAllocateWithLabel(bytes, 16, m_Label, kAllocateOptionNone, __FILE__, __LINE__));
        if (fresh == nullptr)
            ThrowContainerOutOfMemory();
        std::memcpy(fresh, c_str(), m_Size * sizeof(TChar));
        fresh[m_Size] = TChar(0);
    }
    m_Heap = fresh;
    m_Capacity = n;
    return fresh;
}

// Storage for exactly the n characters about to be written; old contents are
// not kept (callers copy out of their own buffer first).
template<typename TChar>
TChar* basic_string<TChar>::own_buffer_for(size_t n)
{
    if (is_external())
    {
        m_Heap = nullptr;
        m_Size = 0;
        m_Inline[0] = TChar(0);
    }
    return grow_to(n, false);
}

template<typename TChar>
TChar* basic_string<TChar>::data()
{
    if (is_external())
        return grow_to(m_Size, false);
    return m_Heap != nullptr ? m_Heap : m_Inline;
}

template<typename TChar>
basic_string<TChar>& basic_string<TChar>::assign(const basic_string& other)
{
    if (this == &other)
        return *this;
    if (other.is_external())
    {
        // Copies of an external string share its characters.
        release();
        m_Heap = other.m_Heap;
        m_Capacity = 0;
        m_Size = other.m_Size;
        return *this;
    }
    return assign(other.c_str(), other.m_Size);
}

template<typename TChar>
basic_string<TChar>& basic_string<TChar>::assign(const TChar* text, size_t length)
{
    const TChar* old = c_str();
    if (!is_external() && text >= old && text <= old + m_Size)
    {
        // Characters from this string's own buffer: move them in place.
        TChar* buffer = const_cast<TChar*>(old);
        std::memmove(buffer, text, length * sizeof(TChar));
        buffer[length] = TChar(0);
        m_Size = length;
        return *this;
    }
    TChar* buffer = own_buffer_for(length);
    if (length != 0)
        std::memcpy(buffer, text, length * sizeof(TChar));
    buffer[length] = TChar(0);
    m_Size = length;
    return *this;
}

template<typename TChar>
basic_string<TChar>& basic_string<TChar>::assign(size_t count, TChar c)
{
    TChar* buffer = own_buffer_for(count);
    for (size_t i = 0; i < count; ++i)
        buffer[i] = c;
    buffer[count] = TChar(0);
    m_Size = count;
    return *this;
}

template<typename TChar>
basic_string<TChar>& basic_string<TChar>::assign_external(const TChar* text, size_t length)
{
    release();
    if (text == nullptr)
    {
        m_Size = 0;
        m_Inline[0] = TChar(0);
        return *this;
    }
    m_Heap = const_cast<TChar*>(text);
    m_Capacity = 0;
    m_Size = length;
    return *this;
}

template<typename TChar>
void basic_string<TChar>::reserve(size_t n)
{
    if (n > capacity() || is_external())
        grow_to(n, false);
}

template<typename TChar>
void basic_string<TChar>::resize(size_t n)
{
    TChar* buffer = grow_to(n, true);
    buffer[n] = TChar(0);
    m_Size = n;
}

template<typename TChar>
void basic_string<TChar>::resize(size_t n, TChar c)
{
    TChar* buffer = grow_to(n, true);
    for (size_t i = m_Size; i < n; ++i)
        buffer[i] = c;
    buffer[n] = TChar(0);
    m_Size = n;
}

template<typename TChar>
void basic_string<TChar>::clear()
{
    if (is_external())
    {
        m_Heap = nullptr;
        m_Inline[0] = TChar(0);
    }
    else
        (m_Heap != nullptr ? m_Heap : m_Inline)[0] = TChar(0);
    m_Size = 0;
}

template<typename TChar>
void basic_string<TChar>::shrink_to_fit()
{
    if (m_Heap == nullptr || m_Capacity == 0 || m_Capacity == m_Size)
        return;
    if (m_Size <= kInlineCapacity)
    {
        TChar* heap = m_Heap;
        m_Heap = nullptr;
        std::memcpy(m_Inline, heap, (m_Size + 1) * sizeof(TChar));
        MemoryManagerFree(heap, m_Label);
        return;
    }
    TChar* fresh = static_cast<TChar*>(MemoryManagerReallocate(m_Heap, (m_Size + 1) * sizeof(TChar), 16, m_Label, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
    if (fresh != nullptr)
    {
        m_Heap = fresh;
        m_Capacity = m_Size;
    }
}

template<typename TChar>
basic_string<TChar>& basic_string<TChar>::append(const TChar* text, size_t length)
{
    if (length == 0)
        return *this;
    // Remember an offset, not a pointer: growing may move our own buffer.
    const TChar* old = c_str();
    bool inside = text >= old && text < old + m_Size;
    size_t offset = inside ? static_cast<size_t>(text - old) : 0;
    size_t oldSize = m_Size;
    if (length > npos - 1 - oldSize)
        ThrowContainerOutOfMemory();
    TChar* buffer = grow_to(oldSize + length, true);
    const TChar* source = inside ? buffer + offset : text;
    std::memmove(buffer + oldSize, source, length * sizeof(TChar));
    m_Size = oldSize + length;
    buffer[m_Size] = TChar(0);
    return *this;
}

template<typename TChar>
basic_string<TChar>& basic_string<TChar>::append(size_t count, TChar c)
{
    if (count == 0)
        return *this;
    if (count > npos - 1 - m_Size)
        ThrowContainerOutOfMemory();
    TChar* buffer = grow_to(m_Size + count, true);
    for (size_t i = 0; i < count; ++i)
        buffer[m_Size + i] = c;
    m_Size += count;
    buffer[m_Size] = TChar(0);
    return *this;
}

// Replaces characters [pos, pos + count) by room for `length` new ones and
// returns the buffer (the room at pos is left for the caller to fill).
template<typename TChar>
TChar* basic_string<TChar>::open_gap(size_t pos, size_t count, size_t length)
{
    const size_t kept = m_Size - count;
    if (length > npos - 1 - kept)
        ThrowContainerOutOfMemory();
    TChar* buffer = grow_to(kept + length, true);
    std::memmove(buffer + pos + length, buffer + pos + count, (m_Size - pos - count) * sizeof(TChar));
    m_Size = kept + length;
    buffer[m_Size] = TChar(0);
    return buffer;
}

template<typename TChar>
basic_string<TChar>& basic_string<TChar>::replace(size_t pos, size_t count, const TChar* text, size_t length)
{
    if (pos > m_Size)
        pos = m_Size;
    if (count > m_Size - pos)
        count = m_Size - pos;
    // A replacement taken from this string is copied out first: growing may
    // move the buffer and the tail moves over it.
    basic_string<TChar> source(m_Label);
    const TChar* own = c_str();
    if (length != 0 && text >= own && text < own + m_Size)
        text = source.assign(text, length).c_str();
    TChar* buffer = open_gap(pos, count, length);
    if (length != 0)
        std::memcpy(buffer + pos, text, length * sizeof(TChar));
    return *this;
}

template<typename TChar>
basic_string<TChar>& basic_string<TChar>::insert(size_t pos, const TChar* text, size_t length)
{
    return replace(pos, 0, text, length);
}

template<typename TChar>
basic_string<TChar>& basic_string<TChar>::insert(size_t pos, size_t count, TChar c)
{
    if (pos > m_Size)
        pos = m_Size;
    TChar* buffer = open_gap(pos, 0, count);
    for (size_t i = 0; i < count; ++i)
        buffer[pos + i] = c;
    return *this;
}

template<typename TChar>
basic_string<TChar>& basic_string<TChar>::erase(size_t pos, size_t count)
{
    if (pos >= m_Size)
        return *this;
    if (count > m_Size - pos)
        count = m_Size - pos;
    TChar* buffer = data();
    std::memmove(buffer + pos, buffer + pos + count, (m_Size - pos - count) * sizeof(TChar));
    m_Size -= count;
    buffer[m_Size] = TChar(0);
    return *this;
}

template<typename TChar>
basic_string<TChar> basic_string<TChar>::substr(size_t pos, size_t count) const
{
    if (pos > m_Size)
        pos = m_Size;
    if (count > m_Size - pos)
        count = m_Size - pos;
    return basic_string<TChar>(c_str() + pos, count, m_Label);
}

template<typename TChar>
size_t basic_string<TChar>::find(const TChar* text, size_t pos, size_t length) const
{
    if (pos > m_Size || length > m_Size - pos)
        return npos;
    const TChar* s = c_str();
    for (size_t i = pos; i + length <= m_Size; ++i)
        if (std::memcmp(s + i, text, length * sizeof(TChar)) == 0)
            return i;
    return npos;
}

template<typename TChar>
size_t basic_string<TChar>::find(TChar c, size_t pos) const
{
    const TChar* s = c_str();
    for (size_t i = pos; i < m_Size; ++i)
        if (s[i] == c)
            return i;
    return npos;
}

template<typename TChar>
size_t basic_string<TChar>::rfind(const TChar* text, size_t pos, size_t length) const
{
    if (length > m_Size)
        return npos;
    size_t i = m_Size - length;
    if (pos < i)
        i = pos;
    const TChar* s = c_str();
    for (;; --i)
    {
        if (std::memcmp(s + i, text, length * sizeof(TChar)) == 0)
            return i;
        if (i == 0)
            return npos;
    }
}

template<typename TChar>
size_t basic_string<TChar>::rfind(TChar c, size_t pos) const
{
    if (m_Size == 0)
        return npos;
    size_t i = pos < m_Size ? pos : m_Size - 1;
    const TChar* s = c_str();
    for (;; --i)
    {
        if (s[i] == c)
            return i;
        if (i == 0)
            return npos;
    }
}

namespace
{
template<typename TChar>
bool InSet(const TChar* set, TChar c)
{
    for (; *set != TChar(0); ++set)
        if (*set == c)
            return true;
    return false;
}
// The first position from pos on whose membership in the set is `wanted`.
template<typename TChar>
size_t FindFirstBySet(const TChar* s, size_t size, const TChar* set, size_t pos, bool wanted)
{
    for (size_t i = pos; i < size; ++i)
        if (InSet(set, s[i]) == wanted)
            return i;
    return size_t(-1);
}
// The same searching backwards from pos (clamped to the last character).
template<typename TChar>
size_t FindLastBySet(const TChar* s, size_t size, const TChar* set, size_t pos, bool wanted)
{
    if (size == 0)
        return size_t(-1);
    for (size_t i = pos < size ? pos : size - 1;; --i)
    {
        if (InSet(set, s[i]) == wanted)
            return i;
        if (i == 0)
            return size_t(-1);
    }
}
}

template<typename TChar>
size_t basic_string<TChar>::find_first_of(const TChar* set, size_t pos) const
{
    return FindFirstBySet(c_str(), m_Size, set, pos, true);
}

template<typename TChar>
size_t basic_string<TChar>::find_first_not_of(const TChar* set, size_t pos) const
{
    return FindFirstBySet(c_str(), m_Size, set, pos, false);
}

template<typename TChar>
size_t basic_string<TChar>::find_last_of(const TChar* set, size_t pos) const
{
    return FindLastBySet(c_str(), m_Size, set, pos, true);
}

template<typename TChar>
size_t basic_string<TChar>::find_last_not_of(const TChar* set, size_t pos) const
{
    return FindLastBySet(c_str(), m_Size, set, pos, false);
}

template<typename TChar>
bool basic_string<TChar>::starts_with(const TChar* text) const
{
    size_t n = Length(text);
    return n <= m_Size && std::memcmp(c_str(), text, n * sizeof(TChar)) == 0;
}

template<typename TChar>
bool basic_string<TChar>::ends_with(const TChar* text) const
{
    size_t n = Length(text);
    return n <= m_Size && std::memcmp(c_str() + m_Size - n, text, n * sizeof(TChar)) == 0;
}

template<typename TChar>
int basic_string<TChar>::compare(const TChar* text, size_t length) const
{
    using Unit = std::make_unsigned_t<TChar>;
    const TChar* s = c_str();
    size_t n = m_Size < length ? m_Size : length;
    for (size_t i = 0; i < n; ++i)
    {
        Unit a = static_cast<Unit>(s[i]);
        Unit b = static_cast<Unit>(text[i]);
        if (a != b)
            return a < b ? -1 : 1;
    }
    if (m_Size == length)
        return 0;
    return m_Size < length ? -1 : 1;
}

template<typename TChar>
void basic_string<TChar>::swap(basic_string& other) noexcept
{
    basic_string<TChar> tmp(static_cast<basic_string&&>(other));
    other = static_cast<basic_string&&>(*this);
    *this = static_cast<basic_string&&>(tmp);
}

template class basic_string<char>;
template class basic_string<char16_t>;
}
