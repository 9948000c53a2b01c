#include "Runtime/Threads/AtomicStack.h"

#include <new>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Threads/AtomicPair.h"

void AtomicStack::PushAll(AtomicNode* first, AtomicNode* last)
{
    PointerAndTag current = atomic_pair::Snapshot(&m_Head);
    do
    {
        last->SetNext(current.pointer);
    } while (!atomic_pair::CompareExchange(&m_Head, current, {first, current.tag + 1}));
}

AtomicNode* AtomicStack::Pop()
{
    PointerAndTag current = atomic_pair::Snapshot(&m_Head);
    for (;;)
    {
        if (current.pointer == nullptr)
            return nullptr;
        // The node may have been popped by another thread meanwhile; its
        // memory stays readable and the swap below then fails.
        AtomicNode* next = current.pointer->Next();
        if (atomic_pair::CompareExchange(&m_Head, current, {next, current.tag + 1}))
            return current.pointer;
    }
}

AtomicNode* AtomicStack::PopAll()
{
    PointerAndTag current = atomic_pair::Snapshot(&m_Head);
    for (;;)
    {
        if (current.pointer == nullptr)
            return nullptr;
        if (atomic_pair::CompareExchange(&m_Head, current, {nullptr, current.tag + 1}))
            return current.pointer;
    }
}

bool AtomicStack::IsEmpty() const
{
    return __atomic_load_n(&m_Head, __ATOMIC_RELAXED) == nullptr;
}

AtomicStack* CreateAtomicStack()
{
    void* memory = BRUME_MALLOC_ALIGNED(kMemThread, sizeof(AtomicStack), alignof(AtomicStack));
    return memory != nullptr ? new (memory) AtomicStack() : nullptr;
}

void DestroyAtomicStack(AtomicStack* stack)
{
    if (stack == nullptr)
        return;
    stack->~AtomicStack();
    BRUME_FREE(kMemThread, stack);
}
