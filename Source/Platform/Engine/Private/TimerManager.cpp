/*
 * Runs delegates after a delay, once or repeatedly, on a clock that only Tick advances. Timers sit
 * in an unordered array, each with an id taken from an increasing counter; handles carry that id.
 * A handle whose one-shot timer has fired or been cleared no longer finds a timer. Tick fires due
 * timers one per round, earliest expiry first.
 */
#include "TimerManager.h"

int32 FTimerManager::FindIndex(const FTimerHandle& Handle) const
{
    if (!Handle.IsValid())
    {
        return INDEX_NONE;
    }
    // Linear search over all timers by id; invalid handles return INDEX_NONE before the search.
    for (int32 Index = 0; Index < Timers.Num(); ++Index)
    {
        if (Timers[Index].Id == Handle.Id)
        {
            return Index;
        }
    }
    return INDEX_NONE;
}

void FTimerManager::SetTimer(FTimerHandle& InOutHandle, FTimerDelegate Delegate, float InRate, bool bInLoop, float InFirstDelay)
{
    // Clears whatever the handle held first, so reusing a handle never leaves two timers behind
    // it.
    ClearTimer(InOutHandle);
    // Written as !(>0) so that a NaN rate is rejected too; the handle is left invalid.
    if (!(InRate > 0.0f))
    {
        return;
    }
    FTimer Timer;
    Timer.Id = ++LastId;
    Timer.Delegate = MoveTemp(Delegate);
    Timer.Rate = InRate;
    Timer.bLoop = bInLoop;
    // A negative first delay means one period. Example: rate 2, delay -1, time 10 gives a first
    // firing at 12; a delay of 0 fires on the next Tick.
    Timer.ExpireTime = InternalTime + (InFirstDelay >= 0.0f ? InFirstDelay : InRate);
    InOutHandle.Id = Timer.Id;
    Timers.Add(MoveTemp(Timer));
}

void FTimerManager::ClearTimer(FTimerHandle& InOutHandle)
{
    const int32 Index = FindIndex(InOutHandle);
    if (Index != INDEX_NONE)
    {
        Timers.RemoveAt(Index);
    }
    InOutHandle.Invalidate();
}

bool FTimerManager::IsTimerActive(const FTimerHandle& Handle) const
{
    return FindIndex(Handle) != INDEX_NONE;
}

float FTimerManager::GetTimerRemaining(const FTimerHandle& Handle) const
{
    const int32 Index = FindIndex(Handle);
    // Unknown or cleared handles read -1.
    return Index != INDEX_NONE ? static_cast<float>(Timers[Index].ExpireTime - InternalTime) : -1.0f;
}

void FTimerManager::Tick(float DeltaTime)
{
    InternalTime += DeltaTime;
    // A callback may set or clear timers: each round looks the soonest due timer up anew.
    for (;;)
    {
        int32 Due = INDEX_NONE;
        for (int32 Index = 0; Index < Timers.Num(); ++Index)
        {
            // The strict comparison keeps the earliest-listed timer among equal expiry times.
            if (Timers[Index].ExpireTime <= InternalTime && (Due == INDEX_NONE || Timers[Index].ExpireTime < Timers[Due].ExpireTime))
            {
                Due = Index;
            }
        }
        if (Due == INDEX_NONE)
        {
            return;
        }
        // Copied before the array changes, since RemoveAt or a callback that sets timers may move
        // or drop the entry.
        FTimerDelegate Delegate = Timers[Due].Delegate;
        if (Timers[Due].bLoop)
        {
            // A looping timer late by several periods fires once and catches up.
            FTimer& Timer = Timers[Due];
            while (Timer.ExpireTime <= InternalTime)
            {
                // Example: rate 1, due at 5, clock at 7.5: expiry steps to 8 and the timer fires
                // once.
                Timer.ExpireTime += Timer.Rate;
            }
        }
        else
        {
            Timers.RemoveAt(Due);
        }
        Delegate.ExecuteIfBound();
    }
}
