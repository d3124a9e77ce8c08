#include "Filters/QVScreenDoorFilter.h"
#include "Filters/Payloads/QVScreenDoorFilterPayload.h"

#include "CellBuffer/QuorvinCell.h"

UQVScreenDoorFilter::UQVScreenDoorFilter()
{
    ParamName = FName(TEXT("screendoor"));
    FilterName = TEXT("Screen Door");
}

TSharedPtr<FQVFilterPayload> UQVScreenDoorFilter::GetPayload() const
{
    return MakeShared<FQVScreenDoorFilterPayload>();
}

void FQVScreenDoorFilterPayload::FilterCell(FQuorvinCellBuffer* Buffer, FQuorvinCell& Cell, const FQVCoord& Coord)
{
    // Remainders keep the sign of the coordinate: on even rows a negative odd column (remainder
    // -1) is kept, as the pattern has always been drawn.
    const bool bEvenRow = Coord.Y % 2 == 0;
    const bool bBlank = bEvenRow ? Coord.X % 2 == 1 : Coord.X % 2 == 0;
    if (bBlank)
    {
        Cell.Reset();
    }
}
