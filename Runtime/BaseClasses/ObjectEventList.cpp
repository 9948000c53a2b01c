#include "Runtime/BaseClasses/ObjectEventList.h"

#include <atomic>
#include <new>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Utilities/FixedBlockAllocator.h"
#include "Runtime/Utilities/RuntimeInitCallbacks.h"

namespace
{
static_assert(sizeof(ObjectEventNode) == 32, "event nodes are 32-byte pool elements");

FixedBlockAllocator* g_EventPool = nullptr;
std::atomic_flag g_PoolSpin = ATOMIC_FLAG_INIT;
std::atomic<int32_t> g_LiveNodes{0};

FixedBlockAllocator& Pool()
{
    if (g_EventPool == nullptr)
    {
        while (g_PoolSpin.test_and_set(std::memory_order_acquire))
        {
        }
        if (g_EventPool == nullptr)
        {
            FixedBlockAllocator* pool = BRUME_NEW(FixedBlockAllocator, kMemManager)();
            pool->Init(kMemManager, 0, "EventManager", sizeof(ObjectEventNode), 0x8000, 16);
            g_EventPool = pool;
        }
        g_PoolSpin.clear(std::memory_order_release);
    }
    return *g_EventPool;
}

void DestroyEventPool(void*)
{
    BRUME_DELETE(g_EventPool, kMemManager);
    g_EventPool = nullptr;
}
RuntimeInitCallbacks::StaticRegistration g_PoolCleanup(nullptr, DestroyEventPool, 0);

ObjectEventNode* NewNode(ObjectEventCallback callback, void* userData, ObjectEventNode* next)
{
    void* memory = Pool().Allocate();
    if (memory == nullptr)
        return nullptr;
    g_LiveNodes.fetch_add(1, std::memory_order_relaxed);
    ObjectEventNode* node = static_cast<ObjectEventNode*>(memory);
    node->userData = userData;
    node->next = next;
    node->callback = callback;
    new (&node->refCount) std::atomic<int32_t>(1);
    return node;
}

void ReleaseNode(ObjectEventNode* node)
{
    if (node->refCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
    {
        g_LiveNodes.fetch_sub(1, std::memory_order_relaxed);
        Pool().Free(node);
    }
}
}

void ObjectEventList::Add(Object* obj, ObjectEventCallback callback, void* userData)
{
    ObjectEventNode*& head = obj->GetEventListHead();
    if (ObjectEventNode* node = NewNode(callback, userData, head))
        head = node;
}

void ObjectEventList::Remove(Object* obj, ObjectEventCallback callback, void* userData)
{
    for (ObjectEventNode** link = &obj->GetEventListHead(); *link != nullptr; link = &(*link)->next)
    {
        ObjectEventNode* node = *link;
        if (node->callback == callback && node->userData == userData)
        {
            // The node keeps its own next link: a walk standing on it goes on.
            *link = node->next;
            ReleaseNode(node);
            return;
        }
    }
}

bool ObjectEventList::Has(Object* obj, ObjectEventCallback callback, void* userData)
{
    for (ObjectEventNode* node = obj->GetEventListHead(); node != nullptr; node = node->next)
        if (node->callback == callback && node->userData == userData)
            return true;
    return false;
}

void ObjectEventList::Invoke(Object* obj, int eventCode)
{
    // Every node gets one extra reference for the walk. The walk goes over a
    // snapshot rather than the live links: a callback that removes a later
    // node unlinks it, and a walk along the links would never come back to
    // drop that extra reference. A removed node is down to that reference
    // (count 1) and is skipped, then freed here.
    dynamic_array<ObjectEventNode*> nodes(kMemTempAlloc);
    for (ObjectEventNode* node = obj->GetEventListHead(); node != nullptr; node = node->next)
    {
        node->refCount.fetch_add(1, std::memory_order_relaxed);
        nodes.push_back(node);
    }
    for (ObjectEventNode* node : nodes)
    {
        if (node->refCount.load(std::memory_order_acquire) > 1)
            node->callback(node->userData, obj, eventCode);
        ReleaseNode(node);
    }
}

void ObjectEventList::Clear(Object* obj)
{
    ObjectEventNode*& head = obj->GetEventListHead();
    ObjectEventNode* node = head;
    head = nullptr;
    while (node != nullptr)
    {
        ObjectEventNode* next = node->next;
        ReleaseNode(node);
        node = next;
    }
}

int32_t ObjectEventList::GetLiveNodeCount()
{
    return g_LiveNodes.load(std::memory_order_relaxed);
}
