#pragma once
// core::basic_string: the engine string. Short strings live in a 16-byte inline
// buffer; longer ones in a heap buffer allocated with the string's label. An
// external string (heap pointer set, capacity 0) refers to characters it does
// not own: they are never freed, copies share them, and any change first gives
// the string a buffer of its own.
#include <cstddef>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Containers/ContainersFwd.h"
#include "Runtime/Containers/HashFunctions.h"

namespace core
{
template<typename TChar>
class basic_string
{
public:
    using value_type = TChar;
    using size_type = size_t;
    using iterator = TChar*;
    using const_iterator = const TChar*;
    static constexpr size_t npos = size_t(-1);
    static constexpr size_t kInlineBytes = 16;
    static constexpr size_t kInlineCapacity = kInlineBytes / sizeof(TChar) - 1; // room for the zero

    basic_string() noexcept : basic_string(kMemString) {}
    explicit basic_string(MemLabelId label) noexcept : m_Heap(nullptr), m_Size(0), m_Label(label) { m_Inline[0] = TChar(0); }
    basic_string(const TChar* text, MemLabelId label = kMemString) : basic_string(label) { assign(text); }
    basic_string(const TChar* text, size_t length, MemLabelId label = kMemString) : basic_string(label) { assign(text, length); }
    basic_string(size_t count, TChar c, MemLabelId label = kMemString) : basic_string(label) { assign(count, c); }
    basic_string(const basic_string& other) : basic_string(other.m_Label) { assign(other); }
    basic_string(const basic_string& other, MemLabelId label) : basic_string(label) { assign(other); }
    basic_string(basic_string&& other) noexcept;
    ~basic_string() { release(); }

    basic_string& operator=(const basic_string& other) { return assign(other); }
    basic_string& operator=(basic_string&& other) noexcept;
    basic_string& operator=(const TChar* text) { return assign(text); }

    // --- access ---------------------------------------------------------------
    const TChar* c_str() const { return m_Heap != nullptr ? m_Heap : m_Inline; }
    const TChar* data() const { return c_str(); }
    // Writable characters (an external string first copies its own).
    TChar* data();
    size_t size() const { return m_Size; }
    size_t length() const { return m_Size; }
    bool empty() const { return m_Size == 0; }
    // 15 (char) inline; the heap capacity; the size for an external string.
    size_t capacity() const { return m_Heap == nullptr ? kInlineCapacity : (m_Capacity != 0 ? m_Capacity : m_Size); }
    bool is_external() const { return m_Heap != nullptr && m_Capacity == 0; }
    MemLabelId get_memory_label() const { return m_Label; }

    const TChar& operator[](size_t i) const { return c_str()[i]; }
    TChar& operator[](size_t i) { return data()[i]; }
    const TChar& front() const { return c_str()[0]; }
    const TChar& back() const { return c_str()[m_Size - 1]; }
    const_iterator begin() const { return c_str(); }
    const_iterator end() const { return c_str() + m_Size; }
    iterator begin() { return data(); }
    iterator end() { return data() + m_Size; }

    // --- assignment -----------------------------------------------------------
    basic_string& assign(const basic_string& other);
    basic_string& assign(const TChar* text) { return assign(text, Length(text)); }
    basic_string& assign(const TChar* text, size_t length);
    basic_string& assign(size_t count, TChar c);
    // Refer to characters owned elsewhere (they must outlive every use).
    basic_string& assign_external(const TChar* text, size_t length);
    basic_string& assign_external(const TChar* text) { return assign_external(text, Length(text)); }

    // --- size -----------------------------------------------------------------
    void reserve(size_t n);
    // Sets the length (writing the zero); growing doubles the capacity.
    void resize(size_t n);
    void resize(size_t n, TChar c);
    void clear();
    void shrink_to_fit();

    // --- modifiers ------------------------------------------------------------
    // Appending a part of this string to itself is safe.
    basic_string& append(const TChar* text, size_t length);
    basic_string& append(const TChar* text) { return append(text, Length(text)); }
    basic_string& append(const basic_string& other) { return append(other.c_str(), other.size()); }
    basic_string& append(size_t count, TChar c);
    basic_string& operator+=(const basic_string& other) { return append(other); }
    basic_string& operator+=(const TChar* text) { return append(text); }
    basic_string& operator+=(TChar c) { return append(1, c); }
    void push_back(TChar c) { append(1, c); }
    void pop_back() { resize(m_Size - 1); }

    basic_string& insert(size_t pos, const TChar* text, size_t length);
    basic_string& insert(size_t pos, const TChar* text) { return insert(pos, text, Length(text)); }
    basic_string& insert(size_t pos, const basic_string& other) { return insert(pos, other.c_str(), other.size()); }
    basic_string& insert(size_t pos, size_t count, TChar c);
    basic_string& erase(size_t pos = 0, size_t count = npos);
    basic_string& replace(size_t pos, size_t count, const TChar* text, size_t length);
    basic_string& replace(size_t pos, size_t count, const basic_string& other) { return replace(pos, count, other.c_str(), other.size()); }

    // Same label as this string.
    basic_string substr(size_t pos = 0, size_t count = npos) const;

    // --- search (positions clamp like std::basic_string) -------------------
    size_t find(const TChar* text, size_t pos, size_t length) const;
    size_t find(const TChar* text, size_t pos = 0) const { return find(text, pos, Length(text)); }
    size_t find(const basic_string& other, size_t pos = 0) const { return find(other.c_str(), pos, other.size()); }
    size_t find(TChar c, size_t pos = 0) const;
    size_t rfind(const TChar* text, size_t pos, size_t length) const;
    size_t rfind(const TChar* text, size_t pos = npos) const { return rfind(text, pos, Length(text)); }
    size_t rfind(TChar c, size_t pos = npos) const;
    size_t find_first_of(const TChar* set, size_t pos = 0) const;
    size_t find_last_of(const TChar* set, size_t pos = npos) const;
    size_t find_first_not_of(const TChar* set, size_t pos = 0) const;
    size_t find_last_not_of(const TChar* set, size_t pos = npos) const;
    bool starts_with(const TChar* text) const;
    bool ends_with(const TChar* text) const;

    // --- comparison: code units as unsigned, then the shorter first ----------
    int compare(const TChar* text, size_t length) const;
    int compare(const TChar* text) const { return compare(text, Length(text)); }
    int compare(const basic_string& other) const { return compare(other.c_str(), other.size()); }

    void swap(basic_string& other) noexcept;

    static size_t Length(const TChar* text);

private:
    TChar* grow_to(size_t n, bool doubling);
    TChar* own_buffer_for(size_t n);
    TChar* open_gap(size_t pos, size_t count, size_t length);
    void release();

    TChar* m_Heap; // null while the inline buffer is in use
    union
    {
        TChar m_Inline[kInlineBytes / sizeof(TChar)];
        size_t m_Capacity; // heap capacity in characters; 0 = external
    };
    size_t m_Size;
    MemLabelId m_Label;
};

template<typename TChar>
inline bool operator==(const basic_string<TChar>& a, const basic_string<TChar>& b)
{
    return a.size() == b.size() && std::memcmp(a.c_str(), b.c_str(), a.size() * sizeof(TChar)) == 0;
}
template<typename TChar>
inline bool operator==(const basic_string<TChar>& a, const TChar* b) { return a.compare(b) == 0; }
template<typename TChar>
inline bool operator==(const TChar* a, const basic_string<TChar>& b) { return b.compare(a) == 0; }
template<typename TChar>
inline bool operator!=(const basic_string<TChar>& a, const basic_string<TChar>& b) { return !(a == b); }
template<typename TChar>
inline bool operator!=(const basic_string<TChar>& a, const TChar* b) { return !(a == b); }
template<typename TChar>
inline bool operator!=(const TChar* a, const basic_string<TChar>& b) { return !(b == a); }
template<typename TChar>
inline bool operator<(const basic_string<TChar>& a, const basic_string<TChar>& b) { return a.compare(b) < 0; }
template<typename TChar>
inline bool operator>(const basic_string<TChar>& a, const basic_string<TChar>& b) { return a.compare(b) > 0; }
template<typename TChar>
inline bool operator<=(const basic_string<TChar>& a, const basic_string<TChar>& b) { return a.compare(b) <= 0; }
template<typename TChar>
inline bool operator>=(const basic_string<TChar>& a, const basic_string<TChar>& b) { return a.compare(b) >= 0; }

// The result takes the left operand's label.
template<typename TChar>
inline basic_string<TChar> operator+(const basic_string<TChar>& a, const basic_string<TChar>& b)
{
    basic_string<TChar> r(a.get_memory_label());
    r.reserve(a.size() + b.size());
    r.append(a);
    r.append(b);
    return r;
}
template<typename TChar>
inline basic_string<TChar> operator+(const basic_string<TChar>& a, const TChar* b)
{
    basic_string<TChar> r(a);
    r.append(b);
    return r;
}
template<typename TChar>
inline basic_string<TChar> operator+(const TChar* a, const basic_string<TChar>& b)
{
    basic_string<TChar> r(a, b.get_memory_label());
    r.append(b);
    return r;
}

extern template class basic_string<char>;
extern template class basic_string<char16_t>;

// String keys hash their bytes with FNV-1a.
template<typename TChar>
struct hash<basic_string<TChar>>
{
    uint32_t operator()(const basic_string<TChar>& s) const { return FNV1aHash32(s.c_str(), s.size() * sizeof(TChar)); }
};
}
