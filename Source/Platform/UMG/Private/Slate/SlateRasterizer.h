#pragma once

// The pixel work shared by the software renderer and the retained painter: drawing one painted
// box into a linear image (optionally only inside a region, optionally from a kept copy of a
// material's output), encoding linear pixels as sRGB bytes, and both at once for a region.

#include "CoreMinimal.h"
#include "Rendering/DrawElements.h"

namespace SlateRasterizer
{
/** A material box's shaded colours over the pixels it covers, kept while its inputs stay the same. */
struct FShadedLayer
{
    /** The pixels held: [Min, Max) of the image, row by row. */
    FIntRect Rect;
    TArray<FLinearColor> Pixels;
    bool bValid = false;
};

/** The pixels of an Width x Height image whose centres lie in the box; empty when none. */
FIntRect PixelBounds(const FSlateDrawElement& Element, int32 Width, int32 Height);

/**
 * Blends Element over the pixels of Region in Pixels (a Width x Height linear image), pixel by
 * pixel. A material box shades its rows through its kernel, or, with Layer, from Layer, which is
 * filled first when it is not valid.
 */
void DrawElement(const FSlateDrawElement& Element, int32 Width, int32 Height, const FIntRect& Region, TArray<FLinearColor>& Pixels,
                 FShadedLayer* Layer);

/**
 * Shades a material box's colours over the pixels it covers into Layer (which then holds them);
 * false when the box is not a material box that can shade.
 */
bool ShadeLayer(const FSlateDrawElement& Element, int32 Width, int32 Height, FShadedLayer& Layer);

/** A box to paint, with its material's kept colours (or null). */
struct FBoxToDraw
{
    const FSlateDrawElement* Element = nullptr;
    FShadedLayer* Layer = nullptr;
};

/**
 * Paints Region of a Width x Height picture as sRGB bytes into Out (Width pixels a row): the clear
 * colour, Boxes blended over it in order (the same pixels DrawElement draws, a row at a time where
 * a box allows), then encoded as Encode does, each row finished before the next.
 */
void PaintRegion(const TArray<FBoxToDraw>& Boxes, int32 Width, int32 Height, const FIntRect& Region, const FLinearColor& ClearColor,
                 TArray<FColor>& Out);

/** sRGB bytes of the pixels of Region of Linear into Out (both Width pixels a row). */
void Encode(const TArray<FLinearColor>& Linear, int32 Width, const FIntRect& Region, TArray<FColor>& Out);
} // namespace SlateRasterizer
