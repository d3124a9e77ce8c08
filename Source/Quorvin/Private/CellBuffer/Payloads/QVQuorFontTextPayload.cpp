/*
 * Draws text as large block letters. Each glyph of GlyphString is looked up as multi-line art in
 * the ASCIIBlock font, and DrawLetter writes that art cell by cell. OnDispatch moves one letter
 * step (LetterWidth by LetterHeight) at a time, handles line feeds, skips carriage returns, and
 * when wrapping is on, starts a new letter row before a letter step would reach the draw
 * rectangle's right edge.
 */
#include "CellBuffer/Payloads/QVQuorFontTextPayload.h"

#include "CellBuffer/QuorvinCellBufferLayer.h"
#include "Glyph/QVBlockLetterFont.h"

void FQVQuorFontTextPayload::OnDispatch(FQuorvinCellBuffer& Buffer, FQVCellBufLayerBase* Layer)
{
    // Terminal coordinates are compared with the draw rectangle's right and bottom edges.
    const FIntPoint Start = ToTerminal(Location.ToIntPoint());
    const int64 RightLimit = DrawRect.X1;
    const int64 BottomLimit = DrawRect.Y1;
    // The FName is built once, on first use, and reused on every dispatch.
    static const FName BlockFontName(TEXT("ASCIIBlock"));

    int64 X = Start.X;
    int64 Y = Start.Y;
    bool bWrapped = false;
    for (const int32 Glyph : GlyphString.Glyphs)
    {
        if (bClipToDrawRect && Y >= BottomLimit)
        {
            break;
        }
        if (Glyph == 10)
        {
            // A line feed that comes right after an automatic wrap adds no second row, so a wrap
            // followed by a newline breaks the line only once.
            if (!(bWrapped && X <= Start.X))
            {
                Y += LetterHeight;
            }
            X = Start.X;
            bWrapped = false;
            continue;
        }
        if (Glyph == 13)
        {
            continue;
        }

        // A glyph without art leaves a gap of one letter.
        if (const FString* Art = FQVBlockLetterFont::FindASCIIBlockGlyph(BlockFontName, Glyph))
        {
            DrawLetter(Layer, *Art, X, Y, BottomLimit);
        }
        X += LetterWidth;
        // With Start.X 0, LetterWidth 5 and a right limit of 20, letters go at 0, 5 and 10; X then
        // reaches 15, and 15 + 5 ≥ 20 wraps, so each row holds three letters.
        if (WrapMode != EQuorvinTextWrapMode::None && X + LetterWidth >= RightLimit)
        {
            Y += LetterHeight;
            X = Start.X;
            bWrapped = true;
        }
    }
}

TSharedPtr<FQVCellBufferPayload> FQVQuorFontTextPayload::Clone() const
{
    return MakeShared<FQVQuorFontTextPayload>(*this);
}

void FQVQuorFontTextPayload::DrawLetter(FQVCellBufLayerBase* Layer, const FString& Art, int64 X, int64 Y,
                                        int64 BottomLimit) const
{
    const FQuorvinStringStyle& Style = GlyphString.Style;
    int64 Row = 0;
    int64 Column = 0;
    // Column restarts at 0 after each newline in the art, so rows of different lengths all begin
    // at X.
    for (const TCHAR Char : Art)
    {
        if (Char == TEXT('\n'))
        {
            ++Row;
            Column = 0;
            continue;
        }
        if (Char == TEXT('\r'))
        {
            continue;
        }
        // The letter's rows end at the bottom limit whether or not the payload clips.
        if (Y + Row >= BottomLimit)
        {
            return;
        }
        // A space becomes glyph 0 with a transparent foreground, so only the style's background is
        // written there; every cell takes the style's cell style and font.
        const bool bBlank = Char == TEXT(' ');
        FQuorvinCell Cell = MakeCell(bBlank ? 0 : static_cast<int32>(Char), Style.BackgroundColor,
                                     bBlank ? FLinearColor::Transparent : Style.ForegroundColor);
        Cell.CellStyle = Style.CellStyle;
        Cell.FontName = Style.FontName;
        WriteCell(Layer, Cell, X + Column, Y + Row);
        ++Column;
    }
}
