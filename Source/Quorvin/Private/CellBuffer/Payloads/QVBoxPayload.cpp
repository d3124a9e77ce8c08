/*
 * Draws a box payload into a cell layer. The rectangle is first moved to terminal coordinates and
 * the style's eight border glyphs are loaded. The interior is then filled, either with one fast
 * rectangle or cell by cell, but only when some colour has alpha. Last comes the border: four fast
 * rectangles for a solid fast border, otherwise one cell at a time using per-style background
 * colours.
 */
#include "CellBuffer/Payloads/QVBoxPayload.h"

#include "CellBuffer/QuorvinCellBufferLayer.h"

// Any style without its own table, SolidColor and NoBorder among them, gets 0 in all eight slots,
// so the output array is always fully written.
void FQVBoxPayload::GetBorderGlyphs(EQuorvinBoxStyle Style, int32 (&OutGlyphs)[NumBorderGlyphs])
{
    // Top-left, top-right, top, bottom-left, bottom-right, bottom, left, right.
    static constexpr int32 SingleLineLight[NumBorderGlyphs] = {0x250C, 0x2510, 0x2500, 0x2514,
                                                               0x2518, 0x2500, 0x2502, 0x2502};
    static constexpr int32 WindowA[NumBorderGlyphs] = {0x2590, 0x258C, 0x2588, 0x2590, 0x258C, 0x2584, 0x2590, 0x258C};
    static constexpr int32 WindowB[NumBorderGlyphs] = {0x2588, 0x2588, 0x2588, 0x2580, 0x2580, 0x2580, 0x258C, 0x2590};
    static constexpr int32 WindowC[NumBorderGlyphs] = {0x2588, 0x2588, 0x2588, 0x2594, 0x2594, 0x2594, 0x258F, 0x2595};

    const int32* Source = nullptr;
    switch (Style)
    {
    case EQuorvinBoxStyle::SingleLineLight:
        Source = SingleLineLight;
        break;
    case EQuorvinBoxStyle::WindowA:
        Source = WindowA;
        break;
    case EQuorvinBoxStyle::WindowB:
        Source = WindowB;
        break;
    case EQuorvinBoxStyle::WindowC:
        Source = WindowC;
        break;
    default:
        break;
    }
    for (int32 Index = 0; Index < NumBorderGlyphs; ++Index)
    {
        OutGlyphs[Index] = Source != nullptr ? Source[Index] : 0;
    }
}

void FQVBoxPayload::OnDispatch(FQuorvinCellBuffer& Buffer, FQVCellBufLayerBase* Layer)
{
    const FQVIntRect Box = ToTerminal(Rect);
    GetBorderGlyphs(BoxOptions.BoxStyle, BorderGlyphs);

    // The fill runs even for an empty box; its loops then simply do no work.
    if (BoxOptions.BackgroundColor.A > 0.0f || ForegroundColor.A > 0.0f)
    {
        DrawFill(Layer, Box);
    }

    // A box without area has no border; the corners would otherwise land outside it.
    if (BoxOptions.BoxStyle == EQuorvinBoxStyle::NoBorder || Box.Width() < 1 || Box.Height() < 1)
    {
        return;
    }
    // This is the only path that skips per-cell writes for the border.
    if (BoxOptions.BoxStyle == EQuorvinBoxStyle::SolidColor && BoxOptions.bFastBorder)
    {
        DrawSolidFastBorder(Layer, Box);
        return;
    }
    DrawCellBorder(Layer, Box);
}

TSharedPtr<FQVCellBufferPayload> FQVBoxPayload::Clone() const
{
    return MakeShared<FQVBoxPayload>(*this);
}

void FQVBoxPayload::DrawFill(FQVCellBufLayerBase* Layer, const FQVIntRect& Box) const
{
    // Every style except NoBorder shrinks the interior by one cell on each side. For example, box
    // (0,0,10,5) gives an inner area of (1,1,9,4), which is 8 by 3 cells. Saturating adds keep
    // extreme coordinates from wrapping.
    FQVIntRect Inner = Box;
    if (BoxOptions.BoxStyle != EQuorvinBoxStyle::NoBorder)
    {
        Inner = FQVIntRect(SaturatingAdd(Box.X0, 1), SaturatingAdd(Box.Y0, 1), SaturatingAdd(Box.X1, -1),
                           SaturatingAdd(Box.Y1, -1));
    }
    if (BoxOptions.bFastBackground)
    {
        DrawFastRect(Layer, Inner, ForegroundColor, BoxOptions.BackgroundColor, ZIndex, OverflowData);
        return;
    }
    // Glyph 0 is used, so the fill shows only colour.
    const FQuorvinCell Cell = MakeCell(0, BoxOptions.BackgroundColor, ForegroundColor);
    for (int32 Y = Inner.Y0; Y < Inner.Y1; ++Y)
    {
        for (int32 X = Inner.X0; X < Inner.X1; ++X)
        {
            WriteCell(Layer, Cell, FIntPoint(X, Y));
        }
    }
}

void FQVBoxPayload::DrawSolidFastBorder(FQVCellBufLayerBase* Layer, const FQVIntRect& Box) const
{
    // The top and bottom rows span the full width, and the side columns stop short of both rows,
    // so no corner cell is written twice.
    const FQVIntRect Sides[] = {
        FQVIntRect(Box.X0, Box.Y0, Box.X1, Box.Y0 + 1),
        FQVIntRect(Box.X1 - 1, Box.Y0 + 1, Box.X1, Box.Y1 - 1),
        FQVIntRect(Box.X0, Box.Y1 - 1, Box.X1, Box.Y1),
        FQVIntRect(Box.X0, Box.Y0 + 1, Box.X0 + 1, Box.Y1 - 1),
    };
    for (const FQVIntRect& Side : Sides)
    {
        DrawFastRect(Layer, Side, ForegroundColor, BoxOptions.BorderColor, ZIndex, OverflowData);
    }
}

void FQVBoxPayload::DrawCellBorder(FQVCellBufLayerBase* Layer, const FQVIntRect& Box) const
{
    // Backgrounds of the corners and sides of the top row, of the bottom row and of the two
    // bottom corners; the glyph styles draw their glyphs in the border colour.
    const FLinearColor Fill = BoxOptions.BackgroundColor;
    const FLinearColor None = FLinearColor::Transparent;
    // SolidColor draws its zero glyphs in ForegroundColor on the border colour. WindowA clears the
    // background of the top corners, of both sides and of the bottom corners. WindowB and WindowC
    // clear the bottom row and bottom corners.
    FLinearColor Foreground = BoxOptions.BorderColor;
    FLinearColor UpperBG = Fill;
    FLinearColor TopBG = Fill;
    FLinearColor BottomBG = Fill;
    FLinearColor LowerCornerBG = Fill;
    switch (BoxOptions.BoxStyle)
    {
    case EQuorvinBoxStyle::SolidColor:
        Foreground = ForegroundColor;
        UpperBG = TopBG = BottomBG = LowerCornerBG = BoxOptions.BorderColor;
        break;
    case EQuorvinBoxStyle::WindowA:
        UpperBG = None;
        LowerCornerBG = None;
        break;
    case EQuorvinBoxStyle::WindowB:
    case EQuorvinBoxStyle::WindowC:
        BottomBG = None;
        LowerCornerBG = None;
        break;
    default:
        break;
    }

    // Foreground is captured by reference, so the lambda uses the value chosen by the switch
    // above.
    const auto Put = [this, Layer, &Foreground](int32 X, int32 Y, EBorderGlyph Place, const FLinearColor& BG)
    { WriteCell(Layer, MakeCell(BorderGlyphs[Place], BG, Foreground), FIntPoint(X, Y)); };

    // The box has at least one column and row, so X1 - 1 and Y1 - 1 lie inside it.
    const int32 Right = Box.X1 - 1;
    const int32 Bottom = Box.Y1 - 1;
    // The border is walked clockwise from the top-left corner. With a width or height of 1, Right
    // equals X0 or Bottom equals Y0, and later corners overwrite earlier ones; for box (0,0,1,1)
    // all four corners land on one cell and the BottomLeft glyph remains.
    Put(Box.X0, Box.Y0, TopLeft, UpperBG);
    for (int32 X = Box.X0 + 1; X < Right; ++X)
    {
        Put(X, Box.Y0, Top, TopBG);
    }
    Put(Right, Box.Y0, TopRight, UpperBG);
    for (int32 Y = Box.Y0 + 1; Y < Bottom; ++Y)
    {
        Put(Right, Y, EBorderGlyph::Right, UpperBG);
    }
    Put(Right, Bottom, BottomRight, LowerCornerBG);
    for (int32 X = Right - 1; X > Box.X0; --X)
    {
        Put(X, Bottom, EBorderGlyph::Bottom, BottomBG);
    }
    Put(Box.X0, Bottom, BottomLeft, LowerCornerBG);
    for (int32 Y = Bottom - 1; Y > Box.Y0; --Y)
    {
        Put(Box.X0, Y, Left, UpperBG);
    }
}
