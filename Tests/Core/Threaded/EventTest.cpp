#include "HAL/Event.h"
#include "HAL/PlatformProcess.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace
{
// Starts NumWaiters threads that each wait once on Event and count their release.
struct FWaiters
{
    std::atomic<int32> NumReleased{0};
    std::vector<std::thread> Threads;

    FWaiters(FEvent& Event, int32 NumWaiters)
    {
        for (int32 Index = 0; Index < NumWaiters; ++Index)
        {
            Threads.emplace_back([this, &Event] {
                if (Event.Wait())
                {
                    ++NumReleased;
                }
            });
        }
    }

    ~FWaiters()
    {
        for (std::thread& Thread : Threads)
        {
            Thread.join();
        }
    }

    // Waits until Count waiters have been released; the bound only catches a hang.
    bool WaitForReleased(int32 Count) const
    {
        const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (NumReleased.load() < Count && std::chrono::steady_clock::now() < Deadline)
        {
            FPlatformProcess::Sleep(0.001f);
        }
        return NumReleased.load() >= Count;
    }
};
} // namespace

TEST(EventTest, AutoResetReleasesExactlyOneWaiterPerTrigger)
{
    FEventRef Event(EEventMode::AutoReset);
    EXPECT_FALSE(Event->IsManualReset());
    FWaiters Waiters(*Event, 2);
    // Gives both a chance to block first; a trigger before a waiter arrives is kept for it, so
    // what follows holds either way.
    FPlatformProcess::Sleep(0.05f);

    // Each trigger is taken by exactly one wait: after one release the event is reset, so a
    // wait here finds nothing, and the second trigger is taken by the second waiter rather than
    // left for a later wait.
    Event->Trigger();
    ASSERT_TRUE(Waiters.WaitForReleased(1));
    EXPECT_FALSE(Event->Wait(0)) << "the trigger released a waiter and stayed signalled";
    EXPECT_EQ(Waiters.NumReleased.load(), 1);

    Event->Trigger();
    ASSERT_TRUE(Waiters.WaitForReleased(2));
    EXPECT_EQ(Waiters.NumReleased.load(), 2);
    EXPECT_FALSE(Event->Wait(0)) << "the second trigger was left for a later wait: the first released both waiters";
}

TEST(EventTest, ManualResetReleasesAllUntilReset)
{
    FEventRef Event(EEventMode::ManualReset);
    EXPECT_TRUE(Event->IsManualReset());
    {
        FWaiters Waiters(*Event, 3);
        FPlatformProcess::Sleep(0.02f);
        Event->Trigger();
        EXPECT_TRUE(Waiters.WaitForReleased(3));
    }
    // Stays signalled for later waiters...
    EXPECT_TRUE(Event->Wait(0));
    EXPECT_TRUE(Event->Wait(0));
    // ...until Reset.
    Event->Reset();
    EXPECT_FALSE(Event->Wait(10));
}

TEST(EventTest, TimedWaitReportsTimeoutAndATriggerBeforeTheWaitIsKept)
{
    FEvent* Event = FPlatformProcess::GetSynchEventFromPool(false);
    EXPECT_FALSE(Event->Wait(20));
    EXPECT_FALSE(Event->Wait(FTimespan::FromMilliseconds(5)));
    Event->Trigger();
    EXPECT_TRUE(Event->Wait(0));
    EXPECT_FALSE(Event->Wait(0)); // consumed by the first wait
    FPlatformProcess::ReturnSynchEventToPool(Event);
}

TEST(EventTest, PooledEventsComeBackReset)
{
    FEvent* Event = FPlatformProcess::GetSynchEventFromPool(true);
    Event->Trigger();
    FPlatformProcess::ReturnSynchEventToPool(Event);
    FEvent* Again = FPlatformProcess::GetSynchEventFromPool(true);
    EXPECT_TRUE(Again->IsManualReset());
    EXPECT_FALSE(Again->Wait(0));
    FPlatformProcess::ReturnSynchEventToPool(Again);
}
