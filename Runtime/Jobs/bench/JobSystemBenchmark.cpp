// The job system against what a user would otherwise pick: oneTBB's
// parallel_for and a plain pool of std::threads with a mutex-guarded queue.
// Each benchmark runs ours and the peer alternately on the same data in every
// iteration and reports both times per item and their ratio (ours / peer) as
// counters, so the ratio holds on a noisy machine. The argument is the worker
// count; the calling thread helps in all three, as it does in ours.

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include "Runtime/Jobs/JobRanges.h"
#include "Runtime/Jobs/JobSystem.h"

namespace
{
typedef std::chrono::steady_clock Clock;

double Seconds(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The plain pool: workers take (function, data) pairs from a locked queue;
// Wait helps until the tasks posted so far are done.
class StdThreadPool
{
public:
    typedef void (*Task)(void*);

    explicit StdThreadPool(int workers)
    {
        for (int i = 0; i < workers; ++i)
            m_Threads.emplace_back([this] { Work(); });
    }
    ~StdThreadPool()
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Quit = true;
        }
        m_Wake.notify_all();
        for (std::thread& thread : m_Threads)
            thread.join();
    }

    void Post(Task task, void* data)
    {
        m_Pending.fetch_add(1, std::memory_order_relaxed);
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Queue.push_back({task, data});
        }
        m_Wake.notify_one();
    }

    void Wait()
    {
        while (m_Pending.load(std::memory_order_acquire) != 0)
            if (!RunOne())
                std::this_thread::yield();
    }

private:
    struct Entry
    {
        Task task;
        void* data;
    };

    bool RunOne()
    {
        Entry entry;
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            if (m_Queue.empty())
                return false;
            entry = m_Queue.front();
            m_Queue.pop_front();
        }
        entry.task(entry.data);
        m_Pending.fetch_sub(1, std::memory_order_acq_rel);
        return true;
    }

    void Work()
    {
        for (;;)
        {
            Entry entry;
            {
                std::unique_lock<std::mutex> lock(m_Mutex);
                m_Wake.wait(lock, [this] { return m_Quit || !m_Queue.empty(); });
                if (m_Quit && m_Queue.empty())
                    return;
                entry = m_Queue.front();
                m_Queue.pop_front();
            }
            entry.task(entry.data);
            m_Pending.fetch_sub(1, std::memory_order_acq_rel);
        }
    }

    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    std::deque<Entry> m_Queue;
    std::vector<std::thread> m_Threads;
    std::atomic<int> m_Pending{0};
    bool m_Quit = false;
};

// The main job system for the length of one benchmark.
struct ScopedJobSystem
{
    explicit ScopedJobSystem(int workers) { JobSystem::Create("Bench Job System", "Worker Thread", workers); }
    ~ScopedJobSystem() { JobSystem::DestroyDefault(); }
};

void SetRatioCounters(benchmark::State& state, double oursSeconds, double peerSeconds, double items, const char* peer)
{
    const double ours = oursSeconds * 1e9 / items;
    const double other = peerSeconds * 1e9 / items;
    state.counters["ours_ns"] = ours;
    state.counters[std::string(peer) + "_ns"] = other;
    state.counters[std::string("ratio_") + peer] = ours / other;
}

// Runs `ours` and then the pool's `peer` once per iteration, each timed on
// its own, and reports both per item.
template<class Ours, class Peer>
void CompareWithPool(benchmark::State& state, int itemsPerIteration, Ours ours, Peer peer)
{
    double oursSeconds = 0;
    double peerSeconds = 0;
    for (auto _ : state)
    {
        Clock::time_point start = Clock::now();
        ours();
        oursSeconds += Seconds(start);
        start = Clock::now();
        peer();
        peerSeconds += Seconds(start);
    }
    SetRatioCounters(state, oursSeconds, peerSeconds, double(state.iterations()) * itemsPerIteration, "pool");
}

// ---------------------------------------------------------------- empty jobs

void EmptyJob(void*)
{
}

// Schedule one empty job and wait for it, again and again: the round trip.
void BM_EmptyJobScheduleAndWait(benchmark::State& state)
{
    const int workers = int(state.range(0));
    ScopedJobSystem jobs(workers);
    StdThreadPool pool(workers);
    constexpr int kJobs = 256;
    CompareWithPool(
        state, kJobs,
        [] {
            for (int i = 0; i < kJobs; ++i)
                JobSchedule(&EmptyJob, nullptr).Wait();
        },
        [&pool] {
            for (int i = 0; i < kJobs; ++i)
            {
                pool.Post(&EmptyJob, nullptr);
                pool.Wait();
            }
        });
}
BENCHMARK(BM_EmptyJobScheduleAndWait)->Arg(1)->Arg(3)->UseRealTime();

// Schedule a burst of empty jobs, then wait for all of them.
void BM_EmptyJobBurst(benchmark::State& state)
{
    const int workers = int(state.range(0));
    ScopedJobSystem jobs(workers);
    StdThreadPool pool(workers);
    constexpr int kJobs = 256;
    std::vector<JobCompletionHandle> handles(kJobs);
    CompareWithPool(
        state, kJobs,
        [&handles] {
            for (JobCompletionHandle& handle : handles)
                handle = JobSchedule(&EmptyJob, nullptr);
            JobCompletionHandle::WaitForAll(handles.data(), kJobs);
        },
        [&pool] {
            for (int i = 0; i < kJobs; ++i)
                pool.Post(&EmptyJob, nullptr);
            pool.Wait();
        });
}
BENCHMARK(BM_EmptyJobBurst)->Arg(1)->Arg(3)->UseRealTime();

// ---------------------------------------------------------------- parallel-for

constexpr int kItems = 1000000;

struct LoopData
{
    std::vector<float> input;
    std::vector<float> output;
    JobRange ranges[kMaxJobRanges];

    LoopData() : input(kItems), output(kItems)
    {
        for (int i = 0; i < kItems; ++i)
            input[i] = float(i % 1000) * 0.25f;
    }

    void Process(int64_t begin, int64_t end)
    {
        for (int64_t i = begin; i < end; ++i)
            output[i] = std::sqrt(input[i] * input[i] + 1.0f) * 0.5f;
    }

    static void ProcessRange(void* data, uint32_t index)
    {
        LoopData* self = static_cast<LoopData*>(data);
        const JobRange& range = self->ranges[index];
        self->Process(range.startIndex, range.startIndex + range.itemCount);
    }
};

struct PoolChunk
{
    LoopData* data;
    int64_t begin;
    int64_t end;
    static void Run(void* chunk)
    {
        PoolChunk* self = static_cast<PoolChunk*>(chunk);
        self->data->Process(self->begin, self->end);
    }
};

void BM_ParallelForMillion(benchmark::State& state)
{
    const int workers = int(state.range(0));
    ScopedJobSystem jobs(workers);
    StdThreadPool pool(workers);
    tbb::task_arena arena(workers + 1);
    LoopData data;
    std::vector<PoolChunk> chunks(size_t(workers) + 1);
    for (size_t i = 0; i < chunks.size(); ++i)
        chunks[i] = {&data, int64_t(kItems) * int64_t(i) / int64_t(chunks.size()),
                     int64_t(kItems) * int64_t(i + 1) / int64_t(chunks.size())};

    double ours = 0;
    double tbbTime = 0;
    double poolTime = 0;
    for (auto _ : state)
    {
        Clock::time_point start = Clock::now();
        const int rangeCount = JobComputeRanges(data.ranges, kItems, 4096);
        JobCompletionHandle handle;
        JobScheduleForEach(handle, &LoopData::ProcessRange, &data, uint32_t(rangeCount), nullptr);
        handle.Wait();
        ours += Seconds(start);

        start = Clock::now();
        arena.execute([&] {
            tbb::parallel_for(tbb::blocked_range<int64_t>(0, kItems, 4096),
                              [&](const tbb::blocked_range<int64_t>& range) { data.Process(range.begin(), range.end()); });
        });
        tbbTime += Seconds(start);

        start = Clock::now();
        for (size_t i = 1; i < chunks.size(); ++i)
            pool.Post(&PoolChunk::Run, &chunks[i]);
        PoolChunk::Run(&chunks[0]);
        pool.Wait();
        poolTime += Seconds(start);
        benchmark::DoNotOptimize(data.output.data());
    }
    const double items = double(state.iterations()) * kItems;
    SetRatioCounters(state, ours, tbbTime, items, "tbb");
    SetRatioCounters(state, ours, poolTime, items, "pool");
}
BENCHMARK(BM_ParallelForMillion)->Arg(1)->Arg(3)->UseRealTime()->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- dependency hops

// A chain of jobs, each depending on the one before: the time from one
// job's end to the next one's start. The pool's peer is a task that posts
// its successor when it ends.
struct PoolChain
{
    StdThreadPool* pool;
    int remaining;
    static void Step(void* chain)
    {
        PoolChain* self = static_cast<PoolChain*>(chain);
        if (--self->remaining > 0)
            self->pool->Post(&Step, self);
    }
};

// Holds a worker until the chain behind it is built, so that only the run of
// the chain is timed, as the pool's is.
struct Gate
{
    std::atomic<bool> open{false};
    static void Hold(void* gate)
    {
        while (!static_cast<Gate*>(gate)->open.load(std::memory_order_acquire))
            std::this_thread::yield();
    }
};

void BM_DependencyHop(benchmark::State& state)
{
    const int workers = int(state.range(0));
    ScopedJobSystem jobs(workers);
    StdThreadPool pool(workers);
    constexpr int kHops = 256;
    std::vector<JobCompletionHandle> chain(kHops);
    double oursSeconds = 0;
    double peerSeconds = 0;
    for (auto _ : state)
    {
        Gate gate;
        JobCompletionHandle previous = JobSchedule(&Gate::Hold, &gate);
        for (JobCompletionHandle& handle : chain)
        {
            JobScheduleAfter(handle, &EmptyJob, nullptr, previous);
            previous = handle;
        }
        Clock::time_point start = Clock::now();
        gate.open.store(true, std::memory_order_release);
        chain.back().Wait();
        oursSeconds += Seconds(start);
        // Every handle is cleared once its chain is done, so scheduling into
        // it next time has nothing to wait for.
        for (JobCompletionHandle& handle : chain)
            handle.Clear();

        start = Clock::now();
        PoolChain poolChain{&pool, kHops};
        pool.Post(&PoolChain::Step, &poolChain);
        pool.Wait();
        peerSeconds += Seconds(start);
    }
    SetRatioCounters(state, oursSeconds, peerSeconds, double(state.iterations()) * kHops, "pool");
}
BENCHMARK(BM_DependencyHop)->Arg(1)->Arg(3)->UseRealTime();
} // namespace
