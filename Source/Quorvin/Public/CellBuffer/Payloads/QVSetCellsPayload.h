#pragma once

#include "CoreMinimal.h"
#include "CellBuffer/Payloads/QVCellBufferPayload.h"

/** One cell of a set-cells payload and where it goes. */
struct QUORVIN_API FQVSetCellsEntry
{
    FQVCoord Location;
    FQuorvinCell Cell;

    FQVSetCellsEntry() = default;
    FQVSetCellsEntry(const FQVCoord& InLocation, const FQuorvinCell& InCell) : Location(InLocation), Cell(InCell) {}
};

/**
 * Cells written as they are given, each keeping its own z-index and screen object. Elements that
 * write many cells put them all into one of these.
 */
class QUORVIN_API FQVSetCellsPayload : public FQVCellBufferPayload
{
public:
    FQVSetCellsPayload() = default;
    FQVSetCellsPayload(const FQVSetCellsPayload& Other) = default;

    /** Writes the entries in order; locations and cells are rewritten as the layer stored them. */
    virtual void OnDispatch(FQuorvinCellBuffer& Buffer, FQVCellBufLayerBase* Layer) override;
    /** The number of entries. */
    virtual int32 GetCost() const override { return Cells.Num(); }
    virtual TSharedPtr<FQVCellBufferPayload> Clone() const override;

    TArray<FQVSetCellsEntry> Cells;
};
