/*
 * Tests drawing payloads (boxes, plain text, colour blocks, block letters, ellipses, images and
 * rectangles) by deploying them into a real 20 x 10 cell buffer and reading the top cells back.
 * Each test builds a payload with the fixture's Make, which fills its IDs, layer key chain and
 * rectangles. Apply then stamps the frame, prepares the payload and deploys it. Grid renders the
 * result as text: '.' for an empty cell, '#' for a cell or rectangle without glyph, else the
 * glyph, with '|' closing each row. Tests that draw several times call Buffer.Clear between draws
 * so earlier cells cannot show through. The helpers in the anonymous namespace build glyph strings
 * and find where a block letter's art first draws, so expectations need not hard-code font art.
 */
#include "PayloadTestFixture.h"

#include "CellBuffer/Payloads/QVBoxPayload.h"
#include "CellBuffer/Payloads/QVDrawBlocksPayload.h"
#include "CellBuffer/Payloads/QVDrawTextPayload.h"
#include "CellBuffer/Payloads/QVEllipsePayload.h"
#include "CellBuffer/Payloads/QVImagePayload.h"
#include "CellBuffer/Payloads/QVQuorFontTextPayload.h"
#include "CellBuffer/Payloads/QVRectanglePayload.h"
#include "Glyph/QVBlockLetterFont.h"
#include "Logging/LogCapture.h"

namespace
{
// Appends each code in order, so raw codes such as 10 (a line feed) can sit between letters; an
// empty list gives an empty string.
FQVGlyphString Glyphs(std::initializer_list<int32> Codes)
{
    FQVGlyphString String;
    for (const int32 Code : Codes)
    {
        String.Append(Code);
    }
    return String;
}

/** Where the first drawn character of a letter's art lies, and which it is. */
struct FQVArtMark
{
    // -1, -1 and Char 0 mean no drawn character was found; the block-letter test asserts Char is
    // not 0 before using the position.
    int32 Column = -1;
    int32 Row = -1;
    TCHAR Char = 0;
};

// Walks the ASCIIBlock art of Code, counting a row at each '\n' and a column at each other
// character, and returns the first non-space one relative to the glyph's top-left; for art "
// X\nYY" it gives Column 1, Row 0, Char 'X'. All-space art returns the default mark.
FQVArtMark FirstMark(int32 Code)
{
    const FString* Art = FQVBlockLetterFont::FindASCIIBlockGlyph(FName(TEXT("ASCIIBlock")), Code);
    FQVArtMark Mark;
    int32 Row = 0;
    int32 Column = 0;
    for (const TCHAR Char : *Art)
    {
        if (Char == TEXT('\n'))
        {
            ++Row;
            Column = 0;
            continue;
        }
        if (Char != TEXT(' '))
        {
            return FQVArtMark{Column, Row, Char};
        }
        ++Column;
    }
    return Mark;
}
}

class FQVBoxPayloadTest : public FQVPayloadTest
{
protected:
    // Background blue, border green and foreground white are all different, so a test can tell
    // which part of the box coloured a cell.
    TSharedRef<FQVBoxPayload> MakeBox(EQuorvinBoxStyle Style, const FQVIntRect& Rect)
    {
        TSharedRef<FQVBoxPayload> Box = Make<FQVBoxPayload>();
        Box->Rect = Rect;
        Box->BoxOptions.BoxStyle = Style;
        Box->BoxOptions.BackgroundColor = FLinearColor::Blue;
        Box->BoxOptions.BorderColor = FLinearColor::Green;
        Box->ForegroundColor = FLinearColor::White;
        return Box;
    }
};

// The 4 x 3 box fills columns 0 to 3 and rows 0 to 2; its 2 x 1 interior shows '#' because the
// fill is stored as the layer's only rectangle, (1, 1, 3, 2), not as cells.
TEST_F(FQVBoxPayloadTest, SingleLineBoxDrawsItsGlyphsAroundAFill)
{
    TSharedRef<FQVBoxPayload> Box = MakeBox(EQuorvinBoxStyle::SingleLineLight, FQVIntRect(0, 0, 4, 3));
    Apply(*Box);
    EXPECT_EQ(ToStd(Grid(5, 4)), "┌──┐.|│##│.|└──┘.|.....|");
    EXPECT_EQ(Box->BorderGlyphs[FQVBoxPayload::TopLeft], 0x250C);
    EXPECT_EQ(Top(0, 0).FGColor, FLinearColor::Green);
    EXPECT_EQ(Top(0, 0).BGColor, FLinearColor::Blue);
    EXPECT_EQ(ObjectLayer()->GetRects(false).Num(), 1);
    EXPECT_EQ(ObjectLayer()->GetRects(false)[0].Rect, FQVIntRect(1, 1, 3, 2));
    // The asserted cost is the whole terminal, 20 * 10 = 200, not the 12 cells of the box.
    EXPECT_EQ(Box->GetCost(), Columns * Rows);
}

TEST_F(FQVBoxPayloadTest, NoBorderFillsItsWholeRectangleRelativeToTheDrawRect)
{
    // The box's rect is relative to DrawRect's corner (1, 1), so its 2 x 2 fill lands on columns 1
    // to 2 and rows 1 to 2; with bFastBackground off the fill goes into cells, so the layer keeps
    // no rectangles.
    TSharedRef<FQVBoxPayload> Box = MakeBox(EQuorvinBoxStyle::NoBorder, FQVIntRect(0, 0, 2, 2));
    Box->DrawRect = FQVIntRect(1, 1, 20, 10);
    Box->BoxOptions.bFastBackground = false;
    Apply(*Box);
    EXPECT_EQ(ToStd(Grid(4, 4)), "....|.##.|.##.|....|");
    EXPECT_EQ(Top(1, 1).BGColor, FLinearColor::Blue);
    EXPECT_EQ(ObjectLayer()->GetNumRects(), 0);
}

TEST_F(FQVBoxPayloadTest, SolidBorderAsCellsOrRectangles)
{
    TSharedRef<FQVBoxPayload> Cells = MakeBox(EQuorvinBoxStyle::SolidColor, FQVIntRect(0, 0, 3, 3));
    // With bFastBorder off the solid border is drawn as glyph-less cells whose background is the
    // border colour; the transparent fill and foreground leave the centre cell (1, 1) empty.
    Cells->BoxOptions.bFastBorder = false;
    Cells->BoxOptions.BackgroundColor = FLinearColor::Transparent;
    Cells->ForegroundColor = FLinearColor::Transparent;
    Apply(*Cells);
    EXPECT_EQ(ToStd(Grid(3, 3)), "###|#.#|###|");
    EXPECT_EQ(Top(1, 2).BGColor, FLinearColor::Green);
    EXPECT_EQ(Top(1, 2).Glyph, 0);

    // Clears the first box so only the second box's rectangles remain in the object layer.
    Buffer.Clear();
    TSharedRef<FQVBoxPayload> Fast = MakeBox(EQuorvinBoxStyle::SolidColor, FQVIntRect(0, 0, 4, 3));
    Fast->BoxOptions.BackgroundColor = FLinearColor::Transparent;
    Fast->ForegroundColor = FLinearColor::Transparent;
    Apply(*Fast);
    const TArray<FQVFastRect> Rects = ObjectLayer()->GetRects(false);
    TArray<FQVIntRect> Sides;
    for (const FQVFastRect& Rect : Rects)
    {
        Sides.Add(Rect.Rect);
        EXPECT_EQ(Rect.BGColor, FLinearColor::Green);
    }
    // Expected order is top, right, bottom, left; the two sides span only row 1 because the top
    // and bottom rectangles already cover the corner columns.
    EXPECT_EQ(Sides, (TArray<FQVIntRect>{FQVIntRect(0, 0, 4, 1), FQVIntRect(3, 1, 4, 2), FQVIntRect(0, 2, 4, 3),
                                         FQVIntRect(0, 1, 1, 2)}));
}

TEST_F(FQVBoxPayloadTest, WindowStylesLeaveSomeBackgroundsTransparent)
{
    struct FCase
    {
        EQuorvinBoxStyle Style;
        bool bUpperFilled;
        bool bBottomFilled;
        bool bLowerCornerFilled;
    };
    // Per style, whether the background alpha is above zero on the top-left corner and the right
    // edge of row 1, the bottom edge, and the bottom-right corner; the top edge is expected filled
    // for all three.
    const FCase Cases[] = {{EQuorvinBoxStyle::WindowA, false, true, false},
                           {EQuorvinBoxStyle::WindowB, true, false, false},
                           {EQuorvinBoxStyle::WindowC, true, false, false}};
    for (const FCase& Case : Cases)
    {
        Buffer.Clear();
        TSharedRef<FQVBoxPayload> Box = MakeBox(Case.Style, FQVIntRect(0, 0, 4, 3));
        Box->ForegroundColor = FLinearColor::Transparent;
        Box->BoxOptions.bFastBackground = false;
        Apply(*Box);
        // Streamed after each check so a failure names the style by number.
        const int32 Style = static_cast<int32>(Case.Style);
        EXPECT_EQ(Top(0, 0).BGColor.A > 0.0f, Case.bUpperFilled) << Style;
        EXPECT_EQ(Top(3, 1).BGColor.A > 0.0f, Case.bUpperFilled) << Style;
        EXPECT_TRUE(Top(1, 0).BGColor.A > 0.0f) << Style;
        EXPECT_EQ(Top(1, 2).BGColor.A > 0.0f, Case.bBottomFilled) << Style;
        EXPECT_EQ(Top(3, 2).BGColor.A > 0.0f, Case.bLowerCornerFilled) << Style;
        // Even where its background is transparent, the bottom-right cell still holds the style's
        // corner glyph.
        EXPECT_EQ(Top(3, 2).Glyph, Box->BorderGlyphs[FQVBoxPayload::BottomRight]) << Style;
    }
}

TEST_F(FQVBoxPayloadTest, BoxesWithoutAreaDrawNothingAndThinBoxesOverlap)
{
    // Zero width (MinX equals MaxX) and a rect whose max lies below its min both leave the buffer
    // with no cells.
    Apply(*MakeBox(EQuorvinBoxStyle::SingleLineLight, FQVIntRect(5, 5, 5, 8)));
    Apply(*MakeBox(EQuorvinBoxStyle::SingleLineLight, FQVIntRect(3, 3, 2, 2)));
    EXPECT_EQ(Buffer.GetNumCells(), 0);

    // A one-row box puts its top and bottom edges on the same row; the bottom glyphs are what the
    // row shows.
    Apply(*MakeBox(EQuorvinBoxStyle::SingleLineLight, FQVIntRect(0, 0, 3, 1)));
    EXPECT_EQ(ToStd(Grid(4, 1)), "└─┘.|");
}

class FQVTextPayloadTest : public FQVPayloadTest
{
protected:
    // Clears the buffer on each call so every expectation sees only its own text, and returns the
    // 6 x 4 corner.
    FString DrawText(const FQVGlyphString& Text, EQuorvinTextWrapMode Mode, const FQVIntRect& DrawRect,
                     bool bAbsolute = false, bool bClip = false, FQVCoord Location = FQVCoord(0, 0))
    {
        Buffer.Clear();
        TSharedRef<FQVDrawTextPayload> Payload = Make<FQVDrawTextPayload>(DrawRect);
        Payload->GlyphString = Text;
        Payload->WrapMode = Mode;
        Payload->bAbsoluteLocation = bAbsolute;
        Payload->bClipToDrawRect = bClip;
        Payload->Location = Location;
        Apply(*Payload);
        return Grid(6, 4);
    }
};

TEST_F(FQVTextPayloadTest, LineFeedsAndCharacterWrapping)
{
    const FQVIntRect Wide(0, 0, 20, 10);
    const FQVIntRect TwoColumns(0, 0, 2, 10);
    // With no wrapping, the line feed (code 10) alone moves 'c' to the next row.
    EXPECT_EQ(ToStd(DrawText(Glyphs({'a', 'b', 10, 'c'}), EQuorvinTextWrapMode::None, Wide)),
              "ab....|c.....|......|......|");
    // Character wrap fills the two columns with "ab"; the following line feed then moves 'c' down
    // only one row, not two.
    EXPECT_EQ(ToStd(DrawText(Glyphs({'a', 'b', 10, 'c'}), EQuorvinTextWrapMode::Character, TwoColumns)),
              "ab....|c.....|......|......|");
    // 'c' wraps to row 1 and the line feed moves 'd' to row 2.
    EXPECT_EQ(ToStd(DrawText(Glyphs({'a', 'b', 'c', 10, 'd'}), EQuorvinTextWrapMode::Character, TwoColumns)),
              "ab....|c.....|d.....|......|");
    // With wrapping off the two-column width is ignored and all three letters stay on row 0.
    EXPECT_EQ(ToStd(DrawText(Glyphs({'a', 'b', 'c'}), EQuorvinTextWrapMode::None, TwoColumns)),
              "abc...|......|......|......|");
    // Word wrap at width 4 breaks after each space, which stays at the end of its row.
    EXPECT_EQ(ToStd(DrawText(FQVGlyphString(FString(TEXT("ab cd ef"))), EQuorvinTextWrapMode::Word,
                             FQVIntRect(0, 0, 4, 10))),
              "ab ...|cd ...|ef....|......|");
}

TEST_F(FQVTextPayloadTest, ClippingAndRelativePlacement)
{
    // DrawRect (1, 1, 3, 2) is two columns and one row at (1, 1); "ab" fills it and the wrapped
    // "cd" falls below it and is clipped.
    EXPECT_EQ(ToStd(DrawText(Glyphs({'a', 'b', 'c', 'd'}), EQuorvinTextWrapMode::Character, FQVIntRect(1, 1, 3, 2),
                             false, true)),
              "......|.ab...|......|......|");
    // A word with no space is split at the rect width the same way as character wrap.
    EXPECT_EQ(ToStd(DrawText(Glyphs({'a', 'b', 'c', 'd'}), EQuorvinTextWrapMode::Word, FQVIntRect(1, 1, 3, 2), false,
                             true)),
              "......|.ab...|......|......|");
    // A relative Location of (2, 0) in a two-column rect leaves 'a' undrawn in the shown area.
    EXPECT_EQ(ToStd(DrawText(Glyphs({'a'}), EQuorvinTextWrapMode::Word, FQVIntRect(0, 0, 2, 10), false, false,
                             FQVCoord(2, 0))),
              "......|......|......|......|");
}

TEST_F(FQVTextPayloadTest, AbsoluteTextMeetsTheDrawRectEdges)
{
    // The draw rectangle spans columns 3 to 4 and rows 1 to 2; absolute text starting at its
    // corner wraps at its right edge and stops at its bottom edge.
    const FQVIntRect DrawRect(3, 1, 5, 3);
    // The absolute Location equals the rect's corner, so no offset is added; "ef" would land on
    // row 3, which equals MaxY, and is dropped.
    EXPECT_EQ(ToStd(DrawText(Glyphs({'a', 'b', 'c', 'd', 'e', 'f'}), EQuorvinTextWrapMode::Character, DrawRect, true,
                             true, FQVCoord(3, 1))),
              "......|...ab.|...cd.|......|");
    EXPECT_EQ(ToStd(DrawText(FQVGlyphString(FString(TEXT("abcdef"))), EQuorvinTextWrapMode::Word, DrawRect, true, true,
                             FQVCoord(3, 1))),
              "......|...ab.|...cd.|......|");
}

TEST_F(FQVTextPayloadTest, CellsCarryTheStringStyle)
{
    FQVGlyphString Text = Glyphs({'a'});
    Text.Style.ForegroundColor = FLinearColor::Red;
    Text.Style.BackgroundColor = FLinearColor::Blue;
    Text.Style.CellStyle = EQuorvinCellStyle::Invert;
    Text.Style.FontName = FName(TEXT("Other"));
    DrawText(Text, EQuorvinTextWrapMode::None, FQVIntRect(0, 0, 20, 10));
    const FQuorvinCell Cell = Top(0, 0);
    EXPECT_EQ(Cell.FGColor, FLinearColor::Red);
    EXPECT_EQ(Cell.BGColor, FLinearColor::Blue);
    EXPECT_EQ(Cell.CellStyle, EQuorvinCellStyle::Invert);
    EXPECT_EQ(Cell.FontName, FName(TEXT("Other")));
    // ScreenObjectID comes from Make, not from the string's style.
    EXPECT_EQ(Cell.ScreenObjectID, FQuorvinID(ObjectID));
}

TEST_F(FQVPayloadTest, ColourBlocksWrapOneColumnLaterAndSkipSpaces)
{
    // Blocks are drawn as cells with a space glyph and the string's background colour.
    TSharedRef<FQVDrawBlocksPayload> Payload = Make<FQVDrawBlocksPayload>(FQVIntRect(0, 0, 2, 10));
    Payload->GlyphString = Glyphs({'x', 'x', 'x', 'x', ' ', 'x'});
    Payload->GlyphString.Style.BackgroundColor = FLinearColor::Red;
    Payload->WrapMode = EQuorvinTextWrapMode::Word;
    // The cost counts every glyph, the space included.
    EXPECT_EQ(Payload->GetCost(), 6);
    Apply(*Payload);
    // Row 0 holds three blocks in a two-column rect, so wrapping happens one column late; on row 1
    // the space advances a column but leaves it empty.
    EXPECT_EQ(ToStd(Grid(4, 3)), "   .| . .|....|");
    EXPECT_EQ(Top(0, 0).BGColor, FLinearColor::Red);

    Buffer.Clear();
    TSharedRef<FQVDrawBlocksPayload> Clear = Make<FQVDrawBlocksPayload>();
    Clear->GlyphString = Glyphs({'x'});
    Clear->GlyphString.Style.BackgroundColor = FLinearColor::Transparent;
    Apply(*Clear);
    // With a transparent background the block is stored as a cell without glyph, shown as '#'.
    EXPECT_EQ(ToStd(Grid(2, 1)), "#.|");
}

TEST_F(FQVPayloadTest, BlockLettersAdvanceFifteenColumnsAndWrapTwelveRows)
{
    // The buffer is enlarged so two rows of letters fit.
    ASSERT_TRUE(Buffer.Resize(50, 30));
    TSharedRef<FQVQuorFontTextPayload> Payload = Make<FQVQuorFontTextPayload>(FQVIntRect(0, 0, 40, 30));
    Payload->GlyphString = Glyphs({'A', 'B', 'C'});
    Payload->WrapMode = EQuorvinTextWrapMode::Character;
    // Cost is one per letter.
    EXPECT_EQ(Payload->GetCost(), 3);
    Apply(*Payload);

    const FQVArtMark A = FirstMark('A');
    const FQVArtMark B = FirstMark('B');
    const FQVArtMark C = FirstMark('C');
    ASSERT_NE(A.Char, 0);
    EXPECT_EQ(Top(A.Column, A.Row).Glyph, A.Char);
    // Each letter advances 15 columns, so 'B' starts at column 15.
    EXPECT_EQ(Top(15 + B.Column, B.Row).Glyph, B.Char);
    // 'C' would start at column 30 and reach 45, past the rect's width of 40, so it wraps to
    // column 0 twelve rows down.
    EXPECT_EQ(Top(C.Column, 12 + C.Row).Glyph, C.Char);
    for (int32 Y = 0; Y < 12; ++Y)
    {
        for (int32 X = 30; X < 50; ++X)
        {
            ASSERT_TRUE(Top(X, Y).bEmpty) << X << "," << Y;
        }
    }
}

TEST_F(FQVPayloadTest, BlockLettersStopAtTheBottomEdgeEvenWithoutClipping)
{
    ASSERT_TRUE(Buffer.Resize(40, 20));
    TSharedRef<FQVQuorFontTextPayload> Payload = Make<FQVQuorFontTextPayload>(FQVIntRect(0, 0, 40, 5));
    // The middle code draws nothing, yet the third 'H' still starts 30 columns in, as the gap
    // check below shows.
    Payload->GlyphString = Glyphs({'H', 0x2603, 'H'});
    Apply(*Payload);

    bool bAnyInFirst = false;
    bool bAnyInGap = false;
    bool bAnyInThird = false;
    for (int32 Y = 0; Y < 20; ++Y)
    {
        for (int32 X = 0; X < 40; ++X)
        {
            if (Top(X, Y).bEmpty)
            {
                continue;
            }
            // The rect is five rows high and the letters taller; no cell may appear at row 5 or
            // below although bClipToDrawRect keeps its default.
            ASSERT_LT(Y, 5) << X;
            bAnyInFirst |= X < 15;
            bAnyInGap |= X >= 15 && X < 30;
            bAnyInThird |= X >= 30;
        }
    }
    EXPECT_TRUE(bAnyInFirst);
    EXPECT_FALSE(bAnyInGap);
    EXPECT_TRUE(bAnyInThird);
}

class FQVEllipsePayloadTest : public FQVPayloadTest
{
protected:
    FString DrawEllipse(int32 Width, int32 Height, bool bFast, bool bRemovePointy)
    {
        Buffer.Clear();
        TSharedRef<FQVEllipsePayload> Payload = Make<FQVEllipsePayload>(FQVIntRect(1, 1, 20, 10));
        // Relative to the DrawRect corner (1, 1), the centre lands at (3, 2), the middle of the 7
        // x 5 grid read back.
        Payload->CenterLocation = FQVCoord(2, 1);
        Payload->Width = Width;
        Payload->Height = Height;
        Payload->bFastEllipse = bFast;
        Payload->bRemovePointy = bRemovePointy;
        Payload->GlyphCode = 'o';
        Apply(*Payload);
        // Read after Apply because drawing turns Width and Height into radii: 6 x 4 becomes (3,
        // 2).
        LastRadii = FIntPoint(Payload->Width, Payload->Height);
        return Grid(7, 5);
    }
    FIntPoint LastRadii;
};

TEST_F(FQVEllipsePayloadTest, RowsOfAFilledEllipse)
{
    // Fast ellipses are stored as glyph-less rectangles ('#'); slow ones as cells with GlyphCode
    // ('o'). Radii 3 and 2 give rows of 1, 5, 7, 5 and 1 cells.
    EXPECT_EQ(ToStd(DrawEllipse(6, 4, true, false)), "...#...|.#####.|#######|.#####.|...#...|");
    EXPECT_EQ(LastRadii, FIntPoint(3, 2));
    EXPECT_EQ(ToStd(DrawEllipse(6, 4, false, false)), "...o...|.ooooo.|ooooooo|.ooooo.|...o...|");
    // Removing the points drops the single-cell top and bottom rows and trims the middle row to
    // the width of its neighbours.
    EXPECT_EQ(ToStd(DrawEllipse(6, 4, true, true)), ".......|.#####.|.#####.|.#####.|.......|");
    // A width of 1 halves to radius 0, so nothing is drawn.
    EXPECT_EQ(ToStd(DrawEllipse(1, 4, true, false)), ".......|.......|.......|.......|.......|");
    EXPECT_EQ(LastRadii, FIntPoint(0, 2));
}

TEST_F(FQVEllipsePayloadTest, RemovingThePointsOfAFlatEllipseKeepsItsFullMiddleRow)
{
    // One row of radius: the rows above and below have no width and are skipped, so they do not
    // narrow the middle row, which keeps all 2a + 1 cells.
    for (const int32 Height : {2, 3})
    {
        SCOPED_TRACE(Height);
        // Heights 2 and 3 both halve to radius 1; widths 6 and 7 both halve to 3, giving 2 * 3 + 1
        // = 7 cells.
        EXPECT_EQ(ToStd(DrawEllipse(6, Height, true, true)), ".......|.......|#######|.......|.......|");
        EXPECT_EQ(ToStd(DrawEllipse(7, Height, false, true)), ".......|.......|ooooooo|.......|.......|");
        // Without the option the points stay.
        EXPECT_EQ(ToStd(DrawEllipse(6, Height, true, false)), ".......|...#...|#######|...#...|.......|");
    }
}

TEST_F(FQVEllipsePayloadTest, RandomGlyphsArePrintable)
{
    TSharedRef<FQVEllipsePayload> Payload = Make<FQVEllipsePayload>();
    Payload->CenterLocation = FQVCoord(10, 5);
    Payload->Width = 16;
    Payload->Height = 8;
    Payload->bFastEllipse = false;
    Payload->bRandomGlyph = true;
    // Cost is read before Apply, from the unhalved sizes: 16 * 3.1415927 * 8 is about 402.1,
    // truncated to 402.
    EXPECT_EQ(Payload->GetCost(), static_cast<int32>(16 * 3.1415927f * 8));
    Apply(*Payload);
    // The centre row spans columns 10 - 8 to 10 + 8.
    for (int32 X = 2; X <= 18; ++X)
    {
        const int32 Glyph = Top(X, 5).Glyph;
        EXPECT_GE(Glyph, 33);
        EXPECT_LE(Glyph, 122);
    }
}

TEST_F(FQVEllipsePayloadTest, AHugeEllipseDrawnWithoutClippingStoresABoundedNumberOfCells)
{
    // Over a million cells, nearly all of them off a 20 x 10 terminal, with no overflow level to clip them.
    TSharedRef<FQVEllipsePayload> Payload = Make<FQVEllipsePayload>();
    Payload->CenterLocation = FQVCoord(10, 5);
    Payload->Width = 2000;
    Payload->Height = 1000;
    Payload->bFastEllipse = false;
    Payload->GlyphCode = 'o';
    Apply(*Payload);
    FQVCellBufLayerBase* Layer = ObjectLayer();
    ASSERT_NE(Layer, nullptr);
    // At most 1 << 16 = 65536 cells beyond the 200 on the terminal.
    EXPECT_LE(Layer->GetNumCells(), (1 << 16) + Columns * Rows);
    EXPECT_GT(Layer->GetNumCells(), Columns * Rows) << "cells off screen are kept up to the bound";
    FString Full;
    for (int32 Y = 0; Y < Rows; ++Y)
    {
        Full += FString::ChrN(Columns, TEXT('o')) + TEXT("|");
    }
    EXPECT_EQ(ToStd(Grid(Columns, Rows)), ToStd(Full)) << "every cell on the terminal is drawn";
}

TEST_F(FQVEllipsePayloadTest, HugeSizesStayDefined)
{
    TSharedRef<FQVEllipsePayload> Payload = Make<FQVEllipsePayload>();
    Payload->Width = MAX_int32;
    Payload->Height = 2;
    // 2 * pi * MAX_int32 exceeds int32, and the cost saturates at MAX_int32 instead of wrapping.
    EXPECT_EQ(Payload->GetCost(), MAX_int32);
    Payload->Height = -MAX_int32;
    // A negative height makes the product negative, and the cost saturates at MIN_int32.
    EXPECT_EQ(Payload->GetCost(), MIN_int32);
}

class FQVImagePayloadTest : public FQVPayloadTest
{
protected:
    TSharedRef<FQVImagePayload> MakeImage(EQuorvinImageStyle Style, int32 Width, int32 Height, const TArray<FColor>& Pixels)
    {
        // The draw rect's corner (1, 1) puts pixel (0, 0) in cell (1, 1); PixelChar is the glyph
        // of the SingleChar style.
        TSharedRef<FQVImagePayload> Image = Make<FQVImagePayload>(FQVIntRect(1, 1, 20, 10));
        Image->ImageStyle = Style;
        Image->Width = Width;
        Image->Height = Height;
        Image->Pixels = Pixels;
        Image->PixelChar = '@';
        return Image;
    }
};

TEST_F(FQVImagePayloadTest, SquarePixelsStackTwoRowsPerCell)
{
    const FColor Red(255, 0, 0);
    const FColor Dark(4, 4, 4);
    const FColor Clear(0, 0, 0, 0);
    const FColor Dim(5, 0, 0);
    // Four pixel rows of two columns: the second cell row's top pixels are the third pixel row.
    TSharedRef<FQVImagePayload> Image =
        MakeImage(EQuorvinImageStyle::SquarePixel, 2, 2, {Red, Dark, Clear, Dark, Dark, Dim, Clear, Clear});
    // Cost is Width * Height cells, 2 * 2 = 4, though the image has eight pixels.
    EXPECT_EQ(Image->GetCost(), 4);
    Apply(*Image);
    // Each cell takes two pixel rows, the upper as background and the lower as foreground under a
    // lower-half block. Dark over Dark and Dark over Clear stay empty; Red over Clear and Dim over
    // Clear are drawn.
    EXPECT_EQ(ToStd(Grid(4, 4)), "....|.▄..|..▄.|....|");
    EXPECT_EQ(Top(1, 1).BGColor, FLinearColor(Red));
    EXPECT_EQ(Top(1, 1).FGColor, FLinearColor(Clear));
    EXPECT_EQ(Top(2, 2).BGColor, FLinearColor(Dim));
}

TEST_F(FQVImagePayloadTest, OtherStylesDrawOnePixelPerCell)
{
    const FColor Green(0, 255, 0);
    const TArray<FColor> Pixels = {Green, FColor(0, 0, 0, 255), Green};
    struct FCase
    {
        EQuorvinImageStyle Style;
        const char* Expected;
    };
    // The black pixel is below the threshold; the fourth pixel is missing from the array.
    const FCase Cases[] = {{EQuorvinImageStyle::RectanglePixel, "....|. ..|. ..|"},
                           {EQuorvinImageStyle::SingleChar, "....|.@..|.@..|"},
                           {EQuorvinImageStyle::END, "....|....|....|"}};
    for (const FCase& Case : Cases)
    {
        Buffer.Clear();
        Apply(*MakeImage(Case.Style, 2, 2, Pixels));
        EXPECT_EQ(ToStd(Grid(4, 3)), Case.Expected)
            << static_cast<int32>(Case.Style);
    }
    Buffer.Clear();
    Apply(*MakeImage(EQuorvinImageStyle::RandomChar, 1, 1, {Green}));
    EXPECT_GE(Top(1, 1).Glyph, 33);
    EXPECT_LE(Top(1, 1).Glyph, 122);
    // A random character takes the pixel colour as its foreground.
    EXPECT_EQ(Top(1, 1).FGColor, FLinearColor(Green));
}

TEST_F(FQVImagePayloadTest, ClipsAtTheDrawRectBottom)
{
    TArray<FColor> Pixels;
    Pixels.Init(FColor(255, 255, 255), 6);
    TSharedRef<FQVImagePayload> Image = MakeImage(EQuorvinImageStyle::RectanglePixel, 1, 6, Pixels);
    // The draw rect starts at row 2 and ends at row 4, so with clipping only the first two pixel
    // rows, drawn at rows 2 and 3, remain.
    Image->DrawRect = FQVIntRect(0, 2, 4, 4);
    Image->bClipToDrawRect = true;
    Apply(*Image);
    EXPECT_EQ(ToStd(Grid(1, 7)), ".|.| | |.|.|.|");
}

TEST_F(FQVImagePayloadTest, AbsoluteImagesDrawAtTheOffsetInsideTheScreenRect)
{
    TSharedRef<FQVImagePayload> Image = MakeImage(EQuorvinImageStyle::SingleChar, 1, 3, {FColor(0, 0, 255), FColor(0, 0, 255), FColor(0, 0, 255)});
    Image->bAbsoluteLocation = true;
    Image->ScreenRect = FQVIntRect(4, 4, 20, 10);
    // DrawRect's corner minus ScreenRect's corner gives offset (2, 1); MaxY 7 minus 4 gives the
    // bottom limit 3, so the third pixel is clipped.
    Image->DrawRect = FQVIntRect(6, 5, 20, 7);
    Image->bClipToDrawRect = true;
    Apply(*Image);
    // Offset (2, 1) inside the screen rectangle; the bottom limit, row 3, is measured the same way.
    EXPECT_EQ(ToStd(Grid(4, 4)), "....|..@.|..@.|....|");
}

TEST_F(FQVPayloadTest, ShapePayloadClonesKeepTheirClassAndFields)
{
    TSharedRef<FQVBoxPayload> Box = Make<FQVBoxPayload>();
    Box->Rect = FQVIntRect(1, 2, 3, 4);
    Box->BoxOptions.BoxStyle = EQuorvinBoxStyle::WindowC;
    TSharedRef<FQVDrawBlocksPayload> Blocks = Make<FQVDrawBlocksPayload>();
    Blocks->GlyphString = Glyphs({'x', 'y'});
    TSharedRef<FQVQuorFontTextPayload> Letters = Make<FQVQuorFontTextPayload>();
    Letters->QuorFontName = FName(TEXT("ASCIIBlock"));
    TSharedRef<FQVEllipsePayload> Ellipse = Make<FQVEllipsePayload>();
    Ellipse->Width = 8;
    TSharedRef<FQVImagePayload> Image = Make<FQVImagePayload>();
    Image->Pixels = {FColor(1, 2, 3)};

    // Each clone must be a separate object of the same class with the same cost.
    const TSharedRef<FQVCellBufferPayload> Originals[] = {Box, Blocks, Letters, Ellipse, Image, Make<FQVDrawTextPayload>()};
    for (const TSharedRef<FQVCellBufferPayload>& Original : Originals)
    {
        ExpectFaithfulClone(*Original);
    }

    const TSharedPtr<FQVCellBufferPayload> BoxCopy = Box->Clone();
    EXPECT_EQ(static_cast<FQVBoxPayload&>(*BoxCopy).Rect, FQVIntRect(1, 2, 3, 4));
    EXPECT_EQ(static_cast<FQVBoxPayload&>(*BoxCopy).BoxOptions.BoxStyle, EQuorvinBoxStyle::WindowC);

    // The copy owns its glyphs: drawing it (or changing it) leaves the original as it was.
    const TSharedPtr<FQVCellBufferPayload> BlocksCopy = Blocks->Clone();
    // Appending to the copy's string tests that the two strings are separate.
    static_cast<FQVDrawBlocksPayload&>(*BlocksCopy).GlyphString.Append('z');
    EXPECT_EQ(Blocks->GlyphString.Glyphs.Num(), 2);
    // The copy's cost follows its own three glyphs.
    EXPECT_EQ(BlocksCopy->GetCost(), 3);
    EXPECT_EQ(static_cast<FQVQuorFontTextPayload&>(*Letters->Clone()).QuorFontName, FName(TEXT("ASCIIBlock")));
    EXPECT_EQ(static_cast<FQVImagePayload&>(*Image->Clone()).Pixels[0], FColor(1, 2, 3));
}

namespace
{
/** Counts the cells a payload hands to its layer: those stored and those a Hidden level rejects. */
struct FQVVisitCounter : public FQVFilterPayload
{
    int64 Visited = 0;
    // Both hooks count, so Visited is stored cells plus cells a Hidden level rejects.
    virtual void OnCellClipped(FQuorvinCellBuffer* Buffer, const FQuorvinCell& Cell, const FQVCoord& Coord) override { ++Visited; }
    virtual void FilterCell(FQuorvinCellBuffer* Buffer, FQuorvinCell& Cell, const FQVCoord& Coord) override { ++Visited; }
};
} // namespace

TEST_F(FQVPayloadTest, HugeCellShapesVisitOnlyTheCellsTheirHiddenLevelsLetThrough)
{
    // A Hidden level covering exactly the terminal.
    const FQVDrawOverflowData Screen{EQuorvinOverflowMode::Hidden, FQVIntRect(0, 0, Columns, Rows)};
    // A Wrap level ahead of the Hidden one; the refused case below uses it.
    const FQVDrawOverflowData WrapFirst{EQuorvinOverflowMode::Wrap, FQVIntRect(0, 0, Columns, Rows)};
    const FString Full = FString::ChrN(Columns, TEXT('#')) + TEXT("|");
    FString FullGrid;
    for (int32 Row = 0; Row < Rows; ++Row)
    {
        FullGrid += Full;
    }
    const auto Rectangle = [this](const FQVIntRect& Rect)
    {
        TSharedRef<FQVRectanglePayload> Payload = Make<FQVRectanglePayload>();
        // Cell drawing is forced so each cell passes through the filter payloads.
        Payload->bFastRectangle = false;
        Payload->Rect = Rect;
        Payload->BGColor = FLinearColor::Blue;
        return TSharedRef<FQVCellBufferPayload>(Payload);
    };
    const auto Ellipse = [this](int32 Size)
    {
        TSharedRef<FQVEllipsePayload> Payload = Make<FQVEllipsePayload>();
        Payload->bFastEllipse = false;
        // Centred at (10, 5) so any large size covers the whole terminal.
        Payload->CenterLocation = FQVCoord(Columns / 2, Rows / 2);
        Payload->Width = Size;
        Payload->Height = Size;
        return TSharedRef<FQVCellBufferPayload>(Payload);
    };
    struct FCase
    {
        const char* Name;
        TSharedRef<FQVCellBufferPayload> Payload;
        TArray<FQVDrawOverflowData> Levels;
        /** Cells handed to the layer; -1: the shape is refused. */
        int64 Visited;
    };
    const FCase Cases[] = {
        {"rectangle of 200000 squared", Rectangle(FQVIntRect(-100000, -100000, 100000, 100000)), {Screen}, Columns * Rows},
        {"rectangle of the whole int32 plane", Rectangle(FQVIntRect(MIN_int32, MIN_int32, MAX_int32, MAX_int32)), {Screen}, Columns * Rows},
        {"ellipse of 100000", Ellipse(100000), {Screen}, Columns * Rows},
        {"ellipse of the largest int32", Ellipse(MAX_int32), {Screen}, Columns * Rows},
        // A small shape is not narrowed: its clipped cells still reach the filters.
        {"small rectangle across the edge", Rectangle(FQVIntRect(-5, 0, 5, 2)), {Screen}, 20},
        // Without a Hidden level, or behind a Wrap level, every cell may be kept: refused.
        {"huge rectangle without levels", Rectangle(FQVIntRect(-100000, -100000, 100000, 100000)), {}, -1},
        {"huge ellipse behind a wrap", Ellipse(100000), {WrapFirst, Screen}, -1},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        Buffer.Clear();
        // A fresh counter per case, so counts do not accumulate across cases.
        const TSharedPtr<FQVVisitCounter> Counter = MakeShared<FQVVisitCounter>();
        Case.Payload->AddFilterPayload(Counter);
        Case.Payload->OverflowData = Case.Levels;
        // Log capture starts before Apply so it records the refusal message.
        FLogCapture Capture;
        Apply(*Case.Payload);
        // A refused shape must touch no filter, log its refusal and leave the object layer without
        // cells.
        if (Case.Visited < 0)
        {
            EXPECT_EQ(Counter->Visited, 0);
            EXPECT_TRUE(Capture.Contains(TEXT("that its layer may keep; nothing drawn.")));
            ASSERT_NE(ObjectLayer(), nullptr);
            EXPECT_EQ(ObjectLayer()->GetNumCells(), 0);
            continue;
        }
        EXPECT_EQ(Counter->Visited, Case.Visited);
        EXPECT_FALSE(Capture.Contains(TEXT("nothing drawn")));
        // Only the cases covering the whole terminal also check the stored cells and the grid.
        if (Case.Visited == Columns * Rows)
        {
            EXPECT_EQ(ObjectLayer()->GetNumCells(), Columns * Rows);
            EXPECT_EQ(ToStd(Grid(Columns, Rows)), ToStd(FullGrid));
        }
    }
}
