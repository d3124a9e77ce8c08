#include "Common/QvThreadState.h"
#include "HAL/Event.h"
#include "HAL/PlatformProcess.h"
#include "HAL/PlatformTLS.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace
{
// Starts NumWaiters threads that each wait once on Event and count their release.
struct FWaiters
{
    std::atomic<int32> NumReleased{0};
    std::vector<std::thread> Threads;
    // Kernel ids of the waiters, each set just before its wait.
    std::unique_ptr<std::atomic<uint32>[]> WaiterIds;
    const int32 NumWaiters;

    FWaiters(FEvent& Event, int32 InNumWaiters) : WaiterIds(new std::atomic<uint32>[InNumWaiters]), NumWaiters(InNumWaiters)
    {
        for (int32 Index = 0; Index < NumWaiters; ++Index)
        {
            WaiterIds[Index] = 0;
            Threads.emplace_back([this, &Event, Index] {
                WaiterIds[Index] = FPlatformTLS::GetCurrentThreadId();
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

    // Waits until every waiter sleeps in its wait; the bound only catches a hang.
    bool WaitUntilAllWait() const
    {
        for (int32 Index = 0; Index < NumWaiters; ++Index)
        {
            const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (WaiterIds[Index].load() == 0 && std::chrono::steady_clock::now() < Deadline)
            {
                FPlatformProcess::Sleep(0.001f);
            }
            if (!QvTest::WaitUntilThreadSleeps(WaiterIds[Index].load()))
            {
                return false;
            }
        }
        return true;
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
    // Both wait before the triggers, so that each trigger finds two waiters it could release.
    EXPECT_TRUE(Waiters.WaitUntilAllWait());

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
        // All wait before the trigger: it must release every waiter, not only one.
        EXPECT_TRUE(Waiters.WaitUntilAllWait());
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
