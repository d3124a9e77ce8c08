/*
 * Declares a filter whose snapshot carries one colour operation, the channels it touches, a fixed
 * colour and a ground plane. It has no OnTick of its own, so ticking never asks for a rebuild, and
 * edited properties reach the worker only in the next snapshot.
 */
#pragma once

#include "CoreMinimal.h"
#include "Filters/QVFilterEnums.h"
#include "Filters/QuorvinFilter.h"
#include "QuorvinEnums.h"
#include "QVColorOperationFilter.generated.h"

/** Applies one colour operation with a fixed colour to cells and rectangles. */
UCLASS(BlueprintType, Blueprintable, meta = (ToolTip = "Applies a color operation to the colors of cells and rectangles."))
class QUORVIN_API UQVColorOperationFilter : public UQuorvinFilter
{
    GENERATED_BODY()

public:
    UQVColorOperationFilter();

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|Filter", meta = (ExposeOnSpawn = "true"))
    EQuorvinColorOperation Operation = EQuorvinColorOperation::Replace;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|Filter", meta = (ExposeOnSpawn = "true"))
    EQuorvinColorChannel ColorChannel = EQuorvinColorChannel::RGBA;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|Filter", meta = (ExposeOnSpawn = "true"))
    FLinearColor Color = FLinearColor(1.0f, 1.0f, 1.0f, 1.0f);

    /* Defaults to both colours of a cell, where the sweep and static gradient filters default to
       the background only. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|Filter", meta = (ExposeOnSpawn = "true"))
    EQuorvinGroundPlane GroundPlane = EQuorvinGroundPlane::BackgroundAndForeground;

    virtual TSharedPtr<FQVFilterPayload> GetPayload() const override;
};
