#pragma once

#include "CoreMinimal.h"
#include "CellBuffer/Payloads/QVCellBufferPayload.h"

/**
 * Erases the stored cell of one z-index at each coordinate. Erasing bypasses the overflow
 * modifiers and the filter payloads.
 */
class QUORVIN_API FQVEraseCellsPayload : public FQVCellBufferPayload
{
public:
    FQVEraseCellsPayload() = default;
    FQVEraseCellsPayload(const FQVEraseCellsPayload& Other) = default;

    /** Erases nothing unless both arrays hold the same, non-zero number of entries. */
    virtual void OnDispatch(FQuorvinCellBuffer& Buffer, FQVCellBufLayerBase* Layer) override;
    virtual TSharedPtr<FQVCellBufferPayload> Clone() const override;

    TArray<FQVCoord> Coords;
    /** Entry i belongs to Coords[i]. */
    TArray<int32> ZIndices;
};
