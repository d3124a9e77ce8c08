/*
 * Declares a Blueprint function library with one static pure function that returns 1 or -1 at
 * random, callable from Blueprint graphs without an instance.
 */
#pragma once

#include "CoreMinimal.h"
#include "Kismet/BlueprintFunctionLibrary.h"
#include "MathUtils.generated.h"

UCLASS(meta = (ToolTip = "MATH UTILS BLUEPRINT INTERFACE"))
class QUORVIN_API UQuorvinMathUtils : public UBlueprintFunctionLibrary
{
    GENERATED_BODY()

public:
    /** Returns 1 or -1 randomly */
    UFUNCTION(BlueprintPure, Category = "Quorvin|MathUtils", meta = (ToolTip = "Returns 1 or -1 randomly"))
    static int32 GetRandomSign();
};
