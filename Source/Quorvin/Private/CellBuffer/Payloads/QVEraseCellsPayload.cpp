/*
 * Erases the listed cells, each coordinate converted to terminal space and paired with the z index
 * at the same position in ZIndices.
 */
#include "CellBuffer/Payloads/QVEraseCellsPayload.h"

#include "CellBuffer/QuorvinCellBufferLayer.h"

void FQVEraseCellsPayload::OnDispatch(FQuorvinCellBuffer& Buffer, FQVCellBufLayerBase* Layer)
{
    // An empty list, or lists of different lengths, erases nothing at all rather than part of the
    // cells.
    if (Coords.Num() == 0 || Coords.Num() != ZIndices.Num())
    {
        return;
    }
    for (int32 Index = 0; Index < Coords.Num(); ++Index)
    {
        Layer->EraseCell(ToTerminal(Coords[Index].ToIntPoint()), ZIndices[Index]);
    }
}

TSharedPtr<FQVCellBufferPayload> FQVEraseCellsPayload::Clone() const
{
    return MakeShared<FQVEraseCellsPayload>(*this);
}
