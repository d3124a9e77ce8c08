#pragma once

#include "CoreMinimal.h"
#include "Filters/QuorvinFilter.h"
#include "QVColorShiftFilter.generated.h"

/** Turns the hue of cells and rectangles, optionally further every second. */
UCLASS(BlueprintType, Blueprintable, meta = (ToolTip = "Shifts the hue of cells and rectangles."))
class QUORVIN_API UQVColorShiftFilter : public UQuorvinFilter
{
    GENERATED_BODY()

public:
    UQVColorShiftFilter();

    /** Degrees of hue. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|Filter", meta = (ExposeOnSpawn = "true"))
    float ShiftAmount = 0.5f;

    /** Degrees per second. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|Filter", meta = (ExposeOnSpawn = "true", ToolTip = "Set to != 0 to shift colors over time"))
    float ShiftSpeed = 50.0f;

    virtual TSharedPtr<FQVFilterPayload> GetPayload() const override;

protected:
    /** Advances ShiftAmount by ShiftSpeed; reports a change unless the speed is 0. */
    virtual bool OnTick(float DeltaTime) override;
};
