#pragma once

#include "CoreMinimal.h"
#include "QVTickCounter.generated.h"

/** A time budget that fills with delta time and reports when it is full. */
USTRUCT(BlueprintType, meta = (ToolTip = "TICK COUNTER"))
struct QUORVIN_API FQVTickCounter
{
    GENERATED_BODY()

public:
    /** The budget in seconds. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "TickCounter")
    float Time = 1.0f;

    /** Seconds counted so far. */
    float Counter = 0.0f;
};
