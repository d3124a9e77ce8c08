/*
 * Blueprint-callable static helpers that read and change an FQVTickCounter passed by reference, so
 * a graph can keep its own time budget and test it. The counter holds the state: Counter is what
 * has been counted and Time is the budget. IsDone is true once Counter is no longer below Time.
 * For example, with Time 1.0, a Counter of 0.25 gives an alpha of 0.25, and a Counter of 1.5 gives
 * an alpha clamped to 1 and counts as done.
 */
#pragma once

#include "CoreMinimal.h"
#include "Kismet/BlueprintFunctionLibrary.h"
#include "TickCounter/QVTickCounter.h"
#include "QVTickCounterBlueprintInterface.generated.h"

UCLASS(meta = (ToolTip = "TickCounter Blueprint interface"))
class QUORVIN_API UQVTickCounterBlueprintInterface : public UBlueprintFunctionLibrary
{
    GENERATED_BODY()

public:
    /** Counter / Time clamped to 0..1; 0 when Time is not positive. */
    UFUNCTION(BlueprintPure, Category = "TickCounter")
    static float GetAlpha(UPARAM(ref) FQVTickCounter& Counter);

    /** Counter clamped to 0..Time. */
    UFUNCTION(BlueprintPure, Category = "TickCounter")
    static float GetCounter(UPARAM(ref) FQVTickCounter& Counter);

    UFUNCTION(BlueprintPure, Category = "TickCounter")
    static float GetTime(UPARAM(ref) FQVTickCounter& Counter);

    /** True unless Time > Counter. */
    UFUNCTION(BlueprintPure, Category = "TickCounter")
    static bool IsDone(UPARAM(ref) FQVTickCounter& Counter);

    UFUNCTION(BlueprintCallable, Category = "TickCounter")
    static void Reset(UPARAM(ref) FQVTickCounter& Counter);

    /** Sets the counter without clamping. */
    UFUNCTION(BlueprintCallable, Category = "TickCounter")
    static void SetCounter(UPARAM(ref) FQVTickCounter& Counter, float Set);

    UFUNCTION(BlueprintCallable, Category = "TickCounter")
    static void SetCounterToEnd(UPARAM(ref) FQVTickCounter& Counter);

    /* GetAlpha and IsDone both read Time, so a new Time can make a counter done, or not done,
       without Counter changing. */
    UFUNCTION(BlueprintCallable, Category = "TickCounter")
    static void SetTime(UPARAM(ref) FQVTickCounter& Counter, float Set);

    /** Returns true if done */
    UFUNCTION(BlueprintCallable, Category = "TickCounter", meta = (ToolTip = "Returns true if done"))
    static bool Tick(UPARAM(ref) FQVTickCounter& Counter, float DeltaTime, bool bResetIfDone = false);
};
