/*
 * Draws a styled glyph string into a layer starting at Location, relative to the draw origin. Word
 * wrap hands the string to ParseIntoWrappedLines and writes one row per line. Other modes walk the
 * glyphs one by one, handling line feeds and wrapping at the draw rectangle's right edge. Block
 * drawing uses the same walk but writes a single filler cell for each glyph that is not a space.
 */
#include "CellBuffer/Payloads/QVDrawTextPayload.h"

#include "CellBuffer/QuorvinCellBufferLayer.h"

namespace
{
constexpr int32 LineFeed = 10;
constexpr int32 CarriageReturn = 13;
constexpr int32 Space = 32;
}

void FQVDrawTextPayload::OnDispatch(FQuorvinCellBuffer& Buffer, FQVCellBufLayerBase* Layer)
{
    if (WrapMode == EQuorvinTextWrapMode::Word)
    {
        DrawWordWrapped(Layer);
        return;
    }
    DrawGlyphRun(Layer, false);
}

TSharedPtr<FQVCellBufferPayload> FQVDrawTextPayload::Clone() const
{
    return MakeShared<FQVDrawTextPayload>(*this);
}

FQuorvinCell FQVDrawTextPayload::MakeTextCell(int32 Glyph) const
{
    const FQuorvinStringStyle& Style = GlyphString.Style;
    FQuorvinCell Cell = MakeCell(Glyph, Style.BackgroundColor, Style.ForegroundColor);
    Cell.CellStyle = Style.CellStyle;
    Cell.FontName = Style.FontName;
    return Cell;
}

void FQVDrawTextPayload::DrawGlyphRun(FQVCellBufLayerBase* Layer, bool bAsBlocks)
{
    // Terminal coordinates are compared with the draw rectangle's right and bottom edges.
    const FIntPoint Start = ToTerminal(Location.ToIntPoint());
    const int64 RightLimit = DrawRect.X1;
    const int64 BottomLimit = DrawRect.Y1;
    // The filler glyph is a space when the background is visible and 0 otherwise.
    const FQuorvinCell BlockCell = MakeTextCell(GlyphString.Style.BackgroundColor.A != 0.0f ? Space : 0);

    int64 X = Start.X;
    int64 Y = Start.Y;
    bool bWrapped = false;
    for (const int32 Glyph : GlyphString.Glyphs)
    {
        // Clipping stops only at the bottom row; columns past the right edge are still written
        // when no wrap mode is set.
        if (bClipToDrawRect && Y >= BottomLimit)
        {
            break;
        }
        if (Glyph == LineFeed)
        {
            // A line feed right after an automatic wrap does not add an empty row.
            if (!(bWrapped && X <= Start.X))
            {
                ++Y;
            }
            X = Start.X;
            bWrapped = false;
            continue;
        }
        if (Glyph == CarriageReturn)
        {
            // A carriage return is skipped without moving the cursor.
            continue;
        }

        if (!bAsBlocks)
        {
            WriteCell(Layer, MakeTextCell(Glyph), X, Y);
        }
        else if (Glyph != Space)
        {
            WriteCell(Layer, BlockCell, X, Y);
        }
        ++X;

        // Blocks still fill the column at the right edge before the row changes.
        const bool bPastEdge = bAsBlocks ? X > RightLimit : X >= RightLimit;
        if (WrapMode != EQuorvinTextWrapMode::None && bPastEdge)
        {
            ++Y;
            X = Start.X;
            bWrapped = true;
        }
    }
}

void FQVDrawTextPayload::DrawWordWrapped(FQVCellBufLayerBase* Layer)
{
    const FIntPoint Start = ToTerminal(Location.ToIntPoint());
    // The wrap width runs from the start column to the right edge; for example, X1 = 40 and start
    // 10 give 30 columns. A start at or past the edge draws nothing.
    const int64 WrapWidth = static_cast<int64>(DrawRect.X1) - Start.X;
    if (WrapWidth < 1)
    {
        return;
    }
    const TArray<FQVGlyphArray> Lines = GlyphString.ParseIntoWrappedLines(SaturateToInt32(WrapWidth));
    const int64 BottomLimit = DrawRect.Y1;

    for (int32 LineIndex = 0; LineIndex < Lines.Num(); ++LineIndex)
    {
        // Each line's row is the start row plus its index, computed in 64 bits so a start near the
        // largest row cannot overflow.
        const int64 Y = static_cast<int64>(Start.Y) + LineIndex;
        if (bClipToDrawRect && Y >= BottomLimit)
        {
            return;
        }
        int64 X = Start.X;
        for (const int32 Glyph : Lines[LineIndex].Glyphs)
        {
            if (Glyph == CarriageReturn)
            {
                continue;
            }
            WriteCell(Layer, MakeTextCell(Glyph), X, Y);
            ++X;
        }
    }
}
