/*
 * Tests that tasks sent to the game thread wait in its queue, never run inline, and run in queue
 * order only when the game thread pumps that queue; tasks sent to the background pool run on
 * worker threads. A rendering thread that attaches serves its own queue until asked to return.
 * Death tests check that queueing to an unattached rendering thread is fatal, and so is pumping
 * the game thread's queue from another thread. A final check covers the shared frame counter.
 */
#include "Async/TaskGraphInterfaces.h"
#include "CoreGlobals.h"
#include "HAL/Event.h"
#include "HAL/PlatformTLS.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
// Drains the game thread's queue on the calling thread, so it only works when called from the game
// thread; the death test below calls it from another thread.
void PumpGameThread()
{
    FTaskGraphInterface::Get().ProcessThreadUntilIdle(ENamedThreads::GameThread);
}
} // namespace

TEST(TaskGraphTest, TheThreadThatLoadedCoreIsTheGameThread)
{
    EXPECT_TRUE(IsInGameThread());
    EXPECT_EQ(GGameThreadId.load(), FPlatformTLS::GetCurrentThreadId());
    bool bOtherIsGameThread = true;
    // The thread is joined before the flag is read, so a plain bool is enough here.
    std::thread([&] { bOtherIsGameThread = IsInGameThread(); }).join();
    EXPECT_FALSE(bOtherIsGameThread);
}

TEST(TaskGraphTest, GameThreadTaskNeverRunsInlineAndRunsInOrderOnPump)
{
    std::vector<int32> Order;
    AsyncTask(ENamedThreads::GameThread, [&] { Order.push_back(1); });
    AsyncTask(ENamedThreads::GameThread, [&] { Order.push_back(2); });
    EXPECT_TRUE(Order.empty());
    // Both tasks are still counted as queued until the pump below runs them.
    EXPECT_EQ(FTaskGraphInterface::Get().GetNumQueuedTasks(ENamedThreads::GameThread), 2);

    PumpGameThread();
    EXPECT_EQ(Order, (std::vector<int32>{1, 2}));
    EXPECT_EQ(FTaskGraphInterface::Get().GetNumQueuedTasks(ENamedThreads::GameThread), 0);
}

TEST(TaskGraphTest, TasksQueuedByTasksRunInTheSamePump)
{
    std::vector<int32> Order;
    AsyncTask(ENamedThreads::GameThread, [&] {
        Order.push_back(1);
        // A task queued while the pump is running goes behind task 2 and still runs in this same
        // pump, which gives the expected order 1, 2, 3.
        AsyncTask(ENamedThreads::GameThread, [&] { Order.push_back(3); });
        EXPECT_EQ(Order.size(), 1u); // still not inline
    });
    AsyncTask(ENamedThreads::GameThread, [&] { Order.push_back(2); });
    PumpGameThread();
    EXPECT_EQ(Order, (std::vector<int32>{1, 2, 3}));
}

TEST(TaskGraphTest, TasksFromOtherThreadsRunOnTheGameThreadInQueueOrder)
{
    constexpr int32 NumProducers = 4;
    constexpr int32 TasksEach = 200;
    std::vector<std::vector<int32>> SeenByProducer(NumProducers);
    std::atomic<int32> NumOffGameThread{0};
    std::vector<std::thread> Producers;
    // 4 producers each queue 200 tasks, 800 in all. Each vector in SeenByProducer is written only
    // by game-thread tasks, so it needs no lock. The test checks order within each producer, not
    // how the producers interleave.
    for (int32 Producer = 0; Producer < NumProducers; ++Producer)
    {
        Producers.emplace_back([&, Producer] {
            for (int32 Index = 0; Index < TasksEach; ++Index)
            {
                AsyncTask(ENamedThreads::GameThread, [&, Producer, Index] {
                    NumOffGameThread += IsInGameThread() ? 0 : 1;
                    SeenByProducer[Producer].push_back(Index);
                });
            }
        });
    }
    // Joining every producer before the pump makes sure all 800 tasks are queued when the pump
    // starts.
    for (std::thread& Producer : Producers)
    {
        Producer.join();
    }
    PumpGameThread();
    EXPECT_EQ(NumOffGameThread.load(), 0);
    for (const std::vector<int32>& Seen : SeenByProducer)
    {
        ASSERT_EQ(Seen.size(), size_t(TasksEach));
        for (int32 Index = 0; Index < TasksEach; ++Index)
        {
            EXPECT_EQ(Seen[Index], Index);
        }
    }
}

TEST(TaskGraphTest, AnyThreadTasksRunOnThePool)
{
    FEventRef Done;
    // Starts true, so the check below passes only if the pool task actually wrote false.
    std::atomic<bool> bRanOnGameThread{true};
    AsyncTask(ENamedThreads::AnyBackgroundThreadNormalTask, [&] {
        bRanOnGameThread = IsInGameThread();
        Done->Trigger();
    });
    // A bounded wait makes a task that never runs fail the test instead of hanging it.
    ASSERT_TRUE(Done->Wait(10000));
    EXPECT_FALSE(bRanOnGameThread);
    EXPECT_GE(FTaskGraphInterface::Get().GetNumWorkerThreads(), 2);
}

TEST(TaskGraphTest, AnAttachedRenderingThreadServesItsQueueUntilAskedToReturn)
{
    std::atomic<bool> bAttached{false};
    std::vector<int32> Order;
    ENamedThreads::Type SeenAs = ENamedThreads::UnusedAnchor;
    std::thread Render([&] {
        FTaskGraphInterface::Get().AttachToThread(ENamedThreads::ActualRenderingThread);
        bAttached = true;
        FTaskGraphInterface::Get().ProcessThreadUntilRequestReturn(ENamedThreads::ActualRenderingThread);
        FTaskGraphInterface::Get().DetachFromThread(ENamedThreads::ActualRenderingThread);
    });
    // The tasks must not be queued before the render thread attaches, because queueing to an
    // unattached rendering thread is fatal.
    while (!bAttached)
    {
        std::this_thread::yield();
    }
    for (int32 Index = 0; Index < 3; ++Index)
    {
        // Order and SeenAs are written on the render thread and read only after the join below.
        AsyncTask(ENamedThreads::ActualRenderingThread, [&, Index] {
            Order.push_back(Index);
            SeenAs = FTaskGraphInterface::Get().GetCurrentThreadIfKnown();
        });
    }
    // The return is requested after the three tasks are queued, and the expected order shows that
    // all three run before ProcessThreadUntilRequestReturn returns.
    FTaskGraphInterface::Get().RequestReturn(ENamedThreads::ActualRenderingThread);
    Render.join();
    EXPECT_EQ(Order, (std::vector<int32>{0, 1, 2}));
    EXPECT_EQ(SeenAs, ENamedThreads::ActualRenderingThread);
}

TEST(TaskGraphDeathTest, QueueingToAnAbsentRenderingThreadIsFatal)
{
    // The threadsafe style runs the death statement in a fresh process, which is needed because
    // the task graph's worker threads are already running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(AsyncTask(ENamedThreads::ActualRenderingThread, [] {}), "no thread has attached");
}

TEST(TaskGraphDeathTest, PumpingTheGameThreadQueueElsewhereIsFatal)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(std::thread(PumpGameThread).join(), "can only be processed on that thread");
}

TEST(TaskGraphTest, FrameCounterStartsAboveZeroAndIsReadableFromOtherThreads)
{
    EXPECT_GT(GFrameCounter.load(), 0u);
    const uint64 Before = GFrameCounter;
    uint64 SeenOnOtherThread = 0;
    // The reader spins until it sees a value above Before. Since the counter goes up exactly once,
    // the value it sees must be Before + 1.
    std::thread Reader([&] {
        while (SeenOnOtherThread <= Before)
        {
            SeenOnOtherThread = GFrameCounter;
        }
    });
    ++GFrameCounter;
    Reader.join();
    EXPECT_EQ(SeenOnOtherThread, Before + 1);
}
