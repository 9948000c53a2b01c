// The stream buffer against the channel a user would otherwise write: a
// ring of records guarded by a std::mutex with two condition variables,
// holding as many bytes as our ring. One writer
// thread sends records of the argument's size to one reader thread, which
// checks them; every iteration runs both channels on the same records and the
// counters give bytes per second for each and their ratio (ours / peer).

#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "Runtime/Threads/ThreadedStreamBuffer.h"

namespace
{
typedef std::chrono::steady_clock Clock;

constexpr uint32_t kRingSize = 1 << 20;
constexpr uint64_t kBytesPerIteration = 64 << 20;

// Records are published one by one, as commands are.
double RunStream(ThreadedStreamBuffer& stream, const std::vector<uint8_t>& record, uint64_t count, uint64_t& checksum)
{
    const uint32_t size = uint32_t(record.size());
    const Clock::time_point start = Clock::now();
    std::thread reader([&] {
        uint64_t sum = 0;
        for (uint64_t i = 0; i < count; ++i)
        {
            const uint8_t* bytes = static_cast<const uint8_t*>(stream.AcquireRead(size, 16));
            sum += bytes[0] + bytes[size - 1];
            stream.PublishReadPosition();
            stream.SignalWriter();
        }
        checksum = sum;
    });
    for (uint64_t i = 0; i < count; ++i)
    {
        std::memcpy(stream.ReserveWrite(size, 16), record.data(), size);
        stream.PublishWritePosition();
        stream.SignalReader();
    }
    reader.join();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Fixed-size records in a preallocated ring, copied in and out under the lock.
class MutexChannel
{
public:
    MutexChannel(size_t recordSize, size_t capacity) : m_Storage(recordSize * capacity), m_RecordSize(recordSize), m_Capacity(capacity) {}

    void Send(const uint8_t* record)
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_NotFull.wait(lock, [this] { return m_Tail - m_Head < m_Capacity; });
        std::memcpy(&m_Storage[(m_Tail % m_Capacity) * m_RecordSize], record, m_RecordSize);
        ++m_Tail;
        lock.unlock();
        m_NotEmpty.notify_one();
    }

    void Receive(uint8_t* record)
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_NotEmpty.wait(lock, [this] { return m_Tail != m_Head; });
        std::memcpy(record, &m_Storage[(m_Head % m_Capacity) * m_RecordSize], m_RecordSize);
        ++m_Head;
        lock.unlock();
        m_NotFull.notify_one();
    }

private:
    std::mutex m_Mutex;
    std::condition_variable m_NotEmpty;
    std::condition_variable m_NotFull;
    std::vector<uint8_t> m_Storage;
    size_t m_RecordSize;
    size_t m_Capacity;
    uint64_t m_Head = 0;
    uint64_t m_Tail = 0;
};

double RunMutexQueue(MutexChannel& channel, const std::vector<uint8_t>& record, uint64_t count, uint64_t& checksum)
{
    const size_t size = record.size();
    const Clock::time_point start = Clock::now();
    std::thread reader([&] {
        std::vector<uint8_t> bytes(size);
        uint64_t sum = 0;
        for (uint64_t i = 0; i < count; ++i)
        {
            channel.Receive(bytes.data());
            sum += bytes[0] + bytes[size - 1];
        }
        checksum = sum;
    });
    for (uint64_t i = 0; i < count; ++i)
        channel.Send(record.data());
    reader.join();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_StreamVersusMutexQueue(benchmark::State& state)
{
    std::vector<uint8_t> record(size_t(state.range(0)));
    for (size_t i = 0; i < record.size(); ++i)
        record[i] = uint8_t(i + 1);
    const uint64_t count = kBytesPerIteration / record.size();
    ThreadedStreamBuffer stream(ThreadedStreamBufferMode::Threaded, kRingSize, kMemThread);
    MutexChannel channel(record.size(), kRingSize / record.size());
    // Warm: every page of both rings touched once before timing.
    uint64_t checksum = 0;
    RunStream(stream, record, kRingSize / record.size(), checksum);
    RunMutexQueue(channel, record, kRingSize / record.size(), checksum);

    double ours = 0;
    double peer = 0;
    uint64_t oursSum = 0;
    uint64_t peerSum = 0;
    for (auto _ : state)
    {
        ours += RunStream(stream, record, count, oursSum);
        peer += RunMutexQueue(channel, record, count, peerSum);
    }
    if (oursSum != peerSum)
        state.SkipWithError("the two channels delivered different data");
    const double bytes = double(state.iterations()) * double(count * record.size());
    state.counters["ours_MBps"] = bytes / ours / 1e6;
    state.counters["mutex_queue_MBps"] = bytes / peer / 1e6;
    state.counters["ratio_throughput"] = peer / ours;
}
BENCHMARK(BM_StreamVersusMutexQueue)->Arg(16)->Arg(64)->Arg(1024)->UseRealTime()->Unit(benchmark::kMillisecond);
} // namespace
