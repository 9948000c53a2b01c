#pragma once

#include <atomic>

// The element of the lock-free containers: a `next` word and three payload
// words (32 bytes). Another thread may read these words while a failed
// compare-and-swap is being retried, so they are atomics; the owner of a node
// reads and writes them through the accessors.
struct alignas(16) AtomicNode
{
    AtomicNode* Next() const { return m_Next.load(std::memory_order_acquire); }
    void SetNext(AtomicNode* next) { m_Next.store(next, std::memory_order_release); }
    // Swaps the next word of a node private to the caller.
    AtomicNode* ExchangeNext(AtomicNode* next)
    {
        AtomicNode* previous = m_Next.load(std::memory_order_relaxed);
        m_Next.store(next, std::memory_order_relaxed);
        return previous;
    }

    void* Data(int index) const { return m_Data[index].load(std::memory_order_relaxed); }
    void SetData(int index, void* value) { m_Data[index].store(value, std::memory_order_relaxed); }

    std::atomic<AtomicNode*> m_Next{nullptr};
    std::atomic<void*> m_Data[3] = {};
};
static_assert(sizeof(AtomicNode) == 32, "queue nodes are 32 bytes");
