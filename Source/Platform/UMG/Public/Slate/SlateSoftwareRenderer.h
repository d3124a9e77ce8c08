#pragma once

// Turns what a window's widgets paint into pixels on the CPU. Boxes are drawn in painting order
// and blended over what is below them (straight alpha, in linear colour). A box's brush fills it
// with its resource stretched over the box: a texture or render target is sampled (after the
// queued render commands have run), a material is shaded by its kernel with the parameter values
// it has now; a brush without a resource fills with its tint; a brush whose resource has been
// collected draws nothing. Border brushes fill only the frame their margin gives.

#include "CoreMinimal.h"
#include "Rendering/DrawElements.h"

class SWindow;

/** An sRGB image, row by row. */
struct FSlatePaintedImage
{
    int32 Width = 0;
    int32 Height = 0;
    TArray<FColor> Pixels;
};

class UMG_API FSlateSoftwareRenderer
{
public:
    /** Lays out and paints Window, then draws it into Out at the window's client size in pixels. */
    static void PaintWindow(SWindow& Window, FSlatePaintedImage& Out, const FLinearColor& ClearColor = FLinearColor::Black);

    /** Lays out and paints Window; the boxes in window pixels (the image's corner at 0, 0). */
    static FSlateWindowElementList PaintLocal(SWindow& Window);

    /** Draws Elements into a linear image of Width x Height that starts as ClearColor. */
    static void Rasterize(const FSlateWindowElementList& Elements, int32 Width, int32 Height, const FLinearColor& ClearColor,
                          TArray<FLinearColor>& OutPixels);
};
