/*
 * Draws a pixel image into a layer cell by cell, in one of several styles. SquarePixel stacks two
 * pixels in one cell with a lower half block glyph; the other styles give one pixel per cell as a
 * coloured space, a fixed glyph or a random glyph. IsTransparent decides which pixels are skipped,
 * and FindPixel returns null outside the pixel array, so a short array leaves gaps.
 */
#include "CellBuffer/Payloads/QVImagePayload.h"

#include "CellBuffer/QuorvinCellBufferLayer.h"

void FQVImagePayload::OnDispatch(FQuorvinCellBuffer& Buffer, FQVCellBufLayerBase* Layer)
{
    // END is not a drawable style, so nothing is drawn.
    if (ImageStyle == EQuorvinImageStyle::END)
    {
        return;
    }

    // Absolute images draw at the draw rectangle's place inside the screen rectangle.
    int64 OriginX = DrawRect.X0;
    int64 OriginY = DrawRect.Y0;
    int64 BottomLimit = DrawRect.Y1;
    // For an absolute image, the origin and the bottom limit are both shifted by the screen
    // rectangle's corner.
    if (bAbsoluteLocation)
    {
        OriginX -= ScreenRect.X0;
        OriginY -= ScreenRect.Y0;
        BottomLimit -= ScreenRect.Y0;
    }

    // Height counts cell rows; in SquarePixel each cell row reads two pixel rows, so the array
    // holds 2 * Width * Height pixels.
    for (int64 Row = 0; Row < Height; ++Row)
    {
        // The row drawn, not the image's own row index, is what meets the bottom limit.
        if (bClipToDrawRect && OriginY + Row >= BottomLimit)
        {
            return;
        }
        for (int64 Column = 0; Column < Width; ++Column)
        {
            const int64 X = OriginX + Column;
            const int64 Y = OriginY + Row;
            if (ImageStyle == EQuorvinImageStyle::SquarePixel)
            {
                // With Width 3, Row 1 and Column 2, the top pixel is index 3*2*1 + 2 = 8 and the
                // bottom pixel is index 3*3 + 2 = 11.
                const FColor* Top = FindPixel(Width * 2 * Row + Column);
                if (Top == nullptr)
                {
                    continue;
                }
                const FColor* BottomPixel = FindPixel(Width * (2 * Row + 1) + Column);
                // A missing bottom pixel counts as fully transparent, so a lone top pixel still
                // draws.
                const FColor Bottom = BottomPixel != nullptr ? *BottomPixel : FColor(0, 0, 0, 0);
                if (IsTransparent(*Top) && IsTransparent(Bottom))
                {
                    continue;
                }
                WriteCell(Layer, MakeCell(LowerHalfBlock, FLinearColor(*Top), FLinearColor(Bottom)), X, Y);
                continue;
            }

            const FColor* Pixel = FindPixel(Width * Row + Column);
            if (Pixel == nullptr || IsTransparent(*Pixel))
            {
                continue;
            }
            const FLinearColor Color(*Pixel);
            switch (ImageStyle)
            {
            case EQuorvinImageStyle::RectanglePixel:
                // Glyph 32 is a space, so only the pixel colour in the cell's first colour slot
                // shows.
                WriteCell(Layer, MakeCell(32, Color, FLinearColor::Transparent), X, Y);
                break;
            case EQuorvinImageStyle::SingleChar:
                WriteCell(Layer, MakeCell(PixelChar, FLinearColor::Transparent, Color), X, Y);
                break;
            case EQuorvinImageStyle::RandomChar:
                WriteCell(Layer, MakeCell(RandomPrintableGlyph(), FLinearColor::Transparent, Color), X, Y);
                break;
            default:
                break;
            }
        }
    }
}

TSharedPtr<FQVCellBufferPayload> FQVImagePayload::Clone() const
{
    return MakeShared<FQVImagePayload>(*this);
}

bool FQVImagePayload::IsTransparent(const FColor& Pixel) const
{
    // Alpha 0, or all three channels strictly below the threshold, counts as transparent. With a
    // threshold of (10, 10, 10), the pixel (9, 9, 9, 255) is skipped but (9, 10, 9, 255) is drawn.
    return Pixel.A == 0 || (Pixel.R < TransparencyThreshold.R && Pixel.G < TransparencyThreshold.G &&
                            Pixel.B < TransparencyThreshold.B);
}

const FColor* FQVImagePayload::FindPixel(int64 Index) const
{
    // The range check runs before the int32 cast, so a large int64 index cannot wrap into a valid
    // one.
    return Index >= 0 && Index < Pixels.Num() ? &Pixels[static_cast<int32>(Index)] : nullptr;
}
