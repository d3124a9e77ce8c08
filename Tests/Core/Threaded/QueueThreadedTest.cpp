/*
 * Exercises the queue with several producer threads against one consumer, in single-producer and
 * multi-producer modes. Each item carries its producer and a sequence number, which lets the
 * consumer check exactly-once delivery and per-producer order. Single-thread tests cover Peek,
 * Pop, Dequeue and Empty on an empty and a filled queue. A last test checks that queued shared
 * pointers release their references when taken and when the queue is destroyed.
 */
#include "Containers/Queue.h"
#include "Templates/SharedPointer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
    struct FItem
    {
        // The -1 defaults lie outside every valid producer and sequence, so an item left unfilled
        // fails the range checks.
        int32 Producer = -1;
        int32 Sequence = -1;
    };

    // Runs Producers threads that each enqueue PerProducer items while this thread dequeues;
    // checks every item arrives exactly once and each producer's items arrive in order.
    template <EQueueMode Mode>
    void RunProducersAgainstOneConsumer(int32 Producers, int32 PerProducer)
    {
        TQueue<FItem, Mode> Queue;
        // bGo is stored with release and loaded with acquire; it holds every producer until all
        // threads exist, so they contend from the start.
        std::atomic<bool> bGo{false};
        std::vector<std::thread> Threads;
        for (int32 P = 0; P < Producers; ++P)
        {
            Threads.emplace_back([&Queue, &bGo, P, PerProducer] {
                while (!bGo.load(std::memory_order_acquire)) { std::this_thread::yield(); }
                // A failing ASSERT here ends only that producer's lambda, not the test.
                for (int32 S = 0; S < PerProducer; ++S) { ASSERT_TRUE(Queue.Enqueue(FItem{P, S})); }
            });
        }
        bGo.store(true, std::memory_order_release);

        // Tracks the next sequence owed by each producer. For example, an item from producer 2
        // with Sequence 5 passes only after that producer's items 0 to 4 have arrived.
        std::vector<int32> NextExpected(static_cast<size_t>(Producers), 0);
        int64 Received = 0;
        const int64 Total = static_cast<int64>(Producers) * PerProducer;
        while (Received < Total)
        {
            FItem Item;
            // An empty queue is retried after a yield. The loop ends after Total items, for
            // example 4 * 50000 = 200000.
            if (!Queue.Dequeue(Item)) { std::this_thread::yield(); continue; }
            ASSERT_GE(Item.Producer, 0);
            ASSERT_LT(Item.Producer, Producers);
            ASSERT_EQ(Item.Sequence, NextExpected[static_cast<size_t>(Item.Producer)]) << "producer " << Item.Producer;
            ++NextExpected[static_cast<size_t>(Item.Producer)];
            ++Received;
        }
        // After the joins every Enqueue has finished, so one more Dequeue must find nothing.
        for (std::thread& Thread : Threads) { Thread.join(); }
        FItem Extra;
        EXPECT_FALSE(Queue.Dequeue(Extra));
        EXPECT_TRUE(Queue.IsEmpty());
        for (int32 Count : NextExpected) { EXPECT_EQ(Count, PerProducer); }
    }
}

TEST(QueueThreadedTest, SingleProducerItemsArriveOnceInOrder)
{
    RunProducersAgainstOneConsumer<EQueueMode::Spsc>(1, 200000);
}

TEST(QueueThreadedTest, MultipleProducersItemsArriveOnceInProducerOrder)
{
    RunProducersAgainstOneConsumer<EQueueMode::Mpsc>(4, 50000);
}

TEST(QueueThreadedTest, PeekPopAndEmptyOnOneThread)
{
    TQueue<int32> Queue;
    EXPECT_TRUE(Queue.IsEmpty());
    EXPECT_EQ(Queue.Peek(), nullptr);
    int32 Value = 0;
    EXPECT_FALSE(Queue.Peek(Value));
    // Pop on an empty queue reports false instead of failing.
    EXPECT_FALSE(Queue.Pop());

    Queue.Enqueue(1);
    int32 Two = 2;
    Queue.Enqueue(Two);
    Queue.Enqueue(3);
    ASSERT_NE(Queue.Peek(), nullptr);
    EXPECT_EQ(*Queue.Peek(), 1);
    EXPECT_TRUE(Queue.Peek(Value));
    EXPECT_EQ(Value, 1);
    EXPECT_TRUE(Queue.Pop());
    EXPECT_TRUE(Queue.Dequeue(Value));
    EXPECT_EQ(Value, 2);
    // Empty discards the remaining item, 3.
    Queue.Empty();
    EXPECT_TRUE(Queue.IsEmpty());
}

TEST(QueueThreadedTest, ReleasesWhatItemsHoldWhenTakenAndOnDestruction)
{
    TSharedRef<int32> Shared = MakeShared<int32>(5);
    {
        TQueue<TSharedPtr<int32>, EQueueMode::Mpsc> Queue;
        Queue.Enqueue(Shared);
        Queue.Enqueue(TSharedPtr<int32>(Shared));
        // Three references: Shared itself plus the two queued copies.
        EXPECT_EQ(Shared.GetSharedReferenceCount(), 3);
        TSharedPtr<int32> Out;
        ASSERT_TRUE(Queue.Dequeue(Out));
        Out.Reset();
        EXPECT_EQ(Shared.GetSharedReferenceCount(), 2); // the taken item no longer holds a reference
    }
    // Destroying the queue released the second queued copy, so Shared is the only owner left.
    EXPECT_TRUE(Shared.IsUnique());
}
