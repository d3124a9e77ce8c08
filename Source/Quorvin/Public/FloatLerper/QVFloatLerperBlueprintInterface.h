#pragma once

#include "CoreMinimal.h"
#include "FloatLerper/QVFloatLerper.h"
#include "Kismet/BlueprintFunctionLibrary.h"
#include "QVFloatLerperBlueprintInterface.generated.h"

UCLASS(meta = (ToolTip = "FloatLerper Blueprint interface"))
class QUORVIN_API UQVFloatLerperBlueprintInterface : public UBlueprintFunctionLibrary
{
    GENERATED_BODY()

public:
    /** Returns the current alpha of the lerp. */
    UFUNCTION(BlueprintPure, Category = "FloatLerper", meta = (ToolTip = "Returns the current alpha of the lerp."))
    static float GetAlpha(UPARAM(ref) FQVFloatLerper& Lerper);

    /**
     * Returns the current value of the lerp. A dilation above 1 looks ahead of the counter, below 1
     * behind it; the dilated alpha is not clamped.
     */
    UFUNCTION(BlueprintPure, Category = "FloatLerper", meta = (ToolTip = "Returns the current value of the lerp."))
    static float GetVal(UPARAM(ref) FQVFloatLerper& Lerper, float TimeDilation = 1.0f);

    /** Towards A: the counter is at 0; towards B: the counter is at LerpTime. */
    UFUNCTION(BlueprintPure, Category = "FloatLerper")
    static bool IsDone(UPARAM(ref) FQVFloatLerper& Lerper);

    UFUNCTION(BlueprintCallable, Category = "FloatLerper")
    static void LerpToA(UPARAM(ref) FQVFloatLerper& Lerper);

    UFUNCTION(BlueprintCallable, Category = "FloatLerper")
    static void LerpToB(UPARAM(ref) FQVFloatLerper& Lerper);

    UFUNCTION(BlueprintCallable, Category = "FloatLerper")
    static void ReverseDirection(UPARAM(ref) FQVFloatLerper& Lerper);

    UFUNCTION(BlueprintCallable, Category = "FloatLerper")
    static void SetA(UPARAM(ref) FQVFloatLerper& Lerper, float FloatA);

    UFUNCTION(BlueprintCallable, Category = "FloatLerper")
    static void SetB(UPARAM(ref) FQVFloatLerper& Lerper, float FloatB);

    /** Sets the counter, limited to 0..LerpTime. */
    UFUNCTION(BlueprintCallable, Category = "FloatLerper")
    static void SetCounter(UPARAM(ref) FQVFloatLerper& Lerper, float Set);

    UFUNCTION(BlueprintCallable, Category = "FloatLerper")
    static void SetCounterToA(UPARAM(ref) FQVFloatLerper& Lerper);

    UFUNCTION(BlueprintCallable, Category = "FloatLerper")
    static void SetCounterToB(UPARAM(ref) FQVFloatLerper& Lerper);

    /** Returns true if done */
    UFUNCTION(BlueprintCallable, Category = "FloatLerper", meta = (ToolTip = "Returns true if done"))
    static bool Tick(UPARAM(ref) FQVFloatLerper& Lerper, float DeltaTime, bool bResetWhenDone = false,
                     bool bReverseDirectionWhenDone = false);
};
