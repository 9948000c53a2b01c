#pragma once
// dynamic_array: the engine's labelled growable array {data, label, size,
// capacity}. The top bit of the capacity marks storage the array does not own
// (a view made with assign_external): it is never freed nor destroyed, and the
// first growth copies it into a buffer of the array's own.
#include <cstddef>
#include <initializer_list>
#include <new>
#include <type_traits>
#include <utility>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Containers/ContainersFwd.h"

template<typename T, size_t Align>
class dynamic_array
{
public:
    using value_type = T;
    using size_type = size_t;
    using difference_type = ptrdiff_t;
    using reference = T&;
    using const_reference = const T&;
    using pointer = T*;
    using const_pointer = const T*;
    using iterator = T*;
    using const_iterator = const T*;

    static constexpr size_t kNotOwnedBit = size_t(1) << (sizeof(size_t) * 8 - 1);

    dynamic_array() noexcept : dynamic_array(kMemDynamicArray) {}
    explicit dynamic_array(MemLabelId label) noexcept : m_Data(nullptr), m_Label(label), m_Size(0), m_Capacity(0) {}
    explicit dynamic_array(size_t count, MemLabelId label = kMemDynamicArray) : dynamic_array(label) { resize(count); }
    dynamic_array(size_t count, const T& value, MemLabelId label = kMemDynamicArray) : dynamic_array(label)
    {
        resize(count, value);
    }
    dynamic_array(std::initializer_list<T> values, MemLabelId label = kMemDynamicArray) : dynamic_array(label)
    {
        assign(values.begin(), values.end());
    }
    // A copy is owned and keeps the source's label.
    dynamic_array(const dynamic_array& other) : dynamic_array(other.m_Label) { assign(other.begin(), other.end()); }
    dynamic_array(const dynamic_array& other, MemLabelId label) : dynamic_array(label) { assign(other.begin(), other.end()); }
    dynamic_array(dynamic_array&& other) noexcept
        : m_Data(other.m_Data), m_Label(other.m_Label), m_Size(other.m_Size), m_Capacity(other.m_Capacity)
    {
        other.m_Data = nullptr;
        other.m_Size = 0;
        other.m_Capacity = 0;
    }
    ~dynamic_array() { release_storage(); }

    dynamic_array& operator=(const dynamic_array& other)
    {
        if (this != &other)
            assign(other.begin(), other.end());
        return *this;
    }
    dynamic_array& operator=(dynamic_array&& other) noexcept
    {
        if (this != &other)
        {
            release_storage();
            m_Data = other.m_Data;
            m_Label = other.m_Label;
            m_Size = other.m_Size;
            m_Capacity = other.m_Capacity;
            other.m_Data = nullptr;
            other.m_Size = 0;
            other.m_Capacity = 0;
        }
        return *this;
    }

    // --- size and storage --------------------------------------------------
    size_t size() const { return m_Size; }
    bool empty() const { return m_Size == 0; }
    size_t capacity() const { return m_Capacity & ~kNotOwnedBit; }
    bool owns_data() const { return (m_Capacity & kNotOwnedBit) == 0; }
    MemLabelId get_memory_label() const { return m_Label; }
    // Only before the array holds storage of its own: the label frees it.
    void set_memory_label(MemLabelId label) { m_Label = label; }

    T* data() { return m_Data; }
    const T* data() const { return m_Data; }
    iterator begin() { return m_Data; }
    iterator end() { return m_Data + m_Size; }
    const_iterator begin() const { return m_Data; }
    const_iterator end() const { return m_Data + m_Size; }
    T& operator[](size_t i) { return m_Data[i]; }
    const T& operator[](size_t i) const { return m_Data[i]; }
    T& front() { return m_Data[0]; }
    const T& front() const { return m_Data[0]; }
    T& back() { return m_Data[m_Size - 1]; }
    const T& back() const { return m_Data[m_Size - 1]; }

    // Exactly n elements of room (nothing when there already is).
    void reserve(size_t n)
    {
        if (n > capacity())
            reallocate(n);
    }

    void resize(size_t n)
    {
        grow_for(n);
        for (size_t i = m_Size; i < n; ++i)
            new (m_Data + i) T();
        shrink_to(n);
        m_Size = n;
    }
    void resize(size_t n, const T& value)
    {
        if (n > capacity())
        {
            T copy(value); // value may live in the array
            grow_for(n);
            fill_from(n, copy);
        }
        else
            fill_from(n, value);
        shrink_to(n);
        m_Size = n;
    }
    // Trivial element types only: new elements keep whatever the memory holds.
    void resize_uninitialized(size_t n)
    {
        static_assert(std::is_trivially_copyable_v<T>, "resize_uninitialized needs a trivial element type");
        grow_for(n);
        m_Size = n;
    }
    void resize_initialized(size_t n, const T& value = T()) { resize(n, value); }

    void clear()
    {
        destroy_range(0, m_Size);
        m_Size = 0;
    }
    // Clears and returns owned storage to its allocator.
    void clear_dealloc()
    {
        release_storage();
        m_Data = nullptr;
        m_Size = 0;
        m_Capacity = 0;
    }
    void shrink_to_fit()
    {
        if (owns_data() && capacity() > m_Size)
        {
            if (m_Size == 0)
                clear_dealloc();
            else
                reallocate(m_Size);
        }
    }

    // A view over storage owned elsewhere; this array never frees it.
    void assign_external(T* first, T* last)
    {
        release_storage();
        m_Data = first;
        m_Size = static_cast<size_t>(last - first);
        m_Capacity = m_Size | kNotOwnedBit;
    }
    void assign_external(T* first, size_t count) { assign_external(first, first + count); }

    template<typename It>
    void assign(It first, It last)
    {
        size_t n = static_cast<size_t>(last - first);
        clear();
        if (n > capacity() || !owns_data())
            reallocate_exact_empty(n);
        for (size_t i = 0; i < n; ++i, ++first)
            new (m_Data + i) T(*first);
        m_Size = n;
    }

    // --- element insertion and removal --------------------------------------
    void push_back(const T& value)
    {
        if (m_Size == capacity() || !owns_data())
        {
            T copy(value);
            grow_for(m_Size + 1);
            new (m_Data + m_Size) T(std::move(copy));
        }
        else
            new (m_Data + m_Size) T(value);
        ++m_Size;
    }
    void push_back(T&& value)
    {
        if (m_Size == capacity() || !owns_data())
        {
            T moved(std::move(value));
            grow_for(m_Size + 1);
            new (m_Data + m_Size) T(std::move(moved));
        }
        else
            new (m_Data + m_Size) T(std::move(value));
        ++m_Size;
    }
    template<typename... Args>
    T& emplace_back(Args&&... args)
    {
        if (m_Size == capacity() || !owns_data())
        {
            T made(std::forward<Args>(args)...);
            grow_for(m_Size + 1);
            new (m_Data + m_Size) T(std::move(made));
        }
        else
            new (m_Data + m_Size) T(std::forward<Args>(args)...);
        return m_Data[m_Size++];
    }
    void pop_back()
    {
        --m_Size;
        if (owns_data())
            m_Data[m_Size].~T();
    }

    iterator insert(const_iterator where, const T& value) { return insert(where, size_t(1), value); }
    iterator insert(const_iterator where, size_t count, const T& value)
    {
        size_t at = static_cast<size_t>(where - m_Data);
        T copy(value);
        open_gap(at, count);
        for (size_t i = 0; i < count; ++i)
            new (m_Data + at + i) T(copy);
        return m_Data + at;
    }
    template<typename It, typename = std::enable_if_t<!std::is_integral_v<It>>>
    iterator insert(const_iterator where, It first, It last)
    {
        size_t at = static_cast<size_t>(where - m_Data);
        size_t count = static_cast<size_t>(last - first);
        if constexpr (std::is_pointer_v<It>)
        {
            // Elements from elsewhere go straight into the gap.
            if (!overlaps(first, last))
            {
                open_gap(at, count);
                for (size_t i = 0; i < count; ++i)
                    new (m_Data + at + i) T(first[i]);
                return m_Data + at;
            }
        }
        // The source may be this array; copy it out first.
        dynamic_array source(first, last, m_Label, 0);
        open_gap(at, count);
        for (size_t i = 0; i < count; ++i)
            new (m_Data + at + i) T(std::move(source.m_Data[i]));
        return m_Data + at;
    }

    iterator erase(const_iterator where) { return erase(where, where + 1); }
    iterator erase(const_iterator first, const_iterator last)
    {
        size_t at = static_cast<size_t>(first - m_Data);
        size_t count = static_cast<size_t>(last - first);
        if (count == 0)
            return m_Data + at;
        make_owned();
        for (size_t i = at; i + count < m_Size; ++i)
            m_Data[i] = std::move(m_Data[i + count]);
        destroy_range(m_Size - count, m_Size);
        m_Size -= count;
        return m_Data + at;
    }
    // Order-breaking erase: the last element fills the hole.
    void erase_swap_back(const_iterator where)
    {
        size_t at = static_cast<size_t>(where - m_Data);
        make_owned();
        if (at + 1 != m_Size)
            m_Data[at] = std::move(m_Data[m_Size - 1]);
        pop_back();
    }

    void swap(dynamic_array& other) noexcept
    {
        std::swap(m_Data, other.m_Data);
        std::swap(m_Label, other.m_Label);
        std::swap(m_Size, other.m_Size);
        std::swap(m_Capacity, other.m_Capacity);
    }

private:
    template<typename It>
    dynamic_array(It first, It last, MemLabelId label, int) : dynamic_array(label)
    {
        assign(first, last);
    }

    // Room for n elements, growing by doubling (at least to n); a view is
    // turned into owned storage on its first growth.
    void grow_for(size_t n)
    {
        if (n <= capacity() && owns_data())
            return;
        size_t doubled = capacity() * 2;
        reallocate(n > doubled ? n : doubled);
    }
    template<typename P>
    bool overlaps(P first, P last) const
    {
        uintptr_t begin = reinterpret_cast<uintptr_t>(m_Data);
        return reinterpret_cast<uintptr_t>(first) < begin + m_Size * sizeof(T) && reinterpret_cast<uintptr_t>(last) > begin;
    }
    void make_owned()
    {
        if (!owns_data())
            reallocate(m_Size);
    }
    void open_gap(size_t at, size_t count)
    {
        if (count == 0)
            return;
        grow_for(m_Size + count);
        // Move the tail up, back to front; every target slot is raw memory by
        // the time it is written (it was moved out and destroyed before).
        for (size_t i = m_Size; i-- > at;)
        {
            new (m_Data + i + count) T(std::move(m_Data[i]));
            m_Data[i].~T();
        }
        m_Size += count;
    }
    void fill_from(size_t n, const T& value)
    {
        for (size_t i = m_Size; i < n; ++i)
            new (m_Data + i) T(value);
    }
    void shrink_to(size_t n)
    {
        if (n < m_Size)
            destroy_range(n, m_Size);
    }
    void destroy_range(size_t from, size_t to)
    {
        if constexpr (!std::is_trivially_destructible_v<T>)
        {
            if (owns_data())
                for (size_t i = from; i < to; ++i)
                    m_Data[i].~T();
        }
    }
    static size_t byte_size(size_t n)
    {
        if (n > size_t(-1) / 2 / sizeof(T))
            core::ThrowContainerOutOfMemory();
        return n * sizeof(T);
    }
    // Owned storage for exactly n elements, keeping the current ones.
    void reallocate(size_t n)
    {
        if (n < m_Size)
            n = m_Size;
        if (n == 0)
        {
            clear_dealloc();
            return;
        }
        size_t bytes = byte_size(n);
        T* fresh;
        if constexpr (std::is_trivially_copyable_v<T>)
        {
            if (owns_data() && m_Data != nullptr)
            {
                fresh = static_cast<T*>(MemoryManagerReallocate(m_Data, bytes, Align, m_Label, kAllocateOptionNone, __FILE__, __LINE__));
                if (fresh == nullptr)
                    core::ThrowContainerOutOfMemory();
                m_Data = fresh;
                m_Capacity = n;
                return;
            }
        }
        fresh = static_cast<T*>(MemoryManagerAllocateWithLabel(bytes, Align, m_Label, kAllocateOptionNone, __FILE__, __LINE__));
        if (fresh == nullptr)
            core::ThrowContainerOutOfMemory();
        if (owns_data())
        {
            for (size_t i = 0; i < m_Size; ++i)
            {
                new (fresh + i) T(std::move(m_Data[i]));
                m_Data[i].~T();
            }
            if (m_Data != nullptr)
                MemoryManagerFree(m_Data, m_Label);
        }
        else
        {
            for (size_t i = 0; i < m_Size; ++i)
                new (fresh + i) T(m_Data[i]);
        }
        m_Data = fresh;
        m_Capacity = n;
    }
    // Called on an empty array: fresh owned storage for n, no copying.
    void reallocate_exact_empty(size_t n)
    {
        clear_dealloc();
        if (n == 0)
            return;
        m_Data = static_cast<T*>(MemoryManagerAllocateWithLabel(byte_size(n), Align, m_Label, kAllocateOptionNone, __FILE__, __LINE__));
        if (m_Data == nullptr)
            core::ThrowContainerOutOfMemory();
        m_Capacity = n;
    }
    void release_storage()
    {
        if (owns_data() && m_Data != nullptr)
        {
            destroy_range(0, m_Size);
            MemoryManagerFree(m_Data, m_Label);
        }
        m_Data = nullptr;
    }

    T* m_Data;
    MemLabelId m_Label;
    size_t m_Size;
    size_t m_Capacity;
};
