#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Threads/AtomicList.h"
#include "Runtime/Threads/AtomicQueue.h"
#include "Runtime/Threads/AtomicStack.h"
#include "Runtime/Threads/MessageRingBuffer.h"
#include "Runtime/Threads/Thread.h"

namespace
{
void* Tag(intptr_t value)
{
    return reinterpret_cast<void*>(value);
}

// Queue nodes live under the queue's label: the queue frees its last dummy.
AtomicNode* NewNode()
{
    return new (BRUME_MALLOC_ALIGNED(kMemThread, sizeof(AtomicNode), alignof(AtomicNode))) AtomicNode();
}

void FreeNode(AtomicNode* node)
{
    BRUME_FREE(kMemThread, node);
}

TEST(AtomicStack, PopsInReverseOrderAndPushAllKeepsTheChain)
{
    AtomicStack* stack = CreateAtomicStack();
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(stack) % 64, 0u);
    EXPECT_EQ(stack->Pop(), nullptr);
    EXPECT_EQ(stack->PopAll(), nullptr);

    AtomicNode nodes[4];
    stack->Push(&nodes[0]);
    // A chain linked by the caller: 1 -> 2 -> 3.
    nodes[1].SetNext(&nodes[2]);
    nodes[2].SetNext(&nodes[3]);
    stack->PushAll(&nodes[1], &nodes[3]);
    EXPECT_FALSE(stack->IsEmpty());
    EXPECT_EQ(stack->Pop(), &nodes[1]);
    AtomicNode* rest = stack->PopAll();
    EXPECT_EQ(rest, &nodes[2]);
    EXPECT_EQ(rest->Next(), &nodes[3]);
    EXPECT_EQ(rest->Next()->Next(), &nodes[0]);
    EXPECT_TRUE(stack->IsEmpty());
    DestroyAtomicStack(stack);
}

TEST(AtomicQueue, DequeuesInOrderThroughTheFormerDummy)
{
    AtomicQueue* queue = CreateAtomicQueue(kMemThread);
    ASSERT_NE(queue, nullptr);
    EXPECT_TRUE(queue->IsEmpty());
    EXPECT_EQ(queue->Dequeue(), nullptr);

    AtomicNode* nodes[3];
    for (intptr_t i = 0; i < 3; ++i)
    {
        nodes[i] = NewNode();
        nodes[i]->SetData(0, Tag(10 + i));
        nodes[i]->SetData(2, Tag(20 + i));
    }
    queue->Enqueue(nodes[0]);
    nodes[1]->SetNext(nodes[2]);
    queue->EnqueueAll(nodes[1], nodes[2]);

    std::vector<AtomicNode*> returned;
    for (intptr_t i = 0; i < 3; ++i)
    {
        AtomicNode* node = queue->Dequeue();
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->Data(0), Tag(10 + i));
        EXPECT_EQ(node->Data(2), Tag(20 + i));
        // The node handed back is the one that was the dummy before it.
        if (i > 0)
        {
            EXPECT_EQ(node, nodes[i - 1]);
        }
        returned.push_back(node);
    }
    EXPECT_EQ(queue->Dequeue(), nullptr);
    EXPECT_TRUE(queue->IsEmpty());
    // The first returned node was the queue's own dummy; the last element's
    // node is now the dummy and goes with the queue.
    for (AtomicNode* node : returned)
        FreeNode(node);
    DestroyAtomicQueue(queue, kMemThread);
}

TEST(AtomicList, TagGuardsAdditionsAndClosing)
{
    AtomicList list;
    list.Init();
    AtomicNode a, b, c;
    EXPECT_TRUE(list.AddIfTag(&a, &a, 0));
    b.SetNext(&c);
    EXPECT_TRUE(list.AddIfTag(&b, &c, 0));
    uint64_t tag = 99;
    EXPECT_EQ(list.LoadWithTag(tag), &b);
    EXPECT_EQ(tag, 0u);
    EXPECT_EQ(c.Next(), &a);

    // A stale tag adds nothing.
    AtomicNode d;
    EXPECT_FALSE(list.AddIfTag(&d, &d, 7));
    EXPECT_EQ(list.Load(), &b);

    // Closing needs the exact pair.
    EXPECT_EQ(list.CloseIfUnchanged(&a, 0), nullptr);
    EXPECT_EQ(list.CloseIfUnchanged(&b, 1), nullptr);
    EXPECT_EQ(list.CloseIfUnchanged(&b, 0), &b);
    EXPECT_EQ(list.Load(), nullptr);
    EXPECT_EQ(list.GetTag(), 1u);

    list.Reset(&a, 5);
    EXPECT_EQ(list.ExchangeAndSetTag(9), &a);
    EXPECT_EQ(list.LoadWithTag(tag), nullptr);
    EXPECT_EQ(tag, 9u);
}

// LoadWithTag reads the pair without a locked instruction: while the owner
// moves the list through pairs whose head follows from the tag (adding to it
// under the same tag too), every pair a reader sees must be one of them.
TEST(AtomicList, LoadWithTagSeesWholePairs)
{
    constexpr uint64_t kSteps = 200000;
    AtomicNode nodes[4];
    AtomicList list;
    list.Init();
    list.Reset(&nodes[0], 0);
    std::atomic<bool> done{false};
    std::atomic<int> torn{0};
    auto read = [&] {
        while (!done.load(std::memory_order_acquire))
        {
            uint64_t tag;
            AtomicNode* head = list.LoadWithTag(tag);
            // Tag t holds node t % 3, or node 3 added in front of it.
            if (head != &nodes[tag % 3] && head != &nodes[3])
                torn.fetch_add(1);
        }
    };
    std::vector<std::thread> readers;
    for (int i = 0; i < 3; ++i)
        readers.emplace_back(read);
    for (uint64_t tag = 1; tag <= kSteps; ++tag)
    {
        list.Reset(&nodes[tag % 3], tag);
        if ((tag & 7) == 0)
        {
            EXPECT_TRUE(list.AddIfTag(&nodes[3], &nodes[3], tag));
        }
    }
    done.store(true, std::memory_order_release);
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_EQ(torn.load(), 0);
}

// Several threads pop nodes and push them straight back: a pop that lost track
// of the head (the ABA case) would lose or duplicate nodes.
struct StackStress
{
    AtomicStack* stack;
    std::atomic<int64_t> checksum{0};
};

void* PopAndPushBack(void* data)
{
    StackStress* stress = static_cast<StackStress*>(data);
    for (int i = 0; i < 50000; ++i)
    {
        AtomicNode* node = stress->stack->Pop();
        if (node == nullptr)
            continue;
        stress->checksum.fetch_add(reinterpret_cast<intptr_t>(node->Data(0)), std::memory_order_relaxed);
        stress->stack->Push(node);
    }
    return nullptr;
}

TEST(AtomicStack, SurvivesConcurrentPopAndPush)
{
    constexpr int kNodes = 64;
    std::vector<AtomicNode> nodes(kNodes);
    StackStress stress;
    stress.stack = CreateAtomicStack();
    for (int i = 0; i < kNodes; ++i)
    {
        nodes[i].SetData(0, Tag(i));
        stress.stack->Push(&nodes[i]);
    }
    Thread threads[6];
    for (Thread& thread : threads)
        thread.Run(&PopAndPushBack, &stress);
    for (Thread& thread : threads)
        thread.WaitForExit();

    std::vector<bool> seen(kNodes, false);
    int count = 0;
    while (AtomicNode* node = stress.stack->Pop())
    {
        const intptr_t index = reinterpret_cast<intptr_t>(node->Data(0));
        ASSERT_FALSE(seen[index]) << "node " << index << " is on the stack twice";
        seen[index] = true;
        ++count;
    }
    EXPECT_EQ(count, kNodes);
    DestroyAtomicStack(stress.stack);
}

// One producer, several consumers: every element arrives exactly once and
// each consumer sees the producer's order.
struct QueueStress
{
    static constexpr int kItems = 60000;
    static constexpr int kConsumers = 4;
    AtomicQueue* queue;
    AtomicStack* pool; // nodes are recycled, never freed while in use
    std::atomic<int> consumed{0};
    std::atomic<bool> orderBroken{false};
    std::vector<std::atomic<int>> counts = std::vector<std::atomic<int>>(kItems);
};

void* Produce(void* data)
{
    QueueStress* stress = static_cast<QueueStress*>(data);
    for (intptr_t i = 0; i < QueueStress::kItems; ++i)
    {
        AtomicNode* node;
        while ((node = stress->pool->Pop()) == nullptr)
            Thread::Sleep(0.00001);
        node->SetData(0, Tag(i));
        stress->queue->Enqueue(node);
    }
    return nullptr;
}

void* Consume(void* data)
{
    QueueStress* stress = static_cast<QueueStress*>(data);
    intptr_t last = -1;
    while (stress->consumed.load() < QueueStress::kItems)
    {
        AtomicNode* node = stress->queue->Dequeue();
        if (node == nullptr)
            continue;
        const intptr_t value = reinterpret_cast<intptr_t>(node->Data(0));
        if (value <= last)
            stress->orderBroken = true;
        last = value;
        stress->counts[value].fetch_add(1);
        stress->pool->Push(node);
        stress->consumed.fetch_add(1);
    }
    return nullptr;
}

TEST(AtomicQueue, OneProducerSeveralConsumers)
{
    QueueStress stress;
    stress.queue = CreateAtomicQueue(kMemThread);
    stress.pool = CreateAtomicStack();
    for (int i = 0; i < 256; ++i)
        stress.pool->Push(NewNode());

    Thread producer;
    Thread consumers[QueueStress::kConsumers];
    for (Thread& consumer : consumers)
        consumer.Run(&Consume, &stress);
    producer.Run(&Produce, &stress);
    producer.WaitForExit();
    for (Thread& consumer : consumers)
        consumer.WaitForExit();

    EXPECT_FALSE(stress.orderBroken.load());
    for (int i = 0; i < QueueStress::kItems; ++i)
        ASSERT_EQ(stress.counts[i].load(), 1) << "element " << i;
    // Every node is back in the pool except the queue's current dummy, which
    // goes with the queue.
    EXPECT_EQ(stress.queue->Dequeue(), nullptr);
    while (AtomicNode* node = stress.pool->Pop())
        FreeNode(node);
    DestroyAtomicQueue(stress.queue, kMemThread);
    DestroyAtomicStack(stress.pool);
}

TEST(MessageRingBuffer, SizesAndLimits)
{
    MessageRingBuffer ring(64);
    // A 5-byte message takes 12 bytes and reads back 8.
    EXPECT_EQ(MessageRingBuffer::MessageSize(5), 12);
    void* message = ring.Reserve(5);
    ASSERT_NE(message, nullptr);
    ring.Commit(message, "hello", 0, 5);
    char out[16] = {};
    memset(out, '#', sizeof(out));
    ASSERT_TRUE(ring.Read(out));
    EXPECT_EQ(memcmp(out, "hello", 5), 0);
    EXPECT_EQ(out[8], '#') << "only the padded length is copied";
    EXPECT_FALSE(ring.Read(out));

    // Read offset now at 12: messages fit while they end short of it.
    MessageRingBuffer fresh(64);
    // With the read offset at 0, a message ending exactly at 64 is refused.
    EXPECT_EQ(fresh.Reserve(60), nullptr);
    EXPECT_NE(fresh.Reserve(56), nullptr);
    EXPECT_EQ(fresh.Reserve(0), nullptr); // 4 more bytes would reach offset 0

    // Longer than the whole ring: refused, however the offsets lie.
    MessageRingBuffer other(64);
    void* first = other.Reserve(48);
    other.Commit(first, nullptr, 0, 0);
    char big[64];
    ASSERT_TRUE(other.Read(big));
    EXPECT_EQ(other.Reserve(200), nullptr);
    EXPECT_EQ(other.Reserve(-1), nullptr);
}

TEST(MessageRingBuffer, PayloadWrapsAroundTheEnd)
{
    MessageRingBuffer ring(32);
    char out[32];
    void* filler = ring.Reserve(16); // offsets 0..20
    ring.Commit(filler, "0123456789abcdef", 0, 16);
    ASSERT_TRUE(ring.Read(out));
    // Header at 20, payload 24..32 then 0..4.
    void* message = ring.Reserve(12);
    ASSERT_NE(message, nullptr);
    ring.CopyPayload(message, "ABCDEF", 0, 6);
    ring.Commit(message, "GHIJKL", 6, 6);
    ASSERT_TRUE(ring.Read(out));
    EXPECT_EQ(memcmp(out, "ABCDEFGHIJKL", 12), 0);
}

struct RingStress
{
    static constexpr int kProducers = 4;
    static constexpr int kPerProducer = 5000;
    MessageRingBuffer ring{1024};
};

void* ProduceMessages(void* data)
{
    RingStress* stress = static_cast<RingStress*>(data);
    static std::atomic<int> nextProducer{0};
    const int producer = nextProducer.fetch_add(1) % RingStress::kProducers;
    for (int i = 0; i < RingStress::kPerProducer; ++i)
    {
        // Variable lengths: producer id, sequence number, then filler.
        int32_t payload[4] = {producer, i, i * 7, -i};
        const int32_t length = 8 + (i % 3) * 4;
        void* message;
        while ((message = stress->ring.Reserve(length)) == nullptr)
            Thread::Sleep(0.00001);
        stress->ring.Commit(message, payload, 0, length);
    }
    return nullptr;
}

TEST(MessageRingBuffer, ManyProducersOneConsumer)
{
    RingStress stress;
    Thread producers[RingStress::kProducers];
    for (Thread& producer : producers)
        producer.Run(&ProduceMessages, &stress);

    int nextExpected[RingStress::kProducers] = {};
    int received = 0;
    while (received < RingStress::kProducers * RingStress::kPerProducer)
    {
        int32_t payload[4];
        if (!stress.ring.Read(payload))
            continue;
        ASSERT_GE(payload[0], 0);
        ASSERT_LT(payload[0], RingStress::kProducers);
        // Each producer's messages arrive in its own order.
        ASSERT_EQ(payload[1], nextExpected[payload[0]]);
        if (payload[1] % 3 != 0)
        {
            ASSERT_EQ(payload[2], payload[1] * 7);
        }
        ++nextExpected[payload[0]];
        ++received;
    }
    for (Thread& producer : producers)
        producer.WaitForExit();
}
} // namespace
