#pragma once

// Paints a window on the CPU and keeps the picture: each call lays the window out and paints its
// widgets into a list of boxes, compares the list with the one drawn last (box by box: place,
// tint, brush, and what its resource shows now: a texture's or render target's pixels, a
// material's parameter values and the pixels of the textures it reads), and draws again only the
// pixels the changed boxes cover, before and after the change. A material box's shaded colours are
// kept, so a material is shaded again only when its parameters, its textures or its box change.
// The picture equals what FSlateSoftwareRenderer::PaintWindow draws from scratch.

#include "CoreMinimal.h"
#include "Slate/SlateSoftwareRenderer.h"

#include <memory>

class SWindow;

class UMG_API FSlateRetainedPainter
{
public:
    FSlateRetainedPainter();
    ~FSlateRetainedPainter();
    FSlateRetainedPainter(const FSlateRetainedPainter&) = delete;
    FSlateRetainedPainter& operator=(const FSlateRetainedPainter&) = delete;

    /**
     * Paints Window at its client size; true when pixels were drawn (the first call, a new size or
     * clear colour, or a change), false when the kept picture still shows the window.
     */
    bool Paint(SWindow& Window, const FLinearColor& ClearColor = FLinearColor::Black);

    /** The next Paint draws the whole picture again. */
    void Invalidate();

    /** The picture (sRGB), as of the last Paint. */
    const FSlatePaintedImage& GetImage() const { return Image; }
    /** The pixels the last Paint that drew anything drew again. */
    const FIntRect& GetLastRedrawnRect() const { return LastRedrawn; }

private:
    struct FState;

    std::unique_ptr<FState> State;
    FSlatePaintedImage Image;
    FIntRect LastRedrawn;
};
