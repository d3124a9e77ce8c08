/*
 * Declares a filter that takes cell colours from another layer, named by a layer key chain, and
 * combines them by Operation on ColorChannel. It has no OnTick, so ticking never asks for a
 * rebuild.
 */
#pragma once

#include "CoreMinimal.h"
#include "Filters/QuorvinFilter.h"
#include "LayerKey/QVLayerKey.h"
#include "QuorvinEnums.h"
#include "QVLayerColorSamplerFilter.generated.h"

UCLASS(BlueprintType, Blueprintable, meta = (ToolTip = "Makes cells use the colors from cells in another layer.\nDoes not work with FastRectangles."))
class QUORVIN_API UQVLayerColorSamplerFilter : public UQuorvinFilter
{
    GENERATED_BODY()

public:
    UQVLayerColorSamplerFilter();

    /* Reading another layer's stored cells is a case FQVFilterPayload excludes from CanFilterRuns. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|Filter", meta = (ExposeOnSpawn = "true", ToolTip = "The layer key of the layer to be sampled for colors."))
    FQVLayerKeyChain SampleLayerKey;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|Filter", meta = (ExposeOnSpawn = "true"))
    EQuorvinColorOperation Operation = EQuorvinColorOperation::Replace;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|Filter", meta = (ExposeOnSpawn = "true"))
    EQuorvinColorChannel ColorChannel = EQuorvinColorChannel::RGBA;

    virtual TSharedPtr<FQVFilterPayload> GetPayload() const override;
};
