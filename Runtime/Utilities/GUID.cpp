#include "Runtime/Utilities/GUID.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include "Runtime/Containers/basic_string.h"

namespace
{
// getrandom only fails for good on kernels without it or under filters that
// refuse it; a bounded number of tries, then the other sources.
constexpr int kMaxRandomTries = 8;

bool FillFromGetRandom(uint8_t* bytes, size_t size)
{
    size_t filled = 0;
    for (int failures = 0; filled < size && failures < kMaxRandomTries;)
    {
        const ssize_t got = getrandom(bytes + filled, size - filled, 0);
        if (got > 0)
            filled += size_t(got);
        else
            ++failures;
    }
    return filled == size;
}

bool FillFromDevice(uint8_t* bytes, size_t size)
{
    const int fd = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    size_t filled = 0;
    for (int failures = 0; filled < size && failures < kMaxRandomTries;)
    {
        const ssize_t got = read(fd, bytes + filled, size - filled);
        if (got > 0)
            filled += size_t(got);
        else
            ++failures;
    }
    close(fd);
    return filled == size;
}

uint64_t SplitMix64(uint64_t& state)
{
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Last resort: unique within the process (a counter) and, through the clocks
// and the process id, across processes; not unpredictable.
void FillFromClock(uint8_t* bytes, size_t size)
{
    static std::atomic<uint64_t> s_Counter{0};
    timespec realTime{}, monotonic{};
    clock_gettime(CLOCK_REALTIME, &realTime);
    clock_gettime(CLOCK_MONOTONIC, &monotonic);
    uint64_t state = uint64_t(realTime.tv_sec) * 1000000000ull + uint64_t(realTime.tv_nsec);
    state ^= (uint64_t(monotonic.tv_nsec) << 32) ^ uint64_t(getpid());
    state ^= SplitMix64(state) + s_Counter.fetch_add(1, std::memory_order_relaxed);
    for (size_t i = 0; i < size; i += sizeof(uint64_t))
    {
        const uint64_t word = SplitMix64(state);
        memcpy(bytes + i, &word, size - i < sizeof(word) ? size - i : sizeof(word));
    }
}
} // namespace

GUID CreateGUID()
{
    uint8_t bytes[16];
    if (!FillFromGetRandom(bytes, sizeof(bytes)) && !FillFromDevice(bytes, sizeof(bytes)))
        FillFromClock(bytes, sizeof(bytes));
    // Version and variant bits, as a UUID generator sets them.
    bytes[6] = uint8_t((bytes[6] & 0x0F) | 0x40);
    bytes[8] = uint8_t((bytes[8] & 0x3F) | 0x80);
    GUID guid;
    memcpy(guid.data, bytes, sizeof(bytes));
    return guid;
}

core::string GUIDToString(const GUID& guid)
{
    char text[33];
    snprintf(text, sizeof(text), "%08x%08x%08x%08x", guid.data[0], guid.data[1], guid.data[2], guid.data[3]);
    return core::string(text, 32);
}
