#include "Utils/QVTimedOutputIntake.h"

#include "HAL/PlatformTime.h"

FQVTimedOutputIntake::FQVTimedOutputIntake(double InMaxShare)
    : MaxShare(FMath::Clamp(InMaxShare, MinFrameShare, 1.0))
    , FrameShare(MaxShare)
    , BudgetSeconds(MaxShare * UncappedFrameSeconds)
{
}

void FQVTimedOutputIntake::BeginTick(double FramePeriodSeconds, double NowSeconds)
{
    const double Period = FramePeriodSeconds > 0.0 ? FramePeriodSeconds : UncappedFrameSeconds;
    if (LastTickSeconds >= 0.0)
    {
        const double FrameSeconds = NowSeconds - LastTickSeconds;
        const double OverrunSeconds = FrameSeconds - Period;
        // Only an overrun the intake's own time accounts for is its doing. A frame that was late
        // without it is not: taking less would only make the output last longer, not the frame
        // shorter, so the share stays as it is.
        const bool bNotItsDoing = OverrunSeconds > TickSeconds;
        // The share comes back from a late frame as from one on time when the frame, without the
        // intake's time, would have been late beyond the tolerance too.
        const bool bLateWithoutIt = FrameSeconds - TickSeconds > Period * OverrunTolerance;
        if (!bTookLastTick || FrameSeconds <= Period * OverrunTolerance || (bNotItsDoing && bLateWithoutIt))
        {
            FrameShare = FMath::Min(MaxShare, FrameShare + ShareRecoveryPerFrame * MaxShare);
        }
        else if (!bNotItsDoing)
        {
            // The share gives up as much as the intake made the frame late.
            FrameShare = FMath::Max(MinFrameShare, FrameShare - OverrunSeconds / Period);
        }
    }
    LastTickSeconds = NowSeconds;
    BudgetSeconds = FrameShare * Period;
    bTookLastTick = false;
    TickSeconds = 0.0;
}

int32 FQVTimedOutputIntake::Take(FSource Source, FSink Sink, FGoOn GoOn)
{
    const double Start = FPlatformTime::Seconds();
    double Now = Start;
    int32 Taken = 0;
    do
    {
        if (!HasPending())
        {
            Pending.Reset();
            PendingOffset = 0;
            if (!Source(Pending) || Pending.Num() == 0)
            {
                Pending.Reset();
                break;
            }
        }
        // Handed over in place, uncopied.
        const int32 Count = FMath::Min(SliceBytes, Pending.Num() - PendingOffset);
        Sink(Pending.GetData() + PendingOffset, Count);
        PendingOffset += Count;
        Taken += Count;
        Now = FPlatformTime::Seconds();
    } while (Now - Start < BudgetSeconds - TickSeconds && GoOn());
    bTookLastTick |= Taken > 0;
    TickSeconds += Now - Start;
    return Taken;
}
