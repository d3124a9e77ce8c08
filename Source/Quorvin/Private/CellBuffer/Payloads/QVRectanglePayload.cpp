/*
 * Fills a rectangle of cells. The fast path hands the whole rectangle to DrawFastRect; otherwise
 * every cell of the span is written with the same blank cell carrying the two colours.
 */
#include "CellBuffer/Payloads/QVRectanglePayload.h"

#include "CellBuffer/QuorvinCellBufferLayer.h"

void FQVRectanglePayload::OnDispatch(FQuorvinCellBuffer& Buffer, FQVCellBufLayerBase* Layer)
{
    // An absolute rectangle is never cut at the draw rectangle's bottom.
    const int32 BottomLimit = bAbsoluteLocation ? Rect.Y1 : DrawRect.Y1;
    Rect = ToTerminal(Rect);

    if (bFastRectangle)
    {
        DrawFastRect(Layer, Rect, FGColor, BGColor, ZIndex, OverflowData);
        return;
    }

    FQVCellSpan Span{Rect.X0, Rect.Y0, Rect.X1, Rect.Y1};
    if (bClipToDrawRect)
    {
        // Only the bottom edge is clipped here.
        Span.Y1 = FMath::Min<int64>(Span.Y1, BottomLimit);
    }
    // A false from BoundVisitedCells ends the payload with nothing written.
    if (!BoundVisitedCells(Span, TEXT("FQVRectanglePayload::OnDispatch()")))
    {
        return;
    }
    const FQuorvinCell Cell = MakeCell(0, BGColor, FGColor);
    for (int64 Y = Span.Y0; Y < Span.Y1; ++Y)
    {
        for (int64 X = Span.X0; X < Span.X1; ++X)
        {
            WriteCell(Layer, Cell, X, Y);
        }
    }
}

TSharedPtr<FQVCellBufferPayload> FQVRectanglePayload::Clone() const
{
    return MakeShared<FQVRectanglePayload>(*this);
}
