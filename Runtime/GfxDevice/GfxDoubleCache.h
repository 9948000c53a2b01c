#pragma once
// Concurrent cache from a small plain key to a pointer-sized value that is
// expensive to make and never changes once made. Lookups take no lock; only
// inserting a missing key does. A table that must grow is copied, the copy
// published atomically, and the old table freed two frame ends later, so a
// reader still walking it is never disturbed.
//
// Readers probe the live table while the writer fills a bucket in place, so
// bucket keys are copied and compared word by word with atomic operations and
// a value is published with release once made; a reader that sees a null
// value falls through to the locked path.
//
// Include only where a cache is defined: the hash table template is heavy.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <sparsehash/internal/densehashtable.h>
#include <xxhash.h>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Threads/Mutex.h"

// XXH32 over every byte of the key.
struct GfxGenericHash
{
    template<typename Key>
    uint32_t operator()(const Key& key) const
    {
        return XXH32(&key, sizeof(Key), 0x8f37154b);
    }
};

// Byte-wise comparison of the whole key.
template<typename Key>
struct MemCmpEqualTo
{
    bool operator()(const Key& a, const Key& b) const { return std::memcmp(&a, &b, sizeof(Key)) == 0; }
};

namespace GfxDoubleCacheConcurrencyPolicy
{
struct LocklessGet
{
};
} // namespace GfxDoubleCacheConcurrencyPolicy

// Empty key: every byte 0xFE; deleted key: every byte 0xFF.
struct GfxDoubleCacheDefaultEmptyDeletedGenerator
{
    template<typename Key>
    static Key Empty()
    {
        Key k;
        std::memset(static_cast<void*>(&k), 0xFE, sizeof(Key));
        return k;
    }
    template<typename Key>
    static Key Deleted()
    {
        Key k;
        std::memset(static_cast<void*>(&k), 0xFF, sizeof(Key));
        return k;
    }
};

// Retired tables are freed by RunGfxDelayedDeletions at frame ends: a table
// queued now survives the end of the current frame and is freed at the end of
// the next one.
void QueueGfxDelayedDeletion(void (*destroy)(void*), void* object);
void RunGfxDelayedDeletions();
int GetGfxDelayedDeletionCount();

namespace gfxcache_detail
{
// A key stored in a bucket: 32-bit words read and written atomically.
template<typename Key>
struct AtomicKey
{
    static constexpr size_t kWords = (sizeof(Key) + 3) / 4;
    uint32_t words[kWords];

    AtomicKey() = default;
    // A key of the caller's own (not in a shared bucket): plain copy, padding zeroed.
    explicit AtomicKey(const Key& key)
    {
        words[kWords - 1] = 0;
        std::memcpy(words, &key, sizeof(Key));
    }
    // Word-wise comparison; `shared` is the bucket other threads may write.
    bool EqualsShared(const AtomicKey& shared) const
    {
        for (size_t i = 0; i < kWords; ++i)
            if (words[i] != __atomic_load_n(&shared.words[i], __ATOMIC_RELAXED))
                return false;
        return true;
    }
    AtomicKey(const AtomicKey& o)
    {
        for (size_t i = 0; i < kWords; ++i)
            __atomic_store_n(&words[i], __atomic_load_n(&o.words[i], __ATOMIC_RELAXED), __ATOMIC_RELAXED);
    }
    AtomicKey& operator=(const AtomicKey& o)
    {
        for (size_t i = 0; i < kWords; ++i)
            __atomic_store_n(&words[i], __atomic_load_n(&o.words[i], __ATOMIC_RELAXED), __ATOMIC_RELAXED);
        return *this;
    }
    Key Load() const
    {
        uint32_t tmp[kWords];
        for (size_t i = 0; i < kWords; ++i)
            tmp[i] = __atomic_load_n(&words[i], __ATOMIC_RELAXED);
        Key k;
        std::memcpy(static_cast<void*>(&k), tmp, sizeof(Key));
        return k;
    }
};

template<typename Value>
struct AtomicValue
{
    Value value;
    AtomicValue() : value(Value()) {}
    explicit AtomicValue(Value v) { __atomic_store_n(&value, v, __ATOMIC_RELEASE); }
    AtomicValue(const AtomicValue& o) { __atomic_store_n(&value, o.Load(), __ATOMIC_RELEASE); }
    AtomicValue& operator=(const AtomicValue& o)
    {
        __atomic_store_n(&value, o.Load(), __ATOMIC_RELEASE);
        return *this;
    }
    Value Load() const { return __atomic_load_n(&value, __ATOMIC_ACQUIRE); }
    void Store(Value v) { __atomic_store_n(&value, v, __ATOMIC_RELEASE); }
};

// Table memory under the graphics-device label, 16-byte aligned.
template<typename T>
struct TableAllocator
{
    typedef T value_type;
    typedef T* pointer;
    typedef const T* const_pointer;
    typedef T& reference;
    typedef const T& const_reference;
    typedef size_t size_type;
    typedef ptrdiff_t difference_type;
    template<typename U>
    struct rebind
    {
        typedef TableAllocator<U> other;
    };
    TableAllocator() = default;
    template<typename U>
    TableAllocator(const TableAllocator<U>&)
    {
    }
    T* allocate(size_t n) { return static_cast<T*>(BRUME_MALLOC_ALIGNED(kMemGfxDevice, n * sizeof(T), 16)); }
    void deallocate(T* p, size_t) { BRUME_FREE(kMemGfxDevice, p); }
    size_t max_size() const { return size_t(-1) / sizeof(T); }
    bool operator==(const TableAllocator&) const { return true; }
    bool operator!=(const TableAllocator&) const { return false; }
};

template<typename Key, typename Value>
struct Entry
{
    AtomicKey<Key> key;
    AtomicValue<Value> value;
};

template<typename Key, typename Value>
struct ExtractKey
{
    typedef const AtomicKey<Key>& result_type;
    const AtomicKey<Key>& operator()(const Entry<Key, Value>& e) const { return e.key; }
};
template<typename Key, typename Value>
struct SetKey
{
    void operator()(Entry<Key, Value>* e, const AtomicKey<Key>& k) const { e->key = k; }
};
// Hashes are taken of the caller's key or, under the lock, of buckets no
// other thread writes, so they read the words directly.
template<typename Key, typename Hash>
struct HashAdapter
{
    size_t operator()(const AtomicKey<Key>& k) const
    {
        Key key;
        std::memcpy(static_cast<void*>(&key), k.words, sizeof(Key));
        return Hash()(key);
    }
};
template<typename Key, typename Equal>
struct EqualAdapter
{
    bool operator()(const AtomicKey<Key>& a, const AtomicKey<Key>& b) const { return Equal()(a.Load(), b.Load()); }
};
// Byte-wise equality compares the words in place, with atomic loads.
template<typename Key>
struct EqualAdapter<Key, MemCmpEqualTo<Key>>
{
    bool operator()(const AtomicKey<Key>& a, const AtomicKey<Key>& b) const
    {
        for (size_t i = 0; i < AtomicKey<Key>::kWords; ++i)
            if (__atomic_load_n(&a.words[i], __ATOMIC_RELAXED) != __atomic_load_n(&b.words[i], __ATOMIC_RELAXED))
                return false;
        return true;
    }
};
} // namespace gfxcache_detail

template<typename Key, typename Value, typename Hash = GfxGenericHash, typename Equal = MemCmpEqualTo<Key>,
         typename Policy = GfxDoubleCacheConcurrencyPolicy::LocklessGet,
         typename Generator = GfxDoubleCacheDefaultEmptyDeletedGenerator>
class GfxDoubleCache
{
    typedef gfxcache_detail::AtomicKey<Key> StoredKey;
    typedef gfxcache_detail::Entry<Key, Value> Entry;
    typedef google::dense_hashtable<Entry, StoredKey, gfxcache_detail::HashAdapter<Key, Hash>,
                                    gfxcache_detail::ExtractKey<Key, Value>, gfxcache_detail::SetKey<Key, Value>,
                                    gfxcache_detail::EqualAdapter<Key, Equal>, gfxcache_detail::TableAllocator<Entry>>
        Table;

public:
    static constexpr size_t kMinBuckets = 32;

    GfxDoubleCache() { Init(); }
    ~GfxDoubleCache() { Destroy(); }
    GfxDoubleCache(const GfxDoubleCache&) = delete;
    GfxDoubleCache& operator=(const GfxDoubleCache&) = delete;

    void Init()
    {
        Table* table = new Table(0);
        table->set_resizing_parameters(0.2f, 0.5f);
        Entry empty;
        empty.key = StoredKey(Generator::template Empty<Key>());
        table->set_empty_key(empty);
        table->set_deleted_key(StoredKey(Generator::template Deleted<Key>()));
        __atomic_store_n(&m_Table, table, __ATOMIC_RELEASE);
    }

    // The value of the key, made by creator(key) once, under the lock, when new.
    template<typename Creator>
    Value FindOrCreate(const Key& key, Creator&& creator)
    {
        const StoredKey stored(key);
        Value found = Lookup(__atomic_load_n(&m_Table, __ATOMIC_ACQUIRE), stored);
        if (found != Value())
            return found;

        Mutex::AutoLock lock(m_Mutex);
        Table* table = __atomic_load_n(&m_Table, __ATOMIC_ACQUIRE);
        typename Table::iterator it = table->find(stored);
        if (it != table->end())
            return it->value.Load();
        if (table->size() + 1 <= size_t(table->bucket_count() / 2))
        {
            // In place: readers that reach the bucket see a null value until it is made.
            Entry entry;
            entry.key = stored;
            it = table->insert(entry).first;
            const Value made = creator(key);
            it->value.Store(made);
            return made;
        }
        size_t buckets = kMinBuckets;
        while (buckets / 2 <= table->size() + 1)
            buckets *= 2;
        Table* copy = new Table(*table, buckets);
        __atomic_store_n(&m_Table, copy, __ATOMIC_RELEASE);
        QueueGfxDelayedDeletion([](void* old) { delete static_cast<Table*>(old); }, table);
        Entry entry;
        entry.key = stored;
        entry.value = gfxcache_detail::AtomicValue<Value>(creator(key));
        return copy->insert(entry).first->value.Load();
    }

    // Only when no other thread can look up (device reset or teardown).
    void Clear()
    {
        Mutex::AutoLock lock(m_Mutex);
        __atomic_load_n(&m_Table, __ATOMIC_ACQUIRE)->clear();
    }

    void Destroy()
    {
        Mutex::AutoLock lock(m_Mutex);
        delete __atomic_exchange_n(&m_Table, nullptr, __ATOMIC_ACQ_REL);
    }

    size_t GetBucketCount() const { return __atomic_load_n(&m_Table, __ATOMIC_ACQUIRE)->bucket_count(); }
    size_t GetSize() const { return __atomic_load_n(&m_Table, __ATOMIC_ACQUIRE)->size(); }
    // The live table, for tests that keep a reader on a retired one.
    const void* GetTableForTests() const { return __atomic_load_n(&m_Table, __ATOMIC_ACQUIRE); }
    static Value LookupInTableForTests(const void* table, const Key& key)
    {
        return Lookup(static_cast<const Table*>(table), StoredKey(key));
    }

private:
    // Probes without reading the element counts the writer changes.
    static Value Lookup(const Table* table, const StoredKey& key)
    {
        const size_t bucket = table->bucket(key);
        const Entry& entry = *table->begin(bucket);
        if (!gfxcache_detail::EqualAdapter<Key, Equal>()(entry.key, key))
            return Value();
        return entry.value.Load();
    }

    Table* m_Table = nullptr;
    Mutex m_Mutex;
};
