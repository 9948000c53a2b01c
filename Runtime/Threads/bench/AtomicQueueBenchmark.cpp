// The lock-free queue against the container a user would otherwise pick: a
// std::deque guarded by a std::mutex. One producer and several consumers move
// the same items through each, alternately in every iteration; the counters
// give both rates in items per second and their ratio (ours / peer), so the
// ratio holds on a noisy machine. The argument is the consumer count.

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Threads/AtomicQueue.h"

namespace
{
constexpr int kItems = 200000;

// The producer takes nodes from a supply of its own and each consumer keeps
// the nodes it is handed back; they return to the supply after the timed run.
// So the queue alone is timed, as the deque alone is on the other side (a
// shared node pool would add its own contention, and a producer that runs out
// of nodes would time the scheduler).
struct LockFreeChannel
{
    struct Consumer
    {
        explicit Consumer(LockFreeChannel& owner) : channel(owner) { nodes.reserve(kItems); }
        bool Receive(intptr_t& value)
        {
            AtomicNode* node = channel.queue->Dequeue();
            if (node == nullptr)
                return false;
            value = reinterpret_cast<intptr_t>(node->Data(0));
            nodes.push_back(node);
            return true;
        }
        LockFreeChannel& channel;
        std::vector<AtomicNode*> nodes;
    };

    LockFreeChannel()
    {
        queue = CreateAtomicQueue(kMemThread);
        supply.reserve(kItems);
        for (int i = 0; i < kItems; ++i)
            supply.push_back(new (BRUME_MALLOC_ALIGNED(kMemThread, sizeof(AtomicNode), 16)) AtomicNode());
    }
    ~LockFreeChannel()
    {
        for (AtomicNode* node : supply)
            BRUME_FREE(kMemThread, node);
        while (AtomicNode* node = queue->Dequeue())
            BRUME_FREE(kMemThread, node);
        DestroyAtomicQueue(queue, kMemThread);
    }

    void Send(intptr_t value)
    {
        AtomicNode* node = supply.back();
        supply.pop_back();
        node->SetData(0, reinterpret_cast<void*>(value));
        queue->Enqueue(node);
    }
    void Reclaim(Consumer& consumer)
    {
        supply.insert(supply.end(), consumer.nodes.begin(), consumer.nodes.end());
        consumer.nodes.clear();
    }

    AtomicQueue* queue;
    std::vector<AtomicNode*> supply;
};

struct MutexDequeChannel
{
    struct Consumer
    {
        explicit Consumer(MutexDequeChannel& owner) : channel(owner) {}
        bool Receive(intptr_t& value) { return channel.Receive(value); }
        MutexDequeChannel& channel;
    };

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

    void Reclaim(Consumer&) {}

    std::mutex mutex;
    std::deque<intptr_t> items;
};

typedef std::chrono::steady_clock Clock;

// Moves kItems through the channel, one thread per consumer end; returns
// the seconds it took.
template <class Channel>
double MoveItems(Channel& channel, std::vector<typename Channel::Consumer>& ends)
{
    const Clock::time_point start = Clock::now();
    std::atomic<int> received{0};
    std::atomic<int64_t> sum{0};
    std::vector<std::thread> threads;
    for (typename Channel::Consumer& end : ends)
        threads.emplace_back([&, consumer = &end] {
            int64_t localSum = 0;
            intptr_t value;
            while (received.load(std::memory_order_relaxed) < kItems)
            {
                if (consumer->Receive(value))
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
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    for (typename Channel::Consumer& end : ends)
        channel.Reclaim(end);
    return seconds;
}

void BM_OneProducerSeveralConsumers(benchmark::State& state)
{
    const int consumers = int(state.range(0));
    LockFreeChannel lockFree;
    MutexDequeChannel mutexDeque;
    // Made once: the consumers' node lists stay warm across iterations.
    std::vector<LockFreeChannel::Consumer> lockFreeEnds;
    std::vector<MutexDequeChannel::Consumer> mutexDequeEnds;
    for (int c = 0; c < consumers; ++c)
    {
        lockFreeEnds.emplace_back(lockFree);
        mutexDequeEnds.emplace_back(mutexDeque);
    }
    double ours = 0;
    double peer = 0;
    for (auto _ : state)
    {
        ours += MoveItems(lockFree, lockFreeEnds);
        peer += MoveItems(mutexDeque, mutexDequeEnds);
    }
    const double items = double(state.iterations()) * kItems;
    state.counters["ours_items_per_s"] = items / ours;
    state.counters["mutex_deque_items_per_s"] = items / peer;
    state.counters["ratio_items_per_s"] = peer / ours; // above 1: ours moves more
}
BENCHMARK(BM_OneProducerSeveralConsumers)->Arg(1)->Arg(3)->UseRealTime()->Unit(benchmark::kMillisecond);
} // namespace
