/*
 * Writes the cursor as one cell at its position, converted to terminal coordinates, unless it is
 * hidden; Clone copies the whole payload.
 */
#include "ScreenObjects/Elements/QVCursorPayload.h"

void FQVCursorPayload::OnDispatch(FQuorvinCellBuffer& Buffer, FQVCellBufLayerBase* Layer)
{
    if (bHidden)
    {
        return;
    }
    CursorColor.A -= 0.0001f;
    FQuorvinCell Cell = MakeCell(0, CursorColor, GlyphColor);
    Cell.ScreenObjectID = FQuorvinID(-1);
    WriteCell(Layer, Cell, ToTerminal(FIntPoint(Position.X, Position.Y)));
}

TSharedPtr<FQVCellBufferPayload> FQVCursorPayload::Clone() const
{
    return MakeShared<FQVCursorPayload>(*this);
}
