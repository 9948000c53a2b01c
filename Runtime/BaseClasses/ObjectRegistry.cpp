#include "Runtime/BaseClasses/ObjectRegistry.h"

#include <new>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/ObjectEventList.h"
#include "Runtime/BaseClasses/TypeRegistry.h"
#include "Runtime/Containers/ContainersFwd.h"
#include "Runtime/Utilities/RuntimeInitCallbacks.h"

namespace
{
ObjectRegistry* g_ObjectRegistry = nullptr;

void CreateRegistries(void*)
{
    TypeRegistry::CreateGlobal();
    if (g_ObjectRegistry == nullptr)
        g_ObjectRegistry = BRUME_NEW(ObjectRegistry, kMemBaseObject)();
}

void DestroyRegistries(void*)
{
    BRUME_DELETE(g_ObjectRegistry, kMemBaseObject);
    g_ObjectRegistry = nullptr;
    TypeRegistry::DestroyGlobal();
}

// Before the other start-up callbacks, so that they may create objects.
RuntimeInitCallbacks::StaticRegistration g_RegistryCallbacks(CreateRegistries, DestroyRegistries, -10);
}

ObjectRegistry::ObjectRegistry() : m_IdMap(kMemBaseObject)
{
    m_IdMap.reserve(kInitialIdMapBuckets * 2 / 3);
    void* sets = BRUME_MALLOC_ALIGNED(kMemHashMap, sizeof(core::hash_set<Object*>) * kMaxRuntimeTypes,
                                      alignof(core::hash_set<Object*>));
    if (sets == nullptr)
        core::ThrowContainerOutOfMemory();
    m_TypeSets = static_cast<core::hash_set<Object*>*>(sets);
    for (uint32_t i = 0; i < kMaxRuntimeTypes; ++i)
        new (&m_TypeSets[i]) core::hash_set<Object*>(kMemHashMap);
}

ObjectRegistry::~ObjectRegistry()
{
    ReadWriteSpinLock::AutoWriteLock write(m_IdMapAccess);
    m_IdMap.clear_dealloc();
    for (uint32_t i = 0; i < kMaxRuntimeTypes; ++i)
        m_TypeSets[i].~hash_set();
    BRUME_FREE(kMemHashMap, m_TypeSets);
}

ObjectRegistry* ObjectRegistry::Get()
{
    return g_ObjectRegistry;
}

void ObjectRegistry::Insert(Object* obj)
{
    {
        ReadWriteSpinLock::AutoWriteLock write(m_IdMapAccess);
        m_IdMap.insert(obj->GetInstanceID(), obj);
    }
    uint32_t index = obj->GetRuntimeTypeIndex();
    if (index < kMaxRuntimeTypes)
        m_TypeSets[index].insert(obj);
}

void ObjectRegistry::Remove(Object* obj)
{
    if (obj->m_EventList != nullptr)
    {
        ObjectEventList::Invoke(obj, kObjectEventDestroyed);
        ObjectEventList::Clear(obj);
    }
    // A second object produced under an id that was taken never got the map
    // entry; removing it must not take the first one's.
    // By key: erasing through the iterator finds the next entry, a walk over
    // empty buckets of the (large, mostly empty) map on every destruction.
    {
        ReadWriteSpinLock::AutoWriteLock write(m_IdMapAccess);
        auto entry = m_IdMap.find(obj->GetInstanceID());
        if (entry != m_IdMap.end() && entry->second == obj)
            m_IdMap.erase(obj->GetInstanceID());
    }
    uint32_t index = obj->GetRuntimeTypeIndex();
    if (index < kMaxRuntimeTypes)
        m_TypeSets[index].erase(obj);
    obj->PrepareForDestroy();
    obj->SetInstanceID(0);
    if (GameManagerTable::GetByIndex(kScriptingManagerSlot) != nullptr && obj->GetScriptingHandle().HasHandle())
        obj->SetManagedWrapper(nullptr);
}

int32_t ObjectRegistry::NextRuntimeInstanceID()
{
    return static_cast<int32_t>(m_NextInstanceID.fetch_add(-2, std::memory_order_seq_cst) - 2);
}
