/*
 * Blueprint-callable helpers that read and drive an FQVTickCounter, a pair of floats in which
 * Counter gathers elapsed time toward Time. Tick adds each frame's delta and reports completion,
 * while the getters clamp or normalise the values without changing them.
 */
#include "TickCounter/QVTickCounterBlueprintInterface.h"

#include <algorithm>

float UQVTickCounterBlueprintInterface::GetAlpha(FQVTickCounter& Counter)
{
    // A Time of zero, below zero or NaN fails this test and gives 0, so the division below never
    // divides by zero; for example, Counter 1.5 and Time 2 give 0.75.
    if (!(Counter.Time > 0.0f))
    {
        return 0.0f;
    }
    return std::clamp(Counter.Counter / Counter.Time, 0.0f, 1.0f);
}

float UQVTickCounterBlueprintInterface::GetCounter(FQVTickCounter& Counter)
{
    // Clamps Counter into [0, Time]; a negative Time makes the min negative, so the max returns 0.
    return std::max(0.0f, std::min(Counter.Counter, Counter.Time));
}

float UQVTickCounterBlueprintInterface::GetTime(FQVTickCounter& Counter)
{
    return Counter.Time;
}

bool UQVTickCounterBlueprintInterface::IsDone(FQVTickCounter& Counter)
{
    // Written as a negated greater-than, so a NaN Time, or Counter equal to Time (including both
    // zero), counts as done.
    return !(Counter.Time > Counter.Counter);
}

void UQVTickCounterBlueprintInterface::Reset(FQVTickCounter& Counter)
{
    Counter.Counter = 0.0f;
}

void UQVTickCounterBlueprintInterface::SetCounter(FQVTickCounter& Counter, float Set)
{
    Counter.Counter = Set;
}

void UQVTickCounterBlueprintInterface::SetCounterToEnd(FQVTickCounter& Counter)
{
    Counter.Counter = Counter.Time;
}

void UQVTickCounterBlueprintInterface::SetTime(FQVTickCounter& Counter, float Set)
{
    Counter.Time = Set;
}

bool UQVTickCounterBlueprintInterface::Tick(FQVTickCounter& Counter, float DeltaTime, bool bResetIfDone)
{
    Counter.Counter += DeltaTime;
    const bool bDone = Counter.Counter >= Counter.Time;
    if (bDone && bResetIfDone)
    {
        // The reset drops any overshoot: with Time 1, Counter 0.9 and a delta of 0.2, the counter
        // reaches 1.1 and reports done, then restarts at 0, not at 0.1.
        Counter.Counter = 0.0f;
    }
    return bDone;
}
