#include "CellBuffer/QVGlyphBitmap.h"

namespace
{
// Pixel columns that a row of the given byte count can hold in a mode; rows narrower than
// their pixel width would be read past their end.
int64 BytesNeededPerRow(EQVGlyphPixelMode Mode, int32 Width)
{
    switch (Mode)
    {
    case EQVGlyphPixelMode::Mono:
        return (Width + 7) / 8;
    case EQVGlyphPixelMode::Gray:
        return Width;
    case EQVGlyphPixelMode::Gray2:
        return (Width + 3) / 4;
    case EQVGlyphPixelMode::Gray4:
        return (Width + 1) / 2;
    case EQVGlyphPixelMode::Lcd:
        return Width; // the width already counts the three subpixels
    case EQVGlyphPixelMode::LcdV:
        return Width;
    case EQVGlyphPixelMode::Bgra:
        return (int64)Width * 4;
    default:
        return -1;
    }
}

uint8 ScaleLevel(uint32 Level, uint32 MaxLevel)
{
    return MaxLevel == 0 ? 0 : (uint8)FMath::Min<uint32>((Level * 255 + MaxLevel / 2) / MaxLevel, 255);
}
} // namespace

void QVGlyphBitmap::ToCoverage(const FQVGlyphBitmapView& Bitmap, TArray<uint8>& OutCoverage, int32& OutWidth, int32& OutRows)
{
    OutCoverage.Reset();
    OutWidth = 0;
    OutRows = 0;
    const int64 RowBytes = BytesNeededPerRow(Bitmap.PixelMode, Bitmap.Width);
    const int32 AbsPitch = Bitmap.Pitch < 0 ? -Bitmap.Pitch : Bitmap.Pitch;
    if (Bitmap.Buffer == nullptr || Bitmap.Width < 1 || Bitmap.Rows < 1 || RowBytes < 1 || AbsPitch < RowBytes)
    {
        return;
    }

    // LCD bitmaps are three subpixels wide (horizontal) or three rows tall (vertical) per pixel.
    int32 Width = Bitmap.Width;
    int32 Rows = Bitmap.Rows;
    if (Bitmap.PixelMode == EQVGlyphPixelMode::Lcd)
    {
        Width /= 3;
    }
    else if (Bitmap.PixelMode == EQVGlyphPixelMode::LcdV)
    {
        Rows /= 3;
    }
    if (Width < 1 || Rows < 1)
    {
        return;
    }

    // With a negative pitch the buffer starts at the bottom row; the top row is the last in memory.
    const uint8* TopRow = Bitmap.Pitch < 0 ? Bitmap.Buffer + (SIZE_T)AbsPitch * (Bitmap.Rows - 1) : Bitmap.Buffer;
    const auto SourceRow = [&](int32 Row) { return TopRow + (SSIZE_T)Row * Bitmap.Pitch; };

    OutCoverage.SetNumZeroed(Width * Rows);
    for (int32 Row = 0; Row < Rows; ++Row)
    {
        uint8* Out = OutCoverage.GetData() + (SIZE_T)Row * Width;
        const uint8* In = SourceRow(Bitmap.PixelMode == EQVGlyphPixelMode::LcdV ? Row * 3 : Row);
        for (int32 X = 0; X < Width; ++X)
        {
            switch (Bitmap.PixelMode)
            {
            case EQVGlyphPixelMode::Mono:
                Out[X] = (In[X >> 3] & (0x80 >> (X & 7))) != 0 ? 255 : 0;
                break;
            case EQVGlyphPixelMode::Gray:
                Out[X] = Bitmap.NumGrays == 256 || Bitmap.NumGrays < 2 ? In[X] : ScaleLevel(In[X], Bitmap.NumGrays - 1);
                break;
            case EQVGlyphPixelMode::Gray2:
                Out[X] = ScaleLevel((In[X >> 2] >> (6 - 2 * (X & 3))) & 3, 3);
                break;
            case EQVGlyphPixelMode::Gray4:
                Out[X] = ScaleLevel((In[X >> 1] >> (4 - 4 * (X & 1))) & 15, 15);
                break;
            case EQVGlyphPixelMode::Lcd:
                Out[X] = (uint8)((In[X * 3] + In[X * 3 + 1] + In[X * 3 + 2]) / 3);
                break;
            case EQVGlyphPixelMode::LcdV:
                Out[X] = (uint8)((In[X] + SourceRow(Row * 3 + 1)[X] + SourceRow(Row * 3 + 2)[X]) / 3);
                break;
            case EQVGlyphPixelMode::Bgra:
                Out[X] = In[X * 4 + 3];
                break;
            default:
                break;
            }
        }
    }
    OutWidth = Width;
    OutRows = Rows;
}
