#include "Utils/QVTimedOutputIntake.h"

#include "Containers/StringConv.h"
#include "HAL/PlatformTime.h"

FQVTimedOutputIntake::FQVTimedOutputIntake(EQVIntakeOverrunBlame InBlame, double InMaxShare)
    : MaxShare(FMath::Clamp(InMaxShare, MinFrameShare, 1.0))
    , FrameShare(MaxShare)
    , BudgetSeconds(MaxShare * UncappedFrameSeconds)
    , Blame(InBlame)
{
}

void FQVTimedOutputIntake::BeginTick(double FramePeriodSeconds, double NowSeconds)
{
    const double Period = FramePeriodSeconds > 0.0 ? FramePeriodSeconds : UncappedFrameSeconds;
    if (LastTickSeconds >= 0.0)
    {
        const double FrameSeconds = NowSeconds - LastTickSeconds;
        if (!bTookLastTick || FrameSeconds <= Period * OverrunTolerance)
        {
            FrameShare = FMath::Min(MaxShare, FrameShare + ShareRecoveryPerFrame * MaxShare);
        }
        else if (Blame == EQVIntakeOverrunBlame::WholeFrame)
        {
            // The share shrinks as much as the frame outgrew its period.
            FrameShare = FMath::Max(MinFrameShare, FrameShare * Period / FrameSeconds);
        }
        else
        {
            // Only an overrun the intake's own time accounts for is its doing: the share gives up
            // that much. A frame that was late without it stays as it is: taking less would only
            // make the output last longer, not the frame shorter.
            const double OverrunSeconds = FrameSeconds - Period;
            if (OverrunSeconds <= TickSeconds)
            {
                FrameShare = FMath::Max(MinFrameShare, FrameShare - OverrunSeconds / Period);
            }
        }
    }
    LastTickSeconds = NowSeconds;
    BudgetSeconds = FrameShare * Period;
    bTookLastTick = false;
    TickSeconds = 0.0;
}

FString FQVTimedOutputIntake::NextSlice()
{
    int32 Count = FMath::Min(SliceChars, Pending.Len() - PendingOffset);
    const int32 End = PendingOffset + Count;
    if (End < Pending.Len() && StringConv::IsHighSurrogate(Pending[End - 1]))
    {
        ++Count;
    }
    if (PendingOffset == 0 && Count == Pending.Len())
    {
        // A text that fits one slice goes whole, uncopied.
        FString Whole = MoveTemp(Pending);
        Pending.Reset();
        return Whole;
    }
    FString Slice = Pending.Mid(PendingOffset, Count);
    PendingOffset += Count;
    if (PendingOffset >= Pending.Len())
    {
        Pending.Reset();
        PendingOffset = 0;
    }
    return Slice;
}

int32 FQVTimedOutputIntake::Take(FSource Source, FSink Sink)
{
    return Take(Source, Sink, [] { return true; });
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
            if (!Source(Pending) || Pending.IsEmpty())
            {
                Pending.Reset();
                break;
            }
        }
        const FString Slice = NextSlice();
        Sink(Slice);
        Taken += Slice.Len();
        Now = FPlatformTime::Seconds();
    } while (Now - Start < BudgetSeconds - TickSeconds && GoOn());
    bTookLastTick |= Taken > 0;
    TickSeconds += Now - Start;
    return Taken;
}
