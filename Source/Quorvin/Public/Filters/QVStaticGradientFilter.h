/*
 * Declares a filter that lays a gradient from StartColor to EndColor across cells in Direction and
 * combines it by Operation on ColorChannel. Unlike the sweep filter, it has no OnTick and no
 * position state. Ticking therefore never asks for a rebuild, and the gradient stays put between
 * snapshots.
 */
#pragma once

#include "CoreMinimal.h"
#include "Filters/QVFilterEnums.h"
#include "Filters/QuorvinFilter.h"
#include "QuorvinEnums.h"
#include "QVStaticGradientFilter.generated.h"

UCLASS(BlueprintType, Blueprintable, meta = (ToolTip = "Draws a static (unmoving) gradient across term cells.\nDoes not work with FastRectangles."))
class QUORVIN_API UQVStaticGradientFilter : public UQuorvinFilter
{
    GENERATED_BODY()

public:
    UQVStaticGradientFilter();

    /* One of the four EQuorvinDirection values; this default and GroundPlane's match those of the
       sweep filter, Right and Background. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|Filter", meta = (ExposeOnSpawn = "true"))
    EQuorvinDirection Direction = EQuorvinDirection::Right;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|Filter", meta = (ExposeOnSpawn = "true"))
    EQuorvinGroundPlane GroundPlane = EQuorvinGroundPlane::Background;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|Filter", meta = (ExposeOnSpawn = "true"))
    EQuorvinColorGradient GradientType = EQuorvinColorGradient::BlendColors;

    /* The defaults run from opaque red to opaque blue, as on the sweep and random gradient
       filters. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|Filter", meta = (ExposeOnSpawn = "true"))
    FLinearColor StartColor = FLinearColor(1.0f, 0.0f, 0.0f, 1.0f);

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|Filter", meta = (ExposeOnSpawn = "true"))
    FLinearColor EndColor = FLinearColor(0.0f, 0.0f, 1.0f, 1.0f);

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|Filter", meta = (ExposeOnSpawn = "true"))
    EQuorvinColorOperation Operation = EQuorvinColorOperation::Replace;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|Filter", meta = (ExposeOnSpawn = "true", ToolTip = "The color channels to filter"))
    EQuorvinColorChannel ColorChannel = EQuorvinColorChannel::RGBA;

    virtual TSharedPtr<FQVFilterPayload> GetPayload() const override;
};
