#include "serialize/AfterLoadQueue.h"

#include <algorithm>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/TypeRegistry.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/TypeExecutionOrderTable.h"

namespace
{
// Classes the bucket rules name; those no code registered stay null and
// their rules never match.
struct BucketClasses
{
    const TypeRecord* transform;
    const TypeRecord* monoBehaviour;
    const TypeRecord* terrainData;
    const TypeRecord* animator;
    const TypeRecord* rigidbody;
    const TypeRecord* rigidbody2D;
    const TypeRecord* compositeCollider2D;
    const TypeRecord* collider2D;
    const TypeRecord* canvas;
    const TypeRecord* sortingGroup;
    const TypeRecord* grid;
    const TypeRecord* tilemap;
    const TypeRecord* material;
    const TypeRecord* shader;
    const TypeRecord* texture;
};

BucketClasses LookUpBucketClasses()
{
    TypeRegistry* r = TypeRegistry::Get();
    return {r->FindByName("Transform"), r->FindByName("MonoBehaviour"), r->FindByName("TerrainData"),
            r->FindByName("Animator"), r->FindByName("Rigidbody"), r->FindByName("Rigidbody2D"),
            r->FindByName("CompositeCollider2D"), r->FindByName("Collider2D"), r->FindByName("Canvas"),
            r->FindByName("SortingGroup"), r->FindByName("Grid"), r->FindByName("Tilemap"), r->FindByName("Material"),
            r->FindByName("Shader"), r->FindByName("Texture")};
}

bool Derived(const TypeRecord* type, const TypeRecord* base)
{
    return base != nullptr && type->IsDerivedFrom(base);
}

// Clears the thread's scripting value for the life of the scope.
class ScriptingValueCleared
{
public:
    ScriptingValueCleared() : m_Saved(ScriptingThreadValue())
    {
        if (m_Saved != nullptr)
            ScriptingThreadValue() = nullptr;
    }
    ~ScriptingValueCleared()
    {
        if (m_Saved != nullptr)
            ScriptingThreadValue() = m_Saved;
    }

private:
    void* m_Saved;
};

int32_t ExecutionOrderOf(const AfterLoadQueueItem& item, const TypeRecord* monoBehaviour)
{
    if (monoBehaviour != nullptr && item.type == monoBehaviour)
    {
        // The object is not necessarily registered yet: ask it, not the registry.
        MonoScriptCache* cache = item.object != nullptr && item.object->Is<MonoBehaviour>()
                                     ? static_cast<MonoBehaviour*>(item.object)->GetScriptCache()
                                     : nullptr;
        return cache != nullptr ? cache->GetExecutionOrder() : 0;
    }
    return TypeExecutionOrderTable::GetDefaultExecutionOrder(item.type->runtimeTypeIndex);
}
}

int GetAfterLoadBucket(const TypeRecord* type)
{
    int32_t overridden = TypeExecutionOrderTable::GetAwakeQueue(type->runtimeTypeIndex);
    if (overridden != TypeExecutionOrderTable::kDefaultAwakeQueue)
        return overridden;
    // The registry is looked up once per thread and registry.
    thread_local const TypeRegistry* cachedFor = nullptr;
    thread_local BucketClasses c;
    if (cachedFor != TypeRegistry::Get())
    {
        c = LookUpBucketClasses();
        cachedFor = TypeRegistry::Get();
    }
    if (Derived(type, c.transform))
        return 2;
    if (type == c.monoBehaviour)
        return 17;
    if (type == &GameObject::s_TypeRecord)
        return 1;
    if (type == c.terrainData)
        return 6;
    if (type == c.animator)
        return 15;
    if (type == c.rigidbody || type == c.rigidbody2D)
        return 11;
    if (type == c.compositeCollider2D)
        return 12;
    if (Derived(type, c.collider2D))
        return 13;
    if (type == c.canvas)
        return 8;
    if (type == c.sortingGroup)
        return 16;
    if (type == c.grid)
        return 9;
    if (type == c.tilemap)
        return 10;
    if (Derived(type, &Brume::Component::s_TypeRecord))
        return 14;
    if (Derived(type, &GameManager::s_TypeRecord))
        return 0;
    if (type == c.material)
        return 5;
    if (type == c.shader)
        return 4;
    if (Derived(type, c.texture))
        return 3;
    return 7;
}

AfterLoadQueue::AfterLoadQueue(MemLabelId label)
{
    for (dynamic_array<AfterLoadQueueItem>& bucket : m_Buckets)
        bucket.set_memory_label(label);
}

void AfterLoadQueue::Reserve(size_t n)
{
    for (int i = 1; i < kBucketCount; ++i)
        m_Buckets[i].reserve(n);
}

void AfterLoadQueue::Add(Object* obj)
{
    const TypeRecord* type = obj->GetTypeRecord();
    AddToBucket(GetAfterLoadBucket(type), AfterLoadQueueItem{obj, obj->GetInstanceID(), type});
}

void AfterLoadQueue::AddToBucket(int bucket, const AfterLoadQueueItem& item)
{
    m_Buckets[bucket].push_back(item);
}

void AfterLoadQueue::RegisterObjects()
{
    ObjectRegistry* registry = ObjectRegistry::Get();
    Mutex::AutoLock lock(registry->GetLock());
    for (dynamic_array<AfterLoadQueueItem>& bucket : m_Buckets)
        for (AfterLoadQueueItem& item : bucket)
            Object::RegisterExistingInstanceUnlocked(item.object);
}

void AfterLoadQueue::CallAfterLoadAll()
{
    for (int i = 0; i < kBucketCount; ++i)
        CallAfterLoadBucket(i, kAfterLoadFromFile);
}

void AfterLoadQueue::CallAfterLoadBucket(int bucket, AfterLoadMode mode)
{
    dynamic_array<AfterLoadQueueItem>& items = m_Buckets[bucket];
    std::sort(items.begin(), items.end(),
              [](const AfterLoadQueueItem& a, const AfterLoadQueueItem& b) { return a.instanceID < b.instanceID; });

    uint32_t previousFlags = 0;
    if (bucket == 1)
        previousFlags = ExchangeDisallowedCallFlags(kDisallowSendMessage);
    {
        ScriptingValueCleared cleared;
        if (mode == kAfterLoadFromFile)
        {
            for (const AfterLoadQueueItem& item : items)
            {
                Object* obj = PPtr<Object>::Resolve(item.instanceID);
                if (obj != nullptr && obj->Is<GameObject>())
                    static_cast<GameObject*>(obj)->InvalidateActiveCache();
            }
        }
        for (size_t i = 0; i < items.size(); ++i)
        {
            if (Object* obj = PPtr<Object>::Resolve(items[i].instanceID))
                obj->AfterLoad(mode);
        }
    }
    if (bucket == 1)
        ExchangeDisallowedCallFlags(previousFlags);
}

void AfterLoadQueue::CallAfterLoadInExecutionOrder(AfterLoadMode mode)
{
    const TypeRecord* monoBehaviour = TypeRegistry::Get()->FindByName("MonoBehaviour");
    dynamic_array<AfterLoadQueueItem>& scripts = m_Buckets[kBucketCount - 1];
    // Instance ids differ, so the order is total and needs no stable sort.
    std::sort(scripts.begin(), scripts.end(), [monoBehaviour](const AfterLoadQueueItem& a, const AfterLoadQueueItem& b) {
        int32_t orderA = ExecutionOrderOf(a, monoBehaviour), orderB = ExecutionOrderOf(b, monoBehaviour);
        if (orderA != orderB)
            return orderA < orderB;
        return a.instanceID > b.instanceID;
    });

    ScriptingValueCleared cleared;
    for (int b = 0; b < kBucketCount; ++b)
    {
        dynamic_array<AfterLoadQueueItem>& items = m_Buckets[b];
        for (size_t i = 0; i < items.size(); ++i)
        {
            if (Object* obj = PPtr<Object>::Resolve(items[i].instanceID))
                obj->AfterLoad(mode);
        }
    }
}

void AfterLoadQueue::Clear()
{
    for (dynamic_array<AfterLoadQueueItem>& bucket : m_Buckets)
        bucket.clear_dealloc();
}

void CallAfterLoad(Object* obj, AfterLoadMode mode)
{
    ScriptingValueCleared cleared;
    obj->AfterLoad(mode);
}
