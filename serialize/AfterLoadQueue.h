#pragma once
// Objects read or created together are announced (AfterLoad) in a fixed order
// of classes: 18 buckets, managers first and script components last.
#include <cstdint>

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Containers/dynamic_array.h"

struct AfterLoadQueueItem
{
    Object* object;
    int32_t instanceID;
    const TypeRecord* type;
};

class AfterLoadQueue
{
public:
    static constexpr int kBucketCount = 18;

    explicit AfterLoadQueue(MemLabelId label);
    ~AfterLoadQueue() = default;
    AfterLoadQueue(const AfterLoadQueue&) = delete;
    AfterLoadQueue& operator=(const AfterLoadQueue&) = delete;

    // Room for n items in buckets 1 to 17.
    void Reserve(size_t n);
    void Add(Object* obj);
    void AddToBucket(int bucket, const AfterLoadQueueItem& item);
    // Registers every queued object (type index refreshed) under one hold of
    // the registry lock.
    void RegisterObjects();
    // Buckets 0-17 with mode 3.
    void CallAfterLoadAll();
    // Sorted by id; an object destroyed meanwhile is skipped.
    void CallAfterLoadBucket(int bucket, AfterLoadMode mode);
    // Buckets in order; the script bucket sorted by execution order.
    void CallAfterLoadInExecutionOrder(AfterLoadMode mode);
    void Clear();

    const dynamic_array<AfterLoadQueueItem>& GetBucket(int bucket) const { return m_Buckets[bucket]; }

private:
    dynamic_array<AfterLoadQueueItem> m_Buckets[kBucketCount];
};

// The bucket a class's objects go to.
int GetAfterLoadBucket(const TypeRecord* type);
// One object's AfterLoad with the thread's scripting value cleared.
void CallAfterLoad(Object* obj, AfterLoadMode mode);
