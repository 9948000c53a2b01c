#pragma once
// An unbounded queue with one producer (the loading thread) and one consumer
// (the main thread), lock-free: a chain of ring blocks, each twice the size
// of the one before. The producer links a new block when its block is full
// and never writes to the old one again; the consumer frees a block it has
// read empty once a next block exists.
#include <atomic>
#include <cstddef>
#include <new>
#include <type_traits>

#include "Runtime/Allocator/MemoryMacros.h"

template<class T>
class AwakeQueue
{
    static_assert(std::is_trivially_copyable<T>::value, "entries are copied into raw block memory");

public:
    static constexpr size_t kFirstBlockSize = 1024;

    explicit AwakeQueue(MemLabelId label) : m_Label(label)
    {
        m_Head = m_Tail = NewBlock(kFirstBlockSize);
    }
    ~AwakeQueue()
    {
        for (Block* block = m_Head; block != nullptr;)
        {
            Block* next = block->next.load(std::memory_order_relaxed);
            BRUME_FREE(m_Label, block);
            block = next;
        }
    }
    AwakeQueue(const AwakeQueue&) = delete;
    AwakeQueue& operator=(const AwakeQueue&) = delete;

    // Producer.
    void Push(const T& value)
    {
        Block* block = m_Tail;
        const size_t write = block->write.load(std::memory_order_relaxed);
        if (write - block->read.load(std::memory_order_seq_cst) == block->capacity)
        {
            Block* grown = NewBlock(block->capacity * 2);
            grown->Entries()[0] = value;
            grown->write.store(1, std::memory_order_seq_cst);
            block->next.store(grown, std::memory_order_seq_cst);
            m_Tail = grown;
            return;
        }
        block->Entries()[write % block->capacity] = value;
        block->write.store(write + 1, std::memory_order_seq_cst);
    }

    // Consumer: the oldest entry, or null when the queue is empty. Valid
    // until the next Pop.
    T* Front()
    {
        for (;;)
        {
            Block* block = m_Head;
            const size_t read = block->read.load(std::memory_order_relaxed);
            if (read != block->write.load(std::memory_order_seq_cst))
                return &block->Entries()[read % block->capacity];
            Block* next = block->next.load(std::memory_order_seq_cst);
            if (next == nullptr)
                return nullptr;
            // The producer wrote its last entry here before it linked the
            // next block, so a second look is final.
            if (read != block->write.load(std::memory_order_seq_cst))
                continue;
            m_Head = next;
            BRUME_FREE(m_Label, block);
        }
    }
    void Pop()
    {
        Block* block = m_Head;
        block->read.store(block->read.load(std::memory_order_relaxed) + 1, std::memory_order_seq_cst);
    }
    bool Empty() { return Front() == nullptr; }

private:
    struct Block
    {
        std::atomic<size_t> write{0};
        std::atomic<size_t> read{0};
        std::atomic<Block*> next{nullptr};
        size_t capacity = 0;
        T* Entries() { return reinterpret_cast<T*>(this + 1); }
    };
    static_assert(alignof(T) <= alignof(Block), "entries follow the block header");

    Block* NewBlock(size_t capacity)
    {
        void* memory = BRUME_MALLOC_ALIGNED(m_Label, sizeof(Block) + capacity * sizeof(T), alignof(Block));
        Block* block = new (memory) Block();
        block->capacity = capacity;
        return block;
    }

    MemLabelId m_Label;
    Block* m_Head; // consumer's
    Block* m_Tail; // producer's
};
