/*
 * Gathers frame-rate and timing figures for a debug display. Tick runs once per game frame: it
 * measures game FPS from the wall-clock gap since the previous call, widens each figure's low and
 * high, and after every AverageInterval seconds sets each low and high back to the current value
 * and turns the running sums into averages. TickTermFrame does the same FPS count for terminal
 * frames, but counts at most one per engine frame.
 */
#include "Debug/QVDebugStats.h"

#include "CoreGlobals.h"
#include "HAL/PlatformTime.h"

namespace
{
// The two checks are independent, so one value can set both bounds. A NaN fails both comparisons
// and changes neither.
void TrackLowHigh(float Value, float& Low, float& High)
{
    if (Value < Low)
    {
        Low = Value;
    }
    if (Value > High)
    {
        High = Value;
    }
}
} // namespace

void FQVDebugStats::Tick(float DeltaSeconds)
{
    const double Now = FPlatformTime::Seconds();
    ++NumGameFrames;
    // Wall time, not DeltaSeconds: a 0.02 s gap since the previous Tick gives 50 FPS.
    GameFPS = (float)(1.0 / (Now - LastGameFrameTime));
    LastGameFrameTime = Now;
    GameFPSSum += GameFPS;

    // The worker's times are read once, so a window's ends take the same value as its bounds.
    struct FTracked
    {
        float Value;
        float* Low;
        float* High;
    };
    const FTracked Tracked[] = {
        {GameFPS, &GameFPSLow, &GameFPSHigh},
        {TermFPS, &TermFPSLow, &TermFPSHigh},
        {AppTickTime, &AppTickTimeLow, &AppTickTimeHigh},
        {AppFlushTime, &AppFlushTimeLow, &AppFlushTimeHigh},
        {TermRenderTime, &TermRenderTimeLow, &TermRenderTimeHigh},
        {Load(ProcessEventsTime), &ProcessEventsTimeLow, &ProcessEventsTimeHigh},
        {Load(DrawPayloadsTime), &DrawPayloadsTimeLow, &DrawPayloadsTimeHigh},
        {Load(ProcessBufferTime), &ProcessBufferTimeLow, &ProcessBufferTimeHigh},
    };
    for (const FTracked& Entry : Tracked)
    {
        TrackLowHigh(Entry.Value, *Entry.Low, *Entry.High);
    }

    IntervalElapsed += DeltaSeconds;
    // Lows and highs keep widening until the window's time has run out.
    if (IntervalElapsed < AverageInterval)
    {
        return;
    }
    for (const FTracked& Entry : Tracked)
    {
        *Entry.Low = Entry.Value;
        *Entry.High = Entry.Value;
    }
    IntervalElapsed = 0.0f;
    // Example: three game frames at 60, 50 and 40 FPS give an average of 50. Frame counts of zero
    // leave the previous average in place.
    if (NumTermFrames > 0)
    {
        TermFPSAverage = TermFPSSum / (float)NumTermFrames;
        TermFPSSum = 0.0f;
        NumTermFrames = 0;
    }
    if (NumGameFrames > 0)
    {
        GameFPSAverage = GameFPSSum / (float)NumGameFrames;
        GameFPSSum = 0.0f;
        NumGameFrames = 0;
    }
}

void FQVDebugStats::TickTermFrame()
{
    const uint64 FrameNumber = GFrameCounter.load();
    // Extra calls within the same engine frame are ignored, so TermFPS measures the time between
    // distinct frames.
    if (LastTermFrameNumber == FrameNumber)
    {
        return;
    }
    LastTermFrameNumber = FrameNumber;
    const double Now = FPlatformTime::Seconds();
    ++NumTermFrames;
    TermFPS = (float)(1.0 / (Now - LastTermFrameTime));
    LastTermFrameTime = Now;
    TermFPSSum += TermFPS;
}
