/*
 * Checks the platform clock. Seconds and the cycle counter must advance across a real sleep, and
 * sleep lengths that are not positive numbers must return promptly. A scoped test clock answers
 * Seconds on every thread while Cycles64 keeps real time. Installing and clearing the test clock
 * while another thread reads it must be race-free.
 */
#include "HAL/PlatformProcess.h"
#include "HAL/PlatformTime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <thread>

TEST(PlatformTimeTest, SecondsAndCyclesAdvanceWithRealTime)
{
    const double StartSeconds = FPlatformTime::Seconds();
    const uint64 StartCycles = FPlatformTime::Cycles64();
    FPlatformProcess::Sleep(0.02f);
    const double Elapsed = FPlatformTime::Seconds() - StartSeconds;
    const double ElapsedMs = FPlatformTime::ToMilliseconds64(FPlatformTime::Cycles64() - StartCycles);
    // Each lower bound sits one millisecond under the requested 0.02 s, which leaves room for
    // timer rounding.
    EXPECT_GE(Elapsed, 0.019);
    EXPECT_GE(ElapsedMs, 19.0);
    // Cycle-to-seconds conversion is linear: 2000000000 cycles times the seconds per cycle.
    EXPECT_DOUBLE_EQ(FPlatformTime::ToSeconds64(2000000000ull), 2000000000.0 * FPlatformTime::GetSecondsPerCycle64());

    // A time that is not a positive number only yields. The bound catches a sleep that took the
    // number as a length; a busy machine may delay a yield, but not by a minute.
    const double BeforeOddSleeps = FPlatformTime::Seconds();
    FPlatformProcess::Sleep(std::numeric_limits<float>::quiet_NaN());
    FPlatformProcess::Sleep(-1.0f);
    EXPECT_LT(FPlatformTime::Seconds() - BeforeOddSleeps, 60.0);
}

TEST(PlatformTimeTest, TestClockAnswersSecondsOnEveryThreadUntilCleared)
{
    std::atomic<double> Now{100.0};
    {
        FScopedTestClock Clock([&] { return Now.load(); });
        EXPECT_TRUE(FPlatformTime::HasTestClock());
        EXPECT_EQ(FPlatformTime::Seconds(), 100.0);
        Now = 100.5;
        double SeenOnOtherThread = 0.0;
        // The thread is joined before the next line reads SeenOnOtherThread, so its write is
        // visible there.
        std::thread([&] { SeenOnOtherThread = FPlatformTime::Seconds(); }).join();
        EXPECT_EQ(SeenOnOtherThread, 100.5);
        // The cycle counter keeps real time.
        const uint64 Cycles = FPlatformTime::Cycles64();
        FPlatformProcess::Sleep(0.002f);
        EXPECT_GT(FPlatformTime::Cycles64(), Cycles);
    }
    EXPECT_FALSE(FPlatformTime::HasTestClock());
    // Once Clock goes out of scope, Seconds returns real time again, which differs from the last
    // fake value.
    EXPECT_NE(FPlatformTime::Seconds(), 100.5);
}

TEST(PlatformTimeTest, InstallingAndReadingTheClockConcurrentlyIsSafe)
{
    std::atomic<bool> bStop{false};
    std::thread Reader([&] {
        while (!bStop)
        {
            const double Seconds = FPlatformTime::Seconds();
            // A failing ASSERT here only returns from the reader's lambda. Every value read should
            // be above zero: the fake clocks give 1.0 to 200.0, and real time is positive.
            ASSERT_GT(Seconds, 0.0);
        }
    });
    for (int32 Index = 0; Index < 200; ++Index)
    {
        FPlatformTime::SetTestClock([Index] { return 1.0 + Index; });
        FPlatformTime::ClearTestClock();
    }
    bStop = true;
    Reader.join();
}
