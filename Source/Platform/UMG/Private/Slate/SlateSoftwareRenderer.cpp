/*
 * Turns what a window's widgets paint into CPU pixels. PaintLocal lays out and paints the window,
 * then moves each element from screen space into window space. Rasterize draws an element list
 * into a linear-colour buffer it first clears. PaintWindow instead hands every box to
 * SlateRasterizer::PaintRegion, which fills an sRGB image. Both drawing paths call
 * BringResourcesToCPU first, so the texture and render-target pixels they sample are current.
 */
#include "Slate/SlateSoftwareRenderer.h"

#include "GPURenderBackend.h"
#include "RenderingThread.h"
#include "SlateRasterizer.h"
#include "Widgets/SWindow.h"

#include <algorithm>
#include <cmath>

namespace
{
/** Lands the draws queued into the boxes' render targets and brings their pixels to the CPU. */
void BringResourcesToCPU(const FSlateWindowElementList& Elements)
{
    // One flush serves the whole list, and only when some brush has a resource; a list of
    // tint-only boxes never waits on the rendering thread.
    bool bSamplesTextures = false;
    for (const FSlateDrawElement& Element : Elements.GetDrawElements())
    {
        bSamplesTextures |= Element.Brush.GetResourceObject() != nullptr;
    }
    if (bSamplesTextures)
    {
        // Draws queued into render targets land before they are read.
        FlushRenderingCommands();
        for (const FSlateDrawElement& Element : Elements.GetDrawElements())
        {
            // Runs after the flush, so each resource's CPU copy includes the draws queued before
            // this paint.
            SyncResourceObjectToCPU(Element.Brush.GetResourceObject());
        }
    }
}
} // namespace

void FSlateSoftwareRenderer::Rasterize(const FSlateWindowElementList& Elements, int32 Width, int32 Height,
                                       const FLinearColor& ClearColor, TArray<FLinearColor>& OutPixels)
{
    // Negative sizes clamp to zero, so a -5 x 10 request yields an empty buffer instead of a
    // negative pixel count.
    Width = std::max(Width, 0);
    Height = std::max(Height, 0);
    OutPixels.Init(ClearColor, Width * Height);
    BringResourcesToCPU(Elements);
    // Elements draw in list order, each clipped to the full image and blended over what is already
    // there.
    const FIntRect Whole(0, 0, Width, Height);
    for (const FSlateDrawElement& Element : Elements.GetDrawElements())
    {
        SlateRasterizer::DrawElement(Element, Width, Height, Whole, OutPixels, nullptr);
    }
}

FSlateWindowElementList FSlateSoftwareRenderer::PaintLocal(SWindow& Window)
{
    const FVector2D Size = Window.GetClientSizeInScreen();
    FSlateWindowElementList Elements(Size);
    Window.PaintWindow(Elements);
    // Boxes are in screen space; the image starts at the window's corner.
    FSlateWindowElementList Local(Size);
    // Taken by value, so the shift leaves Elements untouched. A window at (100, 40) moves a box at
    // (110, 50) to (10, 10).
    for (FSlateDrawElement Element : Elements.GetDrawElements())
    {
        Element.Position -= Window.GetPositionInScreen();
        Local.AddElement(Element);
    }
    return Local;
}

void FSlateSoftwareRenderer::PaintWindow(SWindow& Window, FSlatePaintedImage& Out, const FLinearColor& ClearColor)
{
    const FSlateWindowElementList Local = PaintLocal(Window);
    // Rounds the client size, so 799.6 x 600.4 becomes an 800 x 600 image.
    Out.Width = static_cast<int32>(std::lround(Local.GetWindowSize().X));
    Out.Height = static_cast<int32>(std::lround(Local.GetWindowSize().Y));
    const int32 Width = std::max(Out.Width, 0);
    const int32 Height = std::max(Out.Height, 0);
    BringResourcesToCPU(Local);
    TArray<SlateRasterizer::FBoxToDraw> Boxes;
    for (const FSlateDrawElement& Element : Local.GetDrawElements())
    {
        // Boxes point into Local's elements, so Local must outlive the PaintRegion call.
        Boxes.Add({&Element, nullptr});
    }
    // Unlike Rasterize, the buffer is not cleared here; PaintRegion receives ClearColor itself.
    Out.Pixels.SetNumUninitialized(Width * Height);
    SlateRasterizer::PaintRegion(Boxes, Width, Height, FIntRect(0, 0, Width, Height), ClearColor, Out.Pixels);
}
