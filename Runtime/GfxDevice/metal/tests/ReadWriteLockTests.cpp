#include <gtest/gtest.h>

#include <atomic>
#include <sched.h>
#include <thread>
#include <vector>

#include "Runtime/GfxDevice/metal/ReadWriteLock.h"
#include "Runtime/Threads/Thread.h"

namespace
{
void WaitFor(const ReadWriteLock& lock, uint64_t (*field)(uint64_t), uint64_t value)
{
    while (field(lock.GetStatus()) != value)
        sched_yield();
}

TEST(ReadWriteLock, ReadersShareTheLock)
{
    ReadWriteLock lock;
    lock.ReadLock();
    std::atomic<bool> inside{false};
    std::thread other([&] {
        ReadWriteLock::AutoReadLock read(lock);
        inside = true;
    });
    other.join(); // got in while this thread holds the read side
    EXPECT_TRUE(inside.load());
    lock.ReadUnlock();
    EXPECT_EQ(lock.GetStatus(), 0u);
}

TEST(ReadWriteLock, AWaitingWriterHoldsBackNewReadersWhoGetInTogetherAfterIt)
{
    ReadWriteLock lock;
    lock.ReadLock();

    std::atomic<int> order{0};
    std::atomic<int> writerAt{-1};
    std::thread writer([&] {
        ReadWriteLock::AutoWriteLock write(lock);
        writerAt = order.fetch_add(1);
        Thread::Sleep(0.01);
    });
    WaitFor(lock, &ReadWriteLock::Writers, 1);

    // Readers arriving now wait behind the counted writer.
    std::atomic<int> readersInside{0};
    std::atomic<int> mostInsideAtOnce{0};
    std::vector<int> readerAt(2, -1);
    std::vector<std::thread> readers;
    for (int i = 0; i < 2; ++i)
        readers.emplace_back([&, i] {
            ReadWriteLock::AutoReadLock read(lock);
            readerAt[i] = order.fetch_add(1);
            const int inside = readersInside.fetch_add(1) + 1;
            int most = mostInsideAtOnce.load();
            while (inside > most && !mostInsideAtOnce.compare_exchange_weak(most, inside))
            {
            }
            // Both were admitted at once: each sees the other arrive.
            while (readersInside.load() < 2)
                sched_yield();
        });
    WaitFor(lock, &ReadWriteLock::WaitingReaders, 2);
    EXPECT_EQ(writerAt.load(), -1); // still held back by the first reader

    lock.ReadUnlock();
    writer.join();
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_EQ(writerAt.load(), 0);
    EXPECT_GT(readerAt[0], 0);
    EXPECT_GT(readerAt[1], 0);
    EXPECT_EQ(mostInsideAtOnce.load(), 2);
    EXPECT_EQ(lock.GetStatus(), 0u);
}

TEST(ReadWriteLock, WritersExcludeEveryoneUnderContention)
{
    ReadWriteLock lock;
    // Writers keep the two halves equal; a reader seeing them differ, or two
    // writers inside at once, is a broken exclusion.
    int first = 0;
    int second = 0;
    std::atomic<int> writersInside{0};
    std::atomic<int> violations{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 3000; ++i)
            {
                if ((i + t) % 4 == 0)
                {
                    ReadWriteLock::AutoWriteLock write(lock);
                    if (writersInside.fetch_add(1) != 0)
                        violations.fetch_add(1);
                    ++first;
                    ++second;
                    writersInside.fetch_sub(1);
                }
                else
                {
                    ReadWriteLock::AutoReadLock read(lock);
                    if (first != second || writersInside.load() != 0)
                        violations.fetch_add(1);
                }
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(violations.load(), 0);
    EXPECT_EQ(first, 6 * 750);
    EXPECT_EQ(lock.GetStatus(), 0u);
}
} // namespace
