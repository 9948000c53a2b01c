#pragma once

#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Threads/AtomicNode.h"

// Lock-free FIFO with a dummy node. Dequeue hands back the former dummy
// carrying the first element's payload; the element's own node becomes the
// new dummy. Between a producer's swap of the tail and its link store,
// consumers see the queue end at the previous node.
class alignas(64) AtomicQueue
{
public:
    void Enqueue(AtomicNode* node) { EnqueueAll(node, node); }
    // Appends a chain the caller linked from first to last.
    void EnqueueAll(AtomicNode* first, AtomicNode* last);
    // The returned node is the caller's (reuse it or free it under the
    // queue's label); null when empty.
    AtomicNode* Dequeue();
    bool IsEmpty() const;

    MemLabelId GetLabel() const { return m_Label; }

private:
    friend AtomicQueue* CreateAtomicQueue(MemLabelId label);
    friend void DestroyAtomicQueue(AtomicQueue* queue, MemLabelId label);
    AtomicQueue() = default;

    alignas(16) AtomicNode* m_Head = nullptr;
    uint64_t m_HeadTag = 0;
    AtomicNode* m_Tail = nullptr;
    MemLabelId m_Label = kMemThread;
};
static_assert(sizeof(AtomicQueue) == 64, "the head has a cache line of its own");

// The queue block and its first dummy node are allocated under the label.
AtomicQueue* CreateAtomicQueue(MemLabelId label = kMemThread);
// Frees the node the tail points to (the dummy of an empty queue) with the
// queue's label, then the queue block with the given label.
void DestroyAtomicQueue(AtomicQueue* queue, MemLabelId label = kMemThread);
