#pragma once
// The open-addressing table behind core::hash_map and core::hash_set.
//
// Each bucket stores the key's 32-bit hash with its two low bits cleared, so
// the two reserved words never clash with a real hash: all ones marks an empty
// bucket, all ones but bit 0 a deleted one. Probing starts at a bucket chosen
// by the hash and steps 1, 2, 3, ... buckets further (wrapping), which visits
// every bucket of a power-of-two table. At most two thirds of the buckets are
// ever used (live or deleted); when an insertion finds that allowance spent,
// the table is rebuilt at the same size if under a third of it is live (only
// deleted marks were in the way), else at twice the size. The first insertion
// makes 64 buckets.
#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Containers/HashFunctions.h"

namespace core
{
namespace hash_detail
{
constexpr uint32_t kEmpty = 0xFFFFFFFFu;
constexpr uint32_t kDeleted = 0xFFFFFFFEu;
constexpr uint32_t kHashMask = ~3u;
constexpr size_t kInitialBuckets = 64;

// Bits 0-3 of a pointer hash are zero (16-byte aligned blocks), so the start
// bucket comes from bit 4 up.
inline size_t StartBucket(uint32_t storedHash, size_t mask)
{
    return (storedHash >> 4) & mask;
}
inline size_t UsableBuckets(size_t buckets)
{
    return buckets * 2 / 3;
}

struct MapKeyOf
{
    template<typename Pair>
    const auto& operator()(const Pair& p) const { return p.first; }
};
struct SetKeyOf
{
    template<typename Key>
    const Key& operator()(const Key& k) const { return k; }
};

template<typename Value, typename Key, typename KeyOf, typename Hash, typename Equal>
class table
{
    struct Bucket
    {
        uint32_t hash;
        alignas(Value) unsigned char storage[sizeof(Value)];
        Value& value() { return *std::launder(reinterpret_cast<Value*>(storage)); }
        const Value& value() const { return *std::launder(reinterpret_cast<const Value*>(storage)); }
        bool used() const { return hash < kDeleted; }
    };

public:
    template<typename V, typename B>
    class basic_iterator
    {
    public:
        basic_iterator() = default;
        basic_iterator(B* bucket, B* end) : m_Bucket(bucket), m_End(end) { skip(); }
        template<typename V2, typename B2>
        basic_iterator(const basic_iterator<V2, B2>& other) : m_Bucket(other.m_Bucket), m_End(other.m_End) {}
        V& operator*() const { return m_Bucket->value(); }
        V* operator->() const { return &m_Bucket->value(); }
        basic_iterator& operator++()
        {
            ++m_Bucket;
            skip();
            return *this;
        }
        basic_iterator operator++(int)
        {
            basic_iterator r = *this;
            ++*this;
            return r;
        }
        template<typename V2, typename B2>
        bool operator==(const basic_iterator<V2, B2>& o) const { return m_Bucket == o.m_Bucket; }
        template<typename V2, typename B2>
        bool operator!=(const basic_iterator<V2, B2>& o) const { return m_Bucket != o.m_Bucket; }

    private:
        template<typename, typename>
        friend class basic_iterator;
        friend class table;
        void skip()
        {
            while (m_Bucket != m_End && !m_Bucket->used())
                ++m_Bucket;
        }
        B* m_Bucket = nullptr;
        B* m_End = nullptr;
    };
    using iterator = basic_iterator<Value, Bucket>;
    using const_iterator = basic_iterator<const Value, const Bucket>;

    explicit table(MemLabelId label) noexcept : m_Label(label) {}
    table(const table& other) : m_Label(other.m_Label), m_Hash(other.m_Hash), m_Equal(other.m_Equal) { copy_from(other); }
    table(table&& other) noexcept
        : m_Buckets(other.m_Buckets), m_BucketCount(other.m_BucketCount), m_Size(other.m_Size), m_Free(other.m_Free),
          m_Label(other.m_Label), m_Hash(other.m_Hash), m_Equal(other.m_Equal)
    {
        other.m_Buckets = nullptr;
        other.m_BucketCount = other.m_Size = other.m_Free = 0;
    }
    ~table() { deallocate(); }
    table& operator=(const table& other)
    {
        if (this != &other)
        {
            clear();
            copy_from(other);
        }
        return *this;
    }
    table& operator=(table&& other) noexcept
    {
        if (this != &other)
        {
            deallocate();
            m_Buckets = other.m_Buckets;
            m_BucketCount = other.m_BucketCount;
            m_Size = other.m_Size;
            m_Free = other.m_Free;
            m_Label = other.m_Label;
            other.m_Buckets = nullptr;
            other.m_BucketCount = other.m_Size = other.m_Free = 0;
        }
        return *this;
    }

    iterator begin() { return iterator(m_Buckets, m_Buckets + m_BucketCount); }
    iterator end() { return iterator(m_Buckets + m_BucketCount, m_Buckets + m_BucketCount); }
    const_iterator begin() const { return const_iterator(m_Buckets, m_Buckets + m_BucketCount); }
    const_iterator end() const { return const_iterator(m_Buckets + m_BucketCount, m_Buckets + m_BucketCount); }

    size_t size() const { return m_Size; }
    bool empty() const { return m_Size == 0; }
    size_t bucket_count() const { return m_BucketCount; }
    MemLabelId get_memory_label() const { return m_Label; }

    iterator find(const Key& key) { return iterator(lookup(key), m_Buckets + m_BucketCount); }
    const_iterator find(const Key& key) const
    {
        return const_iterator(const_cast<table*>(this)->lookup(key), m_Buckets + m_BucketCount);
    }
    size_t count(const Key& key) const { return find(key) != end() ? 1 : 0; }
    bool contains(const Key& key) const { return count(key) != 0; }

    // Constructs Value(args...) in the key's bucket unless the key is present.
    template<typename... Args>
    std::pair<iterator, bool> emplace_key(const Key& key, Args&&... args)
    {
        uint32_t h = m_Hash(key) & kHashMask;
        Bucket* found = nullptr;
        Bucket* slot = probe(key, h, found);
        if (found != nullptr)
            return {iterator(found, m_Buckets + m_BucketCount), false};
        if (slot == nullptr || slot->hash == kEmpty)
        {
            // The key and the arguments may refer to an entry of this table:
            // the value is made before the rebuild moves the entries away.
            if (m_Free == 0)
                return emplace_rebuilt(h, Value(std::forward<Args>(args)...));
            --m_Free; // a never-used bucket gets taken
        }
        new (slot->storage) Value(std::forward<Args>(args)...);
        slot->hash = h;
        ++m_Size;
        return {iterator(slot, m_Buckets + m_BucketCount), true};
    }

    size_t erase(const Key& key)
    {
        Bucket* b = lookup(key);
        if (b == m_Buckets + m_BucketCount)
            return 0;
        erase_bucket(b);
        return 1;
    }
    // Returns the iterator after the erased element.
    iterator erase(const_iterator where)
    {
        Bucket* b = const_cast<Bucket*>(where.m_Bucket);
        erase_bucket(b);
        return iterator(b + 1, m_Buckets + m_BucketCount);
    }

    void clear()
    {
        for (size_t i = 0; i < m_BucketCount; ++i)
        {
            if (m_Buckets[i].used())
                m_Buckets[i].value().~Value();
            m_Buckets[i].hash = kEmpty;
        }
        m_Size = 0;
        m_Free = UsableBuckets(m_BucketCount);
    }
    // Clears and frees the buckets.
    void clear_dealloc()
    {
        deallocate();
        m_Buckets = nullptr;
        m_BucketCount = m_Size = m_Free = 0;
    }
    // Enough buckets for n entries without a rebuild.
    void reserve(size_t n)
    {
        size_t buckets = m_BucketCount != 0 ? m_BucketCount : kInitialBuckets;
        while (UsableBuckets(buckets) < n)
            buckets *= 2;
        if (buckets != m_BucketCount)
            rebuild(buckets);
    }

    void swap(table& other) noexcept
    {
        std::swap(m_Buckets, other.m_Buckets);
        std::swap(m_BucketCount, other.m_BucketCount);
        std::swap(m_Size, other.m_Size);
        std::swap(m_Free, other.m_Free);
        std::swap(m_Label, other.m_Label);
    }

private:
    Bucket* lookup(const Key& key)
    {
        Bucket* endBucket = m_Buckets + m_BucketCount;
        if (m_BucketCount == 0)
            return endBucket;
        uint32_t h = m_Hash(key) & kHashMask;
        size_t mask = m_BucketCount - 1;
        size_t i = StartBucket(h, mask);
        for (size_t step = 1;; ++step)
        {
            Bucket& b = m_Buckets[i];
            if (b.hash == h && m_Equal(KeyOf()(b.value()), key))
                return &b;
            if (b.hash == kEmpty)
                return endBucket;
            i = (i + step) & mask;
        }
    }
    // The bucket holding the key (`found`), else where it would go: the first
    // deleted bucket on the probe path, or the empty bucket ending it.
    Bucket* probe(const Key& key, uint32_t h, Bucket*& found)
    {
        found = nullptr;
        if (m_BucketCount == 0)
            return nullptr;
        Bucket* firstDeleted = nullptr;
        size_t mask = m_BucketCount - 1;
        size_t i = StartBucket(h, mask);
        for (size_t step = 1;; ++step)
        {
            Bucket& b = m_Buckets[i];
            if (b.hash == h && m_Equal(KeyOf()(b.value()), key))
            {
                found = &b;
                return &b;
            }
            if (b.hash == kEmpty)
                return firstDeleted != nullptr ? firstDeleted : &b;
            if (b.hash == kDeleted && firstDeleted == nullptr)
                firstDeleted = &b;
            i = (i + step) & mask;
        }
    }
    // The key is known to be absent.
    std::pair<iterator, bool> emplace_rebuilt(uint32_t h, Value&& value)
    {
        rebuild(next_bucket_count());
        Bucket* slot = first_empty(m_Buckets, m_BucketCount, h);
        new (slot->storage) Value(std::move(value));
        slot->hash = h;
        --m_Free;
        ++m_Size;
        return {iterator(slot, m_Buckets + m_BucketCount), true};
    }
    // Where a hash lands in buckets without deleted marks.
    static Bucket* first_empty(Bucket* buckets, size_t count, uint32_t h)
    {
        size_t mask = count - 1;
        size_t i = StartBucket(h, mask);
        for (size_t step = 1; buckets[i].hash != kEmpty; ++step)
            i = (i + step) & mask;
        return &buckets[i];
    }
    size_t next_bucket_count() const
    {
        if (m_BucketCount == 0)
            return kInitialBuckets;
        return m_Size < m_BucketCount / 3 ? m_BucketCount : m_BucketCount * 2;
    }
    void erase_bucket(Bucket* b)
    {
        b->value().~Value();
        b->hash = kDeleted;
        --m_Size;
    }
    static Bucket* allocate_buckets(size_t count, MemLabelId label)
    {
        if (count > size_t(-1) / 2 / sizeof(Bucket))
            ThrowContainerOutOfMemory();
        Bucket* buckets = static_cast<Bucket*>(
            MemoryManagerAllocateWithLabel(count * sizeof(Bucket), alignof(Bucket), label, kAllocateOptionNone, __FILE__, __LINE__));
        if (buckets == nullptr)
            ThrowContainerOutOfMemory();
        for (size_t i = 0; i < count; ++i)
            buckets[i].hash = kEmpty;
        return buckets;
    }
    // Moves every live entry into a fresh table of `count` buckets; deleted
    // marks disappear.
    void rebuild(size_t count)
    {
        Bucket* fresh = allocate_buckets(count, m_Label);
        for (size_t b = 0; b < m_BucketCount; ++b)
        {
            Bucket& from = m_Buckets[b];
            if (!from.used())
                continue;
            Bucket* to = first_empty(fresh, count, from.hash);
            new (to->storage) Value(std::move(from.value()));
            to->hash = from.hash;
            from.value().~Value();
        }
        if (m_Buckets != nullptr)
            MemoryManagerFree(m_Buckets, m_Label);
        m_Buckets = fresh;
        m_BucketCount = count;
        m_Free = UsableBuckets(count) - m_Size;
    }
    void copy_from(const table& other)
    {
        if (other.m_Size == 0)
            return;
        if (m_BucketCount < other.m_BucketCount)
        {
            deallocate();
            m_Buckets = nullptr;
            m_BucketCount = 0;
            m_Buckets = allocate_buckets(other.m_BucketCount, m_Label);
            m_BucketCount = other.m_BucketCount;
            m_Free = UsableBuckets(m_BucketCount);
        }
        for (const Value& v : other)
            emplace_key(KeyOf()(v), v);
    }
    void deallocate()
    {
        if (m_Buckets == nullptr)
            return;
        for (size_t i = 0; i < m_BucketCount; ++i)
            if (m_Buckets[i].used())
                m_Buckets[i].value().~Value();
        MemoryManagerFree(m_Buckets, m_Label);
    }

    Bucket* m_Buckets = nullptr;
    size_t m_BucketCount = 0; // a power of two, or 0 before the first insertion
    size_t m_Size = 0;
    size_t m_Free = 0; // never-used buckets that may still be taken
    MemLabelId m_Label;
    Hash m_Hash{};
    Equal m_Equal{};
};
}
}
