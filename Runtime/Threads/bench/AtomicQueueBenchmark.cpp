// The lock-free queue against the container a user would otherwise pick: a
// std::deque guarded by a std::mutex. One producer and several consumers move
// the same number of items through each; compare the items/s counters.

#include <benchmark/benchmark.h>

#include <atomic>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Threads/AtomicQueue.h"
#include "Runtime/Threads/AtomicStack.h"

namespace
{
constexpr int kItems = 200000;

struct LockFreeChannel
{
    LockFreeChannel()
    {
        queue = CreateAtomicQueue(kMemThread);
        pool = CreateAtomicStack();
        // Enough nodes that the producer rarely waits; reused every run.
        for (int i = 0; i < 4096; ++i)
            pool->Push(new (BRUME_MALLOC_ALIGNED(kMemThread, sizeof(AtomicNode), 16)) AtomicNode());
    }
    ~LockFreeChannel()
    {
        while (AtomicNode* node = pool->Pop())
            BRUME_FREE(kMemThread, node);
        while (AtomicNode* node = queue->Dequeue())
            BRUME_FREE(kMemThread, node);
        DestroyAtomicQueue(queue, kMemThread);
        DestroyAtomicStack(pool);
    }

    void Send(intptr_t value)
    {
        AtomicNode* node;
        while ((node = pool->Pop()) == nullptr)
            std::this_thread::yield();
        node->SetData(0, reinterpret_cast<void*>(value));
        queue->Enqueue(node);
    }

    bool Receive(intptr_t& value)
    {
        AtomicNode* node = queue->Dequeue();
        if (node == nullptr)
            return false;
        value = reinterpret_cast<intptr_t>(node->Data(0));
        pool->Push(node);
        return true;
    }

    AtomicQueue* queue;
    AtomicStack* pool;
};

struct MutexDequeChannel
{
    void Send(intptr_t value)
    {
        std::lock_guard<std::mutex> lock(mutex);
        items.push_back(value);
    }

    bool Receive(intptr_t& value)
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (items.empty())
            return false;
        value = items.front();
        items.pop_front();
        return true;
    }

    std::mutex mutex;
    std::deque<intptr_t> items;
};

template <class Channel>
void OneProducerSeveralConsumers(benchmark::State& state)
{
    const int consumers = int(state.range(0));
    Channel channel;
    for (auto _ : state)
    {
        std::atomic<int> received{0};
        std::atomic<int64_t> sum{0};
        std::vector<std::thread> threads;
        for (int c = 0; c < consumers; ++c)
            threads.emplace_back([&] {
                int64_t localSum = 0;
                intptr_t value;
                while (received.load(std::memory_order_relaxed) < kItems)
                {
                    if (channel.Receive(value))
                    {
                        localSum += value;
                        received.fetch_add(1, std::memory_order_relaxed);
                    }
                    else
                    {
                        // An idle consumer backs off instead of hammering
                        // the lines the producer writes.
                        for (int spin = 0; spin < 16; ++spin)
                            __builtin_ia32_pause();
                    }
                }
                sum.fetch_add(localSum);
            });
        for (intptr_t i = 0; i < kItems; ++i)
            channel.Send(i);
        for (std::thread& thread : threads)
            thread.join();
        benchmark::DoNotOptimize(sum.load());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kItems);
}

BENCHMARK_TEMPLATE(OneProducerSeveralConsumers, LockFreeChannel)->Arg(1)->Arg(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(OneProducerSeveralConsumers, MutexDequeChannel)->Arg(1)->Arg(3)->UseRealTime()->Unit(benchmark::kMillisecond);
} // namespace
