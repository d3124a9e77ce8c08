#include "Slate/SlateSoftwareRenderer.h"

#include "GPURenderBackend.h"
#include "RenderingThread.h"
#include "SlateRasterizer.h"
#include "Widgets/SWindow.h"

#include <algorithm>
#include <cmath>

void FSlateSoftwareRenderer::Rasterize(const FSlateWindowElementList& Elements, int32 Width, int32 Height,
                                       const FLinearColor& ClearColor, TArray<FLinearColor>& OutPixels)
{
    Width = std::max(Width, 0);
    Height = std::max(Height, 0);
    OutPixels.Init(ClearColor, Width * Height);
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
            SyncResourceObjectToCPU(Element.Brush.GetResourceObject());
        }
    }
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
    Out.Width = static_cast<int32>(std::lround(Local.GetWindowSize().X));
    Out.Height = static_cast<int32>(std::lround(Local.GetWindowSize().Y));
    // Kept between frames: a window-sized float image is megabytes, fresh pages every frame cost more
    // than drawing into them.
    static thread_local TArray<FLinearColor> KeptImage;
    // The pool's tasks below must see this thread's image, not their own.
    TArray<FLinearColor>& Linear = KeptImage;
    Rasterize(Local, Out.Width, Out.Height, ClearColor, Linear);
    Out.Pixels.SetNum(Linear.Num());
    SlateRasterizer::Encode(Linear, Out.Width, FIntRect(0, 0, Out.Width, Out.Height), Out.Pixels);
}
