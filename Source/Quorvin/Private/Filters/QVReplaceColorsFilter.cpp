/*
 * Swaps colours that match a key in ColorMap for the mapped colour, in the planes GroundPlane
 * selects. GetPayload copies the map into the payload, which applies the same Replace to whole
 * rectangles and to single cells.
 */
#include "Filters/QVReplaceColorsFilter.h"
#include "Filters/Payloads/QVReplaceColorsFilterPayload.h"

#include "CellBuffer/QuorvinCell.h"
#include "Filters/QVFilterMath.h"

UQVReplaceColorsFilter::UQVReplaceColorsFilter()
{
    ParamName = FName(TEXT("ReplaceColors"));
    FilterName = TEXT("Replace Colors");
}

TSharedPtr<FQVFilterPayload> UQVReplaceColorsFilter::GetPayload() const
{
    TSharedPtr<FQVReplaceColorsFilterPayload> Payload = MakeShared<FQVReplaceColorsFilterPayload>();
    Payload->ColorMap = ColorMap;
    Payload->GroundPlane = GroundPlane;
    return Payload;
}

void FQVReplaceColorsFilterPayload::Replace(FLinearColor& FGColor, FLinearColor& BGColor) const
{
    QVFilterMath::ForGroundPlane(GroundPlane, QVFilterMath::EGroundPlaneOrder::BackgroundThenForeground, true, true, FGColor,
                                 BGColor, [this](FLinearColor& Target) {
                                     // A colour with no entry in the map is left as it is. Each
                                     // plane is looked up once per call, so a replacement is never
                                     // itself replaced again in the same pass.
                                     if (const FLinearColor* Replacement = ColorMap.Find(Target))
                                     {
                                         Target = *Replacement;
                                     }
                                 });
}

void FQVReplaceColorsFilterPayload::FilterRectangle(FQuorvinCellBuffer* Buffer, FQVIntRect& Rect, FLinearColor& FGColor,
                                                    FLinearColor& BGColor)
{
    Replace(FGColor, BGColor);
}

void FQVReplaceColorsFilterPayload::FilterCell(FQuorvinCellBuffer* Buffer, FQuorvinCell& Cell, const FQVCoord& Coord)
{
    Replace(Cell.FGColor, Cell.BGColor);
}
