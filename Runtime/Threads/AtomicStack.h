#pragma once

#include <cstdint>

#include "Runtime/Threads/AtomicNode.h"

// Lock-free LIFO of intrusive nodes. The head is paired with a modification
// count and both change in one 128-bit compare-and-swap, so a node popped and
// pushed back between another thread's read and its swap cannot be mistaken
// for the unchanged head. Node memory must stay readable while the stack is
// in use (nodes go back to pools, not to the system).
class alignas(64) AtomicStack
{
public:
    void Push(AtomicNode* node) { PushAll(node, node); }
    // Pushes a chain the caller linked from first to last.
    void PushAll(AtomicNode* first, AtomicNode* last);
    AtomicNode* Pop();
    // Takes the whole chain and leaves the stack empty.
    AtomicNode* PopAll();
    // A plain read: the answer may be stale.
    bool IsEmpty() const;

private:
    friend AtomicStack* CreateAtomicStack();
    AtomicStack() = default;

    alignas(16) AtomicNode* m_Head = nullptr;
    uint64_t m_Tag = 0;
};
static_assert(sizeof(AtomicStack) == 64, "the head has a cache line of its own");

// Allocated under the thread label; nodes are the owner's and are popped and
// freed before the stack is destroyed.
AtomicStack* CreateAtomicStack();
void DestroyAtomicStack(AtomicStack* stack);
