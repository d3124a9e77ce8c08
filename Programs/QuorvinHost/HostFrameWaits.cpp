#include "HostFrameWaits.h"

#include "HAL/PlatformTime.h"
#include "ScreenObjects/QVScreenWorker.h"
#include "ScreenObjects/QuorvinScreen.h"

bool FramesUntil(TFunctionRef<void()> Frame, TFunctionRef<bool()> Done)
{
    constexpr double MaxSeconds = 120.0;
    const double Start = FPlatformTime::Seconds();
    while (!Done())
    {
        if (FPlatformTime::Seconds() - Start > MaxSeconds)
        {
            return false;
        }
        Frame();
    }
    return true;
}

bool FramesUntilSteady(TFunctionRef<void()> Frame, TFunctionRef<bool()> Condition)
{
    constexpr int32 SteadyFrames = 5;
    int32 Held = 0;
    return FramesUntil(Frame, [&Condition, &Held]
    {
        Held = Condition() ? Held + 1 : 0;
        return Held >= SteadyFrames;
    });
}

bool IsFontApplied(const UQuorvinScreen& Screen)
{
    // A size or theme asked for may still wait in the worker's queue, or its notice for the screen:
    // until then the two agree on the size from before.
    const TSharedPtr<FQVScreenWorker> Worker = Screen.GetWorker();
    return Screen.HasSettledTermSize() && Worker->GetFontSize() > 0 && Worker->GetFontSize() == Screen.GetFontSize();
}

bool HasWorkerCaughtUp(const UQuorvinScreen& Screen)
{
    if (!IsFontApplied(Screen))
    {
        return false;
    }
    // Taken payloads were applied or dropped, and a drop raised its redraw request before the
    // payload counted as taken: read in this order, a request the game thread has not yet taken
    // (and answered by drawing the whole tree again in that same frame) is seen.
    const TSharedPtr<FQVScreenWorker> Worker = Screen.GetWorker();
    return Worker->GetNumQueuedPayloads() == 0 && Worker->GetNumRedrawRequests() == 0;
}

bool FramesUntilCaughtUp(const UQuorvinScreen& Screen, TFunctionRef<void()> Frame)
{
    return FramesUntilSteady(Frame, [&Screen] { return HasWorkerCaughtUp(Screen); });
}
