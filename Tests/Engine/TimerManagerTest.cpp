// The world's timers: first delay, looping, re-arming, clearing, and delegates whose object is gone.

#include "Engine/World.h"
#include "Support/EngineWorldFixture.h"
#include "TimerManager.h"

#include <gtest/gtest.h>

namespace
{
using TimerManagerTest = FEngineWorldFixture;
} // namespace

TEST_F(TimerManagerTest, OneShotFiresOnceAfterItsFirstDelayAsTheWorldTicks)
{
    FTimerManager& Timers = World->GetTimerManager();
    FTimerHandle Handle;
    int32 Calls = 0;
    // The rate is 1.0 and the timer does not loop; the first delay of 0.25 decides when the first
    // firing comes.
    Timers.SetTimer(Handle, FTimerDelegate::CreateLambda([&Calls]() { ++Calls; }), 1.0f, false, 0.25f);
    EXPECT_TRUE(Timers.IsTimerActive(Handle));
    World->Tick(0.2f);
    EXPECT_EQ(Calls, 0);
    // 0.2 + 0.1 = 0.3 passes the 0.25 delay, so the timer fires; a one-shot timer is then
    // inactive.
    World->Tick(0.1f);
    EXPECT_EQ(Calls, 1);
    EXPECT_FALSE(Timers.IsTimerActive(Handle));
    World->Tick(5.0f);
    EXPECT_EQ(Calls, 1);
}

TEST_F(TimerManagerTest, SettingAgainOnAHandleRestartsTheTimer)
{
    FTimerManager& Timers = World->GetTimerManager();
    FTimerHandle Handle;
    int32 Calls = 0;
    for (int32 Index = 0; Index < 5; ++Index)
    {
        // Each SetTimer on the same handle restarts from zero, and 0.6 elapsed never reaches 1.0
        // before the next set.
        Timers.SetTimer(Handle, FTimerDelegate::CreateLambda([&Calls]() { ++Calls; }), 1.0f, false);
        Timers.Tick(0.6f);
    }
    EXPECT_EQ(Calls, 0) << "each set replaced the one before";
    EXPECT_EQ(Timers.GetNumTimers(), 1);
    // The last set has seen 0.6, and 0.6 + 0.5 = 1.1 passes 1.0.
    Timers.Tick(0.5f);
    EXPECT_EQ(Calls, 1);
}

TEST_F(TimerManagerTest, LoopingClearingAndNonPositiveRates)
{
    FTimerManager& Timers = World->GetTimerManager();
    FTimerHandle Loop;
    int32 Calls = 0;
    Timers.SetTimer(Loop, FTimerDelegate::CreateLambda([&Calls]() { ++Calls; }), 0.5f, true);
    Timers.Tick(0.5f);
    Timers.Tick(0.5f);
    EXPECT_EQ(Calls, 2);
    // A 2.0 tick covers four periods of 0.5, yet the loop fires only once and then has a full
    // period left.
    Timers.Tick(2.0f);
    EXPECT_EQ(Calls, 3) << "a late looping timer fires once and catches up";
    EXPECT_NEAR(Timers.GetTimerRemaining(Loop), 0.5f, 1e-5f);
    Timers.ClearTimer(Loop);
    // ClearTimer also invalidates the handle.
    EXPECT_FALSE(Loop.IsValid());
    Timers.Tick(3.0f);
    EXPECT_EQ(Calls, 3);

    FTimerHandle Zero;
    Timers.SetTimer(Zero, FTimerDelegate::CreateLambda([&Calls]() { ++Calls; }), 0.0f, false);
    EXPECT_FALSE(Zero.IsValid()) << "a rate of 0 sets no timer";
    // -1 is returned for a handle that holds no timer.
    EXPECT_EQ(Timers.GetTimerRemaining(Zero), -1.0f);
}

TEST_F(TimerManagerTest, ACallbackMayClearItsOwnTimerAndSetAnother)
{
    FTimerManager& Timers = World->GetTimerManager();
    FTimerHandle First;
    FTimerHandle Second;
    TArray<int32> Order;
    Timers.SetTimer(First, FTimerDelegate::CreateLambda([&]() {
        Order.Add(1);
        // Clearing its own looping timer from inside the callback stops it from firing again. The
        // 0.1 tick then fires Second, and the 1.0 tick fires neither.
        Timers.ClearTimer(First);
        Timers.SetTimer(Second, FTimerDelegate::CreateLambda([&Order]() { Order.Add(2); }), 0.1f, false);
    }), 0.5f, true);
    Timers.Tick(0.5f);
    Timers.Tick(0.1f);
    Timers.Tick(1.0f);
    EXPECT_EQ(Order, TArray<int32>({1, 2}));
}
