/*
 * Fills an ellipse of cells in a layer. OnDispatch turns the stored size into radii, finds each
 * row's half width by walking outwards from the middle row, and hands each mirrored pair of rows
 * to DrawRows. DrawRows either sends whole rows to DrawFastRect or writes cells one at a time,
 * clipped to the span that BoundVisitedCells accepted. MakeEllipseCell builds each written cell,
 * GetCost estimates the work from the area, and Clone copies the payload.
 */
#include "CellBuffer/Payloads/QVEllipsePayload.h"

#include "CellBuffer/QuorvinCellBufferLayer.h"

#include <limits>

void FQVEllipsePayload::OnDispatch(FQuorvinCellBuffer& Buffer, FQVCellBufLayerBase* Layer)
{
    // The radii are stored in Width and Height themselves, by integer division: a width of 9 gives
    // a radius of 4, and a width of 1 gives 0, so nothing is drawn.
    Width /= 2;
    Height /= 2;
    if (Width < 1 || Height < 1)
    {
        return;
    }
    const int64 A = FMath::Min(Width, MaxRadius);
    const int64 B = FMath::Min(Height, MaxRadius);
    const FIntPoint Center = ToTerminal(CenterLocation.ToIntPoint());
    // Reach is half-open: a center of (10, 5) with A 4 and B 2 gives X 6..15 and Y 3..8, which
    // covers columns 6 to 14 and rows 3 to 7.
    FQVCellSpan Reach{Center.X - A, Center.Y - B, Center.X + A + 1, Center.Y + B + 1};
    // The fast path skips BoundVisitedCells; otherwise a false from it ends the draw with nothing
    // written.
    if (!bFastEllipse && !BoundVisitedCells(Reach, TEXT("FQVEllipsePayload::OnDispatch()")))
    {
        return;
    }

    // Walk outwards from the middle row: each row's half width is the largest X inside the
    // ellipse, searched downwards from the previous row's half width minus the last step plus one,
    // since the edge only grows steeper towards the top and bottom.
    int64 PreviousX = A;
    int64 Step = 0;
    bool bNarrow = false;
    for (int64 Y = 1; Y <= B; ++Y)
    {
        // Trace with A 4 and B 2. For Y 1, the search starts at X 5 and stops at X 3 (36*4 + 16 =
        // 160 is not above 256), so Step is 1. For Y 2, it starts at 3 and falls to 0, leaving a
        // single cell at the tip.
        int64 X = PreviousX - Step + 1;
        // This is x²/A² + y²/B² ≤ 1 multiplied through by A²B², so the test stays in int64
        // integers without division.
        while (X > 0 && X * X * B * B + Y * Y * A * A > A * A * B * B)
        {
            --X;
        }
        Step = PreviousX - X;
        PreviousX = X;

        if (bRemovePointy)
        {
            // A row without width is dropped before it can narrow the middle row: an ellipse
            // one row high keeps its full middle row.
            if (X == 0)
            {
                continue;
            }
            // Only the row next to the middle decides bNarrow: if that row is already narrower
            // than A, the middle row is drawn one cell shorter on each side.
            if (Y == 1)
            {
                bNarrow = X < A;
            }
        }
        DrawRows(Layer, Center, Reach, Y, X);
    }
    // The middle row is drawn last and only once, because a Y of 0 makes DrawRows draw a single
    // row.
    DrawRows(Layer, Center, Reach, 0, bNarrow ? A - 1 : A);
}

// Draws rows Center.Y - Y and Center.Y + Y from Center.X - HalfWidth to Center.X + HalfWidth
// inclusive. The fast path passes each row as a one-row rectangle with exclusive right and bottom
// edges, saturated to int32. The other path writes only the cells that fall inside Reach.
void FQVEllipsePayload::DrawRows(FQVCellBufLayerBase* Layer, const FIntPoint& Center, const FQVCellSpan& Reach, int64 Y,
                                  int64 HalfWidth) const
{
    // The arithmetic is widened to int64 so that a center near the int32 limits plus a half width
    // cannot overflow.
    const int64 Left = static_cast<int64>(Center.X) - HalfWidth;
    const int64 Right = static_cast<int64>(Center.X) + HalfWidth;
    const int64 Top = static_cast<int64>(Center.Y) - Y;
    const int64 Bottom = static_cast<int64>(Center.Y) + Y;
    const int32 NumRows = Y == 0 ? 1 : 2;

    if (bFastEllipse)
    {
        const int64 Rows[] = {Top, Bottom};
        for (int32 Index = 0; Index < NumRows; ++Index)
        {
            const FQVIntRect Row(SaturateToInt32(Left), SaturateToInt32(Rows[Index]), SaturateToInt32(Right + 1),
                                 SaturateToInt32(Rows[Index] + 1));
            DrawFastRect(Layer, Row, FGColor, BGColor, ZIndex, OverflowData);
        }
        return;
    }
    const bool bTopReached = Top >= Reach.Y0 && Top < Reach.Y1;
    const bool bBottomReached = NumRows == 2 && Bottom >= Reach.Y0 && Bottom < Reach.Y1;
    // Reach.X1 is exclusive, hence the - 1; a row wholly outside Reach leaves Last below the
    // start, so the loop does not run.
    const int64 Last = FMath::Min(Right, Reach.X1 - 1);
    for (int64 X = FMath::Max(Left, Reach.X0); X <= Last; ++X)
    {
        if (bTopReached)
        {
            WriteCell(Layer, MakeEllipseCell(), X, Top);
        }
        if (bBottomReached)
        {
            WriteCell(Layer, MakeEllipseCell(), X, Bottom);
        }
    }
}

FQuorvinCell FQVEllipsePayload::MakeEllipseCell() const
{
    // With bRandomGlyph set, each call picks a new glyph, so every cell of the ellipse can show a
    // different one.
    return MakeCell(bRandomGlyph ? RandomPrintableGlyph() : GlyphCode, BGColor, FGColor);
}

int32 FQVEllipsePayload::GetCost() const
{
    // Area is π times Width times Height, saturated into int32; for example, 4 and 2 give 25.13,
    // which returns 25.
    const float Area = static_cast<float>(Width) * 3.1415927f * static_cast<float>(Height);
    // The negated comparison also catches NaN, since every comparison with NaN is false.
    if (!(Area > static_cast<float>(std::numeric_limits<int32>::min())))
    {
        return std::numeric_limits<int32>::min();
    }
    // 2147483648.0f is 2^31 and is exact in float, whereas int32 max would round up to that same
    // value, so this bound keeps the cast in range.
    if (Area >= 2147483648.0f)
    {
        return std::numeric_limits<int32>::max();
    }
    return static_cast<int32>(Area);
}

TSharedPtr<FQVCellBufferPayload> FQVEllipsePayload::Clone() const
{
    return MakeShared<FQVEllipsePayload>(*this);
}
