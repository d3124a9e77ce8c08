#pragma once

#include "CoreMinimal.h"

/** How a rasterised glyph bitmap stores its pixels (FreeType's pixel modes by value). */
enum class EQVGlyphPixelMode : uint8
{
    None = 0,
    /** 1 bit per pixel, most significant bit first. */
    Mono = 1,
    /** 1 byte per pixel, 0..NumGrays - 1. */
    Gray = 2,
    /** 2 and 4 bits per pixel, most significant bits first. */
    Gray2 = 3,
    Gray4 = 4,
    /** Horizontal and vertical LCD subpixels, 3 bytes per pixel side by side or stacked. */
    Lcd = 5,
    LcdV = 6,
    /** 4 bytes per pixel, premultiplied blue, green, red and alpha. */
    Bgra = 7,
};

/** A view of a glyph bitmap as the rasteriser leaves it. */
struct FQVGlyphBitmapView
{
    const uint8* Buffer = nullptr;
    /** Pixels per row and rows. */
    int32 Width = 0;
    int32 Rows = 0;
    /** Bytes from one row to the next; negative when the rows are stored bottom row first. */
    int32 Pitch = 0;
    EQVGlyphPixelMode PixelMode = EQVGlyphPixelMode::None;
    /** Levels of a Gray bitmap (256 for ordinary anti-aliased glyphs). */
    int32 NumGrays = 256;
};

namespace QVGlyphBitmap
{
/**
 * Converts a glyph bitmap to one coverage byte per pixel, Width bytes per row, top row first,
 * reading every row through its own pitch. Colour bitmaps give their alpha; LCD bitmaps the
 * average of their subpixels. An empty or unknown bitmap gives no bytes and a size of 0 x 0.
 */
QUORVIN_API void ToCoverage(const FQVGlyphBitmapView& Bitmap, TArray<uint8>& OutCoverage, int32& OutWidth, int32& OutRows);
} // namespace QVGlyphBitmap
