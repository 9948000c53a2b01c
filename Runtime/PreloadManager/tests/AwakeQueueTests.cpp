#include <gtest/gtest.h>

#include <thread>

#include "Runtime/PreloadManager/AwakeQueue.h"

namespace
{
// Far past the first block: the producer links ever larger blocks while the
// consumer frees the ones it emptied; every value arrives once, in order.
TEST(AwakeQueue, OneProducerOneConsumerKeepOrderAcrossBlocks)
{
    constexpr int32_t kCount = 20000;
    AwakeQueue<int32_t> queue(kMemDefault);
    EXPECT_TRUE(queue.Empty());
    std::thread producer([&queue] {
        for (int32_t i = 0; i < kCount; ++i)
            queue.Push(i);
    });
    int32_t expected = 0;
    while (expected < kCount)
    {
        int32_t* front = queue.Front();
        if (front == nullptr)
        {
            std::this_thread::yield();
            continue;
        }
        ASSERT_EQ(expected, *front);
        queue.Pop();
        ++expected;
    }
    producer.join();
    EXPECT_TRUE(queue.Empty());
}

// Filled before it is read: the blocks stay linked until drained, and a
// queue dropped with entries left frees them all (the leak checker watches).
TEST(AwakeQueue, FilledBeforeReading)
{
    AwakeQueue<int32_t> queue(kMemDefault);
    for (int32_t i = 0; i < 5000; ++i)
        queue.Push(i);
    for (int32_t i = 0; i < 3000; ++i)
    {
        ASSERT_EQ(i, *queue.Front());
        queue.Pop();
    }
    queue.Push(-1);
    EXPECT_EQ(3000, *queue.Front());
}
} // namespace
