/*
 * Inverse-video filter whose payload carries no settings and inverts both foreground and
 * background colours, for whole rectangles through FilterRectangle and for single cells through
 * FilterCell.
 */
#include "Filters/QVInvertFilter.h"
#include "Filters/Payloads/QVInvertFilterPayload.h"

#include "CellBuffer/QuorvinCell.h"
#include "Colors/QVColorUtils.h"

UQVInvertFilter::UQVInvertFilter()
{
    ParamName = FName(TEXT("invert"));
    FilterName = TEXT("Inverse Video");
}

TSharedPtr<FQVFilterPayload> UQVInvertFilter::GetPayload() const
{
    // Nothing is copied from the filter, so every payload it makes behaves the same.
    return MakeShared<FQVInvertFilterPayload>();
}

void FQVInvertFilterPayload::FilterRectangle(FQuorvinCellBuffer* Buffer, FQVIntRect& Rect, FLinearColor& FGColor, FLinearColor& BGColor)
{
    QVColorUtils::InvertColor(FGColor);
    QVColorUtils::InvertColor(BGColor);
}

void FQVInvertFilterPayload::FilterCell(FQuorvinCellBuffer* Buffer, FQuorvinCell& Cell, const FQVCoord& Coord)
{
    QVColorUtils::InvertColor(Cell.FGColor);
    QVColorUtils::InvertColor(Cell.BGColor);
}
