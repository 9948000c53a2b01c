#pragma once
// The process-wide object registry: instance id -> object, one set of live
// objects per runtime type index, and the run-time id counter. It owns no
// object; objects are destroyed through Object's destruction calls.
#include <atomic>
#include <cstdint>

#include "Runtime/BaseClasses/TypeRecord.h"
#include "Runtime/Containers/hash_map.h"
#include "Runtime/Containers/hash_set.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/ReadWriteSpinLock.h"

class Object;

class ObjectRegistry
{
public:
    // Created big enough that loading large scenes does not rebuild it.
    static constexpr size_t kInitialIdMapBuckets = 262144;

    ObjectRegistry();
    ~ObjectRegistry();
    ObjectRegistry(const ObjectRegistry&) = delete;
    ObjectRegistry& operator=(const ObjectRegistry&) = delete;

    // Null before runtime start and after cleanup.
    static ObjectRegistry* Get();

    // Recursive: a destructor may destroy further objects.
    Mutex& GetLock() { return m_Lock; }

    // Lock held by the caller. An id already in the map keeps its entry.
    void Insert(Object* obj);
    // Lock held by the caller: destruction event, id map, type set,
    // PrepareForDestroy, id 0, wrapper detached.
    void Remove(Object* obj);
    // Safe from any thread, also while another thread inserts or removes:
    // the loading thread registers objects beside main-thread lookups, and an
    // insert may rebuild the map. Callers that need the answer to stay true
    // hold the registry lock.
    Object* Find(int32_t instanceID) const
    {
        ReadWriteSpinLock::AutoReadLock read(m_IdMapAccess);
        auto it = m_IdMap.find(instanceID);
        return it != m_IdMap.end() ? it->second : nullptr;
    }

    // -12, -14, ...: never odd, never positive.
    int32_t NextRuntimeInstanceID();

    const core::hash_set<Object*>& GetTypeSet(uint32_t runtimeTypeIndex) const { return m_TypeSets[runtimeTypeIndex]; }
    size_t GetObjectCount() const
    {
        ReadWriteSpinLock::AutoReadLock read(m_IdMapAccess);
        return m_IdMap.size();
    }
    size_t GetIdMapBucketCount() const
    {
        ReadWriteSpinLock::AutoReadLock read(m_IdMapAccess);
        return m_IdMap.bucket_count();
    }

private:
    Mutex m_Lock;
    // Writers hold m_Lock as well, so this only keeps lookups out while
    // the map changes.
    mutable ReadWriteSpinLock m_IdMapAccess;
    IntKeyHashMap<Object*> m_IdMap;
    core::hash_set<Object*>* m_TypeSets; // kMaxRuntimeTypes sets
    std::atomic<int64_t> m_NextInstanceID{-10};
};
