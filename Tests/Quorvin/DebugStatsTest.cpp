#include "Debug/QVDebugStats.h"

#include "CoreGlobals.h"
#include "HAL/PlatformTime.h"

#include <gtest/gtest.h>

namespace
{
// Drives FQVDebugStats with a clock the test moves by hand.
class FQVDebugStatsTest : public ::testing::Test
{
protected:
    FQVDebugStatsTest() : Clock([this] { return Now; }) {}

    // Advances the clock by Seconds and ticks the stats with the same delta.
    void TickAfter(double Seconds)
    {
        Now += Seconds;
        Stats.Tick((float)Seconds);
    }

    double Now = 100.0;
    FScopedTestClock Clock;
    FQVDebugStats Stats;
};
} // namespace

TEST_F(FQVDebugStatsTest, StartsAtZeroWithFiveSecondWindow)
{
    const FQVDebugStats Fresh;
    EXPECT_EQ(Fresh.TermSize, FIntPoint(0, 0));
    EXPECT_EQ(Fresh.FontAtlasCapacity, FIntPoint(0, 0));
    EXPECT_EQ(Fresh.GameFPS, 0.0f);
    EXPECT_EQ(Fresh.NumRenderChains, 0);
    EXPECT_EQ(Fresh.AverageInterval, 5.0f);
    EXPECT_EQ(Fresh.LastTermFrameNumber, 0u);
}

TEST_F(FQVDebugStatsTest, LowsStayZeroAndAveragesUnsetBeforeTheFirstWindowEnds)
{
    Stats.LastGameFrameTime = Now;
    for (int32 Frame = 0; Frame < 4; ++Frame)
    {
        Stats.AppTickTime = 2.0f + Frame;
        TickAfter(0.5);
    }
    EXPECT_FLOAT_EQ(Stats.GameFPS, 2.0f);
    EXPECT_EQ(Stats.GameFPSLow, 0.0f);
    EXPECT_FLOAT_EQ(Stats.GameFPSHigh, 2.0f);
    EXPECT_EQ(Stats.AppTickTimeLow, 0.0f);
    EXPECT_FLOAT_EQ(Stats.AppTickTimeHigh, 5.0f);
    EXPECT_EQ(Stats.GameFPSAverage, 0.0f);
    EXPECT_EQ(Stats.TermFPSAverage, 0.0f);
    EXPECT_EQ(Stats.NumGameFrames, 4);
    EXPECT_FLOAT_EQ(Stats.IntervalElapsed, 2.0f);
}

TEST_F(FQVDebugStatsTest, WindowEndResetsBoundsToCurrentValuesAndAverages)
{
    Stats.LastGameFrameTime = Now;
    // Frames at 1 s, then 2 s, then 2 s: rates 1, 0.5, 0.5; the third tick ends the window.
    Stats.ProcessEventsTime = 7.0f;
    TickAfter(1.0);
    Stats.ProcessEventsTime = 3.0f;
    TickAfter(2.0);
    Stats.DrawPayloadsTime = 4.0f;
    Stats.ProcessEventsTime = 5.0f;
    TickAfter(2.0);

    EXPECT_FLOAT_EQ(Stats.GameFPSAverage, (1.0f + 0.5f + 0.5f) / 3.0f);
    EXPECT_EQ(Stats.IntervalElapsed, 0.0f);
    EXPECT_EQ(Stats.NumGameFrames, 0);
    EXPECT_EQ(Stats.GameFPSSum, 0.0f);
    EXPECT_FLOAT_EQ(Stats.GameFPSLow, 0.5f);
    EXPECT_FLOAT_EQ(Stats.GameFPSHigh, 0.5f);
    EXPECT_FLOAT_EQ(Stats.ProcessEventsTimeLow, 5.0f);
    EXPECT_FLOAT_EQ(Stats.ProcessEventsTimeHigh, 5.0f);
    EXPECT_FLOAT_EQ(Stats.DrawPayloadsTimeLow, 4.0f);
    EXPECT_FLOAT_EQ(Stats.DrawPayloadsTimeHigh, 4.0f);
    EXPECT_EQ(Stats.TermFPSAverage, 0.0f) << "no terminal frame in the window";

    // In the next window the low follows a smaller value and the high a larger one.
    Stats.ProcessEventsTime = 1.0f;
    TickAfter(1.0);
    Stats.ProcessEventsTime = 9.0f;
    TickAfter(1.0);
    EXPECT_FLOAT_EQ(Stats.ProcessEventsTimeLow, 1.0f);
    EXPECT_FLOAT_EQ(Stats.ProcessEventsTimeHigh, 9.0f);
}

TEST_F(FQVDebugStatsTest, TermFramesCountOncePerEngineFrameAndAverageOverTheWindow)
{
    Stats.LastGameFrameTime = Now;
    Stats.LastTermFrameTime = Now;
    GFrameCounter.fetch_add(1);
    Now += 0.25;
    Stats.TickTermFrame();
    EXPECT_FLOAT_EQ(Stats.TermFPS, 4.0f);
    Now += 0.25;
    Stats.TickTermFrame(); // same engine frame: ignored
    EXPECT_FLOAT_EQ(Stats.TermFPS, 4.0f);
    EXPECT_EQ(Stats.NumTermFrames, 1);

    GFrameCounter.fetch_add(1);
    Now += 0.75; // one second after the last counted image
    Stats.TickTermFrame();
    EXPECT_FLOAT_EQ(Stats.TermFPS, 1.0f);
    EXPECT_EQ(Stats.LastTermFrameNumber, GFrameCounter.load());

    Stats.Tick(5.0f);
    EXPECT_FLOAT_EQ(Stats.TermFPSAverage, 2.5f);
    EXPECT_EQ(Stats.NumTermFrames, 0);
    EXPECT_FLOAT_EQ(Stats.TermFPSLow, 1.0f);
    EXPECT_FLOAT_EQ(Stats.TermFPSHigh, 1.0f);
}

TEST_F(FQVDebugStatsTest, StoreAndLoadReachTheField)
{
    FQVDebugStats::Store(Stats.ProcessBufferTime, 2.5f);
    FQVDebugStats::Store(Stats.FontAtlasCapacity, FIntPoint(3, 9));
    EXPECT_EQ(FQVDebugStats::Load(Stats.ProcessBufferTime), 2.5f);
    EXPECT_EQ(FQVDebugStats::Load(Stats.FontAtlasCapacity), FIntPoint(3, 9));
}

TEST_F(FQVDebugStatsTest, SixtyFourBitFieldsLieOnTheirAtomicAlignment)
{
    const auto Aligned = [](const void* Field) { return reinterpret_cast<UPTRINT>(Field) % 8 == 0; };
    EXPECT_TRUE(Aligned(&Stats.TermSize));
    EXPECT_TRUE(Aligned(&Stats.FontAtlasCapacity));
    EXPECT_TRUE(Aligned(&Stats.LastGameFrameTime));
    EXPECT_TRUE(Aligned(&Stats.LastTermFrameNumber));
    EXPECT_TRUE(Aligned(&Stats.LastTermFrameTime));
    // The struct is 8-byte aligned, so the fields stay aligned wherever a copy of it lies.
    EXPECT_EQ(alignof(FQVDebugStats) % 8, 0u);
}

namespace
{
void StoreIntoAMisalignedPoint()
{
    // 4-byte aligned, as an FIntPoint itself needs, but not 8-byte aligned as its atomic access does.
    alignas(8) uint8 Bytes[16] = {};
    FIntPoint* Misaligned = reinterpret_cast<FIntPoint*>(Bytes + 4);
    FQVDebugStats::Store(*Misaligned, FIntPoint(1, 2));
}
} // namespace

TEST(FQVDebugStatsDeathTest, AtomicAccessToAMisalignedFieldFailsACheck)
{
    EXPECT_DEATH(StoreIntoAMisalignedPoint(), "not aligned to 8 bytes");
}
