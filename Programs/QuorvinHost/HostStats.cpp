/*
 * Builds the --stats text. Process CPU time comes from the POSIX per-process clock, and a
 * nearest-rank percentile is taken over a sorted copy of the values. The formatter writes one line
 * per figure, using the percentile for frame times, key-to-image times and the frames of the drain
 * that follows the last scripted key.
 */
#include "HostStats.h"

#include <algorithm>
#include <ctime>

double GetProcessCPUSeconds()
{
    timespec Time{};
    // A clock read that fails gives 0 seconds rather than an error.
    if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &Time) != 0)
    {
        return 0.0;
    }
    return static_cast<double>(Time.tv_sec) + static_cast<double>(Time.tv_nsec) * 1.0e-9;
}

// Values arrives as a copy, so sorting it leaves the caller's array in its own order.
double HostPercentile(TArray<double> Values, double Fraction)
{
    if (Values.Num() == 0)
    {
        return 0.0;
    }
    Values.Sort();
    // The fraction scales the last index and rounds half up. With 5 values, 0.95 gives 0.95 * 4 +
    // 0.5 = 4.3, so index 4, the largest; 0.5 gives index 2, the median. The clamp keeps fractions
    // outside 0..1 in range.
    const int32 Index = std::clamp(static_cast<int32>(Fraction * (Values.Num() - 1) + 0.5), 0, Values.Num() - 1);
    return Values[Index];
}

FString FormatHostStats(const FHostFrameStats& Stats)
{
    // FirstFrameSeconds keeps its negative default when no image held the terminal.
    FString Text = Stats.FirstFrameSeconds < 0.0
                       ? FString(TEXT("Quorvin host stats: start-up: no image of the terminal was painted"))
                       : FString::Printf(TEXT("Quorvin host stats: start-up to first %s image of the terminal %.1f ms"),
                                         Stats.bPresented ? TEXT("presented") : TEXT("painted (offscreen)"),
                                         Stats.FirstFrameSeconds * 1000.0);
    const int32 Frames = Stats.FrameSeconds.Num();
    if (Frames > 0)
    {
        double Sum = 0.0;
        for (const double Seconds : Stats.FrameSeconds)
        {
            Sum += Seconds;
        }
        // CPU per frame divides the process CPU time by the frame count, which the enclosing check
        // keeps above zero.
        Text += FString::Printf(TEXT("\nQuorvin host stats: %d frames, CPU %.3f ms per frame (process CPU time / frames), %d idle frames, the last "
                                     "%d in a row; %llu passes, %llu uploads, %llu repaints, %llu presents, %llu read-backs"),
                                Frames, Stats.CPUSeconds / Frames * 1000.0, Stats.IdleFrames, Stats.TrailingIdleFrames,
                                static_cast<unsigned long long>(Stats.Work.Passes), static_cast<unsigned long long>(Stats.Work.Uploads),
                                static_cast<unsigned long long>(Stats.Work.Repaints), static_cast<unsigned long long>(Stats.Work.Presents),
                                static_cast<unsigned long long>(Stats.Work.ReadBacks));
        if (Stats.TrailingIdleFrames > 0)
        {
            Text += FString::Printf(TEXT("\nQuorvin host stats: the last %d idle frames: CPU %.3f ms per frame (process CPU time / frames, "
                                         "waits between frames included)"),
                                    Stats.TrailingIdleFrames, Stats.TrailingIdleCPUSeconds / Stats.TrailingIdleFrames * 1000.0);
        }
        // Worst is the percentile at 1.0, the last index of the sorted times.
        Text += FString::Printf(TEXT("\nQuorvin host stats: frame time mean %.2f ms, median %.2f ms, 95th percentile %.2f ms, worst %.2f ms"),
                                Sum / Frames * 1000.0, HostPercentile(Stats.FrameSeconds, 0.5) * 1000.0,
                                HostPercentile(Stats.FrameSeconds, 0.95) * 1000.0, HostPercentile(Stats.FrameSeconds, 1.0) * 1000.0);
    }
    if (Stats.KeyToImageSeconds.Num() > 0)
    {
        Text += FString::Printf(TEXT("\nQuorvin host stats: key to image median %.1f ms over %d keys, worst %.1f ms"),
                                HostPercentile(Stats.KeyToImageSeconds, 0.5) * 1000.0, Stats.KeyToImageSeconds.Num(),
                                HostPercentile(Stats.KeyToImageSeconds, 1.0) * 1000.0);
    }
    else
    {
        Text += TEXT("\nQuorvin host stats: key to image: no key showed in an image");
    }
    if (!Stats.bKeysTyped)
    {
        Text += TEXT("\nQuorvin host stats: last key to idle: no keys typed");
    }
    else if (Stats.LastKeyToIdleSeconds < 0.0)
    {
        Text += TEXT("\nQuorvin host stats: last key to idle: the run did not end idle after the last key");
    }
    else
    {
        Text += FString::Printf(TEXT("\nQuorvin host stats: last key to the first idle frame %.1f ms over %d frames (the idle frames "
                                     "that end the run)"),
                                Stats.LastKeyToIdleSeconds * 1000.0, Stats.LastKeyToIdleFrames);
        // The drain's own frames, which the idle frames around them would hide in the figures of the whole run.
        const int32 FirstIdleFrame = Stats.FrameSeconds.Num() - Stats.TrailingIdleFrames;
        // The drain frames end just before the trailing idle run. With 100 frames, 10 trailing
        // idle and 6 drain frames, the first idle frame is 90 and the drain covers frames 84 to
        // 89.
        const int32 FirstDrainFrame = FirstIdleFrame - Stats.LastKeyToIdleFrames;
        // The check keeps the slice inside FrameSeconds when the counts would reach before its
        // start.
        if (Stats.LastKeyToIdleFrames > 0 && FirstDrainFrame >= 0)
        {
            // Copies the drain's frame times out of FrameSeconds into an array of their own for
            // the percentiles.
            const TArray<double> Drain(Stats.FrameSeconds.GetData() + FirstDrainFrame, Stats.LastKeyToIdleFrames);
            Text += FString::Printf(TEXT("\nQuorvin host stats: the drain's frames: median %.2f ms, 95th percentile %.2f ms, worst %.2f ms"),
                                    HostPercentile(Drain, 0.5) * 1000.0, HostPercentile(Drain, 0.95) * 1000.0,
                                    HostPercentile(Drain, 1.0) * 1000.0);
        }
    }
    return Text;
}
