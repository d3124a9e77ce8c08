#pragma once

// Paints a window on the CPU and keeps the picture: each call lays the window out and paints its
// widgets into a list of boxes, compares the list with the one drawn last (box by box: place,
// tint, brush, and what its resource shows now: a texture's or render target's pixels, a
// material's parameter values and the pixels of the textures it reads), and draws again only the
// pixels the changed boxes cover, before and after the change. A material box's shaded colours are
// kept, so a material is shaded again only when its parameters, its textures or its box change.
// The picture equals what FSlateSoftwareRenderer::PaintWindow draws from scratch. The same
// comparison serves a picture kept on the GPU (PaintOnGPU).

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

    /**
     * Like Paint, with the picture kept and drawn on the GPU by the window presenter
     * (GPUWindowPresenter.h), which shows it in its window when one is attached: the boxes of the
     * changed pixels are drawn from the images' GPU copies (no render target is read back for
     * them), and the picture is shown when anything changed or with bShowAnyway. True when boxes
     * were drawn again; false, doing nothing, without a presenter.
     */
    bool PaintOnGPU(SWindow& Window, bool bShowAnyway, const FLinearColor& ClearColor = FLinearColor::Black);

    /** Reads the GPU's picture (after PaintOnGPU) into GetImage(); false without one. */
    bool ReadGPUPicture();

    /** The next Paint draws the whole picture again. */
    void Invalidate();

    /** The picture (sRGB), as of the last Paint. */
    const FSlatePaintedImage& GetImage() const { return Image; }
    /** The pixels the last Paint that drew anything drew again. */
    const FIntRect& GetLastRedrawnRect() const { return LastRedrawn; }

private:
    struct FState;

    /**
     * Compares the boxes of Local with the ones drawn last and keeps them; true with the pixels to
     * draw again (all of them when bOutWhole), false when nothing changed.
     */
    bool Update(const FSlateWindowElementList& Local, const FLinearColor& ClearColor, bool bOnGPU, FIntRect& OutRegion, bool& bOutWhole);

    std::unique_ptr<FState> State;
    FSlatePaintedImage Image;
    FIntRect LastRedrawn;
};
