#include "Runtime/Threads/AtomicQueue.h"

#include <new>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Threads/AtomicPair.h"

void AtomicQueue::EnqueueAll(AtomicNode* first, AtomicNode* last)
{
    last->SetNext(nullptr);
    AtomicNode* previous = __atomic_exchange_n(&m_Tail, last, __ATOMIC_ACQ_REL);
    // Until this store the new chain is invisible to consumers.
    previous->SetNext(first);
}

AtomicNode* AtomicQueue::Dequeue()
{
    PointerAndTag current = atomic_pair::Snapshot(&m_Head);
    void* payload[3];
    for (;;)
    {
        AtomicNode* next = current.pointer->Next();
        if (next == nullptr)
            return nullptr;
        for (int i = 0; i < 3; ++i)
            payload[i] = next->Data(i);
        if (atomic_pair::CompareExchange(&m_Head, current, {next, current.tag + 1}))
            break;
    }
    AtomicNode* node = current.pointer;
    for (int i = 0; i < 3; ++i)
        node->SetData(i, payload[i]);
    return node;
}

bool AtomicQueue::IsEmpty() const
{
    return __atomic_load_n(&m_Head, __ATOMIC_ACQUIRE)->Next() == nullptr;
}

AtomicQueue* CreateAtomicQueue(MemLabelId label)
{
    void* memory = BRUME_MALLOC_ALIGNED(label, sizeof(AtomicQueue), alignof(AtomicQueue));
    void* dummyMemory = BRUME_MALLOC_ALIGNED(label, sizeof(AtomicNode), alignof(AtomicNode));
    if (memory == nullptr || dummyMemory == nullptr)
    {
        BRUME_FREE(label, memory);
        BRUME_FREE(label, dummyMemory);
        return nullptr;
    }
    AtomicQueue* queue = new (memory) AtomicQueue();
    AtomicNode* dummy = new (dummyMemory) AtomicNode();
    queue->m_Head = dummy;
    queue->m_Tail = dummy;
    queue->m_Label = label;
    return queue;
}

void DestroyAtomicQueue(AtomicQueue* queue, MemLabelId label)
{
    if (queue == nullptr)
        return;
    AtomicNode* tail = queue->m_Tail;
    tail->~AtomicNode();
    BRUME_FREE(queue->m_Label, tail);
    queue->~AtomicQueue();
    BRUME_FREE(label, queue);
}
