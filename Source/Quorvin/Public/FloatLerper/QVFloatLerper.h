#pragma once

#include "CoreMinimal.h"
#include "QVFloatLerper.generated.h"

/** A value that moves between LerpA and LerpB over LerpTime seconds, in either direction. */
USTRUCT(BlueprintType, meta = (ToolTip = "FLOAT LERPER"))
struct QUORVIN_API FQVFloatLerper
{
    GENERATED_BODY()

public:
    /** Direction: true moves from LerpB towards LerpA, false from LerpA towards LerpB. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "FloatLerper",
              meta = (ToolTip = "True moves from B towards A, false from A towards B."))
    bool bLerpToA = false;

    /** Seconds to go from one end to the other. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "FloatLerper",
              meta = (ToolTip = "Seconds to go from one end to the other."))
    float LerpTime = 1.0f;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "FloatLerper", meta = (ToolTip = "The value at end A."))
    float LerpA = 0.0f;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "FloatLerper", meta = (ToolTip = "The value at end B."))
    float LerpB = 1.0f;

    /** Position in seconds: 0 is at A, LerpTime is at B. */
    float Counter = 0.0f;
};
