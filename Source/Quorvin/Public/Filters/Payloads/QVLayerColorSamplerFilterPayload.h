#pragma once

#include "CoreMinimal.h"
#include "Filters/QVFilterPayload.h"
#include "LayerKey/QVLayerKey.h"
#include "QuorvinEnums.h"
#include "QVLayerColorSamplerFilterPayload.generated.h"

/**
 * Combines each cell's colours with those of the cell stored at the same position in another
 * layer of the same buffer, read on the worker thread as that layer is at that moment.
 */
USTRUCT()
struct QUORVIN_API FQVLayerColorSamplerFilterPayload : public FQVFilterPayload
{
    GENERATED_BODY()

public:
    virtual void FilterCell(FQuorvinCellBuffer* Buffer, FQuorvinCell& Cell, const FQVCoord& Coord) override;

    FQVLayerKeyChain SampleLayerKey;
    EQuorvinColorOperation Operation = EQuorvinColorOperation::Replace;
    EQuorvinColorChannel ColorChannel = EQuorvinColorChannel::RGBA;
};
