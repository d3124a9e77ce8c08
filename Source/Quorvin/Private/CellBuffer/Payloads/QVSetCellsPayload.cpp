/*
 * Writes each listed cell at its location, converted to terminal coordinates, and stores the
 * converted location back in the entry, so the payload afterwards holds terminal coordinates.
 */
#include "CellBuffer/Payloads/QVSetCellsPayload.h"

#include "CellBuffer/QuorvinCellBufferLayer.h"

void FQVSetCellsPayload::OnDispatch(FQuorvinCellBuffer& Buffer, FQVCellBufLayerBase* Layer)
{
    for (FQVSetCellsEntry& Entry : Cells)
    {
        FIntPoint Location = ToTerminal(Entry.Location.ToIntPoint());
        Layer->SetCell(Entry.Cell, Location, OverflowData);
        Entry.Location = FQVCoord(Location);
    }
}

TSharedPtr<FQVCellBufferPayload> FQVSetCellsPayload::Clone() const
{
    return MakeShared<FQVSetCellsPayload>(*this);
}
