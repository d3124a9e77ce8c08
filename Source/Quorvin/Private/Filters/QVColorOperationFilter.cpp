/*
 * A filter that applies one colour operation, on one chosen channel and with one chosen colour, to
 * a cell's foreground and/or background. The filter object holds the settings; GetPayload copies
 * them into a payload that is used for drawing. The payload applies the operation to both drawn
 * rectangles and individual cells.
 */
#include "Filters/QVColorOperationFilter.h"
#include "Filters/Payloads/QVColorOperationFilterPayload.h"

#include "CellBuffer/QuorvinCell.h"
#include "Colors/QVColorUtils.h"
#include "Filters/QVFilterMath.h"

UQVColorOperationFilter::UQVColorOperationFilter()
{
    ParamName = FName(TEXT("ColorOperation"));
    FilterName = TEXT("Color Operation");
}

// The copy is a snapshot; later edits to the filter do not change payloads already handed out.
TSharedPtr<FQVFilterPayload> UQVColorOperationFilter::GetPayload() const
{
    TSharedPtr<FQVColorOperationFilterPayload> Payload = MakeShared<FQVColorOperationFilterPayload>();
    Payload->Operation = Operation;
    Payload->ColorChannel = ColorChannel;
    Payload->Color = Color;
    Payload->GroundPlane = GroundPlane;
    return Payload;
}

void FQVColorOperationFilterPayload::FilterRectangle(FQuorvinCellBuffer* Buffer, FQVIntRect& Rect, FLinearColor& FGColor,
                                                     FLinearColor& BGColor)
{
    QVFilterMath::ForGroundPlane(GroundPlane, QVFilterMath::EGroundPlaneOrder::BackgroundThenForeground, false, true, FGColor,
                                 BGColor, [this](FLinearColor& Target) { QVColorUtils::ColorOperation(Operation, ColorChannel, Target, Color); });
}

void FQVColorOperationFilterPayload::FilterCell(FQuorvinCellBuffer* Buffer, FQuorvinCell& Cell, const FQVCoord& Coord)
{
    // Same steps as FilterRectangle, except that it passes Cell.HasGlyph() where the rectangle
    // passes true.
    QVFilterMath::ForGroundPlane(GroundPlane, QVFilterMath::EGroundPlaneOrder::BackgroundThenForeground, false,
                                 Cell.HasGlyph(), Cell.FGColor, Cell.BGColor,
                                 [this](FLinearColor& Target) { QVColorUtils::ColorOperation(Operation, ColorChannel, Target, Color); });
}
