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

    const FQuorvinCell Cell = MakeCell(0, BGColor, FGColor);
    for (int32 Y = Rect.Y0; Y < Rect.Y1; ++Y)
    {
        if (bClipToDrawRect && Y >= BottomLimit)
        {
            break;
        }
        for (int32 X = Rect.X0; X < Rect.X1; ++X)
        {
            WriteCell(Layer, Cell, FIntPoint(X, Y));
        }
    }
}

TSharedPtr<FQVCellBufferPayload> FQVRectanglePayload::Clone() const
{
    return MakeShared<FQVRectanglePayload>(*this);
}
